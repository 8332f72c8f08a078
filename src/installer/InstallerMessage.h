#pragma once
// The installer's messages. A console program has no window to own a message box, so the
// caption and text go to standard error.
#include <string>

namespace installer {
inline constexpr const char* kErrorCaption = "error";
inline constexpr const char* kInstallFailedCaption = "Error!";
inline constexpr const char* kInstallFailedText =
    "プラグインのインストールに失敗しました。\n"
    "対象バージョンのKAVROがインストールされていることを確認してください。";

void ShowInstallerMessage(const std::string& text, const std::string& caption);

// "コピーに失敗しました。(Mes:...Src:...\nDst:...)" for a copy that failed with errno.
std::string CopyFailedText(int errorNumber, const std::string& source,
                           const std::string& destination);

// A version whose key names no destination folder for the runtime file.
std::string MissingDestDirText(const char* registryKey);
} // namespace installer
