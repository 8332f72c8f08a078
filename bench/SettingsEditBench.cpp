// The settings window's edits that run on every click: applying a preset with its history
// entry, and laying out and painting the timeline for the largest preset.
#include "model/Presets.h"
#include "model/VideoFilterParameter.h"
#include "ui/RecordCommands.h"
#include "ui/Ruler.h"
#include "ui/TimeLineDialog.h"
#include "ui/UndoHistory.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {
// The largest preset: 31 keys on each of two parameters.
constexpr std::int32_t kLargestPreset = 49;

// The history starts from the preset-1 record. Each iteration alternates between presets 49 and 5,
// so every apply changes the working record and every Record call sees a difference.
void BM_ApplyPresetWithHistoryEntry(benchmark::State& state) {
    CVideoFilterParameter initial;
    ApplyPreset(initial.layers, 1);
    CVideoFilterParameter working;
    initial.CopyTo(working);
    CUndoHistory history(initial);
    std::int32_t preset = kLargestPreset;
    for (auto _ : state) {
        ApplyPreset(working.layers, preset);
        // Keeps Record's result alive so the call is not optimised away.
        benchmark::DoNotOptimize(history.Record(working));
        preset = preset == kLargestPreset ? 5 : kLargestPreset;
    }
}
BENCHMARK(BM_ApplyPresetWithHistoryEntry)->Unit(benchmark::kMicrosecond);

void BM_RulerLayoutLongClipZoomedIn(benchmark::State& state) {
    CRuler ruler;
    ruler.SetTimeScale(CTimeScale(30000.0 / 1001.0, true));
    SRulerInput in;
    in.width = 1200;
    in.height = 31;
    in.totalFrames = 5184000;
    // range(0) is the zoom: 0 and 100 are registered, over a long clip with the current frame far
    // into it.
    in.zoom = static_cast<std::int32_t>(state.range(0));
    in.scroll = 50;
    in.currentFrame = 2600000;
    for (auto _ : state) {
        ruler.Layout(in);
        benchmark::DoNotOptimize(ruler.PixelTable().data());
    }
}
BENCHMARK(BM_RulerLayoutLongClipZoomedIn)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// Satisfies the timeline's owner interface: it never reports busy, selects no row and ignores
// every callback.
class NullOwner : public ui::ITimelineOwner {
public:
    bool IsBusy() const override { return false; }
    void CommitChange(int) override {}
    void NotifyWithoutHistory() override {}
    void RefreshAllParameterPanels() override {}
    void TogglePlay() override {}
    void PostKeyToDialog(const QKeyEvent*) override {}
    void TimelineScrolledHorizontally() override {}
    void TimelineScrolledVertically(bool) override {}
    bool IsRowSelected(const STimelineRow&) const override { return false; }
};

void BM_PaintTimelineLargestPreset(benchmark::State& state) {
    // Static because the QApplication keeps using argc and argv for its whole life. The
    // application is made once, on the first call, and never deleted.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Set before the application is constructed, so painting needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    SLayerList layers;
    ApplyPreset(layers, kLargestPreset);
    // Expanding every effect makes the timeline paint all of its rows.
    for (auto& layer : layers.layers)
        for (auto& effect : layer->effects)
            effect->expanded = 1;
    CRuler ruler;
    ruler.SetTimeScale(CTimeScale(30.0, false));
    SRulerInput in;
    in.width = 680;
    in.height = 31;
    in.totalFrames = 300;
    // The ruler is laid out once, before the timeline is built on it.
    ruler.Layout(in);
    NullOwner owner;
    ui::CTimeLineDialog timeline(&owner, &layers, &ruler, nullptr);
    timeline.resize(700, 400);
    for (auto _ : state)
        timeline.PaintTimeline();
}
BENCHMARK(BM_PaintTimelineLargestPreset)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
