#pragma once
// Functions marked VMFX_HD compile for the GPU and the host alike: the GPU compiler sees
// __host__ __device__, the host compiler sees plain inline functions.
#if defined(__CUDACC__)
#define VMFX_HD __host__ __device__ __forceinline__
#define VMFX_GLOBAL __global__
#else
#define VMFX_HD inline __attribute__((always_inline))
#endif
