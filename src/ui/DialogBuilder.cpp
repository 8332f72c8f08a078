/*
 * Creates a window's controls from a template measured in dialog units. BuildDialogControls
 * derives a pixel scale from the font and lets the caller's factory make each control, falling
 * back to standard Qt widgets. It then names, positions and styles every control so FindControl
 * can find it again by id.
 */
#include "ui/DialogBuilder.h"

#include "ui/UpDownControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace ui {
DialogUnits DialogUnits::OfFont(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded, as dialog managers measure it.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    // (letters / 26 + 1) / 2 rounds letters / 52 to the nearest integer. For example, 390 pixels
    // gives 15 and then 8, where the exact value is 7.5. Both results are at least 1.
    units.averageCharWidth = std::max(1, (letters / 26 + 1) / 2);
    units.charHeight = std::max(1, metrics.height());
    return units;
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
    return {X(x), Y(y), X(cx), Y(cy)};
}

QString ControlName(int id) {
    return QStringLiteral("ctl%1").arg(id);
}

QWidget* FindControl(const QWidget* parent, int id) {
    if (!parent)
        return nullptr;
    // Only direct children are searched, which matches BuildDialogControls creating every control
    // straight under its parent.
    return parent->findChild<QWidget*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

namespace {
QWidget* MakeStandard(const SControlTemplate& c, QWidget* parent) {
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* b = new QPushButton(text, parent);
        // Auto-default is off on every button, so only the template's default button acts as the
        // default.
        b->setAutoDefault(false);
        b->setDefault(c.kind == ControlKind::DefaultPushButton);
        return b;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, parent);
    case ControlKind::DropDownList:
        return new QComboBox(parent);
    case ControlKind::Label:
        return new QLabel(text, parent);
    case ControlKind::CentredLabel: {
        auto* l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
        return l;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, parent);
    case ControlKind::Edit:
        return new QLineEdit(text, parent);
    case ControlKind::UpDown:
        return new CUpDownControl(parent);
    case ControlKind::BlackRect: {
        auto* f = new QFrame(parent);
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, Qt::black);
        f->setPalette(p);
        return f;
    }
    case ControlKind::BlackFrame: {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::Box);
        QPalette p = f->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        f->setPalette(p);
        return f;
    }
    case ControlKind::HorizontalScrollBar:
        return new QScrollBar(Qt::Horizontal, parent);
    }
    // A kind not handled above returns null, and BuildDialogControls then skips that control.
    return nullptr;
}
} // namespace

DialogUnits BuildDialogControls(QWidget* parent, const SDialogTemplate& dialogTemplate,
                                const QFont& font, const ControlFactory& factory) {
    const DialogUnits units = DialogUnits::OfFont(font);
    for (const SControlTemplate& c : dialogTemplate.controls) {
        // The factory is tried first and can return null to ask for the standard widget.
        QWidget* w = factory ? factory(c, parent) : nullptr;
        if (!w)
            w = MakeStandard(c, parent);
        if (!w)
            continue;
        w->setObjectName(ControlName(c.id));
        // The id is kept both in the object name, for FindControl, and as a property.
        w->setProperty("controlId", c.id);
        QRect r = units.ToPixels(c.x, c.y, c.cx, c.cy);
        w->setGeometry(r);
        w->setEnabled((c.style & kStyleDisabled) == 0);
        // Z order follows the template: each new control goes on top.
        w->raise();
        // Visibility is applied last, after geometry and the enabled state are set.
        w->setVisible((c.style & kStyleHidden) == 0);
    }
    // The units are returned so the caller can place further controls on the same scale.
    return units;
}
} // namespace ui
