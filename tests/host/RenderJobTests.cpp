// A render job brackets every Render call so that the job's synchronisation object holds the
// threads that do not render. The filter here arbitrates as the plug-in's layer driver does.
#include "abi/HvxIdentifiers.h"
#include "hostkit/HostServices.h"
#include "hostkit/RenderJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <thread>

namespace {
using namespace std::chrono_literals;
using namespace hostkit;

// Arbitrates Render calls: the first thread to set the flag renders and parks, and every other
// thread goes straight to Synchronise.
class ArbitratingFilter final : public IHvxPlugInVideoFilter {
public:
    explicit ArbitratingFilter(HostServices& host) : host_(host) {}

    // Answers only the video filter id.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = iid == hvx::IID_IHvxPlugInVideoFilter ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // Lives on the test's stack.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }

    HRESULT RenderBegin(IHvxRenderInfo* info, std::int32_t value, HvxRenderContext* out) override {
        // Builds the job's sync object through the host and sets it up with the job's value.
        HRESULT hr = host_.CreateObject(nullptr, 0, hvx::IID_IHvxRenderSync, sync_.OutVoid());
        if (Succeeded(hr))
            hr = sync_->Setup(kHvxSyncCreate, info, value);
        *out = this;
        return hr;
    }
    std::int32_t GetRenderWord() override { return 0; }
    HRESULT Render(IHvxVideoFrame*, IHvxVideoFrame*, std::int64_t, std::int64_t, std::int32_t,
                   HvxRequestTag tag, std::int32_t, HvxRenderContext) override {
        // Only the thread that sets rendering_ while it was false wins; the test parks that thread
        // between the two latches so a second call can arrive mid-render.
        bool won = false;
        {
            std::lock_guard lock(mutex_);
            if (!rendering_)
                won = rendering_ = true;
        }
        if (won) {
            rendererInside.count_down();
            rendererMayFinish.wait();
        }
        // Winner and losers alike synchronise with the request tag; the losers are held here until
        // the winner arrives.
        const HRESULT hr = sync_->Synchronise(&tag.first);
        // The flag is cleared only after Synchronise, so a thread that arrives meanwhile still
        // loses.
        if (won) {
            std::lock_guard lock(mutex_);
            rendering_ = false;
        }
        return hr;
    }
    HRESULT RenderEnd(HvxRenderContext) override {
        // Release detaches the sync from the job's render information before the reference is
        // dropped.
        sync_->Setup(kHvxSyncRelease, nullptr, 0);
        sync_.Reset();
        return S_OK;
    }

    std::latch rendererInside{1};
    std::latch rendererMayFinish{1};

private:
    HostServices& host_;
    ComPtr<IHvxRenderSync> sync_;
    std::mutex mutex_;
    bool rendering_ = false;
};

TEST(RenderJob, SecondThreadWaitsInTheHostUntilTheRendererSynchronises) {
    ComPtr<HostServices> host = HostServices::Create();
    ComPtr<RenderSync> sync;
    // Captures the sync object the host builds during RenderBegin, so the test can watch its
    // waiting count.
    host->SetRenderSyncCreatedHandler(
        [&](RenderSync& created) { sync = ComPtr<RenderSync>(&created); });
    ArbitratingFilter filter(*host.Get());
    RenderJob job(&filter, RenderInfo::Create());
    // The 5 reaches RenderBegin as the value the sync is set up with.
    ASSERT_EQ(job.Begin(5), S_OK);
    ASSERT_TRUE(sync);
    EXPECT_EQ(job.Info().AttachedSyncs().size(), 1u);

    const HvxRequestTag tag{1, 2};
    auto renderer =
        std::async(std::launch::async, [&] { return job.Render(nullptr, nullptr, 0, tag); });
    // The second Render starts only after the first has won, so it is sure to lose.
    filter.rendererInside.wait();
    std::atomic<bool> loserReturned{false};
    auto loser = std::async(std::launch::async, [&] {
        const HRESULT hr = job.Render(nullptr, nullptr, 0, tag);
        loserReturned = true;
        return hr;
    });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Polls for up to five seconds for the loser to be held in the sync object.
    while (sync->WaitingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(sync->WaitingCount(), 1);
    EXPECT_FALSE(loserReturned);

    filter.rendererMayFinish.count_down();
    ASSERT_EQ(renderer.wait_for(5s), std::future_status::ready);
    ASSERT_EQ(loser.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(renderer.get(), S_OK);
    EXPECT_EQ(loser.get(), S_OK);

    // End releases the sync and detaches it from the render information; a second End has no open
    // job left and fails.
    EXPECT_EQ(job.End(), S_OK);
    EXPECT_TRUE(job.Info().AttachedSyncs().empty());
    EXPECT_EQ(job.End(), E_FAIL);
}

TEST(RenderJob, AnObjectWithoutVideoFilterCannotRender) {
    ComPtr<RenderInfo> info = RenderInfo::Create();
    RenderJob job(info.Get(), info);
    // The object passed as filter is the render information itself, which lacks the video filter
    // interface, so Begin and Render both report E_NOINTERFACE.
    EXPECT_EQ(job.Begin(), E_NOINTERFACE);
    EXPECT_EQ(job.Render(nullptr, nullptr, 0, {0, 0}), E_NOINTERFACE);
}
} // namespace
