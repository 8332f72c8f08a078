#include "AdapterLog.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace vmfx_frei0r {
void AdapterLog(const std::string& message) {
    // Bounded: past this many distinct messages something is badly wrong and more lines help
    // nobody.
    constexpr std::size_t kMaxMessages = 256;
    static std::mutex mutex;
    static std::set<std::string> written;
    std::lock_guard lock(mutex);
    if (written.size() >= kMaxMessages || !written.insert(message).second)
        return;
    std::fprintf(stderr, "vantorel_motion_fx: %s\n", message.c_str());
    std::fflush(stderr);
}
} // namespace vmfx_frei0r
