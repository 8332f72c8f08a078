#pragma once
// Builds Qt widgets from a dialog template: each control at its rectangle converted from dialog
// units with the dialog font's base units, named "ctl<id>" so that windows and tests find it.
#include "ui/DialogTemplate.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace ui {
// Base units of a font: horizontal = average character width / 4, vertical = character
// height / 8, as dialog templates measure.
struct DialogUnits {
    int averageCharWidth = 6;
    int charHeight = 13;

    static DialogUnits OfFont(const QFont& font);
    int X(int units) const { return (units * averageCharWidth + 2) / 4; }
    int Y(int units) const { return (units * charHeight + 4) / 8; }
    QRect ToPixels(int x, int y, int cx, int cy) const;
    QSize ToPixels(int cx, int cy) const { return {X(cx), Y(cy)}; }
};

// Makes a control of the template in place of the standard widget, or null for the standard.
using ControlFactory = std::function<QWidget*(const SControlTemplate&, QWidget* parent)>;

// Creates every control of the template as a child of parent, in template order (which is
// the Z order: later controls lie above earlier ones). Returns the units used.
DialogUnits BuildDialogControls(QWidget* parent, const SDialogTemplate& dialogTemplate,
                                const QFont& font, const ControlFactory& factory = {});

// Name of a control's widget.
QString ControlName(int id);
// The control of this id among parent's own children, or null.
QWidget* FindControl(const QWidget* parent, int id);
template <class W> W* Control(const QWidget* parent, int id) {
    return qobject_cast<W*>(FindControl(parent, id));
}
} // namespace ui
