/*
 * Registers the wave's five parameters. The three integers amplitude, waveLength and phase pack
 * first, then the floats gradient and gradientCenter, which matches the member order. Keeping the
 * Add calls in this order keeps the packed layout.
 */
#include "model/EffectWave.h"

namespace {
constexpr SParamDefinition kAmplitude{ParamKind::Int, "Amplitude", "振幅", 0, 1000, 50, 1};
constexpr SParamDefinition kWaveLength{ParamKind::Int, "Wave Length", "波長", 0, 5000, 100, 2};
constexpr SParamDefinition kPhase{ParamKind::Int, "Phase", "位相", 0, 10000, 0, 3};
constexpr SParamDefinition kGradient{
    ParamKind::Float, "Gradient(deg)", "傾き(°)", -36000, 36000, 0, 4};
constexpr SParamDefinition kGradientCenter{
    ParamKind::Float, "Gradient Center", "傾き中心位置Y(%)", 0, 100, 50, 5};
} // namespace

void CEffectWave::GetMembers(SParamMembers& out) {
    out.Add(kAmplitude, amplitude);
    out.Add(kWaveLength, waveLength);
    out.Add(kPhase, phase);
    out.Add(kGradient, gradient);
    out.Add(kGradientCenter, gradientCenter);
}
