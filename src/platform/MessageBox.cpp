/*
 * Routes every message box through one replaceable handler. ShowMessageBox copies the installed
 * handler under a mutex and calls it, or calls the built-in one when none is set. The built-in one
 * shows a modal Qt box on the QApplication's thread; elsewhere it prints the text to stderr and
 * returns the default answer of the flags. Flags pack the button set in the low four bits, the
 * icon in the next four, and the second-default bit above them.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex handlerMutex;
MessageBoxHandler customHandler;

bool OnGuiThread() {
    // qobject_cast yields null when the application object is only a QCoreApplication, so console
    // hosts take the stderr path.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

int ShowQtBox(const std::string& text, const std::string& caption, unsigned flags) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (flags & 0xF0) {
    case kMbIconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case kMbIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case kMbIconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case kMbIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    // For example, flags 0x104 (kMbYesNo with kMbDefButton2) show Yes and No, with No as the
    // default.
    const bool second = (flags & kMbDefButton2) != 0;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    switch (flags & 0xF) {
    case kMbOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        defaultButton = second ? QMessageBox::Cancel : QMessageBox::Ok;
        break;
    case kMbYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        defaultButton = second ? QMessageBox::No : QMessageBox::Yes;
        break;
    case kMbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        defaultButton = second ? QMessageBox::No : QMessageBox::Yes;
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    box.setDefaultButton(defaultButton);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return kIdCancel;
    case QMessageBox::Yes:
        return kIdYes;
    case QMessageBox::No:
        return kIdNo;
    case QMessageBox::Ok:
        return kIdOk;
    default:
        // Any other result of exec maps to OK for a box whose only button is OK, and to Cancel
        // otherwise.
        return (flags & 0xF) == kMbOk ? kIdOk : kIdCancel;
    }
}

int BuiltInHandler(const std::string& text, const std::string& caption, unsigned flags) {
    if (OnGuiThread())
        return ShowQtBox(text, caption, flags);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return DefaultMessageBoxAnswer(flags);
}
} // namespace

int DefaultMessageBoxAnswer(unsigned flags) {
    const bool second = (flags & kMbDefButton2) != 0;
    // Button sets without a case, such as 0x2, fall back to OK, which matches the single OK button
    // that ShowQtBox shows for them.
    switch (flags & 0xF) {
    case kMbOkCancel:
        return second ? kIdCancel : kIdOk;
    case kMbYesNoCancel:
    case kMbYesNo:
        return second ? kIdNo : kIdYes;
    default:
        return kIdOk;
    }
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MessageBoxHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        // The handler is copied and then called after the lock is released. A handler may
        // therefore set a handler itself, or show a box, without blocking on this non-recursive
        // mutex.
        handler = customHandler;
    }
    return handler ? handler(text, caption, flags) : BuiltInHandler(text, caption, flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(handlerMutex);
    // Returns the replaced handler so that a caller can restore it later.
    return std::exchange(customHandler, std::move(handler));
}
} // namespace platform
