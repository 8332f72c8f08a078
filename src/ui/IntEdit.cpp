/*
 * Integer edit with dragging: SetLimits stores the start value and the range, ReadStart takes the
 * start from the text now shown, and DragTo writes the value DragValue derives from that start and
 * the offset y. The limits bind only dragged values; ReadStart takes any int32 text.
 */
#include "ui/IntEdit.h"

#include "ui/NumberText.h"

#include <algorithm>
#include <limits>

namespace ui {
CIntEdit::CIntEdit(QWidget* parent) : CDragEdit(parent) {}

void CIntEdit::SetLimits(std::int32_t start, std::int32_t minimum, std::int32_t maximum) {
    start_ = startCopy_ = start;
    minimum_ = minimum;
    maximum_ = maximum;
}

std::int32_t CIntEdit::DragValue(std::int32_t start, int y, std::int32_t minimum,
                                 std::int32_t maximum) {
    // Done in long long so start - y / 3 cannot overflow; y / 3 truncates toward zero, e.g. start
    // 100, y 10 gives 97 and y -10 gives 103.
    const long long value = static_cast<long long>(start) - y / 3;
    return static_cast<std::int32_t>(
        std::clamp<long long>(value, minimum, std::max<long long>(minimum, maximum)));
}

void CIntEdit::ReadStart() {
    // Read over the whole int32 range, so a typed value outside the limits is still the start of
    // the next drag.
    start_ = ClampIntText(text(), std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::max());
}

void CIntEdit::DragTo(int y) {
    setText(IntText(DragValue(start_, y, minimum_, maximum_)));
}
} // namespace ui
