/*
 * Returns the string as the pointer given when plain, otherwise read through it; null stays null.
 */
#include "StringParam.h"

namespace vmfx_frei0r {
const char* StringParam(const void* param, bool plain) {
    if (!param)
        return nullptr;
    return plain ? static_cast<const char*>(param) : *static_cast<const char* const*>(param);
}
} // namespace vmfx_frei0r
