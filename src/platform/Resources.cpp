#include "platform/Resources.h"

#include <array>
#include <utility>

namespace platform {
namespace {
// The string table holds the description texts only in the language-neutral block.
constexpr std::array<std::pair<std::uint32_t, const char*>, 4> kNeutralStrings{{
    {kIdsDisplayName, "Vantorel Motion FX"},
    {kIdsCategory, "\\QRW\\"},
    {kIdsDescription, "Vantorel GPU motion effects"},
    {kIdsVendor, "Quarrow Works, Inc. / QRW"},
}};
} // namespace

std::string LoadStringResource(std::uint32_t id) {
    for (const auto& [key, text] : kNeutralStrings)
        if (key == id)
            return text;
    return {};
}
} // namespace platform
