/*
 * Maps effect identifiers to effect classes and to display names. CreateEffect builds the class
 * through a switch and then stamps the requested identifier on it, so the object carries the
 * identifier asked for even where two identifiers share a class. Names come from two tables, one
 * per interface language, searched linearly up to an end marker; any identifier not in a table
 * gives an empty string.
 */
#include "model/EffectCatalogue.h"

#include "model/Effects.h"
#include "model/LayerList.h"
#include "platform/UiLanguage.h"

#include <new>

namespace {
struct SEffectNameEntry {
    std::int32_t id;
    const char* text;
};

// Searched in order up to the end marker.
constexpr SEffectNameEntry kNamesEnglish[] = {
    {kEffectMove, "Move"},
    {kEffectBlurAverage, "Blur (Average)"},
    {kEffectBlur, "Blur"},
    {kEffectShine, "Shine"},
    {kEffectOpacity, "Opacity"},
    {kEffectRotate, "3D Rotate"},
    {kEffectMask, "Mask"},
    {kEffectResize, "Resize"},
    {kEffectAfterImage, "After Image"},
    {kEffectMotionBlur, "Motion Blur"},
    {kEffectWave, "Wave"},
    {kEffectTrail, "Trail"},
    {kEffectIdEnd, ""},
};
// Must end with the same kEffectIdEnd marker as the English table, since FindName walks until it.
constexpr SEffectNameEntry kNamesJapanese[] = {
    {kEffectMove, "平行移動"},    {kEffectBlurAverage, "ブラー (平均)"},
    {kEffectBlur, "ブラー"},      {kEffectShine, "光る"},
    {kEffectOpacity, "不透明度"}, {kEffectRotate, "3D回転"},
    {kEffectMask, "マスク"},      {kEffectResize, "拡大縮小"},
    {kEffectAfterImage, "残像"},  {kEffectMotionBlur, "モーションブラー"},
    {kEffectWave, "波形"},        {kEffectTrail, "トレイル"},
    {kEffectIdEnd, ""},
};

// Stops at the kEffectIdEnd entry without comparing it, so 13, 0 and negative identifiers all give
// the empty string.
const char* FindName(const SEffectNameEntry* table, std::int32_t id) {
    for (; table->id != kEffectIdEnd; ++table)
        if (table->id == id)
            return table->text;
    return "";
}

// Allocation failure yields null instead of throwing, so the null check in CreateEffect covers it
// too.
template <class T> std::unique_ptr<CEffect> Make() {
    return std::unique_ptr<CEffect>(new (std::nothrow) T());
}

// Identifiers 2 and 3 both build CEffectBlurAverage, whose constructor sets 2. Identifier 9 builds
// CEffectMotionBlur and 10 its premultiplied subclass.
std::unique_ptr<CEffect> MakeForId(std::int32_t id) {
    switch (id) {
    case kEffectMove:
        return Make<CEffectMove>();
    case kEffectBlurAverage:
    case kEffectBlur:
        return Make<CEffectBlurAverage>();
    case kEffectShine:
        return Make<CEffectShiningText>();
    case kEffectOpacity:
        return Make<CEffectOpacity>();
    case kEffectRotate:
        return Make<CEffectRotate>();
    case kEffectMask:
        return Make<CEffectMask>();
    case kEffectResize:
        return Make<CEffectResize>();
    case kEffectAfterImage:
        return Make<CEffectMotionBlur>();
    case kEffectMotionBlur:
        return Make<CEffectMotionBlurPreMultiply>();
    case kEffectWave:
        return Make<CEffectWave>();
    case kEffectTrail:
        return Make<CEffectTrail>();
    default:
        return nullptr;
    }
}
} // namespace

std::unique_ptr<CEffect> CreateEffect(std::int32_t effectId) {
    // The overwrite below is what keeps identifier 3: CEffectBlurAverage would otherwise keep 2
    // and be packed as Blur (Average).
    std::unique_ptr<CEffect> effect = MakeForId(effectId);
    if (effect)
        effect->effectId = effectId;
    return effect;
}

const char* EffectNameEnglish(std::int32_t effectId) {
    return FindName(kNamesEnglish, effectId);
}

const char* EffectNameJapanese(std::int32_t effectId) {
    return FindName(kNamesJapanese, effectId);
}

// Asks the platform on every call, so each lookup follows the current interface language.
const char* EffectName(std::int32_t effectId) {
    return platform::IsJapaneseUi() ? EffectNameJapanese(effectId) : EffectNameEnglish(effectId);
}

// Matches by effectId, not by class, so After Image and Motion Blur both count.
int CountMotionBlurEffects(const SLayerList& layers) {
    int count = 0;
    for (const auto& layer : layers.layers)
        for (const auto& effect : layer->effects)
            if (effect->effectId == kEffectAfterImage || effect->effectId == kEffectMotionBlur)
                ++count;
    return count;
}
