#pragma once
// The running-sum moving average over one line of n samples (a column or a row) with radius r:
// samples outside 0 .. n - 1 repeat the nearest end sample. The cost is O(n) whatever r is: a
// window wider than the line starts from the repeated end samples counted at once instead of
// one by one.
//
// Line is a small functor with
//   VMFX_HD float Sample(int i) const;       // sample i, 0 <= i < n
//   VMFX_HD void Store(int i, float v) const; // the average at i
#include "pixel/Hd.h"

VMFX_HD int ClampLineIndex(long long i, int n) {
    return i < 0 ? 0 : (i >= n ? n - 1 : static_cast<int>(i));
}

template <class Line> VMFX_HD void BoxAverageLine(const Line& line, int n, int r) {
    if (n <= 0)
        return;
    if (r < 0)
        r = 0;
    const float inv = 1.f / (2.f * static_cast<float>(r) + 1.f);
    float sum = 0.f;
    if (r < n) {
        for (int k = -r; k <= r; ++k)
            sum += line.Sample(ClampLineIndex(k, n));
    } else {
        // r + 1 copies of the first sample, each inner sample once, the rest the last sample.
        sum = static_cast<float>(static_cast<long long>(r) + 1) * line.Sample(0);
        for (int k = 1; k < n; ++k)
            sum += line.Sample(k);
        sum += static_cast<float>(static_cast<long long>(r) - n + 1) * line.Sample(n - 1);
    }
    line.Store(0, sum * inv);
    for (int i = 1; i < n; ++i) {
        sum = sum + line.Sample(ClampLineIndex(static_cast<long long>(i) + r, n)) -
              line.Sample(ClampLineIndex(static_cast<long long>(i) - 1 - r, n));
        line.Store(i, sum * inv);
    }
}
