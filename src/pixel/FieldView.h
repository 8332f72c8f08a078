#pragma once
// Which rows of an image a render pass works on. FieldMode 0 is the first field (rows 0, 2, 4,
// ...), 1 the second field (rows 1, 3, 5, ...), 2 the whole progressive frame.
#include "pixel/Hd.h"

#include <cstdint>

enum FieldMode : int { kFieldModeFirst = 0, kFieldModeSecond = 1, kFieldModeFrame = 2 };

// Frame size and interlace of one frame.
struct FrameGeometry {
    int width = 0;
    int height = 0;
    int interlaced = 0;
};

// The rows of one field of a frame as the transfers and conversions see them: they start at
// firstRow, advance by pitchFactor rows and number rowCount.
struct SFieldRows {
    int firstRow = 0;
    int rowCount = 0;
    int pitchFactor = 1;
};

inline SFieldRows FieldRowsOf(const FrameGeometry& geometry, int fieldMode) {
    SFieldRows rows;
    const int height = geometry.height > 0 ? geometry.height : 0;
    rows.firstRow = fieldMode == kFieldModeSecond ? 1 : 0;
    if (geometry.interlaced) {
        rows.pitchFactor = 2;
        rows.rowCount = height / 2;
    } else {
        // A progressive frame asked for its second field still stays inside the image.
        rows.pitchFactor = 1;
        rows.rowCount = height > rows.firstRow ? height - rows.firstRow : 0;
    }
    return rows;
}

// Field view of an image chosen by FieldMode alone: modes 0 and 1 double the stride and halve
// the height, mode 1 starts one row further on; mode 2 is the image itself.
template <class T> struct SFieldView {
    T* base = nullptr;
    int pitchBytes = 0;
    int width = 0;
    int height = 0;
};

template <class T>
inline SFieldView<T> FieldViewOf(T* base, int pitchBytes, int width, int height, int fieldMode) {
    SFieldView<T> view{base, pitchBytes, width, height};
    if (fieldMode == kFieldModeFirst || fieldMode == kFieldModeSecond) {
        if (fieldMode == kFieldModeSecond)
            view.base = reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(base) +
                                             static_cast<std::uintptr_t>(pitchBytes));
        view.pitchBytes = pitchBytes * 2;
        view.height = height / 2;
    }
    return view;
}
