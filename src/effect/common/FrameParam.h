#pragma once
// The record of one render pass: which frame and field is rendered and how the project is set
// up. Parameter evaluation and every image operation read it.
#include "log/Log.h"

#include <cstdint>

class CLayerList;

struct FrameParam {
    CLayerList* layerList = nullptr;
    std::int32_t frame = 0;
    std::int32_t layerCount = 0;
    // 0 first field (even rows), 1 second field (odd rows), 2 whole frame.
    std::int32_t fieldMode = 2;
    // 0 interlaced even-row field first, 1 odd-row field first, 2 progressive.
    std::int32_t videoType = 0;
    std::int32_t fps = 0;
    std::int32_t interlaced = 0;
    std::int32_t requestTag[2] = {0, 0};
    std::int32_t firstLayerOpCount = 0;
    std::int32_t aspect[2] = {1920, 1920};
    double divisor = 1.0;
};

// The line that follows a failed step so that the pass can be told apart in the log.
inline void LogFPrm(const FrameParam& fp, int line) {
    LogWrite5(fp.layerCount, fp.videoType, fp.frame, fp.interlaced, fp.fieldMode, "FPrm", "E",
              line);
}
