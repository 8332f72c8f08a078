// After Image and Motion Blur on the CPU path: restarts, a fading trail that reaches 0, separate
// trails per field, both blend modes, the persistent buffer claim and the cache state.
#include "tests/ops1/Ops1TestSupport.h"

#include "effect/motionblur/SubEffect_MotionBlur.h"
#include "model/EffectMove.h"

using namespace ops1test;

namespace {
// Builds an After Image (CEffectMotionBlur) or a premultiplied Motion Blur effect with the given
// blur opacity and casts the operation to it. Render writes into the persistent image and passes
// no work buffers.
class MotionBlurOp {
public:
    explicit MotionBlurOp(int percent, bool preMultiply = false) {
        if (preMultiply) {
            CEffectMotionBlurPreMultiply effect;
            effect.blurOpacity.value = percent;
            EXPECT_TRUE(op_.Cast(&effect));
        } else {
            CEffectMotionBlur effect;
            effect.blurOpacity.value = percent;
            EXPECT_TRUE(op_.Cast(&effect));
        }
    }
    bool Render(Image& src, Image& persistent, int frame, int fieldMode = kFieldModeFrame) {
        return op_.RenderOneFrame(persistent.Block(), nullptr, src.Block(), nullptr,
                                  Pass(fieldMode, frame), true);
    }
    // The operation is public so the checks can read CacheState and ParamsFor.
    CSubEffect_MotionBlur op_;
};

const SYuva kOpaque{180, 90, 200, 255};
} // namespace

// The output equals the source on the first frame, after a skipped frame and when going backwards.
// Only the frame directly after the last result is blended.
TEST(MotionBlur, RestartsGiveTheSourceUnchanged) {
    std::mt19937 random(30);
    Image a(9, 5), b(9, 5), persistent(9, 5);
    a.FillRandom(random);
    b.FillRandom(random);
    MotionBlurOp blur(60);
    ASSERT_TRUE(blur.Render(a, persistent, 10)); // first frame
    EXPECT_TRUE(persistent.SameAs(a));
    ASSERT_TRUE(blur.Render(b, persistent, 12)); // skipped frame 11
    EXPECT_TRUE(persistent.SameAs(b));
    ASSERT_TRUE(blur.Render(a, persistent, 11)); // backwards
    EXPECT_TRUE(persistent.SameAs(a));
    ASSERT_TRUE(blur.Render(b, persistent, 12)); // follows: blended
    EXPECT_FALSE(persistent.SameAs(b));

    // Opacity 0 passes the source through even on a following frame, but the frame index is still
    // recorded.
    MotionBlurOp none(0); // ratio 0
    ASSERT_TRUE(none.Render(a, persistent, 0));
    ASSERT_TRUE(none.Render(b, persistent, 1));
    EXPECT_TRUE(persistent.SameAs(b));
    EXPECT_EQ(none.op_.CacheState().GetPreviousResultFrameIndex(kFieldModeFrame), 1);
}

// Blending an opaque still image with an identical previous result must give it back exactly, in
// both modes.
TEST(MotionBlur, StillOpaqueImageStaysUnchanged) {
    Image src(6, 4), persistent(6, 4);
    src.Fill(kOpaque);
    for (bool pre : {false, true}) {
        MotionBlurOp blur(90, pre);
        for (int frame = 0; frame < 5; ++frame) {
            ASSERT_TRUE(blur.Render(src, persistent, frame));
            ASSERT_TRUE(persistent.SameAs(src)) << frame;
        }
    }
}

// At 50 the alpha halves with truncation each frame: 255, 127, 63, 31, 15, 7, 3, 1, 0. Columns 3
// and below therefore reach 0, and the two oldest hold the full transparent value.
TEST(MotionBlur, TrailAlphaFallsByKEachFrameToExactlyZero) {
    // An opaque pixel on a transparent background moves one column per frame.
    const int frames = 12;
    Image src(frames + 1, 1), persistent(frames + 1, 1);
    MotionBlurOp blur(50);
    for (int frame = 0; frame < frames; ++frame) {
        src.Fill(TransparentYuva());
        src.At(frame, 0) = kOpaque;
        ASSERT_TRUE(blur.Render(src, persistent, frame));
    }
    // The pixel left frame f's column (frames - 1 - f) frames ago: alpha 255, 127, 63, ... 0.
    int expected = 255;
    for (int column = frames - 1; column >= 0; --column) {
        EXPECT_EQ(persistent.At(column, 0).a, expected) << column;
        const SYuva p = persistent.At(column, 0);
        // Each trail pixel must hold YUV values already within the limits of its own alpha.
        EXPECT_TRUE(Same(p, ClampYUV_byAlpha(p, p.a / 255.f))); // legal premultiplied values
        expected /= 2;
    }
    EXPECT_TRUE(Same(persistent.At(0, 0), TransparentYuva()));
    EXPECT_TRUE(Same(persistent.At(1, 0), TransparentYuva()));
    EXPECT_EQ(persistent.At(3, 0).a, 0);
}

TEST(MotionBlur, PremultipliedModeMixesAllComponents) {
    Image src(1, 1), persistent(1, 1);
    MotionBlurOp blur(25, true);
    src.At(0, 0) = SYuva{235, 128, 128, 255};
    ASSERT_TRUE(blur.Render(src, persistent, 0));
    src.At(0, 0) = TransparentYuva();
    ASSERT_TRUE(blur.Render(src, persistent, 1));
    // r = p * 0.25 + c * 0.75: Y (235 * 0.25 + 16 * 0.75), A truncated 63.75 -> 63.
    EXPECT_EQ(persistent.At(0, 0).a, 63);
    EXPECT_EQ(persistent.At(0, 0).y, 71);
    EXPECT_EQ(persistent.At(0, 0).u, 128);
}

// Each field keeps its own previous-result frame. The first field is rows 0 and 2, the second rows
// 1 and 3.
TEST(MotionBlur, FieldsKeepSeparateTrails) {
    Image src(4, 4), persistent(4, 4);
    MotionBlurOp blur(50);
    src.Fill(kOpaque);
    ASSERT_TRUE(blur.Render(src, persistent, 0, kFieldModeFirst));
    ASSERT_TRUE(blur.Render(src, persistent, 0, kFieldModeSecond));
    src.Fill(TransparentYuva());
    ASSERT_TRUE(blur.Render(src, persistent, 1, kFieldModeFirst));
    // Only the first field has faded; the second still holds its frame-0 copy.
    EXPECT_EQ(persistent.At(0, 0).a, 127);
    EXPECT_EQ(persistent.At(0, 1).a, 255);
    ASSERT_TRUE(blur.Render(src, persistent, 1, kFieldModeSecond));
    EXPECT_EQ(persistent.At(0, 1).a, 127);
    EXPECT_EQ(persistent.At(0, 2).a, 127);
    const CMotionBlurCacheState& state = blur.op_.CacheState();
    // Slots 0 and 1 each hold frame 1, and slot 2 holds no result.
    EXPECT_EQ(state.GetPreviousResultFrameIndex(0), 1);
    EXPECT_EQ(state.GetPreviousResultFrameIndex(1), 1);
    EXPECT_EQ(state.GetPreviousResultFrameIndex(2), CMotionBlurCacheState::kNoResult);
    // A progressive pass of frame 2 finds no result of its own: it starts afresh.
    src.Fill(kOpaque);
    ASSERT_TRUE(blur.Render(src, persistent, 2, kFieldModeFrame));
    EXPECT_TRUE(persistent.SameAs(src));
}

TEST(MotionBlur, InvalidFieldModeFailsWithoutStoring) {
    gputest::LogFolder log;
    Image src(4, 2), persistent(4, 2);
    src.Fill(kOpaque);
    MotionBlurOp blur(50);
    // Field mode 3 lies outside the three valid modes, so the render fails, logs, and records no
    // frame in any slot.
    EXPECT_FALSE(blur.Render(src, persistent, 0, 3));
    EXPECT_TRUE(HasMessage(log, "SetPrevResFI @MBlur:ROneFrm NG"));
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(blur.op_.CacheState().GetPreviousResultFrameIndex(mode),
                  CMotionBlurCacheState::kNoResult);
}

// The persistent buffer ID is -1 until DecidePBufID assigns the offered 3 and claims one buffer.
// No work buffers are needed.
TEST(MotionBlur, PersistentBufferAndCast) {
    gputest::LogFolder log;
    CSubEffect_MotionBlur op;
    EXPECT_EQ(op.GetPBufID(), -1);
    int count = 0;
    EXPECT_TRUE(op.DecidePBufID(&count, 3));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(op.GetPBufID(), 3);
    EXPECT_TRUE(op.GetWorkBufCount(&count));
    EXPECT_EQ(count, 0);
    CEffectMotionBlur afterImage;
    afterImage.blurOpacity.value = 40;
    ASSERT_TRUE(op.Cast(&afterImage));
    // After Image uses the plain blend, with a previous weight of 0.4 from blur opacity 40. Motion
    // Blur switches preMultiplyMode on.
    EXPECT_EQ(op.ParamsFor(Pass()).preMultiplyMode, 0);
    EXPECT_FLOAT_EQ(op.ParamsFor(Pass()).previousWeight, 0.4f);
    EXPECT_FLOAT_EQ(op.ParamsFor(Pass()).reserved, 1.f);
    CEffectMotionBlurPreMultiply motionBlur;
    motionBlur.blurOpacity.value = 90;
    ASSERT_TRUE(op.Cast(&motionBlur));
    EXPECT_EQ(op.ParamsFor(Pass()).preMultiplyMode, 1);
    EXPECT_FLOAT_EQ(op.ParamsFor(Pass()).reserved, 0.f);
    CEffectMove move;
    // Any other effect fails Cast and logs a message.
    EXPECT_FALSE(op.Cast(&move));
    EXPECT_TRUE(HasMessage(log, "Cast @MotionBlur NG"));
}
