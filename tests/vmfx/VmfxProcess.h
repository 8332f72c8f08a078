#pragma once
// Runs a built program (vmfx, the installer) as a child process and collects what it printed.
#include <string>
#include <vector>

#include <sys/types.h>

struct VmfxRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    long maxRssKilobytes = 0; // the child's peak resident memory
};

// A program started and not yet waited for, so a test can signal it while it runs.
class ChildProgram {
public:
    bool Start(const std::string& program, const std::vector<std::string>& args);
    pid_t Pid() const { return pid_; }
    VmfxRun Wait();
    ~ChildProgram();

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string outName_;
    std::string errName_;
};

VmfxRun RunProgram(const std::string& program, const std::vector<std::string>& args);
// The vmfx in the build's bin folder.
std::string VmfxPath();
VmfxRun RunVmfx(const std::vector<std::string>& args);
