#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace vmfx {
Progress::Progress(std::int32_t total) : total_(total), enabled_(isatty(STDERR_FILENO) != 0) {}

void Progress::Update(std::int32_t done) {
    if (!enabled_ || total_ <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (done < total_ && now - lastDraw_ < std::chrono::milliseconds(200))
        return;
    lastDraw_ = now;
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(static_cast<long long>(done) * kWidth / total_);
    std::fprintf(stderr, "\r[");
    for (int i = 0; i < kWidth; ++i)
        std::fputc(i < filled ? '#' : '.', stderr);
    std::fprintf(stderr, "] %d/%d", done, total_);
    std::fflush(stderr);
}

void Progress::Finish() {
    if (enabled_ && total_ > 0)
        std::fprintf(stderr, "\n");
}
} // namespace vmfx
