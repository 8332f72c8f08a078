#pragma once
// The timeline's rows and key marks: one row per row panel (layer, effect, parameter) in the
// panel column's order, and the marks of every key on its parameter row, its effect row and
// its layer row, placed by the ruler.
#include "model/LayerList.h"
#include "model/ParamLists.h"
#include "ui/KeyRef.h"
#include "ui/Ruler.h"

#include <cstdint>
#include <map>
#include <vector>

struct STimelineRow {
    enum class Kind { Layer, Effect, Parameter };
    Kind kind = Kind::Layer;
    SLayer* layer = nullptr;
    CEffect* effect = nullptr;
    SParamMember parameter;
    // Index of the row's effect row and layer row in the list (-1 for none).
    int effectRow = -1;
    int layerRow = -1;
    // Shown when every ancestor is expanded; a hidden row takes no height.
    bool visible = true;
    std::int32_t top = 0;
    std::int32_t height = 0;
    // Painted lighter: the row's panel is the selected one.
    bool selected = false;
};

// Rows of the record as the panel column builds them: parameter rows in the effect's row
// order, ending at the first row whose range refuses its default. y starts at -verticalOffset.
std::vector<STimelineRow> BuildTimelineRows(const SLayerList& layers, std::int32_t verticalOffset,
                                            std::int32_t rowHeight = 25);
// Content height: verticalOffset plus the y after the last visible row.
std::int32_t TimelineContentHeight(const std::vector<STimelineRow>& rows,
                                   std::int32_t verticalOffset);

struct SKeyMark {
    SRulerRect rect;
    CKeyRef key;
    std::int32_t row;
    std::int32_t x, y;
    bool bezier;
    // Drawn with the selected fill.
    bool selectedFill;
};

// Every drawn mark, in drawing order, and the lookups of the mouse handling.
class CKeyMarkMap {
public:
    void Clear() {
        marks_.clear();
        byRect_.clear();
    }
    void Add(const SKeyMark& mark);
    const std::vector<SKeyMark>& Marks() const { return marks_; }

    // The first mark (by rectangle order) under the point, or an empty reference.
    CKeyRef HitTest(std::int32_t x, std::int32_t y) const;
    // Keys of every mark whose rectangle meets rect (right and bottom exclusive).
    std::vector<CKeyRef> KeysIn(const SRulerRect& rect) const;
    std::vector<CKeyRef> KeysAt(std::int32_t x, std::int32_t y) const {
        return KeysIn({x, y, x + 1, y + 1});
    }

private:
    struct SRectOrder {
        bool operator()(const SRulerRect& a, const SRulerRect& b) const {
            if (a.left != b.left)
                return a.left < b.left;
            if (a.top != b.top)
                return a.top < b.top;
            if (a.right != b.right)
                return a.right < b.right;
            return a.bottom < b.bottom;
        }
    };
    std::vector<SKeyMark> marks_;
    std::multimap<SRulerRect, CKeyRef, SRectOrder> byRect_;
};

// Half the size of a key mark.
inline constexpr std::int32_t kKeyMarkRadius = 5;

// Places the key marks of every row on the ruler's frame-to-x map. Keys beyond the last
// drawn display number are not drawn.
void PlaceKeyMarks(const std::vector<STimelineRow>& rows, const CRuler& ruler, CKeyMarkMap& marks);
