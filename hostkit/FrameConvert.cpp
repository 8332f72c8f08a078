#include "hostkit/FrameConvert.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

namespace hostkit {
namespace {
// BT.709 luma weights.
constexpr double kKr = 0.2126;
constexpr double kKb = 0.0722;
constexpr double kKg = 1.0 - kKr - kKb;
// Studio range: luma 16..235, chroma 16..240 around 128.
constexpr double kLumaScale = 219.0 / 255.0;
constexpr double kChromaScale = 224.0 / 255.0;

std::uint8_t ToByte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

struct YCbCr {
    double y, cb, cr;
};

YCbCr FromRgb(double r, double g, double b) {
    const double luma = kKr * r + kKg * g + kKb * b;
    return {16.0 + luma * kLumaScale, 128.0 + (b - luma) / (2.0 * (1.0 - kKb)) * kChromaScale,
            128.0 + (r - luma) / (2.0 * (1.0 - kKr)) * kChromaScale};
}

// Straight colour of one RGBA pixel.
void StraightRgb(const std::uint8_t* p, AlphaMode mode, double rgb[3]) {
    const int a = p[3];
    for (int c = 0; c < 3; ++c) {
        if (mode == AlphaMode::Straight)
            rgb[c] = p[c];
        else if (a == 0)
            rgb[c] = 0.0; // no colour survives premultiplication by 0
        else
            rgb[c] = std::min(255.0, p[c] * 255.0 / a);
    }
}

void ToRgb(std::uint8_t y, std::uint8_t cb, std::uint8_t cr, std::uint8_t a, AlphaMode mode,
           std::uint8_t* out) {
    const double luma = (y - 16.0) / kLumaScale;
    const double pb = (cb - 128.0) / kChromaScale;
    const double pr = (cr - 128.0) / kChromaScale;
    const double r = luma + 2.0 * (1.0 - kKr) * pr;
    const double b = luma + 2.0 * (1.0 - kKb) * pb;
    const double g = (luma - kKr * r - kKb * b) / kKg;
    const double rgb[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        const double straight = std::clamp(rgb[c], 0.0, 255.0);
        out[c] = ToByte(mode == AlphaMode::Straight ? straight : straight * a / 255.0);
    }
    out[3] = a;
}

bool SizesMatch(const RgbaImage& image) {
    return image.width >= 0 && image.height >= 0 &&
           image.pixels.size() == std::size_t(image.width) * std::size_t(image.height) * 4;
}
} // namespace

bool RgbaToFrame(const RgbaImage& image, AlphaMode mode, IHvxVideoFrame* frame) {
    if (!frame || !SizesMatch(image))
        return false;
    const std::int32_t width = frame->GetWidth();
    const std::int32_t height = frame->GetHeight();
    if (width != image.width || height != image.height)
        return false;
    std::uint8_t* yuyv = frame->GetYuyvPlane();
    std::uint16_t* alpha = frame->GetAlphaPlane();
    const std::int64_t yuyvStride = frame->GetYuyvStride();
    const std::int64_t alphaStride = frame->GetAlphaStride();
    const std::int32_t pairs = (width + 1) / 2;
    if ((!yuyv && height > 0) || yuyvStride < std::int64_t(pairs) * 4 ||
        (alpha && alphaStride < std::int64_t(width) * 2))
        return false;

    tbb::parallel_for(tbb::blocked_range<std::int32_t>(0, height), [&](const auto& rows) {
        for (std::int32_t y = rows.begin(); y != rows.end(); ++y) {
            const std::uint8_t* src = image.Row(y);
            std::uint8_t* dst = yuyv + y * yuyvStride;
            for (std::int32_t p = 0; p < pairs; ++p) {
                const std::int32_t x0 = p * 2;
                // The odd pixel of a last, unpaired pixel repeats the even one.
                const std::int32_t x1 = std::min(x0 + 1, width - 1);
                double rgb0[3], rgb1[3];
                StraightRgb(src + x0 * 4, mode, rgb0);
                StraightRgb(src + x1 * 4, mode, rgb1);
                const YCbCr c0 = FromRgb(rgb0[0], rgb0[1], rgb0[2]);
                const YCbCr c1 = FromRgb(rgb1[0], rgb1[1], rgb1[2]);
                dst[p * 4] = ToByte(c0.y);
                dst[p * 4 + 1] = ToByte((c0.cb + c1.cb) * 0.5);
                dst[p * 4 + 2] = ToByte(c1.y);
                dst[p * 4 + 3] = ToByte((c0.cr + c1.cr) * 0.5);
            }
            if (alpha) {
                std::uint16_t* a13 = reinterpret_cast<std::uint16_t*>(
                    reinterpret_cast<std::uint8_t*>(alpha) + y * alphaStride);
                for (std::int32_t x = 0; x < width; ++x)
                    a13[x] = AlphaToA13(src[x * 4 + 3]);
            }
        }
    });
    return true;
}

ComPtr<VideoFrame> FrameFromRgba(const RgbaImage& image, AlphaMode mode) {
    if (!SizesMatch(image))
        return {};
    ComPtr<VideoFrame> frame = VideoFrame::Create(image.width, image.height, true);
    if (!frame || !RgbaToFrame(image, mode, frame.Get()))
        return {};
    return frame;
}

bool FrameToRgba(IHvxVideoFrame* frame, AlphaMode mode, RgbaImage& out) {
    if (!frame)
        return false;
    const std::int32_t width = frame->GetWidth();
    const std::int32_t height = frame->GetHeight();
    const std::uint8_t* yuyv = frame->GetYuyvPlane();
    const std::uint16_t* alpha = frame->GetAlphaPlane();
    const std::int64_t yuyvStride = frame->GetYuyvStride();
    const std::int64_t alphaStride = frame->GetAlphaStride();
    const std::int32_t pairs = (width + 1) / 2;
    if (width < 0 || height < 0 || (!yuyv && height > 0) || yuyvStride < std::int64_t(pairs) * 4 ||
        (alpha && alphaStride < std::int64_t(width) * 2))
        return false;
    // Every pixel is written below, so a picture reused frame after frame keeps its memory.
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * std::size_t(height) * 4);

    tbb::parallel_for(tbb::blocked_range<std::int32_t>(0, height), [&](const auto& rows) {
        for (std::int32_t y = rows.begin(); y != rows.end(); ++y) {
            const std::uint8_t* src = yuyv + y * yuyvStride;
            const std::uint16_t* a13 =
                alpha ? reinterpret_cast<const std::uint16_t*>(
                            reinterpret_cast<const std::uint8_t*>(alpha) + y * alphaStride)
                      : nullptr;
            std::uint8_t* dst = out.Row(y);
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint8_t* element = src + (x / 2) * 4;
                // A13 is a signed value in the editor's frames.
                const std::uint8_t a = a13 ? A13ToAlpha(static_cast<std::int16_t>(a13[x])) : 255;
                ToRgb(element[(x & 1) * 2], element[1], element[3], a, mode, dst + x * 4);
            }
        }
    });
    return true;
}
} // namespace hostkit
