// The built adapter loaded as a host loads it (dlopen) and driven through its frei0r entry
// points. The test process is no known host, so times are seconds.
#include "Frei0rTestSupport.h"
#include "LoadedAdapter.h"

#include "hostkit/AnimationJson.h"
#include "hostkit/PackageFile.h"
#include "hostkit/PackageSource.h"
#include "model/VideoFilterParameter.h"
#include "tests/support/LogFolder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using frei0rtest::AdapterPath;
using frei0rtest::ClipFrame;
using Adapter = frei0rtest::LoadedAdapter;

namespace {
// Parameter indices as published (checked by the first test).
constexpr int kPackage = 1;
// Index of the safe_color parameter, a frei0r bool that is read and written as a double.
constexpr int kSafeColor = 2;
// The length of one frame at 30 frames per second; the times below are multiples of it.
constexpr double kFrame = 1.0 / 30;

// RTLD_NOLOAD returns a handle only if the plug-in is already in the process, and never loads it;
// the dlclose gives back the reference that call added. VMFX_BIN_DIR must be set, and canonical
// throws if the file is absent.
bool PlugInLoaded() {
    const fs::path hvp =
        fs::canonical(fs::path(std::getenv("VMFX_BIN_DIR")) / "VantorelMotionFX.hvp");
    void* handle = dlopen(hvp.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(Frei0rModule, DescribesItselfAndConstructsWithoutLoadingThePlugIn) {
    Adapter a(AdapterPath());
    ASSERT_TRUE(a.Complete()) << dlerror();

    // MLT reads the descriptions without f0r_init.
    f0r_plugin_info_t info{};
    a.pluginInfo(&info);
    EXPECT_STREQ(info.name, "Vantorel Motion FX");
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
    // Seven parameters in the order listed below; kPackage and kSafeColor depend on this order.
    ASSERT_EQ(info.num_params, 7);
    const std::pair<const char*, int> params[] = {
        {"preset", F0R_PARAM_STRING},     {"package", F0R_PARAM_STRING},
        {"safe_color", F0R_PARAM_BOOL},   {"frame_rate", F0R_PARAM_STRING},
        {"video_type", F0R_PARAM_STRING}, {"divisor", F0R_PARAM_STRING},
        {"time_unit", F0R_PARAM_STRING}};
    for (int i = 0; i < 7; ++i) {
        f0r_param_info_t p{};
        a.paramInfo(&p, i);
        EXPECT_STREQ(p.name, params[i].first);
        EXPECT_EQ(p.type, params[i].second);
        EXPECT_NE(p.explanation, nullptr);
    }
    // Indices 7 and -1 lie outside the list, so paramInfo must leave the struct as it was, with
    // name still null.
    f0r_param_info_t untouched{};
    a.paramInfo(&untouched, 7);
    a.paramInfo(&untouched, -1);
    EXPECT_EQ(untouched.name, nullptr);

    // GStreamer initialises, constructs and drops instances while it scans.
    for (int round = 0; round < 3; ++round) {
        // init must return 1 on every round, including after a deinit.
        EXPECT_EQ(a.init(), 1);
        f0r_instance_t instance = a.construct(640, 480);
        ASSERT_NE(instance, nullptr);
        const char* preset = nullptr;
        a.getParam(instance, &preset, 0);
        // A fresh instance reports preset "5" and safe color 0 before any set call.
        EXPECT_STREQ(preset, "5");
        double safe = -1;
        a.getParam(instance, &safe, kSafeColor);
        EXPECT_EQ(safe, 0.0);
        a.SetText(instance, 0, "Wave");
        a.getParam(instance, &preset, 0);
        EXPECT_STREQ(preset, "Wave");
        a.destruct(instance);
        a.deinit();
    }
    // A zero width or a height of 20000 yields no instance.
    EXPECT_EQ(a.construct(0, 480), nullptr);
    EXPECT_EQ(a.construct(640, 20000), nullptr);
    // Nothing above, construction included, may have loaded the plug-in; the first frame rendered
    // below does.
    EXPECT_FALSE(PlugInLoaded());

    f0r_instance_t instance = a.construct(64, 36);
    const hostkit::RgbaImage in = ClipFrame(64, 36, 0);
    a.Render(instance, 3 * kFrame, in);
    EXPECT_TRUE(PlugInLoaded());
    a.destruct(instance);
}

TEST(Frei0rModule, MissingOrDamagedPackageLeavesFramesUnchangedWithOneLine) {
    testsupport::LogFolder log("frei0r-package");
    Adapter a(AdapterPath());
    ASSERT_TRUE(a.Complete());
    const std::string damaged = (log.Dir() / "damaged.pck").string();
    // Bytes that WritePackageFile stores but that the plug-in cannot read.
    const std::uint8_t junk[] = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::string error;
    ASSERT_TRUE(hostkit::WritePackageFile(damaged, junk, sizeof junk, true, error));

    const std::string badJson = (log.Dir() / "bad.json").string();
    // Well-formed JSON naming an effect "Sparkle", which the expected message must quote.
    const char unknownEffect[] = R"({"layers": [{"effects": [{"effect": "Sparkle"}]}]})";
    ASSERT_TRUE(hostkit::WritePackageFile(badJson,
                                          reinterpret_cast<const std::uint8_t*>(unknownEffect),
                                          sizeof unknownEffect - 1, true, error));

    struct Case {
        std::string package;
        const char* line;
    } const cases[] = {
        {(log.Dir() / "missing.pck").string(), "no such file; frames pass unchanged"},
        {damaged, "the plug-in cannot read it; frames pass unchanged"},
        {badJson, "Sparkle"},
    };
    for (const Case& c : cases) {
        f0r_instance_t instance = a.construct(64, 36);
        a.SetText(instance, kPackage, c.package);
        testing::internal::CaptureStderr();
        // Three frames, each through Render and again in place, make six calls on the same failing
        // package.
        for (int f = 0; f < 3; ++f) {
            const hostkit::RgbaImage in = ClipFrame(64, 36, f);
            EXPECT_EQ(a.Render(instance, f * kFrame, in).pixels, in.pixels) << c.package;
            // In place, as some hosts call it.
            hostkit::RgbaImage same = in;
            auto* pixels = reinterpret_cast<std::uint32_t*>(same.pixels.data());
            // The same pointer is passed as input and output, and the buffer must come back as it
            // was.
            a.update(instance, f * kFrame, pixels, pixels);
            EXPECT_EQ(same.pixels, in.pixels);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // The line begins with the adapter's name and the parameter, then quotes the path and the
        // cause.
        EXPECT_EQ(err.rfind("vantorel_motion_fx: package: ", 0), 0u) << err;
        // Six calls yet a single line, so each failure is reported once per instance and not once
        // per frame.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line only: " << err;
        EXPECT_NE(err.find(c.package), std::string::npos) << err;
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        a.destruct(instance);
    }
}

// An animation written as JSON renders as the package it describes.
TEST(Frei0rModule, JsonPackageRendersLikeThePresetItWasWrittenFrom) {
    testsupport::LogFolder log("frei0r-json");
    Adapter a(AdapterPath());
    ASSERT_TRUE(a.Complete());
    std::vector<std::uint8_t> bytes;
    std::string label, error;
    // Preset 49 as package bytes, unpacked into a record and written as JSON to a file for the
    // package parameter.
    ASSERT_TRUE(hostkit::LoadPackage("49", "", bytes, label, error)) << error;
    CVideoFilterParameter record;
    ASSERT_TRUE(record.Unpack(bytes.data(), bytes.size()));
    const std::string text = hostkit::RecordToJson(record);
    const std::string json = (log.Dir() / "shake.json").string();
    ASSERT_TRUE(hostkit::WritePackageFile(json, reinterpret_cast<const std::uint8_t*>(text.data()),
                                          text.size(), true, error))
        << error;

    const hostkit::RgbaImage in = ClipFrame(64, 36, 2);
    const auto render = [&](int index, const std::string& value) {
        f0r_instance_t instance = a.construct(64, 36);
        a.SetText(instance, index, value);
        hostkit::RgbaImage out = a.Render(instance, 4 * kFrame, in);
        a.destruct(instance);
        return out;
    };
    const hostkit::RgbaImage fromPreset = render(0, "49");
    EXPECT_NE(fromPreset.pixels, in.pixels);
    // Loading the JSON file must give, pixel for pixel, the frame the preset itself gives.
    EXPECT_EQ(render(kPackage, json).pixels, fromPreset.pixels);
}

TEST(Frei0rModule, ParametersChangeWhatTheNextFrameRenders) {
    testsupport::LogFolder log("frei0r-params");
    Adapter a(AdapterPath());
    ASSERT_TRUE(a.Complete());
    const hostkit::RgbaImage in = ClipFrame(64, 36, 2);

    // Each call renders frame 4 on a new instance, so its result depends only on the preset and
    // safe color given.
    const auto fresh = [&](const std::string& preset, bool safe) {
        f0r_instance_t instance = a.construct(64, 36);
        a.SetText(instance, 0, preset);
        double on = safe ? 1.0 : 0.0;
        a.setParam(instance, &on, kSafeColor);
        hostkit::RgbaImage out = a.Render(instance, 4 * kFrame, in);
        a.destruct(instance);
        return out;
    };
    const hostkit::RgbaImage shake = fresh("49", false);
    const hostkit::RgbaImage wave = fresh("Wave", false);
    const hostkit::RgbaImage waveSafe = fresh("Wave", true);
    // Each pair must differ, so each of these parameters visibly changes the output.
    EXPECT_NE(shake.pixels, in.pixels);
    EXPECT_NE(wave.pixels, shake.pixels);
    EXPECT_NE(waveSafe.pixels, wave.pixels);

    f0r_instance_t instance = a.construct(64, 36);
    a.SetText(instance, 0, "49");
    // One long-lived instance must match the fresh renders, so each set call takes effect by the
    // next frame.
    EXPECT_EQ(a.Render(instance, 4 * kFrame, in).pixels, shake.pixels);
    // MLT sets every parameter before every frame, changed or not.
    a.SetText(instance, 0, "49");
    EXPECT_EQ(a.Render(instance, 4 * kFrame, in).pixels, shake.pixels);
    a.SetText(instance, 0, "Wave");
    EXPECT_EQ(a.Render(instance, 4 * kFrame, in).pixels, wave.pixels);
    double on = 1.0;
    a.setParam(instance, &on, kSafeColor);
    EXPECT_EQ(a.Render(instance, 4 * kFrame, in).pixels, waveSafe.pixels);
    // An unusable value passes frames through until it is mended.
    testing::internal::CaptureStderr();
    a.SetText(instance, 0, "nonsense");
    EXPECT_EQ(a.Render(instance, 4 * kFrame, in).pixels, in.pixels);
    a.SetText(instance, 0, "Wave");
    // Safe color was set once and stays on across the bad and the mended preset, so the result is
    // waveSafe rather than wave.
    EXPECT_EQ(a.Render(instance, 4 * kFrame, in).pixels, waveSafe.pixels);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("preset: unknown preset \"nonsense\""),
              std::string::npos);
    a.destruct(instance);
}

TEST(Frei0rModule, OddWidthRendersAsTheEvenFrameWithItsLastColumnRepeated) {
    testsupport::LogFolder log("frei0r-odd");
    Adapter a(AdapterPath());
    ASSERT_TRUE(a.Complete());
    const hostkit::RgbaImage odd = ClipFrame(63, 36, 1);
    hostkit::RgbaImage even(64, 36);
    for (int y = 0; y < 36; ++y) {
        // The even frame copies each 63-pixel row and repeats pixel 62 in column 63.
        std::memcpy(even.Row(y), odd.Row(y), 63 * 4);
        std::memcpy(even.Pixel(63, y), odd.Pixel(62, y), 4);
    }
    const auto render = [&](const hostkit::RgbaImage& in) {
        f0r_instance_t instance = a.construct(in.width, in.height);
        a.SetText(instance, 0, "Shake");
        hostkit::RgbaImage out = a.Render(instance, 3 * kFrame, in);
        a.destruct(instance);
        return out;
    };
    const hostkit::RgbaImage oddOut = render(odd);
    const hostkit::RgbaImage evenOut = render(even);
    EXPECT_NE(oddOut.pixels, odd.pixels);
    for (int y = 0; y < 36; ++y)
        EXPECT_EQ(std::memcmp(oddOut.Row(y), evenOut.Row(y), 63 * 4), 0) << "row " << y;
}

TEST(Frei0rModule, InstancesOnSeveralThreadsRenderAtOnce) {
    testsupport::LogFolder log("frei0r-threads");
    Adapter a(AdapterPath());
    ASSERT_TRUE(a.Complete());
    // Three threads, each with its own instance, render the same four frames at once; every result
    // must equal the serial reference.
    constexpr int kFrames = 4, kThreads = 3;
    std::vector<hostkit::RgbaImage> clip;
    for (int f = 0; f < kFrames; ++f)
        clip.push_back(ClipFrame(64, 36, f));

    const auto renderClip = [&](std::vector<hostkit::RgbaImage>& out) {
        f0r_instance_t instance = a.construct(64, 36);
        // Preset "18" by number, the one "Wave" resolves to.
        a.SetText(instance, 0, "18");
        for (int f = 0; f < kFrames; ++f)
            out.push_back(a.Render(instance, f * kFrame, clip[f]));
        a.destruct(instance);
    };
    std::vector<hostkit::RgbaImage> reference;
    renderClip(reference);
    std::vector<std::vector<hostkit::RgbaImage>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { renderClip(results[t]); });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        for (int f = 0; f < kFrames; ++f)
            EXPECT_EQ(results[t][f].pixels, reference[f].pixels)
                << "thread " << t << " frame " << f;
}

TEST(Frei0rModule, HorizontalStripsAreReported) {
    testsupport::LogFolder log("frei0r-strips");
    Adapter a(AdapterPath());
    ASSERT_TRUE(a.Complete());
    // MLT's threads=0: one instance of the strip's height, called for each strip of a frame.
    const hostkit::RgbaImage frame = ClipFrame(64, 36, 0);
    hostkit::RgbaImage out(64, 36);
    // The instance is built at half the frame's height, 18 of 36 rows, as for two strips.
    f0r_instance_t instance = a.construct(64, 18);
    testing::internal::CaptureStderr();
    // A host that renders one frame again into other buffers cuts nothing.
    hostkit::RgbaImage other(64, 18);
    // Two calls at time 0.0 read rows 0 and 18 but write to out and to a separate buffer, and no
    // message may follow.
    a.update(instance, 0.0, reinterpret_cast<const std::uint32_t*>(frame.Row(0)),
             reinterpret_cast<std::uint32_t*>(out.Row(0)));
    a.update(instance, 0.0, reinterpret_cast<const std::uint32_t*>(frame.Row(18)),
             reinterpret_cast<std::uint32_t*>(other.pixels.data()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    // Now both halves of one frame, at one time, land in adjacent rows of out, and this must be
    // reported with the strip size.
    for (int strip = 0; strip < 2; ++strip)
        a.update(instance, kFrame, reinterpret_cast<const std::uint32_t*>(frame.Row(strip * 18)),
                 reinterpret_cast<std::uint32_t*>(out.Row(strip * 18)));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("renders frames in horizontal strips 64 x 18 (MLT: threads=0)"),
              std::string::npos)
        << err;
    a.destruct(instance);
}

// The adapter looks beside itself first, then in the environment.
class Frei0rModuleAlone : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy in a folder of its own has no VantorelMotionFX.hvp beside it, so only the
        // environment can lead to the plug-in.
        copy_ = log_.Dir() / "alone" / "vantorel_motion_fx.so";
        fs::create_directories(copy_.parent_path());
        fs::copy_file(AdapterPath(), copy_);
    }
    // Declared before copy_ and built before SetUp runs, so Dir() is ready for the copy.
    testsupport::LogFolder log_{"frei0r-alone"};
    fs::path copy_;
};

TEST_F(Frei0rModuleAlone, FindsThePlugInNamedByTheEnvironment) {
    // This variable stays set in the process; the tests after this one unset it before loading.
    setenv("VANTOREL_MOTION_FX_HVP",
           (fs::path(std::getenv("VMFX_BIN_DIR")) / "VantorelMotionFX.hvp").c_str(), 1);
    Adapter a(copy_);
    ASSERT_TRUE(a.Complete());
    f0r_instance_t instance = a.construct(64, 36);
    a.SetText(instance, 0, "Shake");
    const hostkit::RgbaImage in = ClipFrame(64, 36, 0);
    testing::internal::CaptureStderr();
    // A changed frame and an empty stderr show that the plug-in was found.
    EXPECT_NE(a.Render(instance, 3 * kFrame, in).pixels, in.pixels);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    a.destruct(instance);
}

TEST_F(Frei0rModuleAlone, ALinkedAdapterLooksBesideItsRealFile) {
    unsetenv("VANTOREL_MOTION_FX_HVP");
    const fs::path link = copy_.parent_path() / "linked.so";
    // The link sits beside the copy but points at the build's adapter, whose real folder is where
    // the plug-in is sought.
    fs::create_symlink(AdapterPath(), link);
    Adapter a(link);
    ASSERT_TRUE(a.Complete());
    f0r_instance_t instance = a.construct(64, 36);
    a.SetText(instance, 0, "Shake");
    const hostkit::RgbaImage in = ClipFrame(64, 36, 0);
    testing::internal::CaptureStderr();
    EXPECT_NE(a.Render(instance, 3 * kFrame, in).pixels, in.pixels);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    a.destruct(instance);
}

TEST_F(Frei0rModuleAlone, WithoutThePlugInFramesPassUnchanged) {
    unsetenv("VANTOREL_MOTION_FX_HVP");
    Adapter a(copy_);
    ASSERT_TRUE(a.Complete());
    const hostkit::RgbaImage in = ClipFrame(64, 36, 0);
    testing::internal::CaptureStderr();
    // Two instances are made, yet the message below must appear on one line only, so a missing
    // plug-in is reported once for the loaded adapter.
    for (int i = 0; i < 2; ++i) {
        f0r_instance_t instance = a.construct(64, 36);
        EXPECT_EQ(a.Render(instance, 3 * kFrame, in).pixels, in.pixels);
        a.destruct(instance);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // The message must name the folder searched, which is the copy's own, and the environment
    // variable.
    EXPECT_EQ(
        err.rfind("vantorel_motion_fx: cannot find VantorelMotionFX.hvp beside the adapter (" +
                      copy_.parent_path().string() + ") nor in $VANTOREL_MOTION_FX_HVP",
                  0),
        0u)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}
} // namespace
