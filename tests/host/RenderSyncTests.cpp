// The render synchronisation object holds the threads that do not render until the rendering
// thread has synchronised. Real threads; every wait is bounded.
#include "hostkit/RenderCallScope.h"
#include "hostkit/RenderInfo.h"
#include "hostkit/RenderSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;
using hostkit::RenderCallScope;
using hostkit::RenderInfo;
using hostkit::RenderSync;

// Upper limit on every wait, so a broken hold fails the test instead of hanging it.
constexpr auto kBound = 5s;

// Polls until condition holds or the bound passes.
template <class Condition> bool Eventually(Condition condition) {
    // The condition is checked before the first sleep, so one that already holds costs no wait;
    // the function gives false once the bound has passed.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class RenderSyncJob : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts with the sync attached to the render information with the value 7, and
        // TearDown must detach it again by releasing it.
        ASSERT_EQ(sync_->Setup(kHvxSyncCreate, info_.Get(), 7), S_OK);
        ASSERT_EQ(info_->AttachedSyncs().size(), 1u);
    }
    void TearDown() override {
        sync_->Setup(kHvxSyncRelease, nullptr, 0);
        EXPECT_TRUE(info_->AttachedSyncs().empty());
    }

    ComPtr<RenderInfo> info_ = RenderInfo::Create();
    ComPtr<RenderSync> sync_ = RenderSync::Create();
    // The request tag of every Synchronise call here; the recorded calls report 3 and 7 from it.
    const std::int32_t tag_[2] = {3, 7};
};

TEST_F(RenderSyncJob, HoldsTheLoserUntilTheRendererSynchronises) {
    std::latch rendererStarted(1);
    std::latch rendererMayFinish(1);
    std::atomic<bool> loserReturned{false};

    auto renderer = std::async(std::launch::async, [&] {
        // The scope announces this thread's call on the render information for as long as it
        // lives; only announced calls get held.
        RenderCallScope call(info_.Get());
        rendererStarted.count_down();
        rendererMayFinish.wait();
        return sync_->Synchronise(tag_);
    });
    rendererStarted.wait();
    // The loser starts only after the renderer is inside its call.
    auto loser = std::async(std::launch::async, [&] {
        RenderCallScope call(info_.Get());
        const HRESULT result = sync_->Synchronise(tag_);
        loserReturned = true;
        return result;
    });

    // The loser is counted as waiting while the renderer is parked.
    ASSERT_TRUE(Eventually([&] { return sync_->WaitingCount() == 1; }));
    EXPECT_FALSE(loserReturned);

    rendererMayFinish.count_down();
    ASSERT_EQ(renderer.wait_for(kBound), std::future_status::ready);
    ASSERT_EQ(loser.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(renderer.get(), S_OK);
    EXPECT_EQ(loser.get(), S_OK);

    const auto calls = sync_->SyncCalls();
    // The loser is recorded first because it reached Synchronise while the renderer was still
    // parked.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].held);  // the loser
    EXPECT_FALSE(calls[1].held); // the renderer found nobody left to wait for
    EXPECT_EQ(calls[0].first, 3);
    EXPECT_EQ(calls[0].second, 7);
    // No thread needed the hold limit to get out.
    EXPECT_EQ(sync_->HoldLimitCount(), 0);
}

// Ways a held thread is let go without the renderer synchronising.
TEST_F(RenderSyncJob, ReleasesHeldThreadsWhenTheOtherCallEndsOrTheJobCloses) {
    for (const bool closeJob : {false, true}) {
        SCOPED_TRACE(closeJob);
        std::latch rendererStarted(1);
        std::latch rendererMayFinish(1);
        auto renderer = std::async(std::launch::async, [&] {
            RenderCallScope call(info_.Get());
            rendererStarted.count_down();
            rendererMayFinish.wait();
            // Returns without synchronising, as a call that failed early does.
        });
        rendererStarted.wait();
        auto loser = std::async(std::launch::async, [&] {
            RenderCallScope call(info_.Get());
            return sync_->Synchronise(tag_);
        });
        ASSERT_TRUE(Eventually([&] { return sync_->WaitingCount() == 1; }));

        // One run closes the job while the renderer is still inside; the other lets the renderer's
        // call end without Synchronise. Either way the loser must come back.
        if (closeJob) {
            EXPECT_EQ(sync_->Setup(kHvxSyncRelease, nullptr, 0), S_OK);
            ASSERT_EQ(loser.wait_for(kBound), std::future_status::ready);
            rendererMayFinish.count_down();
        } else {
            rendererMayFinish.count_down();
            ASSERT_EQ(loser.wait_for(kBound), std::future_status::ready);
        }
        ASSERT_EQ(renderer.wait_for(kBound), std::future_status::ready);
        EXPECT_EQ(loser.get(), S_OK);
        EXPECT_EQ(sync_->HoldLimitCount(), 0);
        // Sets the sync up again, so the next round and TearDown find it attached.
        sync_->Setup(kHvxSyncCreate, info_.Get(), 7);
    }
}

TEST_F(RenderSyncJob, ACallTheHostDidNotAnnounceIsNotHeld) {
    std::latch rendererStarted(1);
    std::latch rendererMayFinish(1);
    auto renderer = std::async(std::launch::async, [&] {
        RenderCallScope call(info_.Get());
        rendererStarted.count_down();
        rendererMayFinish.wait();
        return sync_->Synchronise(tag_);
    });
    rendererStarted.wait();
    // This call has no RenderCallScope, so it must return within the bound while the renderer is
    // still parked.
    auto stranger = std::async(std::launch::async, [&] { return sync_->Synchronise(tag_); });
    EXPECT_EQ(stranger.wait_for(kBound), std::future_status::ready);
    rendererMayFinish.count_down();
    ASSERT_EQ(renderer.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(sync_->HoldLimitCount(), 0);
}

TEST_F(RenderSyncJob, HoldLimitLetsAThreadGoWhenNobodySynchronises) {
    // A 20 ms limit, so the held call below returns on its own even though the renderer never
    // synchronises.
    sync_->SetHoldLimit(20ms);
    std::latch rendererStarted(1);
    std::latch rendererMayFinish(1);
    auto renderer = std::async(std::launch::async, [&] {
        RenderCallScope call(info_.Get());
        rendererStarted.count_down();
        rendererMayFinish.wait();
    });
    rendererStarted.wait();
    {
        // The test thread is the held call; after the limit Synchronise still reports S_OK, and
        // the counter records the expiry.
        RenderCallScope call(info_.Get());
        EXPECT_EQ(sync_->Synchronise(tag_), S_OK);
    }
    EXPECT_EQ(sync_->HoldLimitCount(), 1);
    rendererMayFinish.count_down();
    ASSERT_EQ(renderer.wait_for(kBound), std::future_status::ready);
}

// The plug-in's arbitration: per job one thread wins a flag and renders, the others
// synchronise at once; the winner synchronises after rendering and then clears the flag.
// A loser must never come back before the frame it lost to was rendered.
TEST_F(RenderSyncJob, ArbitrationUnderLoadNeverReleasesALoserEarlyOrDeadlocks) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::mutex arbitration;
    bool rendering = false;
    int renderSerial = 0;                   // frames begun, under the arbitration lock
    std::atomic<int> synchronisedSerial{0}; // last frame whose renderer reached Synchronise
    // Counts winners inside at once; any moment with more than one is a failure.
    std::atomic<int> renderersAtOnce{0};
    std::atomic<int> earlyReleases{0};
    std::atomic<int> failures{0};

    auto work = [&] {
        for (int round = 0; round < kRounds; ++round) {
            RenderCallScope call(info_.Get());
            int serial = 0;
            bool won = false;
            {
                std::lock_guard lock(arbitration);
                if (!rendering) {
                    won = rendering = true;
                    serial = ++renderSerial;
                } else {
                    serial = renderSerial; // the frame this thread lost to
                }
            }
            if (won) {
                if (renderersAtOnce.fetch_add(1) != 0)
                    failures.fetch_add(1);
                std::this_thread::yield();
                renderersAtOnce.fetch_sub(1);
                // Stored before Synchronise, so a loser that returns afterwards must see at least
                // the serial of the frame it lost to.
                synchronisedSerial.store(serial);
                if (Failed(sync_->Synchronise(tag_)))
                    failures.fetch_add(1);
                std::lock_guard lock(arbitration);
                // Cleared under the lock that chose the winner and only after Synchronise, so no
                // new frame begins until the current renderer has synchronised.
                rendering = false;
            } else {
                if (Failed(sync_->Synchronise(tag_)))
                    failures.fetch_add(1);
                // For example, a thread that lost to frame 12 but reads 11 here came back before
                // frame 12's renderer synchronised.
                if (synchronisedSerial.load() < serial)
                    earlyReleases.fetch_add(1);
            }
        }
    };
    std::vector<std::future<void>> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.push_back(std::async(std::launch::async, work));
    for (auto& thread : threads)
        ASSERT_EQ(thread.wait_for(4 * kBound), std::future_status::ready);

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(earlyReleases, 0);
    EXPECT_EQ(sync_->HoldLimitCount(), 0);
    EXPECT_GT(renderSerial, 0);
    // No thread is left held once all have finished.
    EXPECT_EQ(sync_->WaitingCount(), 0);
}

TEST(RenderSync, ScriptedFailuresAndNullTag) {
    ComPtr<RenderInfo> info = RenderInfo::Create();
    ComPtr<RenderSync> sync = RenderSync::Create();
    // A null tag is rejected without being recorded; the single SyncCalls entry checked below
    // comes from the call with a tag.
    EXPECT_EQ(sync->Synchronise(nullptr), E_POINTER);

    sync->SetSetupResult(E_FAIL);
    // The scripted E_FAIL leaves the render information without an attached sync, yet the call is
    // still recorded with its value.
    EXPECT_EQ(sync->Setup(kHvxSyncCreate, info.Get(), 1), E_FAIL);
    EXPECT_TRUE(info->AttachedSyncs().empty());

    sync->SetSynchroniseResult(E_OUTOFMEMORY);
    const std::int32_t tag[2] = {1, 2};
    // Synchronise returns the scripted E_OUTOFMEMORY after recording the call.
    EXPECT_EQ(sync->Synchronise(tag), E_OUTOFMEMORY);
    ASSERT_EQ(sync->SetupCalls().size(), 1u);
    EXPECT_EQ(sync->SetupCalls()[0].value, 1);
    EXPECT_EQ(sync->SyncCalls().size(), 1u);
}

// A job's render information going first leaves the synchronisation object usable.
TEST(RenderSync, OutlivesItsRenderInformation) {
    ComPtr<RenderSync> sync = RenderSync::Create();
    {
        ComPtr<RenderInfo> info = RenderInfo::Create();
        ASSERT_EQ(sync->Setup(kHvxSyncCreate, info.Get(), 0), S_OK);
        EXPECT_EQ(sync->References(), 2u); // ours and the job's
    }
    // Destroying the render information dropped its reference.
    EXPECT_EQ(sync->References(), 1u);
    // Release still succeeds after the render information is gone.
    EXPECT_EQ(sync->Setup(kHvxSyncRelease, nullptr, 0), S_OK);
}
} // namespace
