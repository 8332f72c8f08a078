#pragma once
// A Qt scroll bar's action as the scroll code the ruler and timeline step by.
#include "ui/Ruler.h"

#include <QAbstractSlider>

namespace ui {
inline ScrollCode ScrollCodeOfSliderAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollCode::LineLeft;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollCode::LineRight;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollCode::PageLeft;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollCode::PageRight;
    case QAbstractSlider::SliderToMinimum:
        return ScrollCode::Leftmost;
    case QAbstractSlider::SliderToMaximum:
        return ScrollCode::Rightmost;
    case QAbstractSlider::SliderMove:
        return ScrollCode::Track;
    default:
        return ScrollCode::EndScroll;
    }
}
} // namespace ui
