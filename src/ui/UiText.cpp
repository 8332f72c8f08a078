/*
 * Picks English or Japanese UTF-8 text at each call, and builds the dialog fonts from one base
 * font: the system general font with a family fallback list, which is then sized by points or by
 * pixels.
 */
#include "ui/UiText.h"

#include "platform/UiLanguage.h"

#include <QFontDatabase>
#include <QStringList>

namespace ui {
QString UiText(const char* english, const char* japanese) {
    return QString::fromUtf8(platform::IsJapaneseUi() ? japanese : english);
}

namespace {
QFont BaseFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList families;
    // A Japanese interface puts the CJK family ahead of the system family, so Japanese glyphs come
    // from it first.
    if (platform::IsJapaneseUi())
        families << QStringLiteral("Noto Sans CJK JP");
    families << font.family() << QStringLiteral("DejaVu Sans")
             << QStringLiteral("Noto Sans CJK JP");
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
} // namespace

QFont DialogFont(int points) {
    QFont font = BaseFont();
    font.setPointSize(points);
    return font;
}

QFont DialogPixelFont(int pixels) {
    QFont font = BaseFont();
    font.setPixelSize(pixels);
    return font;
}
} // namespace ui
