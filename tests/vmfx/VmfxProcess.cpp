/*
 * Starts programs as child processes with posix_spawn, with stdout and stderr going to temporary
 * files and stdin read from /dev/null. It then waits for each child and returns its exit code,
 * both outputs and its peak memory. ChildProgram::Start must come before Wait. Wait reaps the
 * child, closes, reads and deletes the files, and the destructor kills and reaps a child still
 * running, so a failed test leaves no process behind. RunProgram and RunVmfx start and wait in one
 * call.
 */
#include "VmfxProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
} // namespace

std::string VmfxPath() {
    // VMFX_BIN_DIR must be set in the test environment; the result is "<dir>/vmfx".
    return std::string(std::getenv("VMFX_BIN_DIR")) + "/vmfx";
}

VmfxRun RunVmfx(const std::vector<std::string>& args) {
    return RunProgram(VmfxPath(), args);
}

VmfxRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
    ChildProgram child;
    // A failed start returns a default VmfxRun, whose exitCode is -1.
    if (!child.Start(program, args))
        return {};
    return child.Wait();
}

bool ChildProgram::Start(const std::string& program, const std::vector<std::string>& args) {
    // mkstemp replaces the XXXXXX in place, so the arrays must be writable. Their final names are
    // kept so Wait can read and unlink the files.
    char outName[] = "/tmp/vmfx-out-XXXXXX";
    char errName[] = "/tmp/vmfx-err-XXXXXX";
    outFd_ = mkstemp(outName);
    errFd_ = mkstemp(errName);
    outName_ = outName;
    errName_ = errName;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd_, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd_, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // argv[0] is the program path. The strings in all must outlive the spawn, because argv points
    // into them.
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn does not search PATH, so program must be a path to the file.
    const bool started =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        pid_ = -1;
    return started;
}

VmfxRun ChildProgram::Wait() {
    VmfxRun run;
    if (pid_ > 0) {
        int status = 0;
        rusage usage{};
        wait4(pid_, &status, 0, &usage);
        // A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL (9)
        // gives 137.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // On Linux ru_maxrss is in kilobytes.
        run.maxRssKilobytes = usage.ru_maxrss;
        pid_ = -1;
    }
    close(outFd_);
    close(errFd_);
    outFd_ = errFd_ = -1;
    run.out = Slurp(outName_);
    run.err = Slurp(errName_);
    unlink(outName_.c_str());
    unlink(errName_.c_str());
    return run;
}

ChildProgram::~ChildProgram() {
    // A test that stops before Wait still kills and reaps its child here.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
}
