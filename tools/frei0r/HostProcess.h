#pragma once
// Which frei0r host has loaded the adapter. The hosts disagree on details the frei0r interface
// leaves open (the unit of the time they pass, how they hand over string parameters), so the
// adapter adapts to the one it runs in.
namespace vmfx_frei0r {
enum class HostKind { Unknown, Ffmpeg, Mlt, GStreamer };

// Decided once per process from the libraries the host program is linked with: MLT first (its
// own modules bring ffmpeg's libraries along), then GStreamer, then ffmpeg's filter library.
HostKind CurrentHost();
const char* HostName(HostKind host);
} // namespace vmfx_frei0r
