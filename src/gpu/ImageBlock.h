#pragma once
// One image block of a render job: device memory on the GPU path, ordinary memory on the CPU
// path. Width and height are in pixels, the pitch in bytes.
#include <cstdint>

struct SImageBlock {
    int inOrdinaryMemory = 0;
    std::uint8_t* data = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return data == nullptr; }
};
