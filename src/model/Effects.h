#pragma once
// Every effect class of the catalogue.
#include "model/EffectBlurAverage.h"
#include "model/EffectMask.h"
#include "model/EffectMotionBlur.h"
#include "model/EffectMove.h"
#include "model/EffectOpacity.h"
#include "model/EffectResize.h"
#include "model/EffectRotate.h"
#include "model/EffectShiningText.h"
#include "model/EffectTrail.h"
#include "model/EffectWave.h"
