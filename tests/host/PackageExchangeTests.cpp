// A filter instance's parameters travelling into and out of editor packages, through the
// built .hvp as the editor drives it.
#include "hostkit/Package.h"
#include "hostkit/PlugInLoader.h"
#include "model/VideoFilterParameter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {
using hostkit::Package;
using hostkit::PlugInLoader;
using ByteVector = std::vector<std::uint8_t>;

constexpr HRESULT kHostRefusal = static_cast<HRESULT>(0x80070005u);

// The record an instance stores when it was created from no package or from a package that failed
// to unpack; tests compare against it byte for byte.
const ByteVector kDefaultRecord{0x01, 0x00, 0x01, 0x00, 0,    0, 0, 0, 0x01,
                                0,    0,    0,    0x01, 0x01, 0, 0, 0, 0};

class PackageExchange : public ::testing::Test {
protected:
    // A failed load stops the test here with the loader's message, so no test body runs against a
    // missing module.
    void SetUp() override {
        ASSERT_TRUE(loader_.Load(PlugInLoader::DefaultPlugInPath())) << loader_.Error();
    }

    // The instance's record as the editor would store it.
    static ByteVector Stored(IHvxPlugInRenderer* renderer) {
        IHvxPackage* raw = nullptr;
        // Has the renderer build a package through the host with the arguments 3 and 4, which the
        // first test checks reach the host.
        EXPECT_EQ(renderer->CreatePck(&raw, 3, 4), S_OK);
        // When CreatePck failed, the expectation above has already failed; returning an empty
        // record makes the caller's comparison fail too, instead of dereferencing null.
        if (!raw)
            return {};
        // Attach adopts the reference CreatePck handed out, so the package is released when Stored
        // returns; the buffer is therefore copied out while the package is still held.
        ComPtr<IHvxPackage> package = ComPtr<IHvxPackage>::Attach(raw);
        const auto* bytes = static_cast<const std::uint8_t*>(package->GetBuffer());
        return ByteVector(bytes, bytes + package->GetSize());
    }

    PlugInLoader loader_;
};

TEST_F(PackageExchange, NullPackageGivesTheDefaultRecord) {
    // A null package stands for a fresh instance with no stored parameters.
    PlugInLoader::Instance instance = loader_.CreateInstance(nullptr);
    ASSERT_EQ(instance.result, S_OK);
    ASSERT_TRUE(instance.renderer);
    EXPECT_EQ(Stored(instance.renderer.Get()), kDefaultRecord);
    // Exactly one package call is seen, the one Stored made, so creating the instance asked the
    // host for no package.
    ASSERT_EQ(loader_.Host().PackageCalls().size(), 1u);
    EXPECT_EQ(loader_.Host().PackageCalls()[0].a, 3);
    EXPECT_EQ(loader_.Host().PackageCalls()[0].b, 4);
}

TEST_F(PackageExchange, StoredInstanceComesBackTheSame) {
    // Two layers: Opacity keyed (0, 0) Linear and (15, 100), and an empty disabled layer;
    // Safe Color on.
    CVideoFilterParameter record;
    // Laid out as the inline comments describe. Unpack accepting the bytes first proves that the
    // seed is a well-formed record before the plug-in sees it.
    const ByteVector seed{0x01, 0x00, 0x01, 0x00, 1, 0, 0, 0, 2, 0, 0, 0,
                          // layer 1: enabled, reserved, one effect
                          1, 1, 1, 0, 0, 0,
                          // Opacity: size 62, id 5, enabled
                          62, 0, 0, 0, 5, 0, 0, 0, 1,
                          // value 100.0, keyed, reserved 0, two keys
                          0x00, 0x00, 0xC8, 0x42, 1, 0, 0, 0, 0, 2, 0, 0, 0,
                          // key 0: frame 0, exact 0.0, value 0.0, Linear
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          // key 15: exact 0.0, value 100.0, Linear
                          15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xC8, 0x42, 0, 0, 0, 0,
                          // layer 2: disabled, not reserved, no effects
                          0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(record.Unpack(seed.data(), seed.size()));

    // Storing the instance straight away must give back exactly the seed bytes.
    PlugInLoader::Instance first = loader_.CreateInstance(Package::FromBytes(seed).Get());
    ASSERT_EQ(first.result, S_OK);
    const ByteVector stored = Stored(first.renderer.Get());
    EXPECT_EQ(stored, seed);

    // This second generation is compared as parsed records with IsSame rather than as bytes, so
    // the values must survive; comparing against record ties both generations back to the seed.
    PlugInLoader::Instance second = loader_.CreateInstance(Package::FromBytes(stored).Get());
    ASSERT_EQ(second.result, S_OK);
    const ByteVector again = Stored(second.renderer.Get());

    CVideoFilterParameter a;
    CVideoFilterParameter b;
    ASSERT_TRUE(a.Unpack(stored.data(), stored.size()));
    ASSERT_TRUE(b.Unpack(again.data(), again.size()));
    EXPECT_TRUE(a.IsSame(b));
    EXPECT_TRUE(a.IsSame(record));
}

TEST_F(PackageExchange, DamagedPackageGivesOneDefaultLayerAndTheFailure) {
    ByteVector damaged = kDefaultRecord;
    // With one byte past the record, the package fails to unpack.
    damaged.push_back(0); // one byte too many
    PlugInLoader::Instance instance = loader_.CreateInstance(Package::FromBytes(damaged).Get());
    // The instance is still handed out, reports E_FAIL, and stores the default record rather than
    // a partial one.
    EXPECT_EQ(instance.result, E_FAIL);
    ASSERT_TRUE(instance.renderer);
    EXPECT_EQ(Stored(instance.renderer.Get()), kDefaultRecord);
}

TEST_F(PackageExchange, CreatePckReportsHostFailures) {
    PlugInLoader::Instance instance = loader_.CreateInstance(nullptr);
    ASSERT_TRUE(instance.renderer);
    IHvxPlugInRenderer* renderer = instance.renderer.Get();
    // A null out pointer is rejected without a package being made.
    EXPECT_EQ(renderer->CreatePck(nullptr, 0, 0), E_POINTER);

    IHvxPackage* out = nullptr;
    // The host's refusal code is passed back unchanged, and out stays null.
    loader_.Host().SetCreatePackageResult(kHostRefusal);
    EXPECT_EQ(renderer->CreatePck(&out, 0, 0), kHostRefusal);
    EXPECT_EQ(out, nullptr);

    loader_.Host().SetCreatePackageResult(S_OK);
    // The host accepts creation but the package cannot allocate; that shows up as E_OUTOFMEMORY,
    // again with no package handed out.
    loader_.Host().SetPackagesFailAllocate(true);
    EXPECT_EQ(renderer->CreatePck(&out, 0, 0), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
}
} // namespace
