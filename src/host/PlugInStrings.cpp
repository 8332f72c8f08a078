#include "host/PlugInStrings.h"

#include "platform/Resources.h"
#include "platform/TextConvert.h"

#include <string>

namespace host {
namespace {
// Set when the library loads.
const std::u16string fixedName = u"Vantorel Motion FX";

struct CachedString {
    unsigned id;
    std::u16string text;
};

// Not locked: two first calls at once load the same text (as the original does); the
// caches are sized up front so a returned pointer never moves.
CachedString cache[] = {{platform::kIdsDisplayName, {}},
                        {platform::kIdsCategory, {}},
                        {platform::kIdsDescription, {}},
                        {platform::kIdsVendor, {}}};
const char16_t kEmpty[] = u"";
} // namespace

const char16_t* FixedPlugInName() {
    return fixedName.c_str();
}

const char16_t* ResourceString(unsigned id) {
    for (CachedString& entry : cache) {
        if (entry.id != id)
            continue;
        if (entry.text.empty())
            entry.text = platform::Utf8ToUtf16(platform::LoadStringResource(id));
        return entry.text.c_str();
    }
    return kEmpty;
}
} // namespace host
