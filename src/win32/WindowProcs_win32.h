// The two window procedures that carry Windows messages into the class library, and the state they
// share with the program entry. The entry registers "LWindowClass", "LDialogClass" and
// "LFloaterClass" with ClassWindowProc, the frame class with FrameWindowProc, creates the frame
// (and, in the MDI layout, its MDI client) and fills the globals below before the first window
// opens.
#pragma once

#include <windows.h>

#include "platform/toolbox/MacTypes.h"

class LCommander;

// Window class names of the class-library windows.
extern const char kLWindowClassName[];   // "LWindowClass"
extern const char kLDialogClassName[];   // "LDialogClass"
extern const char kLFloaterClassName[];  // "LFloaterClass"

// What the window procedures need of the application object. The application implements it and
// installs itself with SetWin32AppHooks; with none installed the procedures skip these steps.
class Win32AppHooks {
 public:
  virtual ~Win32AppHooks() = default;
  // The class library's menu-enabling pass (UpdateMenus).
  virtual void UpdateMenus() = 0;
  // WM_ACTIVATEAPP: the application comes to the front or goes behind another program.
  virtual void ResumeApplication(const EventRecord& event) = 0;
  virtual void SuspendApplication(const EventRecord& event) = 0;
  // A second instance handed its command line over (WM_COPYDATA with dwData 'zaz '): the bytes
  // are the file paths to open, as the second instance sent them. Answer true when taken.
  virtual bool OpenFromSecondInstance(const void* data, size_t size) = 0;
  // True while the event loop runs (resume handling only then).
  virtual bool IsApplicationRunning() const = 0;
  // The commander that takes commands and keys when no window holds the target.
  virtual LCommander* TopCommander() = 0;
  // Drops the tablet's queued packets (a button went up, or the mouse moves with none down).
  virtual void FlushTabletPackets() {}
};

// Process-wide: the window procedures are the system's callbacks, with no object to carry them.
void SetWin32AppHooks(Win32AppHooks* hooks);
Win32AppHooks* GetWin32AppHooks();

// dwData of the WM_COPYDATA a second instance sends to the first one.
constexpr ULONG_PTR kSecondInstanceCopyData = 0x7A617A20;  // 'zaz '

// Shared globals, set by the program entry.
extern HWND gFrameWindow;      // the frame (top-level owner of every class-library window)
extern HWND gMDIClientWindow;  // the MDI client; null outside the MDI layout
extern bool gMDILayout;        // true when documents are MDI children of the frame
extern HMENU gWindowsMenu;     // the frame's "Window" submenu (MDI window list)
extern HACCEL gAcceleratorTable;
extern bool gLargeFonts;  // the screen has 100 dots per inch or more
extern HFONT gUIFont;     // the large user-interface font when gLargeFonts, else null
// The font native controls use: gUIFont when set, else DEFAULT_GUI_FONT.
HFONT Win32ControlFont();

// The program's one current event record, filled by the event loop before it dispatches a
// message and patched by the window procedures (key messages, modifiers of right clicks).
EventRecord& CurrentEventRecord();
// Whether the current event record is a button's press.
bool CurrentEventIsPress();
// Fills the current event record from a message as the event loop does (what, when, where,
// modifiers from the key and mouse state). The event loop calls it before DispatchMessage.
void FillEventRecordFromMSG(const MSG& msg, EventRecord& outEvent);
// The modifier bits of the keyboard and mouse state now, as the event loop puts them in the record
// (never the control bit 0x1000: that is only for right clicks).
UInt16 CurrentModifierKeys();

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// From now on notes Alt going down or up by each key message the calling thread takes off its
// queue, whichever loop takes it and whichever window it is for. False when the hook was refused.
bool NoteKeyMessagesTaken();
// From now on puts the floating windows back on top after each change of the calling thread's
// focus window (under Wine the change raises the window taking the keys over them on the screen).
// False when the hook was refused.
bool KeepFloatingWindowsOverFocusChanges();
// The modifiers a press with these button-message flags was made with: its own Shift and Ctrl,
// and Alt as the key messages taken before it left it (the key state can read otherwise: Wine
// sets it back at a late focus or crossing event).
UInt16 PressModifiers(WPARAM wParam);

// Registers the three class-library window classes with ClassWindowProc (idempotent); the
// program entry may call it instead of registering them itself.
bool RegisterClassLibraryWindowClasses(HINSTANCE instance);

// Private message: draws a native caption active (wParam 1) or inactive (0).
constexpr UINT kMsgCaptionActivity = WM_USER + 56;  // 1080

// Key translation of the window procedures.
UInt32 MapVirtualKeyToMac(UInt32 virtualKey);  // 0 when not mapped
UInt32 MapAltKeyToMac(UInt32 virtualKey);      // 0 when not mapped
// Menu item id to the class library's command (RCDATA 128), or the id itself.
SInt32 MapMenuCommandNumber(SInt32 menuId);
// The item id a menu's WM_COMMAND carries in its low 16 bits, as the item was given it: ids from
// 0x8000 up to the system commands stand for negative ones (the Effects menu's, -20000 on).
SInt32 MenuIdOfCommandWord(WORD id);
// Sets every item named in RCDATA 129 to its second text while Alt is held, else its first.
void SetAlternateMenuTexts(HMENU menu);

bool IsMDIChildKind(HWND window);
SInt16 WindowKindOf(HWND window);
LRESULT DefaultWindowProcFor(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void MaximizeAndTileRequest(HWND window);

// Set after every click, command and activation so that the menus are re-enabled.
extern bool gCommandStatusDirty;
// Follows WM_ACTIVATEAPP.
extern bool gApplicationActive;
