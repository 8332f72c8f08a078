/*
 * Builds the settings window's palettes from the application palette. DarkPalette gives the Active
 * and Inactive groups the same dark colours, so losing focus changes nothing, and it greys the
 * text roles of the Disabled group. Text and Base stay at their defaults for enabled widgets, so
 * edits keep their standard look. Row panels start from the dark palette, while scroll bars change
 * three roles of their own current palette.
 */
#include "ui/DarkScheme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace ui {
namespace {
QPalette DarkPalette() {
    QPalette p = QApplication::palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, kDarkGrey);
        p.setColor(group, QPalette::WindowText, Qt::white);
        p.setColor(group, QPalette::Button, kDarkGrey);
        p.setColor(group, QPalette::ButtonText, Qt::white);
        p.setColor(group, QPalette::Light, QColor(110, 110, 110));
        p.setColor(group, QPalette::Midlight, QColor(88, 88, 88));
        p.setColor(group, QPalette::Mid, QColor(48, 48, 48));
        p.setColor(group, QPalette::Dark, QColor(32, 32, 32));
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(group, QPalette::ToolTipText, Qt::black);
    }
    // Disabled Window and Button keep the dark grey. Only the text roles and Base change for
    // disabled widgets.
    p.setColor(QPalette::Disabled, QPalette::Window, kDarkGrey);
    p.setColor(QPalette::Disabled, QPalette::Button, kDarkGrey);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(140, 140, 140));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(96, 96, 96));
    return p;
}
} // namespace

void ApplyDarkScheme(QWidget* dialog) {
    dialog->setPalette(DarkPalette());
    // Auto-fill makes the widget paint its Window colour as the background behind its children.
    dialog->setAutoFillBackground(true);
}

void ApplyScrollBarScheme(QWidget* scrollBar) {
    QPalette p = scrollBar->palette();
    p.setColor(QPalette::Window, kLightGrey);
    p.setColor(QPalette::Button, kLightGrey);
    p.setColor(QPalette::ButtonText, Qt::black);
    scrollBar->setPalette(p);
}

void ApplyPanelScheme(QWidget* panel, bool selected) {
    QPalette p = DarkPalette();
    if (selected) {
        const QPalette standard = QApplication::palette();
        // setColor without a group sets every group, Disabled included, so a selected panel also
        // gives disabled text the standard colours.
        for (auto role : {QPalette::Window, QPalette::Button})
            p.setColor(role, kLightGrey);
        p.setColor(QPalette::WindowText, standard.color(QPalette::WindowText));
        p.setColor(QPalette::ButtonText, standard.color(QPalette::ButtonText));
    }
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
}
} // namespace ui
