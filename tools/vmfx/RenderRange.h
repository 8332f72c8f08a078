#pragma once
// Which timeline frames a render covers, from --first and --last and the input: a sequence of
// pictures sets the range by default (one frame per picture), a still picture takes the
// animation's length.
#include <cstdint>
#include <string>
#include <vector>

namespace vmfx {
// A default range taken from a package ends by this frame at most; a package keyed further
// needs --last.
inline constexpr std::int64_t kMaxDefaultLastFrame = 100000;
// Frames a still picture is held for by default beyond the animation's last key, and the
// shortest default range.
inline constexpr std::int64_t kDefaultHoldFrames = 10;
inline constexpr std::int64_t kShortestDefaultRange = 30;

struct RangeRequest {
    bool firstGiven = false;
    std::int64_t first = 0;
    bool lastGiven = false;
    std::int64_t last = 0;
    // Pictures of the input sequence; 1 for a still picture.
    std::int64_t pictures = 1;
    // The animation's last key frame.
    std::int64_t lastKey = 0;
    // An input whose length is known only when it ends (a pipe): the range runs until then.
    bool open = false;
};

struct FrameRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
    // What the range does to a sequence that is longer or shorter than it, for the user.
    std::vector<std::string> notes;
    std::int64_t Count() const { return std::int64_t(last) - first + 1; }
};

// False with a message for a negative or too large frame number, an empty range, or a
// default range beyond kMaxDefaultLastFrame.
bool ResolveRange(const RangeRequest& request, FrameRange& range, std::string& error);
} // namespace vmfx
