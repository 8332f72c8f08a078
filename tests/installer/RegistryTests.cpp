/*
 * Tests a registry kept as plain files. Each key path becomes a file under a root folder, inside a
 * "64" or "32" subfolder for the view, and holds one name=value line per value. Every case points
 * the root variable at a fresh mkdtemp folder and removes that folder afterwards, so no case
 * writes to the system default.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;
using platform::RegistryView;

// Most cases use this key. As the first case shows, each backslash-separated part becomes one
// nested folder below the view's folder.
constexpr const char* kKey = "SOFTWARE\\Tallowfen\\KAVRO\\8.00\\Installation\\KAVRO";

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vmfx_registry_XXXXXX").string();
        // mkdtemp replaces the X characters inside the string's own buffer, so on success pattern
        // holds the name of the folder it created.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        setenv("KAVRO_REGISTRY_ROOT", root_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

TEST_F(RegistryFixture, RootComesFromTheEnvironmentWithASystemDefault) {
    EXPECT_EQ(platform::RegistryRoot(), root_);
    EXPECT_EQ(platform::RegistryKeyFile(RegistryView::k64Bit, kKey),
              root_ / "64/SOFTWARE/Tallowfen/KAVRO/8.00/Installation/KAVRO");
    EXPECT_EQ(platform::RegistryKeyFile(RegistryView::k32Bit, "A\\B"), root_ / "32/A/B");
    // An empty variable counts as unset: both fall back to the fixed system folder.
    setenv("KAVRO_REGISTRY_ROOT", "", 1);
    EXPECT_EQ(platform::RegistryRoot(), fs::path("/etc/kavro/registry"));
    unsetenv("KAVRO_REGISTRY_ROOT");
    EXPECT_EQ(platform::RegistryRoot(), fs::path("/etc/kavro/registry"));
}

// All three calls refuse every one of these paths. The list covers an empty path, ".." and "."
// segments, doubled, leading and trailing backslashes, and forward slashes. The is_empty check at
// the end shows that no refused call created a folder.
TEST_F(RegistryFixture, KeyPathsThatLeaveTheirViewAreRefused) {
    for (const char* path :
         {"", "..", "A\\..\\..\\B", "A\\.\\B", "A\\\\B", "\\A", "A\\", "A/B", "../etc"}) {
        EXPECT_TRUE(platform::RegistryKeyFile(RegistryView::k64Bit, path).empty()) << path;
        EXPECT_FALSE(platform::RegistrySetValue(RegistryView::k64Bit, path, "N", "V")) << path;
        std::vector<platform::RegistryValue> values;
        EXPECT_FALSE(platform::RegistryReadKey(RegistryView::k64Bit, path, values)) << path;
    }
    // Nothing was written anywhere, inside the root or next to it.
    EXPECT_TRUE(fs::is_empty(root_));
}

TEST_F(RegistryFixture, ValuesRoundTripWholeAndViewsStaySeparate) {
    const std::string longValue = "/opt/" + std::string(5000, 'x') + "/a=b";
    ASSERT_TRUE(platform::RegistrySetValue(RegistryView::k64Bit, kKey, "PlugInDir", longValue));
    ASSERT_TRUE(platform::RegistrySetValue(RegistryView::k64Bit, kKey, "DestDir", "/opt/bin"));
    ASSERT_TRUE(platform::RegistrySetValue(RegistryView::k64Bit, kKey, "Empty", ""));

    EXPECT_EQ(platform::RegistryGetValue(RegistryView::k64Bit, kKey, "PlugInDir"), longValue);
    EXPECT_EQ(platform::RegistryGetValue(RegistryView::k64Bit, kKey, "Empty"), "");
    // Names are matched with case. The 32-bit view has no file for this key, so reading it fails.
    EXPECT_EQ(platform::RegistryGetValue(RegistryView::k64Bit, kKey, "plugindir"), std::nullopt);
    EXPECT_EQ(platform::RegistryGetValue(RegistryView::k32Bit, kKey, "PlugInDir"), std::nullopt);
    std::vector<platform::RegistryValue> values;
    EXPECT_FALSE(platform::RegistryReadKey(RegistryView::k32Bit, kKey, values));

    // Replacing keeps the order and the other values.
    ASSERT_TRUE(platform::RegistrySetValue(RegistryView::k64Bit, kKey, "PlugInDir", "/p"));
    ASSERT_TRUE(platform::RegistryReadKey(RegistryView::k64Bit, kKey, values));
    // The order is PlugInDir, DestDir, Empty, as first set, and the replaced value stays at index
    // 0.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "PlugInDir");
    EXPECT_EQ(values[0].value, "/p");
    EXPECT_EQ(values[1].name, "DestDir");

    ASSERT_TRUE(platform::RegistryDeleteValue(RegistryView::k64Bit, kKey, "DestDir"));
    EXPECT_EQ(platform::RegistryGetValue(RegistryView::k64Bit, kKey, "DestDir"), std::nullopt);
    EXPECT_EQ(platform::RegistryGetValue(RegistryView::k64Bit, kKey, "PlugInDir"), "/p");
}

TEST_F(RegistryFixture, ValuesThatWouldBreakTheLineFormatAreRefused) {
    // A name with "=" or a leading "#" is refused, and so is a newline or NUL in a name or value.
    // Every set fails, so no key file exists and the read at the end fails.
    EXPECT_FALSE(platform::RegistrySetValue(RegistryView::k64Bit, kKey, "A=B", "v"));
    EXPECT_FALSE(platform::RegistrySetValue(RegistryView::k64Bit, kKey, "#A", "v"));
    EXPECT_FALSE(platform::RegistrySetValue(RegistryView::k64Bit, kKey, "A", "v\nDestDir=/"));
    EXPECT_FALSE(platform::RegistrySetValue(RegistryView::k64Bit, kKey, "A\nB", "v"));
    EXPECT_FALSE(
        platform::RegistrySetValue(RegistryView::k64Bit, kKey, "A", std::string("v\0w", 3)));
    std::vector<platform::RegistryValue> values;
    EXPECT_FALSE(platform::RegistryReadKey(RegistryView::k64Bit, kKey, values));
}

TEST_F(RegistryFixture, HandWrittenFilesAreRead) {
    const fs::path file = platform::RegistryKeyFile(RegistryView::k32Bit, kKey);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "# written by hand\r\n"
                                          << "no value line\n"
                                          << "PlugInDir=/first\r\n"
                                          << "DestDir= /spaced = kept\n"
                                          << "PlugInDir=/second";
    std::vector<platform::RegistryValue> values;
    ASSERT_TRUE(platform::RegistryReadKey(RegistryView::k32Bit, kKey, values));
    // The comment and the line without "=" are skipped and CRLF is stripped. Each value keeps
    // everything after the first "=", spaces included. Both PlugInDir lines are listed, but
    // GetValue answers the later one.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].value, "/first");
    EXPECT_EQ(values[1].value, " /spaced = kept");
    EXPECT_EQ(platform::RegistryGetValue(RegistryView::k32Bit, kKey, "PlugInDir"), "/second");

    // Setting a repeated name leaves one line, and comments survive.
    ASSERT_TRUE(platform::RegistrySetValue(RegistryView::k32Bit, kKey, "PlugInDir", "/third"));
    ASSERT_TRUE(platform::RegistryReadKey(RegistryView::k32Bit, kKey, values));
    // Setting the repeated name merges both lines into one at the first position.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].value, "/third");
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    // Reading in text mode on POSIX keeps any CR, so this shows the rewrite kept the comment with
    // a bare newline ending.
    EXPECT_EQ(first, "# written by hand");
}

TEST_F(RegistryFixture, AFolderIsNotAKey) {
    // Writing the full key creates its parent folders, yet reading a parent path fails: only files
    // count as keys.
    ASSERT_TRUE(platform::RegistrySetValue(RegistryView::k64Bit, kKey, "PlugInDir", "/p"));
    std::vector<platform::RegistryValue> values;
    EXPECT_FALSE(
        platform::RegistryReadKey(RegistryView::k64Bit, "SOFTWARE\\Tallowfen\\KAVRO", values));
}
} // namespace
