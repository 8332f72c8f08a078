#pragma once
// The host side of 3D Rotate: the card's four corners turned in 3-D about its centre and seen in
// perspective (EstimatedPoint), and the homography that maps those projected corners back to the
// source corners (EstimatedHomography).

struct SRotateParams {
    float angleX; // degrees
    float angleY;
    float angleZ;
    int viewDistance;
    int centerX;
    int centerY;
    float homography[8];
    int isInterlaced;
};

struct SProjectedCorners {
    // Corners (0, 0), (width, 0), (0, height), (width, height) in that order.
    float u[4];
    float v[4];
};

// Projects the corners of a width x height card; aspectRatio is the pixel aspect of the pass.
SProjectedCorners EstimatedPoint(const SRotateParams& params, int width, int height,
                                 float aspectRatio);

// h0 .. h7 with x = (h0 u + h1 v + h2) / (h6 u + h7 v + 1), y = (h3 u + h4 v + h5) / (same), for
// every projected corner (u, v) and its source corner (x, y). Gaussian elimination in float with
// partial pivoting; false when a pivot is below 1e-12 (or not a number).
bool EstimatedHomography(const SProjectedCorners& corners, int width, int height, float* h);

// A small square far outside any image: its homography renders a view as nothing.
SProjectedCorners DegenerateViewCorners();
