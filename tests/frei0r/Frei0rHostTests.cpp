// The real hosts run the adapter from the build (FREI0R_PATH) over a small clip with alpha;
// every frame must equal what vmfx renders from the same clip and preset, within one step.
// A test whose host is not installed skips and says which package brings it.
#include "Frei0rTestSupport.h"
#include "VmfxProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using frei0rtest::FindProgram;

namespace {
class Frei0rHost : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("frei0r-host-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("FREI0R_PATH", frei0rtest::AdapterFolder().c_str(), 1);
        // A registry of this test's own, so that GStreamer scans the build's adapter.
        setenv("GST_REGISTRY", (dir_ / "gst-registry.bin").c_str(), 1);
        if (const char* tmp = std::getenv("TMPDIR"))
            previousTmp_ = tmp;
        setenv("TMPDIR", dir_.c_str(), 1);
        unsetenv("VANTOREL_MOTION_FX_HVP");
    }
    void TearDown() override {
        if (previousTmp_)
            setenv("TMPDIR", previousTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        if (!HasFailure())
            fs::remove_all(dir_);
    }

    // The clip in dir_/in, and vmfx's render of it in dir_/vmfx.
    void Prepare(int width, int height, const std::vector<std::string>& vmfxOptions) {
        width_ = width;
        height_ = height;
        ASSERT_TRUE(frei0rtest::WriteClip(dir_ / "in", width, height, kFrames));
        std::vector<std::string> args = {"render",
                                         "--input",
                                         (dir_ / "in/in_%04d.png").string(),
                                         "--size",
                                         std::to_string(width) + "x" + std::to_string(height),
                                         "--first",
                                         "0",
                                         "--last",
                                         std::to_string(kFrames - 1),
                                         "--sheet-step",
                                         "0",
                                         "-o",
                                         (dir_ / "vmfx").string()};
        args.insert(args.end(), vmfxOptions.begin(), vmfxOptions.end());
        const VmfxRun run = RunVmfx(args);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    }

    static std::string FrameName(const char* prefix, int frame) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%04d.png", prefix, frame);
        return name;
    }

    // The host's frames dir_/<host>/frame_0000.png ... against vmfx's.
    void ExpectFramesOfVmfx(const std::string& host) {
        int visible = 0;
        for (int f = 0; f < kFrames; ++f) {
            const std::string name = FrameName("frame", f);
            const frei0rtest::Difference d =
                frei0rtest::ComparePng(dir_ / host / name, dir_ / "vmfx" / name);
            ASSERT_TRUE(d.sameSize) << host << " frame " << f << " missing or of another size";
            EXPECT_LE(d.colour, 1) << host << " frame " << f;
            EXPECT_LE(d.alpha, 1) << host << " frame " << f;
            visible += d.visible;
        }
        EXPECT_GT(visible, 0) << "the renders show nothing: a weak comparison";
        // The effect did something: the last frame is not the clip's.
        const frei0rtest::Difference input =
            frei0rtest::ComparePng(dir_ / "vmfx" / FrameName("frame", kFrames - 1),
                                   dir_ / "in" / FrameName("in", kFrames - 1));
        EXPECT_TRUE(input.colour > 1 || input.alpha > 1) << "the preset left the clip as it was";
    }

    VmfxRun Run(const std::string& program, const std::vector<std::string>& args) {
        return RunProgram(FindProgram(program), args);
    }

    static constexpr int kFrames = 4;
    fs::path dir_;
    std::optional<std::string> previousTmp_;
    int width_ = 0;
    int height_ = 0;
};

#define SKIP_WITHOUT(program, package)                                                             \
    if (FindProgram(program).empty())                                                              \
    GTEST_SKIP() << program " is not installed (the Debian package " package                       \
                            ", installed by scripts/install-deps.sh)"

// ffmpeg: an image sequence through -vf frei0r, parameters in order separated by '|'.
struct FfmpegCase {
    const char* name;
    int width, height;
    int rate;
    const char* filters; // before the frei0r filter
    std::string params;  // filter_params, %P for the package file
    std::vector<std::string> vmfx;
};

void PrintTo(const FfmpegCase& c, std::ostream* out) {
    *out << c.name;
}

class Frei0rFfmpeg : public Frei0rHost, public ::testing::WithParamInterface<FfmpegCase> {};

TEST_P(Frei0rFfmpeg, RendersLikeVmfx) {
    SKIP_WITHOUT("ffmpeg", "ffmpeg");
    const FfmpegCase& c = GetParam();
    const std::string package = (dir_ / "wave.pck").string();
    const VmfxRun save = RunVmfx({"package", "save", "--preset", "18", package});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    std::vector<std::string> vmfx = c.vmfx;
    for (std::string& option : vmfx)
        if (option == "%P")
            option = package;
    Prepare(c.width, c.height, vmfx);
    if (HasFatalFailure())
        return;
    std::string params = c.params;
    if (const std::size_t at = params.find("%P"); at != std::string::npos)
        params.replace(at, 2, package);
    fs::create_directories(dir_ / "ffmpeg");
    const VmfxRun run = Run(
        "ffmpeg",
        {"-nostdin", "-loglevel", "error", "-framerate", std::to_string(c.rate), "-start_number",
         "0", "-i", (dir_ / "in/in_%04d.png").string(), "-vf",
         std::string(c.filters) + "frei0r=filter_name=vantorel_motion_fx:filter_params=" + params,
         "-pix_fmt", "rgba", "-start_number", "0", (dir_ / "ffmpeg/frame_%04d.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ExpectFramesOfVmfx("ffmpeg");
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Frei0rFfmpeg,
    ::testing::Values(
        // Times in milliseconds.
        FfmpegCase{"ShakeById", 64, 36, 30, "", "49", {"--preset", "49"}},
        // 720 wide behind a pixel-format change: ffmpeg repacks the rows and passes no time,
        // so the adapter counts frames; the rate parameter reaches the render information.
        FfmpegCase{"WaveByName720WideRepacked",
                   720,
                   8,
                   25,
                   "format=bgra,",
                   "Wave||n|25",
                   {"--preset", "Wave", "--rate", "25"}},
        FfmpegCase{"PackageFileWithSafeColor",
                   64,
                   36,
                   30,
                   "",
                   "5|%P|y",
                   {"--package", "%P", "--safe-color"}}),
    [](const auto& info) { return std::string(info.param.name); });

// melt: parameters by name; a profile gives the frame size and rate.
class Frei0rMelt : public Frei0rHost {
protected:
    VmfxRun Melt(const std::vector<std::string>& filterProperties,
                 const std::vector<std::string>& consumerProperties) {
        const fs::path profile = dir_ / "profile";
        std::ofstream(profile) << "description=test\nframe_rate_num=30\nframe_rate_den=1\n"
                               << "width=" << width_ << "\nheight=" << height_ << "\n"
                               << "progressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                               << "display_aspect_num=" << width_
                               << "\ndisplay_aspect_den=" << height_ << "\ncolorspace=709\n";
        std::vector<std::string> args = {"-profile", profile.string(),
                                         "-silent",  (dir_ / "in/in_%04d.png").string(),
                                         "in=0",     "out=" + std::to_string(kFrames - 1),
                                         "-filter",  "frei0r.vantorel_motion_fx"};
        args.insert(args.end(), filterProperties.begin(), filterProperties.end());
        args.insert(args.end(), {"-consumer", "avformat:" + (dir_ / "melt/frame_%04d.png").string(),
                                 "vcodec=png", "pix_fmt=rgba", "start_number=0"});
        args.insert(args.end(), consumerProperties.begin(), consumerProperties.end());
        // melt itself races its consumer's start: now and then, on a busy machine, it ends at
        // once without a frame, or waits for good, with or without any filter. Such a run is
        // made again; one that wrote frames is what it is.
        args.insert(args.begin(), {"--kill-after=5", "60", FindProgram("melt")});
        VmfxRun run;
        for (int attempt = 0; attempt < 3; ++attempt) {
            fs::remove_all(dir_ / "melt");
            fs::create_directories(dir_ / "melt");
            run = Run("timeout", args);
            const bool wroteFrames = !fs::is_empty(dir_ / "melt");
            if (wroteFrames || (run.exitCode != 0 && run.exitCode != 124))
                break;
        }
        return run;
    }
};

TEST_F(Frei0rMelt, RendersAPresetByNameLikeVmfx) {
    SKIP_WITHOUT("melt", "melt");
    Prepare(64, 36, {"--preset", "Wave"});
    if (HasFatalFailure())
        return;
    const VmfxRun run = Melt({"preset=Wave", "frame_rate=30"}, {"real_time=0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectFramesOfVmfx("melt");
}

// Two render threads: an instance each, every other frame each. Shake draws on no earlier
// frame, so the frames are those of one thread (effects with a history restart at each jump).
TEST_F(Frei0rMelt, RendersLikeVmfxOnTwoThreads) {
    SKIP_WITHOUT("melt", "melt");
    Prepare(64, 36, {"--preset", "49"});
    if (HasFatalFailure())
        return;
    const VmfxRun run = Melt({"preset=49"}, {"real_time=-2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectFramesOfVmfx("melt");
}

TEST_F(Frei0rMelt, SaysWhenItRendersInStrips) {
    SKIP_WITHOUT("melt", "melt");
    Prepare(64, 36, {"--preset", "49"});
    if (HasFatalFailure())
        return;
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "MLT cuts frames into one strip per processor: one processor, no strips";
    const VmfxRun run = Melt({"preset=49", "threads=0"}, {"real_time=0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("renders frames in horizontal strips"), std::string::npos) << run.err;
}

// gst-launch-1.0: the element frei0r-filter-vantorel-motion-fx, parameters as properties.
TEST_F(Frei0rHost, GStreamerRendersLikeVmfx) {
    SKIP_WITHOUT("gst-launch-1.0", "gstreamer1.0-tools");
    if (RunProgram(FindProgram("gst-inspect-1.0"), {"frei0r"}).exitCode != 0)
        GTEST_SKIP() << "GStreamer has no frei0r plugin (the Debian package "
                        "gstreamer1.0-plugins-bad, installed by scripts/install-deps.sh)";
    Prepare(64, 36, {"--preset", "49", "--rate", "30"});
    if (HasFatalFailure())
        return;
    fs::create_directories(dir_ / "gstreamer");
    const VmfxRun run =
        Run("gst-launch-1.0", {"-q",
                               "multifilesrc",
                               "location=" + (dir_ / "in/in_%04d.png").string(),
                               "index=0",
                               "stop-index=" + std::to_string(kFrames - 1),
                               "caps=image/png,framerate=30/1",
                               "!",
                               "pngdec",
                               "!",
                               "videoconvert",
                               "!",
                               "video/x-raw,format=RGBA",
                               "!",
                               "frei0r-filter-vantorel-motion-fx",
                               "preset=49",
                               "frame-rate=30",
                               "!",
                               "videoconvert",
                               "!",
                               "video/x-raw,format=RGBA",
                               "!",
                               "pngenc",
                               "!",
                               "multifilesink",
                               "location=" + (dir_ / "gstreamer/frame_%04d.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ExpectFramesOfVmfx("gstreamer");
}
} // namespace
