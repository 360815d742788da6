// The clip window (view hierarchy 10007 "Clip Window", window class 'awin') and its document, the
// commander that answers the commands and keys acting on how the clip is shown: zoom, the canvas,
// the display channel, fields, and going through the frames.
//
//   ClipDoc (commander, under the project document)
//     AWindow 'awin' (owned as the document's subcommander)
//       LView 1003            the scroller: the image view and its two bars
//         FilmClass 1002      the clip view
//         LScrollBar 'SbrH', 'SbrV'
//       LCaption 1006         the frame pane
#pragma once

#include "clip/Clip.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LWindow.h"

class ClipView;

enum : ResID { kClipWindowID = 10007 };

enum : CommandT {
  cmd_ZoomIn = 1902,
  cmd_ZoomOut = 1903,
  cmd_VariableZoom = 1353,
  cmd_Zoom100 = 1354,
  cmd_ShowCanvas = 13116,
  cmd_StepForward = 1101,
  cmd_StepBackward = 1104,
  cmd_FieldsFrames = 'FRMf',
};

// The window of a clip or composition view: lays its panes out whenever its size changes (the
// view and its bars fill the window above the bottom strip).
class AWindow : public LWindow {
 public:
  static constexpr ClassIDT class_ID = 'awin';
  AWindow(const SWindowInfo& info, LCommander* superCommander) : LWindow(info, superCommander) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;
  void FinishCreateSelf() override { LayOutPanes(); }
  void LayOutPanes();
  // Closing the window closes its document, which owns it.
  void DoClose() override;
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

 private:
  ClipRef mClip;
  AWindow* mWindow = nullptr;
  ClipView* mView = nullptr;
};

// What the clip document asks of the application: whether Alt is down (the Fixed Window commands)
// and Variable Zoom's single-value dialog (title, label, value in and out; true on OK). The
// defaults: Alt up, the dialog cancelled.
struct ClipDocServices {
  bool (*altKeyDown)() = nullptr;
  bool (*askValue)(ConstStr255Param title, ConstStr255Param label, SInt32& value) = nullptr;
};
void SetClipDocServices(const ClipDocServices& services);

// Sizes a window to a content size where the platform keeps windows (the MDI client): true when
// it did. Without one, or when it answers false, the window is resized where it is.
using ClipWindowPlacement = bool (*)(LWindow& window, SInt32 contentWidth, SInt32 contentHeight);
void SetClipWindowPlacement(ClipWindowPlacement placement);
ClipWindowPlacement GetClipWindowPlacement();
// The Windows layer's placement (ClipWindow_win32.cpp), installed by the program's entry.
void InstallWin32ClipWindowPlacement();

// The clip's open document, or null.
ClipDoc* FindClipDoc(const Clip& clip);
// Opens the clip's window under the commander, or brings the open one forward.
ClipDoc* OpenClipWindow(const ClipRef& clip, LCommander* superCommander);
// Closes the clip's window, when it has one (its document goes with it); 0.
SInt16 CloseClipWindow(const Clip& clip);
// Whether the frontmost clip view shows the clip.
bool FrontmostViewShows(const Clip& clip);
// Registers 'awin' and 'film' with the view reader.
void RegisterClipViewClasses();
