/*
 * Builds the per-layer operation lists of a render and answers questions about all of them.
 * CreateLAndE fills the list from the model's enabled layers. The queries then aggregate over the
 * layers: the first layer's operation count, the largest work-buffer need, and the total of
 * persistent buffers.
 */
#include "render/LayerList.h"

#include "log/Log.h"
#include "model/LayerList.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {
int Index(std::size_t i) {
    // Clamps for use as int, so a size past INT_MAX reads as INT_MAX.
    return static_cast<int>(std::min<std::size_t>(i, INT_MAX));
}
} // namespace

bool CLayerList::GetSubECnt1stL(int* count) const {
    if (lists_.empty() || !count)
        return false;
    *count = Index(lists_[0]->Count());
    return true;
}

bool CLayerList::GetMaxWBufCnt(int* count) {
    const int N = Index(lists_.size());
    const int opCount0 = lists_.empty() ? 0 : Index(lists_[0]->Count());
    int most = 0;
    // The pool must fit the hungriest layer, so the maximum is kept, not the sum.
    for (int L = 0; L < N; ++L) {
        int need = 0;
        if (!lists_[L]->GetMaxBufCntForE(&need, L, N, opCount0)) {
            LogWrite1(L, "GetMaxWBufCnt @LL:GetMaxWBufCnt NG", "E", __LINE__);
            return false;
        }
        most = std::max(most, need);
    }
    *count = most;
    return true;
}

bool CLayerList::DecidePBufIDs(int* count) {
    // Identifiers run across all layers from 0, so *count ends as their total; it is unchanged on
    // failure.
    int nextId = 0;
    for (std::size_t L = 0; L < lists_.size(); ++L) {
        if (!lists_[L]->DecidePBufID(&nextId)) {
            LogWrite1(Index(L), "DecidePBufIDs @LL:DecidePBufIDs NG", "E", __LINE__);
            return false;
        }
    }
    *count = nextId;
    return true;
}

bool CreateLAndE(CLayerList& list, const SLayerList& layers, std::uint32_t safeColor) {
    // safeColor is set even when building fails later.
    list.safeColor = safeColor;
    const std::size_t count = layers.layers.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Model layers are walked from last to first, so list index 0 holds the model's last
        // enabled layer. The logged index counts in that reversed order.
        const SLayer* layer = layers.layers[count - 1 - i].get();
        if (!layer) {
            LogWrite1(Index(i), "!layer @LL:CreateLAndE NG", "E", __LINE__);
            return false;
        }
        if (!layer->enabled)
            continue;
        std::unique_ptr<CEffectList> effects(new (std::nothrow) CEffectList());
        if (!effects || !effects->CreateE(*layer)) {
            LogWrite1(Index(i), "CreateE @LL:CreateLAndE NG", "E", __LINE__);
            return false;
        }
        // Lists appended before a failure stay in the list.
        list.Append(std::move(effects));
    }
    return true;
}
