#pragma once
// Points the diagnostic log of this test process at a folder of its own (each test case runs
// in its own process, so the log's budget starts fresh) and reads back what was reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace testsupport {
class LogFolder {
public:
    explicit LogFolder(const std::string& tag = "test") {
        dir_ = std::filesystem::temp_directory_path() /
               ("vmfx-" + tag + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        setenv("TMPDIR", dir_.c_str(), 1);
    }
    ~LogFolder() {
        // The log of a failed test helps more than its absence.
        if (::testing::Test::HasFailure())
            for (const std::string& m : Messages())
                std::cerr << "log: " << m << "\n";
        std::filesystem::remove_all(dir_);
    }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    // Lines as stored (newest first), each without its "yymmdd hhmmss " stamp.
    std::vector<std::string> Lines() const {
        std::ifstream in(dir_ / "QRW_VantorelMotionFX.log", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(end - start > 14 ? text.substr(start + 14, end - start - 14)
                                             : text.substr(start, end - start));
        return lines;
    }
    // The numbers and message of every report, oldest first ("E 123 1 No CUDA Device" gives
    // "1 No CUDA Device"), without the device line.
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const std::string& line : Lines()) {
            if (line.rfind("I 211 ", 0) == 0)
                continue;
            const std::size_t level = line.find(' ');
            const std::size_t number =
                level == std::string::npos ? level : line.find(' ', level + 1);
            messages.push_back(number == std::string::npos ? line : line.substr(number + 1));
        }
        std::reverse(messages.begin(), messages.end());
        return messages;
    }
    // True when some message ends with text.
    bool Has(const std::string& text) const {
        for (const std::string& m : Messages())
            if (m.size() >= text.size() &&
                m.compare(m.size() - text.size(), text.size(), text) == 0)
                return true;
        return false;
    }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};
} // namespace testsupport
