// The frei0r entry points of vantorel_motion_fx.so. Hosts call f0r_init and f0r_deinit any
// number of times and read the plug-in and parameter descriptions without either, so nothing
// here loads or starts anything: the plug-in is loaded at the first frame.
#include "AdapterParams.h"
#include "FilterInstance.h"
#include "HostProcess.h"
#include "StringParam.h"

// The header declares the entry points without C linkage of their own; they are the module's
// only exports.
#pragma GCC visibility push(default)
extern "C" {
#include <frei0r.h>
}
#pragma GCC visibility pop

#include <new>

using vmfx_frei0r::FilterInstance;

namespace {
FilterInstance* InstanceOf(f0r_instance_t instance) {
    return static_cast<FilterInstance*>(instance);
}
// GStreamer sets every parameter through a pointer to its value right after constructing an
// instance, and passes a string's char* itself whenever a property changes later.
bool PlainString(f0r_instance_t instance, int index) {
    const bool constructing = InstanceOf(instance)->TakeConstructionSet(index);
    return vmfx_frei0r::CurrentHost() == vmfx_frei0r::HostKind::GStreamer && !constructing;
}
} // namespace

extern "C" {
int f0r_init() {
    return 1;
}

void f0r_deinit() {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
    if (!info)
        return;
    // GStreamer names the element after this: frei0r-filter-vantorel-motion-fx.
    info->name = "Vantorel Motion FX";
    info->author = "Vantorel";
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = 1;
    info->minor_version = 0;
    info->num_params = vmfx_frei0r::kParamCount;
    info->explanation = "Animates a title or clip with alpha through a preset or a package of "
                        "VantorelMotionFX (straight alpha in and out)";
}

void f0r_get_param_info(f0r_param_info_t* info, int index) {
    const vmfx_frei0r::ParamInfo* param = vmfx_frei0r::ParamAt(index);
    if (!info || !param)
        return;
    info->name = param->name;
    info->type = param->type;
    info->explanation = param->explanation;
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    if (width == 0 || height == 0 || width > FilterInstance::kMaxSide ||
        height > FilterInstance::kMaxSide)
        return nullptr;
    return new (std::nothrow) FilterInstance(width, height);
}

void f0r_destruct(f0r_instance_t instance) {
    delete InstanceOf(instance);
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
    const vmfx_frei0r::ParamInfo* info = vmfx_frei0r::ParamAt(index);
    if (!instance || !param || !info)
        return;
    const bool plain = PlainString(instance, index);
    if (info->type == F0R_PARAM_BOOL)
        InstanceOf(instance)->SetBool(index, *static_cast<const f0r_param_bool*>(param));
    else
        InstanceOf(instance)->SetText(index, vmfx_frei0r::StringParam(param, plain));
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
    const vmfx_frei0r::ParamInfo* info = vmfx_frei0r::ParamAt(index);
    if (!instance || !param || !info)
        return;
    if (info->type == F0R_PARAM_BOOL)
        *static_cast<f0r_param_bool*>(param) = InstanceOf(instance)->GetBool(index);
    else
        *static_cast<const char**>(param) = InstanceOf(instance)->GetText(index);
}

void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe) {
    if (instance)
        InstanceOf(instance)->Update(time, inframe, outframe);
}
}
