// The operation classes built into the library, one line per effect identifier. An image
// operation adds its include and its registration here.
#include "effect/SubEffectFactory.h"
#include "effect/blur/SubEffect_BlurAverage.h"
#include "effect/mask/SubEffect_Mask.h"
#include "effect/motionblur/SubEffect_MotionBlur.h"
#include "effect/move/SubEffect_Move.h"
#include "effect/opacity/SubEffect_Opacity.h"
#include "effect/resize/SubEffect_Resize.h"
#include "effect/rotate/SubEffect_Rotate.h"
#include "effect/shine/SubEffect_ShiningText.h"
#include "effect/trail/SubEffect_Trail.h"
#include "effect/wave/SubEffect_Wave.h"
#include "model/EffectId.h"

// Runs inside the factory's one-time setup, with the per-thread registering flag set, so these
// calls do not wait for themselves. Because they come first, a test's later RegisterSubEffect for
// the same identifier replaces the entry. The return values are ignored. An unknown identifier
// simply leaves its entry empty.
void RegisterBuiltInSubEffects() {
    RegisterSubEffect(kEffectMove, &MakeSubEffectOf<CSubEffect_Move>);
    RegisterSubEffect(kEffectBlurAverage, &MakeSubEffectOf<CSubEffect_BlurAverage>);
    // Two identifiers share one class here. Which of them was chosen is decided by the effect
    // handed to Cast, not by the maker.
    RegisterSubEffect(kEffectBlur, &MakeSubEffectOf<CSubEffect_BlurAverage>);
    RegisterSubEffect(kEffectOpacity, &MakeSubEffectOf<CSubEffect_Opacity>);
    RegisterSubEffect(kEffectRotate, &MakeSubEffectOf<CSubEffect_Rotate>);
    RegisterSubEffect(kEffectResize, &MakeSubEffectOf<CSubEffect_Resize>);
    // kEffectAfterImage and kEffectMotionBlur make the same class.
    RegisterSubEffect(kEffectAfterImage, &MakeSubEffectOf<CSubEffect_MotionBlur>);
    RegisterSubEffect(kEffectMotionBlur, &MakeSubEffectOf<CSubEffect_MotionBlur>);
    RegisterSubEffect(kEffectShine, &MakeSubEffectOf<CSubEffect_ShiningText>);
    RegisterSubEffect(kEffectMask, &MakeSubEffectOf<CSubEffect_Mask>);
    RegisterSubEffect(kEffectWave, &MakeSubEffectOf<CSubEffect_Wave>);
    RegisterSubEffect(kEffectTrail, &MakeSubEffectOf<CSubEffect_Trail>);
}
