/*
 * Builds and runs the operation chain of one layer. CreateE turns each enabled effect into an
 * operation held in ops_. DecidePBufID then numbers the persistent buffers the operations claim,
 * and GetMaxBufCntForE sizes the work-buffer pool the layer needs. Memorize renders the layer by
 * feeding each operation's output to the next and hands the last output up as the layer's result.
 * Each method reports failure as false after logging.
 */
#include "render/EffectList.h"

#include "effect/SubEffectFactory.h"
#include "log/Log.h"
#include "model/Layer.h"

#include <algorithm>
#include <climits>

namespace {
// More persistent buffers than this is a broken operation, not a large package.
constexpr int kMaxPBufClaim = 1 << 20;
} // namespace

bool CEffectList::CreateE(const SLayer& layer) {
    const std::size_t count = layer.effects.size();
    for (std::size_t i = 0; i < count; ++i) {
        const CEffect* effect = layer.effects[i].get();
        // Clamped only for the log: an index past INT_MAX is logged as INT_MAX.
        const auto position = static_cast<std::int32_t>(std::min<std::size_t>(i, INT_MAX));
        if (!effect) {
            LogWrite1(position, "!pParam @EfLst:CreateE", "E", __LINE__);
            return false;
        }
        // Disabled effects make no operation, so operation indices can differ from effect indices.
        if (!effect->enabled)
            continue;
        if (!IsKnownEffectId(effect->effectId)) {
            LogWrite1(effect->effectId, "Invalid EffectID @EfLst:CreateE", "E", __LINE__);
            return false;
        }
        std::unique_ptr<CSubEffectInterface> op = MakeSubEffect(effect->effectId);
        if (!op) {
            // A known effect whose operation this build does not have, or no memory.
            LogWrite2(effect->effectId, position, "MakeOp @EfLst:CreateE NG", "E", __LINE__);
            return false;
        }
        CSubEffectInterface* added = op.get();
        // The operation joins ops_ before Cast, so a Cast failure still leaves it owned by the
        // list. Earlier operations also stay, since nothing is removed on failure.
        ops_.push_back(std::move(op));
        if (!added->Cast(effect))
            return false;
    }
    return true;
}

bool CEffectList::DecidePBufID(int* nextId) {
    for (std::size_t j = 0; j < ops_.size(); ++j) {
        int claimed = 0;
        // Each operation claims a block starting at *nextId. A claim outside 0..kMaxPBufClaim, or
        // one that would push *nextId past INT_MAX, fails. Example: *nextId 5 and a claim of 3
        // start the next operation at 8.
        if (!ops_[j]->DecidePBufID(&claimed, *nextId) || claimed < 0 || claimed > kMaxPBufClaim ||
            *nextId > INT_MAX - claimed) {
            LogWrite1(static_cast<std::int32_t>(j), "DecidePBufID @EfLst:DecidePBufID NG", "E",
                      __LINE__);
            return false;
        }
        *nextId += claimed;
    }
    return true;
}

bool CEffectList::GetMaxBufCntForE(int* count, int L, int N, int opCount0) {
    const int n = static_cast<int>(std::min<std::size_t>(ops_.size(), INT_MAX));
    // A live lower buffer must survive every step of this layer.
    const int b = L == 0 ? 0 : (L == 1 ? (opCount0 > 0 ? 1 : 0) : 1);
    int need = 0;
    for (int j = 0; j < n; ++j) {
        int w = 0;
        if (!ops_[j]->GetWorkBufCount(&w) || w < 0 || w > CSubEffectInterface::kMaxWorkBufs) {
            LogWrite4(L, N, j, n, "GetMaxWorkBuf@GetMaxWorkBuf NG", "E", __LINE__);
            LogWrite4(j, L, N, opCount0, "GetMaxBufCnt @EfLst:GetMaxBufCntForE NG", "E", __LINE__);
            return false;
        }
        // Operation j needs the previous step's output (none for the first), the lower buffer, its
        // own w work buffers and its output. Example: L=2 with w of 2 then 0 gives 0+1+2+1=4, then
        // 1+1+0+1=3, so 4.
        need = std::max(need, (j > 0 ? 1 : 0) + b + w + 1);
    }
    if (L > 0) {
        // An upper layer keeps at least one buffer: L=1 over an empty layer 0 with n=0 gives b=0
        // and d=1.
        const int d = b + (n > 0 ? 1 : 0) + (b == 0 && n == 0 ? 1 : 0);
        need = std::max(need, d);
    }
    *count = need;
    return true;
}

bool CEffectList::Memorize(SImageBlock** final, SImageBlock** layerResult, SImageBlock* below,
                           CRenderResources& resources, int L, const FrameParam& fp, bool cpu) {
    *layerResult = nullptr;
    const int N = fp.layerCount;
    const int n = static_cast<int>(std::min<std::size_t>(ops_.size(), INT_MAX));
    // With no operations, one call with a null operation and no previous image still produces the
    // layer's output and may set *final.
    if (n == 0) {
        SImageBlock* output = nullptr;
        if (!CSubEffectInterface::RndOneF(nullptr, L, N, 0, 0, nullptr, below, resources, fp, cpu,
                                          &output, final)) {
            LogWrite6(L, N, fp.videoType, fp.frame, fp.interlaced, fp.fieldMode,
                      "Rend1Frm noEffect @EfLst:Memorize NG", "E", __LINE__);
            return false;
        }
        *layerResult = output;
        return true;
    }
    SImageBlock* prev = nullptr;
    for (int j = 0; j < n; ++j) {
        SImageBlock* output = nullptr;
        // Each step receives the previous step's output (null for the first) and the lower layer's
        // result. The last output becomes the layer's result, and *layerResult stays null on
        // failure.
        if (!CSubEffectInterface::RndOneF(ops_[j].get(), L, N, j, n, prev, below, resources, fp,
                                          cpu, &output, final)) {
            LogWrite2(L, j, "Rend1Frm @EfLst:Memorize NG", "E", __LINE__);
            LogFPrm(fp, __LINE__);
            return false;
        }
        prev = output;
    }
    *layerResult = prev;
    return true;
}
