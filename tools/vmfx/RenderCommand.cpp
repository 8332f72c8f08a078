#include "ContactSheet.h"
#include "InputSequence.h"
#include "Progress.h"
#include "RenderOptions.h"
#include "VideoEncode.h"

#include "abi/HvxIdentifiers.h"
#include "abi/IHvxPlugInVideoFilter.h"
#include "hostkit/FrameConvert.h"
#include "hostkit/Package.h"
#include "hostkit/PackageSource.h"
#include "hostkit/PlugInLoader.h"
#include "hostkit/Png.h"
#include "hostkit/RenderCallScope.h"
#include "hostkit/RenderInfo.h"
#include "hostkit/RenderSettingsText.h"
#include "hostkit/VideoFrame.h"
#include "model/VideoFilterParameter.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <semaphore>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace vmfx {
namespace {
bool Fail(const std::string& message) {
    std::fprintf(stderr, "vmfx: %s\n", message.c_str());
    return false;
}

int ExitWith(const std::string& message) {
    Fail(message);
    return 1;
}

// The package to hand to the plug-in, and a label for it.
bool LoadPackage(const RenderOptions& o, std::vector<std::uint8_t>& bytes, std::string& label) {
    std::string error;
    if (!hostkit::LoadPackage(o.preset, o.packageFile, bytes, label, error))
        return Fail(error + (o.packageFile.empty() ? " (see vmfx presets)" : ""));
    return true;
}

std::int32_t LastKeyOf(const std::vector<std::uint8_t>& bytes) {
    CVideoFilterParameter record;
    return record.Unpack(bytes.data(), bytes.size()) ? record.layers.LastKeyFrame() : 0;
}

std::string FramePath(const std::string& dir, std::int32_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", frame);
    return (fs::path(dir) / name).string();
}

bool CheckOutputsFree(const RenderOptions& o, std::int32_t first, std::int32_t last) {
    if (o.force)
        return true;
    std::error_code ec;
    for (std::int32_t f = first; f <= last; ++f)
        if (fs::exists(FramePath(o.outputDir, f), ec))
            return Fail(FramePath(o.outputDir, f) + " already exists (use --force to replace)");
    const std::string sheet = (fs::path(o.outputDir) / "contact_sheet.png").string();
    if (o.sheetStep > 0 && fs::exists(sheet, ec))
        return Fail(sheet + " already exists (use --force to replace)");
    if (!o.video.empty() && fs::exists(o.video, ec))
        return Fail(o.video + " already exists (use --force to replace)");
    return true;
}
} // namespace

int RunRender(const RenderOptions& o) {
    std::int32_t flags = 0, videoType = 0;
    if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384)
        return ExitWith("the frame size must be between 1 x 1 and 16384 x 16384");
    if (o.width % 2 != 0)
        return ExitWith("the frame width must be even (YUYV frames hold pixel pairs)");
    if (!hostkit::DivisorFlags(o.divisor, flags))
        return ExitWith("the resolution divisor must be 1, 2, 4, 8 or 16");
    if (!hostkit::VideoTypeCode(o.videoType, videoType))
        return ExitWith("video type must be progressive, interlaced-even or interlaced-odd");
    if (o.rateNumerator <= 0 || o.rateDenominator <= 0 || o.aspectNumerator <= 0 ||
        o.aspectDenominator <= 0)
        return ExitWith("frame rate and aspect need positive numbers");

    if (!o.video.empty() && !HaveFfmpeg())
        return ExitWith("--video needs ffmpeg, which is not installed (apt-get install ffmpeg)");

    std::vector<std::uint8_t> packageBytes;
    std::string packageLabel;
    if (!LoadPackage(o, packageBytes, packageLabel))
        return 1;
    if (o.safeColor && !hostkit::ApplySafeColor(packageBytes))
        std::fprintf(stderr, "vmfx: the package is damaged; Safe Color cannot be applied\n");

    const std::int32_t first = std::max(0, o.firstFrame);
    const std::int32_t last =
        o.lastFrame >= 0 ? o.lastFrame : std::max(first + 29, LastKeyOf(packageBytes) + 10);
    if (last < first)
        return ExitWith("the last frame comes before the first");

    InputSequence input;
    std::string error;
    if (!input.Open(o.input, o.width, o.height, error))
        return ExitWith(error);

    std::error_code ec;
    fs::create_directories(o.outputDir, ec);
    if (!fs::is_directory(o.outputDir, ec))
        return ExitWith("cannot create the output folder " + o.outputDir);
    if (!CheckOutputsFree(o, first, last))
        return 1;

    std::unique_ptr<tbb::global_control> threadLimit;
    if (o.threads > 0)
        threadLimit = std::make_unique<tbb::global_control>(
            tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(o.threads));

    hostkit::PlugInLoader loader;
    if (!loader.Load(o.plugInPath))
        return ExitWith("cannot load " + o.plugInPath + ": " + loader.Error());

    auto package = hostkit::Package::FromBytes(packageBytes);
    hostkit::PlugInLoader::Instance instance = loader.CreateInstance(package.Get());
    if (!instance.renderer)
        return ExitWith("the plug-in made no filter instance");
    if (Failed(instance.result))
        std::fprintf(stderr,
                     "vmfx: the package is damaged (0x%08X); the render uses the default record\n",
                     static_cast<unsigned>(instance.result));
    ComPtr<IHvxPlugInVideoFilter> filter;
    if (Failed(instance.renderer.As(hvx::IID_IHvxPlugInVideoFilter, filter)))
        return ExitWith("the filter instance has no render interface");

    auto info = hostkit::RenderInfo::Create(o.width, o.height, videoType);
    info->SetFrameRate(o.rateNumerator, o.rateDenominator);
    info->SetAspect(o.aspectNumerator, o.aspectDenominator);

    std::printf("Rendering %s on %s, frames %d to %d at %d x %d, %s\n", packageLabel.c_str(),
                input.Describe().c_str(), first, last, o.width, o.height, o.videoType.c_str());

    HvxRenderContext context = nullptr;
    if (Failed(filter->RenderBegin(info.Get(), 0, &context)))
        return ExitWith("RenderBegin failed");

    ContactSheet sheet(o.sheetStep, 320);
    std::mutex sheetMutex;
    tbb::task_group writers;
    // Frames in flight, the one being rendered and those waiting for their PNG, with their
    // buffers reused: the loop neither allocates (and page-faults) a frame's memory each time
    // nor lets a slow disk pile up memory.
    struct OutputSlot {
        ComPtr<hostkit::VideoFrame> frame;
        hostkit::RgbaImage rgba;
    };
    constexpr std::ptrdiff_t kSlotCount = 4;
    std::vector<OutputSlot> slots(kSlotCount);
    std::vector<OutputSlot*> freeSlots;
    for (OutputSlot& slot : slots)
        freeSlots.push_back(&slot);
    std::mutex slotMutex;
    std::counting_semaphore<kSlotCount> slotsFree(kSlotCount);
    const auto takeSlot = [&] {
        slotsFree.acquire();
        std::lock_guard lock(slotMutex);
        OutputSlot* slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    };
    const auto giveBack = [&](OutputSlot* slot) {
        {
            std::lock_guard lock(slotMutex);
            freeSlots.push_back(slot);
        }
        slotsFree.release();
    };
    std::atomic<bool> writeFailed{false};
    std::string writeError;
    std::mutex errorMutex;

    hostkit::RgbaImage picture;
    ComPtr<hostkit::VideoFrame> source;
    bool sourceLoaded = false;
    Progress progress(last - first + 1);
    double renderSeconds = 0;
    bool ok = true;
    const auto start = Clock::now();
    for (std::int32_t frame = first; frame <= last && ok && !writeFailed; ++frame) {
        if (!sourceLoaded || !input.IsStill()) {
            if (!input.Frame(frame - first, picture, error)) {
                ok = Fail(error);
                break;
            }
            source = hostkit::FrameFromRgba(picture, hostkit::AlphaMode::Straight);
            sourceLoaded = true;
        }
        OutputSlot* slot = takeSlot();
        if (slot->frame) // a reused frame starts as a new one does: transparent black
            slot->frame->Fill(16, 128, 128, 0);
        else
            slot->frame = hostkit::VideoFrame::Create(o.width, o.height);
        hostkit::VideoFrame* destination = slot->frame.Get();
        if (!source || !destination) {
            giveBack(slot);
            ok = Fail("out of memory for frames");
            break;
        }
        const auto renderStart = Clock::now();
        HRESULT hr;
        {
            hostkit::RenderCallScope call(info.Get());
            hr = filter->Render(source.Get(), destination, 0, 0, frame, {frame, 0}, flags, context);
        }
        renderSeconds += std::chrono::duration<double>(Clock::now() - renderStart).count();
        if (Failed(hr)) {
            giveBack(slot);
            ok = Fail("the plug-in failed to render frame " + std::to_string(frame) +
                      " (see the log " + std::string(std::getenv("TMPDIR") ? "$TMPDIR" : "/tmp") +
                      "/QRW_VantorelMotionFX.log)");
            break;
        }
        // Conversion and PNG compression run beside the next frame's render.
        writers.run([&, frame, slot] {
            struct SlotRelease {
                decltype(giveBack)& back;
                OutputSlot* slot;
                ~SlotRelease() { back(slot); }
            } release{giveBack, slot};
            hostkit::RgbaImage& out = slot->rgba;
            std::string e;
            if (!hostkit::FrameToRgba(slot->frame.Get(), hostkit::AlphaMode::Straight, out) ||
                !hostkit::WritePng(FramePath(o.outputDir, frame), out, e)) {
                std::lock_guard lock(errorMutex);
                writeError = e.empty() ? "cannot convert frame " + std::to_string(frame) : e;
                writeFailed = true;
                return;
            }
            if (sheet.Wants(frame - first)) {
                std::lock_guard lock(sheetMutex);
                sheet.Add(frame, out);
            }
        });
        progress.Update(frame - first + 1);
    }
    writers.wait();
    progress.Finish();
    filter->RenderEnd(context);
    if (writeFailed)
        ok = Fail(writeError);
    if (!ok)
        return 1;

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::int32_t frames = last - first + 1;
    std::printf("Frames:        %s ... %s\n", FramePath(o.outputDir, first).c_str(),
                FramePath(o.outputDir, last).c_str());
    if (o.sheetStep > 0) {
        const std::string sheetPath = (fs::path(o.outputDir) / "contact_sheet.png").string();
        if (!sheet.Write(sheetPath, error))
            return ExitWith(error);
        std::printf("Contact sheet: %s (every %d%s frame)\n", sheetPath.c_str(), o.sheetStep,
                    o.sheetStep == 1 ? "" : "th");
    }
    if (!o.video.empty()) {
        const std::string pattern = (fs::path(o.outputDir) / "frame_%04d.png").string();
        if (!EncodeVideo(pattern, first, o.rateNumerator, o.rateDenominator, o.video, error))
            return ExitWith(error);
        std::printf("Video:         %s\n", o.video.c_str());
    }
    std::printf("Rendered %d frames in %.2f s: %.1f frames per second (plug-in render calls "
                "alone: %.1f frames per second)\n",
                frames, seconds, frames / seconds,
                renderSeconds > 0 ? frames / renderSeconds : 0.0);
    return 0;
}
} // namespace vmfx
