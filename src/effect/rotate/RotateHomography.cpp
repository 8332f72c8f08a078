/*
 * Computes the host-side geometry of 3D Rotate. EstimatedPoint moves each corner of the card
 * relative to its centre and turns it about X, then Y, then Z. The pixel aspect scales the mixed
 * terms so that non-square pixels turn consistently, and the corner is then projected from an eye
 * at viewDistance. EstimatedHomography solves the 8 x 8 linear system that maps the projected
 * corners back to the source corners. DegenerateViewCorners gives fixed corners for when that
 * system has no usable pivot.
 */
#include "effect/rotate/RotateHomography.h"

#include <cmath>
#include <utility>

namespace {
constexpr float kPi = 3.141593f;
constexpr float kOneOver180 = 0.0055555557f;

float Radians(float degrees) {
    // Converts degrees to radians; 90 degrees gives about 1.5708.
    return degrees * kPi * kOneOver180;
}
} // namespace

SProjectedCorners EstimatedPoint(const SRotateParams& params, int width, int height,
                                 float aspectRatio) {
    const float a = aspectRatio;
    const float cX = std::cos(Radians(params.angleX)), sX = std::sin(Radians(params.angleX));
    const float cY = std::cos(Radians(params.angleY)), sY = std::sin(Radians(params.angleY));
    const float cZ = std::cos(Radians(params.angleZ)), sZ = std::sin(Radians(params.angleZ));
    // The eye sits at z = d. A corner turned to exactly z = d makes the perspective step below
    // divide by zero.
    const float d = static_cast<float>(params.viewDistance);
    const float cornerX[4] = {0.f, float(width), 0.f, float(width)};
    const float cornerY[4] = {0.f, 0.f, float(height), float(height)};
    SProjectedCorners out{};
    for (int i = 0; i < 4; ++i) {
        float x = cornerX[i] - static_cast<float>(params.centerX);
        float y = cornerY[i] - static_cast<float>(params.centerY);
        float z = 0.f;
        // About X.
        float y1 = y * cX - z * sX * a;
        float z1 = y * sX / a + z * cX;
        y = y1;
        z = z1;
        // About Y.
        float x1 = z * sY + x * cY;
        z1 = z * cY - x * sY;
        x = x1;
        z = z1;
        // About Z.
        x1 = x * cZ - y * sZ / a;
        y1 = x * sZ * a + y * cZ;
        x = x1;
        y = y1;
        // Perspective from the eye at distance D.
        out.u[i] = d / (d - z) * x + static_cast<float>(params.centerX);
        out.v[i] = d / (d - z) * y + static_cast<float>(params.centerY);
    }
    return out;
}

bool EstimatedHomography(const SProjectedCorners& corners, int width, int height, float* h) {
    const float x[4] = {0.f, float(width), 0.f, float(width)};
    const float y[4] = {0.f, 0.f, float(height), float(height)};
    float m[8][9];
    for (int i = 0; i < 4; ++i) {
        const float u = corners.u[i], v = corners.v[i];
        // Each corner gives two rows from x (h6 u + h7 v + 1) = h0 u + h1 v + h2 and its y twin.
        // The terms are rearranged so the coefficients of h0 .. h7 fill columns 0 .. 7 and x or y
        // sits in column 8.
        const float rowX[9] = {u, v, 1.f, 0.f, 0.f, 0.f, -x[i] * u, -x[i] * v, x[i]};
        const float rowY[9] = {0.f, 0.f, 0.f, u, v, 1.f, -y[i] * u, -y[i] * v, y[i]};
        for (int c = 0; c < 9; ++c) {
            m[i][c] = rowX[c];
            m[i + 4][c] = rowY[c];
        }
    }
    // The forward elimination swaps up the row with the largest magnitude in each column to limit
    // float error.
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 8; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        // NaN pivots (non-finite angles or corners) fail like vanishing ones.
        if (!(std::fabs(m[pivot][col]) >= 1e-12f))
            return false;
        if (pivot != col)
            for (int c = 0; c < 9; ++c)
                std::swap(m[col][c], m[pivot][c]);
        for (int r = col + 1; r < 8; ++r) {
            const float f = m[r][col] / m[col][col];
            for (int c = col; c < 9; ++c)
                m[r][c] -= f * m[col][c];
        }
    }
    // Back substitution writes h7 first. h is written only after the elimination has succeeded, so
    // a false return leaves the caller's array untouched.
    for (int row = 7; row >= 0; --row) {
        float sum = m[row][8];
        for (int c = row + 1; c < 8; ++c)
            sum -= m[row][c] * h[c];
        h[row] = sum / m[row][row];
    }
    return true;
}

SProjectedCorners DegenerateViewCorners() {
    // The corners sit 500 pixels apart near 50000, so for any image smaller than that every
    // destination pixel maps outside the source and renders transparent.
    return SProjectedCorners{{50000.f, 50500.f, 50000.f, 50500.f},
                             {50000.f, 50000.f, 50500.f, 50500.f}};
}
