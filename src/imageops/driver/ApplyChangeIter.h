// The frame-range driver: one frame operation over the in/out range of the clip a canvas shows.
//
//   command   posts its UndoFilmAction for in..out, builds its ApplyChangeIter subclass, calls Run
//   Run       remembers the canvas's frame, shows the first frame, opens the progress (shown for
//             more than 3 frames) and for each frame in..out:
//               fetch the frame's own port -> selection mask (canvas's, or the frame's alpha when
//               Auto Load Selection is on and the frame is not current) -> ApplyToFrame ->
//               broadcast msg_ClipFramesChanged -> move the canvas on (display mode) -> progress,
//               which may cancel
//             then returns the canvas to the remembered frame.
//
// The canvas and the progress dialog come with the user interface; the driver reaches them through
// FilmCanvas and FrameRangeProgress so that it runs headless too. Operations that loop over rows
// poll the interrupt check once every 10 rows (ForEachRowBand); a run interrupted there ends after
// its frame as a cancelled one does. A cancelled or interrupted run keeps the frames already done
// changed: the one undo step the command posted before Run takes them all back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "clip/Clip.h"
#include "graphics/GraphicPort.h"
#include "platform/toolbox/MacTypes.h"

// The record broadcast by the clip with msg_ClipFramesChanged after each frame.
using FramesChangedRecord = ClipChangedArea;

// One frame's paint undo step, as the canvas's document keeps it: every rectangle saved from the
// frame before it is painted, then the step finished and put on the undo stack by Post (once).
class FramePaintUndo {
 public:
  virtual ~FramePaintUndo() = default;
  virtual void BackupRect(const GrPortPtr& frame, const Rect& rect) = 0;
  virtual void Post() = 0;
};

// The progress dialog of a run over first..last in steps of 1; shown only when asked. Update
// answers true when the user stopped the run. The default shows nothing and never stops.
class FrameRangeProgress {
 public:
  virtual ~FrameRangeProgress() = default;
  virtual void Begin(bool show, const std::string& title, SInt32 first, SInt32 last) {
    (void)show, (void)title, (void)first, (void)last;
  }
  // The same with a small animated picture (`animation` picks it) where the program shows one.
  virtual void BeginWithPicture(bool show, const std::string& title, SInt32 first, SInt32 last,
                                SInt32 animation) {
    (void)animation;
    Begin(show, title, first, last);
  }
  virtual bool Update() { return false; }
  virtual void End() {}
  // The interrupt check the row loops poll; answers true to stop at once.
  virtual bool CheckInterrupt() { return false; }
};

// What the driver needs of the paint canvas that shows the clip.
class FilmCanvas {
 public:
  virtual ~FilmCanvas() = default;
  virtual Clip* GetClip() = 0;  // null without a clip
  virtual SInt32 GetCurrentFrame() = 0;
  // Shows the frame (wrapped into the clip's frame range) without changing the display mode.
  virtual void ShowFrame(SInt32 frame) = 0;
  virtual void GoToFrame(SInt32 frame, bool updateControls, bool drawNow, bool limitToUpdate) = 0;
  virtual void DrawNow() = 0;
  virtual void InvalidateAll() = 0;
  virtual void BringToFront() {}
  // The selection port, else the second selection port, else empty.
  virtual GrPortPtr GetSelectionPort() { return GrPortPtr(); }
  virtual bool HasSelectionOutline() { return false; }
  virtual bool IsAutoLoadSelection() { return false; }
  // 0 RGB, 1 RGBA, 2 Alpha, 3 Red, 4 Green, 5 Blue, 6 another alpha.
  virtual SInt16 GetPaintChannel() { return 0; }
  // A floating selection or a selection port; the floating selection's paint mask (else empty).
  virtual bool HasSelection() { return bool(GetSelectionPort()); }
  virtual GrPortPtr GetPaintMaskPort() { return GrPortPtr(); }
  // The first colour of the colour settings (fill, frame numbers).
  virtual RGBColor GetPaintColor() { return RGBColor{0, 0, 0}; }
  // The second colour of the colour settings, which erasing lays on.
  virtual RGBColor GetEraseColor() { return RGBColor{0xFFFF, 0xFFFF, 0xFFFF}; }
  // What painting on the canvas obeys: the options' Preserve Transparency, the clip's Transparent
  // setting (painting then composites over the frame's alpha) and the rows of the field shown
  // (0 every row, 1 odd rows, 2 even rows).
  virtual bool IsPreserveTransparencyOn() { return false; }
  virtual bool ClipHasTransparency() {
    const Clip* clip = GetClip();
    return clip != nullptr && clip->GetTransparent();
  }
  virtual SInt32 GetPaintTargetKind() { return 0; }
  // A new paint undo step for the frame; null where nothing keeps one (the change then stays).
  virtual std::unique_ptr<FramePaintUndo> NewPaintUndo(SInt32 /*frame*/) { return nullptr; }
  // The progress dialog of a run over the canvas's frames; the default shows nothing and never
  // stops.
  virtual FrameRangeProgress& GetProgress() { return mNoProgress; }

 private:
  FrameRangeProgress mNoProgress;
};

enum : SInt32 {
  kDisplayEachFrame = 0,        // next frame current and drawn at once
  kDisplayDrawThenInvalid = 1,  // canvas drawn, next frame current and marked for redraw
  kDisplayDrawThenDraw = 2,     // canvas drawn, next frame current and drawn at once
  kDisplayNothing = 3,
};

// The progress title of a message string (GetAppString index).
std::string AppStringText(SInt32 index);

// The driver polls the interrupt check once every this many rows.
constexpr SInt32 kInterruptRowInterval = 10;

class ApplyChangeIter {
 public:
  // 'nilP' for a null canvas; the title is kept to 255 characters.
  ApplyChangeIter(FilmCanvas* canvas, SInt32 displayMode, const std::string& title,
                  bool useSelection);
  virtual ~ApplyChangeIter() = default;
  ApplyChangeIter(const ApplyChangeIter&) = delete;
  ApplyChangeIter& operator=(const ApplyChangeIter&) = delete;

  // The canvas clip's in and out points: 'nilP' without a clip, LException -1 for an empty range.
  virtual void GetRange(SInt32& first, SInt32& last);
  // The operation on one frame's own port; mask is empty or an 8-bit grey port of the frame's
  // bounds. 0 for success; any other value stops the run.
  virtual SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber,
                              const GrPortPtr& mask) = 0;

  // 0 when every frame was done or the run was stopped; else the code that stopped it (shown by
  // ReportOSErr). Exceptions pass to the caller.
  SInt16 Run();

  FilmCanvas* GetCanvas() const { return mCanvas; }
  Clip& GetClip() const;  // 'nilP' without one
  SInt32 GetDisplayMode() const { return mDisplayMode; }
  const std::string& GetTitle() const { return mTitle; }
  bool GetUseSelection() const { return mUseSelection; }
  bool WasInterrupted() const { return mInterrupted; }

 protected:
  // Calls fn(firstRow, rowCount) over 0..height - 1 in bands of kInterruptRowInterval rows,
  // polling the interrupt check before each band after the first; false when it stopped early.
  bool ForEachRowBand(SInt32 height, const std::function<void(SInt32, SInt32)>& fn);

 private:
  FilmCanvas* mCanvas;
  SInt32 mDisplayMode;
  std::string mTitle;
  bool mUseSelection;
  bool mInterrupted = false;
};
