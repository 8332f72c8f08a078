// Any byte string read as a package must leave a record that packs, reads back and compares
// the same, and evaluating it must stay defined.
#include "model/VideoFilterParameter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Touches the evaluation paths with the values the package brought.
void Evaluate(CVideoFilterParameter& record) {
    for (const auto& layer : record.layers.layers) {
        for (const auto& effect : layer->effects) {
            SParamLists lists;
            effect->GetAllPrm(lists);
            for (SIntParam* p : lists.Ints())
                for (double t : {0.0, 3.5, 1e9})
                    (void)p->ValueAt(t);
            for (SFloatParam* p : lists.Floats())
                for (double t : {0.0, 3.5, 1e9})
                    (void)p->ValueAt(t);
        }
    }
    (void)record.layers.LastKeyFrame();
    record.layers.SetTotalLength(30);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Log writes would dominate the run; point them at a folder that cannot exist.
    static const bool quiet = setenv("TMPDIR", "/nonexistent-vmfx-fuzz", 1) == 0;
    (void)quiet;

    CVideoFilterParameter first;
    const bool read = first.Unpack(data, size);
    // A failed read of a package holding both leading words leaves the default layer.
    if (!read && size >= 8)
        Check(first.layers.Size() == 1 && first.layers[0].effects.empty());

    std::vector<std::uint8_t> packed(first.GetPackedSize());
    Check(first.Pack(packed.data(), packed.size()));
    // A successful read consumes every byte, each of which is written back.
    if (read)
        Check(packed.size() == size);

    CVideoFilterParameter second;
    Check(second.Unpack(packed.data(), packed.size()));
    Check(first.IsSame(second));

    CVideoFilterParameter copy;
    first.CopyTo(copy);
    Check(copy.IsSame(first));

    Evaluate(first);
    std::vector<std::uint8_t> again(first.GetPackedSize());
    Check(first.Pack(again.data(), again.size()));
    return 0;
}
