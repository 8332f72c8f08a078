#include "host/PlugInStrings.h"

#include "platform/Resources.h"
#include "platform/TextConvert.h"

#include <atomic>
#include <mutex>
#include <string>

namespace host {
namespace {
// Set when the library loads.
const std::u16string fixedName = u"Vantorel Motion FX";

// The editor may ask from several threads at once. A text is filled once, under the lock, and
// published only when complete; once published it never changes, so the pointer handed out
// stays valid until the library unloads.
struct CachedString {
    unsigned id;
    std::u16string text;
    std::atomic<const char16_t*> published{nullptr};
};

CachedString cache[] = {{platform::kIdsDisplayName, {}, {}},
                        {platform::kIdsCategory, {}, {}},
                        {platform::kIdsDescription, {}, {}},
                        {platform::kIdsVendor, {}, {}}};
std::mutex loadLock;
const char16_t kEmpty[] = u"";
} // namespace

const char16_t* FixedPlugInName() {
    return fixedName.c_str();
}

const char16_t* ResourceString(unsigned id) {
    for (CachedString& entry : cache) {
        if (entry.id != id)
            continue;
        if (const char16_t* text = entry.published.load(std::memory_order_acquire))
            return text;
        std::lock_guard<std::mutex> hold(loadLock);
        if (const char16_t* text = entry.published.load(std::memory_order_relaxed))
            return text;
        // A text that loads empty is not kept: the next call tries again.
        std::u16string loaded = platform::Utf8ToUtf16(platform::LoadStringResource(id));
        if (loaded.empty())
            return kEmpty;
        entry.text = std::move(loaded);
        entry.published.store(entry.text.c_str(), std::memory_order_release);
        return entry.text.c_str();
    }
    return kEmpty;
}
} // namespace host
