#pragma once
// Dialog templates as data: every control with its id, kind, rectangle in dialog units, text
// and style, as the resource compiler would have stored them.
#include <cstdint>
#include <span>

namespace ui {
enum class ControlKind {
    PushButton,
    DefaultPushButton,
    CheckBox,
    DropDownList,
    Label,
    CentredLabel,
    GroupBox,
    Edit,
    UpDown,
    BlackRect,  // filled black static
    BlackFrame, // black outline static
    HorizontalScrollBar,
};

enum ControlStyle : unsigned {
    kStyleNone = 0,
    kStyleHidden = 1u << 0,
    kStyleDisabled = 1u << 1,
    kStyleNotify = 1u << 2,
};

struct SControlTemplate {
    int id;
    ControlKind kind;
    int x, y, cx, cy; // dialog units
    const char* text; // UTF-8; the template's own (Japanese) text
    unsigned style;
};

struct SDialogTemplate {
    int id;
    int cx, cy; // dialog units
    int fontPoints;
    const char* caption;
    int menu; // 0 for none
    std::span<const SControlTemplate> controls;
};

// Resource ids of the templates.
inline constexpr int kIddMain = 12000;
inline constexpr int kIddTimeline = 12003;
inline constexpr int kIddLayer = 12006;
inline constexpr int kIddEffect = 12007;
inline constexpr int kIddIntValue = 12008;
inline constexpr int kIddFloatValue = 12009;
inline constexpr int kIddBoolValue = 12010;

// The template with this id, or null.
const SDialogTemplate* FindDialogTemplate(int id);
} // namespace ui
