// The settings window's dialog templates. Texts are the templates' own; the English texts are
// set at run time by the windows that use them.
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <array>

namespace ui {
namespace {
using K = ControlKind;
// Hidden and disabled together, so the ten preset buttons and the retired controls below start
// neither shown nor clickable.
constexpr unsigned kHiddenOff = kStyleHidden | kStyleDisabled;
// One placeholder caption shared by all ten labels under the preset buttons.
constexpr const char* kCaptionSample = "左からフレームイン＋ブレーキ";

// Left edge, in dialog units, of preset slot i (0 to 9). Slots are 58 units apart and each button
// is 54 wide, which leaves 4 units between neighbours. PresetX(0) = 98 lies just right of the
// category list, which ends at 14 + 78 = 92. PresetX(9) = 620, and that button ends at 674, inside
// the group box spanning 7 to 682.
constexpr int PresetX(int i) {
    return 98 + 58 * i;
}

// Controls of the main window, in Z order. Slot i's button has id 12998 + i and its caption label
// has id 13064 + i, and the two share the same x. With the DialogUnits defaults of 6 and 13, the
// 689 by 287 window becomes (689 * 6 + 2) / 4 = 1034 by (287 * 13 + 4) / 8 = 466 pixels.
constexpr std::array kMainControls{
    SControlTemplate{kIdPresetGroup, K::GroupBox, 7, 2, 675, 74, "プリセット", kStyleNone},
    SControlTemplate{kIdPresetCategory, K::DropDownList, 14, 14, 78, 12, "", kStyleNone},
    SControlTemplate{12998, K::PushButton, PresetX(0), 11, 54, 35, "1", kHiddenOff},
    SControlTemplate{12999, K::PushButton, PresetX(1), 11, 54, 35, "2", kHiddenOff},
    SControlTemplate{13000, K::PushButton, PresetX(2), 11, 54, 35, "3", kHiddenOff},
    SControlTemplate{13001, K::PushButton, PresetX(3), 11, 54, 35, "4", kHiddenOff},
    SControlTemplate{13002, K::PushButton, PresetX(4), 11, 54, 35, "5", kHiddenOff},
    SControlTemplate{13003, K::PushButton, PresetX(5), 11, 54, 35, "6", kHiddenOff},
    SControlTemplate{13004, K::PushButton, PresetX(6), 11, 54, 35, "7", kHiddenOff},
    SControlTemplate{13005, K::PushButton, PresetX(7), 11, 54, 35, "8", kHiddenOff},
    SControlTemplate{13006, K::PushButton, PresetX(8), 11, 54, 35, "9", kHiddenOff},
    SControlTemplate{13007, K::PushButton, PresetX(9), 11, 54, 35, "10", kHiddenOff},
    SControlTemplate{13064, K::CentredLabel, PresetX(0), 48, 54, 25, kCaptionSample, kStyleNone},
    SControlTemplate{13065, K::CentredLabel, PresetX(1), 48, 54, 25, kCaptionSample, kStyleNone},
    SControlTemplate{13066, K::CentredLabel, PresetX(2), 48, 54, 25, kCaptionSample, kStyleNone},
    SControlTemplate{13067, K::CentredLabel, PresetX(3), 48, 54, 25, kCaptionSample, kStyleNone},
    SControlTemplate{13068, K::CentredLabel, PresetX(4), 48, 54, 25, kCaptionSample, kStyleNone},
    SControlTemplate{13069, K::CentredLabel, PresetX(5), 48, 54, 25, kCaptionSample, kStyleNone},
    SControlTemplate{13070, K::CentredLabel, PresetX(6), 48, 54, 25, kCaptionSample, kStyleNone},
    SControlTemplate{13071, K::CentredLabel, PresetX(7), 48, 54, 25, kCaptionSample, kStyleNone},
    SControlTemplate{13072, K::CentredLabel, PresetX(8), 48, 54, 25, kCaptionSample, kStyleNone},
    SControlTemplate{13073, K::CentredLabel, PresetX(9), 48, 54, 25, kCaptionSample, kStyleNone},
    // Never shown; kept so that the ids stay taken.
    SControlTemplate{kIdEffectGroup, K::GroupBox, 0, 0, 10, 10, "エフェクト", kHiddenOff},
    SControlTemplate{kIdEffectCombo, K::DropDownList, 0, 0, 10, 12, "", kHiddenOff},
    SControlTemplate{kIdEffectApply, K::PushButton, 0, 0, 10, 10, "Apply", kHiddenOff},
    SControlTemplate{kIdPresetCombo2, K::DropDownList, 0, 0, 10, 12, "", kHiddenOff},
    SControlTemplate{kIdSavePreset, K::PushButton, 0, 0, 10, 10, "Save Preset", kHiddenOff},
    SControlTemplate{kIdCopyEffect, K::PushButton, 0, 0, 10, 10, "Copy Effect", kHiddenOff},
    SControlTemplate{kIdCopyLayer, K::PushButton, 0, 0, 10, 10, "Copy Layer", kHiddenOff},
    // Tool row.
    SControlTemplate{kIdNewLayer, K::PushButton, 7, 80, 70, 15, "新規レイヤー", kStyleNone},
    SControlTemplate{kIdMoveUp, K::PushButton, 80, 80, 16, 15, "▲", kStyleNone},
    SControlTemplate{kIdMoveDown, K::PushButton, 98, 80, 16, 15, "▼", kStyleNone},
    SControlTemplate{kIdLengthCaption, K::Label, 122, 83, 54, 9, "デュレーション : ", kStyleNone},
    SControlTemplate{kIdLength, K::Edit, 178, 81, 40, 12, "", kStyleNone},
    SControlTemplate{kIdLengthSpin, K::UpDown, 218, 81, 9, 12, "", kStyleNone},
    SControlTemplate{kIdLengthUnit, K::Label, 230, 83, 30, 9, "フレーム", kStyleNone},
    SControlTemplate{kIdSafeColor, K::CheckBox, 270, 82, 70, 10, "セーフカラー", kStyleNone},
    // Edit area; placed at run time.
    SControlTemplate{kIdPanelColumn, K::BlackRect, 7, 120, 200, 130, "", kStyleNotify},
    SControlTemplate{kIdHeaderStrip, K::BlackRect, 7, 100, 200, 20, "", kStyleNone},
    SControlTemplate{kIdRulerStrip, K::BlackFrame, 210, 100, 470, 20, "", kStyleNone},
    SControlTemplate{kIdZoomBar, K::HorizontalScrollBar, 9, 102, 60, 9, "", kStyleNone},
    SControlTemplate{kIdPositionLabel, K::Label, 7, 250, 200, 10, "スタティック", kStyleNone},
    SControlTemplate{kIdPlay, K::PushButton, 75, 101, 20, 16, "Play", kStyleNone},
    SControlTemplate{kIdStop, K::PushButton, 97, 101, 20, 16, "Stop", kStyleNone},
    SControlTemplate{kIdLoop, K::PushButton, 119, 101, 20, 16, "Loop", kStyleNone},
    SControlTemplate{kIdUndo, K::PushButton, 141, 101, 20, 16, "Undo", kStyleNone},
    SControlTemplate{kIdRedo, K::PushButton, 163, 101, 20, 16, "Redo", kStyleNone},
    // Bottom row.
    SControlTemplate{kIdReset, K::PushButton, 7, 268, 50, 14, "Reset", kStyleNone},
    SControlTemplate{kIdOk, K::DefaultPushButton, 576, 268, 50, 14, "OK", kStyleNone},
    SControlTemplate{kIdCancel, K::PushButton, 632, 268, 50, 14, "Cancel", kStyleNone},
    SControlTemplate{kIdCancelHidden, K::PushButton, 0, 0, 10, 10, "Cancel", kStyleHidden},
};

// Layer row. CGuiDialog::LayoutControls and LayoutExpandableRow move every one of these controls
// on each show and resize, so here only their sizes and the label's height matter. The key buttons
// are 13 wide and start 12 apart, overlapping by one unit, as the layout also packs them.
constexpr std::array kLayerControls{
    SControlTemplate{kIdExpand, K::PushButton, 2, 1, 12, 12, "→", kStyleNone},
    SControlTemplate{kIdEnabled, K::CheckBox, 18, 2, 10, 10, "", kStyleNone},
    SControlTemplate{kIdLayerCaption, K::Label, 32, 3, 60, 8, "", kStyleNone},
    SControlTemplate{kIdPrevKey, K::PushButton, 115, 1, 13, 12, "<", kStyleNone},
    SControlTemplate{kIdSetKey, K::PushButton, 127, 1, 13, 12, "◆", kStyleNone},
    SControlTemplate{kIdNextKey, K::PushButton, 139, 1, 13, 12, ">", kStyleNone},
};

// Same ids as the layer row except the name label, which is wider (90 against 60) in a 197-unit
// row. Sharing the key button ids lets CGuiDialog find them by id in any row.
constexpr std::array kEffectControls{
    SControlTemplate{kIdExpand, K::PushButton, 2, 1, 12, 12, "→", kStyleNone},
    SControlTemplate{kIdEnabled, K::CheckBox, 18, 2, 10, 10, "", kStyleNone},
    SControlTemplate{kIdEffectName, K::Label, 32, 3, 90, 8, "", kStyleNone},
    SControlTemplate{kIdPrevKey, K::PushButton, 155, 1, 13, 12, "<", kStyleNone},
    SControlTemplate{kIdSetKey, K::PushButton, 167, 1, 13, 12, "◆", kStyleNone},
    SControlTemplate{kIdNextKey, K::PushButton, 179, 1, 13, 12, ">", kStyleNone},
};

// The edit with kIdIntEdit is built as a CIntEdit by CGuiDialog's factory. The spin control starts
// at 100 = 60 + 40, right where the edit ends.
constexpr std::array kIntControls{
    SControlTemplate{kIdParamName, K::Label, 2, 3, 50, 8, "", kStyleNone},
    SControlTemplate{kIdIntEdit, K::Edit, 60, 1, 40, 12, "", kStyleNone},
    SControlTemplate{kIdIntSpin, K::UpDown, 100, 1, 9, 12, "", kStyleNone},
    SControlTemplate{kIdPrevKey, K::PushButton, 120, 1, 13, 12, "<", kStyleNone},
    SControlTemplate{kIdSetKey, K::PushButton, 132, 1, 13, 12, "◆", kStyleNone},
    SControlTemplate{kIdNextKey, K::PushButton, 144, 1, 13, 12, ">", kStyleNone},
};

// Mirrors the int row; kIdFloatEdit is built as a CFloatEdit by the same factory.
constexpr std::array kFloatControls{
    SControlTemplate{kIdParamName, K::Label, 2, 3, 50, 8, "", kStyleNone},
    SControlTemplate{kIdFloatEdit, K::Edit, 60, 1, 40, 12, "", kStyleNone},
    SControlTemplate{kIdFloatSpin, K::UpDown, 100, 1, 9, 12, "", kStyleNone},
    SControlTemplate{kIdPrevKey, K::PushButton, 120, 1, 13, 12, "<", kStyleNone},
    SControlTemplate{kIdSetKey, K::PushButton, 132, 1, 13, 12, "◆", kStyleNone},
    SControlTemplate{kIdNextKey, K::PushButton, 144, 1, 13, 12, ">", kStyleNone},
};

// The key buttons carry kStyleHidden but not kStyleDisabled. They still exist, so CGuiDialog finds
// them by id and connects their clicks.
constexpr std::array kBoolControls{
    SControlTemplate{kIdParamName, K::Label, 2, 3, 50, 8, "", kStyleNone},
    SControlTemplate{kIdBoolValue, K::CheckBox, 100, 2, 10, 10, "", kStyleNone},
    SControlTemplate{kIdPrevKey, K::PushButton, 120, 1, 13, 12, "<", kStyleHidden},
    SControlTemplate{kIdSetKey, K::PushButton, 132, 1, 13, 12, "◆", kStyleHidden},
    SControlTemplate{kIdNextKey, K::PushButton, 144, 1, 13, 12, ">", kStyleHidden},
};

// Every template uses an 8-point font. Only the main window has a caption and a menu; the row
// templates are bare panels stacked inside it.
constexpr std::array kTemplates{
    SDialogTemplate{kIddMain, 689, 287, 8, "Vantorel Motion FX", kMenuMain, kMainControls},
    SDialogTemplate{kIddLayer, 157, 15, 8, "", 0, kLayerControls},
    SDialogTemplate{kIddEffect, 197, 14, 8, "", 0, kEffectControls},
    SDialogTemplate{kIddIntValue, 162, 14, 8, "", 0, kIntControls},
    SDialogTemplate{kIddFloatValue, 161, 15, 8, "", 0, kFloatControls},
    SDialogTemplate{kIddBoolValue, 161, 15, 8, "", 0, kBoolControls},
};
} // namespace

// A linear search that returns the first entry with a matching id, as a pointer into the static
// array, valid for the program's life. Ids without an entry, such as kIddTimeline, return null,
// and CGuiDialog then builds no controls and keeps its default size.
const SDialogTemplate* FindDialogTemplate(int id) {
    for (const SDialogTemplate& t : kTemplates)
        if (t.id == id)
            return &t;
    return nullptr;
}
} // namespace ui
