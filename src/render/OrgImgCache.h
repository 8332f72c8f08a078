#pragma once
// COrgImgCache: a copy of one source frame as the editor delivered it, so that the next frame
// can be recognised as the same picture and its upload skipped. Only the picture part of each
// row (width x 2 bytes of either plane) is copied and compared.
#include <cstdint>
#include <memory>

struct IHvxVideoFrame;

class COrgImgCache {
public:
    // The reset request, cleared by the call.
    std::int32_t TakeResetRequest();
    // Copies the source; false after logging when memory runs out (nothing valid then).
    bool Memorize(IHvxVideoFrame* source);
    bool IsSameSource(IHvxVideoFrame* source);
    // As IsSameSource, but the first inequality disables every later equality.
    bool CheckSame(IHvxVideoFrame* source);

    bool MismatchSeen() const { return mismatchSeen != 0; }
    bool Valid() const { return valid != 0; }

private:
    void Clear();

    std::int32_t resetRequest = 1;
    std::int32_t valid = 0;
    std::unique_ptr<std::uint8_t[]> yuyvCopy;
    std::int32_t yuyvStride = 0;
    std::unique_ptr<std::uint8_t[]> alphaCopy;
    std::int32_t alphaStride = 0;
    std::unique_ptr<std::int32_t[]> rowResults;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t mismatchSeen = 0;
};
