// The clip window (view hierarchy 10007 "Clip Window", window class 'awin') and its document, the
// commander that answers the commands and keys acting on how the clip is shown: zoom, the canvas,
// the display channel, fields, and going through the frames; and, where the view is a paint canvas
// (a film's or a composition's), the paint channel with its button.
//
//   ClipDoc (commander, under the project document)
//     AWindow 'awin' (owned as the document's subcommander)
//       LView 1003            the scroller: the image view and its two bars
//         FilmClass 1002      the clip view
//         LScrollBar 'SbrH', 'SbrV'
//       LCaption 1006         the frame pane
//       MultiModeButton 'VewB', 'PntB', 'Vido'   the display-channel, paint-channel and field
//                             buttons of the bottom strip; the document listens to them
//       CBevelButton 'Onon'   the onion-skin toggle beside them
#pragma once

#include <cstdint>

#include "clip/Clip.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LWindow.h"
#include "viewers/clip/CanvasClipboard.h"
#include "viewers/clip/ClipViewLayout.h"

class ClipView;
class FilmClass;
class MultiModeButton;

enum : ResID { kClipWindowID = 10007 };

enum : CommandT {
  cmd_ZoomIn = 1902,
  cmd_ZoomOut = 1903,
  cmd_VariableZoom = 1353,
  cmd_Zoom100 = 1354,
  cmd_MinimizeExpand = 1355,
  cmd_ShowCanvas = 13116,
  cmd_StepForward = 1101,
  cmd_StepBackward = 1104,
  cmd_FieldsFrames = 'FRMf',
  cmd_HideScreen = 2201,
  cmd_VideoMirror = 12911,  // F10: the view's frames to the video output too, or no longer
};

// The bottom strip's mode buttons; each broadcasts its pane id with its mode.
enum : PaneIDT {
  kViewModeButton = 'VewB',
  kPaintChannelButton = 'PntB',
  kFieldButton = 'Vido',
  kOnionSkinToggle = 'Onon',  // a toggle broadcasting cmd_OnionSkin with its value
};
enum : CommandT { cmd_OnionSkin = 26002 };

// The Windows > Paint submenu: the channels painting writes.
enum : CommandT {
  cmd_PaintRGB = 25010,
  cmd_PaintRed = 25011,
  cmd_PaintGreen = 25012,
  cmd_PaintBlue = 25013,
  cmd_PaintAlpha = 25014,
  cmd_PaintRGBA = 25015,
};

// Where a window in Hide Screen mode came from, for the way back: its frame where the platform
// keeps windows, and whatever else the platform changed to fill the screen (its window styles,
// whether the program's frame was maximised before).
struct HideScreenFrame {
  SInt32 left = 0, top = 0, right = 0, bottom = 0;
  std::intptr_t style = 0, exStyle = 0;
  bool programWasMaximized = false;
  bool saved = false;
};

// The platform's part of Hide Screen: entering, the window drops its frame and fills the screen,
// noting in `saved` what it changes; leaving, it puts back what `saved` holds. Unset (the host):
// the window stays where it is.
using HideScreenPlacement = void (*)(LWindow& window, bool enter, HideScreenFrame& saved);

// The canvas colour around the image of a window in Hide Screen mode, the application's (black at
// first), found up the window's commander chain; black when none is lent. The eyedropper's canvas
// colour chooser is to set it while a window is in that mode.
struct HideScreenCanvas {
  RGBColor color{0, 0, 0};
};

// The window of a clip or composition view: lays its panes out whenever its size changes (the
// view and its bars fill the window above the bottom strip).
//
// Hide Screen mode shows the image alone: the window loses its frame and fills the screen, the
// scroll bars and the bottom strip go, and the canvas around the image takes the Hide Screen
// canvas colour. Leaving it puts back the frame, the panes and the canvas colour from before.
class AWindow : public LWindow {
 public:
  static constexpr ClassIDT class_ID = 'awin';
  AWindow(const SWindowInfo& info, LCommander* superCommander) : LWindow(info, superCommander) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;
  void FinishCreateSelf() override { LayOutPanes(); }
  void LayOutPanes();
  // Closing the window closes its document, which owns it, when the document allows it.
  void DoClose() override;

  bool IsScreenHidden() const { return mScreenHidden; }
  // Nothing when the mode is already `on`.
  void SetHideScreen(bool on) {
    if (on != mScreenHidden) ToggleHideScreen();
  }
  // LException -1 when the window holds no clip view (pane 1002).
  void ToggleHideScreen();

 private:
  bool mScreenHidden = false;
  HideScreenFrame mSavedFrame;
  RGBColor mSavedCanvasColor{40000, 40000, 40000};
};

class ClipDoc : public LCommander {
 public:
  // Makes the window from 10007 (or another hierarchy of the same panes) for the clip, sized to
  // the clip at 100 %, and shows it.
  ClipDoc(LCommander* superCommander, const ClipRef& clip, ResID windowID = kClipWindowID);
  ~ClipDoc() override;

  ClipView* GetView() const { return mView; }
  AWindow* GetWindow() const { return mWindow; }
  const ClipRef& GetClipRef() const { return mClip; }

  bool ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override;
  bool HandleKeyPress(const EventRecord& event) override;

  // A mode button of the strip was clicked: its pane id and its new mode. The view-mode button
  // sets the display channel (a clip of another depth than 32 bits stays on RGB); the paint-channel
  // button the canvas's paint channel (RGB for another depth; the alpha follows the display); the
  // field button the field display (a clip of another depth is warned and stays on frames).
  virtual void ListenToModeButton(MessageT message, SInt32 mode);
  // The window's mode button, or null.
  MultiModeButton* FindModeButton(PaneIDT id) const;
  // What the document's buttons broadcast to (ListenToModeButton), for a control of another
  // window that speaks to the document.
  LListener& GetButtonListener() { return mModeButtons; }
  // The paint-channel button shows the canvas's paint channel, set silently.
  void UpdatePaintChannelButton();

  // Minimise: the clip window hides and its icon window (made on first use, then kept) shows and
  // is selected in its place. Expand: the icon window hides, the clip window shows and is
  // selected. Minimize/Expand (1355) does whichever the window's state asks for.
  void MinimizeToIcon();
  void ExpandFromIcon();
  // Null until first minimised.
  LWindow* GetIconWindow() const { return mIconWindow; }
  // The window's layout as a 'clVW' block (ClipViewLayout.h) the caller owns; null without a
  // window or a clip.
  Handle CaptureWindowState() const;

 private:
  // The document listens to its buttons through this, so that a document that is a listener of
  // its own (the composition's) keeps one listener base.
  class ModeButtonListener : public LListener {
   public:
    explicit ModeButtonListener(ClipDoc& doc) : mDoc(doc) {}
    void ListenToMessage(MessageT message, void* ioParam) override;

   private:
    ClipDoc& mDoc;
  };
  // The icon pane's click (msg_IconWindowExpand) brings the clip window back; its end (the icon
  // window closed, Ctrl+W on it) is forgotten, and the clip window shown again.
  class IconListener : public LListener {
   public:
    explicit IconListener(ClipDoc& doc) : mDoc(doc) {}
    void ListenToMessage(MessageT message, void* ioParam) override;

   private:
    ClipDoc& mDoc;
  };
  void ApplyViewModeButton(SInt32 mode);
  void ApplyPaintChannelButton();
  void ApplyFieldButton(SInt32 value);
  // The view as a paint canvas, or null.
  FilmClass* GetCanvas() const;

  ClipRef mClip;
  AWindow* mWindow = nullptr;
  ClipView* mView = nullptr;
  LWindow* mIconWindow = nullptr;  // a subcommander, like the window
  bool mClosing = false;
  IconListener mIconListener{*this};

 protected:
  // The paint-channel keys both windows share: Ctrl+Alt+Shift+` chooses RGB, the characters 218
  // to 222 Red, Green, Blue, Alpha and RGBA. True when the key was one of them.
  bool ObeyPaintChannelKey(UInt8 character, bool allThreeModifiers);

  ModeButtonListener mModeButtons{*this};
};

// Whether the clip's frames are 32 bits deep: only those show single channels and fields.
bool ClipIs32Bit(const Clip& clip);

// What the clip document asks of the application, found up its commander chain: whether Alt is down
// (the Fixed Window commands) and Variable Zoom's single-value dialog (title, label, value in and
// out; true on OK). The defaults: Alt up, the dialog cancelled. And where a new icon window goes:
// `index` counts the icon windows made before it. Without it the icon window stays where the
// resource puts it.
struct ClipDocServices {
  bool (*altKeyDown)() = nullptr;
  bool (*askValue)(ConstStr255Param title, ConstStr255Param label, SInt32& value) = nullptr;
  void (*placeIconWindow)(LWindow& window, SInt32 index) = nullptr;
  // The layout the clip's window had when it last closed (a 'clVW' block the caller keeps), or
  // null: a new window takes it on before it shows.
  Handle (*savedWindowState)(const Clip& clip) = nullptr;
};

// Sizes a window to a content size where the platform keeps windows (the MDI client): true when
// it did. Without one, or when it answers false, the window is resized where it is.
using ClipWindowPlacement = bool (*)(LWindow& window, SInt32 contentWidth, SInt32 contentHeight);
// Makes a newly shown clip window a target for drops from other programs (pictures dropped on the
// canvas); without one only the program's own drags reach its drop areas.
using ClipWindowDropRegistrar = void (*)(LWindow& window);

// The platform's part of a clip window, found up the window's commander chain (the program's
// platform lends it with the application's services); each unset part does as said above.
struct ClipWindowPlatform {
  ClipWindowPlacement place = nullptr;
  ClipWindowDropRegistrar registerDrops = nullptr;
  HideScreenPlacement hideScreen = nullptr;
  ClipWindowFrameHooks frame;
  // Copied pixels also go to the system's clipboard.
  CanvasClipboard::SystemExport exportPicture = nullptr;
};
// What the platform lends the window under `commander`; all unset when none is lent.
const ClipWindowPlatform& ClipWindowPlatformOf(const LCommander& commander);
// The Windows layer's: the MDI client's placement and frame, Hide Screen there and the OLE drop
// registrar (ClipWindow_win32.cpp).
ClipWindowPlatform Win32ClipWindowPlatform();

// The clip's open document, or null.
ClipDoc* FindClipDoc(const Clip& clip);
// Opens the clip's window under the commander, or brings the open one forward.
ClipDoc* OpenClipWindow(const ClipRef& clip, LCommander* superCommander);
// Closes the clip's window, when it has one (its document goes with it); 0.
SInt16 CloseClipWindow(const Clip& clip);
// Whether the frontmost clip view shows the clip.
bool FrontmostViewShows(const Clip& clip);
// Registers 'awin', 'film' and 'IWPn' with the view reader.
void RegisterClipViewClasses();
