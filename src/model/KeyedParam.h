#pragma once
// An effect parameter: a static value or keys on the timeline, with its packed form.
#include "model/FieldTime.h"
#include "model/KeyFrame.h"
#include "model/UnsetValues.h"

#include <cstddef>
#include <cstdint>
#include <vector>

template <class V> struct TKeyedParam {
    using Value = V;
    using Key = SKeyFrame<V>;

    // Used when the parameter is not keyed.
    V value = UnsetValue<V>();
    bool keyed = false;
    // Carried through copies and packages, never interpreted.
    std::uint32_t reserved = 0;
    // In no guaranteed order; the operations below sort in place when they need order.
    std::vector<Key> keys;

    // Value at a time in frames (negative times count as 0). Sorts the keys.
    V ValueAt(double time);
    // Value for a render pass: frame, FieldMode (0, 1, 2) and video type (0, 1, 2).
    V ValueAtField(std::int32_t frame, std::int32_t fieldMode, std::int32_t videoType) {
        return ValueAt(FieldTime(frame, fieldMode, videoType));
    }
    // Any per-pass record with the fields frame, fieldMode and videoType.
    template <class TFrameParam> V ValueAtField(const TFrameParam& fp) {
        return ValueAtField(fp.frame, fp.fieldMode, fp.videoType);
    }

    // Adds, updates (remove false) or removes (remove true) the key at a frame; 1 or 0.
    int SetKeyAt(std::int32_t frame, V newValue, bool remove);
    // Deletes the selected keys; the value of the last one deleted, or the unset value.
    V RemoveSelectedKeys();
    void ClearKeySelection();
    // Frame of the latest key (0 when not keyed).
    std::int32_t LastKeyFrame();
    // Latest key position by exactFrame (0.0 when not keyed).
    double KeyEndPosition();
    void RescaleKeys(float ratio);

    // Stable sorts of the key array in place.
    void SortKeysByFrame();
    void SortKeysByExactFrame();

    std::size_t GetPackedSize() const { return kPackedHeaderSize + kPackedKeySize * keys.size(); }
    // Writes the parameter record; false when fewer bytes are left than its size.
    bool Pack(std::uint8_t*& cursor, std::size_t& left) const;
    // Replaces fields and keys with the record at the cursor; false on a short record.
    bool Unpack(const std::uint8_t*& cursor, std::size_t& left);

    // value, keyed, reserved and the key count.
    static constexpr std::size_t kPackedHeaderSize = 13;
};

extern template struct TKeyedParam<std::int32_t>;
extern template struct TKeyedParam<float>;

struct SIntParam : TKeyedParam<std::int32_t> {};
struct SFloatParam : TKeyedParam<float> {};
