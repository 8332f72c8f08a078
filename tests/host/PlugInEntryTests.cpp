// The module's entry points and its description object, driven through the built .hvp as the
// editor drives it.
#include "abi/HvxIdentifiers.h"
#include "abi/IHvxPlugInVideoFilter.h"
#include "hostkit/HostObject.h"
#include "hostkit/PlugInLoader.h"

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {
using hostkit::HostServices;
using hostkit::PlugInLoader;

// An interface id that neither the description object nor an instance knows; the tests expect
// E_NOINTERFACE and a cleared out pointer for it.
constexpr GUID kUnknownIid{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

std::u16string Text(const char16_t* text) {
    // A null text becomes a visible marker, so a failed comparison prints something readable
    // instead of building a string from null.
    return text ? std::u16string(text) : u"<null>";
}

// The identity object behind any interface pointer of the plug-in.
void* Identity(IUnknown* object) {
    void* identity = nullptr;
    // Asks for the identity interface only to learn its address; returns null when the object does
    // not answer.
    if (Failed(object->QueryInterface(hvx::IID_CVideoFilterIdentity, &identity)))
        return nullptr;
    // The extra reference is dropped at once. The caller's own reference keeps the object alive,
    // so the returned address stays valid for comparison.
    static_cast<IUnknown*>(identity)->Release();
    return identity;
}

class LoadedPlugIn : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted before loading, so a test can check that every host object it made is gone again
        // after unloading.
        liveHostObjects_ = hostkit::LiveHostObjectCount();
        ASSERT_TRUE(loader_.Load(PlugInLoader::DefaultPlugInPath())) << loader_.Error();
    }
    IHvxPlugInInfo* Info() { return loader_.Info(); }

    PlugInLoader loader_;
    int liveHostObjects_ = 0;
};

TEST(PlugInStartup, NullHostGivesZero) {
    PlugInLoader loader;
    // Open maps the module without calling Startup, so the test can call the entry point by hand;
    // a null host must give 0.
    ASSERT_TRUE(loader.Open(PlugInLoader::DefaultPlugInPath())) << loader.Error();
    EXPECT_EQ(loader.StartupFunction()(nullptr), 0);
}

TEST(PlugInStartup, ShutdownWithoutStartupGivesOne) {
    PlugInLoader loader;
    ASSERT_TRUE(loader.Open(PlugInLoader::DefaultPlugInPath())) << loader.Error();
    // Shutdown with no Startup before it still gives 1, and nothing gets registered.
    EXPECT_EQ(loader.ShutdownFunction()(), 1);
    EXPECT_EQ(loader.Host().Registry().RegisterCalls(), 0);
}

// A refused registry gives 0, and whatever the host handed out with the refusal is released.
TEST(PlugInStartup, HostRefusingTheRegistryGivesZeroAndLeaksNothing) {
    // Runs once with the host refusing the registry outright and once with it refusing while still
    // handing out an object; in both runs the plug-in must release whatever it received.
    for (const bool handOutAnyway : {false, true}) {
        SCOPED_TRACE(handOutAnyway);
        const int live = hostkit::LiveHostObjectCount();
        {
            // The inner scope destroys host and loader, so the live count after it shows whether
            // anything leaked.
            ComPtr<HostServices> host = HostServices::Create();
            host->RefuseObject(hvx::IID_IHvxPlugInRegistry, E_FAIL, handOutAnyway);
            PlugInLoader loader(host);
            EXPECT_FALSE(loader.Load(PlugInLoader::DefaultPlugInPath()));
            EXPECT_EQ(loader.StartupResult(), 0);
            EXPECT_EQ(loader.Error(), "Startup returned 0");
            EXPECT_EQ(host->Registry().RegisterCalls(), 0);
            EXPECT_EQ(host->Registry().References(), 1u); // only the host's own
            EXPECT_EQ(host->References(), 2u);            // ours and the loader's
        }
        EXPECT_EQ(hostkit::LiveHostObjectCount(), live);
    }
}

TEST(PlugInStartup, RegistryRefusingTheObjectGivesZeroAndDestroysIt) {
    ComPtr<HostServices> host = HostServices::Create();
    // Register fails, so the description object the plug-in built is never held by the registry.
    host->Registry().SetRegisterResult(E_FAIL);
    PlugInLoader loader(host);
    EXPECT_FALSE(loader.Load(PlugInLoader::DefaultPlugInPath()));
    EXPECT_EQ(loader.StartupResult(), 0);
    EXPECT_EQ(host->Registry().RegisterCalls(), 1);
    EXPECT_TRUE(host->Registry().Registered().empty());
    // The refused description object held the host; it is gone, so only we and the loader do.
    EXPECT_EQ(host->References(), 2u);
    // With the refused object gone, nothing of the plug-in holds the module, and Unload succeeds.
    EXPECT_TRUE(loader.Unload());
}

TEST(PlugInStartup, StartupRegistersOneDescriptionObjectWithANullOwner) {
    PlugInLoader loader;
    ASSERT_TRUE(loader.Load(PlugInLoader::DefaultPlugInPath())) << loader.Error();
    EXPECT_EQ(loader.StartupResult(), 1);
    ASSERT_EQ(loader.Host().Registry().Registered().size(), 1u);
    // The registered object is the same description object the loader exposes through Info.
    EXPECT_EQ(loader.Host().Registry().First().Get(), loader.Info());
    const auto calls = loader.Host().ObjectCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].iid, hvx::IID_IHvxPlugInRegistry);
    // The plug-in asks the host for its registry with no owner and a zero host context.
    EXPECT_EQ(calls[0].owner, nullptr);
    EXPECT_EQ(calls[0].hostContext, 0u);
    // A Shutdown that follows a successful Startup also gives 1.
    EXPECT_EQ(loader.ShutdownFunction()(), 1);
}

TEST_F(LoadedPlugIn, DescriptionStringsAndInfoWords) {
    IHvxPlugInInfo* info = Info();
    // Each text is compared in full. Name and display name are the same text.
    EXPECT_EQ(Text(info->GetName()), u"Vantorel Motion FX");
    EXPECT_EQ(Text(info->GetDisplayName()), u"Vantorel Motion FX");
    EXPECT_EQ(Text(info->GetCategory()), u"\\QRW\\");
    EXPECT_EQ(Text(info->GetDescription()), u"Vantorel GPU motion effects");
    EXPECT_EQ(Text(info->GetVendor()), u"Quarrow Works, Inc. / QRW");
    // The strings live as long as the library: the same pointer every time.
    EXPECT_EQ(info->GetCategory(), info->GetCategory());
    EXPECT_EQ(info->GetName(), info->GetName());

    auto instance = loader_.CreateInstance();
    ASSERT_EQ(instance.result, S_OK);
    ComPtr<IHvxPlugInInfo> instanceInfo;
    ASSERT_EQ(instance.renderer.As(hvx::IID_IHvxPlugInInfo, instanceInfo), S_OK);
    // The info words and the info object must agree whether they are asked of the description
    // object or of an instance through its info interface.
    for (IHvxPlugInInfo* object : {info, instanceInfo.Get()}) {
        EXPECT_EQ(object->GetInfoWordA(), 1);
        EXPECT_EQ(object->GetInfoWordB(), 65556);
        EXPECT_EQ(object->GetInfoWordC(), 36);
        // GetInfoObject rejects a null out pointer. Otherwise it writes 0, overwriting the
        // all-ones start value, so a missed write would show.
        EXPECT_EQ(object->GetInfoObject(nullptr), E_POINTER);
        std::uint64_t value = ~0ull;
        EXPECT_EQ(object->GetInfoObject(&value), S_OK);
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(Text(object->GetVendor()), u"Quarrow Works, Inc. / QRW");
    }
}

// The editor may ask for the texts from several threads at once, before any was loaded: every
// thread gets the whole text, and the pointer it got stays valid.
TEST_F(LoadedPlugIn, FirstDescriptionRequestsFromEightThreadsAllGetTheTexts) {
    IHvxPlugInInfo* info = Info();
    constexpr int kThreads = 8;
    const auto texts4 = [info] {
        return std::array<const char16_t*, 4>{info->GetDisplayName(), info->GetCategory(),
                                              info->GetDescription(), info->GetVendor()};
    };
    const std::u16string texts[] = {u"Vantorel Motion FX", u"\\QRW\\",
                                    u"Vantorel GPU motion effects", u"Quarrow Works, Inc. / QRW"};
    // The latch releases all eight threads together, so their first requests overlap as closely as
    // possible.
    std::latch start(kThreads);
    std::array<const char16_t*, 4> seen[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = texts4();
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Asked again after every thread has finished; each pointer a thread got must equal this one,
    // so no thread received a text that was later replaced.
    const std::array<const char16_t*, 4> later = texts4();
    for (int t = 0; t < kThreads; ++t) {
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(Text(seen[t][s]), texts[s]) << t;
            EXPECT_EQ(seen[t][s], later[s]) << t;
        }
    }
}

TEST_F(LoadedPlugIn, DescriptionObjectAnswersOnlyInfoIdentityAndUnknown) {
    IHvxPlugInInfo* info = Info();
    for (const GUID& iid :
         {hvx::IID_IHvxPlugInInfo, hvx::IID_CVideoFilterIdentity, hvx::IID_IUnknown}) {
        SCOPED_TRACE(iid.ToString());
        void* out = nullptr;
        // Each of the three ids gives back the description object itself.
        ASSERT_EQ(info->QueryInterface(iid, &out), S_OK);
        EXPECT_EQ(out, info);
        // The answer added a reference: counting from here goes one above the base.
        const std::uint32_t after = info->AddRef();
        info->Release();
        static_cast<IUnknown*>(out)->Release();
        // Releasing out must bring the count back down by one, proving that QueryInterface added
        // exactly one reference.
        EXPECT_EQ(info->AddRef(), after - 1);
        info->Release();
    }
    for (const GUID& iid : {hvx::IID_IHvxPlugInRenderer, hvx::IID_IHvxPlugInVideoFilter,
                            kUnknownIid, hvx::IID_IHvxPlugInRegistry}) {
        SCOPED_TRACE(iid.ToString());
        // The non-null start value shows that a refusal clears the out pointer.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(info->QueryInterface(iid, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    // A null out pointer is rejected even for an id the object answers.
    EXPECT_EQ(info->QueryInterface(hvx::IID_IHvxPlugInInfo, nullptr), E_POINTER);
}

TEST_F(LoadedPlugIn, InstanceAnswersAllThreeInterfacesWithOneIdentity) {
    auto instance = loader_.CreateInstance(nullptr, 0x1234);
    ASSERT_EQ(instance.result, S_OK);
    ASSERT_TRUE(instance.renderer);

    ComPtr<IHvxPlugInVideoFilter> filter;
    ComPtr<IHvxPlugInInfo> info;
    ComPtr<IHvxPlugInRenderer> renderer;
    // Walks from renderer to video filter to info and back to renderer; the round trip must land
    // on the original renderer pointer.
    ASSERT_EQ(instance.renderer.As(hvx::IID_IHvxPlugInVideoFilter, filter), S_OK);
    ASSERT_EQ(filter.As(hvx::IID_IHvxPlugInInfo, info), S_OK);
    ASSERT_EQ(info.As(hvx::IID_IHvxPlugInRenderer, renderer), S_OK);
    EXPECT_EQ(renderer.Get(), instance.renderer.Get());

    void* identity = Identity(instance.renderer.Get());
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(Identity(filter.Get()), identity);
    EXPECT_EQ(Identity(info.Get()), identity);
    // The identity's address is the info interface pointer itself.
    EXPECT_EQ(identity, static_cast<void*>(info.Get()));
    // A new object, not the description object.
    EXPECT_NE(identity, Identity(Info()));
    EXPECT_EQ(filter->GetRenderWord(), 0);
    EXPECT_EQ(renderer->GetRendererWord(), 106498);

    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(instance.renderer->QueryInterface(kUnknownIid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(LoadedPlugIn, CreateInstanceWithoutOutPointerGivesEPointer) {
    // The description object's CreateInstance checks its out pointer first.
    EXPECT_EQ(Info()->CreateInstance(nullptr, 0, nullptr), E_POINTER);
}

// Every object holds the host: the count of host references shows which objects still live.
TEST_F(LoadedPlugIn, InstancesAndTheDescriptionObjectAreAllReleased) {
    HostServices& host = loader_.Host();
    EXPECT_EQ(host.References(), 2u); // loader and description object
    {
        auto first = loader_.CreateInstance();
        auto second = loader_.CreateInstance();
        ASSERT_EQ(first.result, S_OK);
        ASSERT_EQ(second.result, S_OK);
        // Each live instance holds the host once more, so two instances give 4.
        EXPECT_EQ(host.References(), 4u);
    }
    // Leaving the scope released both instances.
    EXPECT_EQ(host.References(), 2u);
    // The registry's reference is the description object's last one.
    host.Registry().Clear();
    // Only the loader's reference is left.
    EXPECT_EQ(host.References(), 1u);
    EXPECT_TRUE(loader_.Unload()) << loader_.Error();
    // After unloading, every host object this test made is gone again.
    EXPECT_EQ(hostkit::LiveHostObjectCount(), liveHostObjects_);
}

TEST_F(LoadedPlugIn, UnloadKeepsTheModuleWhileAnInstanceLives) {
    auto instance = loader_.CreateInstance();
    ASSERT_EQ(instance.result, S_OK);
    // Unload refuses while an instance is alive, and the module stays mapped under it.
    EXPECT_FALSE(loader_.Unload());
    EXPECT_EQ(loader_.Error(), "plug-in objects are still alive; the module stays loaded");
    // Still callable: the code was not unmapped.
    EXPECT_EQ(instance.renderer->GetRendererWord(), 106498);
    instance.renderer.Reset();
    // Once the instance is gone, a single host reference remains, so the description object no
    // longer holds the host either.
    EXPECT_EQ(loader_.Host().References(), 1u);
}

TEST(PlugInLoader, ReportsAMissingOrForeignModule) {
    PlugInLoader loader;
    EXPECT_FALSE(loader.Load("/nonexistent/VantorelMotionFX.hvp"));
    // The message names the path that could not be loaded.
    EXPECT_NE(loader.Error().find("cannot load /nonexistent/VantorelMotionFX.hvp"),
              std::string::npos)
        << loader.Error();
    // A shared library without the two exports.
    EXPECT_FALSE(loader.Load("libm.so.6"));
    EXPECT_NE(loader.Error().find("is not a plug-in"), std::string::npos) << loader.Error();
    // After a failed Load, CreateInstance reports E_PENDING rather than calling into a module that
    // was never loaded.
    EXPECT_EQ(loader.CreateInstance().result, E_PENDING);
}
} // namespace
