#pragma once
// Runs a built program (vmfx, the installer) as a child process and collects what it printed.
#include <string>
#include <vector>

struct VmfxRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

VmfxRun RunProgram(const std::string& program, const std::vector<std::string>& args);
// The vmfx in the build's bin folder.
VmfxRun RunVmfx(const std::vector<std::string>& args);
