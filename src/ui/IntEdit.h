#pragma once
// Integer edit with drag-to-change: value = start - y / 3 (integer division), clamped.
#include "ui/DragEdit.h"

#include <cstdint>

namespace ui {
class CIntEdit : public CDragEdit {
    Q_OBJECT
public:
    explicit CIntEdit(QWidget* parent = nullptr);

    void SetLimits(std::int32_t start, std::int32_t minimum, std::int32_t maximum);
    std::int32_t Minimum() const { return minimum_; }
    std::int32_t Maximum() const { return maximum_; }
    std::int32_t Start() const { return start_; }

    // The drag arithmetic on its own.
    static std::int32_t DragValue(std::int32_t start, int y, std::int32_t minimum,
                                  std::int32_t maximum);

protected:
    void ReadStart() override;
    void DragTo(int y) override;

private:
    std::int32_t start_ = 0;
    std::int32_t maximum_ = 0;
    std::int32_t minimum_ = 0;
    std::int32_t startCopy_ = 0;
};
} // namespace ui
