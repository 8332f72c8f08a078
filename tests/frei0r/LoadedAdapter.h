/*
 * Opens the adapter shared library the way a frei0r host does and keeps one typed pointer per
 * frei0r entry point, so tests can drive the adapter as a host would. The constructor loads with
 * dlopen and binds each symbol with dlsym. Complete reports whether the library and every pointer
 * were found, and should be checked before calling through any of them. SetText and Render wrap
 * parameter setting and frame updates for an instance made with construct.
 */
#pragma once
// The adapter opened as a host opens it (dlopen) with its frei0r entry points.
#include "hostkit/RgbaImage.h"

extern "C" {
#include <frei0r.h>
}

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace frei0rtest {
struct LoadedAdapter {
    void* handle = nullptr;
    // decltype of each frei0r declaration gives a pointer with that function's exact signature, so
    // calls through it are type-checked against frei0r.h.
    decltype(&f0r_init) init = nullptr;
    decltype(&f0r_deinit) deinit = nullptr;
    decltype(&f0r_get_plugin_info) pluginInfo = nullptr;
    decltype(&f0r_get_param_info) paramInfo = nullptr;
    decltype(&f0r_construct) construct = nullptr;
    decltype(&f0r_destruct) destruct = nullptr;
    decltype(&f0r_set_param_value) setParam = nullptr;
    decltype(&f0r_get_param_value) getParam = nullptr;
    decltype(&f0r_update) update = nullptr;

    explicit LoadedAdapter(const std::filesystem::path& path) {
        // RTLD_NOW resolves all undefined symbols during dlopen, so an adapter with a missing
        // dependency fails here rather than at its first call. RTLD_LOCAL keeps its symbols out of
        // later symbol lookups.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        Bind(init, "f0r_init");
        Bind(deinit, "f0r_deinit");
        Bind(pluginInfo, "f0r_get_plugin_info");
        Bind(paramInfo, "f0r_get_param_info");
        Bind(construct, "f0r_construct");
        Bind(destruct, "f0r_destruct");
        Bind(setParam, "f0r_set_param_value");
        Bind(getParam, "f0r_get_param_value");
        Bind(update, "f0r_update");
    }
    template <class F> void Bind(F& f, const char* name) {
        // dlsym yields null for a name the library does not export; that null is left in the
        // pointer for Complete to catch.
        f = reinterpret_cast<F>(dlsym(handle, name));
    }
    bool Complete() const {
        return handle && init && deinit && pluginInfo && paramInfo && construct && destruct &&
               setParam && getParam && update;
    }
    // frei0r passes a string parameter as a pointer to a char pointer, hence &value. The text
    // belongs to the caller and only has to outlive the call.
    void SetText(f0r_instance_t instance, int index, const std::string& text) {
        const char* value = text.c_str();
        setParam(instance, &value, index);
    }
    // One frame through the instance.
    hostkit::RgbaImage Render(f0r_instance_t instance, double time, const hostkit::RgbaImage& in) {
        // The output has the input's size, so both buffers hold width*height packed 32-bit pixels,
        // as frei0r's update expects.
        hostkit::RgbaImage out(in.width, in.height);
        // The RGBA bytes are handed over as 32-bit words without reordering, so each pixel reaches
        // the adapter in its byte order in memory.
        update(instance, time, reinterpret_cast<const std::uint32_t*>(in.pixels.data()),
               reinterpret_cast<std::uint32_t*>(out.pixels.data()));
        return out;
    }
};
} // namespace frei0rtest
