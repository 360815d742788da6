// What the program's own controls share: the cursors they show while they are dragged, the way a
// field of a floating palette hands the keys back to the front document, and small drawing helpers
// over the current QuickDraw port.
#pragma once

#include <functional>

#include "graphics/GraphicPort.h"

#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/QuickDraw.h"

class LCommander;
class LPane;

enum : SInt16 {
  kCursorRubBoth = 301,   // horizontal double arrow
  kCursorRubRight = 302,  // at the minimum: only right is left
  kCursorRubLeft = 303,   // at the maximum
  kCursorFourWay = 191,
};

// Entries of the UI colour table the controls paint with.
enum : SInt16 {
  kUIColorHighlight = 8,  // the system's button highlight
  kUIColorBlack = 36,
  kUIColorWhite = 37,
  kUIColorGreyA3 = 38,
  kUIColorGrey55 = 39,
  kUIColorPushedBack = 40,  // grey 0xA3A3
  kUIColorButtonFace = 73,  // the system's button face
};

// Shows cursor `id`. The Windows build maps the ids onto the system's arrows; every build
// remembers the last id (tests read it).
void SetUICursor(SInt16 id);
SInt16 GetLastUICursor();

// Return, Enter or a key into a hidden or disabled field of a floating palette give the keyboard
// target to the front document. The application lends the switch up the field's commander chain;
// without one the target goes to the top of that chain.
struct FrontDocumentSwitch {
  std::function<void(LCommander& from)> toFront;
};
void SwitchTargetToFrontDocument(LCommander& from);

// Text in a box of the current port, with the port's font: 0 flush left, 1 centred, -1 flush right;
// vertically centred on one line.
void DrawTextInBox(ConstStr255Param text, const Rect& box, SInt16 justification);

// A one-pixel bevel inside r in the current port: `light` along the left and top, `dark` along
// the right and bottom. Leaves the fore colour at `dark`.
void DrawBevelEdges(const Rect& r, const RGBColor& light, const RGBColor& dark);

// Saves the port's pen and colours for one scope.
class StColorPenState {
 public:
  StColorPenState();
  ~StColorPenState();
  StColorPenState(const StColorPenState&) = delete;
  StColorPenState& operator=(const StColorPenState&) = delete;

 private:
  PenState mPen;
  RGBColor mFore;
  RGBColor mBack;
};

// Makes the port of the pane's window current for one scope, for drawing at once outside an
// update (a drag's feedback). A window without a native port (no screen) keeps the current port.
class StFocusPane {
 public:
  explicit StFocusPane(const LPane& pane);
  ~StFocusPane();
  StFocusPane(const StFocusPane&) = delete;
  StFocusPane& operator=(const StFocusPane&) = delete;

 private:
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
  bool mChanged = false;
};

// A control's drawing, made in an offscreen 'BGRA' port of its frame and copied to the window in
// one step (no flicker). Only when the current port is a window's; otherwise (an offscreen the
// caller set up) the drawing goes straight to the current port.
class StDrawOffscreen {
 public:
  explicit StDrawOffscreen(const Rect& frame);
  ~StDrawOffscreen();
  StDrawOffscreen(const StDrawOffscreen&) = delete;
  StDrawOffscreen& operator=(const StDrawOffscreen&) = delete;

 private:
  Rect mFrame;
  CGrafPtr mWindowPort = nullptr;
  GDHandle mWindowDevice = nullptr;
  GrPortPtr mOffscreen;
};

// Copies part of an offscreen to the current port, through the Windows layer's copy when that is a
// window's.
void CopyToCurrentPort(const GrPortPtr& source, const Rect& from, const Rect& to);
