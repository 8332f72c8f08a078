#pragma once
// A window that sees keyboard and mouse-move events before their target does, as the dialog
// message hook offers them (the panels' and the settings window's keyboard tables).
class QEvent;
class QWidget;

namespace ui {
enum class PreTranslateResult {
    kPass,    // not this window's: offer it to the next window up
    kDeliver, // let the target have it as usual; windows further up do not see it
    kConsume, // handled here; the target never sees it
};

class IPreTranslate {
public:
    // target: the widget the event is for.
    virtual PreTranslateResult PreTranslate(QWidget* target, QEvent* event) = 0;

protected:
    ~IPreTranslate() = default;
};
} // namespace ui
