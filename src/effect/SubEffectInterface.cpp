/*
 * Runs one step of a layer's operation chain over a pool of image buffers. RndOneF reads from the
 * original image or from the previous step's output. GetDstWork picks the destination and work
 * buffers from the work list, skipping the step's source and the result of the lower layers, and a
 * persistent buffer can stand in as the destination. After the last step of any layer above the
 * bottom one, GetBufABlend chooses lower, upper and destination and the layer is alpha-blended
 * onto the layers below. Calls depend on resources.flushCounter, which carries across calls and
 * decides when queued work is flushed.
 */
#include "effect/SubEffectInterface.h"

#include "effect/blend/AlphaBlend.h"
#include "gpu/RenderResources.h"
#include "gpu/Streams.h"
#include "log/Log.h"

// Addresses are taken in list order, so the same exclusions always yield the same buffers. When
// count is 0 the call succeeds without touching out. On a shortfall, out still holds the buffers
// that were found before false is returned.
bool CSubEffectInterface::GetAvailableWBuf(CRenderResources& resources, int count,
                                           SImageBlock* exclude1, SImageBlock* exclude2,
                                           SImageBlock** out) {
    int found = 0;
    for (SImageBlock& block : resources.blocks.work) {
        if (found >= count)
            break;
        if (&block == exclude1 || &block == exclude2)
            continue;
        out[found++] = &block;
    }
    if (found < count) {
        LogWrite2(found, count, "NotEnoughWorkBuf @GetAvailableWBuf", "E", __LINE__);
        return false;
    }
    return true;
}

namespace {
// Matches by address only. The original image and the persistent buffers are never work buffers,
// even when their contents are the same.
bool IsWorkBuffer(const CRenderResources& resources, const SImageBlock* block) {
    for (const SImageBlock& work : resources.blocks.work)
        if (&work == block)
            return true;
    return false;
}

// Destination and work buffers of one operation; the persistent buffer the operation names
// replaces the destination.
bool GetDstWork(CSubEffectInterface& op, int L, int N, int j, int n, SImageBlock* prev,
                SImageBlock* below, CRenderResources& resources, SImageBlock** dst,
                SImageBlock** work) {
    // Takes w + 1 buffers and never hands out prev or below. That way the destination cannot
    // overwrite the step's own input or the lower layers' result. For example, w = 3 gives
    // taken[0] as the destination and taken[1..3] as work.
    int w = 0;
    if (!op.GetWorkBufCount(&w) || w < 0 || w > CSubEffectInterface::kMaxWorkBufs) {
        LogWrite4(L, N, j, n, "GetMaxWBufCnt @GetDstWork NG", "E", __LINE__);
        return false;
    }
    SImageBlock* taken[CSubEffectInterface::kMaxWorkBufs + 1] = {};
    if (!CSubEffectInterface::GetAvailableWBuf(resources, w + 1, prev, below, taken)) {
        LogWrite("GetAvailableWBuf @GetDstWork NG", "E", __LINE__);
        return false;
    }
    *dst = taken[0];
    for (int i = 0; i < w; ++i)
        work[i] = taken[i + 1];
    // A persistent buffer replaces the destination. The work buffer taken as taken[0] still counts
    // as taken but goes unused.
    const int id = op.GetPBufID();
    if (id != -1) {
        if (id < 0 || static_cast<std::size_t>(id) >= resources.blocks.p.size()) {
            LogWrite("InavlidBufID @GetPBuf", "E", __LINE__);
            LogWrite5(id, L, N, j, n, "GetPBuf @GetDstWork NG", "E", __LINE__);
            return false;
        }
        *dst = &resources.blocks.p[static_cast<std::size_t>(id)];
    }
    return true;
}
} // namespace

bool CSubEffectInterface::GetBufABlend(int L, int n, SImageBlock* layerOutput, SImageBlock* below,
                                       CRenderResources& resources, const FrameParam& fp,
                                       SImageBlock** lower, SImageBlock** upper,
                                       SImageBlock** dst) {
    SImageBlock* org = &resources.blocks.org;
    // When layer 0 had no operations, layer 1 blends straight onto the original image. A non-null
    // below is logged here but otherwise ignored.
    if (L == 1 && fp.firstLayerOpCount == 0) {
        if (below)
            LogWrite("Prev!=0 @GetBufABlend", "E", __LINE__);
        *lower = org;
    } else {
        if (!below) {
            LogWrite3(L, n, fp.firstLayerOpCount, "Prev=0 @GetBufABlend", "E", __LINE__);
            return false;
        }
        *lower = below;
    }
    if (n > 0) {
        if (!layerOutput) {
            LogWrite("DstForLast=0 @GetBufABlend", "E", __LINE__);
            return false;
        }
        *upper = layerOutput;
    } else {
        // A layer without operations shows the source.
        *upper = org;
    }
    // The blend may write in place only into a work buffer. When n == 0 the upper image is the
    // original, so the lower result is the candidate. The L == 1 case that uses the original below
    // gets no candidate and always takes a fresh buffer.
    SImageBlock* candidate = nullptr;
    if (n > 0)
        candidate = *upper;
    else if (*lower == below)
        candidate = *lower;
    if (candidate && IsWorkBuffer(resources, candidate)) {
        *dst = candidate;
        return true;
    }
    // A fresh destination must differ from both blend inputs, so that neither input is overwritten
    // while it is being read.
    if (!GetAvailableWBuf(resources, 1, *upper, *lower, dst)) {
        LogWrite("GetAvailable@GetBufABlend NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CSubEffectInterface::RndOneF(CSubEffectInterface* op, int L, int N, int j, int n,
                                  SImageBlock* prev, SImageBlock* below,
                                  CRenderResources& resources, const FrameParam& fp, bool cpu,
                                  SImageBlock** output, SImageBlock** final) {
    *output = nullptr;
    const bool noEffect = op == nullptr;
    if (op) {
        SImageBlock* src = &resources.blocks.org;
        // The first operation of a layer reads the original image. Every later one reads the
        // previous step's output, and a null prev stops the chain.
        if (j > 0) {
            if (!prev) {
                LogWrite3(L, N, j, "Prev=0 @GetSrcBuf NG", "E", __LINE__);
                LogWrite("GetSrcBuf NG @CSubEInt:RndOneF", "E", __LINE__);
                LogFPrm(fp, __LINE__);
                return false;
            }
            src = prev;
        }
        SImageBlock* dst = nullptr;
        SImageBlock* work[kMaxWorkBufs] = {};
        if (!GetDstWork(*op, L, N, j, n, prev, below, resources, &dst, work)) {
            LogWrite("GetDandWBuf NG @CSubEInt:RndOneF", "E", __LINE__);
            LogFPrm(fp, __LINE__);
            return false;
        }
        if (!op->RenderOneFrame(dst, work, src, &resources, fp, cpu)) {
            LogWrite("RndOneF NG @CSubEInt:RndOneF", "E", __LINE__);
            LogFPrm(fp, __LINE__);
            return false;
        }
        // The device starts early without a flush per launch: after the first operation of a
        // pass and every fourth after it.
        ++resources.flushCounter;
        // flushCounter values 1, 5, 9 and so on trigger a flush. Because the counter lives in
        // resources, it keeps counting across layers and calls.
        if (resources.flushCounter % 4 == 1 && !FlushK(cpu)) {
            LogWrite("FlushK AfterEffect NG", "E", __LINE__);
            LogWrite("FlushKernel_AfterSubEffect NG @CSubEInt:RndOneF", "E", __LINE__);
            LogFPrm(fp, __LINE__);
            return false;
        }
        *output = dst;
    }

    const bool lastStep = noEffect || j == n - 1;
    // Layer 0 is never blended because nothing lies below it. A single-layer frame (N == 1) is
    // never blended either.
    const bool blended = N >= 2 && L > 0 && lastStep;
    const bool isFinal = L == N - 1 && lastStep;
    if (blended) {
        SImageBlock* lower = nullptr;
        SImageBlock* upper = nullptr;
        SImageBlock* dst = nullptr;
        if (!GetBufABlend(L, n, *output, below, resources, fp, &lower, &upper, &dst)) {
            LogWrite4(L, j, noEffect ? 1 : 0, n, "GetBufABlnd NG @CSubEInt:RndOneF", "E", __LINE__);
            LogFPrm(fp, __LINE__);
            return false;
        }
        // Blends the upper image over the lower one into dst for the current field mode. The flush
        // after it makes the blended layer part of the work sent to the device before the next
        // layer starts.
        if (!CAlphaBlend_AlphaBlend_NoRestrict(*dst, *upper, *lower, fp.fieldMode, cpu)) {
            LogWrite("CAlphaBlend_AlphaBlend_NoRestrict NG", "E", __LINE__);
            LogWrite4(L, j, noEffect ? 1 : 0, n, "ABlnd NG @CSubEInt:RndOneF", "E", __LINE__);
            LogFPrm(fp, __LINE__);
            return false;
        }
        if (!FlushK(cpu)) {
            LogWrite("FlushK AfterBlend NG", "E", __LINE__);
            LogWrite4(L, j, noEffect ? 1 : 0, n, "FlushKernel_AfterAlphaBlend NG @CSubEInt:RndOneF",
                      "E", __LINE__);
            LogFPrm(fp, __LINE__);
            return false;
        }
        *output = dst;
    }
    // A top layer that produced no output gives the original image as the final result. For
    // example, N = 1 with op null gives the original image.
    if (isFinal)
        *final = *output ? *output : &resources.blocks.org;
    return true;
}
