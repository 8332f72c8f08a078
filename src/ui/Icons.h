#pragma once
// Icons of the settings window by resource id, drawn from the SVG files compiled in.
#include <QIcon>

namespace ui {
// Null icon for an unknown id.
QIcon LoadIconResource(int id);
} // namespace ui
