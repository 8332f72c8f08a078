/*
 * Converts the words and numbers a user gives for render settings into plug-in values; on unknown
 * input both functions return false and leave the output untouched.
 */
#include "hostkit/RenderSettingsText.h"

#include "abi/IHvxRenderInfo.h"

namespace hostkit {
bool DivisorFlags(std::int32_t divisor, std::int32_t& flags) {
    const std::int32_t codes[][2] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}};
    for (const auto& [value, code] : codes)
        if (value == divisor) {
            // Example: divisor 4 has code 2, giving 2 << 12 = 8192.
            flags = code << 12;
            return true;
        }
    return false;
}

bool VideoTypeCode(const std::string& name, std::int32_t& code) {
    if (name == "progressive")
        code = kHvxProgressive;
    else if (name == "interlaced-even")
        code = kHvxInterlacedEvenFirst;
    else if (name == "interlaced-odd")
        code = kHvxInterlacedOddFirst;
    else
        return false;
    return true;
}
} // namespace hostkit
