#pragma once
// Texts are UTF-8 inside and UTF-16 where they cross the plug-in ABI.
#include <string>
#include <string_view>

namespace platform {
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
} // namespace platform
