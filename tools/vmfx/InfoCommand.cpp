/*
 * Implements the info command: it loads one plug-in with hostkit's loader and prints the text and
 * numbers that its info interface reports, returning 1 only when loading fails.
 */
#include "InfoCommand.h"

#include "hostkit/PlugInLoader.h"
#include "platform/TextConvert.h"

#include <cstdio>

namespace vmfx {
namespace {
std::string Text(const char16_t* wide) {
    // A null string from the plug-in prints as an empty field.
    return wide ? platform::Utf16ToUtf8(wide) : "";
}
} // namespace

int RunInfo(const std::string& plugInPath) {
    hostkit::PlugInLoader loader;
    if (!loader.Load(plugInPath)) {
        std::fprintf(stderr, "vmfx: cannot load %s: %s\n", plugInPath.c_str(),
                     loader.Error().c_str());
        return 1;
    }
    IHvxPlugInInfo* info = loader.Info();
    std::uint64_t infoObject = 1;
    // The HRESULT is printed next to the value, not checked, so printing goes on whatever the call
    // returns.
    const HRESULT infoObjectResult = info->GetInfoObject(&infoObject);

    std::printf("Plug-in:      %s\n", plugInPath.c_str());
    std::printf("Name:         %s\n", Text(info->GetName()).c_str());
    std::printf("Display name: %s\n", Text(info->GetDisplayName()).c_str());
    std::printf("Category:     %s\n", Text(info->GetCategory()).c_str());
    std::printf("Description:  %s\n", Text(info->GetDescription()).c_str());
    std::printf("Vendor:       %s\n", Text(info->GetVendor()).c_str());
    // Words B and C are shown both as signed decimals and in hex.
    std::printf("Info words:   A=%d B=%d (0x%08X) C=%d (0x%X)\n", info->GetInfoWordA(),
                info->GetInfoWordB(), static_cast<unsigned>(info->GetInfoWordB()),
                info->GetInfoWordC(), static_cast<unsigned>(info->GetInfoWordC()));
    std::printf("Info object:  %llu (result 0x%08X)\n", static_cast<unsigned long long>(infoObject),
                static_cast<unsigned>(infoObjectResult));
    return 0;
}
} // namespace vmfx
