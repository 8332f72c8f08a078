#pragma once
// Stacks one layer onto the layers below: destination = upper over lower, on the field view of
// the FieldMode. All three images have one size; the destination may be the upper or the lower
// image, but not both at once. On the CPU the blend runs on the calling thread.
#include "gpu/ImageBlock.h"

bool CAlphaBlend_AlphaBlend_NoRestrict(const SImageBlock& dst, const SImageBlock& upper,
                                       const SImageBlock& lower, int fieldMode, bool cpu);
