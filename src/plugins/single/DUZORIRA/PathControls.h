// Motion Text's on-screen controls. In the composition and layer windows the text's Bezier path is
// drawn as a thin polyline in the text colour; in the effect window the "Scrubbers" control shows
// two buttons, Move and Scale, and a drag from one moves or scales all four path points at once
// while a read-out over the button shows the change. A drag follows the mouse itself inside its
// first drag event until the button is released (or Alt commits it).
//
// The drawing and the keyboard go through PathControlPlatform (PathControlPlatform_win32.cpp on
// Windows: GDI on the event's device context), so that everything else runs in tests.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace motiontext {

// Parameter indices the controls read and write.
enum : int {
  kScrubbersParam = 1,
  kTextColorParam = 9,
  kPoint1Param,
  kHandle1Param,
  kPoint2Param,
  kHandle2Param
};

enum : int32_t { kScrubNone = 0, kScrubMove = 1, kScrubScale = 2 };

// Boxes inside the control, half-open: left <= x < right, top <= y < bottom.
struct ScrubberBox {
  int32_t left, top, right, bottom;
};
constexpr ScrubberBox kMoveBox{4, 5, 105, 34};
constexpr ScrubberBox kScaleBox{114, 5, 214, 34};

// Control coordinates (x right, y down from the control's top-left): kScrubMove, kScrubScale or
// kScrubNone.
int32_t HitScrubber(int32_t x, int32_t y);

// What a drag keeps in its host handle, from the press on.
struct ScrubberDragState {
  int16_t pressV, pressH;
  double scaleX, scaleY;
  double points[8];  // Point 1, Handle 1, Point 2, Handle 2 at the press: x, y (16.16 values)
};

struct ScrubberKeys {
  bool alt, ctrl, shift;
};

// The platform's drawing and keyboard; device contexts are the ones the host's event gives.
struct PathControlPlatform {
  virtual ~PathControlPlatform() = default;
  // The module's bitmap 128 copied into frame (plain copy at the frame's size), with the box
  // inverted when active is not null (box in window coordinates). False when nothing was drawn.
  virtual bool DrawScrubbers(void* dc, const PF_Rect& frame, const ScrubberBox* active) = 0;
  virtual ScrubberKeys Keys() = 0;
  // rect filled with the context's background colour, then the two lines in its current font at
  // (x, y1) and (x, y2).
  virtual void Readout(void* dc, const ScrubberBox& rect, int32_t x, int32_t y1, int32_t y2,
                       const char* line1, const char* line2) = 0;
  // The path overlay: a pen of the colour (16-bit components) for a polyline; the previous pen
  // colour comes back at EndPath.
  virtual void BeginPath(void* dc, uint16_t red, uint16_t green, uint16_t blue) = 0;
  virtual void PathMoveTo(int32_t x, int32_t y) = 0;
  virtual void PathLineTo(int32_t x, int32_t y) = 0;
  virtual void EndPath() = 0;
};

// The platform's own (on non-Windows builds it draws nothing and no key is down).
PathControlPlatform& SystemPathControlPlatform();

// PF_Cmd_EVENT, drawing and reading keys through platform. Always 0.
PF_Err HandleMotionTextEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                             PF_EffectWorld* output, PF_EventExtra* event,
                             PathControlPlatform& platform);

}  // namespace motiontext
