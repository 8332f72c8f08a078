/*
 * Converts a parameter record to and from the JSON animation format. Writing walks layers, effects
 * and each effect's parameter rows. A parameter becomes a bare value when nothing but its value
 * needs writing and an object with keys otherwise; floats take their shortest exact decimal form
 * and the unset sentinels the text "unset". Reading parses with a depth limit, then builds a fresh
 * record in ReadRecord, where every check throws a Failure carrying the JSON path of the offending
 * member. RecordFromJson catches it, so a caller's record is replaced only when the whole document
 * reads, and PackageFromJson chains that read with Pack.
 */
#include "hostkit/AnimationJson.h"

#include "model/EffectCatalogue.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

using Json = nlohmann::ordered_json;

namespace hostkit {
namespace {
// Written as the document's "format" member; on reading that member may be left out, but when
// present it must be exactly this text.
constexpr const char* kFormatName = "vmfx-animation";
// Stands for kUnsetInt or kUnsetFloat in both directions, so the sentinels never appear as numbers
// in a document.
constexpr const char* kUnset = "unset";

// ---- Writing ----

// The float as a double whose shortest decimal form reads back to the same float bits.
Json FloatNumber(float f) {
    // JSON has no number for NaN or the infinities, so they are written as strings.
    if (!std::isfinite(f))
        return std::isnan(f) ? "NaN" : (f > 0 ? "Infinity" : "-Infinity");
    char text[32];
    // to_chars without a format gives the shortest text that reads back to the same float; one
    // byte of the buffer is kept back for the terminator strtod needs.
    const auto end = std::to_chars(text, text + sizeof text - 1, f).ptr;
    *end = '\0';
    // Read back as a double: 0.1f gives the text "0.1" and the double 0.1, so the document shows
    // 0.1 instead of the float's widened value 0.100000001490116...
    const double shortest = std::strtod(text, nullptr);
    // The bit comparison guards the shortcut; when the double does not narrow to the same bits,
    // the exact widening below is written instead.
    if (std::bit_cast<std::uint32_t>(static_cast<float>(shortest)) ==
        std::bit_cast<std::uint32_t>(f))
        return shortest;
    return static_cast<double>(f);
}

// The int sentinel becomes "unset", which ReadValue maps back to kUnsetInt.
Json ValueJson(std::int32_t v) {
    return v == kUnsetInt ? Json(kUnset) : Json(v);
}
// Compared by bits, so only the sentinel's exact bit pattern is written as "unset", whatever ==
// would say about it.
Json ValueJson(float v) {
    return std::bit_cast<std::uint32_t>(v) == std::bit_cast<std::uint32_t>(kUnsetFloat)
               ? Json(kUnset)
               : FloatNumber(v);
}

// Codes other than the two named ones are written as plain numbers, which ReadInterpolation
// accepts back unchanged.
Json InterpolationJson(std::int32_t code) {
    if (code == kInterpolationLinear)
        return "Linear";
    if (code == kInterpolationBezier)
        return "Bezier";
    return code;
}

// The bare-value form is used only when keyed is false, there are no keys and reserved is 0; any
// other state needs the object form to come back on reading.
template <class Param> Json ParamJson(const Param& p) {
    if (!p.keyed && p.keys.empty() && p.reserved == 0)
        return ValueJson(p.value);
    Json out = {{"value", ValueJson(p.value)}, {"keyed", p.keyed}};
    // Written only when nonzero; ReadParam leaves reserved untouched when the member is absent.
    if (p.reserved != 0)
        out["reserved"] = p.reserved;
    Json keys = Json::array();
    for (const auto& k : p.keys) {
        // Interpolation is written for every key, by name when it has one.
        Json key = {{"frame", k.frame},
                    {"value", ValueJson(k.value)},
                    {"interpolation", InterpolationJson(k.interpolation)}};
        // 0.0 is "not set": the key sits where its frame says.
        if (std::bit_cast<std::uint64_t>(k.exactFrame) != 0)
            key["exactFrame"] = std::isfinite(k.exactFrame)
                                    ? Json(k.exactFrame)
                                    : Json(std::isnan(k.exactFrame) ? "NaN" : "Infinity");
        keys.push_back(std::move(key));
    }
    out["keys"] = std::move(keys);
    return out;
}

// Parameters are keyed by the English label of each row GetRows reports; a row holds either an int
// or a float parameter, and the label is how ReadEffect finds the row again.
Json EffectJson(CEffect& effect) {
    Json params = Json::object();
    SParamMembers rows;
    effect.GetRows(rows);
    for (const SParamMember& m : rows.All())
        params[m.definition->labelEnglish] =
            m.intParam ? ParamJson(*m.intParam) : ParamJson(*m.floatParam);
    // Both name and id are written; ReadEffect accepts either and fails when the two disagree.
    return {{"effect", EffectNameEnglish(effect.effectId)},
            {"id", effect.effectId},
            {"enabled", effect.enabled},
            {"params", std::move(params)}};
}

// ---- Reading ----

struct Failure {
    // Already prefixed with its JSON path, e.g. "layers[0].effects[1].id: must be a whole number
    // from 1 to 12".
    std::string message;
};

// Every reading check leaves through this throw, and RecordFromJson catches it, so a half-built
// record never reaches the caller.
[[noreturn]] void Fail(const std::string& path, const std::string& problem) {
    throw Failure{path + ": " + problem};
}

// Names appear JSON-quoted and escaped, so labels holding quotes or control characters print
// unambiguously in messages.
std::string Quoted(const std::string& s) {
    return Json(s).dump();
}

// Rejects a non-object and any member not in allowed, so a misspelt name is reported with the
// allowed list instead of being ignored; members that are missing are left for the callers to
// check.
void CheckMembers(const Json& object, const std::string& path,
                  std::initializer_list<const char*> allowed) {
    if (!object.is_object())
        Fail(path, "must be an object");
    for (const auto& item : object.items()) {
        bool known = false;
        std::string list;
        for (const char* name : allowed) {
            known = known || item.key() == name;
            list += (list.empty() ? "" : ", ") + Quoted(name);
        }
        if (!known)
            Fail(path + "." + item.key(), "unknown member; allowed: " + list);
    }
}

// An absent member gives fallback; a present one must be a JSON boolean, so 1 or "true" fail.
bool Bool(const Json& object, const char* name, const std::string& path, bool fallback) {
    if (!object.contains(name))
        return fallback;
    const Json& v = object[name];
    if (!v.is_boolean())
        Fail(path + "." + name, "must be true or false");
    return v.get<bool>();
}

// A whole number within [low, high].
std::int64_t Whole(const Json& v, const std::string& path, std::int64_t low, std::int64_t high) {
    // Integers parsed without sign are compared as unsigned against high, so one above INT64_MAX
    // cannot wrap to a negative that passes; a number with a fraction or exponent, even 3.0, never
    // counts as whole. E.g. 4294967296 against UINT32_MAX fails.
    if (v.is_number_integer() || v.is_number_unsigned()) {
        const bool fits = v.is_number_unsigned()
                              ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                              : v.get<std::int64_t>() >= low && v.get<std::int64_t>() <= high;
        if (fits)
            return v.get<std::int64_t>();
    }
    // Fail never returns, so no value is needed after it.
    Fail(path,
         "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
}

// %g prints float bounds compactly, while int parameters print bounds converted to int; "unset" is
// offered because ReadValue accepts it.
std::string RangeText(const SParamDefinition& d) {
    char text[96];
    if (d.kind == ParamKind::Float)
        std::snprintf(text, sizeof text, "a number from %g to %g", d.minimum, d.maximum);
    else
        std::snprintf(text, sizeof text, "a whole number from %d to %d",
                      static_cast<int>(d.minimum), static_cast<int>(d.maximum));
    return std::string(text) + " or \"unset\"";
}

// The unused pointer argument only selects the overload by value type; ReadParam passes a null V*.
std::int32_t ReadValue(const Json& v, const std::string& path, const SParamDefinition& d,
                       std::int32_t*) {
    if (v.is_string() && v.get<std::string>() == kUnset)
        return kUnsetInt;
    // Whole numbers only, checked against the definition's bounds as Whole does; with bounds 0 and
    // 100, 100 reads while 101, -1 or 2.5 fail.
    if ((v.is_number_integer() || v.is_number_unsigned()) && !v.is_number_float()) {
        const bool fits = v.is_number_unsigned()
                              ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(d.maximum)
                              : v.get<std::int64_t>() >= static_cast<std::int64_t>(d.minimum) &&
                                    v.get<std::int64_t>() <= static_cast<std::int64_t>(d.maximum);
        if (fits)
            return static_cast<std::int32_t>(v.get<std::int64_t>());
    }
    Fail(path, "out of range; allowed: " + RangeText(d));
}

// Integer and fractional JSON numbers both qualify; the 1e30 limit keeps the narrowing finite, and
// strings other than "unset" or other types fail.
float ReadValue(const Json& v, const std::string& path, const SParamDefinition& d, float*) {
    if (v.is_string() && v.get<std::string>() == kUnset)
        return kUnsetFloat;
    // Compared as float, so a bound like 0.1 accepts the text "0.1"; far values never narrow.
    if (v.is_number() && std::fabs(v.get<double>()) < 1e30) {
        const float f = static_cast<float>(v.get<double>());
        if (f >= d.minimum && f <= d.maximum)
            return f;
    }
    Fail(path, "out of range; allowed: " + RangeText(d));
}

// The two names or any whole number within int32 are accepted, so codes written as numbers read
// back; other strings, fractions and types fail.
std::int32_t ReadInterpolation(const Json& v, const std::string& path) {
    if (v.is_string()) {
        if (v.get<std::string>() == "Linear")
            return kInterpolationLinear;
        if (v.get<std::string>() == "Bezier")
            return kInterpolationBezier;
    } else if (v.is_number_integer()) {
        return static_cast<std::int32_t>(Whole(v, path, INT32_MIN, INT32_MAX));
    }
    Fail(path, "unknown interpolation; allowed: \"Linear\", \"Bezier\"");
}

// A bare value sets only value. The object form takes value, or the definition's default when
// absent, then reserved and keys; keys are appended to p.keys in document order and may never go
// back in frame.
template <class Param>
void ReadParam(const Json& v, const std::string& path, const SParamDefinition& d, Param& p) {
    using V = typename Param::Value;
    if (!v.is_object()) {
        p.value = ReadValue(v, path, d, static_cast<V*>(nullptr));
        return;
    }
    CheckMembers(v, path, {"value", "keyed", "reserved", "keys"});
    p.value = v.contains("value")
                  ? ReadValue(v["value"], path + ".value", d, static_cast<V*>(nullptr))
                  : static_cast<V>(d.defaultValue);
    if (v.contains("reserved"))
        p.reserved =
            static_cast<std::uint32_t>(Whole(v["reserved"], path + ".reserved", 0, UINT32_MAX));
    if (v.contains("keys")) {
        const Json& keys = v["keys"];
        if (!keys.is_array())
            Fail(path + ".keys", "must be a list of keys");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string at = path + ".keys[" + std::to_string(i) + "]";
            const Json& k = keys[i];
            CheckMembers(k, at, {"frame", "value", "interpolation", "exactFrame"});
            if (!k.contains("frame") || !k.contains("value"))
                Fail(at, "needs \"frame\" and \"value\"");
            typename Param::Key key;
            key.frame =
                static_cast<std::int32_t>(Whole(k["frame"], at + ".frame", INT32_MIN, INT32_MAX));
            // Equal frames pass: keys at frames 10 and 10 read, while 10 followed by 5 fails.
            if (!p.keys.empty() && key.frame < p.keys.back().frame)
                Fail(at + ".frame", std::to_string(key.frame) + " comes before frame " +
                                        std::to_string(p.keys.back().frame) +
                                        " of the previous key; keys must be in frame order");
            key.value = ReadValue(k["value"], at + ".value", d, static_cast<V*>(nullptr));
            if (k.contains("interpolation"))
                key.interpolation = ReadInterpolation(k["interpolation"], at + ".interpolation");
            if (k.contains("exactFrame")) {
                const Json& e = k["exactFrame"];
                // Negatives and non-numbers fail; 0 is accepted and, as the writer treats it,
                // leaves the key at its frame.
                if (!e.is_number() || e.get<double>() < 0)
                    Fail(at + ".exactFrame", "must be a number of frames, 0 or more");
                key.exactFrame = e.get<double>();
            }
            // Members left out keep the values Param::Key starts with.
            p.keys.push_back(key);
        }
    }
    // Read after the keys so its default can be whether any were read: an object with keys but no
    // "keyed" reads as keyed.
    p.keyed = Bool(v, "keyed", path, !p.keys.empty());
}

// Ids 1 to 12 are the range this file reads and writes by name; the list is for error messages.
std::string EffectNamesList() {
    std::string list;
    for (std::int32_t id = 1; id <= 12; ++id)
        list += (list.empty() ? "" : ", ") + Quoted(EffectNameEnglish(id));
    return list;
}

std::unique_ptr<CEffect> ReadEffect(const Json& e, const std::string& path) {
    CheckMembers(e, path, {"effect", "id", "enabled", "params"});
    std::int32_t id = 0;
    if (e.contains("effect")) {
        const Json& name = e["effect"];
        // A non-string name skips the loop and keeps id 0, so it fails below with its JSON text; a
        // string matches by its English or its Japanese catalogue name.
        for (std::int32_t i = 1; i <= 12 && name.is_string(); ++i)
            if (name.get<std::string>() == EffectNameEnglish(i) ||
                name.get<std::string>() == EffectNameJapanese(i))
                id = i;
        if (id == 0)
            Fail(path + ".effect",
                 "unknown effect " + name.dump() + "; allowed: " + EffectNamesList());
    }
    if (e.contains("id")) {
        // When both members are given, the id must be the one the name gave.
        const std::int32_t byId = static_cast<std::int32_t>(Whole(e["id"], path + ".id", 1, 12));
        if (id != 0 && byId != id)
            Fail(path + ".id", std::to_string(byId) + " is not the id of " + e["effect"].dump() +
                                   " (" + std::to_string(id) + ")");
        id = byId;
    }
    if (id == 0)
        Fail(path, "needs \"effect\" (one of " + EffectNamesList() + ") or \"id\" (1 to 12)");
    // A fresh effect, so the parameter reads below start from its initial state.
    std::unique_ptr<CEffect> effect = CreateEffect(id);
    effect->enabled = Bool(e, "enabled", path, true);

    // Reads below write through these rows into the effect's parameters.
    SParamMembers members;
    effect->GetRows(members);
    // Labels set from the document, so the default pass below skips them.
    std::set<std::string> given;
    if (e.contains("params")) {
        const Json& params = e["params"];
        if (!params.is_object())
            Fail(path + ".params", "must be an object of parameters by label");
        for (const auto& item : params.items()) {
            const std::string at = path + ".params[" + Quoted(item.key()) + "]";
            const SParamMember* found = nullptr;
            std::string labels;
            // The allowed list is built in the same pass, for the error message.
            for (const SParamMember& m : members.All()) {
                labels += (labels.empty() ? "" : ", ") + Quoted(m.definition->labelEnglish);
                if (item.key() == m.definition->labelEnglish)
                    found = &m;
            }
            if (!found)
                Fail(at, "unknown parameter of " + std::string(EffectNameEnglish(id)) +
                             "; allowed: " + labels);
            given.insert(item.key());
            if (found->intParam)
                ReadParam(item.value(), at, *found->definition, *found->intParam);
            else
                ReadParam(item.value(), at, *found->definition, *found->floatParam);
        }
    }
    // Parameters left out take the catalogue default, as a new effect's panel would give them.
    for (const SParamMember& m : members.All()) {
        // Only labels absent from "params" are reset; a parameter given as an object without
        // "value" already got the default in ReadParam.
        if (given.count(m.definition->labelEnglish))
            continue;
        if (m.intParam)
            m.intParam->value = static_cast<std::int32_t>(m.definition->defaultValue);
        else
            m.floatParam->value = m.definition->defaultValue;
    }
    return effect;
}

// "$schema" is allowed and ignored, "format" is optional but must match, and "layers" is required
// but may be empty.
void ReadRecord(const Json& doc, CVideoFilterParameter& record) {
    CheckMembers(doc, "document", {"$schema", "format", "safeColor", "layers"});
    if (doc.contains("format") &&
        (!doc["format"].is_string() || doc["format"].get<std::string>() != kFormatName))
        Fail("format", std::string("must be \"") + kFormatName + "\"");
    if (doc.contains("safeColor")) {
        const Json& s = doc["safeColor"];
        // A boolean is stored as 1 or 0; otherwise a whole number up to UINT32_MAX.
        record.safeColor = s.is_boolean()
                               ? (s.get<bool>() ? 1u : 0u)
                               : static_cast<std::uint32_t>(Whole(s, "safeColor", 0, UINT32_MAX));
    }
    if (!doc.contains("layers") || !doc["layers"].is_array())
        Fail("layers", "must be a list of layers");
    const Json& layers = doc["layers"];
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::string path = "layers[" + std::to_string(i) + "]";
        const Json& l = layers[i];
        CheckMembers(l, path, {"enabled", "reservedFlag", "effects"});
        auto layer = std::make_unique<SLayer>();
        // Layers left without flags are enabled and have reservedFlag false.
        layer->enabled = Bool(l, "enabled", path, true);
        layer->reservedFlag = Bool(l, "reservedFlag", path, false);
        if (l.contains("effects")) {
            const Json& effects = l["effects"];
            if (!effects.is_array())
                Fail(path + ".effects", "must be a list of effects");
            // An error inside an effect names its index, e.g. layers[0].effects[2].
            for (std::size_t e = 0; e < effects.size(); ++e)
                layer->effects.push_back(
                    ReadEffect(effects[e], path + ".effects[" + std::to_string(e) + "]"));
        }
        record.layers.layers.push_back(std::move(layer));
    }
}
} // namespace

// No "$schema" is written; safeColor goes out as its number, which ReadRecord reads back as a
// whole number.
std::string RecordToJson(const CVideoFilterParameter& record) {
    Json layers = Json::array();
    for (const auto& layer : record.layers.layers) {
        Json effects = Json::array();
        for (const auto& effect : layer->effects)
            effects.push_back(EffectJson(*effect));
        layers.push_back({{"enabled", layer->enabled},
                          {"reservedFlag", layer->reservedFlag},
                          {"effects", std::move(effects)}});
    }
    const Json doc = {
        {"format", kFormatName}, {"safeColor", record.safeColor}, {"layers", std::move(layers)}};
    // Two-space indentation and a trailing newline.
    return doc.dump(2) + "\n";
}

bool RecordFromJson(const std::string& text, CVideoFilterParameter& record, std::string& error) {
    // The format nests 9 levels deep; refusing deeper ones early keeps memory in proportion.
    constexpr int kMaxDepth = 16;
    bool tooDeep = false;
    // Called for each parse event with the current depth; throwing stops the parse at the first
    // value deeper than 16, and returning true keeps every other value.
    const Json::parser_callback_t depthCheck = [&](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxDepth && !tooDeep) {
            tooDeep = true;
            throw Failure{"nested more than " + std::to_string(kMaxDepth) + " levels deep"};
        }
        return true;
    };
    Json doc;
    try {
        doc = Json::parse(text, depthCheck);
    } catch (const Failure& f) {
        error = "not valid JSON: " + f.message;
        return false;
    } catch (const Json::parse_error& e) {
        // what() reads "[json.exception.parse_error.101] parse error at line 1, ...".
        const std::string what = e.what();
        // Drops the bracketed exception id, keeping the whole text when there is no "] ".
        const std::size_t at = what.find("] ");
        error = "not valid JSON: " + (at == std::string::npos ? what : what.substr(at + 2));
        return false;
    }
    // Built apart from record and moved in only on success, which leaves record untouched on any
    // failure.
    CVideoFilterParameter built;
    try {
        ReadRecord(doc, built);
    } catch (const Failure& f) {
        error = f.message;
        return false;
    }
    record = std::move(built);
    return true;
}

bool PackageFromJson(const std::string& text, std::vector<std::uint8_t>& packed,
                     std::string& error) {
    CVideoFilterParameter record;
    if (!RecordFromJson(text, record, error))
        return false;
    packed.resize(record.GetPackedSize());
    // A Pack failure gets its own message, since the document itself read without error.
    if (!record.Pack(packed.data(), packed.size())) {
        error = "the animation cannot be packed";
        return false;
    }
    return true;
}

// The extension is compared case-insensitively, so "CLIP.JSON" qualifies; a path without a dot has
// an empty extension, and then the content decides.
bool IsAnimationJson(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "json" || LooksLikeJson(bytes.data(), bytes.size());
}

// Skips JSON whitespace and answers by the first other byte; empty or all-whitespace input gives
// false, as does text starting with a byte order mark.
bool LooksLikeJson(const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')
            continue;
        return bytes[i] == '{';
    }
    return false;
}
} // namespace hostkit
