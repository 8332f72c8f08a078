/*
 * Provides a gtest fixture that points the log at its own folder and puts the locale variables
 * back to an English C.UTF-8 state, plus a preset-package parser of its own. ReadPackage walks the
 * bytes with Reader: a header of version, safe color and layer count; for each layer two flag
 * bytes and an effect count; for each effect a size field, id and enabled byte, then parameters
 * whose int or float kinds ParamKinds picks from the id and the version. Any short read, flag byte
 * above 1, negative count, unknown id or size mismatch returns the package with ok still false.
 * The plain structs use defaulted equality so that tests can compare decoded values whole.
 */
#pragma once
// Shared helpers of the preset tests: a private log folder and a reader of packages written
// from the byte layout alone, independent of the model's own reader.
#include "tests/support/LogFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace presettest {
namespace fs = std::filesystem;

// Points the log at a folder of the test's own and starts in English.
class PresetTest : public ::testing::Test {
protected:
    // LC_ALL and LC_MESSAGES outrank LANG, and setenv changes persist across tests in the process,
    // so both must be cleared or an earlier test could leave the names Japanese.
    void SetUp() override {
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "C.UTF-8", 1);
    }

    // Error lines, oldest first, as "numbers message".
    std::vector<std::string> Errors() const { return log_.Messages(); }

    testsupport::LogFolder log_{"presets"};
};

struct Key {
    std::int32_t frame;
    // Read from the package as an 8-byte double, unlike the 4-byte frame.
    double exactFrame;
    double value;
    std::int32_t interpolation;
    bool operator==(const Key&) const = default;
};
struct Param {
    double value;
    bool keyed;
    std::uint32_t reserved;
    std::vector<Key> keys;
    bool operator==(const Param&) const = default;
};
struct Effect {
    std::int32_t id;
    bool enabled;
    std::vector<Param> params;
    bool operator==(const Effect&) const = default;
};
struct Layer {
    bool enabled;
    bool reservedFlag;
    std::vector<Effect> effects;
    bool operator==(const Layer&) const = default;
};
struct Package {
    // Set only when parsing reaches the end with no bytes left over.
    bool ok = false;
    std::uint32_t version = 0;
    std::uint32_t safeColor = 0;
    std::vector<Layer> layers;
};

// Kinds of an effect's packed parameters in order: i = int32, f = float.
inline const char* ParamKinds(std::int32_t id, std::uint32_t version) {
    // The layout of effect 1 depends on the version: packages at 0x00010000 store two int32s and
    // all others two floats; ids outside 1..12 return null, which makes ReadPackage stop.
    switch (id) {
    case 1:
        return version == 0x00010000 ? "ii" : "ff";
    case 2:
    case 3:
        return "ii";
    case 4:
        return "iiiiif";
    case 5:
        return "f";
    case 6:
        return "iiffff";
    case 7:
        return "iiiifff";
    case 8:
        return "ff";
    case 9:
    case 10:
        return "i";
    case 11:
        return "iiiff";
    case 12:
        return "iiiifffffff";
    default:
        return nullptr;
    }
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), left_(size) {}
    // memcpy copies in host byte order and avoids unaligned access; a short read returns false and
    // leaves the cursor where it was.
    template <class T> bool Get(T& out) {
        if (left_ < sizeof(T))
            return false;
        std::memcpy(&out, p_, sizeof(T));
        p_ += sizeof(T);
        left_ -= sizeof(T);
        return true;
    }
    // 'i' reads a 4-byte int32 and any other kind a 4-byte float; both widen to double without
    // loss.
    bool Value(char kind, double& out) {
        if (kind == 'i') {
            std::int32_t v;
            if (!Get(v))
                return false;
            out = v;
        } else {
            float v;
            if (!Get(v))
                return false;
            out = v;
        }
        return true;
    }
    std::size_t Left() const { return left_; }

private:
    const std::uint8_t* p_;
    std::size_t left_;
};

// Reads a whole package; ok only when every record is complete, every effect's size field
// matches its bytes and nothing is left over. Values are widened to double.
inline Package ReadPackage(const std::uint8_t* data, std::size_t size) {
    Package pkg;
    Reader r(data, size);
    std::int32_t layerCount = 0;
    // A negative count is rejected before any loop can use it.
    if (!r.Get(pkg.version) || !r.Get(pkg.safeColor) || !r.Get(layerCount) || layerCount < 0)
        return pkg;
    for (std::int32_t l = 0; l < layerCount; ++l) {
        Layer layer{};
        std::uint8_t enabled, reserved;
        std::int32_t effectCount;
        if (!r.Get(enabled) || !r.Get(reserved) || !r.Get(effectCount) || effectCount < 0 ||
            enabled > 1 || reserved > 1)
            return pkg;
        layer.enabled = enabled;
        layer.reservedFlag = reserved;
        for (std::int32_t e = 0; e < effectCount; ++e) {
            // Taken before the size field is read, so recordSize counts itself: effect 5 with one
            // unkeyed float gives 4 + 4 + 1 + (4 + 1 + 4 + 4) = 22.
            const std::size_t before = r.Left();
            std::uint32_t recordSize;
            Effect effect{};
            std::uint8_t effectEnabled;
            if (!r.Get(recordSize) || !r.Get(effect.id) || !r.Get(effectEnabled) ||
                effectEnabled > 1)
                return pkg;
            effect.enabled = effectEnabled;
            const char* kinds = ParamKinds(effect.id, pkg.version);
            if (!kinds)
                return pkg;
            for (const char* k = kinds; *k; ++k) {
                Param param{};
                std::uint8_t keyed;
                std::int32_t keyCount;
                if (!r.Value(*k, param.value) || !r.Get(keyed) || !r.Get(param.reserved) ||
                    !r.Get(keyCount) || keyCount < 0 || keyed > 1)
                    return pkg;
                param.keyed = keyed;
                for (std::int32_t i = 0; i < keyCount; ++i) {
                    // Each key takes 4 + 8 + 4 + 4 = 20 bytes when its value is 4 bytes wide.
                    Key key{};
                    if (!r.Get(key.frame) || !r.Get(key.exactFrame) || !r.Value(*k, key.value) ||
                        !r.Get(key.interpolation))
                        return pkg;
                    param.keys.push_back(key);
                }
                effect.params.push_back(param);
            }
            // A mismatch catches a kind table that disagrees with the writer even when every read
            // succeeded.
            if (before - r.Left() != recordSize)
                return pkg;
            layer.effects.push_back(effect);
        }
        pkg.layers.push_back(layer);
    }
    // Trailing bytes leave ok false even though layers were filled; early returns likewise keep
    // whatever layers were parsed so far.
    pkg.ok = r.Left() == 0;
    return pkg;
}
} // namespace presettest
