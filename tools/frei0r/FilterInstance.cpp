/*
 * Runs one frei0r instance on the plug-in. The setters store parameter texts under the mutex and
 * mark changed_; the next Update calls Prepare, which rebuilds the plug-in instance and render job
 * only when the resolved settings differ. Each frame is copied into an RGBA picture, converted to
 * a video frame, rendered, converted back and copied out. Any failure copies the input unchanged,
 * and a Broken instance retries only after a parameter changes.
 */
#include "FilterInstance.h"

#include "AdapterLog.h"
#include "HostProcess.h"
#include "PlugInModule.h"

#include "hostkit/FrameConvert.h"
#include "hostkit/Package.h"
#include "hostkit/RenderInfo.h"

#include <cstdlib>
#include <cstring>

namespace vmfx_frei0r {
namespace {
constexpr const char* kUnchanged = "; frames pass unchanged";

TimeUnit UnitFor(TimeUnitChoice choice) {
    switch (choice) {
    case TimeUnitChoice::Seconds:
        return TimeUnit::Seconds;
    case TimeUnitChoice::Milliseconds:
        return TimeUnit::Milliseconds;
    case TimeUnitChoice::Auto:
        break;
    }
    // ffmpeg's frei0r filter is the one host that passes milliseconds.
    return CurrentHost() == HostKind::Ffmpeg ? TimeUnit::Milliseconds : TimeUnit::Seconds;
}
} // namespace

FilterInstance::FilterInstance(std::uint32_t width, std::uint32_t height)
    : width_(static_cast<std::int32_t>(width)), height_(static_cast<std::int32_t>(height)),
      renderWidth_(width_ + (width_ & 1)) {}

FilterInstance::~FilterInstance() {
    EndJob();
}

void FilterInstance::SetBool(int index, double value) {
    std::lock_guard lock(mutex_);
    // frei0r passes bools as doubles; 0.5 or more counts as true.
    const std::string text = value >= 0.5 ? "1" : "0";
    if (values_.text[index] != text) {
        values_.text[index] = text;
        changed_ = true;
    }
}

void FilterInstance::SetText(int index, const char* text) {
    std::lock_guard lock(mutex_);
    // MLT sets every parameter before every frame: compare before copying.
    const char* value = text ? text : "";
    if (values_.text[index] != value) {
        values_.text[index] = value;
        changed_ = true;
    }
}

// Accepts index 0, then 1, and so on; the first mismatch, or passing the last index, sets the
// counter to -1 for good, so sets of 0, 1, 3 return true, true, false.
bool FilterInstance::TakeConstructionSet(int index) {
    std::lock_guard lock(mutex_);
    if (constructionSets_ < 0 || index != constructionSets_) {
        constructionSets_ = -1;
        return false;
    }
    constructionSets_ = constructionSets_ + 1 < kParamCount ? constructionSets_ + 1 : -1;
    return true;
}

double FilterInstance::GetBool(int index) {
    std::lock_guard lock(mutex_);
    return values_.text[index] == "1" ? 1.0 : 0.0;
}

const char* FilterInstance::GetText(int index) {
    std::lock_guard lock(mutex_);
    return values_.text[index].c_str();
}

void FilterInstance::EndJob() {
    // The job was made from the renderer's raw pointer, so it is released before the renderer.
    job_.reset();
    renderer_.Reset();
}

void FilterInstance::Prepare() {
    // Cleared first, so a failed preparation is not retried every frame but only after a parameter
    // changes again.
    changed_ = false;
    RenderSettings settings;
    std::string error;
    if (!ResolveSettings(values_, settings, error)) {
        AdapterLog(error + kUnchanged);
        EndJob();
        state_ = State::Broken;
        return;
    }
    // Equal resolved settings keep the running job and its caches of earlier frames, for example
    // when the rate text changes from 30 to 60/2.
    if (state_ == State::Ready && settings == settings_)
        return;
    EndJob();
    settings_ = std::move(settings);
    // Broken until every step below succeeds, so each early return leaves frames passing
    // unchanged.
    state_ = State::Broken;

    hostkit::PlugInLoader* loader = PlugInModule::Get(error);
    if (!loader) {
        AdapterLog(error + kUnchanged);
        return;
    }
    auto package = hostkit::Package::FromBytes(settings_.package);
    hostkit::PlugInLoader::Instance instance;
    {
        std::lock_guard lock(PlugInModule::InstanceMutex());
        instance = loader->CreateInstance(package.Get());
    }
    if (!instance.renderer || Failed(instance.result)) {
        AdapterLog("package: " + settings_.packageLabel + ": the plug-in cannot read it" +
                   kUnchanged);
        return;
    }
    auto info = hostkit::RenderInfo::Create(renderWidth_, height_, settings_.videoType);
    info->SetFrameRate(settings_.rateNumerator, settings_.rateDenominator);
    auto job = std::make_unique<hostkit::RenderJob>(instance.renderer.Get(), info);
    if (Failed(job->Begin())) {
        AdapterLog("the plug-in could not begin a render job" + std::string(kUnchanged));
        return;
    }
    // The instance's size never changes, so the frames are made once and kept across later
    // preparations.
    if (!source_) {
        source_ = hostkit::VideoFrame::Create(renderWidth_, height_);
        destination_ = hostkit::VideoFrame::Create(renderWidth_, height_);
        picture_ = hostkit::RgbaImage(renderWidth_, height_);
    }
    if (!source_ || !destination_) {
        AdapterLog("out of memory for frames" + std::string(kUnchanged));
        source_.Reset();
        destination_.Reset();
        return;
    }
    // The running renderer and job change only here, after every step has succeeded.
    renderer_ = std::move(instance.renderer);
    job_ = std::move(job);
    renderFailed_ = false;
    state_ = State::Ready;
}

void FilterInstance::PassThrough(const std::uint32_t* in, std::uint32_t* out) const {
    // Nothing is copied when in and out are one buffer, and memmove also copes with buffers that
    // overlap.
    if (in && out && in != out)
        std::memmove(out, in, std::size_t(width_) * std::size_t(height_) * 4);
}

void FilterInstance::NoteStrips(double time, const std::uint32_t* in, const std::uint32_t* out) {
    // MLT with threads=0 hands one instance horizontal strips of a frame, all at the same
    // time, input and output each from further down the same two pictures: an instance
    // constructed with the height of a strip, not of the frame. Both pictures moving by the
    // same few whole strips tells strips from a host that just reuses buffers.
    constexpr std::intptr_t kMostStrips = 64;
    const auto address = [](const std::uint32_t* p) { return reinterpret_cast<std::intptr_t>(p); };
    const std::intptr_t inMoved = address(in) - address(lastInput_);
    const std::intptr_t outMoved = address(out) - address(lastOutput_);
    // Example: a 1920 x 270 strip is 2,073,600 bytes, so both pointers moving by 2,073,600 at the
    // same time is logged, once per process through AdapterLog.
    const std::intptr_t strip = std::intptr_t(width_) * height_ * 4;
    if (lastInput_ && inMoved != 0 && time == lastTime_ && inMoved == outMoved &&
        inMoved % strip == 0 && std::abs(inMoved / strip) < kMostStrips)
        AdapterLog("the host renders frames in horizontal strips " + std::to_string(width_) +
                   " x " + std::to_string(height_) +
                   " (MLT: threads=0); the effect needs the whole frame, so the result is "
                   "wrong: let the host render whole frames (remove threads=0)");
    lastTime_ = time;
    lastInput_ = in;
    lastOutput_ = out;
}

bool FilterInstance::RenderFrame(std::int32_t frame, const std::uint32_t* in, std::uint32_t* out) {
    const std::size_t rowBytes = std::size_t(width_) * 4;
    const auto* src = reinterpret_cast<const std::uint8_t*>(in);
    for (std::int32_t y = 0; y < height_; ++y) {
        std::uint8_t* row = picture_.Row(y);
        std::memcpy(row, src + y * rowBytes, rowBytes);
        // For width 3 (render width 4) a row is 12 bytes, and bytes 8 to 11 are repeated at 12 to
        // 15.
        if (renderWidth_ != width_)
            std::memcpy(row + rowBytes, row + rowBytes - 4, 4);
    }
    if (!hostkit::RgbaToFrame(picture_, hostkit::AlphaMode::Straight, source_.Get()))
        return false;
    // A reused frame starts as a new one does: transparent black.
    destination_->Fill(16, 128, 128, 0);
    const HRESULT hr =
        job_->Render(source_.Get(), destination_.Get(), frame, {frame, 0}, settings_.divisorFlags);
    if (Failed(hr)) {
        // Logged once per prepared job: the frame number makes each message distinct, so
        // AdapterLog would not fold them.
        if (!renderFailed_)
            AdapterLog("the plug-in failed to render frame " + std::to_string(frame) +
                       " (its log: QRW_VantorelMotionFX.log in the temporary folder); such "
                       "frames pass unchanged");
        renderFailed_ = true;
        return false;
    }
    if (!hostkit::FrameToRgba(destination_.Get(), hostkit::AlphaMode::Straight, result_))
        return false;
    auto* dst = reinterpret_cast<std::uint8_t*>(out);
    // Only width_ columns are copied back, dropping the padding column.
    for (std::int32_t y = 0; y < height_; ++y)
        std::memcpy(dst + y * rowBytes, result_.Row(y), rowBytes);
    return true;
}

void FilterInstance::Update(double time, const std::uint32_t* in, std::uint32_t* out) {
    if (!in || !out)
        return;
    std::lock_guard lock(mutex_);
    // Any frame ends the construction order, so later sets count as ordinary ones.
    constructionSets_ = -1;
    NoteStrips(time, in, out);
    // changed_ starts true, so the first frame prepares the instance.
    if (changed_)
        Prepare();
    // The clock is read on every frame, even when passing through, so a counted frame number stays
    // in step with the frames the host passed.
    const std::int32_t frame = clock_.FrameAt(time, UnitFor(settings_.timeUnit), settings_.Rate());
    if (state_ != State::Ready || !RenderFrame(frame, in, out))
        PassThrough(in, out);
}
} // namespace vmfx_frei0r
