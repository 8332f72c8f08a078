#pragma once
// The settings window's structural commands on the working record: new layer, inserting an
// effect, moving, deleting, reset and applying a preset. Each works on the record only; the
// window takes its lock around them, shows the failure texts they return and rebuilds its
// panels as the outcome says.
#include "model/LayerList.h"
#include "model/VideoFilterParameter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The selected row panel in record terms.
struct SCommandTarget {
    enum class Kind { None, Layer, Effect, Parameter };
    Kind kind = Kind::None;
    // The layer of a layer panel, or of the effect's layer panel (null without one).
    SLayer* layer = nullptr;
    // The effect of an effect panel, or a parameter panel's parent effect (null without one).
    CEffect* effect = nullptr;

    static SCommandTarget None() { return {}; }
    static SCommandTarget OfLayer(SLayer* l) { return {Kind::Layer, l, nullptr}; }
    static SCommandTarget OfEffect(SLayer* l, CEffect* e) { return {Kind::Effect, l, e}; }
    static SCommandTarget OfParameter(SLayer* l, CEffect* e) { return {Kind::Parameter, l, e}; }
};

struct SCommandOutcome {
    // The record changed (history and host notification follow).
    bool changed = false;
    // A failure text for a plain message box; empty when none.
    std::string failure;
    // Every panel must be destroyed and built again (every item is marked); otherwise only
    // the marked (new) items get panels.
    bool rebuildAll = false;
    // The effect panels of this layer must follow its new effect order.
    SLayer* reorderedLayer = nullptr;
    // The selection must be cleared.
    bool clearSelection = false;
};

// Texts the structural commands show. They exist only in Japanese.
namespace command_text {
inline constexpr const char* kUndefinedEffect = "定義されていないエフェクト";
inline constexpr const char* kLayerNotFound = "レイヤーが見つかりません";
inline constexpr const char* kNoParentEffect = "親エフェクトが存在しない";
inline constexpr const char* kNoParentLayer = "親レイヤーが存在しない";
inline constexpr const char* kInsertPositionUnknown2 = "エフェクト挿入位置不明(2)";
inline constexpr const char* kInsertPositionUnknown1 = "エフェクト挿入位置不明(1)";
inline constexpr const char* kNoLayer = "レイヤーが存在しない";
inline constexpr const char* kLayerToRemoveUnknown = "削除対象レイヤーが不明";
inline constexpr const char* kEffectToRemoveUnknown = "削除対象エフェクトが不明";
} // namespace command_text

// Menu commands.
inline constexpr std::int32_t kEffectCommandBase = 40000;
inline constexpr std::int32_t kPresetCommandBase = 42000;
inline constexpr std::int32_t kPresetCommandLast = 43000;

// Effect identifiers in the Effect menu's order.
inline constexpr std::array<std::int32_t, 12> kEffectMenuOrder = {1,  5, 8, 6,  3, 2,
                                                                  10, 9, 4, 11, 7, 12};

// A layer as the New layer command makes it: enabled, not reserved, marked, expanded, empty.
std::unique_ptr<SLayer> MakeNewLayer();
// Clears every panel mark and appends a new layer.
void AppendNewLayer(SLayerList& layers);

// True when another After Image or Motion Blur would pass the usage limit.
bool MotionBlurLimitReached(const SLayerList& layers, std::int32_t effectId);
// The limit's information text in the interface language, naming both effects and the limit.
std::string MotionBlurLimitMessage();

// Inserts a new effect by the target: appended to a layer, right after an effect (also for a
// parameter, which stands for its effect), or appended to the last layer without a target.
// Does not check the usage limit. On failure the record is unchanged.
SCommandOutcome InsertEffect(SLayerList& layers, std::int32_t effectId,
                             const SCommandTarget& target);
// Moves the target's layer or effect one place up or down; a parameter moves nothing, nor
// does the first item up or the last one down.
SCommandOutcome MoveTarget(SLayerList& layers, const SCommandTarget& target, bool down);
// Deletes the target's layer (never the only one) or effect (a parameter's effect).
SCommandOutcome DeleteTarget(SLayerList& layers, const SCommandTarget& target);
// One new empty layer instead of all layers; version and Safe Color stay.
void ResetLayers(SLayerList& layers);
// Replaces the layers by the preset's, every layer expanded and every effect collapsed. A
// preset that does not load leaves the layers as they were (and says false); the marks and
// expanded flags are set all the same.
bool ApplyPreset(SLayerList& layers, std::int32_t presetId);

// Reset's question, in the interface language.
std::string ResetQuestion();
