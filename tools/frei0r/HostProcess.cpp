/*
 * Detects the host by looking up symbols already loaded in the process with dlsym on RTLD_DEFAULT,
 * trying MLT, then GStreamer, then ffmpeg, and keeps the answer in a function-local static
 * initialised once even under concurrent first calls.
 */
#include "HostProcess.h"

#include <dlfcn.h>

namespace vmfx_frei0r {
namespace {
bool HasSymbol(const char* name) {
    return dlsym(RTLD_DEFAULT, name) != nullptr;
}

HostKind Detect() {
    if (HasSymbol("mlt_factory_init"))
        return HostKind::Mlt;
    if (HasSymbol("gst_init"))
        return HostKind::GStreamer;
    if (HasSymbol("avfilter_version"))
        return HostKind::Ffmpeg;
    return HostKind::Unknown;
}
} // namespace

HostKind CurrentHost() {
    static const HostKind host = Detect();
    return host;
}

const char* HostName(HostKind host) {
    switch (host) {
    case HostKind::Ffmpeg:
        return "ffmpeg";
    case HostKind::Mlt:
        return "MLT";
    case HostKind::GStreamer:
        return "GStreamer";
    case HostKind::Unknown:
        break;
    }
    return "an unknown host";
}
} // namespace vmfx_frei0r
