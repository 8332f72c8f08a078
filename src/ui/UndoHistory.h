#pragma once
// The settings window's linear undo/redo history: whole-record snapshots, compared by their
// packed form. Entry 0 is the record the window opened with (owned by the window); every later
// entry is a snapshot owned here. The caller holds the window's record lock around Record and
// Restore, since the renderer may copy the working record at any time.
#include "model/VideoFilterParameter.h"

#include <cstddef>
#include <memory>
#include <vector>

class CUndoHistory {
public:
    // initial must outlive the history.
    explicit CUndoHistory(const CVideoFilterParameter& initial);
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // Snapshots working unless it packs like the entry at the position. A new snapshot drops
    // every entry after the position (the redo tail) and becomes the position. True when one
    // was appended.
    bool Record(const CVideoFilterParameter& working);

    // Move the position back or forward by one; false (nothing moves) at either end.
    bool Undo();
    bool Redo();

    // Replaces version, safe colour and layers of working by the entry at the position and
    // marks every layer and effect for panel creation.
    void Restore(CVideoFilterParameter& working) const;

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ + 1 < entries_.size(); }
    // Cancel asks for confirmation only away from the first entry.
    bool AtInitial() const { return position_ == 0; }
    std::size_t Position() const { return position_; }
    std::size_t Size() const { return entries_.size(); }
    const CVideoFilterParameter& Current() const { return *entries_[position_]; }

private:
    std::vector<const CVideoFilterParameter*> entries_;
    // Snapshots behind entries_[1..].
    std::vector<std::unique_ptr<CVideoFilterParameter>> owned_;
    std::size_t position_ = 0;
};

// Sets panelMark of every layer and effect: the next BuildPanels creates every panel again.
void MarkAllForPanels(SLayerList& layers);
// Clears every panelMark: BuildPanels then creates panels only for items added afterwards.
void ClearAllPanelMarks(SLayerList& layers);
