// A description object that was never given a host cannot make instances. Startup always
// gives one, so this case is reached by making the object directly.
#include "abi/HvxIdentifiers.h"
#include "host/VideoFilter.h"

#include <gtest/gtest.h>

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
} // namespace
