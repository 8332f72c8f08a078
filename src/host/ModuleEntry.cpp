// The module's two exports. Everything else in the library is hidden.
#include "abi/HvxIdentifiers.h"
#include "abi/IHvxPlugInRegistry.h"
#include "host/AbiGuard.h"
#include "host/VideoFilter.h"

namespace {
// The GUI framework's application object: its initialisation succeeds with no further work;
// the settings window uses the editor's running QApplication.
class CVideoFilterSampleApp {
public:
    bool InitInstance() { return true; }
};

CVideoFilterSampleApp theApp;
const bool appReady = theApp.InitInstance();
} // namespace

extern "C" __attribute__((visibility("default"))) int Startup(IHvxHostServices* host) try {
    (void)appReady;
    if (!host)
        return 0;

    ComPtr<IHvxPlugInRegistry> registry;
    if (Failed(host->CreateObject(nullptr, 0, hvx::IID_IHvxPlugInRegistry, registry.OutVoid())))
        return 0; // ComPtr releases whatever came back

    CVideoFilter* filter = CVideoFilter::Create();
    if (!filter)
        return 0;
    ComPtr<IHvxPlugInInfo> object;
    if (Failed(filter->QueryInterface(hvx::IID_CVideoFilterIdentity, object.OutVoid())))
        return 0;
    filter->SetHost(host);

    ComPtr<IHvxPlugInInfo> info;
    int result = 0;
    if (Succeeded(object->QueryInterface(hvx::IID_IHvxPlugInInfo, info.OutVoid())) && registry &&
        Succeeded(registry->RegisterPlugIn(info.Get())))
        result = 1;
    return result;
} catch (...) {
    host::FailureFromException("@Startup", __LINE__);
    return 0;
}

extern "C" __attribute__((visibility("default"))) int Shutdown() {
    return 1;
}
