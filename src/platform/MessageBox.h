#pragma once
// The one message-box function of the library. A Qt box on the thread of a running
// QApplication; anywhere else (render threads, console hosts) the text goes to stderr and
// the default answer comes back. Tests replace it to record texts and script answers.
#include <functional>
#include <string>

namespace platform {
// Button sets and icons, as the original flags combine them.
enum MessageBoxFlags : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
    kMbDefButton2 = 0x100,
    kMbSystemModal = 0x1000,
};

// Answers.
enum MessageBoxAnswer : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

// Texts are UTF-8. Returns the answer.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);

// Replaces the function (an empty handler restores the built-in one); returns the previous.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The answer given when nobody can be asked: the default button of the flags.
int DefaultMessageBoxAnswer(unsigned flags);
} // namespace platform
