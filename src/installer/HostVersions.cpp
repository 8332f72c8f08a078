#include "installer/HostVersions.h"

namespace installer {
using platform::RegistryView;

const std::array<HostVersion, kHostVersionCount> kHostVersions = {{
    {"6", "SOFTWARE\\Merrowin\\KAVRO\\6.00\\Installation\\KAVRO", RegistryView::k32Bit,
     "plugin/kavro6"},
    {"6_5", "SOFTWARE\\Tallowfen\\KAVRO\\7.00\\Installation\\KAVRO", RegistryView::k32Bit,
     "plugin/kavro6_5"},
    {"7", "SOFTWARE\\Tallowfen\\KAVRO\\7.0\\Installation\\KAVRO", RegistryView::k64Bit,
     "plugin/kavro7"},
    {"8", "SOFTWARE\\Tallowfen\\KAVRO\\8.00\\Installation\\KAVRO", RegistryView::k64Bit,
     "plugin/kavro8"},
    {"9", "SOFTWARE\\Tallowfen\\KAVRO\\9.00\\Installation\\KAVRO", RegistryView::k64Bit,
     "plugin/kavro9"},
}};

const char* const kPlugInFileName = "VantorelMotionFX.hvp";
// The plug-in is linked against this CUDA runtime and finds it in the editor's folder.
const char* const kRuntimeFileName = "libcudart.so.13";
} // namespace installer
