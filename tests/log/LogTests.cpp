/*
 * Tests the log writer. It finds its file in TMPDIR and puts new lines on top, each with a "yymmdd
 * hhmmss " stamp and a CRLF ending. It follows the first report with a device line, caps the file
 * at 12000 bytes and stops once a per-process budget is spent. Each case points TMPDIR at a folder
 * named after its pid before any log call. The last cases check that links at the log path and
 * unusable folders leave other files unchanged.
 */
#include "log/Log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Every case runs in its own process, so the log's process-wide budget starts fresh.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vmfx-log-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        setenv("TMPDIR", dir_.c_str(), 1);
        path_ = dir_ / "QRW_VantorelMotionFX.log";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Content() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Splits on CRLF only and keeps a trailing piece that has none, so "a\r\nb" gives "a" and "b".
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::string text = Content();
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(text.substr(start, end - start));
        if (start < text.size())
            lines.push_back(text.substr(start));
        return lines;
    }
    // The line without its "yymmdd hhmmss " stamp, after checking the stamp's shape.
    static std::string Body(const std::string& line) {
        EXPECT_GE(line.size(), 14u);
        for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[i]))) << line;
        EXPECT_EQ(line[6], ' ');
        EXPECT_EQ(line[13], ' ');
        return line.substr(14);
    }

    fs::path dir_;
    fs::path path_;
};

TEST_F(LogFile, FirstReportIsFollowedByDeviceLineWithUnsetValues) {
    EXPECT_EQ(LogFilePath(), path_.string());
    LogWrite("StreamK Not Valid", "E", 1044);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Body(lines[0]), "E 1044 StreamK Not Valid");
    // Unset device values print as -1, and the new file gets owner-only mode 0600.
    EXPECT_EQ(Body(lines[1]), "I 211 S-1 V-1 D-1 CC-1.-1");
    EXPECT_EQ(Content().substr(Content().size() - 2), "\r\n");

    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LogFile, NumberedFormsPutSignedNumbersInFront) {
    SetLogProcessorCode(42);
    SetLogDriverVersion(4020);
    SetLogDeviceCount(1);
    SetLogCapability(2, 1);
    LogWrite2(3, -1, "AllocGPU NG", "E", 7);
    LogWrite5(1, 2, 3, 4, 5, "Five", "I", 8);
    LogWrite6(1, 2, 3, 4, 5, -2147483647 - 1, "Six", "E", 9);
    errno = 13;
    LogWriteLastError("Open NG", 10);
    // Lines are newest first, so the last call is lines[0]. The device line follows the first
    // report and so ends up last. Numbers sit between the code and the message. LogWriteLastError
    // puts errno there, LogWrite5 is written as "E" although "I" was passed, and INT_MIN prints in
    // full.
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Body(lines[0]), "E 10 13 Open NG");
    EXPECT_EQ(Body(lines[1]), "E 9 1 2 3 4 5 -2147483648 Six");
    EXPECT_EQ(Body(lines[2]), "E 8 1 2 3 4 5 Five"); // five-number form is always "E"
    EXPECT_EQ(Body(lines[3]), "E 7 3 -1 AllocGPU NG");
    EXPECT_EQ(Body(lines[4]), "I 211 S42 V4020 D1 CC2.1");
}

TEST_F(LogFile, FileIsCappedAt12000BytesWithNewestFirst) {
    // An 11990-byte file of old lines; the last one must be cut when the new lines go on top.
    std::string old;
    while (old.size() < 11990)
        old += "old line xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n";
    old.resize(11990);
    std::ofstream(path_, std::ios::binary) << old;
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);

    LogWrite("message making a forty byte line", "E", 99);
    const std::string content = Content();
    EXPECT_EQ(content.size(), 12000u);
    const auto lines = Lines();
    EXPECT_EQ(Body(lines[0]), "E 99 message making a forty byte line");
    EXPECT_EQ(Body(lines[1]).substr(0, 5), "I 211");
    // What follows the two new lines is the start of the old content, cut at the cap.
    const std::size_t newBytes = lines[0].size() + 2 + lines[1].size() + 2;
    EXPECT_EQ(content.substr(newBytes), old.substr(0, 12000 - newBytes));
}

TEST_F(LogFile, ProcessBudgetStopsWritingAfter3500Characters) {
    const std::string message(90, 'm');
    std::size_t lastSize = 0;
    int writes = 0;
    // Writes until a call leaves the size unchanged, at most 100 times.
    for (; writes < 100; ++writes) {
        LogWrite(message.c_str(), "E", 1);
        const std::size_t size = fs::file_size(path_);
        if (size == lastSize)
            break;
        lastSize = size;
    }
    // Each line is 14 + "E 1 " + 90 + CRLF = 110 characters; the device line is shorter.
    EXPECT_GE(lastSize, 3500u);
    // The write that crosses 3500 is kept whole. Once the budget is spent a write adds nothing, as
    // "later" shows.
    EXPECT_LT(lastSize, 3500u + 110u);
    LogWrite("later", "E", 2);
    EXPECT_EQ(fs::file_size(path_), lastSize);
}

TEST_F(LogFile, SymbolicLinkAtLogPathIsNeitherFollowedNorWrittenThrough) {
    const fs::path target = dir_ / "victim.txt";
    std::ofstream(target) << "precious";
    fs::create_symlink(target, path_);
    // The link must still exist and its target keep its text, so the log neither wrote through the
    // link nor replaced it.
    LogWrite("Attack @X NG", "E", 1);
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "precious");
    EXPECT_TRUE(fs::is_symlink(path_));
}

TEST_F(LogFile, HardLinkAtLogPathIsNeitherReadNorWritten) {
    const fs::path target = dir_ / "victim.txt";
    std::ofstream(target) << "precious";
    fs::create_hard_link(target, path_);
    LogWrite("Attack @X NG", "E", 1);
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "precious");
    // A link count still at 2 shows the log did not replace the directory entry either.
    EXPECT_EQ(fs::hard_link_count(target), 2u);
}

TEST_F(LogFile, UnusableTemporaryFolderIsSkippedSilently) {
    // A 301-character folder name gives an empty log path and LogWrite returns quietly. A missing
    // folder is not created.
    setenv("TMPDIR", ("/" + std::string(300, 'd')).c_str(), 1);
    EXPECT_EQ(LogFilePath(), "");
    LogWrite("nowhere", "E", 1); // must not fail or crash
    setenv("TMPDIR", "/nonexistent-folder-for-vmfx", 1);
    LogWrite("nowhere", "E", 1);
    EXPECT_FALSE(fs::exists("/nonexistent-folder-for-vmfx"));
}
} // namespace
