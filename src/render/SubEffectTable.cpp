// The operation classes built into the library, one line per effect identifier. An image
// operation adds its include and its registration here.
#include "effect/SubEffect_BlurAverage.h"
#include "effect/SubEffect_Mask.h"
#include "effect/SubEffect_MotionBlur.h"
#include "effect/SubEffect_Move.h"
#include "effect/SubEffect_Opacity.h"
#include "effect/SubEffect_Resize.h"
#include "effect/SubEffect_Rotate.h"
#include "effect/SubEffect_ShiningText.h"
#include "effect/SubEffect_Trail.h"
#include "effect/SubEffect_Wave.h"
#include "model/EffectId.h"
#include "render/SubEffectFactory.h"

// Binds each effect identifier to a factory built by MakeSubEffectOf for one operation class. One
// class may serve several identifiers, as the pairs below show.
void RegisterBuiltInSubEffects() {
    RegisterSubEffect(kEffectMove, &MakeSubEffectOf<CSubEffect_Move>);
    RegisterSubEffect(kEffectBlurAverage, &MakeSubEffectOf<CSubEffect_BlurAverage>);
    // kEffectBlur uses the same averaging class as kEffectBlurAverage.
    RegisterSubEffect(kEffectBlur, &MakeSubEffectOf<CSubEffect_BlurAverage>);
    RegisterSubEffect(kEffectOpacity, &MakeSubEffectOf<CSubEffect_Opacity>);
    RegisterSubEffect(kEffectRotate, &MakeSubEffectOf<CSubEffect_Rotate>);
    RegisterSubEffect(kEffectResize, &MakeSubEffectOf<CSubEffect_Resize>);
    // After-image and motion blur are both built from CSubEffect_MotionBlur.
    RegisterSubEffect(kEffectAfterImage, &MakeSubEffectOf<CSubEffect_MotionBlur>);
    RegisterSubEffect(kEffectMotionBlur, &MakeSubEffectOf<CSubEffect_MotionBlur>);
    RegisterSubEffect(kEffectShine, &MakeSubEffectOf<CSubEffect_ShiningText>);
    RegisterSubEffect(kEffectMask, &MakeSubEffectOf<CSubEffect_Mask>);
    RegisterSubEffect(kEffectWave, &MakeSubEffectOf<CSubEffect_Wave>);
    RegisterSubEffect(kEffectTrail, &MakeSubEffectOf<CSubEffect_Trail>);
}
