/*
 * Formats and parses the numbers of the parameter edits. Reading parses leading text like the C
 * library, reports whether the number was inside the limits, then clamps it into them.
 */
#include "ui/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ui {
QString IntText(std::int32_t value) {
    return QString::number(value);
}

QString FloatText(float value) {
    // %.1f of -FLT_MAX is 42 characters, well inside 64.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    return QString::fromLatin1(buffer);
}

std::int32_t ClampIntText(const QString& text, std::int32_t minimum, std::int32_t maximum,
                          bool* inLimits) {
    // Only Latin-1 bytes reach strtoll; surrounding spaces are removed first.
    const QByteArray bytes = text.trimmed().toLatin1();
    // Leading digits count, like the C library reads them; overflow saturates.
    const long long value = std::strtoll(bytes.constData(), nullptr, 10);
    // inLimits is decided on the parsed value before clamping, so "150" against 0 .. 100 returns
    // 100 with inLimits false.
    const bool inside = value >= minimum && value <= maximum;
    if (inLimits)
        *inLimits = inside;
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return static_cast<std::int32_t>(value);
}

float ClampFloatText(const QString& text, float minimum, float maximum, bool* inLimits) {
    const QByteArray bytes = text.trimmed().toLatin1();
    // strtod reads leading numeric text, so "2.5x" reads 2.5 and "x" reads 0.
    double value = std::strtod(bytes.constData(), nullptr);
    if (std::isnan(value))
        value = 0.0;
    // Compared in double, so text beyond the float range, e.g. "1e50", clamps to maximum rather
    // than overflowing the cast.
    const bool inside = value >= minimum && value <= maximum;
    if (inLimits)
        *inLimits = inside;
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return static_cast<float>(value);
}
} // namespace ui
