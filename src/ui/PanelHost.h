#pragma once
// CPanelHost: the settings window's edit area. The column of row panels on the left (one layer
// panel per layer, its effect panels and their parameter panels below it) above the
// current-position label, the timeline on the right under the ruler strip, and the header
// strip with the zoom bar and the transport buttons above the column.
#include <QRect>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class QPushButton;
class QScrollBar;
class QLabel;
class QWidget;
struct SLayerList;

class CLayerDialog;

namespace ui {
class CGuiDialog;

class CParameterDialog;
class CVideoFilterDialog;
class CDialogTimelineOwner;
class CTimelineArea;

class CPanelHost {
public:
    static constexpr int kSplitterInitial = 350;
    static constexpr int kSplitterMin = 300;
    static constexpr int kSplitterMax = 400;
    static constexpr int kRowHeight = 25;

    CPanelHost(CVideoFilterDialog* dialog, QWidget* client);
    ~CPanelHost();
    CPanelHost(const CPanelHost&) = delete;
    CPanelHost& operator=(const CPanelHost&) = delete;

    // Initialisation step 12 without the panels: frames, rate, drop frame, current position
    // and the layer list the panels edit.
    void Setup(std::int32_t totalFrames, const std::int32_t rate[2], std::int32_t dropFrame,
               SLayerList* layers);
    // Edit-area rectangle from the client size and the template anchors.
    void SetEditArea(const QRect& area) { area_ = area; }
    const QRect& EditArea() const { return area_; }
    int Splitter() const { return splitter_; }
    // Stores the splitter x when it lies within 300..400; false otherwise.
    bool SetSplitter(int x);

    void BuildPanels();
    void DestroyPanels();
    void FitPanels();
    void StackPanels();
    void RepaintTimeline();
    void ClearSelection();
    void SetCurrentFrame(std::int32_t frame);
    std::int32_t CurrentFrame() const;
    std::int32_t TotalFrames() const { return totalFrames_; }
    double FrameRate() const { return frameRate_; }
    // Empties every panel's key set, then refills each from its parameter's keys and refreshes
    // the shown values.
    void RefreshAllParameterPanels();

    const std::vector<CLayerDialog*>& LayerPanels() const { return layerPanels_; }
    std::vector<CParameterDialog*> ParameterPanels() const;
    std::vector<CGuiDialog*> AllPanels() const;
    QWidget* PanelColumn() const { return column_; }
    // The timeline panel.
    QWidget* Timeline() const;
    // Ruler, zoom, timeline and position label.
    CTimelineArea* TimeArea() const { return timeArea_.get(); }
    // Vertical scroll offset of the timeline rows, shared with the panel column.
    int TimelineScrollOffset() const;
    QPushButton* TransportButton(int i) const { return transport_[i]; }

private:
    CVideoFilterDialog* dialog_;
    QWidget* client_;
    QWidget* column_;
    QWidget* header_;
    QWidget* ruler_;
    QScrollBar* zoom_;
    QLabel* position_;
    QPushButton* transport_[5];
    std::vector<CLayerDialog*> layerPanels_;
    SLayerList* layers_ = nullptr;
    QRect area_;
    int splitter_ = kSplitterInitial;
    std::int32_t totalFrames_ = 0;
    double frameRate_ = 24.0;
    std::int32_t dropFrame_ = 0;
    std::unique_ptr<CDialogTimelineOwner> timelineOwner_;
    std::unique_ptr<CTimelineArea> timeArea_;
};
} // namespace ui
