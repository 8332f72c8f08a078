#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace vmfx {
// How a render shows its progress on stderr: a bar redrawn in place (a terminal), a plain line
// every few seconds (a log or a pipe), or nothing.
enum class ProgressStyle { kAuto, kBar, kPlain, kNone };

// "bar", "plain", "none" or "auto" (bar on a terminal, plain elsewhere); false for others.
bool ProgressStyleFromText(const std::string& text, ProgressStyle& style);

// Frames done out of a total, with the rate so far and the time left. The closing line (bar or
// plain) keeps its figures.
class Progress {
public:
    Progress(std::int64_t total, ProgressStyle style, std::string what = "frames");
    void Update(std::int64_t done);
    void Finish();

private:
    void Draw(std::int64_t done, bool last);

    std::int64_t total_;
    ProgressStyle style_;
    std::string what_;
    std::int64_t done_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_{};
};
} // namespace vmfx
