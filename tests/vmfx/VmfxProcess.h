#pragma once
// Runs the built vmfx as a child process and collects what it printed.
#include <string>
#include <vector>

struct VmfxRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

VmfxRun RunVmfx(const std::vector<std::string>& args);
