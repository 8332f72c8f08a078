/*
 * Integer ids for the settings window's controls, menus and icons, grouped by where they are used.
 * DialogBuilder names each control "ctl" followed by its id, and FindControl searches only the
 * direct children of one parent. So an id must be unique within its parent: for example,
 * kIdBoolValue becomes "ctl13047".
 */
#pragma once
// Control, menu and icon ids of the settings window's resources.
namespace ui {
// Main window (template 12000).
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancelHidden = 2;
inline constexpr int kIdCopyEffect = 13008;
inline constexpr int kIdCopyLayer = 13009;
inline constexpr int kIdSafeColor = 13010;
inline constexpr int kIdPanelColumn = 13011;
inline constexpr int kIdZoomBar = 13015;
inline constexpr int kIdHeaderStrip = 13016;
inline constexpr int kIdRulerStrip = 13017;
inline constexpr int kIdPositionLabel = 13019;
inline constexpr int kIdPlay = 13020;
inline constexpr int kIdLoop = 13021;
inline constexpr int kIdStop = 13022;
inline constexpr int kIdUndo = 13023;
inline constexpr int kIdRedo = 13024;
inline constexpr int kIdNewLayer = 13025;
inline constexpr int kIdEffectCombo = 13026;
inline constexpr int kIdEffectApply = 13027;
inline constexpr int kIdEffectGroup = 13028;
inline constexpr int kIdPresetGroup = 13029;
inline constexpr int kIdPresetCombo2 = 13030;
inline constexpr int kIdSavePreset = 13031;
inline constexpr int kIdCancel = 13032;
inline constexpr int kIdReset = 13033;
inline constexpr int kIdLength = 13051;
inline constexpr int kIdMoveUp = 13054;
inline constexpr int kIdMoveDown = 13055;
inline constexpr int kIdLengthSpin = 13057;
inline constexpr int kIdLengthCaption = 13061;
inline constexpr int kIdLengthUnit = 13062;
inline constexpr int kIdPresetCategory = 12997;
// Ten consecutive ids, kIdPresetButton0 + i for i from 0 to kPresetButtonCount - 1, which is 12998
// through 13007. kIdPresetCategory sits just below them, and kIdCopyEffect just above.
inline constexpr int kIdPresetButton0 = 12998;  // .. 13007
// The captions pair with the buttons as 13064 + i, so caption 9 is 13073.
inline constexpr int kIdPresetCaption0 = 13064; // .. 13073
inline constexpr int kPresetButtonCount = 10;

// Row panels (templates 12006 .. 12010).
inline constexpr int kIdExpand = 13012;
inline constexpr int kIdLayerCaption = 13013;
inline constexpr int kIdEnabled = 13014;
inline constexpr int kIdEffectName = 13018;
inline constexpr int kIdParamName = 13034;
inline constexpr int kIdIntEdit = 13035;
inline constexpr int kIdFloatEdit = 13045;
inline constexpr int kIdBoolValue = 13047;
inline constexpr int kIdPrevKey = 13048;
inline constexpr int kIdSetKey = 13049;
inline constexpr int kIdNextKey = 13050;
inline constexpr int kIdFloatSpin = 13059;
inline constexpr int kIdIntSpin = 13060;

// Menus.
inline constexpr int kMenuMain = 12010;
inline constexpr int kMenuPanel = 12011;
inline constexpr int kIdDeleteCommand = 32790;

// Icons.
inline constexpr int kIconWindow = 12050;
inline constexpr int kIconPlay = 12013;
inline constexpr int kIconStop = 12015;
inline constexpr int kIconLoop = 12016;
inline constexpr int kIconUndo = 12018;
inline constexpr int kIconRedo = 12019;
inline constexpr int kIconNewLayer = 12020;
} // namespace ui
