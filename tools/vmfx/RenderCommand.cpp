/*
 * Runs a render from start to finish. It checks the options, loads the package (a file, a JSON
 * animation or a preset) and applies the --set values, opens the input, fixes the frame range and
 * checks the output folder. Next it loads the plug-in and brackets the frame loop with RenderBegin
 * and RenderEnd. Each frame is rendered into one of four reused slots; a TBB task then turns it
 * into a PNG and adds it to the contact sheet, or, with "-o -", the loop itself writes it to
 * stdout. An optional video encode and a summary follow. SIGINT and SIGTERM set gStop, which the
 * loop, the encoder and the final report all consult.
 */
#include "ContactSheet.h"
#include "InputSequence.h"
#include "OutputFolder.h"
#include "ParamSetting.h"
#include "PresetLookup.h"
#include "Progress.h"
#include "RenderOptions.h"
#include "RenderRange.h"
#include "VideoEncode.h"
#include "hostkit/AnimationJson.h"

#include "abi/HvxIdentifiers.h"
#include "abi/IHvxPlugInVideoFilter.h"
#include "hostkit/AtomicFile.h"
#include "hostkit/FrameConvert.h"
#include "hostkit/Package.h"
#include "hostkit/PackageFile.h"
#include "hostkit/PackageSource.h"
#include "hostkit/PlugInLoader.h"
#include "hostkit/Png.h"
#include "hostkit/RenderCallScope.h"
#include "hostkit/RenderInfo.h"
#include "hostkit/RenderSettingsText.h"
#include "hostkit/VideoFrame.h"
#include "model/PresetTable.h"
#include "model/VideoFilterParameter.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <semaphore>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace vmfx {
namespace {
// Returning false lets callers write "return Fail(...)" and "ok = Fail(...)".
bool Fail(const std::string& message) {
    std::fprintf(stderr, "vmfx: %s\n", message.c_str());
    return false;
}

int ExitWith(const std::string& message) {
    Fail(message);
    return 1;
}

// The package to hand to the plug-in, and a label for it. A package that does not read back
// fails the render unless the user accepts the default record.
bool LoadPackage(const RenderOptions& o, std::vector<std::uint8_t>& bytes, std::string& label) {
    std::string error;
    if (!o.packageFile.empty()) {
        if (!hostkit::ReadPackageFile(o.packageFile, bytes, error))
            return Fail(error);
        label = o.packageFile;
        // A JSON animation is turned into a package here. A conversion error fails the render
        // whatever --allow-defaults says.
        if (hostkit::IsAnimationJson(o.packageFile, bytes)) {
            std::vector<std::uint8_t> packed;
            if (!hostkit::PackageFromJson(std::string(bytes.begin(), bytes.end()), packed, error))
                return Fail(o.packageFile + ": " + error);
            bytes = std::move(packed);
            return true;
        }
        CVideoFilterParameter record;
        // The record is only unpacked to check it. With --allow-defaults the original bytes are
        // still handed on unchanged.
        if (!record.Unpack(bytes.data(), bytes.size())) {
            if (!o.allowDefaults)
                return Fail(o.packageFile + ": damaged package (vmfx package check says why); "
                                            "--allow-defaults renders it with the default record");
            std::fprintf(stderr, "vmfx: %s: damaged package; the render uses the default record\n",
                         o.packageFile.c_str());
        }
        return true;
    }
    std::int32_t id = -1;
    if (!FindPreset(o.preset, id, error))
        return Fail(error);
    const SPresetEntry* entry = GetPresetInfo(id);
    // FindPreset succeeded, so the entry exists and has data.
    bytes.assign(entry->data, entry->data + entry->size);
    label = "preset " + std::to_string(id) + " \"" + PresetName(id) + "\"";
    return true;
}

// Static values changed on the command line, applied to a copy of the package.
bool ApplySettings(const RenderOptions& o, std::vector<std::uint8_t>& bytes) {
    if (o.settings.empty())
        return true;
    CVideoFilterParameter record;
    // Settings have to be applied to the unpacked record, so a damaged package cannot take them
    // even when --allow-defaults would render it.
    if (!record.Unpack(bytes.data(), bytes.size()))
        return Fail("--set needs a package that reads back; this one is damaged");
    std::string error;
    // Settings apply in order, so a later one for the same parameter overrides an earlier one.
    // bytes is replaced only after every setting has succeeded.
    for (const std::string& setting : o.settings)
        if (!ApplyParamSetting(setting, record, error))
            return Fail(error);
    bytes.assign(record.GetPackedSize(), 0);
    return record.Pack(bytes.data(), bytes.size()) || Fail("the changed package cannot be packed");
}

// A damaged package counts as last key 0 for range resolution.
std::int64_t LastKeyOf(const std::vector<std::uint8_t>& bytes) {
    CVideoFilterParameter record;
    return record.Unpack(bytes.data(), bytes.size()) ? record.layers.LastKeyFrame() : 0;
}

// Existing outputs of this render's names: refused without --force.
bool CheckOutputsFree(const RenderOptions& o, const RenderOutputs& existing, std::int64_t first,
                      std::int64_t last) {
    if (o.force)
        return true;
    // Only frames inside the new range clash; older frames outside it are left alone here and
    // removed by RemoveStaleOutputs after a forced render succeeds.
    for (const RenderOutputs::Frame& f : existing.frames)
        if (f.number >= first && f.number <= last)
            return Fail(f.path + " already exists (use --force to replace)");
    if (o.sheetStep > 0 && !existing.contactSheet.empty())
        return Fail(existing.contactSheet + " already exists (use --force to replace)");
    std::error_code ec;
    if (!o.video.empty() && fs::exists(o.video, ec))
        return Fail(o.video + " already exists (use --force to replace)");
    return true;
}

// --force replaces the previous render completely: its frames outside the new range, its
// contact sheet when this render makes none, and the leftovers of interrupted writes go.
void RemoveStaleOutputs(const RenderOptions& o, const RenderOutputs& existing, std::int64_t first,
                        std::int64_t last) {
    // Removal errors land in ec and are ignored, so a file that cannot be deleted does not fail a
    // render that has already succeeded.
    std::error_code ec;
    for (const RenderOutputs::Frame& f : existing.frames)
        if (f.number < first || f.number > last)
            fs::remove(f.path, ec);
    if (o.sheetStep == 0 && !existing.contactSheet.empty())
        fs::remove(existing.contactSheet, ec);
    for (const std::string& path : existing.leftovers)
        fs::remove(path, ec);
}

// Set by SIGINT and SIGTERM: the frame in progress finishes, nothing new starts.
std::atomic<bool> gStop{false};

// The handler only stores to a lock-free atomic, which keeps it within what a signal handler may
// do. The loop notices the flag between frames.
extern "C" void OnStopSignal(int) {
    gStop = true;
}

void CatchStopSignals() {
    // The empty braces zero sa_flags, so the handler stays installed and another signal just sets
    // the flag again.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::string Written(const std::string& dir, std::int64_t first, std::int64_t count) {
    // For example, first 10 and count 3 give "3 frames written: " followed by FramePath(dir, 10) "
    // ... " FramePath(dir, 12).
    if (count <= 0)
        return "no frame was written";
    return std::to_string(count) + (count == 1 ? " frame" : " frames") +
           " written: " + FramePath(dir, first) +
           (count == 1 ? "" : " ... " + FramePath(dir, first + count - 1));
}
} // namespace

int RunRender(const RenderOptions& options) {
    // A copy is taken because the size, and the sheet step for stdout, are adjusted below.
    RenderOptions o = options;
    // "-o -": raw RGBA frames on stdout and nothing else there; the messages go to stderr.
    const bool toStdout = o.outputDir == "-";
    // When stdout carries frame bytes, every report has to go to stderr so the stream stays pure.
    std::FILE* const messages = toStdout ? stderr : stdout;
    if (toStdout) {
        if (!o.video.empty())
            return ExitWith("--video encodes the PNG frames on disk; it cannot be used with "
                            "--output -");
        // A contact sheet would need the frames on disk, so it is switched off when frames go to
        // stdout.
        o.sheetStep = 0;
    }
    std::int32_t flags = 0, videoType = 0;
    if (!hostkit::DivisorFlags(o.divisor, flags))
        return ExitWith("the resolution divisor must be 1, 2, 4, 8 or 16");
    if (!hostkit::VideoTypeCode(o.videoType, videoType))
        return ExitWith("video type must be progressive, interlaced-even or interlaced-odd");
    if (o.rateNumerator <= 0 || o.rateDenominator <= 0 || o.aspectNumerator <= 0 ||
        o.aspectDenominator <= 0)
        return ExitWith("frame rate and aspect need positive numbers");
    // Checked before any rendering so a long render does not end in a failure it could have
    // avoided.
    if (!o.video.empty() && !HaveFfmpeg())
        return ExitWith("--video needs ffmpeg, which is not installed (apt-get install ffmpeg)");

    std::vector<std::uint8_t> packageBytes;
    std::string packageLabel;
    if (!LoadPackage(o, packageBytes, packageLabel) || !ApplySettings(o, packageBytes))
        return 1;
    // Safe Color runs after --set, so it also covers the changed values. Its failure is only a
    // warning.
    if (o.safeColor && !hostkit::ApplySafeColor(packageBytes))
        std::fprintf(stderr, "vmfx: the package is damaged; Safe Color cannot be applied\n");

    InputSequence input;
    std::string error;
    if (!input.Open(o.input, o.startNumber, error))
        return ExitWith(error);
    std::int32_t naturalWidth = 0, naturalHeight = 0;
    if (!input.NaturalSize(naturalWidth, naturalHeight, error))
        return ExitWith(error);
    if (input.FromStdin() && o.width == 0)
        return ExitWith("--input - needs --size (raw frames carry no size)");
    // A width of 0 means no --size was given; the input's own size is used, or 1920 x 1080 when
    // the input has none.
    if (o.width == 0) {
        o.width = naturalWidth > 0 ? naturalWidth : 1920;
        o.height = naturalHeight > 0 ? naturalHeight : 1080;
    }
    if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384)
        return ExitWith("the frame size must be between 1 x 1 and 16384 x 16384");
    if (o.width % 2 != 0)
        return ExitWith("the frame width must be even (YUYV frames hold pixel pairs)");
    input.SetRenderSize(o.width, o.height);

    RangeRequest request;
    request.firstGiven = o.firstGiven;
    request.first = o.firstFrame;
    request.lastGiven = o.lastGiven;
    request.last = o.lastFrame;
    request.pictures = input.Pictures();
    request.open = input.FromStdin();
    // The package's last key gives the default length when neither the input nor the options fix
    // the range.
    request.lastKey = LastKeyOf(packageBytes);
    FrameRange range;
    if (!ResolveRange(request, range, error))
        return ExitWith(error);
    const std::int64_t first = range.first, last = range.last, frames = range.Count();

    std::error_code ec;
    RenderOutputs existing;
    if (!toStdout) {
        fs::create_directories(o.outputDir, ec);
        if (!fs::is_directory(o.outputDir, ec))
            return ExitWith("cannot create the output folder " + o.outputDir);
        // The old outputs are listed before rendering, so the forced cleanup afterwards knows
        // which files came from the earlier render.
        existing = ListRenderOutputs(o.outputDir);
        if (!CheckOutputsFree(o, existing, first, last))
            return 1;
    } else {
        // With SIGPIPE ignored, a reader that quits makes fwrite fail with EPIPE, which is
        // reported below instead of silently ending the process.
        signal(SIGPIPE, SIG_IGN); // a closed pipe is a write error with a message
    }

    // The global_control has to outlive all TBB work in this function, including the PNG writers.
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
    // The plug-in still returned an instance but reported a failure for this package; that is
    // accepted only with --allow-defaults.
    if (Failed(instance.result) && !o.allowDefaults)
        return ExitWith("the plug-in refused the package; --allow-defaults renders it with the "
                        "default record");
    ComPtr<IHvxPlugInVideoFilter> filter;
    if (Failed(instance.renderer.As(hvx::IID_IHvxPlugInVideoFilter, filter)))
        return ExitWith("the filter instance has no render interface");

    auto info = hostkit::RenderInfo::Create(o.width, o.height, videoType);
    info->SetFrameRate(o.rateNumerator, o.rateDenominator);
    info->SetAspect(o.aspectNumerator, o.aspectDenominator);

    // For example, 30000/1001 prints as "30000/1001" and 25/1 as "25".
    const std::string rate =
        std::to_string(o.rateNumerator) +
        (o.rateDenominator == 1 ? "" : "/" + std::to_string(o.rateDenominator));
    const std::string frameSpan =
        request.open && !o.lastGiven
            ? "frames from " + std::to_string(first) + " until the input ends"
            : "frames " + std::to_string(first) + " to " + std::to_string(last);
    std::fprintf(messages, "Rendering %s on %s, %s at %d x %d, %s fps, %s\n", packageLabel.c_str(),
                 input.Describe().c_str(), frameSpan.c_str(), o.width, o.height, rate.c_str(),
                 o.videoType.c_str());
    for (const std::string& note : range.notes)
        std::fprintf(messages, "Note: %s\n", note.c_str());

    // Installed just before the frame loop; until then a signal still ends the process the default
    // way.
    CatchStopSignals();
    HvxRenderContext context = nullptr;
    // Every path past this point reaches RenderEnd below, because the loop leaves by break and
    // never by return.
    if (Failed(filter->RenderBegin(info.Get(), 0, &context)))
        return ExitWith("RenderBegin failed");

    ContactSheet sheet(frames, o.sheetStep, 320, o.width, o.height);
    std::mutex sheetMutex;
    tbb::task_group writers;
    // Frames in flight, the one being rendered and those waiting for their PNG, with their
    // buffers reused: the loop neither allocates (and page-faults) a frame's memory each time
    // nor lets a slow disk pile up memory.
    struct OutputSlot {
        ComPtr<hostkit::VideoFrame> frame;
        hostkit::RgbaImage rgba;
    };
    // Four slots allow one frame to be rendered while up to three wait for their PNG writes, which
    // bounds the memory in use.
    constexpr std::ptrdiff_t kSlotCount = 4;
    std::vector<OutputSlot> slots(kSlotCount);
    std::vector<OutputSlot*> freeSlots;
    for (OutputSlot& slot : slots)
        freeSlots.push_back(&slot);
    std::mutex slotMutex;
    // The semaphore counts the free slots, and freeSlots holds them. A successful acquire
    // guarantees that the vector is not empty when the lock is taken.
    std::counting_semaphore<kSlotCount> slotsFree(kSlotCount);
    const auto takeSlot = [&] {
        if (!slotsFree.try_acquire()) {
            // With one thread (--threads 1, or a process confined to one CPU) no worker runs
            // the writers while this thread waits: run them here, then a slot is free.
            writers.wait();
            slotsFree.acquire();
        }
        std::lock_guard lock(slotMutex);
        OutputSlot* slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    };
    const auto giveBack = [&](OutputSlot* slot) {
        {
            // The slot goes back into the vector before release, so whoever the release wakes is
            // sure to find it there.
            std::lock_guard lock(slotMutex);
            freeSlots.push_back(slot);
        }
        slotsFree.release();
    };
    // The loop reads writeFailed without a lock; writeError is guarded by errorMutex and holds the
    // first failure only.
    std::atomic<bool> writeFailed{false};
    std::string writeError;
    std::mutex errorMutex;

    hostkit::RgbaImage picture;
    ComPtr<hostkit::VideoFrame> source;
    bool sourceLoaded = false;
    // A total of 0 tells Progress that the length is unknown, as when stdin runs until it ends.
    Progress progress(input.FromStdin() && !o.lastGiven ? 0 : frames, o.progress);
    double renderSeconds = 0;
    bool ok = true;
    std::int64_t started = 0; // frames handed to the writers, from first on
    const auto start = Clock::now();
    // A stop signal or a write failure lets the current iteration finish and keeps the next one
    // from starting.
    for (std::int64_t frame = first; frame <= last && ok && !writeFailed && !gStop; ++frame) {
        const std::int64_t index = frame - first;
        // A still input is loaded once, and its frame is shared by every render call that follows.
        if (!sourceLoaded || !input.IsStill()) {
            if (!input.Frame(index, picture, error)) {
                // Input that has simply ended, as stdin does, ends the range early without an
                // error, unless it ended before any frame.
                if (!input.Ended())
                    ok = Fail(error);
                else if (started == 0)
                    ok = Fail("stdin held no frame");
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
        // The slot is given back before breaking so that the semaphore count stays matched to
        // freeSlots.
        if (!source || !destination) {
            giveBack(slot);
            ok = Fail("out of memory for frames");
            break;
        }
        const std::int32_t frame32 = static_cast<std::int32_t>(frame);
        const auto renderStart = Clock::now();
        HRESULT hr;
        {
            hostkit::RenderCallScope call(info.Get());
            hr = filter->Render(source.Get(), destination, 0, 0, frame32, {frame32, 0}, flags,
                                context);
        }
        // Only the plug-in's own time is summed here, which gives the second rate in the summary.
        renderSeconds += std::chrono::duration<double>(Clock::now() - renderStart).count();
        if (Failed(hr)) {
            giveBack(slot);
            ok = Fail("the plug-in failed to render frame " + std::to_string(frame) +
                      " (see the log " + std::string(std::getenv("TMPDIR") ? "$TMPDIR" : "/tmp") +
                      "/QRW_VantorelMotionFX.log)");
            break;
        }
        // Writing on the loop thread keeps the frames in order on the stream. The flush after each
        // frame hands it to the reader straight away.
        if (toStdout) { // in order, on this thread
            const bool written =
                hostkit::FrameToRgba(destination, hostkit::AlphaMode::Straight, slot->rgba) &&
                std::fwrite(slot->rgba.pixels.data(), 1, slot->rgba.pixels.size(), stdout) ==
                    slot->rgba.pixels.size() &&
                std::fflush(stdout) == 0;
            giveBack(slot);
            if (!written) {
                ok = Fail(std::string("cannot write frames to stdout: ") + std::strerror(errno));
                break;
            }
            ++started;
            progress.Update(index + 1);
            continue;
        }
        // Conversion and PNG compression run beside the next frame's render.
        writers.run([&, frame, index, slot] {
            struct SlotRelease {
                decltype(giveBack)& back;
                OutputSlot* slot;
                // Running the release from a destructor gives the slot back on every way out of
                // the task, including the early return on failure.
                ~SlotRelease() { back(slot); }
            } release{giveBack, slot};
            hostkit::RgbaImage& out = slot->rgba;
            const std::string path = FramePath(o.outputDir, frame);
            std::string e;
            const bool written =
                hostkit::FrameToRgba(slot->frame.Get(), hostkit::AlphaMode::Straight, out) &&
                hostkit::WriteAtomically(
                    path,
                    [&](const std::string& temporary, std::string& why) {
                        if (hostkit::WritePng(temporary, out, why))
                            return true;
                        // The writer's message names the temporary file; the final path is put in
                        // its place so the user sees the name they expect.
                        if (const std::size_t at = why.find(temporary); at != std::string::npos)
                            why.replace(at, temporary.size(), path);
                        return false;
                    },
                    e);
            if (!written) {
                std::lock_guard lock(errorMutex);
                // Only the first failing task records its message; later failures just keep the
                // flag set.
                if (!writeFailed)
                    writeError = e.empty() ? "cannot convert frame " + std::to_string(frame) : e;
                writeFailed = true;
                return;
            }
            if (sheet.Wants(index)) {
                // Writer tasks run concurrently, so adding to the sheet is serialised.
                std::lock_guard lock(sheetMutex);
                sheet.Add(index, frame, out);
            }
        });
        ++started;
        progress.Update(index + 1);
    }
    // This wait has to come before Finish, RenderEnd and the return: the tasks still hold slots
    // and refer to locals of this function.
    writers.wait();
    progress.Finish();
    filter->RenderEnd(context);
    if (writeFailed)
        ok = Fail(writeError);
    if (!ok)
        return 1;
    // After an interrupt the frames already handed off are complete, but the sheet, the video and
    // the stale-file cleanup are all skipped.
    if (gStop) {
        std::fprintf(messages, "Interrupted: %s; no contact sheet or video was made\n",
                     toStdout ? (std::to_string(started) + " frames written to stdout").c_str()
                              : Written(o.outputDir, first, started).c_str());
        return kExitInterrupted;
    }
    // The old frames are removed only after a forced render has fully succeeded, so a failed run
    // leaves the previous output in place.
    if (o.force && !toStdout)
        RemoveStaleOutputs(o, existing, first, last);

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // started can be less than frames when stdin runs out, so the reports below use done.
    const std::int64_t done = started; // a pipe may end before the range does
    if (toStdout)
        std::fprintf(messages, "Frames:        %lld raw RGBA frames of %d x %d written to stdout\n",
                     static_cast<long long>(done), o.width, o.height);
    else
        std::fprintf(messages, "Frames:        %s ... %s\n", FramePath(o.outputDir, first).c_str(),
                     FramePath(o.outputDir, first + done - 1).c_str());
    if (o.sheetStep > 0) {
        const std::string sheetPath = (fs::path(o.outputDir) / kContactSheetName).string();
        if (!sheet.Write(sheetPath, error))
            return ExitWith(error);
        std::fprintf(messages, "Contact sheet: %s (every %lld%s frame)\n", sheetPath.c_str(),
                     static_cast<long long>(sheet.Step()), sheet.Step() == 1 ? "" : "th");
    }
    if (!o.video.empty()) {
        if (!VideoKeepsAlpha(o.video))
            std::fprintf(messages, "Note: %s drops alpha; .mov, .webm and .mkv keep it\n",
                         fs::path(o.video).extension().string().empty()
                             ? o.video.c_str()
                             : fs::path(o.video).extension().c_str());
        VideoRequest video;
        video.framePattern = (fs::path(o.outputDir) / "frame_%04d.png").string();
        video.firstFrame = first;
        // The encoder is given the full range count, frames, rather than done.
        video.frameCount = frames;
        video.rateNumerator = o.rateNumerator;
        video.rateDenominator = o.rateDenominator;
        video.videoType = o.videoType;
        video.output = o.video;
        video.progress = o.progress;
        // The encode is handed gStop as well, so a signal during encoding stops it too.
        switch (EncodeVideo(video, gStop, error)) {
        case EncodeResult::kDone:
            std::fprintf(messages, "Video:         %s\n", o.video.c_str());
            break;
        case EncodeResult::kFailed:
            return ExitWith(error);
        case EncodeResult::kInterrupted:
            std::fprintf(messages, "Interrupted: %s; the partial video was removed\n",
                         Written(o.outputDir, first, frames).c_str());
            return kExitInterrupted;
        }
    }
    // seconds covers the whole loop, PNG writes included, while renderSeconds covers only the
    // plug-in calls.
    std::fprintf(messages,
                 "Rendered %lld frame%s in %.2f s: %.1f frames per second (plug-in render calls "
                 "alone: %.1f frames per second)\n",
                 static_cast<long long>(done), done == 1 ? "" : "s", seconds, done / seconds,
                 renderSeconds > 0 ? done / renderSeconds : 0.0);
    return 0;
}
} // namespace vmfx
