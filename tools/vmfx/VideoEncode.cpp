/*
 * Runs ffmpeg on the rendered PNG frames to make one video, choosing the codec from the output's
 * extension. EncodeVideo finds ffmpeg on PATH and reserves a unique temporary file beside the
 * output. It then starts ffmpeg with its standard output joined to a pipe, polling that pipe and
 * the child every 20 ms to feed progress and to notice a stop request. The temporary file becomes
 * the output only after ffmpeg exits with 0; every other ending removes it.
 */
#include "VideoEncode.h"

#include "Progress.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vmfx {
namespace {
// Returns the first PATH folder that holds a regular file of that name, or an empty string when
// PATH is unset or nothing matches. Errors on a folder are ignored through ec, and the execute
// permission is not checked.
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

// Only these three extensions count, compared case-sensitively, so ".MOV" does not match.
bool VideoKeepsAlpha(const std::string& output) {
    const std::string extension = std::filesystem::path(output).extension().string();
    return extension == ".mov" || extension == ".webm" || extension == ".mkv";
}

EncodeResult EncodeVideo(const VideoRequest& r, const std::atomic<bool>& stop, std::string& error) {
    const std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) {
        error = "ffmpeg is not installed (apt-get install ffmpeg)";
        return EncodeResult::kFailed;
    }
    const std::filesystem::path target(r.output);
    const std::string extension = target.extension().string();
    // For example, out/title.mov becomes out/.title.mov.vmfx-partial-XXXXXX.mov. The extension
    // stays last so ffmpeg picks the container from it. mkstemps is given the suffix length so it
    // replaces only the six X's.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() +
                                                     ".vmfx-partial-XXXXXX" + extension))
                                .string();
    const int fd = mkstemps(temporary.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        error = "cannot create a file beside " + r.output + ": " + std::strerror(errno);
        return EncodeResult::kFailed;
    }
    // Only the reserved name is needed: ffmpeg reopens it, and -y lets it overwrite the empty
    // file.
    close(fd);

    std::vector<std::string> args = {ffmpeg,
                                     "-hide_banner",
                                     "-nostdin",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-framerate",
                                     std::to_string(r.rateNumerator) + "/" +
                                         std::to_string(r.rateDenominator),
                                     "-start_number",
                                     std::to_string(r.firstFrame),
                                     "-i",
                                     r.framePattern,
                                     "-frames:v",
                                     std::to_string(r.frameCount)};
    // Any value other than "progressive" counts as interlaced, and only "interlaced-even" is top
    // field first.
    const bool interlaced = r.videoType != "progressive";
    const bool topFirst = r.videoType == "interlaced-even"; // row 0 is the top field
    if (extension == ".mov") {
        args.insert(args.end(), {"-c:v", "qtrle"});
    } else if (extension == ".webm") {
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p"});
    } else if (extension == ".mkv") {
        args.insert(args.end(), {"-c:v", "ffv1", "-pix_fmt", "yuva420p"});
    } else {
        // Every other extension, such as .mp4, goes to H.264 in 4:2:0 without alpha.
        args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
        if (interlaced)
            args.insert(args.end(),
                        {"-flags", "+ilme+ildct", "-x264opts", topFirst ? "tff=1" : "bff=1"});
    }
    if (interlaced)
        args.insert(args.end(), {"-field_order", topFirst ? "tt" : "bb"});
    // ffmpeg reports its progress as key=value lines on a pipe of ours.
    args.insert(args.end(), {"-nostats", "-progress", "pipe:1"});
    args.push_back(temporary);

    int progressPipe[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of ffmpeg except the write end's dup2 copy on its stdout,
    // which does not carry the flag.
    if (pipe2(progressPipe, O_CLOEXEC) != 0) {
        unlink(temporary.c_str());
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return EncodeResult::kFailed;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, progressPipe[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that, once ffmpeg exits, read sees end of file instead of
    // waiting for a writer.
    close(progressPipe[1]);
    // The read end is non-blocking, so the drain loop below returns when the pipe is empty and the
    // loop goes on to waitpid.
    fcntl(progressPipe[0], F_SETFL, O_NONBLOCK);
    if (spawned != 0) {
        close(progressPipe[0]);
        unlink(temporary.c_str());
        error = "cannot start ffmpeg";
        return EncodeResult::kFailed;
    }
    int status = 0;
    bool stopped = false;
    Progress progress(r.frameCount, r.progress, "frames encoded");
    std::string pending;
    for (;;) {
        char chunk[512];
        // Reads until the pipe is empty (-1 with EAGAIN) or closed (0).
        for (ssize_t n; (n = read(progressPipe[0], chunk, sizeof chunk)) > 0;)
            pending.append(chunk, std::size_t(n));
        // Only whole lines are parsed; a partial line stays in pending for the next round.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.starts_with("frame="))
                progress.Update(std::atoll(line.c_str() + 6));
        }
        // WNOHANG returns 0 while ffmpeg runs. An interrupted call is tried again, and any other
        // error ends the loop.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            break;
        // SIGTERM is sent once, and polling continues until ffmpeg has exited and been reaped,
        // before its file is removed.
        if (stop && !stopped) {
            kill(child, SIGTERM);
            stopped = true;
        }
        usleep(20000);
    }
    close(progressPipe[0]);
    // Reading stop again also catches a stop that arrived after ffmpeg finished, so that run still
    // counts as interrupted.
    if (stopped || stop) {
        unlink(temporary.c_str());
        return EncodeResult::kInterrupted;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        unlink(temporary.c_str());
        error = "ffmpeg failed to write " + r.output;
        return EncodeResult::kFailed;
    }
    // The rename replaces an existing output in one step; it only happens once ffmpeg has
    // succeeded.
    if (std::rename(temporary.c_str(), r.output.c_str()) != 0) {
        error = "cannot write " + r.output + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return EncodeResult::kFailed;
    }
    progress.Update(r.frameCount);
    progress.Finish();
    return EncodeResult::kDone;
}
} // namespace vmfx
