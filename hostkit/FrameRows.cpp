#include "hostkit/FrameRows.h"

#include <algorithm>
#include <array>

namespace hostkit {
namespace {
// BT.709 luma weights.
constexpr double kKr = 0.2126;
constexpr double kKb = 0.0722;
constexpr double kKg = 1.0 - kKr - kKb;
// Studio range: luma 16..235, chroma 16..240 around 128.
constexpr double kLumaScale = 219.0 / 255.0;
constexpr double kChromaScale = 224.0 / 255.0;

constexpr std::int32_t Round(double value) {
    return static_cast<std::int32_t>(value < 0 ? value - 0.5 : value + 0.5);
}

// RGB to YUV, per unit of X·A (a product of two bytes), in units of 2^-23 of a step.
constexpr double kToFrameScale = double(1 << 23) / 255.0;
constexpr std::int32_t kYR = Round(kKr * kLumaScale * kToFrameScale);
constexpr std::int32_t kYG = Round(kKg * kLumaScale * kToFrameScale);
constexpr std::int32_t kYB = Round(kKb * kLumaScale * kToFrameScale);
constexpr std::int32_t kUR = Round(-kKr / (2 * (1 - kKb)) * kChromaScale * kToFrameScale);
constexpr std::int32_t kUB = Round(0.5 * kChromaScale * kToFrameScale);
constexpr std::int32_t kUG = -kUR - kUB; // grey has neutral chroma exactly
constexpr std::int32_t kVB = Round(-kKb / (2 * (1 - kKr)) * kChromaScale * kToFrameScale);
constexpr std::int32_t kVR = Round(0.5 * kChromaScale * kToFrameScale);
constexpr std::int32_t kVG = -kVR - kVB;
// Every sum of products stays inside 32 bits, the pair's chroma sum included.
static_assert(std::int64_t(kYR + kYG + kYB) * 65025 + (1 << 22) < (std::int64_t(1) << 31));
static_assert(std::int64_t(kUB) * 65025 * 2 + (1 << 23) < (std::int64_t(1) << 31));
static_assert(std::int64_t(kVR) * 65025 * 2 + (1 << 23) < (std::int64_t(1) << 31));

// YUV to premultiplied RGB, in units of 2^-16 of a step.
constexpr double kFromFrameScale = 65536.0;
constexpr std::int32_t kRY = Round(kFromFrameScale / kLumaScale);
constexpr std::int32_t kRV = Round(2 * (1 - kKr) / kChromaScale * kFromFrameScale);
constexpr std::int32_t kBU = Round(2 * (1 - kKb) / kChromaScale * kFromFrameScale);
constexpr std::int32_t kGU = Round(kKb / kKg * 2 * (1 - kKb) / kChromaScale * kFromFrameScale);
constexpr std::int32_t kGV = Round(kKr / kKg * 2 * (1 - kKr) / kChromaScale * kFromFrameScale);

// round(255·2^24 / A): dividing by a = A / 255 as a multiplication.
constexpr std::array<std::uint32_t, 256> kUnpremultiply = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint64_t a = 1; a < 256; ++a)
        table[a] = static_cast<std::uint32_t>(((std::uint64_t(255) << 24) + a / 2) / a);
    return table;
}();

struct FrameSums {
    std::int32_t y, u, v;
};

FrameSums SumsOf(const std::uint8_t* p, AlphaMode mode) {
    const std::int32_t a = p[3];
    std::int32_t r = p[0], g = p[1], b = p[2];
    if (mode == AlphaMode::Straight) {
        r *= a;
        g *= a;
        b *= a;
    } else { // premultiplied colour cannot exceed its alpha
        r = std::min(r, a) * 255;
        g = std::min(g, a) * 255;
        b = std::min(b, a) * 255;
    }
    return {kYR * r + kYG * g + kYB * b, kUR * r + kUG * g + kUB * b, kVR * r + kVG * g + kVB * b};
}

std::uint8_t LumaOf(std::int32_t sum) {
    return static_cast<std::uint8_t>(16 + ((sum + (1 << 22)) >> 23));
}

std::uint8_t ChromaOf(std::int32_t pairSum) {
    return static_cast<std::uint8_t>(128 + ((pairSum + (1 << 23)) >> 24));
}

std::uint8_t ChannelOf(std::int32_t premultiplied, std::int32_t a, AlphaMode mode) {
    const std::int32_t p = std::clamp(premultiplied, 0, a << 16);
    if (mode == AlphaMode::Premultiplied)
        return static_cast<std::uint8_t>((p + (1 << 15)) >> 16);
    const std::uint64_t straight =
        (std::uint64_t(p) * kUnpremultiply[a] + (std::uint64_t(1) << 39)) >> 40;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(straight, 255));
}
} // namespace

void RgbaRowToFrameRowReference(const std::uint8_t* rgba, std::int32_t width, AlphaMode mode,
                                std::uint8_t* yuyv, std::uint16_t* a13) {
    for (std::int32_t x0 = 0; x0 < width; x0 += 2) {
        const std::int32_t x1 = std::min(x0 + 1, width - 1);
        const FrameSums s0 = SumsOf(rgba + x0 * 4, mode);
        const FrameSums s1 = SumsOf(rgba + x1 * 4, mode);
        std::uint8_t* e = yuyv + x0 * 2;
        e[0] = LumaOf(s0.y);
        e[1] = ChromaOf(s0.u + s1.u);
        e[2] = LumaOf(s1.y);
        e[3] = ChromaOf(s0.v + s1.v);
    }
    if (a13)
        for (std::int32_t x = 0; x < width; ++x)
            a13[x] = AlphaToA13(rgba[x * 4 + 3]);
}

void FrameRowToRgbaRowReference(const std::uint8_t* yuyv, const std::uint16_t* a13,
                                std::int32_t width, AlphaMode mode, std::uint8_t* rgba) {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* e = yuyv + (x / 2) * 4;
        // A13 is a signed value in the editor's frames.
        const std::int32_t a = a13 ? A13ToAlpha(static_cast<std::int16_t>(a13[x])) : 255;
        const std::int32_t y = e[(x & 1) * 2] - 16;
        const std::int32_t u = e[1] - 128;
        const std::int32_t v = e[3] - 128;
        std::uint8_t* p = rgba + x * 4;
        p[0] = ChannelOf(kRY * y + kRV * v, a, mode);
        p[1] = ChannelOf(kRY * y - kGU * u - kGV * v, a, mode);
        p[2] = ChannelOf(kRY * y + kBU * u, a, mode);
        p[3] = static_cast<std::uint8_t>(a);
    }
}

void RgbaRowToFrameRow(const std::uint8_t* rgba, std::int32_t width, AlphaMode mode,
                       std::uint8_t* yuyv, std::uint16_t* a13) {
    RgbaRowToFrameRowReference(rgba, width, mode, yuyv, a13);
}

void FrameRowToRgbaRow(const std::uint8_t* yuyv, const std::uint16_t* a13, std::int32_t width,
                       AlphaMode mode, std::uint8_t* rgba) {
    FrameRowToRgbaRowReference(yuyv, a13, width, mode, rgba);
}
} // namespace hostkit
