#include "ui/DialogHook.h"

#include "ui/PreTranslate.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QInputEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui {
namespace {
class HookFilter : public QObject {
public:
    explicit HookFilter(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("VmfxDialogHook"));
    }
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct Registry {
    std::vector<QWidget*> windows;
    QPointer<HookFilter> filter;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// A drop-down list's open popup holds the mouse without taking the keyboard from its dialog.
bool IsComboPopup(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p))
            return true;
    return w && w->inherits("QComboBoxPrivateContainer");
}

// Offers the event to every pre-translating window from target up to and including stop.
bool WalkPreTranslate(QWidget* target, QWidget* stop, QEvent* event) {
    const QPointer<QWidget> guardStop(stop);
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (auto* pre = dynamic_cast<IPreTranslate*>(w)) {
            const PreTranslateResult r = pre->PreTranslate(target, event);
            if (r == PreTranslateResult::kConsume)
                return true;
            if (r == PreTranslateResult::kDeliver)
                return false;
        }
        if (w == stop || guardStop.isNull())
            break;
    }
    return false;
}

bool HookFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove)
        return false;
    if (!watched->isWidgetType())
        return false;
    QWidget* focus = QApplication::focusWidget();
    // A key event travels up the parents of its receiver; only its first delivery (to the
    // focus widget) is offered. A mouse move that its receiver ignores is offered again at
    // each parent it reaches; no window acts on mouse moves more than once.
    if (type != QEvent::MouseMove && watched != focus)
        return false;
    QWidget* start = focus ? focus : static_cast<QWidget*>(watched);
    QWidget* grabber = QWidget::mouseGrabber();
    for (QWidget* w = start; w; w = w->parentWidget()) {
        if (grabber && grabber != w && !IsComboPopup(grabber))
            continue;
        if (!IsHookWindow(w))
            continue;
        return WalkPreTranslate(type == QEvent::MouseMove ? static_cast<QWidget*>(watched) : start,
                                w, event);
    }
    return false;
}
} // namespace

void RegisterHookWindow(QWidget* window) {
    Registry& r = TheRegistry();
    if (!window || IsHookWindow(window))
        return;
    r.windows.push_back(window);
    if (r.windows.size() == 1 && qApp && !r.filter) {
        r.filter = new HookFilter(qApp);
        qApp->installEventFilter(r.filter);
    }
}

void UnregisterHookWindow(QWidget* window) {
    Registry& r = TheRegistry();
    r.windows.erase(std::remove(r.windows.begin(), r.windows.end(), window), r.windows.end());
    if (r.windows.empty() && r.filter) {
        if (qApp)
            qApp->removeEventFilter(r.filter);
        delete r.filter.data();
    }
}

bool IsHookWindow(const QWidget* window) {
    const Registry& r = TheRegistry();
    return window && std::find(r.windows.begin(), r.windows.end(), window) != r.windows.end();
}

bool IsDialogHookInstalled() {
    return !TheRegistry().filter.isNull();
}
} // namespace ui
