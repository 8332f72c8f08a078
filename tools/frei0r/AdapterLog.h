#pragma once
// The adapter's messages go to standard error, where ffmpeg, melt and gst-launch show what
// their plug-ins report; the plug-in itself keeps writing its own diagnostic log. Each distinct
// message is written once per process, so a failure repeated every frame (or by every
// instance MLT makes per thread) costs one line.
#include <string>

namespace vmfx_frei0r {
void AdapterLog(const std::string& message);
} // namespace vmfx_frei0r
