#pragma once
// One frei0r instance: a filter instance of the plug-in with its own render job, made at the
// first frame (constructing is cheap: hosts construct instances just to read defaults) and
// made again when a parameter changes what it renders.
//
// A host calls one instance from one thread at a time, except MLT's strips (threads=0), whose
// calls are serialised here. Each instance keeps its own render job, so the plug-in's caches
// of earlier frames belong to it: MLT's one instance per render thread sees every other frame,
// and those caches restart at each jump (effects drawing on earlier frames then differ from a
// one-thread render).
#include "AdapterParams.h"
#include "FrameClock.h"

#include "abi/IHvxPlugInRenderer.h"
#include "hostkit/RenderJob.h"
#include "hostkit/RgbaImage.h"
#include "hostkit/VideoFrame.h"
#include "platform/ComPtr.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vmfx_frei0r {
class FilterInstance {
public:
    // Largest side accepted; the host gets no instance beyond it.
    static constexpr std::uint32_t kMaxSide = 16384;

    FilterInstance(std::uint32_t width, std::uint32_t height);
    ~FilterInstance();
    FilterInstance(const FilterInstance&) = delete;
    FilterInstance& operator=(const FilterInstance&) = delete;

    // Parameters by index; a string is copied.
    void SetBool(int index, double value);
    void SetText(int index, const char* text);
    // The bool as 0 or 1, or the text (valid until the parameter is set again).
    double GetBool(int index);
    const char* GetText(int index);

    // For a set of parameter index: true while the sets arrive as a host's construction of an
    // instance makes them, every parameter once in index order before the first frame; false
    // from the first set out of that order (or any set after a frame) on.
    bool TakeConstructionSet(int index);

    // in and out hold width x height RGBA pixels, straight alpha, rows packed; they may be the
    // same buffer. A frame that cannot be rendered is copied unchanged.
    void Update(double time, const std::uint32_t* in, std::uint32_t* out);

private:
    enum class State { Unprepared, Ready, Broken };

    void Prepare();
    void EndJob();
    bool RenderFrame(std::int32_t frame, const std::uint32_t* in, std::uint32_t* out);
    void NoteStrips(double time, const std::uint32_t* in, const std::uint32_t* out);
    void PassThrough(const std::uint32_t* in, std::uint32_t* out) const;

    const std::int32_t width_;
    const std::int32_t height_;
    // YUYV frames hold pixel pairs: an odd width is rendered one column wider, the last column
    // repeated, and cut back.
    const std::int32_t renderWidth_;

    std::mutex mutex_;
    ParamValues values_;
    bool changed_ = true;
    State state_ = State::Unprepared;
    RenderSettings settings_;
    FrameClock clock_;

    ComPtr<IHvxPlugInRenderer> renderer_;
    std::unique_ptr<hostkit::RenderJob> job_;
    ComPtr<hostkit::VideoFrame> source_;
    ComPtr<hostkit::VideoFrame> destination_;
    hostkit::RgbaImage picture_;
    hostkit::RgbaImage result_;

    // Strip detection: the previous call's time and pictures.
    double lastTime_ = 0;
    const std::uint32_t* lastInput_ = nullptr;
    const std::uint32_t* lastOutput_ = nullptr;
    bool renderFailed_ = false;
    // Parameters set so far in construction order; -1 once that order is over.
    int constructionSets_ = 0;
};
} // namespace vmfx_frei0r
