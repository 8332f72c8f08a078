#pragma once
// The dialog message hook. The editor runs the event loop and never pre-translates the
// plug-in's input, so while at least one settings window is registered an application-wide
// event filter hands key presses, key releases and mouse moves to the registered window above
// the focus widget: each window from the focus widget up to it that pre-translates
// (IPreTranslate) gets the event in turn, and a consumed event goes no further.
//
// Used on the user-interface thread only.
class QWidget;

namespace ui {
// Adds a window; the first one installs the filter.
void RegisterHookWindow(QWidget* window);
// Removes a window; the last one removes the filter.
void UnregisterHookWindow(QWidget* window);
bool IsHookWindow(const QWidget* window);
// Whether the filter is installed; it is also findable as the application's child named
// "VmfxDialogHook".
bool IsDialogHookInstalled();
} // namespace ui
