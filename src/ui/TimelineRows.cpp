/*
 * Lays out the timeline's rows and the key marks drawn on them. BuildTimelineRows walks the
 * layers, their effects and each effect's parameter members in order, giving each row a top in
 * canvas pixels. PlaceKeyMarks then puts a mark for each key of a keyed parameter on its own row
 * and on the effect and layer rows above it, and CKeyMarkMap keeps those marks for hit tests and
 * band selection.
 */
#include "ui/TimelineRows.h"

#include <set>

std::vector<STimelineRow> BuildTimelineRows(const SLayerList& layers, std::int32_t verticalOffset,
                                            std::int32_t rowHeight) {
    std::vector<STimelineRow> rows;
    // Tops are canvas coordinates: with offset 30 and height 20, the first two visible rows sit at
    // -30 and -10.
    std::int32_t y = -verticalOffset;
    auto place = [&](STimelineRow& row) {
        row.top = y;
        // Hidden rows keep the current top but take no height, so the rows below move up.
        row.height = row.visible ? rowHeight : 0;
        y += row.height;
    };
    for (const auto& layer : layers.layers) {
        STimelineRow layerRow;
        layerRow.kind = STimelineRow::Kind::Layer;
        layerRow.layer = layer.get();
        place(layerRow);
        const int layerIndex = static_cast<int>(rows.size());
        rows.push_back(layerRow);
        for (const auto& effect : layer->effects) {
            STimelineRow effectRow;
            effectRow.kind = STimelineRow::Kind::Effect;
            effectRow.layer = layer.get();
            effectRow.effect = effect.get();
            effectRow.layerRow = layerIndex;
            // Effect rows show only under an expanded layer, and parameter rows show only when the
            // effect is expanded as well.
            effectRow.visible = layer->expanded != 0;
            place(effectRow);
            const int effectIndex = static_cast<int>(rows.size());
            rows.push_back(effectRow);
            SParamMembers members;
            effect->GetRows(members);
            for (const SParamMember& member : members.All()) {
                // The first member that is not accepted ends this effect's parameter rows.
                if (!member.definition->IsAccepted())
                    break;
                STimelineRow paramRow = effectRow;
                paramRow.kind = STimelineRow::Kind::Parameter;
                paramRow.parameter = member;
                paramRow.effectRow = effectIndex;
                paramRow.visible = effectRow.visible && effect->expanded != 0;
                place(paramRow);
                rows.push_back(paramRow);
            }
        }
    }
    return rows;
}

std::int32_t TimelineContentHeight(const std::vector<STimelineRow>& rows,
                                   std::int32_t verticalOffset) {
    std::int32_t end = -verticalOffset;
    for (const STimelineRow& row : rows)
        if (row.visible)
            end = row.top + row.height;
    // Adding the offset back turns the end of the last visible row into a height: offset 30 with
    // an end at 70 gives 100, and no visible row gives 0.
    return verticalOffset + end;
}

void CKeyMarkMap::Add(const SKeyMark& mark) {
    marks_.push_back(mark);
    byRect_.emplace(mark.rect, mark.key);
}

CKeyRef CKeyMarkMap::HitTest(std::int32_t x, std::int32_t y) const {
    // The first rectangle in byRect_ order that contains the point wins; if none does, an empty
    // key is returned.
    for (const auto& [rect, key] : byRect_)
        if (rect.Contains(x, y))
            return key;
    return {};
}

std::vector<CKeyRef> CKeyMarkMap::KeysIn(const SRulerRect& area) const {
    std::vector<CKeyRef> keys;
    for (const auto& [rect, key] : byRect_)
        if (rect.left < area.right && area.left < rect.right && rect.top < area.bottom &&
            area.top < rect.bottom)
            keys.push_back(key);
    return keys;
}

namespace {
template <class Param>
void MarkKeys(Param& param, const std::vector<STimelineRow>& rows, int paramRow,
              const CRuler& ruler, std::vector<std::set<std::int32_t>>& selectedAt,
              CKeyMarkMap& marks) {
    const STimelineRow& own = rows[static_cast<std::size_t>(paramRow)];
    // Each key is marked on its own row and on the summary rows of its effect and layer; negative
    // row indices are skipped.
    const int targets[3] = {paramRow, own.effectRow, own.layerRow};
    if (!param.keyed)
        return;
    for (auto& key : param.keys) {
        const std::int32_t display = ruler.TimeScale().ToDisplay(key.frame);
        const auto x = ruler.XOfDisplay(display);
        // Keys whose display number has no pixel in the current view get no marks.
        if (!x)
            continue;
        for (int target : targets) {
            if (target < 0)
                continue;
            const STimelineRow& row = rows[static_cast<std::size_t>(target)];
            if (!row.visible)
                continue;
            auto& seen = selectedAt[static_cast<std::size_t>(target)];
            bool fill = key.selected;
            // On the summary rows a number already showing a selected key stays selected.
            if (target != paramRow)
                fill = fill || seen.count(display) != 0;
            if (key.selected)
                seen.insert(display);
            const std::int32_t y = row.top + row.height / 2;
            SKeyMark mark;
            mark.rect = {*x - kKeyMarkRadius, y - kKeyMarkRadius, *x + kKeyMarkRadius,
                         y + kKeyMarkRadius};
            mark.key = CKeyRef(&key);
            mark.row = target;
            mark.x = *x;
            mark.y = y;
            mark.bezier = key.interpolation == kInterpolationBezier;
            mark.selectedFill = fill;
            marks.Add(mark);
        }
    }
}
} // namespace

void PlaceKeyMarks(const std::vector<STimelineRow>& rows, const CRuler& ruler, CKeyMarkMap& marks) {
    marks.Clear();
    // There is one set of selected display numbers per row, shared by all parameters, so the
    // summary rows gather them.
    std::vector<std::set<std::int32_t>> selectedAt(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const STimelineRow& row = rows[i];
        if (row.kind != STimelineRow::Kind::Parameter)
            continue;
        if (row.parameter.intParam)
            MarkKeys(*row.parameter.intParam, rows, static_cast<int>(i), ruler, selectedAt, marks);
        else if (row.parameter.floatParam)
            MarkKeys(*row.parameter.floatParam, rows, static_cast<int>(i), ruler, selectedAt,
                     marks);
    }
}
