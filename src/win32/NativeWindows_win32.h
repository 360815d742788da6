// Native windows of the class library: the Win32 side of ViewBackend (windows, window layers,
// native controls) and the Windows-layer entry points over it. A native window carries its
// LWindow in GWLP_USERDATA and its template kind in the property "pdwindowkind"; a native control
// carries its pane in GWLP_USERDATA, a native edit its EditFieldHost.
#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/ViewBackend.h"
#include "platform/toolbox/QuickDraw.h"

class EditFieldHost;

class Win32ViewBackend : public ViewBackend {
 public:
  static Win32ViewBackend& Get();

  void CreateNativeWindow(LWindow& window, ResID templateID) override;
  void DestroyNativeWindow(LWindow& window) override;
  void SetNativeTitle(LWindow& window, ConstStr255Param title) override;
  void SetNativeContentSize(LWindow& window, SInt16 width, SInt16 height) override;
  void InvalidatePortRect(LWindow& window, const Rect& portRect) override;
  void SetNativeCaptionActive(LWindow& window, bool active) override;

  std::vector<LWindow*> WindowsFrontToBack() override;
  bool IsNativeVisible(const LWindow& window) override;
  void ShowNative(LWindow& window, bool activate) override;
  void HideNative(LWindow& window) override;
  void PlaceNativeBehind(LWindow& window, LWindow* after) override;
  void EnableNative(LWindow& window, bool enable) override;
  void SetNativeTopmost(LWindow& window, bool topmost) override;
  LWindow* ActiveNative() override;
  void SetActiveNative(LWindow* window) override;
  void SetFrameEnabled(bool enable) override;
  void SetFrameCaptionActive(bool active) override;

  void CreateNativeControl(LPane& control, NativeControlKind kind) override;
  void DestroyNativeControl(LPane& control) override;
  bool HasNativeControl(const LPane& control) const override;
  void SyncControlState(LPane& control, bool nativeEnabled) override;
  void SetControlValue(LPane& control, SInt32 value) override;
  void SetControlRange(LPane& control, SInt32 minimum, SInt32 maximum) override;
  void SetControlPageSize(LPane& control, SInt32 pageSize) override;
  void SetControlHilite(LPane& control, SInt16 hilite) override;
  void SetControlText(LPane& control, ConstStr255Param text) override;
  bool GetControlText(const LPane& control, Str255 outText) override;
  void SetDefaultButton(LPane& control, bool isDefault) override;
  void FocusControl(LPane& control) override;
  void SelectAllText(LPane& control) override;
  void SetMaxChars(LPane& control, SInt16 maxChars) override;
  void ApplyControlFont(LPane& control) override;
  void SendCharToEdit(LPane& control, UInt8 character) override;
  void SetEditDrawColors(LPane& control, bool hasColors) override;
  void SetPopupItems(LPane& control, const std::vector<std::vector<UInt8>>& items) override;
  void SetPopupItemEnabled(LPane& control, SInt32 index, bool enabled) override;
  void Beep() override;
  bool ProcessOneEvent() override;
  bool ProcessOneEventTakingCancelKeys() override;

  HWND NativeControlOf(const LPane& control) const;
  LPane* PaneOfNative(HWND control) const;

 private:
  struct ControlEntry {
    HWND hwnd;
    NativeControlKind kind;
    // An edit field's side of the edit subclass procedure (its native window's GWLP_USERDATA).
    std::shared_ptr<EditFieldHost> editHost;
  };
  std::map<const LPane*, ControlEntry> mControls;
  std::map<HWND, LPane*> mPanes;
};

// The binding of native windows and class-library windows.
HWND NativeWindowOf(const LWindow& window);
LWindow* WindowOfNative(HWND hwnd);  // null for a native window without one
// The window's Toolbox window port, made with its native window; null without one.
CGrafPtr WindowPortOf(const LWindow& window);
// The pane behind a native control, or null.
LPane* PaneOfNativeControl(HWND control);

// Native window kinds: class, styles and layout of a template kind. False for a kind outside the
// table.
struct NativeWindowKind {
  const char* className;
  DWORD style;
  DWORD exStyle;
  bool mdiChild;
  bool frameTitle;  // an empty title shows the frame's
};
bool ChooseNativeWindowKind(SInt16 kind, WindAttrT attributes, ResID templateID,
                            ConstStr255Param title, SInt32 refCon, NativeWindowKind& out);

// The window operations of the Windows layer, by their names there.
void ShowWin32Window(LWindow* window);
void HideWin32Window(LWindow* window);
void SelectWin32Window(LWindow* window);
void ActivateWindowInLayer(LWindow* window);
bool IsWindowFrontInLayer(LWindow* window);
void SetNativeCaptionActive(LWindow* window, bool active);
void SuspendWin32Windows();
void ResumeWin32Windows();
// window: one that stays enabled, null, or -1 (as a pointer) for a phase without a window.
void BeginModalWin32Window(LWindow* window);
void EndModalWin32Window();
LWindow* FrontRegularWindow();
LWindow* FrontFloatingWindow();
LWindow* ActiveModalWindow();
bool IsFrontWindowModal();
SInt32 DesktopWidth();
SInt32 DesktopHeight();
Rect ClientRectOnScreen(HWND window);
// A window port's extent in global coordinates: the whole native window when it is visible, else
// the port rectangle placed at the client area's top-left.
Rect WindowStructureBounds(CGrafPtr port);
void SetMDILayout(bool mdi);
bool IsMDILayout();
