// The settings window's structural commands, presets, history and transport through the real
// module: the record the editor gets afterwards, the boxes shown and the preview calls made.
#include "tests/ui/SettingsEditSupport.h"

#include "abi/HvxIdentifiers.h"
#include "model/EffectCatalogue.h"
#include "model/PresetTable.h"

#include <QKeyEvent>

#include <algorithm>

using namespace uitest;

namespace {
// Collects the effect ids of a layer in stored order, so a test can compare both which effects a
// layer holds and their order with a single vector comparison.
std::vector<int> EffectIds(const SLayer& layer) {
    std::vector<int> ids;
    for (const auto& e : layer.effects)
        ids.push_back(e->effectId);
    return ids;
}

// Builds a record with default settings whose layers are exactly the given id lists, one layer per
// inner list; an empty inner list gives a layer with no effects.
CVideoFilterParameter RecordOf(std::initializer_list<std::vector<int>> layers) {
    CVideoFilterParameter record;
    record.SetDefaultRecord();
    // Drops the layers the default record brings, so RecordOf({{1}}) holds one layer and not the
    // default layer as well.
    record.layers.ClearLayers();
    for (const auto& ids : layers) {
        auto layer = std::make_unique<SLayer>();
        for (int id : ids) {
            layer->effects.push_back(CreateEffect(id));
            // As the panels show them.
            layer->effects.back()->SetUnsetToDefaults();
        }
        record.layers.layers.push_back(std::move(layer));
    }
    return record;
}
} // namespace

// The first layer cannot move up and the only layer cannot be deleted; neither a change
// notification nor a different record may result.
TEST_F(SettingsEditTest, FirstLayerUpAndOnlyLayerDeleteChangeNothing) {
    auto renderer = NewInstance(RecordOf({{1}}));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    // The baseline is taken after the window is open, so only notifications caused by the commands
    // below count.
    const auto changes = Host().Notify().ChangeCalls().size();
    QWidget* layer = PanelsNamed(window, "CLayerDialog").at(0);
    Select(layer);
    Click(client, kIdMoveUp);
    QTest::keyClick(layer, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(Host().Notify().ChangeCalls().size(), changes);
    // Comparing against a freshly built record checks the whole record, not only the layer count.
    EXPECT_TRUE(Working(renderer.Get()).IsSame(RecordOf({{1}})));

    // With a second layer the first moves down and back up; the effect moves within its layer.
    Click(client, kIdNewLayer);
    // The panels are looked up again after New Layer, because the column's panel list has changed.
    layer = PanelsNamed(window, "CLayerDialog").at(0);
    Select(layer);
    Click(client, kIdMoveDown);
    CVideoFilterParameter record = Working(renderer.Get());
    ASSERT_EQ(record.layers.Size(), 2u);
    // The first layer went below the new empty one, so the empty layer is now first and the effect
    // travelled with its own layer.
    EXPECT_TRUE(record.layers[0].effects.empty());
    EXPECT_EQ(EffectIds(record.layers[1]), std::vector<int>{1});
}

// An effect chosen from the menu is inserted right after the effect that owns the selected
// parameter row: with Move's X selected, Opacity (id 5) lands at index 1, giving {1, 5, 3, 9, 6}.
TEST_F(SettingsEditTest, InsertFollowsTheSelectedParameterAndRespectsTheUsageLimit) {
    // Created before the window so its timer is already answering when a box opens.
    MessageBoxRecorder boxes;
    // Preset 5: Move, Blur, After Image, 3D Rotate.
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* moveX = ParameterPanel(window, 0, QStringLiteral("X(px)"));
    ASSERT_NE(moveX, nullptr);
    Select(moveX);
    ASSERT_TRUE(Trigger(MenuOf(window, 0), QStringLiteral("Opacity")));
    EXPECT_EQ(EffectIds(Working(renderer.Get()).layers[0]), (std::vector<int>{1, 5, 3, 9, 6}));
    // The panel column follows the new order.
    std::vector<QWidget*> effects = PanelsNamed(window, "CEffectDialog");
    // Sorting by y checks the on-screen layout rather than the order in which the panels were
    // created.
    std::sort(effects.begin(), effects.end(),
              [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    ASSERT_EQ(effects.size(), 5u);
    EXPECT_EQ(Ctl<QLabel>(effects[1], kIdEffectName)->text(), "Opacity");
    EXPECT_EQ(Ctl<QLabel>(effects[2], kIdEffectName)->text(), "Blur");

    // Fill up to the limit of 30 Motion Blur and After Image effects (one is there).
    Select(PanelsNamed(window, "CLayerDialog").at(0));
    // 29 and not 30, because the After Image already in preset 5 counts toward the same limit, as
    // the count of 30 below shows.
    for (int i = 0; i < 29; ++i)
        ASSERT_TRUE(Trigger(MenuOf(window, 0), QStringLiteral("Motion Blur")));
    EXPECT_EQ(CountMotionBlurEffects(Working(renderer.Get()).layers), 30);
    EXPECT_TRUE(boxes.texts.empty());
    // Trigger still returns true: the action exists, but the insert is refused with a box.
    ASSERT_TRUE(Trigger(MenuOf(window, 0), QStringLiteral("After Image")));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "After Image and Motion Blur are available up to 30.");
    // The refused insert added nothing, so the count stays at the limit.
    EXPECT_EQ(CountMotionBlurEffects(Working(renderer.Get()).layers), 30);
    // Later edits are still committed and notified.
    const auto changes = Host().Notify().ChangeCalls().size();
    Click(Client(window), kIdNewLayer);
    EXPECT_GT(Host().Notify().ChangeCalls().size(), changes);
    EXPECT_EQ(Working(renderer.Get()).layers.Size(), 2u);
}

// LC_ALL is set before the window exists, so the menu and the limit box come up in Japanese.
TEST_F(SettingsEditTest, EffectMenuOrderAndJapaneseLimitText) {
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    MessageBoxRecorder boxes;
    CVideoFilterParameter record = RecordOf({{}});
    // Thirty copies of effect 10 fill the shared limit, so one more effect 10 from the menu must
    // be refused.
    for (int i = 0; i < 30; ++i)
        record.layers[0].effects.push_back(CreateEffect(10));
    auto renderer = NewInstance(record);
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QMenu* effects = MenuOf(window, 0);
    QStringList names;
    for (QAction* a : effects->actions())
        names << a->text();
    QStringList expected;
    // The menu follows this fixed order of effect ids, not numeric order.
    for (int id : {1, 5, 8, 6, 3, 2, 10, 9, 4, 11, 7, 12})
        expected << QString::fromUtf8(EffectNameJapanese(id));
    EXPECT_EQ(names, expected);
    ASSERT_TRUE(Trigger(effects, QString::fromUtf8(EffectNameJapanese(10))));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "残像とモーションブラーは合計30個まで使用できます。");
}

// Reset asks first: No keeps all four layers of preset 9, Yes leaves one empty layer, and the
// safe-colour setting survives.
TEST_F(SettingsEditTest, ResetKeepsSafeColorAndLeavesOneEmptyLayer) {
    MessageBoxRecorder boxes;
    auto renderer = NewInstance(PresetRecord(9));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    Click(client, kIdSafeColor);
    // Answers are queued before the click, because the recorder reads them while the modal box is
    // running.
    boxes.answers = {platform::kIdNo};
    Click(client, kIdReset);
    EXPECT_EQ(Working(renderer.Get()).layers.Size(), 4u);
    boxes.answers = {platform::kIdYes};
    Click(client, kIdReset);
    // Two boxes: the refused reset and the accepted one, and both show the same question.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], "Are you sure you want to reset?");
    const CVideoFilterParameter record = Working(renderer.Get());
    // The value 1 is the checked state set by the earlier click, and Reset does not clear it.
    EXPECT_EQ(record.safeColor, 1u);
    ASSERT_EQ(record.layers.Size(), 1u);
    EXPECT_TRUE(record.layers[0].effects.empty());
    EXPECT_TRUE(Ctl<QCheckBox>(client, kIdSafeColor)->isChecked());
    // One panel remains, the empty layer's.
    EXPECT_EQ(Panels(window).size(), 1u);
}

TEST_F(SettingsEditTest, ShortCategoryHidesButtonsAndPresetsApplyExpandedAndCollapsed) {
    auto renderer = NewInstance(RecordOf({{1}}));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    auto* category = Ctl<QComboBox>(client, kIdPresetCategory);
    ASSERT_NE(category, nullptr);
    // Only the first two of the ten button and caption slots may be visible and enabled; the rest
    // are hidden and disabled.
    category->setCurrentIndex(5); // Trail: two presets
    for (int k = 0; k < 10; ++k) {
        auto* button = Ctl<QPushButton>(client, kIdPresetButton0 + k);
        EXPECT_EQ(button->isVisible(), k < 2) << k;
        EXPECT_EQ(button->isEnabled(), k < 2) << k;
        EXPECT_EQ(Ctl(client, kIdPresetCaption0 + k)->isVisible(), k < 2) << k;
    }
    EXPECT_EQ(Ctl<QLabel>(client, kIdPresetCaption0 + 1)->text(), "Trail 2");
    EXPECT_FALSE(Ctl<QPushButton>(client, kIdPresetButton0)->icon().isNull());

    // Preset 29: two layers; every layer shows its effects, no effect shows its rows.
    category->setCurrentIndex(3);
    // Button 8 of category 3 is preset 29: by the id rule used in the next test, that category's
    // data is 20, and 20 + 8 + 1 = 29.
    QTest::mouseClick(Ctl(client, kIdPresetButton0 + 8), Qt::LeftButton);
    QApplication::processEvents();
    CVideoFilterParameter expected;
    expected.SetDefaultRecord();
    ASSERT_TRUE(GetPreset(29, expected.layers));
    EXPECT_TRUE(Working(renderer.Get()).IsSame(expected));
    int effectsShown = 0;
    // Layer panels open expanded, so all seven effect panels are visible, while effect panels open
    // collapsed, so every parameter row stays hidden.
    for (QWidget* p : Panels(window)) {
        if (p->objectName() == QLatin1String("CEffectDialog")) {
            effectsShown += p->isVisible() ? 1 : 0;
        } else if (p->objectName().endsWith("ParameterDialog")) {
            EXPECT_FALSE(p->isVisible());
        }
    }
    EXPECT_EQ(effectsShown, 7);
}

TEST_F(SettingsEditTest, EveryPresetFromThePresetBarGivesTheRecordGetPresetGives) {
    auto renderer = NewInstance(RecordOf({{1}}));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    auto* category = Ctl<QComboBox>(client, kIdPresetCategory);
    int applied = 0;
    // Every visible button of every category is clicked once, and the working record is compared
    // with what GetPreset builds for that id.
    for (int c = 0; c < category->count(); ++c) {
        category->setCurrentIndex(c);
        for (int k = 0; k < 10; ++k) {
            auto* button = Ctl<QPushButton>(client, kIdPresetButton0 + k);
            if (!button->isVisible())
                continue;
            QTest::mouseClick(button, Qt::LeftButton);
            // A button's preset id is the category's data plus the button index plus one; for
            // example data 20 and k 8 give 29.
            const std::int32_t id = category->currentData().toInt() + k + 1;
            SCOPED_TRACE(id);
            CVideoFilterParameter expected;
            expected.SetDefaultRecord();
            ASSERT_TRUE(GetPreset(id, expected.layers));
            EXPECT_TRUE(Working(renderer.Get()).IsSame(expected));
            ++applied;
        }
    }
    // 42 is the total number of presets reachable from the bar.
    EXPECT_EQ(applied, 42);
}

TEST_F(SettingsEditTest, HistoryKeepsNoDuplicatesDropsTheRedoTailAndStopsAtItsEnds) {
    MessageBoxRecorder boxes;
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    const CVideoFilterParameter original = PresetRecord(5);
    QLineEdit* moveY = EditOf(ParameterPanel(window, 0, QStringLiteral("Y(px)")));
    ASSERT_NE(moveY, nullptr);

    // Undo at the first entry does nothing.
    Click(client, kIdUndo);
    EXPECT_TRUE(Working(renderer.Get()).IsSame(original));
    // One change, then the same value again: one entry.
    TypeInto(moveY, QStringLiteral("7"), client);
    // Typing the same value again adds no entry, so one Undo returns to the original and the
    // second Redo, past the end, does nothing.
    TypeInto(moveY, QStringLiteral("7"), client);
    Click(client, kIdUndo);
    EXPECT_TRUE(Working(renderer.Get()).IsSame(original));
    Click(client, kIdRedo);
    Click(client, kIdRedo);
    const CVideoFilterParameter seven = Working(renderer.Get());
    EXPECT_FALSE(seven.IsSame(original));

    // Three more changes, three undos, a new change: nothing left to redo.
    for (const char* text : {"8", "9", "10"})
        TypeInto(EditOf(ParameterPanel(window, 0, QStringLiteral("Y(px)"))),
                 QString::fromLatin1(text), client);
    // Three changes make three entries, and three undos step back over them to the value 7.
    for (int i = 0; i < 3; ++i)
        Click(client, kIdUndo);
    EXPECT_TRUE(Working(renderer.Get()).IsSame(seven));
    // A new change after those undos drops the redo tail, so the Redo that follows leaves the
    // record at 3.
    TypeInto(EditOf(ParameterPanel(window, 0, QStringLiteral("Y(px)"))), QStringLiteral("3"),
             client);
    const CVideoFilterParameter three = Working(renderer.Get());
    Click(client, kIdRedo);
    EXPECT_TRUE(Working(renderer.Get()).IsSame(three));
    // Ctrl+Z from the window's keyboard table, twice, reaches the first entry: Cancel
    // closes without asking.
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(Working(renderer.Get()).IsSame(original));
    Click(client, kIdCancel);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(SettingsEditTest, TransportThroughThePreview) {
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    auto& preview = Host().Preview();
    // Space at frame 0 of a stopped preview: frame 1 first, then play once.
    QTest::keyClick(client, Qt::Key_Space);
    ASSERT_FALSE(preview.SeekCalls().empty());
    EXPECT_EQ(preview.SeekCalls().back().frame, 1);
    EXPECT_EQ(preview.StartCalls(), std::vector<std::int32_t>{4});
    // The label reads "Cur", then hours, minutes, seconds and, after the semicolon, frames; frame
    // 1 shows as 00:00:00;01.
    EXPECT_EQ(Ctl<QLabel>(client, kIdPositionLabel)->text().toStdString(), "  Cur 00:00:00;01");
    // Play while playing stops; Loop plays in a loop; Stop while stopped asks again.
    Click(client, kIdPlay);
    EXPECT_FALSE(preview.IsPlaying());
    // The seek count is saved so the test can check that Loop starts playing without seeking.
    const auto seeks = preview.SeekCalls().size();
    Click(client, kIdLoop);
    EXPECT_EQ(preview.StartCalls(), (std::vector<std::int32_t>{4, 6}));
    EXPECT_EQ(preview.SeekCalls().size(), seeks);
    Click(client, kIdStop);
    Click(client, kIdStop);
    // The second Stop comes while the preview is already stopped and still reaches the preview.
    EXPECT_EQ(preview.StopCalls(), 3);
    // The position follows the preview.
    preview.SeekTo(2, 45, 1);
    QApplication::processEvents();
    // Frame 45 reads 00:00:01;15: at the default 30 frames a second, 45 = 30 + 15.
    EXPECT_EQ(Ctl<QLabel>(client, kIdPositionLabel)->text().toStdString(), "  Cur 00:00:01;15");
}

TEST_F(SettingsEditTest, WithoutAPreviewTheTransportDoesNothing) {
    // The preview interface is refused, so the window runs with no preview control.
    Host().RefuseObject(hvx::IID_IHvxPreviewControl);
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    QTest::keyClick(client, Qt::Key_Space);
    Click(client, kIdPlay);
    Click(client, kIdLoop);
    EXPECT_TRUE(Host().Preview().StartCalls().empty());
    EXPECT_TRUE(Host().Preview().SeekCalls().empty());
    EXPECT_EQ(Ctl<QLabel>(client, kIdPositionLabel)->text().toStdString(), "  Cur 00:00:00;00");
    // The position stays where the user puts it.
    QTest::keyClick(client, Qt::Key_Right);
    QTest::keyClick(client, Qt::Key_Right);
    // With no preview, each Right key moves the window's own position by one frame: two presses
    // show ;02.
    EXPECT_EQ(Ctl<QLabel>(client, kIdPositionLabel)->text().toStdString(), "  Cur 00:00:00;02");
}

TEST_F(SettingsEditTest, DropFramePositionLabelAndAClickOnTheRuler) {
    // A 29.97 drop-frame project with a 2000-frame clip at the same rate.
    Host().Project().SetFrameRate(30000, 1001);
    Host().Project().SetDropFrame(true);
    Host().Clip().SetClipRange(30000, 1001, 0, 1999);
    Host().Preview().SetFrameCount(2000);
    auto renderer = NewInstance(PresetRecord(5));
    QWidget* window = OpenWindow(renderer.Get());
    ASSERT_NE(window, nullptr);
    QWidget* client = Client(window);
    auto* label = Ctl<QLabel>(client, kIdPositionLabel);
    struct Case {
        int frame;
        const char* text;
    };
    // Drop-frame labels skip frame numbers 00 and 01 at each minute except every tenth: 1799 is
    // 00:00:59;29, and the next frame, 1800, is labelled 00:01:00;02.
    for (const Case& c : {Case{1799, "  Cur 00:00:59;29"}, Case{1800, "  Cur 00:01:00;02"},
                          Case{0, "  Cur 00:00:00;00"}}) {
        Host().Preview().SeekTo(2, c.frame, 1);
        QApplication::processEvents();
        EXPECT_EQ(label->text().toStdString(), c.text) << c.frame;
    }
    // At zoom 100 the whole clip fits: a click half-way along the ruler picks a frame
    // half-way through the clip and shows it.
    QWidget* ruler = Ctl(client, kIdRulerStrip);
    // The ruler's track is its width less 20, as in ZoomIn; the point lies half-way along the
    // track and 25 pixels down, in client coordinates because the ruler is a direct child of the
    // client.
    const QPoint middle = ruler->geometry().topLeft() + QPoint((ruler->width() - 20) / 2, 25);
    Press(client, middle);
    Release(client, middle);
    ASSERT_FALSE(Host().Preview().SeekCalls().empty());
    // The bounds 850 and 1150 allow for rounding around frame 1000, the middle of the 2000-frame
    // clip.
    EXPECT_GT(Host().Preview().SeekCalls().back().frame, 850);
    EXPECT_LT(Host().Preview().SeekCalls().back().frame, 1150);
    // A click on the ruler also asks the preview to show the picked frame.
    EXPECT_EQ(Host().Preview().SeekCalls().back().show, 1);
}
