// The host kit's editor objects: what the plug-in may rely on, and the failures tests script.
#include "abi/HvxIdentifiers.h"
#include "hostkit/HostServices.h"
#include "hostkit/Package.h"
#include "hostkit/RenderInfo.h"
#include "hostkit/VideoFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {
using namespace hostkit;

// Passes a null owner and context 0. It returns whatever CreateObject wrote, even on a failing
// status, so a refusal that still hands out an object can be seen. The status goes to result only
// when a pointer is given.
template <class T> ComPtr<T> MakeObject(HostServices& host, REFIID iid, HRESULT* result = nullptr) {
    ComPtr<T> object;
    const HRESULT hr = host.CreateObject(nullptr, 0, iid, object.OutVoid());
    if (result)
        *result = hr;
    return object;
}

TEST(HostServices, MakesEveryObjectByIdentifierAndRecordsTheCall) {
    // Taken before the host exists. Once the block has released the host and every object, the
    // count must come back to this value, so any leaked reference fails the last check.
    const int live = LiveHostObjectCount();
    {
        ComPtr<HostServices> host = HostServices::Create();
        const GUID iids[] = {hvx::IID_IHvxPlugInRegistry, hvx::IID_IHvxRenderSync,
                             hvx::IID_IHvxParamNotify,    hvx::IID_IHvxClipInfo,
                             hvx::IID_IHvxPreviewControl, hvx::IID_IHvxProjectInfo};
        // The host itself serves as owner so that the recorded call can be compared with a known
        // pointer.
        IUnknown* owner = host.Get();
        for (const GUID& iid : iids) {
            SCOPED_TRACE(iid.ToString());
            void* out = nullptr;
            ASSERT_EQ(host->CreateObject(owner, 42, iid, &out), S_OK);
            ASSERT_NE(out, nullptr);
            // Handed out as the interface asked for: it answers that identifier with itself.
            void* again = nullptr;
            auto* object = static_cast<IUnknown*>(out);
            ASSERT_EQ(object->QueryInterface(iid, &again), S_OK);
            EXPECT_EQ(again, out);
            // Two releases: one for the reference CreateObject handed out and one for the
            // reference QueryInterface added.
            object->Release();
            object->Release();
        }
        // One record per successful call so far, in call order; index 1 is the second identifier
        // in the list.
        const auto calls = host->ObjectCalls();
        ASSERT_EQ(calls.size(), std::size(iids));
        EXPECT_EQ(calls[1].iid, hvx::IID_IHvxRenderSync);
        EXPECT_EQ(calls[1].owner, owner);
        EXPECT_EQ(calls[1].hostContext, 42u);

        // Preset to a non-null value so the test can see that a refused identifier clears the out
        // pointer.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(host->CreateObject(nullptr, 0, hvx::IID_IHvxPlugInInfo, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        // A null out pointer gives E_POINTER.
        EXPECT_EQ(host->CreateObject(nullptr, 0, hvx::IID_IHvxClipInfo, nullptr), E_POINTER);
    }
    EXPECT_EQ(LiveHostObjectCount(), live);
}

TEST(HostServices, SettingsObjectsAreSharedAndEachRenderSyncIsNew) {
    ComPtr<HostServices> host = HostServices::Create();
    auto notify1 = MakeObject<IHvxParamNotify>(*host.Get(), hvx::IID_IHvxParamNotify);
    auto notify2 = MakeObject<IHvxParamNotify>(*host.Get(), hvx::IID_IHvxParamNotify);
    // Parameter notifiers are shared: every request returns the host's own Notify object.
    EXPECT_EQ(notify1.Get(), notify2.Get());
    EXPECT_EQ(notify1.Get(), static_cast<IHvxParamNotify*>(&host->Notify()));

    int created = 0;
    // The handler runs once for each render sync the host makes. It scripts that sync, so every
    // Synchronise on it reports E_FAIL.
    host->SetRenderSyncCreatedHandler([&](RenderSync& sync) {
        ++created;
        sync.SetSynchroniseResult(E_FAIL);
    });
    auto sync1 = MakeObject<IHvxRenderSync>(*host.Get(), hvx::IID_IHvxRenderSync);
    auto sync2 = MakeObject<IHvxRenderSync>(*host.Get(), hvx::IID_IHvxRenderSync);
    EXPECT_NE(sync1.Get(), sync2.Get());
    EXPECT_EQ(created, 2);
    const std::int32_t tag[2] = {0, 0};
    EXPECT_EQ(sync1->Synchronise(tag), E_FAIL);
}

TEST(HostServices, RefusesScriptedIdentifiersUntilAcceptedAgain) {
    ComPtr<HostServices> host = HostServices::Create();
    // The scripted code is returned for this identifier, and MakeObject hands back an empty
    // pointer.
    host->RefuseObject(hvx::IID_IHvxClipInfo, E_OUTOFMEMORY);
    HRESULT hr = S_OK;
    EXPECT_FALSE(MakeObject<IHvxClipInfo>(*host.Get(), hvx::IID_IHvxClipInfo, &hr));
    EXPECT_EQ(hr, E_OUTOFMEMORY);

    // A refusal that still hands out an object: the caller owns it.
    host->RefuseObject(hvx::IID_IHvxClipInfo, E_FAIL, true);
    auto leftover = MakeObject<IHvxClipInfo>(*host.Get(), hvx::IID_IHvxClipInfo, &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_TRUE(leftover);

    // AcceptObject drops the refusal, so creation succeeds again.
    host->AcceptObject(hvx::IID_IHvxClipInfo);
    EXPECT_TRUE(MakeObject<IHvxClipInfo>(*host.Get(), hvx::IID_IHvxClipInfo, &hr));
    EXPECT_EQ(hr, S_OK);
}

TEST(HostServices, PackagesAndTheirScriptedFailures) {
    ComPtr<HostServices> host = HostServices::Create();
    ComPtr<IHvxPackage> package;
    // The two trailing values are recorded as a and b in PackageCalls.
    ASSERT_EQ(host->CreatePackage(package.Out(), 5, 6), S_OK);
    EXPECT_EQ(package->GetSize(), 0u);
    auto* bytes = static_cast<std::uint8_t*>(package->Allocate(3, nullptr));
    ASSERT_NE(bytes, nullptr);
    bytes[0] = 1;
    bytes[2] = 3;
    EXPECT_EQ(package->GetSize(), 3u);
    EXPECT_EQ(package->GetBuffer(), bytes);
    // Byte 1 was never written and reads as 0, so allocated bytes start zeroed.
    EXPECT_EQ(static_cast<Package*>(package.Get())->Bytes(), (std::vector<std::uint8_t>{1, 0, 3}));
    ASSERT_EQ(host->PackageCalls().size(), 1u);
    EXPECT_EQ(host->PackageCalls()[0].a, 5);
    EXPECT_EQ(host->PackageCalls()[0].b, 6);

    // With this set, a new package is still created, but its Allocate returns null and its size
    // and buffer stay empty.
    host->SetPackagesFailAllocate(true);
    ASSERT_EQ(host->CreatePackage(package.Out(), 0, 0), S_OK);
    EXPECT_EQ(package->Allocate(16, nullptr), nullptr);
    EXPECT_EQ(package->GetSize(), 0u);
    EXPECT_EQ(package->GetBuffer(), nullptr);

    // The scripted result makes CreatePackage itself fail, and the out pointer is left empty.
    host->SetCreatePackageResult(E_OUTOFMEMORY);
    EXPECT_EQ(host->CreatePackage(package.Out(), 0, 0), E_OUTOFMEMORY);
    EXPECT_FALSE(package);
    // The null-pointer check wins over the scripted E_OUTOFMEMORY.
    EXPECT_EQ(host->CreatePackage(nullptr, 0, 0), E_POINTER);

    const std::uint8_t stored[] = {9, 8, 7};
    ComPtr<Package> copy = Package::FromBytes(stored);
    EXPECT_EQ(copy->GetSize(), 3u);
    EXPECT_EQ(copy->Bytes(), (std::vector<std::uint8_t>{9, 8, 7}));
}

// Records the position events the preview sends, as the settings window's callback would.
struct PositionLog {
    std::vector<std::int64_t> frames;
    // Signature of an event callback. The third value is unused, and context is the PositionLog
    // that was registered.
    static std::int32_t OnEvent(std::int64_t event, std::int64_t frame, std::int64_t,
                                void* context) {
        EXPECT_EQ(event, kHvxEventPosition);
        static_cast<PositionLog*>(context)->frames.push_back(frame);
        return 0;
    }
};

class Preview : public ::testing::Test {
protected:
    // Four frames give positions 0 to 3. Unregistering later needs the same five values that are
    // passed here.
    void SetUp() override {
        preview_ = &host_->Preview();
        preview_->SetFrameCount(4);
        ASSERT_EQ(
            host_->Notify().RegisterEventCallback(0x8a00, nullptr, 1, PositionLog::OnEvent, &log_),
            S_OK);
    }
    // Each test gets a fresh host, preview and log.
    ComPtr<HostServices> host_ = HostServices::Create();
    PreviewControl* preview_ = nullptr;
    PositionLog log_;
};

TEST_F(Preview, PlayOnceRunsToTheLastFrameAndStops) {
    EXPECT_EQ(preview_->GetPlayState(), kHvxStopped);
    ASSERT_EQ(preview_->StartPlay(kHvxPlayOnce), S_OK);
    EXPECT_EQ(preview_->GetPlayState(), kHvxPlaying);
    // From frame 0 of 4, ten ticks only reach frames 1, 2 and 3. Play then stops at the last
    // frame, and the call returns 3.
    EXPECT_EQ(preview_->Tick(10), 3);
    EXPECT_EQ(preview_->GetPlayState(), kHvxStopped);
    EXPECT_EQ(log_.frames, (std::vector<std::int64_t>{1, 2, 3}));
    // Played again from the end it starts over.
    ASSERT_EQ(preview_->StartPlay(kHvxPlayOnce), S_OK);
    // Starting from the last frame resets the position to 0.
    EXPECT_EQ(preview_->GetPosition(2), 0);
}

TEST_F(Preview, LoopWrapsUntilStopped) {
    // The seek to frame 2 is itself logged, so the log starts with 2.
    ASSERT_EQ(preview_->SeekTo(2, 2, 1), S_OK);
    ASSERT_EQ(preview_->StartPlay(kHvxPlayLoop), S_OK);
    // Three ticks from frame 2 while looping give 3, then wrap to 0, then 1.
    preview_->Tick(3);
    EXPECT_EQ(log_.frames, (std::vector<std::int64_t>{2, 3, 0, 1}));
    EXPECT_EQ(preview_->StopPlay(), S_OK);
    // Stopping an already stopped preview still succeeds, and both calls are counted.
    EXPECT_EQ(preview_->StopPlay(), S_OK);
    EXPECT_EQ(preview_->StopCalls(), 2);
    EXPECT_EQ(preview_->Tick(), 1);
    EXPECT_EQ(preview_->GetPlayState(), kHvxStopped);
}

TEST_F(Preview, SeekClampsRecordsTheShowFlagAndFiresOnlyOnAMove) {
    // 99 is clamped to the last frame, 3.
    EXPECT_EQ(preview_->SeekTo(2, 99, 0), S_OK);
    EXPECT_EQ(preview_->GetPosition(2), 3);
    // Seeking to 3 again does not move, so no event fires. -5 clamps to 0 and fires. The refused
    // seek fires nothing, yet all four seeks are recorded.
    EXPECT_EQ(preview_->SeekTo(2, 3, 1), S_OK);
    EXPECT_EQ(preview_->SeekTo(2, -5, 1), S_OK);
    EXPECT_EQ(preview_->SeekTo(1, 2, 1), E_INVALIDARG);
    EXPECT_EQ(log_.frames, (std::vector<std::int64_t>{3, 0}));
    ASSERT_EQ(preview_->SeekCalls().size(), 4u);
    EXPECT_EQ(preview_->SeekCalls()[0].show, 0);

    // Unregistered with the same five values, the callback hears nothing more.
    ASSERT_EQ(
        host_->Notify().UnregisterEventCallback(0x8a00, nullptr, 1, PositionLog::OnEvent, &log_),
        S_OK);
    // Moves from 0 to 2, but the log stays at two entries.
    preview_->SeekTo(2, 2, 1);
    EXPECT_EQ(log_.frames.size(), 2u);
}

TEST_F(Preview, ClockAdvancesByTheFrameRate) {
    // 300 frames, so play cannot reach the end within the second being polled.
    preview_->SetFrameCount(300);
    preview_->SetFrameRate(30, 1);
    ASSERT_EQ(preview_->StartPlay(kHvxPlayOnce), S_OK);
    const auto start = PreviewControl::Clock::now();
    // 30 frames are due one second on (the start lies a hair before the clock read above).
    EXPECT_EQ(preview_->Poll(start + std::chrono::milliseconds(1010)), 30);
    EXPECT_EQ(preview_->Poll(start + std::chrono::milliseconds(1010)), 30);
    EXPECT_EQ(log_.frames.size(), 30u);
}

TEST_F(Preview, WithoutAPreviewNothingPlays) {
    // Without a preview, the state reads kHvxNoPreview, StartPlay fails with E_FAIL, and ticks
    // move nothing.
    preview_->SetAvailable(false);
    EXPECT_EQ(preview_->GetPlayState(), kHvxNoPreview);
    EXPECT_EQ(preview_->StartPlay(kHvxPlayLoop), E_FAIL);
    EXPECT_EQ(preview_->Tick(), 0);
    EXPECT_TRUE(log_.frames.empty());
}

TEST(ParamNotify, RecordsNotificationsAndCallsTheChangeHandler) {
    ComPtr<ParamNotify> notify = ParamNotify::Create();
    int applied = 0;
    notify->SetParametersChangedHandler([&](std::uint64_t context, IUnknown*) {
        EXPECT_EQ(context, 9u);
        ++applied;
    });
    // ParametersChanged forwards its context, 9, to the handler. DialogClosed does not call the
    // handler: applied stays 1.
    EXPECT_EQ(notify->ParametersChanged(9, nullptr), S_OK);
    EXPECT_EQ(notify->DialogClosed(nullptr, 1), S_OK);
    EXPECT_EQ(applied, 1);
    ASSERT_EQ(notify->CloseCalls().size(), 1u);
    EXPECT_EQ(notify->CloseCalls()[0].ok, 1);
    // Events outside a registration's mask do not reach it.
    PositionLog log;
    // This mask excludes position events, so Fire below reaches nothing and the log stays empty. A
    // registration with a null callback is refused.
    notify->RegisterEventCallback(0x0200, nullptr, 0, PositionLog::OnEvent, &log);
    EXPECT_EQ(notify->Fire(kHvxEventPosition, 5), 0);
    EXPECT_EQ(notify->RegisterEventCallback(0x8a00, nullptr, 0, nullptr, nullptr), E_POINTER);
}

TEST(SettingsInformation, ClipAndProjectAnswerWhatTheHostSet) {
    const int live = LiveHostObjectCount();
    {
        ComPtr<HostServices> host = HostServices::Create();
        // Rate numerator and denominator, then in and out frames, read back unchanged by
        // GetClipRange.
        host->Clip().SetClipRange(60000, 1001, 10, 109);
        host->Project().SetFrameRate(30000, 1001);
        host->Project().SetDropFrame(true);

        auto clip = MakeObject<IHvxClipInfo>(*host.Get(), hvx::IID_IHvxClipInfo);
        std::int32_t rate[2] = {}, in = -1, out = -1;
        ASSERT_EQ(clip->GetClipRange(0, rate, &in, &out, 0), S_OK);
        EXPECT_EQ(rate[0], 60000);
        EXPECT_EQ(rate[1], 1001);
        EXPECT_EQ(in, 10);
        EXPECT_EQ(out, 109);
        EXPECT_EQ(clip->GetClipRange(0, nullptr, &in, &out, 0), E_POINTER);

        auto project = MakeObject<IHvxProjectInfo>(*host.Get(), hvx::IID_IHvxProjectInfo);
        EXPECT_EQ(project->IsDropFrame(), 1);
        IHvxVideoFormat* format = nullptr;
        IUnknown* second = nullptr;
        // Two references come out, and both are released below. Without those releases the live
        // count would not return to its starting value.
        ASSERT_EQ(project->GetVideoFormat(&format, &second), S_OK);
        ASSERT_NE(format, nullptr);
        ASSERT_NE(second, nullptr);
        std::int32_t buffer[2] = {};
        // GetFrameRate is given a buffer and returns a pointer to the rate, so the test reads
        // through the returned pointer.
        const std::int32_t* projectRate = format->GetFrameRate(buffer);
        EXPECT_EQ(projectRate[0], 30000);
        EXPECT_EQ(projectRate[1], 1001);
        format->Release();
        second->Release();
    }
    EXPECT_EQ(LiveHostObjectCount(), live);
}

TEST(RenderInfo, AnswersTheJobDescriptionAndRefusesNullOutputs) {
    ComPtr<RenderInfo> info = RenderInfo::Create(720, 486, kHvxInterlacedOddFirst);
    info->SetAspect(10, 11);
    info->SetFrameRate(30000, 1001);
    HvxSize size{};
    ASSERT_EQ(info->GetFrameSize(&size), S_OK);
    EXPECT_EQ(size.width, 720);
    EXPECT_EQ(size.height, 486);
    std::int32_t n = 0, d = 0;
    ASSERT_EQ(info->GetAspect(&n, &d), S_OK);
    // Folds both values into one check: 10 and 11 give 1011.
    EXPECT_EQ(n * 100 + d, 1011);
    ASSERT_EQ(info->GetFrameRate(&n, &d), S_OK);
    EXPECT_EQ(n, 30000);
    EXPECT_EQ(d, 1001);
    EXPECT_EQ(info->GetVideoType(), kHvxInterlacedOddFirst);
    // Each null output is refused, even when only one of two outputs is null.
    EXPECT_EQ(info->GetFrameSize(nullptr), E_POINTER);
    EXPECT_EQ(info->GetAspect(&n, nullptr), E_POINTER);
}

TEST(VideoFrame, PlanesHonourTheirOwnStridesAndAlphaMayBeAbsent) {
    VideoFrameLayout layout;
    layout.width = 5;
    layout.height = 3;
    // Width 5 needs 3 pairs of 4 bytes, 12 bytes, so 16 pads each row. Five 16-bit alpha values
    // need 10 bytes, so 14 pads the alpha rows.
    layout.yuyvStride = 16;
    layout.alphaStride = 14;
    ComPtr<VideoFrame> frame = VideoFrame::Create(layout);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetYuyvStride(), 16);
    EXPECT_EQ(frame->GetAlphaStride(), 14);
    EXPECT_EQ(frame->GetWidth(), 5);
    EXPECT_EQ(frame->GetHeight(), 3);
    // Two YUYV rows of 16 bytes give 32. AlphaRow points at 16-bit values, so two 14-byte rows are
    // 14 elements.
    EXPECT_EQ(frame->YuyvRow(2) - frame->GetYuyvPlane(), 32);
    EXPECT_EQ(frame->AlphaRow(2) - frame->GetAlphaPlane(), 14);
    // Starts transparent black.
    EXPECT_EQ(frame->YuyvRow(1)[0], 16);
    EXPECT_EQ(frame->YuyvRow(1)[1], 128);
    EXPECT_EQ(frame->AlphaRow(1)[4], 0);

    ComPtr<VideoFrame> opaqueOnly = VideoFrame::Create(4, 2, false);
    ASSERT_TRUE(opaqueOnly);
    EXPECT_EQ(opaqueOnly->GetAlphaPlane(), nullptr);
    EXPECT_NE(opaqueOnly->GetYuyvPlane(), nullptr);

    // Strides too small or misaligned, and negative sizes, are refused.
    for (auto [yuyv, alpha] :
         {std::pair{8, 10}, std::pair{12, 8}, std::pair{14, 10}, std::pair{12, 11}}) {
        layout.yuyvStride = yuyv;
        layout.alphaStride = alpha;
        EXPECT_FALSE(VideoFrame::Create(layout)) << yuyv << " " << alpha;
    }
    // A negative width is refused.
    EXPECT_FALSE(VideoFrame::Create(-1, 2));
}
} // namespace
