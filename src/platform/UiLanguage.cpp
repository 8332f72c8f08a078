#include "platform/UiLanguage.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {
namespace {
// The first non-empty of LC_ALL, LC_MESSAGES, LANG, as the C library ranks them.
const char* LocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "";
}
} // namespace

std::uint16_t UserDefaultUILanguage() {
    const char* locale = LocaleName();
    if (std::strncmp(locale, "ja", 2) == 0)
        return 0x0400 | kLangJapanese; // Japanese (Japan)
    return 0x0400 | kLangEnglish;      // English (United States)
}

bool IsJapaneseUi() {
    return (UserDefaultUILanguage() & 0x3FF) == kLangJapanese;
}
} // namespace platform
