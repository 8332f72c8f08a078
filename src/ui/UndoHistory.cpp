/*
 * Keeps a linear list of records with a position into it. Record trims the redo tail and appends a
 * snapshot. Undo and Redo move only the position, and Restore copies the entry at the position
 * into the working record.
 */
#include "ui/UndoHistory.h"

CUndoHistory::CUndoHistory(const CVideoFilterParameter& initial) {
    entries_.push_back(&initial);
}

bool CUndoHistory::Record(const CVideoFilterParameter& working) {
    // The comparison is with the entry at the position, not the last entry, so after an undo a
    // change is measured against what is currently shown.
    if (working.IsSame(*entries_[position_]))
        return false;
    auto snapshot = std::make_unique<CVideoFilterParameter>();
    working.CopyTo(*snapshot);
    // owned_[i] backs entries_[i + 1].
    entries_.resize(position_ + 1);
    owned_.resize(position_);
    entries_.push_back(snapshot.get());
    owned_.push_back(std::move(snapshot));
    position_ = entries_.size() - 1;
    return true;
}

bool CUndoHistory::Undo() {
    if (!CanUndo())
        return false;
    --position_;
    return true;
}

bool CUndoHistory::Redo() {
    if (!CanRedo())
        return false;
    ++position_;
    return true;
}

void CUndoHistory::Restore(CVideoFilterParameter& working) const {
    const CVideoFilterParameter& entry = Current();
    working.layers.ClearLayers();
    working.version = entry.version;
    working.safeColor = entry.safeColor;
    entry.layers.CopyLayersTo(working.layers);
    MarkAllForPanels(working.layers);
}

void MarkAllForPanels(SLayerList& layers) {
    for (auto& layer : layers.layers) {
        layer->panelMark = true;
        for (auto& effect : layer->effects)
            effect->panelMark = true;
    }
}

void ClearAllPanelMarks(SLayerList& layers) {
    for (auto& layer : layers.layers) {
        layer->panelMark = false;
        for (auto& effect : layer->effects)
            effect->panelMark = false;
    }
}
