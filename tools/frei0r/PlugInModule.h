#pragma once
// The one VantorelMotionFX.hvp of the process, loaded through the host kit at the first frame
// any instance renders (hosts construct and drop instances freely while they scan), and kept
// until the process ends: instances of any thread use it at once.
//
// Where it is looked for: beside the adapter as the host opened it, beside the adapter's real
// file when that was a link, then the path in the environment variable VANTOREL_MOTION_FX_HVP.
// The plug-in itself may be a link: it is opened by its real path, where its GPU runtime is.
#include "hostkit/PlugInLoader.h"

#include <mutex>
#include <string>

namespace vmfx_frei0r {
inline constexpr const char* kHvpPathVariable = "VANTOREL_MOTION_FX_HVP";

class PlugInModule {
public:
    // The loaded plug-in, or null with error set (the same error on every later call).
    static hostkit::PlugInLoader* Get(std::string& error);
    // Held while making filter instances, which the description object makes one at a time.
    static std::mutex& InstanceMutex();
    // The path that Get loads from; empty when neither place holds the plug-in.
    static std::string Locate();
};
} // namespace vmfx_frei0r
