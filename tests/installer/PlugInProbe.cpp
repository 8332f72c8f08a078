// A stand-in for an editor process: loads a plug-in module with nothing but the dynamic loader,
// says which CUDA runtime came with it, and calls into it. With --hold it then waits for a line
// on standard input and calls into the module once more, so a test can update the installed
// files in between.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
using StartupFn = int (*)(void*);
using ShutdownFn = int (*)();

int AddRuntimePath(dl_phdr_info* info, std::size_t, void* data) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "libcudart.so"))
        *static_cast<std::string*>(data) = info->dlpi_name;
    return 0;
}

// Startup refuses a missing host and Shutdown always answers 1: both run the module's code.
bool CallInto(StartupFn startup, ShutdownFn shutdown) {
    return startup(nullptr) == 0 && shutdown() == 1;
}
} // namespace

int main(int argc, char** argv) {
    const bool hold = argc == 3 && std::strcmp(argv[1], "--hold") == 0;
    if (argc != 2 && !hold) {
        std::fputs("usage: plugin_probe [--hold] <module>\n", stderr);
        return 2;
    }
    void* module = dlopen(argv[argc - 1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto startup = reinterpret_cast<StartupFn>(dlsym(module, "Startup"));
    auto shutdown = reinterpret_cast<ShutdownFn>(dlsym(module, "Shutdown"));
    if (!startup || !shutdown || !CallInto(startup, shutdown)) {
        std::fputs("exports missing or wrong\n", stderr);
        return 1;
    }
    std::string runtime;
    dl_iterate_phdr(AddRuntimePath, &runtime);
    std::printf("runtime=%s\n", runtime.empty() ? "none" : runtime.c_str());
    if (!hold)
        return 0;

    std::puts("ready");
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    if (!CallInto(startup, shutdown))
        return 1;
    std::puts("alive");
    return 0;
}
