// The operation classes built into the library, one line per effect identifier. An image
// operation adds its include and its registration here.
#include "model/EffectId.h"
#include "render/SubEffectFactory.h"

void RegisterBuiltInSubEffects() {}
