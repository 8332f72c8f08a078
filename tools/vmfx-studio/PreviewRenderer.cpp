/*
 * Keeps one worker thread that renders preview frames with a FrameRenderer it owns, fed through a
 * single pending slot under one mutex. Post overwrites the slot and wakes the worker; Run takes
 * the slot, renders outside the lock, converts the image for painting and queues FrameReady back
 * to this object's thread. Release and Stop share the same wake condition. Release makes the
 * worker end its render job and waits on the idle condition for it to finish. Stop ends the loop
 * and joins the thread, after which Release returns at once.
 */
#include "PreviewRenderer.h"

#include "FrameRenderer.h"

#include <QMetaObject>

#include <cstring>

namespace studio {
PreviewRenderer::PreviewRenderer(QObject* parent) : QObject(parent) {
    // Registered so the shared result can travel through the queued FrameReady signal across
    // threads.
    qRegisterMetaType<std::shared_ptr<const studio::PreviewRenderer::Result>>();
    // The thread starts last, once every member it reads has been built.
    thread_ = std::thread([this] { Run(); });
}

PreviewRenderer::~PreviewRenderer() {
    // Joins the worker, so no render or queued call outlives this object's members.
    Stop();
}

std::uint64_t PreviewRenderer::Post(Request request) {
    std::lock_guard lock(mutex_);
    pending_ = std::move(request);
    // Serials only grow, so a result's serial shows whether a newer request was posted: three
    // posts give 1, 2 and 3, and while the worker is busy only 3 is rendered next.
    pendingSerial_ = ++lastSerial_;
    pendingTime_ = Clock::now();
    wake_.notify_all();
    return pendingSerial_;
}

void PreviewRenderer::Release() {
    std::unique_lock lock(mutex_);
    // After Stop the worker no longer runs and would never clear the flag, so waiting here would
    // never end.
    if (stop_)
        return;
    pending_.reset();
    releaseRequested_ = true;
    wake_.notify_all();
    // The worker clears the flag only at the top of its loop, so a render already in progress
    // finishes before this returns.
    idle_.wait(lock, [this] { return !releaseRequested_; });
}

void PreviewRenderer::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return;
        stop_ = true;
        pending_.reset();
        wake_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
}

bool PreviewRenderer::IsIdle() const {
    std::lock_guard lock(mutex_);
    return !busy_ && !pending_;
}

std::uint64_t PreviewRenderer::LastSerial() const {
    std::lock_guard lock(mutex_);
    return lastSerial_;
}

std::vector<std::int32_t> PreviewRenderer::RenderedFrames() const {
    std::lock_guard lock(mutex_);
    return rendered_;
}

void PreviewRenderer::SetBeforeRenderHook(std::function<void(std::int32_t)> hook) {
    std::lock_guard lock(mutex_);
    beforeRender_ = std::move(hook);
}

void PreviewRenderer::Run() {
    FrameRenderer renderer;
    for (;;) {
        Request request;
        auto result = std::make_shared<Result>();
        std::function<void(std::int32_t)> hook;
        {
            std::unique_lock lock(mutex_);
            // Stop is checked before release, and release before a pending frame, so a stop wins
            // over both.
            wake_.wait(lock, [this] { return stop_ || pending_ || releaseRequested_; });
            if (stop_)
                break;
            if (releaseRequested_) {
                // The lock is dropped while the job ends, so Post and the queries are not held up
                // by it.
                lock.unlock();
                renderer.End();
                lock.lock();
                releaseRequested_ = false;
                idle_.notify_all();
                continue;
            }
            request = std::move(*pending_);
            pending_.reset();
            result->serial = pendingSerial_;
            result->requested = pendingTime_;
            busy_ = true;
            // The hook is copied under the lock and called without it, so a hook that blocks (as
            // tests do) does not block Post.
            hook = beforeRender_;
        }
        result->frame = request.frame;
        if (hook)
            hook(request.frame);
        const auto start = Clock::now();
        result->ok = renderer.Render(request.filter.Get(), request.project, request.clip,
                                     request.frame, result->image, result->error);
        if (result->ok) {
            const hostkit::RgbaImage& image = result->image;
            // Wraps the straight RGBA pixels without copying, 4 bytes a pixel per row; the
            // premultiplied conversion makes a separate image, so display does not depend on the
            // wrapped buffer.
            QImage straight(image.pixels.data(), image.width, image.height, image.width * 4,
                            QImage::Format_RGBA8888);
            result->display = straight.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        }
        result->renderMilliseconds =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // The request's references go with it here, on the worker, before the UI hears of it.
        request = {};
        {
            std::lock_guard lock(mutex_);
            // Recorded even when the render failed, so the list holds every frame taken from the
            // slot.
            rendered_.push_back(result->frame);
            busy_ = false;
        }
        std::shared_ptr<const Result> done = std::move(result);
        // Queued with this object as context, so FrameReady is emitted on its thread and the
        // shared result stays alive until then.
        QMetaObject::invokeMethod(
            this, [this, done] { Q_EMIT FrameReady(done); }, Qt::QueuedConnection);
    }
    // Reached only after Stop breaks the loop.
    renderer.End();
}
} // namespace studio
