// The try-out pad of "FX Brush Settings" ('SPad'): strokes dragged on it are painted by the
// FX-brush stroke renderer with the dialog's current, not yet accepted, values into the pad's own
// canvas, and stay until "Clear" puts the backdrop back. The snapshot is the canvas before the
// stroke in progress: the renderer composites over it, so each stroke samples those before it.
//
//   ClickSelf -> ReadControls -> ApplyFXBrushSettings -> ScratchPadInput +
//   ScratchPadFXBrushBuffer -> RenderFXBrushStroke (canvas, redrawn each step) -> snapshot
#pragma once

#include "app/tools/StrokeInputs.h"
#include "graphics/GraphicPort.h"
#include "paint/fxbrush/FXBrushBuffer.h"
#include "platform/classlib/LView.h"

enum : ResID { kScratchPadBackdropPictureID = 23207 };

class ScratchPad : public LView {
 public:
  static constexpr ClassIDT class_ID = 'SPad';
  explicit ScratchPad(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  // Both ports of the pad's size ('nilP' without memory), then the backdrop.
  void FinishCreateSelf() override;
  void DrawSelf() override;
  // The crosshair over the pad.
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  // One try-out stroke; the pad must lie in an FXBrushOptionsDialog ('nilP').
  void ClickSelf(const SMouseDownEvent& event) override;
  // The backdrop into canvas and snapshot, shown at once.
  void Clear();

  // Local coordinates are canvas pixels.
  const GrPortPtr& Canvas() const { return mCanvas; }
  const GrPortPtr& Snapshot() const { return mSnapshot; }

 private:
  void DrawBackdrop();
  // The pad drawn on the window at once: a stroke takes no events.
  void ShowNow();

  Rect mFrame{};
  GrPortPtr mCanvas, mSnapshot;
};

void RegisterScratchPadClass();

// The mouse (and the tablet's pressure when the stroke began with packets waiting) over the pad,
// in its local coordinates, until the button is up, ending where it went up. Shift locks the
// stroke to a line.
class ScratchPadInput : public InputEmulator {
 public:
  ScratchPadInput(const LPane& pad, Point start, bool tablet);
  bool IsLive() const override { return true; }
  bool GetFirstSample(InputSample* out, double* time) override;
  bool GetNextSample(InputSample* out, bool* moved, double* time) override;

 private:
  void Sample(Point p, InputSample* out, double* time) const;

  const LPane& mPad;
  Point mStart;
  Point mLast;
  bool mTablet;
  SInt32 mConstraint = 0;
  bool mFromMoves = false;
};

// The pad as a stroke's target: the renderer composites over the snapshot; a patch goes on the
// screen over the snapshot's pixels.
class ScratchPadFXBrushBuffer : public FXBrushBuffer {
 public:
  ScratchPadFXBrushBuffer(GrPortPtr screen, GrPortPtr source)
      : mScreen(std::move(screen)), mSource(std::move(source)) {}
  void GetBasePort(GrPortPtr* out) override { *out = mSource; }
  void PreviewPatch(const Rect* area, GrPortPtr* patch, SInt32 channel) override;
  void ApplyPatch(const Rect* area, GrPortPtr* patch, SInt32 channel) override {
    PreviewPatch(area, patch, channel);
  }

 private:
  GrPortPtr mScreen, mSource;
};
