/*
 * Keeps a private copy of one video frame's YUYV plane and, when there is one, its alpha plane,
 * then tells whether a later frame holds the same bytes. Memorize always clears first, so a
 * skipped or failed copy leaves the cache invalid and every comparison false. The copies keep the
 * source's strides, so row y sits at the same offset in the copy and in the source. Only the first
 * width x 2 bytes of each row are copied and compared, in row ranges run in parallel. CheckSame
 * latches the first mismatch in mismatchSeen, and nothing in this file resets it.
 */
#include "render/OrgImgCache.h"

#include "abi/IHvxVideoFrame.h"
#include "log/Log.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstddef>
#include <cstring>
#include <new>

namespace {
// The picture part of a row of either plane, or 0 when the frame's geometry cannot hold it.
std::size_t RowBytes(std::int32_t width) {
    // YUYV packs two bytes per pixel, so a width of 1920 gives 3840 bytes. A zero or negative
    // width gives 0, which Memorize treats as a frame it cannot copy.
    return width > 0 ? static_cast<std::size_t>(width) * 2 : 0;
}

std::unique_ptr<std::uint8_t[]> AllocBytes(std::int32_t stride, std::int32_t height) {
    // A non-positive size and a failed nothrow allocation both give null, and the caller logs null
    // as out of memory.
    if (stride <= 0 || height <= 0)
        return nullptr;
    return std::unique_ptr<std::uint8_t[]>(
        new (std::nothrow)
            std::uint8_t[static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)]);
}

void CopyRows(std::uint8_t* dst, const std::uint8_t* src, std::size_t stride, std::size_t rowBytes,
              std::int32_t height) {
    // Each task copies only its own rows, so no two tasks write the same bytes. The padding after
    // rowBytes in each row is never written.
    tbb::parallel_for(tbb::blocked_range<std::int32_t>(0, height),
                      [&](const tbb::blocked_range<std::int32_t>& rows) {
                          for (std::int32_t y = rows.begin(); y != rows.end(); ++y)
                              std::memcpy(dst + y * stride, src + y * stride, rowBytes);
                      });
}
} // namespace

std::int32_t COrgImgCache::TakeResetRequest() {
    // Hands the pending request to the caller once. It starts at 1, so the first call returns 1,
    // and later calls return 0 unless the member is set again.
    const std::int32_t request = resetRequest;
    resetRequest = 0;
    return request;
}

void COrgImgCache::Clear() {
    valid = 0;
    yuyvCopy.reset();
    alphaCopy.reset();
    rowResults.reset();
    yuyvStride = 0;
    alphaStride = 0;
    width = 0;
    height = 0;
}

bool COrgImgCache::Memorize(IHvxVideoFrame* source) {
    Clear();
    // A null source, or a frame without a YUYV plane, is not an error: the cache stays invalid and
    // the call returns true.
    const std::uint8_t* yuyv = source ? source->GetYuyvPlane() : nullptr;
    if (!yuyv)
        return true;
    const std::int32_t w = source->GetWidth();
    const std::int32_t h = source->GetHeight();
    const std::int32_t ys = source->GetYuyvStride();
    const std::size_t rowBytes = RowBytes(w);
    // The driver checked the frame's geometry; a plane that cannot hold its rows is not copied.
    if (h <= 0 || rowBytes == 0 || ys < 0 || static_cast<std::size_t>(ys) < rowBytes)
        return true;

    // The alpha plane is copied first. If the YUYV allocation fails after that, the alpha copy is
    // dropped again so no half-made cache remains.
    const auto* alpha = reinterpret_cast<const std::uint8_t*>(source->GetAlphaPlane());
    if (alpha) {
        const std::int32_t as = source->GetAlphaStride();
        if (as < 0 || static_cast<std::size_t>(as) < rowBytes)
            return true;
        alphaCopy = AllocBytes(as, h);
        if (!alphaCopy) {
            LogWrite2(as, h, "malloc A13 @OrgImgCache:Memorize NG", "E", __LINE__);
            return false;
        }
        alphaStride = as;
        CopyRows(alphaCopy.get(), alpha, static_cast<std::size_t>(as), rowBytes, h);
    }
    yuyvCopy = AllocBytes(ys, h);
    if (!yuyvCopy) {
        LogWrite2(ys, h, "malloc YUYV @OrgImgCache:Memorize NG", "E", __LINE__);
        alphaCopy.reset();
        alphaStride = 0;
        return false;
    }
    // One int per row, used as scratch space by RowsEqual so a comparison needs no allocation of
    // its own.
    rowResults.reset(new (std::nothrow) std::int32_t[static_cast<std::size_t>(h)]);
    if (!rowResults) {
        LogWrite2(4, h, "malloc results @OrgImgCache:Memorize NG", "E", __LINE__);
        Clear();
        return false;
    }
    yuyvStride = ys;
    CopyRows(yuyvCopy.get(), yuyv, static_cast<std::size_t>(ys), rowBytes, h);
    width = w;
    height = h;
    // Set only once every buffer exists and both planes are copied, so a valid cache always has
    // its copies and rowResults.
    valid = 1;
    return true;
}

namespace {
bool RowsEqual(const std::uint8_t* copy, const std::uint8_t* plane, std::size_t stride,
               std::size_t rowBytes, std::int32_t height, std::int32_t* results) {
    tbb::parallel_for(tbb::blocked_range<std::int32_t>(0, height),
                      [&](const tbb::blocked_range<std::int32_t>& rows) {
                          // results[y] becomes 1 for a row that differs. Each task writes only its
                          // own slots, and the serial scan below reads them after parallel_for
                          // returns. Every row is compared even when an early row already differs.
                          for (std::int32_t y = rows.begin(); y != rows.end(); ++y)
                              results[y] =
                                  std::memcmp(copy + y * stride, plane + y * stride, rowBytes) != 0;
                      });
    for (std::int32_t y = 0; y < height; ++y)
        if (results[y] != 0)
            return false;
    return true;
}
} // namespace

bool COrgImgCache::IsSameSource(IHvxVideoFrame* source) {
    // Cheap checks come first. Size and stride must match exactly because the copy was laid out
    // with the memorized stride.
    if (!valid || !source || source->GetWidth() != width || source->GetHeight() != height)
        return false;
    const std::uint8_t* yuyv = source->GetYuyvPlane();
    if (!yuyv || source->GetYuyvStride() != yuyvStride)
        return false;
    const std::size_t rowBytes = RowBytes(width);
    if (!RowsEqual(yuyvCopy.get(), yuyv, static_cast<std::size_t>(yuyvStride), rowBytes, height,
                   rowResults.get()))
        return false;
    const auto* alpha = reinterpret_cast<const std::uint8_t*>(source->GetAlphaPlane());
    // The alpha plane must be present in both or absent in both. rowResults is reused for alpha
    // because the height is the same.
    if ((alpha != nullptr) != (alphaCopy != nullptr))
        return false;
    if (!alpha)
        return true;
    if (source->GetAlphaStride() != alphaStride)
        return false;
    return RowsEqual(alphaCopy.get(), alpha, static_cast<std::size_t>(alphaStride), rowBytes,
                     height, rowResults.get());
}

bool COrgImgCache::CheckSame(IHvxVideoFrame* source) {
    // After one mismatch, every call returns false without comparing. Clear and Memorize leave
    // mismatchSeen set.
    if (mismatchSeen)
        return false;
    if (IsSameSource(source))
        return true;
    mismatchSeen = 1;
    return false;
}
