#pragma once
// One static value changed for a render: "LAYER.EFFECT.PARAM=VALUE", the layer by its number
// from 1, the effect by its number in the layer or its name, the parameter by its label.
#include "model/VideoFilterParameter.h"

#include <string>

namespace vmfx {
// Sets the parameter's static value (the parameter stops following its keys); false with
// error naming what is wrong and what is allowed. The record is unchanged on failure.
bool ApplyParamSetting(const std::string& setting, CVideoFilterParameter& record,
                       std::string& error);
} // namespace vmfx
