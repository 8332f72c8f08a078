#pragma once
// One row of an 8-bit RGBA picture to and from one row of an editor frame (YUYV 4:2:2 plus A13
// alpha), with the BT.709 studio-range matrices. Frame colour is premultiplied around video
// black and neutral chroma, as the plug-in's working image is: with a = A / 255,
// Y' = 16 + (Y - 16)·a, U' = 128 + (U - 128)·a, V' likewise, and the chroma of a pixel pair is
// the mean of the pair's premultiplied chroma. Reading back divides a out again; a transparent
// pixel reads as RGBA 0, 0, 0, 0.
//
// The arithmetic is integer and fixed, so every implementation gives the same bytes:
//   to the frame:   with P = X·A for straight and X·255 for premultiplied pictures (X = R, G, B,
//                   premultiplied X first limited to A), S = sum of c[X]·P (c in units of
//                   2^-23 / 255 of a step): Y' = 16 + ((S_Y + 2^22) >> 23),
//                   U' = 128 + ((S_U(even) + S_U(odd) + 2^23) >> 24), V' likewise;
//   from the frame: premultiplied X·2^16 = d[X]·(Y' - 16, U' - 128, V' - 128) limited to
//                   0 .. A·2^16; straight X = (((that + 2^7) >> 8) · round(255·2^15 / A)
//                   + 2^22) >> 23, premultiplied X = (that + 2^15) >> 16.
// An odd last pixel pairs with itself.
#include "hostkit/RgbaImage.h"

#include <cstdint>

namespace hostkit {
// 8-bit alpha to A13 (0..4096) rounded to nearest: 0 -> 0, 128 -> 2056, 255 -> 4096.
constexpr std::uint16_t AlphaToA13(std::uint8_t a) {
    return static_cast<std::uint16_t>((a * 4096 + 127) / 255);
}
// A13 to 8-bit alpha rounded to nearest; values outside 0..4096 are clamped first.
constexpr std::uint8_t A13ToAlpha(std::int32_t a13) {
    const std::int32_t v = a13 < 0 ? 0 : (a13 > 4096 ? 4096 : a13);
    return static_cast<std::uint8_t>((v * 255 + 2048) / 4096);
}

// width pixels of RGBA into (width + 1) / 2 YUYV elements and, when a13 is not null, width A13
// values.
void RgbaRowToFrameRow(const std::uint8_t* rgba, std::int32_t width, AlphaMode mode,
                       std::uint8_t* yuyv, std::uint16_t* a13);
// (width + 1) / 2 YUYV elements and width A13 values (null: opaque) into width RGBA pixels.
void FrameRowToRgbaRow(const std::uint8_t* yuyv, const std::uint16_t* a13, std::int32_t width,
                       AlphaMode mode, std::uint8_t* rgba);

// The same rules pixel by pixel in plain code: the measure for the fast rows above.
void RgbaRowToFrameRowReference(const std::uint8_t* rgba, std::int32_t width, AlphaMode mode,
                                std::uint8_t* yuyv, std::uint16_t* a13);
void FrameRowToRgbaRowReference(const std::uint8_t* yuyv, const std::uint16_t* a13,
                                std::int32_t width, AlphaMode mode, std::uint8_t* rgba);
} // namespace hostkit
