#pragma once
// The user's interface language, read each time a text is chosen.
#include <cstdint>

namespace platform {
inline constexpr std::uint16_t kLangJapanese = 0x11;
inline constexpr std::uint16_t kLangEnglish = 0x09;

// Language identifier whose low 10 bits are the primary language.
std::uint16_t UserDefaultUILanguage();
// True when the primary language is Japanese (0x11).
bool IsJapaneseUi();
} // namespace platform
