// The frame-range driver's view of a film window's canvas, over the driver's canvas or one that
// extends it, with the paint colours and Preserve Transparency of the context it is handed.
#pragma once

#include <memory>

#include "app/filmimage/FilmImageContext.h"
#include "app/project/PaintUndo.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"

// A frame's paint undo step: the paint action a brush stroke posts, finished and posted as the
// stroke's is; a program without an undo stack drops it.
class FilmPaintUndo : public FramePaintUndo {
 public:
  FilmPaintUndo(Clip& clip, SInt32 frame);
  void BackupRect(const GrPortPtr& frame, const Rect& rect) override;
  void Post() override;

 private:
  std::unique_ptr<NewUndoPaintAction> mAction;
};

template <typename Base>
class FilmClassCanvasOf : public Base {
 public:
  // The context is kept by value: the canvas may outlive the caller's.
  FilmClassCanvasOf(FilmClass& canvas, FilmImageContext context)
      : mCanvas(canvas), mContext(std::move(context)) {}

  Clip* GetClip() override { return mCanvas.HasClip() ? &mCanvas.GetClip() : nullptr; }
  SInt32 GetCurrentFrame() override { return mCanvas.GetCurrentFrame(); }
  void ShowFrame(SInt32 frame) override { mCanvas.ShowFrame(frame, 0); }
  void GoToFrame(SInt32 frame, bool updateControls, bool drawNow, bool) override {
    mCanvas.SetCurrentFrame(frame, updateControls, drawNow);
  }
  void DrawNow() override { mCanvas.DrawNow(); }
  void InvalidateAll() override { mCanvas.Refresh(); }
  // The committed selection: fills, erasing and the commands that run through the selection keep
  // to it (a floating one is dropped by the commands that need it first).
  GrPortPtr GetSelectionPort() override { return mCanvas.GetSelection().GetMask(); }
  bool IsAutoLoadSelection() override { return mCanvas.IsAutoLoadSelection(); }
  SInt16 GetPaintChannel() override { return SInt16(mCanvas.GetPaintChannel()); }
  RGBColor GetPaintColor() override {
    RGBColor colour;
    if (mContext.foreColour && mContext.foreColour(colour)) return colour;
    return FilmCanvas::GetPaintColor();
  }
  RGBColor GetEraseColor() override {
    RGBColor colour;
    if (mContext.backColour && mContext.backColour(colour)) return colour;
    return FilmCanvas::GetEraseColor();
  }
  bool IsPreserveTransparencyOn() override {
    return mContext.preserveTransparency && mContext.preserveTransparency();
  }
  SInt32 GetPaintTargetKind() override {
    return mCanvas.HasClip()
               ? PaintTargetKind(mCanvas.GetFieldMode(), mCanvas.GetClip().GetFieldDominance())
               : 0;
  }
  std::unique_ptr<FramePaintUndo> NewPaintUndo(SInt32 frame) override {
    if (!mCanvas.HasClip()) return nullptr;
    return std::make_unique<FilmPaintUndo>(mCanvas.GetClip(), frame);
  }
  // The progress windows lent up the film window's chain.
  FrameRangeProgress& GetProgress() override {
    const LWindow* window = mCanvas.GetWindow();
    FrameRangeProgress* lent =
        window != nullptr ? window->FindService<FrameRangeProgress>() : nullptr;
    return lent != nullptr ? *lent : Base::GetProgress();
  }

 protected:
  FilmClass& mCanvas;
  FilmImageContext mContext;
};
using FilmClassCanvas = FilmClassCanvasOf<FilmCanvas>;
