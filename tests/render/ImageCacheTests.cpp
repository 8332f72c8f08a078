// The source cache and the motion-blur cache state.
#include "RenderTestSupport.h"

#include "effect/motionblur/MotionBlurCacheState.h"
#include "render/OrgImgCache.h"

namespace rendertest {
namespace {

// Builds a frame whose every picture byte is known: YUYV byte x of row y is x + 3y (truncated to 8
// bits) over width * 2 bytes, and alpha sample x is x * 100. Strides of 0 go to the layout
// unchanged.
ComPtr<hostkit::VideoFrame> Frame(int width, int height, bool alpha, int yuyvStride = 0,
                                  int alphaStride = 0) {
    hostkit::VideoFrameLayout layout{width, height, alpha, yuyvStride, alphaStride};
    auto frame = hostkit::VideoFrame::Create(layout);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 2; ++x)
            frame->YuyvRow(y)[x] = static_cast<std::uint8_t>(x + 3 * y);
        if (alpha)
            for (int x = 0; x < width; ++x)
                frame->AlphaRow(y)[x] = static_cast<std::uint16_t>(x * 100);
    }
    return frame;
}

// A fresh cache hands out its reset request once and then reports 0. With nothing memorised, it
// compares unequal to any frame.
TEST(OrgImgCache, ResetRequestIsTakenOnce) {
    COrgImgCache cache;
    EXPECT_EQ(1, cache.TakeResetRequest());
    EXPECT_EQ(0, cache.TakeResetRequest());
    EXPECT_FALSE(cache.IsSameSource(Frame(8, 2, true).Get()));
}

TEST(OrgImgCache, ComparesThePictureOnly) {
    COrgImgCache cache;
    // Rows of 32 YUYV bytes and 24 alpha bytes are wider than the 16-byte picture of an 8-pixel
    // row in either plane, so every row has padding.
    auto memorised = Frame(8, 3, true, 32, 24);
    ASSERT_TRUE(cache.Memorize(memorised.Get()));
    auto same = Frame(8, 3, true, 32, 24);
    // Bytes beyond the picture part of a row are not looked at.
    same->YuyvRow(1)[20] = 99;
    // Byte 18 of an alpha row lies past its 8 samples (16 bytes) of picture.
    reinterpret_cast<std::uint8_t*>(same->AlphaRow(2))[18] = 99;
    EXPECT_TRUE(cache.IsSameSource(same.Get()));

    // Byte 15 is the last picture byte of a YUYV row. Flipping its low bit alone makes the frames
    // differ, and the next step restores it so only the alpha change is tested after that.
    same->YuyvRow(2)[15] ^= 1;
    EXPECT_FALSE(cache.IsSameSource(same.Get()));
    same->YuyvRow(2)[15] ^= 1;
    // Sample 7 is the last alpha sample of the row.
    same->AlphaRow(0)[7] ^= 1;
    EXPECT_FALSE(cache.IsSameSource(same.Get()));
}

TEST(OrgImgCache, LayoutChangesCompareUnequal) {
    COrgImgCache cache;
    ASSERT_TRUE(cache.Memorize(Frame(8, 3, false).Get()));
    EXPECT_TRUE(cache.IsSameSource(Frame(8, 3, false).Get()));
    EXPECT_FALSE(cache.IsSameSource(Frame(8, 3, true).Get()));
    // A YUYV stride of 64 compares unequal even though the picture bytes match.
    EXPECT_FALSE(cache.IsSameSource(Frame(8, 3, false, 64).Get()));
    EXPECT_FALSE(cache.IsSameSource(Frame(8, 4, false).Get()));
    EXPECT_FALSE(cache.IsSameSource(Frame(10, 3, false).Get()));

    ASSERT_TRUE(cache.Memorize(Frame(8, 3, true).Get()));
    EXPECT_FALSE(cache.IsSameSource(Frame(8, 3, false).Get()));
    // With alpha memorised, an alpha stride of 32 also compares unequal.
    EXPECT_FALSE(cache.IsSameSource(Frame(8, 3, true, 0, 32).Get()));
}

TEST(OrgImgCache, OneMismatchEndsEquality) {
    COrgImgCache cache;
    auto frame = Frame(8, 3, true);
    ASSERT_TRUE(cache.Memorize(frame.Get()));
    EXPECT_TRUE(cache.CheckSame(frame.Get()));
    EXPECT_FALSE(cache.CheckSame(Frame(8, 2, true).Get()));
    EXPECT_TRUE(cache.MismatchSeen());
    // CheckSame latches a mismatch: after one unequal frame it reports false even for the
    // memorised frame, while IsSameSource still compares afresh.
    EXPECT_FALSE(cache.CheckSame(frame.Get()));
    EXPECT_TRUE(cache.IsSameSource(frame.Get()));
}

TEST(OrgImgCache, FrameWithoutYuyvIsNotMemorised) {
    COrgImgCache cache;
    // Memorize reports success for a null frame but leaves the cache invalid.
    EXPECT_TRUE(cache.Memorize(nullptr));
    EXPECT_FALSE(cache.Valid());
}

TEST(MotionBlurCacheState, SlotsPerFieldMode) {
    LogFolder log;
    CMotionBlurCacheState state;
    for (int mode : {0, 1, 2, 7, -1})
        EXPECT_EQ(-10000, state.GetPreviousResultFrameIndex(mode));
    EXPECT_TRUE(state.SetPreviousResultFrameIndex(0, 5));
    EXPECT_TRUE(state.SetPreviousResultFrameIndex(1, 6));
    EXPECT_TRUE(state.SetPreviousResultFrameIndex(2, 7));
    // Only modes 0 to 2 have slots. Mode 3 is refused and logged with both of its arguments.
    EXPECT_FALSE(state.SetPreviousResultFrameIndex(3, 8));
    EXPECT_TRUE(log.Has("3 8 Invalid Arg @CMotionBlurCacheState::SetPreviousResultFrameIndex"));
    EXPECT_EQ(5, state.GetPreviousResultFrameIndex(0));
    EXPECT_EQ(6, state.GetPreviousResultFrameIndex(1));
    EXPECT_EQ(7, state.GetPreviousResultFrameIndex(2));
    // After the writes, mode 3 reads the same value as mode 2.
    EXPECT_EQ(7, state.GetPreviousResultFrameIndex(3));
}

} // namespace
} // namespace rendertest
