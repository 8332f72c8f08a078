/*
 * Reports render progress on stderr. The constructor settles the style once, choosing a bar on a
 * terminal or plain lines elsewhere. Update records the latest count and redraws no more than once
 * per interval, and Finish draws the closing line. Draw works out the rate, the time left and the
 * percentage from the start time, then prints either a plain line or a 30-cell bar that overwrites
 * itself with a carriage return.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace vmfx {
namespace {
using Clock = std::chrono::steady_clock;

std::string Duration(double seconds) {
    // The seconds are rounded to the nearest whole one and negatives are clamped to 0. For
    // example, 3725.4 s becomes "1:02:05" and 59.6 s becomes "1:00".
    const long long s = seconds < 0 ? 0 : static_cast<long long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}
} // namespace

bool ProgressStyleFromText(const std::string& text, ProgressStyle& style) {
    if (text == "auto")
        style = ProgressStyle::kAuto;
    else if (text == "bar")
        style = ProgressStyle::kBar;
    else if (text == "plain")
        style = ProgressStyle::kPlain;
    else if (text == "none")
        style = ProgressStyle::kNone;
    else
        return false;
    return true;
}

Progress::Progress(std::int64_t total, ProgressStyle style, std::string what)
    : total_(total), style_(style), what_(std::move(what)), start_(Clock::now()) {
    if (style_ == ProgressStyle::kAuto)
        style_ = isatty(STDERR_FILENO) ? ProgressStyle::kBar : ProgressStyle::kPlain;
    // Starting lastDraw_ at start_ means the first draw waits a full interval, so short renders
    // print only their closing line.
    lastDraw_ = start_;
}

void Progress::Update(std::int64_t done) {
    // done_ is stored even when nothing is drawn, so Finish shows the latest count.
    done_ = done;
    if (style_ == ProgressStyle::kNone || (total_ > 0 && done >= total_))
        return; // the closing line shows the end
    const auto now = Clock::now();
    // A bar redraws in place, so it can refresh every 200 ms; plain lines pile up in a log, so
    // they come every 3 s.
    const auto interval = style_ == ProgressStyle::kBar ? std::chrono::milliseconds(200)
                                                        : std::chrono::milliseconds(3000);
    if (now - lastDraw_ < interval)
        return;
    lastDraw_ = now;
    Draw(done, false);
}

void Progress::Finish() {
    if (style_ == ProgressStyle::kNone)
        return;
    Draw(done_, true);
}

void Progress::Draw(std::int64_t done, bool last) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // The rate is averaged over the whole run rather than the latest interval; at zero elapsed
    // time it is reported as 0 to avoid dividing by zero.
    const double rate = seconds > 0 ? done / seconds : 0;
    char figures[160];
    if (total_ <= 0) { // a length known only at the end
        std::snprintf(figures, sizeof figures, "%lld %s, %.1f per second, %s",
                      static_cast<long long>(done), what_.c_str(), rate,
                      (Duration(seconds) + (last ? " in all" : " so far")).c_str());
    } else {
        const double left = rate > 0 ? (total_ - done) / rate : 0;
        // Integer division rounds down: 37 of 120 gives 30%, and the bar at the same point fills
        // 37 * 30 / 120 = 9 cells.
        const int percent = static_cast<int>(done * 100 / total_);
        std::snprintf(figures, sizeof figures, "%lld/%lld %s (%d%%), %.1f per second, %s %s",
                      static_cast<long long>(done), static_cast<long long>(total_), what_.c_str(),
                      percent, rate, last ? Duration(seconds).c_str() : Duration(left).c_str(),
                      last ? "in all" : "left");
    }
    if (style_ == ProgressStyle::kPlain) {
        std::fprintf(stderr, "vmfx: %s\n", figures);
        return;
    }
    constexpr int kWidth = 30;
    const int filled = total_ > 0 ? static_cast<int>(done * kWidth / total_) : 0;
    std::fprintf(stderr, "\r[");
    for (int i = 0; i < kWidth; ++i)
        std::fputc(i < filled ? '#' : '.', stderr);
    // \r returns to the start of the line and \033[K clears whatever an earlier, longer line left
    // behind. Only the last draw ends the line.
    std::fprintf(stderr, "] %s\033[K%s", figures, last ? "\n" : "");
    std::fflush(stderr);
}
} // namespace vmfx
