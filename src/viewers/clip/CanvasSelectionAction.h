// The undo step of a canvas change that touches a frame and the selection together (lifting,
// dropping, cutting, pasting): the frame's pixels before the change and the selection before and
// after it. Made before the change, finished after it, posted as done. Undo and redo exchange the
// kept pixels with the frame's (the frame keeps its port, which is marked changed and announced
// through the clip) and put the matching selection back on the canvas, found again by its token.
#pragma once

#include <string>

#include "base/undo/UndoAction.h"
#include "clip/Clip.h"
#include "paint/select/CanvasSelection.h"

class FilmClass;

class CanvasSelectionAction : public UndoAction {
 public:
  static constexpr OSType kTypeCode = 'cvSL';

  // Keeps the frame's pixels and the canvas's selection now. 'nilP' without the frame.
  CanvasSelectionAction(FilmClass& canvas, SInt32 frame, const std::string& description);

  // The change is made: keeps the selection it left.
  void Finish(const FilmClass& canvas);

  OSType GetTypeCode() const override { return kTypeCode; }
  bool CanRedo() const override { return mClip.HasClip() && !mDone; }
  bool CanUndo() const override { return mClip.HasClip() && mDone; }
  bool IsAlreadyDone() const override { return mDone; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = mDescription; }
  UInt32 GetMemoryCost() const override;

 private:
  void Exchange(const CanvasSelection& state);

  UInt32 mCanvasToken;
  ClipRef mClip;
  SInt32 mFrame;
  std::string mDescription;
  GrPortPtr mPixels;  // the frame's pixels of the other state
  CanvasSelection mBefore, mAfter;
  bool mDone = true;
};

// Posts a finished step (or a group of them, all done) to the canvas's document chain; without an
// undo commander the change stays made and cannot be undone (the step is deleted).
void PostCanvasSelectionAction(UndoAction* action);
