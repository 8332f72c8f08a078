#pragma once
// Float edit with drag-to-change: value = start - y / 10.0, clamped, shown with one decimal.
#include "ui/DragEdit.h"

namespace ui {
class CFloatEdit : public CDragEdit {
    Q_OBJECT
public:
    explicit CFloatEdit(QWidget* parent = nullptr);

    void SetLimits(float start, float minimum, float maximum);
    float Minimum() const { return minimum_; }
    float Maximum() const { return maximum_; }
    float Start() const { return start_; }

    static float DragValue(float start, int y, float minimum, float maximum);

protected:
    void ReadStart() override;
    void DragTo(int y) override;
    void BeforeDragStep() override;

private:
    float start_ = 0.f;
    float maximum_ = 0.f;
    float minimum_ = 0.f;
    float startCopy_ = 0.f;
};
} // namespace ui
