// vmfx render as a user meets it: what the command line accepts, which frames a render
// covers and replaces, and what is left on disk when it is stopped or the disk fills.
#include "VmfxProcess.h"

#include "hostkit/Png.h"
#include "model/PresetTable.h"
#include "model/VideoFilterParameter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Each test gets an empty folder named by the process id, and TMPDIR points at it. Children
// spawned later inherit the environment, so files vmfx puts in its temporary folder land there and
// are checked and removed along with it.
class VmfxRender : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vmfx-rules-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("TMPDIR", dir_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Alpha rises from 0 at x = 0 to 255 at x = w - 1, so w must be at least 2. Green is x * 4,
    // which stays below 256 for the 40-pixel pictures used here.
    void WritePicture(const std::string& path, int w, int h) const {
        hostkit::RgbaImage image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = image.Pixel(x, y);
                p[0] = 250;
                p[1] = static_cast<std::uint8_t>(x * 4);
                p[2] = 40;
                p[3] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            }
        std::string error;
        ASSERT_TRUE(hostkit::WritePng(path, image, error)) << error;
    }

    // Frame numbers of the frame files in a folder, and whether every one reads as a picture.
    std::vector<int> FramesIn(const std::string& dir, bool& allReadable) const {
        std::vector<int> numbers;
        // An empty folder yields no numbers and leaves allReadable true.
        allReadable = true;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            // A partial file such as ".frame_0007.png.vmfx-partial-abc123" starts with a dot, so
            // this prefix check skips it.
            if (!name.starts_with("frame_") || !name.ends_with(".png"))
                continue;
            // stoi reads the digits after "frame_" and stops at ".png", so "frame_0005.png" gives
            // 5.
            numbers.push_back(std::stoi(name.substr(6)));
            hostkit::RgbaImage image;
            std::string error;
            // Once one picture fails to read, the && skips reading the rest, since the flag is
            // already false.
            allReadable = allReadable && hostkit::ReadPng(entry.path().string(), image, error);
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // Matches the "vmfx-partial" marker anywhere in a file name.
    static bool HasPartialFiles(const std::string& dir) {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find("vmfx-partial") != std::string::npos)
                return true;
        return false;
    }

    fs::path dir_;
};

// Polls every 20 ms until the file exists or the limit has passed.
bool WaitForFile(const std::string& path, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Waits for a child, killing it when it has not finished in time (a hang fails, not blocks).
VmfxRun WaitAtMost(ChildProgram& child, std::chrono::seconds limit, bool& finished) {
    const auto end = std::chrono::steady_clock::now() + limit;
    finished = true;
    for (;;) {
        siginfo_t info{};
        // WNOWAIT leaves an ended child unreaped, so Wait's wait4 can still collect its status and
        // peak memory. With WNOHANG a running child returns 0 and leaves si_pid 0; an error from
        // waitid also ends the loop.
        if (waitid(P_PID, id_t(child.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0)
            break; // ended, to be reaped by Wait
        if (std::chrono::steady_clock::now() > end) {
            finished = false;
            // The killed child is reaped by Wait below and reports exit code 137.
            kill(child.Pid(), SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return child.Wait();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Exit code 105 is for values that do not read (size, rate), 109 for an unknown command or option,
// 106 for an unknown package subcommand and 1 for the other refusals. Each case also checks a
// fragment of the message.
TEST_F(VmfxRender, CommandLineRulesAndExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message; // in stdout or stderr
    } cases[] = {
        {{"render", "--size", "1280X720"}, 105, "\"1280X720\" is not a size"},
        {{"render", "--size", "720p"}, 105, "is not a size"},
        {{"render", "--size", "1280x720junk"}, 105, "is not a size"},
        {{"render", "--size", "64x36x5"}, 105, "is not a size"},
        {{"render", "--rate", "25fps"}, 105, "is not a frame rate"},
        {{"render", "--last", "-3"}, 1, "--last must be a frame number"},
        {{"render", "--first", "-1"}, 1, "--first must be a frame number"},
        {{"render", "--first", "5", "--last", "4"}, 1, "the range is empty"},
        {{"render", "--first", "2147483648"}, 1, "--first must be a frame number"},
        {{"render", "--preset", "Wav"}, 1, "did you mean \"Wave\""},
        {{"render", "--preset", "99"}, 1, "unknown preset \"99\""},
        {{"rendr"}, 109, "did you mean \"render\""},
        {{"package", "chek", "x.pck"}, 106, "did you mean \"check\""},
        {{"render", "--no-such-option"}, 109, "not expected"},
        {{"package", "save", "--preset", "Glw 1", "x.pck"}, 1, "did you mean \"Glow 1\""},
        {{"render", "-i", "-"}, 1, "--input - needs --size"},
        {{"render", "-i", "-", "-s", "32x18", "-o", "-"}, 1, "stdin held no frame"},
        {{"render", "-o", "-", "--video", "x.mp4"}, 1, "cannot be used with --output -"},
    };
    for (const Case& c : cases) {
        const VmfxRun run = RunVmfx(c.args);
        // The first and last argument identify the failing case in the output.
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.args.back() << "\n" << run.err;
        // The message may go to either stream, so both are searched together.
        EXPECT_TRUE(Contains(run.out + run.err, c.message)) << c.message << "\n" << run.err;
    }
    // Names work wherever presets are asked for; --help documents the exit codes.
    VmfxRun run = RunVmfx({"package", "save", "--preset", "glow 1", Path("glow.pck")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Wrote preset 12 \"Glow 1\"")) << run.out;
    run = RunVmfx({"render", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.out, "130 interrupted")) << run.out;
    EXPECT_TRUE(Contains(run.out, "105 a value out of range")) << run.out;
}

// Size and range come from the input; the rate is an exact fraction; Qt keeps its hands off
// vmfx's own options.
TEST_F(VmfxRender, InputSetsSizeAndRange) {
    WritePicture(Path("still.png"), 40, 20);
    for (int i = 3; i < 8; ++i)
        WritePicture(Path("seq_" + std::to_string(i) + ".png"), 40, 20);
    const std::string plugIn = std::string(std::getenv("VMFX_BIN_DIR")) + "/VantorelMotionFX.hvp";

    // A still picture at preset 45 covers frames 0 to 35 (36 frames) at the picture's 40 x 20, and
    // "29.97" is shown as the exact 30000/1001.
    VmfxRun run = RunVmfx({"render", "--input", Path("still.png"), "--rate", "29.97", "--preset",
                           "45", "--sheet-step", "0", "-o", Path("still"), "--plugin", plugIn});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "frames 0 to 35 at 40 x 20, 30000/1001 fps")) << run.out;
    // vmfx must take --plugin itself, so no complaint about it may reach stderr.
    EXPECT_FALSE(Contains(run.err, "plugin")) << run.err;
    bool readable = false;
    EXPECT_EQ(FramesIn(Path("still"), readable).size(), 36u);

    // seq_3 to seq_7 are five pictures found from --start-number 3. They give frames 0 to 4 with
    // nothing held or left out, hence no note.
    run = RunVmfx({"render", "--input", Path("seq_%d.png"), "--start-number", "3", "--sheet-step",
                   "0", "-o", Path("seq")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "(5 pictures), frames 0 to 4 at 40 x 20")) << run.out;
    EXPECT_FALSE(Contains(run.out, "Note:")) << run.out;

    // --last 7 asks for frames 0 to 7, which is 8 frames for 5 pictures, so the last picture is
    // held 8 - 5 = 3 frames.
    run = RunVmfx({"render", "--input", Path("seq_%d.png"), "--start-number", "3", "--last", "7",
                   "--sheet-step", "0", "-o", Path("held")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Note: the input has 5 pictures for 8 frames: its last picture "
                                  "is held for 3 frames"))
        << run.out;

    // Frame numbers never overflow: the largest one renders once and the render stops.
    run = RunVmfx({"render", "--input", Path("still.png"), "--first", "2147483647", "--last",
                   "2147483647", "-o", Path("end")});
    // 2147483647 is the int32 maximum; exactly that one frame must be written.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FramesIn(Path("end"), readable), std::vector<int>{2147483647});
    EXPECT_TRUE(Contains(run.out, "Rendered 1 frame in")) << run.out;
}

// Short options as in other media tools, --version, and progress lines when stderr is a log
// rather than a terminal (the closing line keeps its figures).
TEST_F(VmfxRender, ShortOptionsVersionAndPlainProgress) {
    VmfxRun run = RunVmfx({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.starts_with("vmfx ")) << run.out;

    WritePicture(Path("still.png"), 40, 20);
    // -s 20x10 contradicts the 40 x 20 picture, so the render is refused with exit code 1.
    run = RunVmfx({"render", "-i", Path("still.png"), "-s", "20x10", "-r", "25", "--last", "3",
                   "-o", Path("out")});
    EXPECT_EQ(run.exitCode, 1); // the picture is not 20 x 10
    EXPECT_TRUE(Contains(run.err, "the render is 20 x 10")) << run.err;
    // Without -s the size comes from the picture. --last 3 gives frames 0 to 3, reported as 4/4.
    run =
        RunVmfx({"render", "-i", Path("still.png"), "-r", "25", "--last", "3", "-o", Path("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "at 40 x 20, 25 fps")) << run.out;
    // stderr is a file here, not a terminal, so progress arrives as plain lines; the last one
    // keeps the count, the percentage and the total time.
    EXPECT_TRUE(Contains(run.err, "vmfx: 4/4 frames (100%), ")) << run.err;
    EXPECT_TRUE(Contains(run.err, " in all")) << run.err;

    // --progress none removes the progress lines entirely.
    run = RunVmfx({"render", "-i", Path("still.png"), "--last", "3", "-y", "--progress", "none",
                   "-o", Path("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Contains(run.err, "frames (")) << run.err;
}

// Moves one key of preset 1 to frame 1000000000 and saves the result as a package, so the default
// range would end there. vmfx must refuse it, naming the key frame and --last, then accept the
// same package once --last 2 bounds the render.
TEST_F(VmfxRender, PackageKeyedFarOutNeedsLast) {
    CVideoFilterParameter record;
    const SPresetEntry* entry = GetPresetInfo(1);
    ASSERT_TRUE(record.Unpack(entry->data, entry->size));
    bool moved = false;
    for (auto& layer : record.layers.layers)
        for (auto& effect : layer->effects) {
            SParamMembers rows;
            effect->GetRows(rows);
            for (const SParamMember& m : rows.All())
                if (!moved && m.floatParam && !m.floatParam->keys.empty()) {
                    m.floatParam->keys.back().frame = 1000000000;
                    moved = true;
                }
        }
    ASSERT_TRUE(moved);
    // GetPackedSize sizes the buffer that Pack fills.
    std::vector<std::uint8_t> bytes(record.GetPackedSize());
    ASSERT_TRUE(record.Pack(bytes.data(), bytes.size()));
    std::ofstream(Path("far.pck"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    VmfxRun run =
        RunVmfx({"render", "--package", Path("far.pck"), "--size", "32x18", "-o", Path("far")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "last key is at frame 1000000000")) << run.err;
    EXPECT_TRUE(Contains(run.err, "--last")) << run.err;
    run = RunVmfx({"render", "--package", Path("far.pck"), "--size", "32x18", "--last", "2", "-o",
                   Path("far")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(VmfxRender, DamagedPackageFailsUnlessDefaultsAllowed) {
    // The length argument keeps the embedded zero bytes, where a plain C string would end.
    std::ofstream(Path("bad.pck"), std::ios::binary) << std::string("\x01\x00\x01\x00garbage", 11);
    VmfxRun run = RunVmfx({"render", "--package", Path("bad.pck"), "--size", "32x18", "--last", "1",
                           "-o", Path("o")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "damaged package")) << run.err;
    EXPECT_TRUE(Contains(run.err, "--allow-defaults")) << run.err;
    // A refused package must leave no frame behind.
    EXPECT_FALSE(fs::exists(Path("o/frame_0000.png")));

    run = RunVmfx({"render", "--package", Path("bad.pck"), "--allow-defaults", "--size", "32x18",
                   "--last", "1", "-o", Path("o")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // --allow-defaults renders despite the damage and says so on stderr.
    EXPECT_TRUE(Contains(run.err, "uses the default record")) << run.err;

    // check says why in a sentence; the log lines only with --verbose.
    struct Case {
        std::string bytes;
        const char* why;
    } cases[] = {
        {std::string("\x01\x00", 2), "too short to hold a package header"},
        {std::string("\x07\x00\x00\x09\x00\x00\x00\x00", 8), "format version 0x09000007"},
        {std::string("\x01\x00\x01\x00garbage", 11), "is cut short"},
    };
    // Each damaged file gets a one-sentence reason from package check, without the internal " NG"
    // log lines.
    for (const Case& c : cases) {
        std::ofstream(Path("c.pck"), std::ios::binary) << c.bytes;
        run = RunVmfx({"package", "check", Path("c.pck")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.out, c.why)) << run.out;
        EXPECT_FALSE(Contains(run.out, " NG")) << run.out;
    }
    // --verbose adds those log lines back.
    run = RunVmfx({"package", "check", "--verbose", Path("bad.pck")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.out, "@VFPrm:UnPack NG")) << run.out;
}

// --force replaces the previous render: its frames beyond the new range and its contact
// sheet go, other files stay, and the video holds exactly this render's frames.
TEST_F(VmfxRender, ForceRemovesStaleFramesOfThePreviousRender) {
    // The first render writes frames 0 to 12 into out. A text file and a .jpg, which are not frame
    // names, are then added as user files.
    VmfxRun run = RunVmfx({"render", "--size", "32x18", "--last", "12", "-o", Path("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ofstream(Path("out/notes.txt")) << "mine";
    std::ofstream(Path("out/frame_0030.jpg")) << "mine";

    // The forced render of frames 2 to 5 must remove frames 0, 1 and 6 to 12 and any contact
    // sheet, since --sheet-step 0 writes none. The user files must stay.
    run = RunVmfx({"render", "--size", "32x18", "--first", "2", "--last", "5", "--sheet-step", "0",
                   "--force", "-o", Path("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    bool readable = false;
    EXPECT_EQ(FramesIn(Path("out"), readable), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_TRUE(readable);
    EXPECT_FALSE(fs::exists(Path("out/contact_sheet.png")));
    EXPECT_TRUE(fs::exists(Path("out/notes.txt")));
    EXPECT_TRUE(fs::exists(Path("out/frame_0030.jpg")));

    // Without ffmpeg and ffprobe the video half is skipped; the checks above have already run by
    // then.
    if (system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    // A render of frames 0 to 20 is replaced by one of frames 0 to 5. The video must hold exactly
    // those 6 frames, not the 21 that were on disk before.
    run = RunVmfx({"render", "--size", "32x18", "--last", "20", "--sheet-step", "0", "--force",
                   "-o", Path("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = RunVmfx({"render", "--size", "32x18", "--last", "5", "--sheet-step", "0", "--force",
                   "--video", Path("clip.mp4"), "-o", Path("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Note: .mp4 drops alpha; .mov, .webm and .mkv keep it"))
        << run.out;
    // ffprobe decodes the first video stream and counts the frames it actually holds.
    const VmfxRun probe =
        RunProgram("/usr/bin/ffprobe",
                   {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_frames", "-of", "csv=p=0", Path("clip.mp4")});
    EXPECT_EQ(probe.out, "6\n") << probe.err;
}

// Interlaced renders are encoded interlaced with their field order (4:2:0 interlaced needs a
// height divisible by 4); .mkv keeps alpha.
TEST_F(VmfxRender, VideoKeepsFieldOrderAndAlpha) {
    if (system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    // Each render is 32 x 20, a height divisible by 4. ffprobe prints pixel format and field
    // order: tt for the even type, bb for the odd type, and alpha-carrying yuva420p for the
    // progressive .mkv.
    struct Case {
        const char* videoType;
        const char* file;
        const char* expected; // pix_fmt,field_order as ffprobe prints them
    } cases[] = {
        {"interlaced-even", "even.mp4", "yuv420p,tt"},
        {"interlaced-odd", "odd.mp4", "yuv420p,bb"},
        {"progressive", "alpha.mkv", "yuva420p,progressive"},
    };
    for (const Case& c : cases) {
        // Each video gets its own frame folder next to it.
        const VmfxRun run = RunVmfx({"render", "--size", "32x20", "--last", "3", "--sheet-step",
                                     "0", "--video-type", c.videoType, "--video", Path(c.file),
                                     "-o", Path(c.file) + ".d"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const VmfxRun probe = RunProgram(
            "/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "stream=pix_fmt,field_order", "-of", "csv=p=0", Path(c.file)});
        EXPECT_EQ(probe.out, std::string(c.expected) + "\n") << c.file << probe.err;
    }
}

// Raw frames through pipes: ffmpeg decodes the clip into vmfx, vmfx renders into ffmpeg, and
// the frames are those of the same render through PNG folders.
TEST_F(VmfxRender, PipesCarryTheSameFramesAsFolders) {
    if (system("command -v ffmpeg >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    fs::create_directories(Path("clip"));
    for (int i = 0; i < 5; ++i)
        WritePicture(Path("clip/c_000" + std::to_string(i) + ".png"), 40, 20);
    // The reference is the same five pictures rendered at preset 45 into a PNG folder.
    VmfxRun run = RunVmfx({"render", "-i", Path("clip/c_%04d.png"), "--preset", "45",
                           "--sheet-step", "0", "-o", Path("png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    fs::create_directories(Path("piped"));
    // The first ffmpeg sends raw RGBA to vmfx, which needs -s because raw input carries no size.
    // vmfx writes raw frames to stdout, and the second ffmpeg turns them into PNGs numbered from
    // 0.
    const std::string pipeline =
        "ffmpeg -v error -i '" + Path("clip/c_%04d.png") + "' -f rawvideo -pix_fmt rgba - | '" +
        VmfxPath() +
        "' render -i - -s 40x20 --preset 45 -o - | ffmpeg -v error -f rawvideo -pix_fmt rgba "
        "-s 40x20 -r 30 -i - -start_number 0 '" +
        Path("piped/frame_%04d.png") + "'";
    // The shell's exit code is that of the last command in the pipeline.
    run = RunProgram("/bin/sh", {"-c", pipeline});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "5 raw RGBA frames of 40 x 20 written to stdout")) << run.err;
    bool readable = false;
    ASSERT_EQ(FramesIn(Path("piped"), readable), (std::vector<int>{0, 1, 2, 3, 4}));
    for (int i = 0; i < 5; ++i) {
        hostkit::RgbaImage piped, png;
        std::string error;
        // The name is built for single-digit indices, which covers 0 to 4.
        const std::string name = "frame_000" + std::to_string(i) + ".png";
        ASSERT_TRUE(hostkit::ReadPng(Path("piped/" + name), piped, error)) << error;
        ASSERT_TRUE(hostkit::ReadPng(Path("png/" + name), png, error)) << error;
        // Piped and folder pixels must match exactly.
        EXPECT_EQ(piped.pixels, png.pixels) << name;
    }
}

// Ctrl-C and SIGTERM: the frame in progress finishes, nothing half-written stays, no video is
// made, a line says what was written, and the exit code is 130.
TEST_F(VmfxRender, StopSignalKeepsFinishedFramesAndExits130) {
    const bool haveFfmpeg = system("command -v ffmpeg >/dev/null") == 0;
    // Each signal gets its own output folder. --last 100000 keeps the render running long enough
    // to be stopped.
    for (int signal : {SIGINT, SIGTERM}) {
        const std::string out = Path("stop" + std::to_string(signal));
        std::vector<std::string> args = {"render", "--size", "64x36", "--last",
                                         "100000", "-o",     out};
        if (haveFfmpeg)
            args.insert(args.end(), {"--video", out + ".mp4"});
        ChildProgram child;
        ASSERT_TRUE(child.Start(VmfxPath(), args));
        // The signal is sent only once frame_0005.png exists, so at least frames 0 to 5 are
        // expected afterwards.
        ASSERT_TRUE(WaitForFile(out + "/frame_0005.png", std::chrono::seconds(60)));
        kill(child.Pid(), signal);
        bool finished = false;
        // A render that ignores the signal is killed after 60 s, which fails the test instead of
        // hanging it.
        const VmfxRun run = WaitAtMost(child, std::chrono::seconds(60), finished);
        ASSERT_TRUE(finished);
        EXPECT_EQ(run.exitCode, 130) << run.err;
        EXPECT_TRUE(Contains(run.out, "Interrupted: ")) << run.out;
        EXPECT_TRUE(Contains(run.out, "frames written: ")) << run.out;
        bool readable = false;
        const std::vector<int> frames = FramesIn(out, readable);
        EXPECT_TRUE(readable);
        ASSERT_GE(frames.size(), 6u);
        // With sorted distinct numbers starting at 0, the last number plus one equals the count
        // only when no frame is missing: frames 0 to 6 give 6 + 1 = 7 files.
        EXPECT_EQ(frames.back() + 1, int(frames.size())); // no gap
        EXPECT_FALSE(HasPartialFiles(out));
        // No video may be made, and no partial file may remain in the output folder or in TMPDIR,
        // which is dir_.
        EXPECT_FALSE(fs::exists(out + ".mp4"));
        EXPECT_FALSE(HasPartialFiles(dir_.string()));
    }
}

// One thread, or one CPU, never deadlocks the writers of the frames against the render loop.
TEST_F(VmfxRender, OneThreadAndOneCpuFinish) {
    // --last 15 means 16 frames, as the output line checks.
    const std::vector<std::string> render = {"render", "--size", "32x18", "--last", "15"};
    struct Case {
        std::string program;
        std::vector<std::string> args;
    } cases[] = {
        {VmfxPath(), {"--threads", "1", "-o", Path("t1")}},
        {"/usr/bin/taskset", {"-c", "0", VmfxPath(), "-o", Path("cpu1")}},
    };
    for (Case& c : cases) {
        // A case whose program is absent, such as a missing taskset, is skipped.
        if (!fs::exists(c.program))
            continue;
        std::vector<std::string> args = c.args;
        // The render arguments go right after the program for vmfx. For taskset they go after
        // "-c", "0" and the vmfx path (index 3), giving taskset -c 0 vmfx render ... -o cpu1.
        const auto at = c.program == VmfxPath() ? args.begin() : args.begin() + 3;
        args.insert(at, render.begin(), render.end());
        ChildProgram child;
        ASSERT_TRUE(child.Start(c.program, args));
        bool finished = false;
        const VmfxRun run = WaitAtMost(child, std::chrono::seconds(60), finished);
        ASSERT_TRUE(finished) << c.program << " did not finish";
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, "Rendered 16 frames")) << run.out;
    }
}

// A full disk: the error names the cause, every frame on disk is whole, and a --force render
// onto the full disk leaves the good frames as they were.
TEST_F(VmfxRender, FullDiskLeavesOnlyWholeFrames) {
    // Mounting a filesystem needs root; without it the test is skipped.
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small filesystem needs root";
    const std::string disk = Path("disk");
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=96k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Unmount detaches the 96 KB tmpfs when the test body leaves this scope, including through a
    // failed ASSERT, before TearDown removes the folder.
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};

    // 201 frames of 160 x 90 are asked for on the small disk, and the render must fail with the
    // system's message for a full disk.
    VmfxRun run = RunVmfx(
        {"render", "--size", "160x90", "--last", "200", "--sheet-step", "0", "-o", disk + "/out"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "No space left on device")) << run.err;
    bool readable = false;
    const std::vector<int> frames = FramesIn(disk + "/out", readable);
    EXPECT_TRUE(readable);
    ASSERT_FALSE(frames.empty());
    // Some but not all of the 201 frames may be present, and each must read as a picture.
    EXPECT_LT(frames.size(), 201u);
    EXPECT_FALSE(HasPartialFiles(disk + "/out"));

    // The forced rerun onto the full disk must also fail, but must keep at least the frames
    // already there.
    run = RunVmfx({"render", "--size", "160x90", "--last", "200", "--sheet-step", "0", "--force",
                   "-o", disk + "/out"});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<int> after = FramesIn(disk + "/out", readable);
    EXPECT_TRUE(readable);
    EXPECT_GE(after.size(), frames.size());
    EXPECT_FALSE(HasPartialFiles(disk + "/out"));
}

// The contact sheet keeps a bounded number of tiles, so a long render needs no more memory
// than a short one. Logged: the two peaks.
TEST_F(VmfxRender, LongRenderMemoryStaysFlat) {
    // Renders with --sheet-step 1 and returns the child's peak resident memory as reported by
    // wait4.
    const auto peak = [&](const char* last, const char* out) {
        const VmfxRun run = RunVmfx(
            {"render", "--size", "160x90", "--last", last, "--sheet-step", "1", "-o", Path(out)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.maxRssKilobytes;
    };
    const long shortRun = peak("59", "short");
    const long longRun = peak("599", "long");
    std::printf("peak memory: 60 frames %ld KB, 600 frames %ld KB\n", shortRun, longRun);
    // Ten times as many frames may add less than 6 MB (6 * 1024 KB) to peak memory.
    EXPECT_LT(longRun - shortRun, 6 * 1024);
}
} // namespace
