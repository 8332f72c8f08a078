#pragma once
// Renders the preview on a worker thread, never on the UI thread. Requests never wait: a new
// request replaces one still waiting, so while the worker renders one frame any number of
// newer requests collapse into the newest, and a frame that was asked for but overtaken is
// never rendered. Results come back on the UI thread through FrameReady.
#include "ClipSource.h"
#include "ProjectSettings.h"

#include "abi/IHvxPlugInVideoFilter.h"
#include "hostkit/RgbaImage.h"
#include "platform/ComPtr.h"

#include <QImage>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace studio {
class PreviewRenderer : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    struct Request {
        ComPtr<IHvxPlugInVideoFilter> filter;
        ProjectSettings project;
        std::shared_ptr<ClipSource> clip;
        std::int32_t frame = 0;
    };
    struct Result {
        std::uint64_t serial = 0;
        std::int32_t frame = 0;
        bool ok = false;
        std::string error;
        // The rendered frame as vmfx writes it (straight RGBA), and premultiplied for painting.
        hostkit::RgbaImage image;
        QImage display;
        double renderMilliseconds = 0;
        Clock::time_point requested{};
    };

    explicit PreviewRenderer(QObject* parent = nullptr);
    ~PreviewRenderer() override;

    // Queues a frame and returns at once with the request's serial.
    std::uint64_t Post(Request request);
    // Ends the render job and drops the worker's references to the instance and the clip
    // (they must not outlive the loaded module); waits for a render in progress.
    void Release();
    // Stops the worker thread; the renderer takes no more requests.
    void Stop();

    bool IsIdle() const;
    std::uint64_t LastSerial() const;
    // Frames the worker rendered, in order.
    std::vector<std::int32_t> RenderedFrames() const;
    // Called on the worker right before each render (tests hold the worker there).
    void SetBeforeRenderHook(std::function<void(std::int32_t frame)> hook);

Q_SIGNALS:
    void FrameReady(std::shared_ptr<const studio::PreviewRenderer::Result> result);

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Request> pending_;
    std::uint64_t pendingSerial_ = 0;
    Clock::time_point pendingTime_{};
    std::uint64_t lastSerial_ = 0;
    bool busy_ = false;
    bool releaseRequested_ = false;
    bool stop_ = false;
    std::vector<std::int32_t> rendered_;
    std::function<void(std::int32_t)> beforeRender_;
    std::thread thread_;
};
} // namespace studio
