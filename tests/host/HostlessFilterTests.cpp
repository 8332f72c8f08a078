// The filter class itself, for the cases the module's entry points cannot reach: a description
// object that was never given a host, and allocations made to fail inside an operation.
#include "abi/HvxIdentifiers.h"
#include "host/VideoFilter.h"
#include "hostkit/HostServices.h"
#include "tests/support/LogFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts down allocations while armed (>= 0); the one that reaches zero throws.
std::atomic<long> allocationsBeforeFailure{-1};
} // namespace

void* operator new(std::size_t size) {
    if (allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 &&
        allocationsBeforeFailure.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {
TEST(HostlessFilter, CreateInstanceGivesEPendingAfterCheckingTheOutPointer) {
    ComPtr<IHvxPlugInInfo> info;
    CVideoFilter* filter = CVideoFilter::Create();
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->QueryInterface(hvx::IID_IHvxPlugInInfo, info.OutVoid()), S_OK);

    EXPECT_EQ(info->CreateInstance(nullptr, 0, nullptr), E_POINTER);
    IHvxPlugInRenderer* out = nullptr;
    EXPECT_EQ(info->CreateInstance(nullptr, 0, &out), E_PENDING);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(filter->SetHost(nullptr), E_FAIL);
}

// Every allocation of CreateInstance in turn is made to fail: the editor always gets a status
// code, never an exception, and running out of memory reads as E_OUTOFMEMORY.
TEST(HostlessFilter, AFailedAllocationInsideAnOperationGivesEOutOfMemory) {
    testsupport::LogFolder log("oom");
    ComPtr<hostkit::HostServices> host = hostkit::HostServices::Create();
    ComPtr<IHvxPlugInInfo> info;
    CVideoFilter* filter = CVideoFilter::Create();
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->QueryInterface(hvx::IID_IHvxPlugInInfo, info.OutVoid()), S_OK);
    ASSERT_EQ(filter->SetHost(host.Get()), S_OK);

    int outOfMemory = 0;
    for (long nth = 0;; ++nth) {
        SCOPED_TRACE(nth);
        IHvxPlugInRenderer* out = nullptr;
        allocationsBeforeFailure = nth;
        HRESULT result = E_FAIL;
        EXPECT_NO_THROW(result = info->CreateInstance(nullptr, 0, &out));
        const bool failureReached = allocationsBeforeFailure.exchange(-1) < 0;
        if (out)
            out->Release();
        if (!failureReached) {
            EXPECT_EQ(result, S_OK);
            break;
        }
        EXPECT_EQ(result, E_OUTOFMEMORY);
        if (result == E_OUTOFMEMORY && out)
            ++outOfMemory; // failed inside the instance, handed out with the code
    }
    EXPECT_GT(outOfMemory, 0);
    EXPECT_TRUE(log.Has("NoMem @VF:InitDef NG"));

    // A description text that could not be loaded reads as empty and loads on a later call.
    allocationsBeforeFailure = 0;
    const char16_t* description = nullptr;
    EXPECT_NO_THROW(description = info->GetDescription());
    allocationsBeforeFailure = -1;
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(std::u16string(description), u"");
    EXPECT_EQ(std::u16string(info->GetDescription()), u"Vantorel GPU motion effects");
}
} // namespace
