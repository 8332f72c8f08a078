/*
 * Turns a RangeRequest into a checked FrameRange. Each given frame number must fit in a 32-bit
 * frame. A missing --last comes from the first case that applies: an open input, the number of
 * pictures, then the animation's last key. On failure range is left as it was and error holds the
 * user's message. On success range.notes says how a picture sequence and the range differ in
 * length.
 */
#include "RenderRange.h"

#include <algorithm>
#include <limits>

namespace vmfx {
namespace {
// FrameRange stores frames as int32, so this cap keeps the narrowing casts at the end lossless.
constexpr std::int64_t kLargestFrame = std::numeric_limits<std::int32_t>::max();

std::string Plural(std::int64_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}
} // namespace

bool ResolveRange(const RangeRequest& r, FrameRange& range, std::string& error) {
    const std::string limit = std::to_string(kLargestFrame);
    if (r.firstGiven && (r.first < 0 || r.first > kLargestFrame)) {
        error = "--first must be a frame number from 0 to " + limit;
        return false;
    }
    if (r.lastGiven && (r.last < 0 || r.last > kLargestFrame)) {
        error = "--last must be a frame number from 0 to " + limit;
        return false;
    }
    const std::int64_t first = r.firstGiven ? r.first : 0;
    std::int64_t last = 0;
    if (r.lastGiven) {
        last = r.last;
    } else if (r.open) {
        last = kLargestFrame;
    } else if (r.pictures > 1) {
        // Gives one frame per picture, starting at first: 8 pictures from frame 5 give frames 5 to
        // 12.
        last = std::min(first + r.pictures - 1, kLargestFrame);
    } else {
        // The check runs before the sum is used: a last key at 99995 plus 10 is 100005, past
        // 100000, so --last is required.
        if (r.lastKey + kDefaultHoldFrames > kMaxDefaultLastFrame) {
            error = "the animation's last key is at frame " + std::to_string(r.lastKey) +
                    "; the default range ends by frame " + std::to_string(kMaxDefaultLastFrame) +
                    ", so give --last to render that far";
            return false;
        }
        // The range holds the last key for 10 frames but spans at least 30: from frame 0, a last
        // key of 12 gives max(29, 22) = 29, and a last key of 40 gives 50.
        last = std::min(std::max(first + kShortestDefaultRange - 1, r.lastKey + kDefaultHoldFrames),
                        kLargestFrame);
    }
    // Every default case ends at or after first, so only an explicit --last below first gets here.
    if (last < first) {
        error = "the range is empty: --last " + std::to_string(last) + " comes before frame " +
                std::to_string(first);
        return false;
    }
    range.first = static_cast<std::int32_t>(first);
    range.last = static_cast<std::int32_t>(last);
    range.notes.clear();
    if (r.pictures > 1) {
        // With 8 pictures and frames 0 to 9, Count is 10, so the note says the last picture is
        // held for 2 frames.
        const std::int64_t frames = range.Count();
        if (frames > r.pictures)
            range.notes.push_back("the input has " + Plural(r.pictures, "picture") + " for " +
                                  Plural(frames, "frame") + ": its last picture is held for " +
                                  Plural(frames - r.pictures, "frame"));
        else if (frames < r.pictures)
            range.notes.push_back("the range has " + Plural(frames, "frame") + ": the last " +
                                  Plural(r.pictures - frames, "picture") + " of the input " +
                                  (r.pictures - frames == 1 ? "is" : "are") + " left out");
    }
    return true;
}
} // namespace vmfx
