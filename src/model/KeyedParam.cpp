/*
 * Keeps a parameter's static value and its keys, evaluates it at a time, edits and rescales keys,
 * and packs it into the package byte format. Keys are stored in insertion order. ValueAt,
 * LastKeyFrame and KeyEndPosition sort them in place before reading, so these calls reorder the
 * vector. keyed chooses between the static value and the keys: SetKeyAt sets it when adding a key,
 * and removal or the end queries clear it once no keys remain.
 */
#include "model/KeyedParam.h"

#include "model/KeySort.h"
#include "model/PackedBytes.h"
#include "model/SaturatingConvert.h"
#include "platform/MessageBox.h"

#include <bit>

namespace {
constexpr const char* kKeyNotEnabledWarning = "[Warning]:Key Frame を無効-->有効化";

template <class V> V FromInterpolated(double result);
template <> std::int32_t FromInterpolated<std::int32_t>(double result) {
    return SaturatingTruncate(result + 0.5);
}
template <> float FromInterpolated<float>(double result) {
    return NarrowToFloat(result);
}

// Takes the bit pattern of a four-byte value, so int32 and float share one packed slot;
// std::bit_cast rejects any other size at compile time.
template <class V> std::uint32_t ToBits(V v) {
    return std::bit_cast<std::uint32_t>(v);
}
template <class V> V FromBits(std::uint32_t bits) {
    return std::bit_cast<V>(bits);
}
} // namespace

// Stable, so keys on the same frame keep their relative order.
template <class V> void TKeyedParam<V>::SortKeysByFrame() {
    SortKeys(keys, [](const Key& a, const Key& b) { return a.frame < b.frame; });
}

template <class V> void TKeyedParam<V>::SortKeysByExactFrame() {
    SortKeys(keys,
             [](const Key& a, const Key& b) { return ExactFrameLess(a.exactFrame, b.exactFrame); });
}

template <class V> V TKeyedParam<V>::ValueAt(double x) {
    if (x < 0)
        x = 0;
    if (!keyed)
        return value;
    SortKeysByFrame();
    if (keys.empty())
        return value;
    // With a single key, or at or before the first key, the first key's value holds; after the
    // last key, the last value holds.
    if (keys.size() == 1 || keys.front().frame >= x)
        return keys.front().value;

    std::size_t k = 1;
    while (k < keys.size() && !(static_cast<double>(keys[k].frame) > x))
        ++k;
    if (k == keys.size())
        return keys.back().value;

    const Key& p = keys[k - 1];
    const Key& n = keys[k];
    const double f0 = p.frame;
    const double f1 = n.frame;
    const double y0 = static_cast<double>(p.value);
    const double y1 = static_cast<double>(n.value);
    double result = 0.0;
    switch (p.interpolation) {
    // Example: keys (10, 0) and (20, 100) at x = 15 give a slope of 10 and 0 - 100 + 150 = 50.
    case kInterpolationLinear: {
        // The frame difference is taken in 64 bits: package frames may span the whole range.
        const double span = static_cast<double>(static_cast<std::int64_t>(n.frame) - p.frame);
        const double slope = (y1 - y0) / span;
        result = y0 - f0 * slope + slope * x;
        break;
    }
    // Control values y0, y0, y1, y1 flatten both ends: with y0 = 0 and y1 = 100, t = 0.25 gives
    // 15.625 where linear gives 25, and t = 0.5 gives 50.
    case kInterpolationBezier:
        if (p.frame == n.frame) {
            result = y0;
        } else {
            const double t = (x - f0) / (f1 - f0);
            const double s = 1.0 - t;
            result = s * s * s * y0 + 3.0 * s * s * t * y0 + 3.0 * s * t * t * y1 + t * t * t * y1;
        }
        break;
    default:
        return value;
    }
    return FromInterpolated<V>(result);
}

// Returns 0 only when a key was removed, otherwise 1. Matches the first key on the frame in the
// current order.
template <class V> int TKeyedParam<V>::SetKeyAt(std::int32_t frame, V newValue, bool remove) {
    for (Key& key : keys) {
        if (key.frame != frame)
            continue;
        if (!keyed)
            platform::ShowMessageBox(kKeyNotEnabledWarning, "", platform::kMbOk);
        if (!remove) {
            key.value = newValue;
            return 1;
        }
        // Removal goes through the selection, so any other key already selected is deleted in the
        // same call.
        key.selected = true;
        RemoveSelectedKeys();
        return 0;
    }
    if (remove)
        return 1;
    // The new key is appended unsorted, with exactFrame unset and linear interpolation; readers
    // sort later.
    Key key;
    key.frame = frame;
    key.exactFrame = 0.0;
    key.interpolation = kInterpolationLinear;
    key.value = newValue;
    key.selected = false;
    keys.push_back(key);
    keyed = true;
    return 1;
}

// Compacts in place, keeping unselected keys in order. Returns the value of the last selected key
// in the current order, or the unset value when none was selected.
template <class V> V TKeyedParam<V>::RemoveSelectedKeys() {
    V removed = UnsetValue<V>();
    if (keyed) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].selected)
                removed = keys[i].value;
            else
                keys[kept++] = keys[i];
        }
        keys.resize(kept);
    }
    if (keys.empty())
        keyed = false;
    return removed;
}

template <class V> void TKeyedParam<V>::ClearKeySelection() {
    if (!keyed)
        return;
    for (Key& key : keys)
        key.selected = false;
}

template <class V> std::int32_t TKeyedParam<V>::LastKeyFrame() {
    if (!keyed)
        return 0;
    SortKeysByFrame();
    if (keys.empty()) {
        keyed = false;
        return 0;
    }
    return keys.back().frame;
}

// Prefers the latest unrounded position, and NaN positions sort first, so they never win. When the
// latest exactFrame is 0.0, meaning unset, it re-sorts by frame and returns the last frame.
template <class V> double TKeyedParam<V>::KeyEndPosition() {
    if (!keyed)
        return 0.0;
    SortKeysByExactFrame();
    if (keys.empty()) {
        keyed = false;
        return 0.0;
    }
    if (keys.back().exactFrame != 0.0)
        return keys.back().exactFrame;
    SortKeysByFrame();
    return static_cast<double>(keys.back().frame);
}

// Scales the unrounded position, seeding it from frame on first use, so rounding does not pile up:
// frame 15 at ratio 0.5 becomes 7.5, stored as frame 8, and then at ratio 2 returns to 15 rather
// than 16. A ratio of 0 is ignored.
template <class V> void TKeyedParam<V>::RescaleKeys(float ratio) {
    if (!keyed || ratio == 0.0f)
        return;
    for (Key& key : keys) {
        if (key.exactFrame == 0.0)
            key.exactFrame = static_cast<double>(key.frame);
        key.exactFrame = key.exactFrame * static_cast<double>(ratio);
        key.frame = SaturatingTruncate(key.exactFrame + 0.5);
    }
}

// One size check comes first, then the writes: value bits, keyed flag, reserved, key count, and 20
// bytes per key. Selection is not written.
template <class V> bool TKeyedParam<V>::Pack(std::uint8_t*& cursor, std::size_t& left) const {
    if (left < GetPackedSize())
        return false;
    packed::Write<std::uint32_t>(cursor, left, ToBits(value));
    packed::WriteFlag(cursor, left, keyed);
    packed::Write<std::uint32_t>(cursor, left, reserved);
    packed::Write<std::int32_t>(cursor, left, static_cast<std::int32_t>(keys.size()));
    for (const Key& key : keys) {
        packed::Write<std::int32_t>(cursor, left, key.frame);
        packed::Write<double>(cursor, left, key.exactFrame);
        packed::Write<std::uint32_t>(cursor, left, ToBits(key.value));
        packed::Write<std::int32_t>(cursor, left, key.interpolation);
    }
    return true;
}

// On failure, the fields read so far stay overwritten. A count of zero or less leaves no keys,
// while keyed keeps whatever was read.
template <class V> bool TKeyedParam<V>::Unpack(const std::uint8_t*& cursor, std::size_t& left) {
    std::uint32_t valueBits = 0;
    std::int32_t count = 0;
    if (!packed::Read(cursor, left, valueBits) || !packed::ReadFlag(cursor, left, keyed) ||
        !packed::Read(cursor, left, reserved) || !packed::Read(cursor, left, count))
        return false;
    value = FromBits<V>(valueBits);
    keys.clear();
    if (count <= 0)
        return true;
    // Nothing is reserved for keys whose bytes are not there.
    if (static_cast<std::size_t>(count) > left / kPackedKeySize)
        return false;
    keys.reserve(static_cast<std::size_t>(count));
    // These reads go unchecked because the count test ensures 20 bytes per key: with 50 bytes
    // left, a count of 3 exceeds 50 / 20 = 2 and was refused.
    for (std::int32_t i = 0; i < count; ++i) {
        Key key;
        std::uint32_t keyValueBits = 0;
        packed::Read(cursor, left, key.frame);
        packed::Read(cursor, left, key.exactFrame);
        packed::Read(cursor, left, keyValueBits);
        packed::Read(cursor, left, key.interpolation);
        key.value = FromBits<V>(keyValueBits);
        key.selected = false;
        keys.push_back(key);
    }
    return true;
}

template struct TKeyedParam<std::int32_t>;
template struct TKeyedParam<float>;
