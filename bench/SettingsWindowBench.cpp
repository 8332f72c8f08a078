// The settings window through the real module: opening it with the largest preset, and applying
// a preset from its preset bar (goal: each well under 100 ms).
#include "hostkit/Package.h"
#include "hostkit/PlugInLoader.h"
#include "model/Presets.h"
#include "model/VideoFilterParameter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr std::int32_t kLargestPreset = 49;

// The same one-time offscreen application as the timeline benchmark: the static argc and argv
// outlive it, and it is never deleted.
QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Each benchmark builds its own Module: the plug-in is loaded from VMFX_BIN_DIR, or from BIN_DIR
// when that is unset, and an instance is created from a packed default record holding the largest
// preset.
struct Module {
    Module() {
        App();
        const char* dir = std::getenv("VMFX_BIN_DIR");
        loaded = loader.Load(std::string(dir ? dir : BIN_DIR) + "/VantorelMotionFX.hvp");
        CVideoFilterParameter record;
        record.SetDefaultRecord();
        GetPreset(kLargestPreset, record.layers);
        // The buffer is sized by GetPackedSize before Pack fills it.
        std::vector<std::uint8_t> bytes(record.GetPackedSize());
        record.Pack(bytes.data(), bytes.size());
        renderer = loader.CreateInstance(hostkit::Package::FromBytes(bytes).Get()).renderer;
    }
    hostkit::PlugInLoader loader;
    bool loaded = false;
    ComPtr<IHvxPlugInRenderer> renderer;
};

// Finds the dialog by its object name among the top-level widgets and gives nullptr when none
// matches.
QWidget* Window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("CVideoFilterDialog"))
            return w;
    return nullptr;
}

// Opening, showing and processing the resulting events are timed; closing is excluded by pausing
// the timer.
void BM_OpenWindowWithLargestPreset(benchmark::State& state) {
    Module m;
    if (!m.loaded || !m.renderer) {
        state.SkipWithError("module not loaded");
        return;
    }
    for (auto _ : state) {
        m.renderer->OpenDialog(0, 0, 0);
        m.renderer->ShowDialogWindow(1);
        QApplication::processEvents();
        state.PauseTiming();
        m.renderer->CloseDialog(0);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindowWithLargestPreset)->Unit(benchmark::kMillisecond);

void BM_ApplyPresetFromThePresetBar(benchmark::State& state) {
    Module m;
    // An OpenDialog result other than 0 is treated as failure and skips the benchmark.
    if (!m.loaded || !m.renderer || m.renderer->OpenDialog(0, 0, 0) != 0) {
        state.SkipWithError("window not opened");
        return;
    }
    m.renderer->ShowDialogWindow(1);
    QApplication::processEvents();
    QWidget* client = Window()->findChild<QWidget*>(QStringLiteral("client"));
    // Buttons 1 and 2 of the first category: presets 1 and 2, alternately.
    auto* first = client->findChild<QAbstractButton*>(QStringLiteral("ctl12998"));
    auto* second = client->findChild<QAbstractButton*>(QStringLiteral("ctl12999"));
    // odd starts false, so the first click is on the second button and every later click switches
    // preset.
    bool odd = false;
    for (auto _ : state) {
        (odd ? first : second)->click();
        QApplication::processEvents();
        odd = !odd;
    }
    // The dialog is closed once, after the timed loop.
    m.renderer->CloseDialog(0);
}
BENCHMARK(BM_ApplyPresetFromThePresetBar)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
