/*
 * Drives one frame of a render context from the editor's source frame to its destination. MainTh
 * lets one thread per context render, checks the frames, and tries the GPU before the CPU.
 * RndOF_SingleTh runs every field pass through SendCreate1Fld, which uploads, converts, renders
 * the layers with Rend1Frame and converts back. It then downloads every pass with D2H_1Fld before
 * Pin2App writes any into the destination. Threads that do not render wait on the context's sync
 * object. Two process-wide locks guard the rendering flag and serialise rendering across contexts.
 */
#include "render/LayerDriver.h"

#include "gpu/CudaContext.h"
#include "gpu/Device.h"
#include "gpu/GpuBlocks.h"
#include "gpu/Streams.h"
#include "gpu/Texture2D.h"
#include "log/Log.h"
#include "model/VideoFilterParameter.h"
#include "platform/ComPtr.h"
#include "render/PipelineSteps.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace {
// Runs `end` when the scope is left by an exception (or any way, until disarmed).
template <class F> struct OnUnwind {
    // A reference: the callable must outlive the guard, which endTurnOnUnwind does by being
    // declared before it.
    F& end;
    bool armed = true;
    ~OnUnwind() {
        if (armed)
            end();
    }
    void Disarm() { armed = false; }
};

// Guards the test-and-set of every context's rendering flag.
platform::CriticalSection& MainThreadLock() {
    // Function-local statics are built on first use, so the lock exists before any caller takes
    // it.
    static platform::CriticalSection lock;
    return lock;
}
// One frame of any context renders at a time: they share the GPU context and its streams.
platform::CriticalSection& RenderLock() {
    static platform::CriticalSection lock;
    return lock;
}

// After a failed GPU attempt, queued copies and kernels may still use the buffers that the CPU
// attempt is about to free: let them finish first. Failures here change nothing.
void DrainStreamsQuietly() {
    CCudaContext& ctx = CCudaContext::Get();
    if (!ctx.streamsValid.load())
        return;
    // Results are ignored, and null streams are skipped. Nothing runs when the streams were never
    // made valid.
    for (gpu::StreamHandle stream : {ctx.streamHtoD, ctx.streamK, ctx.streamDtoH})
        if (stream)
            gpu::Device().StreamSynchronize(stream);
    gpu::DestroyRetiredTextures();
}

// A frame's planes must hold the rows the transfers touch.
bool FramePlanesFit(IHvxVideoFrame* frame, std::int32_t width) {
    if (frame->GetYuyvPlane()) {
        const std::int32_t stride = frame->GetYuyvStride();
        // YUYV packs two pixels in four bytes, and alpha takes two bytes per pixel. Width 1920
        // therefore needs strides of at least 3840 in both planes. The products are taken in 64
        // bits so a large width cannot overflow.
        if (stride < 0 || static_cast<std::int64_t>(stride) < std::int64_t{width / 2} * 4)
            return false;
    }
    if (frame->GetAlphaPlane()) {
        const std::int32_t stride = frame->GetAlphaStride();
        if (stride < 0 || static_cast<std::int64_t>(stride) < std::int64_t{width} * 2)
            return false;
    }
    return true;
}

std::int32_t RoundedFps(std::int32_t numerator, std::int32_t denominator) {
    if (denominator == 0)
        return 0;
    // Adds 0.5 and truncates: 30000/1001 is 29.97, plus 0.5 gives 30.47, so 30. Values outside the
    // int32 range clamp to its ends, and the first test also catches NaN.
    const double fps = static_cast<double>(numerator) / denominator + 0.5;
    if (!(fps > -2147483648.0))
        return INT32_MIN;
    if (fps >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(fps);
}

// Fills the project part of the pass record from the render information.
void SetFieldProjectSetting(FrameParam& fp, IHvxRenderInfo* info) {
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    // A failed frame-rate query leaves fp.fps as it was.
    if (Succeeded(info->GetFrameRate(&numerator, &denominator)))
        fp.fps = RoundedFps(numerator, denominator);
    const std::int32_t videoType = info->GetVideoType();
    if (videoType == 0 || videoType == 1 || videoType == 2) {
        fp.videoType = videoType;
    } else {
        LogWrite1(videoType, "Inavlid videoType @SetFieldProjectSetting", "E", __LINE__);
        fp.videoType = 0;
    }
    // Type 2 is the only one rendered as a progressive frame. An invalid type falls back to 0 and
    // is therefore interlaced.
    fp.interlaced = fp.videoType != 2 ? 1 : 0;
    std::int32_t aspect[2] = {0, 0};
    if (Succeeded(info->GetAspect(&aspect[0], &aspect[1]))) {
        fp.aspect[0] = aspect[0];
        fp.aspect[1] = aspect[1];
    } else {
        // When the aspect cannot be read, 1920 by 1920 is used.
        fp.aspect[0] = 1920;
        fp.aspect[1] = 1920;
    }
}
} // namespace

double DivisorFromRenderFlags(std::int32_t flags) {
    // Bits 12..15 choose a power of two: flags 0x3000 give 3, so 8.0. Values 0 and 5 to 15 give
    // 1.0.
    switch ((static_cast<std::uint32_t>(flags) >> 12) & 0xF) {
    case 1:
        return 2.0;
    case 2:
        return 4.0;
    case 3:
        return 8.0;
    case 4:
        return 16.0;
    default:
        return 1.0;
    }
}

bool RndNoLayer(IHvxVideoFrame* destination) {
    std::uint8_t* yuyv = destination ? destination->GetYuyvPlane() : nullptr;
    auto* alpha =
        destination ? reinterpret_cast<std::uint8_t*>(destination->GetAlphaPlane()) : nullptr;
    if (!yuyv || !alpha) {
        LogWrite("Rend1Frame @LL:RndNoLayer NG", "E", __LINE__);
        return false;
    }
    const std::int32_t width = destination->GetWidth();
    const std::int32_t height = destination->GetHeight();
    const std::int32_t yuyvStride = destination->GetYuyvStride();
    const std::int32_t alphaStride = destination->GetAlphaStride();
    // An empty frame succeeds with nothing written; only missing planes fail.
    if (width <= 0 || height <= 0)
        return true;
    const std::size_t alphaBytes = static_cast<std::size_t>(width) * 2;
    // YUYV is written four bytes per pixel pair, so pairs is width/2.
    const std::size_t pairs = static_cast<std::size_t>(width / 2);
    // Rows are independent, so TBB splits the height into ranges filled in parallel.
    tbb::parallel_for(tbb::blocked_range<std::int32_t>(0, height),
                      [&](const tbb::blocked_range<std::int32_t>& rows) {
                          for (std::int32_t y = rows.begin(); y != rows.end(); ++y) {
                              std::memset(alpha + static_cast<std::size_t>(y) * alphaStride, 0,
                                          alphaBytes);
                              std::uint8_t* row = yuyv + static_cast<std::size_t>(y) * yuyvStride;
                              for (std::size_t x = 0; x < pairs; ++x) {
                                  // Each pixel pair gets luma 16 and chroma 128 in Y,U,Y,V order,
                                  // and the alpha row is zeroed.
                                  row[4 * x + 0] = 16;
                                  row[4 * x + 1] = 128;
                                  row[4 * x + 2] = 16;
                                  row[4 * x + 3] = 128;
                              }
                          }
                      });
    return true;
}

bool Rend1Frame(CLayerList& layerList, SImageBlock** final, CRenderResources& resources,
                const FrameParam& fp, bool cpu) {
    *final = nullptr;
    // Layers run from index 0 upward, and each receives the result of the layer below (null for
    // layer 0).
    SImageBlock* below = nullptr;
    const auto count = static_cast<int>(layerList.Count());
    for (int i = 0; i < count; ++i) {
        SImageBlock* layerResult = nullptr;
        if (!layerList.At(static_cast<std::size_t>(i))
                 .Memorize(final, &layerResult, below, resources, i, fp, cpu)) {
            LogWrite6(i, count, fp.videoType, fp.frame, fp.interlaced, fp.fieldMode,
                      "Rend1Frame @LL:Rend1Frame NG", "E", __LINE__);
            return false;
        }
        below = layerResult;
    }
    // Some layer must have set *final; a chain that ends without one fails even if every layer
    // succeeded.
    if (!*final) {
        LogWrite1(count, "NoFinal @LL:Rend1Frame NG", "E", __LINE__);
        return false;
    }
    return true;
}

namespace {
bool CpyY2Pin(CRenderResources& resources, IHvxVideoFrame* source, const FrameGeometry& geometry,
              int fieldMode) {
    if (!resources.pinned.ConvFromHostYUV(source, geometry, fieldMode)) {
        LogWrite1(fieldMode, "ConvFromHost @LL:CpyY2Pin NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool SendY_1Blk(CRenderResources& resources, const FrameGeometry& geometry, int fieldMode,
                bool cpu) {
    if (!StartSendYuyv(resources.blocks.yuyv, resources.pinned, geometry, fieldMode, cpu)) {
        LogWrite1(fieldMode, "SendY @LL:SendY_1Blk NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool CpyA13ToPinA8(CRenderResources& resources, IHvxVideoFrame* source,
                   const FrameGeometry& geometry, int fieldMode) {
    if (!resources.pinned.ConvFromHostA(source, geometry, fieldMode)) {
        LogWrite1(fieldMode, "ConvFromHost A @LL:CpyA13ToPinA8 NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool SendA_1Blk(CRenderResources& resources, const FrameGeometry& geometry, int fieldMode,
                bool cpu) {
    if (!StartSendA8(resources.blocks.a8, resources.pinned, geometry, fieldMode, cpu)) {
        LogWrite1(fieldMode, "SendA @LL:SendA_1Blk NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool ConvYuyvA8toYUVA(CRenderResources& resources, const FrameGeometry& geometry, int fieldMode,
                      bool cpu) {
    if (!StartConvFrom(resources, geometry, fieldMode, cpu)) {
        LogWrite1(fieldMode, "Conv @LL:ConvYuyvA8toYUVA NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool RecvA_1Blk(CRenderResources& resources, const FrameGeometry& geometry, int fieldMode,
                bool cpu) {
    if (!StartRecvA8(resources.blocks.a8, resources.pinned, geometry, fieldMode, cpu)) {
        LogWrite1(fieldMode, "RecvA @LL:RecvA_1Blk NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool RecvY_1Blk(CRenderResources& resources, const FrameGeometry& geometry, int fieldMode,
                bool cpu) {
    if (!StartRecvYuyv(resources.blocks.yuyv, resources.pinned, geometry, fieldMode, cpu)) {
        LogWrite1(fieldMode, "RecvA @LL:RecvY_1Blk NG", "E", __LINE__);
        return false;
    }
    return true;
}
} // namespace

bool SendCreate1Fld(CLayerList& layerList, CRenderResources& resources, FieldEvents& events,
                    IHvxVideoFrame* source, const FrameGeometry& geometry, int fieldMode,
                    const FrameParam& fp, int reuse, bool cpu) {
    // flushCounter restarts for every pass.
    resources.flushCounter = 0;
    // With reuse 1, the upload and input conversion are skipped, and the layers render from
    // buffers converted earlier.
    if (reuse != 1) {
        // YUYV is copied to pinned memory, sent and flushed, then alpha likewise. The kernel
        // stream waits on the event recorded after the alpha send before converting to YUVA, so
        // the conversion reads uploaded data only.
        if (!CpyY2Pin(resources, source, geometry, fieldMode)) {
            LogWrite1(fieldMode, "YuyvToPin @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
        if (!SendY_1Blk(resources, geometry, fieldMode, cpu)) {
            LogWrite1(fieldMode, "SndYuyv @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
        if (!FlushHtoD(cpu)) {
            LogWrite1(fieldMode, "FlushHD Y @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
        if (!CpyA13ToPinA8(resources, source, geometry, fieldMode)) {
            LogWrite1(fieldMode, "CopyAtoPinned @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
        if (!SendA_1Blk(resources, geometry, fieldMode, cpu)) {
            LogWrite1(fieldMode, "SendA8 @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
        if (!FlushHtoD(cpu)) {
            LogWrite1(fieldMode, "FlushHD A @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
        if (!events.HDA8Comp(fieldMode, cpu)) {
            LogWrite1(fieldMode, "HDA8Comp @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
        if (!events.KWaitHDA8(fieldMode, cpu)) {
            LogWrite1(fieldMode, "KWaitHDA8 @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
        if (!ConvYuyvA8toYUVA(resources, geometry, fieldMode, cpu)) {
            LogWrite1(fieldMode, "ConvYuyvA8ToYUVA @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
        if (!FlushK(cpu)) {
            LogWrite1(fieldMode, "FlushEachTime @LL:SendCreate1Fld NG", "E", __LINE__);
            return false;
        }
    }
    SImageBlock* final = nullptr;
    if (!Rend1Frame(layerList, &final, resources, fp, cpu)) {
        LogWrite2(fieldMode, reuse, "RndOneFrmStartK @LL:SendCreate1Fld NG", "E", __LINE__);
        return false;
    }
    // The top layer's image is converted back into YUYV and alpha using the list's safeColor.
    if (!StartConvTo(resources, *final, geometry, fieldMode, static_cast<int>(layerList.safeColor),
                     cpu)) {
        LogWrite1(fieldMode, "ConvToYuyvA8 @LL:SendCreate1Fld NG", "E", __LINE__);
        return false;
    }
    if (!events.YuvaToYuyvA8Comp(fieldMode, cpu)) {
        LogWrite1(fieldMode, "Evnt YuvaToYuyvA8 Comp @LL:SendCreate1Fld NG", "E", __LINE__);
        return false;
    }
    // On the CPU path, no kernel flush follows the conversion.
    if (!cpu && !FlushK(cpu)) {
        LogWrite1(fieldMode, "Flush @LL:SendCreate1Fld NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool D2H_1Fld(CRenderResources& resources, FieldEvents& events, const FrameGeometry& geometry,
              int fieldMode, bool cpu) {
    // Downloads wait for the kernels. Alpha is received before YUYV, each with its own completion
    // event and flush, and Pin2App waits on them in the same order.
    if (!events.DHWaitK(fieldMode, cpu)) {
        LogWrite1(fieldMode, "DHWaitK @LL:D2H_1Fld NG", "E", __LINE__);
        return false;
    }
    if (!RecvA_1Blk(resources, geometry, fieldMode, cpu)) {
        LogWrite1(fieldMode, "RecvA8 @LL:D2H_1Fld NG", "E", __LINE__);
        return false;
    }
    if (!events.DHA8Comp(fieldMode, cpu)) {
        LogWrite1(fieldMode, "DH A8 Comp @LL:D2H_1Fld NG", "E", __LINE__);
        return false;
    }
    if (!FlushDtoH(cpu)) {
        LogWrite1(fieldMode, "FlushDH A @LL:D2H_1Fld NG", "E", __LINE__);
        return false;
    }
    if (!RecvY_1Blk(resources, geometry, fieldMode, cpu)) {
        LogWrite1(fieldMode, "RecvYuyv @LL:D2H_1Fld NG", "E", __LINE__);
        return false;
    }
    if (!events.DHYuvComp(fieldMode, cpu)) {
        LogWrite1(fieldMode, "DH Yuyv Comp @LL:D2H_1Fld NG", "E", __LINE__);
        return false;
    }
    if (!FlushDtoH(cpu)) {
        LogWrite1(fieldMode, "FlushDH Y @LL:D2H_1Fld NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool Pin2App(IHvxVideoFrame* destination, CRenderResources& resources, FieldEvents& events,
             const FrameGeometry& geometry, int fieldMode, bool cpu) {
    // Alpha is converted as soon as its download completes, while the YUYV download may still be
    // running.
    if (!events.CpuWaitDHA8(fieldMode, cpu)) {
        LogWrite1(fieldMode, "CpuWaitDH A @LL:Pin2App NG", "E", __LINE__);
        return false;
    }
    // A destination without alpha plane is only logged by the conversion.
    if (!resources.pinned.ConvToHostA(destination, geometry, fieldMode)) {
        LogWrite1(fieldMode, "Conv2Host A @LL:Pin2App NG", "E", __LINE__);
        return false;
    }
    if (!events.CpuWaitDHYuyv(fieldMode, cpu)) {
        LogWrite1(fieldMode, "CpuWaitDH Y @LL:Pin2App NG", "E", __LINE__);
        return false;
    }
    if (!resources.pinned.ConvToHostYUV(destination, geometry, fieldMode)) {
        LogWrite1(fieldMode, "Conv2Host Y @LL:Pin2App NG", "E", __LINE__);
        return false;
    }
    return true;
}

bool RndOF_SingleTh(CLayerList& layerList, IHvxVideoFrame* destination, IHvxVideoFrame* source,
                    CRenderResources& resources, const FrameParam& fp, COrgImgCache& cache,
                    bool cpu) {
    FrameGeometry geometry;
    geometry.width = destination->GetWidth();
    geometry.height = destination->GetHeight();
    geometry.interlaced = fp.interlaced;
    // Interlaced projects render two field passes and progressive ones a single frame pass. Each
    // pass gets its own copy of fp carrying its field mode.
    int passModes[2] = {kFieldModeFrame, kFieldModeFrame};
    int passCount = 1;
    if (fp.interlaced) {
        passModes[0] = kFieldModeFirst;
        passModes[1] = kFieldModeSecond;
        passCount = 2;
    }
    FrameParam passes[2] = {fp, fp};
    for (int i = 0; i < passCount; ++i)
        passes[i].fieldMode = passModes[i];

    FieldEvents& events = resources.events;
    if (!events.EventsInit(cpu)) {
        LogWrite("eventsInit @LL:RndOF_SingleTh NG", "E", __LINE__);
        return false;
    }

    // Reuse of the earlier upload is tried only when no cache reset is pending, no mismatch has
    // been seen, and no operation claims persistent buffers (pCount 0). DecidePBufIDs also numbers
    // those buffers here.
    const std::int32_t memorizeNow = cache.TakeResetRequest();
    int reuse = 0;
    if (memorizeNow == 0 && !cache.MismatchSeen()) {
        int pCount = 0;
        if (layerList.DecidePBufIDs(&pCount) && pCount == 0)
            reuse = 1;
    }

    // There are at most two runs. With reuse 1, the passes render from the old upload while this
    // thread compares the source. If the source differs, all streams are synced and every pass
    // runs again with a fresh upload; without reuse, the first run is final.
    for (int run = 0; run < 2; ++run) {
        for (int i = 0; i < passCount; ++i) {
            if (!SendCreate1Fld(layerList, resources, events, source, geometry, passModes[i],
                                passes[i], reuse, cpu)) {
                LogWrite1(reuse,
                          run == 0 ? "Snd&Create1 @LL:RndOF_SingleTh NG"
                                   : "Snd&Create2 @LL:RndOF_SingleTh NG",
                          "E", __LINE__);
                return false;
            }
        }
        if (run == 1 || reuse != 1)
            break;
        // The thread compares while the device already renders from the reused org buffer.
        if (cache.CheckSame(source))
            break;
        if (!StreamSyncAll(cpu)) {
            LogWrite("StreamSyncAll @LL:RndOF_SingleTh NG", "E", __LINE__);
            return false;
        }
        reuse = 0;
    }

    // Every pass is rendered before any is downloaded, and every pass is downloaded before any is
    // written to the destination.
    for (int i = 0; i < passCount; ++i) {
        if (!D2H_1Fld(resources, events, geometry, passModes[i], cpu)) {
            LogWrite1(passModes[i],
                      i == 0 ? "DtoH1 @LL:RndOF_SingleTh NG" : "DtoH2 @LL:RndOF_SingleTh NG", "E",
                      __LINE__);
            return false;
        }
    }
    for (int i = 0; i < passCount; ++i) {
        if (!Pin2App(destination, resources, events, geometry, passModes[i], cpu)) {
            LogWrite1(passModes[i],
                      i == 0 ? "PinToApp1 @LL:RndOF_SingleTh NG"
                             : "PinToApp2 @LL:RndOF_SingleTh NG",
                      "E", __LINE__);
            return false;
        }
    }
    // The source is stored only on a frame that took the reset request.
    if (memorizeNow == 1 && !cache.Memorize(source)) {
        LogWrite("Memorize @LL:RndOF_SingleTh NG", "E", __LINE__);
        return false;
    }
    if (!cpu) {
        gpu::StreamHandle stream = nullptr;
        if (!GetStreamDtoH(&stream)) {
            LogWrite("GetStrmDH @LL:RndOF_SingleTh NG", "E", __LINE__);
            return false;
        }
        if (gpu::Device().StreamSynchronize(stream) != gpu::kDeviceSuccess) {
            LogWrite("StreamSyncDH @LL:RndOF_SingleTh NG", "E", __LINE__);
            return false;
        }
        // Every kernel of the frame ran before the downloads it fed: the textures it sampled
        // can go.
        if (const int destroyed = gpu::DestroyRetiredTextures(); destroyed != 0) {
            LogWrite1(destroyed, "DestroyTex @LL:RndOF_SingleTh NG", "E", __LINE__);
            return false;
        }
    }
    return true;
}

bool MainTh(IHvxVideoFrame* destination, IHvxVideoFrame* source, CRenderContextCore* context,
            std::int32_t frame, HvxRequestTag tag, const CVideoFilterParameter& parameter,
            platform::CriticalSection* recordLock, double divisor) {
    // Every way out undoes the push through pop. A failed push is logged only when the GPU was
    // active.
    const bool gpuBeforePush = IsGpuActive();
    const bool pushed = AutoPush();
    if (!pushed && gpuBeforePush)
        LogWrite("AutoPush NG", "E", __LINE__);
    auto pop = [pushed] {
        if (pushed && !AutoPop())
            LogWrite("AutoPop NG", "E", __LINE__);
    };

    ComPtr<IHvxRenderSync> sync;
    const HRESULT syncResult = context->GetSyncObject(tag.second, sync.Out());
    if (Failed(syncResult) || !sync) {
        LogWrite1(tag.second, "GetSObj @LL NG", "E", __LINE__);
        pop();
        return false;
    }

    // Test-and-set under MainThreadLock means one thread per context takes the flag and renders.
    // The others only call Synchronise with the request tag and return its result.
    bool renders = false;
    {
        std::lock_guard<platform::CriticalSection> hold(MainThreadLock());
        if (context->rendering == 0) {
            context->rendering = 1;
            renders = true;
        }
    }
    const std::int32_t tagWords[2] = {tag.first, tag.second};
    if (!renders) {
        const HRESULT hr = sync->Synchronise(tagWords);
        sync.Reset();
        pop();
        if (Failed(hr)) {
            LogWrite("Sync NotMain @LL NG", "E", __LINE__);
            return false;
        }
        return true;
    }

    // An exception (memory ran out) ends the turn as a failed frame does: the threads held in
    // the host object are let go and the context can render again.
    auto endTurnOnUnwind = [&] {
        (void)sync->Synchronise(tagWords);
        {
            std::lock_guard<platform::CriticalSection> hold(MainThreadLock());
            context->rendering = 0;
        }
        sync.Reset();
        pop();
    };
    // The guard stays armed through the render block and runs the end-of-turn steps if an
    // exception leaves it.
    OnUnwind<decltype(endTurnOnUnwind)> turnGuard{endTurnOnUnwind};

    bool result = false;
    {
        // RenderLock is held for the whole render, including the CPU retry.
        std::lock_guard<platform::CriticalSection> hold(RenderLock());
        const bool gpuWasActive = IsGpuActive();

        // Buffers are made for the frames' own size; a source that does not match the
        // destination cannot be rendered without reading or writing outside a plane.
        bool framesFit = destination && source;
        std::int32_t width = 0;
        std::int32_t height = 0;
        // Width and height come from the destination. The source must match them exactly, and both
        // frames need strides wide enough for that width.
        if (framesFit) {
            width = destination->GetWidth();
            height = destination->GetHeight();
            if (source->GetWidth() != width || source->GetHeight() != height) {
                LogWrite4(source->GetWidth(), source->GetHeight(), width, height,
                          "FrameSize @LL:MainTh NG", "E", __LINE__);
                framesFit = false;
            } else if (!FramePlanesFit(destination, width) || !FramePlanesFit(source, width)) {
                LogWrite2(width, height, "FrameStride @LL:MainTh NG", "E", __LINE__);
                framesFit = false;
            }
        } else {
            LogWrite("!Frame @LL:MainTh NG", "E", __LINE__);
        }

        // Attempt 0 is the GPU and attempt 1 the CPU; with the GPU inactive, only the CPU runs.
        // fallback is 1 only for a CPU attempt after the GPU was active.
        for (int attempt = gpuWasActive ? 0 : 1; framesFit && attempt < 2; ++attempt) {
            const bool cpu = attempt == 1;
            const int fallback = (attempt == 1 && gpuWasActive) ? 1 : 0;
            if (!context->PrepRnd(parameter, fallback, width, height, recordLock)) {
                // A GPU preparation that failed without being refused switches to the CPU and
                // retries. A refused preparation, or any CPU failure, ends the loop with result
                // false.
                if (attempt == 0 && !context->LastPrepRefused()) {
                    SwitchToCpu();
                    continue;
                }
                LogWrite1(fallback, "PrepareRender @LL:MainTh NG", "E", __LINE__);
                break;
            }
            IHvxRenderInfo* info = context->RenderInfo();
            if (!info) {
                LogWrite1(fallback, "GetVideoInfo @LL:MainTh NG", "E", __LINE__);
                break;
            }
            CLayerList& layerList = *context->layerList;
            FrameParam fp;
            SetFieldProjectSetting(fp, info);
            fp.requestTag[0] = tag.first;
            fp.requestTag[1] = tag.second;
            fp.divisor = divisor;
            fp.layerList = &layerList;
            fp.layerCount = static_cast<std::int32_t>(layerList.Count());
            fp.frame = frame;
            // The first layer's operation count is read only when there are layers.
            if (layerList.Count() > 0 && !layerList.GetSubECnt1stL(&fp.firstLayerOpCount)) {
                LogWrite("GetSubECnt @LL:MainTh NG", "E", __LINE__);
                break;
            }
            // With no enabled layers, the destination is filled directly on either attempt,
            // without the pipeline.
            if (layerList.Count() == 0) {
                result = RndNoLayer(destination);
                if (!result)
                    LogWrite("Render NoEnabledLayer @LL:MainTh NG", "E", __LINE__);
                break;
            }
            if (RndOF_SingleTh(layerList, destination, source, *context->resources, fp,
                               *context->sourceCache, cpu)) {
                result = true;
                break;
            }
            // A failed GPU frame drains the streams before the CPU attempt frees buffers they may
            // still use.
            if (attempt == 0) {
                DrainStreamsQuietly();
                SwitchToCpu();
                continue;
            }
            // After a CPU failure the loop ends, since attempt becomes 2.
            LogWrite("RndSnglTh @LL:MainTh NG", "E", __LINE__);
        }
    }

    // On a normal end the guard is disarmed and the same steps run here. A failed Synchronise
    // turns a rendered frame into a failure.
    turnGuard.Disarm();
    const HRESULT hr = sync->Synchronise(tagWords);
    if (Failed(hr)) {
        LogWrite("Sync @LL:MainThRet NG", "E", __LINE__);
        result = false;
    }
    {
        // Clearing the flag lets the next request for this context render.
        std::lock_guard<platform::CriticalSection> hold(MainThreadLock());
        context->rendering = 0;
    }
    sync.Reset();
    pop();
    return result;
}
