#pragma once
// The settings window's dark colours: white text on dark grey for the window, its buttons and
// static controls; scroll bars and selected row panels on light grey; edits keep their defaults.
#include <QColor>

class QWidget;

namespace ui {
inline const QColor kDarkGrey(64, 64, 64);
inline const QColor kLightGrey(192, 192, 192);

// The dialog and everything created in it later.
void ApplyDarkScheme(QWidget* dialog);
// A scroll bar's colours (the window's scheme gives them the light-grey brush).
void ApplyScrollBarScheme(QWidget* scrollBar);
// A row panel, selected (light grey, default text) or not (the dialog's scheme).
void ApplyPanelScheme(QWidget* panel, bool selected);
} // namespace ui
