/*
 * Builds the installer's error texts and prints a caption and its text as one line on standard
 * error, flushed at once. CopyFailedText joins the system text for the errno value with the source
 * and destination paths.
 */
#include "installer/InstallerMessage.h"

#include <cstdio>
#include <cstring>

namespace installer {
void ShowInstallerMessage(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

std::string CopyFailedText(int errorNumber, const std::string& source,
                           const std::string& destination) {
    // System message texts end with a line break, which separates them from "Src:".
    std::string systemMessage = std::strerror(errorNumber);
    systemMessage += '\n';
    return "コピーに失敗しました。(Mes:" + systemMessage + "Src:" + source +
           "\nDst:" + destination + ")";
}

std::string MissingDestDirText(const char* registryKey) {
    return std::string("ランタイムのコピー先フォルダ(DestDir)が登録されていません。(Key:") +
           registryKey + ")";
}
} // namespace installer
