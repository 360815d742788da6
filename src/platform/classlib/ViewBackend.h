// The native side of windows and controls. The window and control classes keep the class library's
// state and call this interface for everything a platform must do: make and destroy native windows
// and controls, order the window layers, push control state. The Windows layer implements it over
// Win32; HeadlessViewBackend implements it by recording state, so windows, views and controls run
// the same logic in tests without a screen.
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

class LPane;
class LWindow;

enum class NativeControlKind : UInt8 {
  PushButton,
  CheckBox,
  RadioButton,
  ScrollBar,
  EditText,
  GroupBox,
  StaticText,
  PopupButton,
};

class ViewBackend {
 public:
  virtual ~ViewBackend() = default;

  // Windows. CreateNativeWindow makes the native window from the window's template (kind, title,
  // position) and binds the two; it throws LException 'asrt' for a missing template or an unknown
  // kind and 'nilP' when no native window can be made.
  virtual void CreateNativeWindow(LWindow& window, ResID templateID) = 0;
  virtual void DestroyNativeWindow(LWindow& window) = 0;
  virtual void SetNativeTitle(LWindow& window, ConstStr255Param title) = 0;
  virtual void SetNativeContentSize(LWindow& window, SInt16 width, SInt16 height) = 0;
  virtual void InvalidatePortRect(LWindow& window, const Rect& portRect) = 0;
  virtual void SetNativeCaptionActive(LWindow& window, bool active) = 0;

  // Primitives of the window layers (UWindowLayers runs the rules over them). Windows are the
  // class library's; the list is front to back, top-level windows before documents.
  virtual std::vector<LWindow*> WindowsFrontToBack() = 0;
  virtual bool IsNativeVisible(const LWindow& window) = 0;
  virtual void ShowNative(LWindow& window, bool activate) = 0;
  virtual void HideNative(LWindow& window) = 0;
  // Behind `after`, or at the top of the window's level when `after` is null.
  virtual void PlaceNativeBehind(LWindow& window, LWindow* after) = 0;
  virtual void EnableNative(LWindow& window, bool enable) = 0;
  virtual void SetNativeTopmost(LWindow& window, bool topmost) = 0;
  // The window holding native activation, or null (the frame or another program).
  virtual LWindow* ActiveNative() = 0;
  virtual void SetActiveNative(LWindow* window) = 0;  // null: the frame
  virtual void SetFrameEnabled(bool enable) = 0;
  virtual void SetFrameCaptionActive(bool active) = 0;

  // Controls. Every call is for a pane that CreateNativeControl was given; a backend that could not
  // make the native control ignores the others.
  virtual void CreateNativeControl(LPane& control, NativeControlKind kind) = 0;
  virtual void DestroyNativeControl(LPane& control) = 0;
  virtual bool HasNativeControl(const LPane& control) const = 0;
  // Frame, visibility and enabling from the pane's state.
  virtual void SyncControlState(LPane& control, bool nativeEnabled) = 0;
  virtual void SetControlValue(LPane& control, SInt32 value) = 0;
  virtual void SetControlRange(LPane& control, SInt32 minimum, SInt32 maximum) = 0;
  virtual void SetControlPageSize(LPane& control, SInt32 pageSize) = 0;
  virtual void SetControlHilite(LPane& control, SInt16 hilite) = 0;
  virtual void SetControlText(LPane& control, ConstStr255Param text) = 0;
  // False when the control has no native text (the caller keeps its own).
  virtual bool GetControlText(const LPane& control, Str255 outText) = 0;
  virtual void SetDefaultButton(LPane& control, bool isDefault) = 0;
  virtual void FocusControl(LPane& control) = 0;
  virtual void SelectAllText(LPane& control) = 0;
  virtual void SetMaxChars(LPane& control, SInt16 maxChars) = 0;
  // The control font again (after a change of the control's text traits).
  virtual void ApplyControlFont(LPane& /*control*/) {}
  // A character the edit field accepted, to insert at its selection.
  virtual void SendCharToEdit(LPane& control, UInt8 character) = 0;
  // An edit field that draws its background in colours of its own (LEditText::GetDrawColorObject).
  virtual void SetEditDrawColors(LPane& /*control*/, bool /*hasColors*/) {}
  // The items of a popup, one per entry; a title starting with '-' is a separator.
  virtual void SetPopupItems(LPane& control, const std::vector<std::vector<UInt8>>& items) = 0;
  // One item of a popup (from 0) greyed, so that it cannot be chosen, or made choosable again.
  virtual void SetPopupItemEnabled(LPane& /*control*/, SInt32 /*index*/, bool /*enabled*/) {}

  // The system beep: a key an edit field's filter rejected.
  virtual void Beep() {}
  // One round of the event loop for modal dialog handling; false when there is nothing to wait for.
  virtual bool ProcessOneEvent() = 0;
  // The same for a dialog whose only control is its Stop button: a key at the focused button
  // that means cancel (Escape, Ctrl+.) becomes the dialog's cancel.
  virtual bool ProcessOneEventTakingCancelKeys() { return ProcessOneEvent(); }
};

// The backend new windows use. Starts as a process-wide headless backend; process-wide as the
// windowing system is (the program's entry puts in the Windows one).
ViewBackend* GetDefaultViewBackend();
void SetDefaultViewBackend(ViewBackend* backend);
