// Every operation of the editor interfaces sits in the vtable slot the editor calls.
#include "abi/HvxIdentifiers.h"
#include "abi/IHvxClipInfo.h"
#include "abi/IHvxHostServices.h"
#include "abi/IHvxParamNotify.h"
#include "abi/IHvxPlugInInfo.h"
#include "abi/IHvxPlugInRegistry.h"
#include "abi/IHvxPlugInRenderer.h"
#include "abi/IHvxPlugInVideoFilter.h"
#include "abi/IHvxPreviewControl.h"
#include "abi/IHvxProjectInfo.h"
#include "abi/IHvxRenderSync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {
// A pointer to a virtual member function holds 1 + the byte offset of its vtable entry.
template <class Member> int SlotOf(Member member) {
    // The layout this relies on is the Itanium C++ ABI member pointer of two words, an adjusted
    // address or offset followed by a this-adjustment.
    static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t));
    std::uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
    // A clear low bit means the first word is a function address, not a vtable offset, and -1 can
    // match no expected slot.
    if ((words[0] & 1) == 0)
        return -1; // not virtual
    // Worked example with 8-byte pointers: slot 3 sits at byte offset 24, the pointer holds 25,
    // and (25 - 1) / 8 = 3.
    return static_cast<int>((words[0] - 1) / sizeof(void*));
}

// Holds the label printed on failure, the slot SlotOf computed and the slot expected for that
// operation.
struct SlotCase {
    const char* name;
    int slot;
    int expected;
};

// Slots 0 to 2 belong to IUnknown on every interface, so the other interfaces' operations start at
// 3; slots not listed here are not checked.
TEST(AbiLayout, EveryOperationSitsInItsSlot) {
    const SlotCase cases[] = {
        {"QueryInterface", SlotOf(&IUnknown::QueryInterface), 0},
        {"AddRef", SlotOf(&IUnknown::AddRef), 1},
        {"Release", SlotOf(&IUnknown::Release), 2},
        {"CreateObject", SlotOf(&IHvxHostServices::CreateObject), 3},
        {"CreatePackage", SlotOf(&IHvxHostServices::CreatePackage), 5},
        {"RegisterPlugIn", SlotOf(&IHvxPlugInRegistry::RegisterPlugIn), 3},
        {"Allocate", SlotOf(&IHvxPackage::Allocate), 3},
        {"GetSize", SlotOf(&IHvxPackage::GetSize), 5},
        {"GetBuffer", SlotOf(&IHvxPackage::GetBuffer), 6},
        {"GetFrameSize", SlotOf(&IHvxRenderInfo::GetFrameSize), 4},
        {"GetAspect", SlotOf(&IHvxRenderInfo::GetAspect), 6},
        {"RenderInfo GetFrameRate", SlotOf(&IHvxRenderInfo::GetFrameRate), 9},
        {"GetVideoType", SlotOf(&IHvxRenderInfo::GetVideoType), 10},
        {"GetYuyvStride", SlotOf(&IHvxVideoFrame::GetYuyvStride), 18},
        {"GetAlphaStride", SlotOf(&IHvxVideoFrame::GetAlphaStride), 19},
        {"GetHeight", SlotOf(&IHvxVideoFrame::GetHeight), 20},
        {"GetWidth", SlotOf(&IHvxVideoFrame::GetWidth), 21},
        {"GetYuyvPlane", SlotOf(&IHvxVideoFrame::GetYuyvPlane), 22},
        {"GetAlphaPlane", SlotOf(&IHvxVideoFrame::GetAlphaPlane), 23},
        {"Setup", SlotOf(&IHvxRenderSync::Setup), 3},
        {"Synchronise", SlotOf(&IHvxRenderSync::Synchronise), 4},
        {"ParametersChanged", SlotOf(&IHvxParamNotify::ParametersChanged), 3},
        {"DialogClosed", SlotOf(&IHvxParamNotify::DialogClosed), 5},
        {"RegisterEventCallback", SlotOf(&IHvxParamNotify::RegisterEventCallback), 8},
        {"UnregisterEventCallback", SlotOf(&IHvxParamNotify::UnregisterEventCallback), 9},
        {"GetClipRange", SlotOf(&IHvxClipInfo::GetClipRange), 15},
        {"GetPlayState", SlotOf(&IHvxPreviewControl::GetPlayState), 3},
        {"StartPlay", SlotOf(&IHvxPreviewControl::StartPlay), 4},
        {"StopPlay", SlotOf(&IHvxPreviewControl::StopPlay), 6},
        {"GetPosition", SlotOf(&IHvxPreviewControl::GetPosition), 7},
        {"SeekTo", SlotOf(&IHvxPreviewControl::SeekTo), 8},
        {"GetVideoFormat", SlotOf(&IHvxProjectInfo::GetVideoFormat), 3},
        {"IsDropFrame", SlotOf(&IHvxProjectInfo::IsDropFrame), 11},
        {"VideoFormat GetFrameRate", SlotOf(&IHvxVideoFormat::GetFrameRate), 9},
        {"GetInfoWordA", SlotOf(&IHvxPlugInInfo::GetInfoWordA), 3},
        {"GetName", SlotOf(&IHvxPlugInInfo::GetName), 4},
        {"GetDisplayName", SlotOf(&IHvxPlugInInfo::GetDisplayName), 5},
        {"GetCategory", SlotOf(&IHvxPlugInInfo::GetCategory), 6},
        {"GetDescription", SlotOf(&IHvxPlugInInfo::GetDescription), 7},
        {"GetVendor", SlotOf(&IHvxPlugInInfo::GetVendor), 8},
        {"GetInfoWordB", SlotOf(&IHvxPlugInInfo::GetInfoWordB), 9},
        {"GetInfoObject", SlotOf(&IHvxPlugInInfo::GetInfoObject), 10},
        {"GetInfoWordC", SlotOf(&IHvxPlugInInfo::GetInfoWordC), 11},
        {"CreateInstance", SlotOf(&IHvxPlugInInfo::CreateInstance), 12},
        {"OpenDialog", SlotOf(&IHvxPlugInRenderer::OpenDialog), 3},
        {"ShowDialogWindow", SlotOf(&IHvxPlugInRenderer::ShowDialogWindow), 4},
        {"CloseDialog", SlotOf(&IHvxPlugInRenderer::CloseDialog), 5},
        {"ApplyParameters", SlotOf(&IHvxPlugInRenderer::ApplyParameters), 6},
        {"CreatePck", SlotOf(&IHvxPlugInRenderer::CreatePck), 7},
        {"GetRendererWord", SlotOf(&IHvxPlugInRenderer::GetRendererWord), 8},
        {"IsDialogHidden", SlotOf(&IHvxPlugInRenderer::IsDialogHidden), 9},
        {"RenderBegin", SlotOf(&IHvxPlugInVideoFilter::RenderBegin), 3},
        {"GetRenderWord", SlotOf(&IHvxPlugInVideoFilter::GetRenderWord), 4},
        {"Render", SlotOf(&IHvxPlugInVideoFilter::Render), 5},
        {"RenderEnd", SlotOf(&IHvxPlugInVideoFilter::RenderEnd), 6},
    };
    // Each mismatch is reported with the operation's name, and the loop continues through all
    // cases.
    for (const SlotCase& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.name;
}
// Each identifier is formatted by ToString and compared with the braced uppercase text.
TEST(AbiLayout, IdentifiersAreTheEditors) {
    const std::pair<GUID, const char*> cases[] = {
        {hvx::IID_IHvxPlugInInfo, "{CD0B267F-F3EC-496D-966A-0F847037AFCF}"},
        {hvx::IID_CVideoFilterIdentity, "{FEFFD9DD-2175-4E71-ADC1-0EAE14EB7D91}"},
        {hvx::IID_IHvxPlugInRenderer, "{0D791C37-9F65-4976-8CFC-41D5E1F69ADC}"},
        {hvx::IID_IHvxPlugInVideoFilter, "{07695372-222B-44E5-9776-EAB2EA29D1A0}"},
        {hvx::IID_IHvxPlugInRegistry, "{694536BD-A5D6-44CB-8CD2-826F0EDBB602}"},
        {hvx::IID_IHvxRenderSync, "{578BC9ED-51CD-4D0B-855A-A4830EEE7A62}"},
        {hvx::IID_IHvxParamNotify, "{3135E0BF-F08E-4D84-BCD9-21D30267AC8A}"},
        {hvx::IID_IHvxClipInfo, "{55F91D3E-5F23-4F96-A0B7-DD0F18ADDBF5}"},
        {hvx::IID_IHvxPreviewControl, "{1613DCBC-46FE-4E65-ADBD-CEBB07A52226}"},
        {hvx::IID_IHvxProjectInfo, "{B9ABD706-7A4B-4F95-8125-A28BBD01308D}"},
    };
    // Structured bindings unpack each pair into the identifier and its expected text.
    for (const auto& [iid, text] : cases)
        EXPECT_EQ(iid.ToString(), text);
}
} // namespace
