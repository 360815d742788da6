// The window procedure that subclasses the native edit of every class-library edit field. The edit
// class's own procedure keeps editing; this one first passes focus changes, painting, typed
// characters and left clicks through the class library, so the commander chain, key filters,
// click counting and attachments see them as they would see a Toolbox edit field.
#pragma once

#include <windows.h>

#include "platform/toolbox/MacTypes.h"

// What the procedure asks of the field (LEditText implements it). The native window's
// GWLP_USERDATA holds the field's EditFieldHost*; only registered hosts are ever used.
class EditFieldHost {
 public:
  EditFieldHost();
  virtual ~EditFieldHost();  // unregisters: later messages go straight to the edit
  EditFieldHost(const EditFieldHost&) = delete;
  EditFieldHost& operator=(const EditFieldHost&) = delete;

  // The commander's key handling; answers whether the key was handled. An accepted character is
  // sent on to the native edit (WM_CHAR) from inside this call.
  virtual bool EditHandleKeyPress(const EventRecord& event) = 0;
  // Become-target (with the focus-change flag set it does not set the focus again; starts the
  // idle task) and stop-being-target (stops it).
  virtual void EditBecomeTarget() = 0;
  virtual void EditStopBeingTarget() = 0;
  // Visible, and its frame meets the superview's revealed area (focuses drawing on the pane).
  virtual bool EditIsExposed() = 0;
  // Moves the native window onto the pane's frame, shows or hides it, invalidates it.
  virtual void EditPlaceNativeWindow() = 0;
  virtual void EditDraw() = 0;
  virtual void EditUpdateClickCount(const EventRecord& mouseDown) = 0;
  // The attachments with the click message (812); false when one declines.
  virtual bool EditExecuteClickAttachments(const EventRecord& mouseDown) = 0;
  virtual void EditClick(const EventRecord& mouseDown) = 0;
  // The event record the program is handling now (its time stamps the click record).
  virtual UInt32 EditCurrentEventTime() { return 0; }
  // The current modifier bits from the keyboard and mouse.
  virtual UInt16 EditCurrentModifiers() { return 0; }

  bool IsFocusChanging() const { return mFocusChanging; }

  static bool IsLive(const EditFieldHost* host);

 private:
  friend LRESULT CALLBACK EditSubclassProc(HWND, UINT, WPARAM, LPARAM);
  bool mFocusChanging = false;
};

// Subclasses a native edit: stores the standard procedure (the "edit" class's own) and the host.
void InstallEditSubclass(HWND edit, EditFieldHost* host);
// The field is going: the window's user data is cleared first, so every later message goes
// straight to the standard procedure.
void RemoveEditSubclassHost(HWND edit);

LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A character the field accepted, straight into the native edit: the field's key handling has
// run already, whether the key came through the edit or through the window's commander chain.
void ForwardCharToStandardEdit(HWND edit, WPARAM character);

constexpr char kEditDrawColorProp[] = "WLEF_DRAWCOLORPROP";
