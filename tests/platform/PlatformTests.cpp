/*
 * Tests the platform layer on its own: which locale variables make the interface Japanese, where
 * the temporary folder lies, string resources by id, the replaceable message-box function and
 * UTF-8 to UTF-16 conversion. LC_ALL, LC_MESSAGES, LANG and TMPDIR are changed with setenv for the
 * whole process. Only TMPDIR is unset again, so later code sees the last locale case.
 */
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/TempFolder.h"
#include "platform/TextConvert.h"
#include "platform/UiLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
struct LanguageCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool japanese;
};

// Empty variables are skipped, so the first non-empty one of LC_ALL, LC_MESSAGES and LANG decides:
// "C" in LC_ALL rules out Japanese even though LC_MESSAGES is ja_JP.
TEST(UiLanguage, FollowsLocaleVariablesInPrecedenceOrder) {
    const LanguageCase cases[] = {
        {"ja_JP.UTF-8", "en_US", "en_US", true},
        {"", "ja_JP", "en_US", true},
        {"", "", "ja", true},
        {"C", "ja_JP", "ja_JP", false},
        {"", "", "", false},
        {"", "", "de_DE", false},
    };
    for (const auto& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LC_MESSAGES", c.lcMessages, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(platform::IsJapaneseUi(), c.japanese)
            << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
        // Only the low ten bits of the language id are compared.
        EXPECT_EQ(platform::UserDefaultUILanguage() & 0x3FF, c.japanese ? 0x11 : 0x09);
    }
}

// A relative TMPDIR is ignored in favour of /tmp/, and each result here ends in a slash.
TEST(TempFolder, UsesAbsoluteTmpdirOnly) {
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(platform::TempFolderPath(), "/var/tmp/");
    setenv("TMPDIR", "relative/dir", 1);
    EXPECT_EQ(platform::TempFolderPath(), "/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(platform::TempFolderPath(), "/tmp/");
}

TEST(Resources, DescriptionStringsAreInTheNeutralTable) {
    EXPECT_EQ(platform::LoadStringResource(12001), "Vantorel Motion FX");
    EXPECT_EQ(platform::LoadStringResource(12002), "\\QRW\\");
    EXPECT_EQ(platform::LoadStringResource(12004), "Vantorel GPU motion effects");
    EXPECT_EQ(platform::LoadStringResource(12005), "Quarrow Works, Inc. / QRW");
    // Id 12003 has no string and gives an empty one.
    EXPECT_EQ(platform::LoadStringResource(12003), "");
}

TEST(MessageBox, ReplaceableAndDefaultsWithoutGui) {
    std::string seen;
    auto previous = platform::SetMessageBoxHandler(
        [&](const std::string& text, const std::string& caption, unsigned) {
            seen = caption + ":" + text;
            return platform::kIdNo;
        });
    EXPECT_EQ(platform::ShowMessageBox("Hello", "Cap", platform::kMbYesNo), platform::kIdNo);
    EXPECT_EQ(seen, "Cap:Hello");
    // Restores the handler that the first call returned, so the built-in function answers the
    // calls below.
    platform::SetMessageBoxHandler(previous);
    // No QApplication here: the built-in function answers with the default button.
    EXPECT_EQ(platform::ShowMessageBox("x", "y", platform::kMbYesNo | platform::kMbDefButton2),
              platform::kIdNo);
    // With no default-button flag, the first button answers.
    EXPECT_EQ(platform::ShowMessageBox("x", "y", platform::kMbOkCancel), platform::kIdOk);
}

TEST(TextConvert, RoundTripsNonAscii) {
    const std::string text = "Move \xE7\xA7\xBB\xE5\x8B\x95 \xF0\x9F\x8E\xAC";
    const std::u16string wide = platform::Utf8ToUtf16(text);
    // The UTF-16 length is counted in code units.
    EXPECT_EQ(wide.size(), 5u + 2u + 1u + 2u);
    EXPECT_EQ(platform::Utf16ToUtf8(wide), text);
}
} // namespace
