#pragma once
// Number texts of the edits: "%d" and "%.1f", and reading typed text with clamping.
#include <QString>

#include <cstdint>

namespace ui {
QString IntText(std::int32_t value);
QString FloatText(float value);

// Text read as a decimal integer (unparsable text reads as 0) and clamped to minimum ..
// maximum. inLimits says whether the number was already within them.
std::int32_t ClampIntText(const QString& text, std::int32_t minimum, std::int32_t maximum,
                          bool* inLimits = nullptr);
// The same for decimal floating-point text; NaN reads as 0, and values beyond the float
// range clamp like any other.
float ClampFloatText(const QString& text, float minimum, float maximum, bool* inLimits = nullptr);
} // namespace ui
