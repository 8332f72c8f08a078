#pragma once
#include <chrono>
#include <cstdint>

namespace vmfx {
// A one-line progress bar on stderr, redrawn at most a few times a second; silent when
// stderr is not a terminal.
class Progress {
public:
    explicit Progress(std::int32_t total);
    void Update(std::int32_t done);
    void Finish();

private:
    std::int32_t total_;
    bool enabled_;
    std::chrono::steady_clock::time_point lastDraw_{};
};
} // namespace vmfx
