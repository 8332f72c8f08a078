#pragma once
// The tree node of a row panel: the layer, effect and parameter panels form a tree that the
// stacking and the timeline walk.
#include <cstdint>
#include <list>

namespace ui {
class CGuiDialog;

class CDispInfo {
public:
    explicit CDispInfo(CGuiDialog* ownerPanel) : owner(ownerPanel) {}
    virtual ~CDispInfo() = default;

    // True when every ancestor is expanded; a node without parent is always visible.
    bool IsVisible() const {
        for (const CDispInfo* p = parent; p; p = p->parent)
            if (!p->expanded)
                return false;
        return true;
    }

    CGuiDialog* owner;
    CDispInfo* parent = nullptr;
    std::list<CDispInfo*> children;
    std::int32_t expanded = 1;
    std::int32_t selected = 0;
};
} // namespace ui
