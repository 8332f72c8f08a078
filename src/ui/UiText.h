#pragma once
// Texts and the dialog font in the user's interface language, chosen each time they are asked.
#include <QFont>
#include <QString>

namespace ui {
// Japanese when the interface language is Japanese, else English. Both UTF-8.
QString UiText(const char* english, const char* japanese);
// The dialogs' font: the system sans font at points ("MS Shell Dlg" of the templates), Noto
// Sans CJK JP first for a Japanese interface so that its texts render.
QFont DialogFont(int points);
// A font of pixel height for small captions.
QFont DialogPixelFont(int pixels);
} // namespace ui
