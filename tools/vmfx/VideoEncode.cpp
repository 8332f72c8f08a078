#include "VideoEncode.h"

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace vmfx {
namespace {
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return {};
}
} // namespace

bool HaveFfmpeg() {
    return !FindOnPath("ffmpeg").empty();
}

bool EncodeVideo(const std::string& framePattern, int firstFrame, int rateNumerator,
                 int rateDenominator, const std::string& output, std::string& error) {
    const std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) {
        error = "ffmpeg is not installed (apt-get install ffmpeg)";
        return false;
    }
    const std::string extension = std::filesystem::path(output).extension().string();
    std::vector<std::string> args = {ffmpeg,
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-framerate",
                                     std::to_string(rateNumerator) + "/" +
                                         std::to_string(rateDenominator),
                                     "-start_number",
                                     std::to_string(firstFrame),
                                     "-i",
                                     framePattern};
    if (extension == ".mov") { // keeps alpha
        args.insert(args.end(), {"-c:v", "qtrle"});
    } else if (extension == ".webm") {
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p"});
    } else {
        args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    }
    // A name that starts with '-' must not read as an option.
    args.push_back(output.starts_with('-') ? "./" + output : output);

    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, ffmpeg.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        error = "cannot start ffmpeg";
        return false;
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg failed to write " + output;
        return false;
    }
    return true;
}
} // namespace vmfx
