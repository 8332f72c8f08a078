#include "ui/FloatEdit.h"

#include "ui/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {
CFloatEdit::CFloatEdit(QWidget* parent) : CDragEdit(parent) {}

void CFloatEdit::SetLimits(float start, float minimum, float maximum) {
    start_ = startCopy_ = start;
    minimum_ = minimum;
    maximum_ = maximum;
}

float CFloatEdit::DragValue(float start, int y, float minimum, float maximum) {
    const double value = static_cast<double>(start) - y / 10.0;
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return static_cast<float>(value);
}

void CFloatEdit::ReadStart() {
    const float big = std::numeric_limits<float>::max();
    start_ = ClampFloatText(text(), -big, big);
}

void CFloatEdit::BeforeDragStep() {
    // The drag shows the number, not a selection of it.
    if (hasSelectedText())
        setCursorPosition(0);
}

void CFloatEdit::DragTo(int y) {
    setText(FloatText(DragValue(start_, y, minimum_, maximum_)));
}
} // namespace ui
