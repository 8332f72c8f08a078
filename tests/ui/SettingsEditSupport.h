#pragma once
// Helpers for driving the settings window's commands, history and timeline in tests.
#include "tests/ui/SettingsWindowSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

namespace uitest {
enum : int {
    kIdPresetCategory = 12997,
    kIdPresetButton0 = 12998,
    kIdPresetCaption0 = 13064,
    kIdMoveUp = 13054,
    kIdMoveDown = 13055,
};

class SettingsEditTest : public SettingsWindowTest {
protected:
    // The working record as the editor would get it next (ApplyParameters, then a package).
    CVideoFilterParameter Working(IHvxPlugInRenderer* renderer) {
        EXPECT_EQ(renderer->ApplyParameters(), S_OK);
        return StoredRecord(renderer);
    }
    static QWidget* TimelineOf(QWidget* window) {
        return Client(window)->findChild<QWidget*>(QStringLiteral("CTimeLineDialog"));
    }
    // Clicks a row panel's background: it becomes the selected panel.
    static void Select(QWidget* panel) {
        const QPoint at(panel->width() / 2, panel->height() - 2);
        Press(panel, at);
        Release(panel, at);
    }
    static std::vector<QWidget*> PanelsNamed(QWidget* window, const char* name) {
        std::vector<QWidget*> out;
        for (QWidget* p : Panels(window))
            if (p->objectName() == QLatin1String(name))
                out.push_back(p);
        return out;
    }
    // The menu bar's popup at index (0 Effect, 1 Preset), filled as when it opens.
    static QMenu* MenuOf(QWidget* window, int index) {
        auto* bar = window->findChild<QMenuBar*>();
        QMenu* menu = bar ? bar->actions().value(index)->menu() : nullptr;
        if (menu)
            emit menu->aboutToShow();
        return menu;
    }
    static bool Trigger(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                QApplication::processEvents();
                return true;
            }
        return false;
    }
    // Presses a button (a click that cannot turn into a double click).
    static void Click(QWidget* client, int id) {
        auto* button = Ctl<QAbstractButton>(client, id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
        QApplication::processEvents();
    }
    // Zooms the ruler all the way in: frame f of the view then lies at FrameX(f).
    void ZoomIn(QWidget* window) {
        auto* zoom = Ctl<QScrollBar>(Client(window), kIdZoomBar);
        ASSERT_NE(zoom, nullptr);
        zoom->triggerAction(QAbstractSlider::SliderToMinimum);
        QApplication::processEvents();
        const int W = Ctl(Client(window), kIdRulerStrip)->width() - 20;
        const int h = static_cast<int>((W - 1) / 20.0);
        pixelsPerFrame_ = (W - 1) / h;
    }
    int FrameX(int frame) const { return pixelsPerFrame_ * frame + 1; }
    // Centre of timeline row r (25 pixels each, from the top).
    static int RowY(int row) { return 25 * row + 12; }

    int pixelsPerFrame_ = 0;
};
} // namespace uitest
