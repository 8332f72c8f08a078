#pragma once
// The 16-byte interface identifier of the plug-in ABI.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

struct GUID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::array<std::uint8_t, 8> data4;

    friend constexpr bool operator==(const GUID&, const GUID&) = default;

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, as identifiers are written.
    std::string ToString() const {
        char text[40];
        std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                      data1, data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4],
                      data4[5], data4[6], data4[7]);
        return text;
    }
};
static_assert(sizeof(GUID) == 16);

using REFIID = const GUID&;
