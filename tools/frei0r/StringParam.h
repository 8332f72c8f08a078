#pragma once
// Reads a string parameter as the host handed it over. The frei0r header asks for a pointer to
// the char* (f0r_param_string*), and ffmpeg, MLT and GStreamer's instance construction pass
// that; GStreamer's property setter, though, passes the char* itself to a live instance (a
// property changed, or driven by a controller, after the instance was made).
namespace vmfx_frei0r {
// param as passed to f0r_set_param_value for a string parameter; plain when the host passes
// the char* itself. Null for none.
const char* StringParam(const void* param, bool plain);
} // namespace vmfx_frei0r
