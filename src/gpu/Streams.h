#pragma once
// Stream-level primitives of a render job: flushes, two-dimensional copies and the launch rule
// for one-dimensional kernels. On the CPU path flushes do nothing and copies are row copies.
#include "gpu/DeviceApi.h"

#include <cstddef>

// Make the device start what is queued; not ready (34) counts as success. Never waits.
bool FlushK(bool cpu);
bool FlushHtoD(bool cpu);
bool FlushDtoH(bool cpu);

bool Memcpy2DAsync(void* dst, std::size_t dstPitch, const void* src, std::size_t srcPitch,
                   std::size_t bytesPerRow, std::size_t rows, gpu::MemcpyKind kind,
                   gpu::StreamHandle stream, bool cpu);

// Blocks of `threadsPerBlock` threads covering `pixels`; more than 512 threads per block fails.
bool GetBlockCount_fromPixelCount(int pixels, int threadsPerBlock, int* blockCount);
