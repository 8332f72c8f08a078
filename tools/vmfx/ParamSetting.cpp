/*
 * Applies one command-line setting of the form LAYER.EFFECT.PARAM=VALUE to an unpacked filter
 * record. The text is split at its first '=' and its first two dots. The layer is found by its
 * number from 1, the effect by its number or English name, and the parameter by its English label.
 * The value is then checked against that parameter's range and kind. Every check runs before the
 * one write at the end, so a failing setting leaves the record untouched and error lists what
 * would have been accepted.
 */
#include "ParamSetting.h"

#include "model/EffectCatalogue.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vmfx {
namespace {
// A number from 1 to count, or 0.
std::size_t Position(const std::string& text, std::size_t count) {
    // At most nine digits keeps std::stoul well inside unsigned long, so it cannot throw or
    // overflow; anything else (empty text, a sign, a space) maps to 0, which callers treat as "not
    // a position".
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const std::size_t n = std::stoul(text);
    return n >= 1 && n <= count ? n : 0;
}
} // namespace

bool ApplyParamSetting(const std::string& setting, CVideoFilterParameter& record,
                       std::string& error) {
    const std::size_t equals = setting.find('=');
    const std::size_t dot1 = setting.find('.');
    // Only the first two dots split the text, so a label may itself hold dots; a second dot found
    // after '=' belongs to the value and the form is rejected.
    const std::size_t dot2 = dot1 == std::string::npos ? dot1 : setting.find('.', dot1 + 1);
    if (equals == std::string::npos || dot2 == std::string::npos || dot2 > equals) {
        error = "--set " + setting + ": expected LAYER.EFFECT.PARAM=VALUE, e.g. 1.Move.X(px)=120";
        return false;
    }
    // For "1.Move.X(px)=120": dot1 is 1, dot2 is 6 and equals is 12, giving layer "1", effect
    // "Move", label "X(px)" and value "120".
    const std::string layerText = setting.substr(0, dot1);
    const std::string effectText = setting.substr(dot1 + 1, dot2 - dot1 - 1);
    const std::string label = setting.substr(dot2 + 1, equals - dot2 - 1);
    const std::string valueText = setting.substr(equals + 1);
    const std::string prefix = "--set " + setting + ": ";

    const std::size_t layerNumber = Position(layerText, record.layers.Size());
    if (layerNumber == 0) {
        error = prefix + "no layer " + layerText + "; the package has layers 1 to " +
                std::to_string(record.layers.Size());
        return false;
    }
    SLayer& layer = record.layers[layerNumber - 1];
    CEffect* effect = nullptr;
    // A number is tried first, so an effect named only by digits is always taken as a position.
    if (const std::size_t n = Position(effectText, layer.effects.size()))
        effect = layer.effects[n - 1].get();
    std::string effects;
    // This one pass both builds the "1 Name, 2 Name" list for the error and falls back to matching
    // by name; the first effect with that name wins.
    for (std::size_t i = 0; i < layer.effects.size(); ++i) {
        const char* name = EffectNameEnglish(layer.effects[i]->effectId);
        effects += (effects.empty() ? "" : ", ") + std::to_string(i + 1) + " " + name;
        if (!effect && effectText == name)
            effect = layer.effects[i].get();
    }
    if (!effect) {
        error = prefix + "layer " + layerText + " has no effect \"" + effectText +
                "\"; it holds: " + (effects.empty() ? "no effects" : effects);
        return false;
    }
    SParamMembers rows;
    effect->GetRows(rows);
    const SParamMember* member = nullptr;
    std::string labels;
    // The loop does not stop at a match, so when two rows share a label the last one is used;
    // labels are compared exactly, case included.
    for (const SParamMember& m : rows.All()) {
        labels += (labels.empty() ? "\"" : ", \"") + std::string(m.definition->labelEnglish) + "\"";
        if (label == m.definition->labelEnglish)
            member = &m;
    }
    if (!member) {
        error = prefix + EffectNameEnglish(effect->effectId) + std::string(" has no parameter \"") +
                label + "\"; allowed: " + labels;
        return false;
    }
    const SParamDefinition& d = *member->definition;
    char* end = nullptr;
    // errno is cleared so that an ERANGE from strtod for a huge or tiny value can be told apart
    // from a stale error.
    errno = 0;
    const double value = std::strtod(valueText.c_str(), &end);
    const bool whole = d.kind != ParamKind::Float;
    // Values that are infinite or at least 1e30 in size become NaN, and NaN fails the range test
    // below, so they are reported as out of range rather than turned into a float infinity.
    const float f =
        std::isfinite(value) && std::fabs(value) < 1e30 ? static_cast<float>(value) : NAN;
    // *end must be the terminator, so trailing text such as "120px" fails. For whole kinds "3e2"
    // passes as 300, but "2.5" fails the trunc test.
    if (valueText.empty() || *end != '\0' || errno != 0 || !(f >= d.minimum && f <= d.maximum) ||
        (whole && value != std::trunc(value))) {
        char range[96];
        if (whole)
            std::snprintf(range, sizeof range, "a whole number from %d to %d",
                          static_cast<int>(d.minimum), static_cast<int>(d.maximum));
        else
            std::snprintf(range, sizeof range, "a number from %g to %g", d.minimum, d.maximum);
        error = prefix + "\"" + valueText + "\" is out of range; allowed: " + range;
        return false;
    }
    // Clearing keyed makes the static value apply at every frame, where before it may have
    // followed the parameter's keys.
    if (member->intParam) {
        member->intParam->value = static_cast<std::int32_t>(value);
        member->intParam->keyed = false;
    } else {
        member->floatParam->value = f;
        member->floatParam->keyed = false;
    }
    return true;
}
} // namespace vmfx
