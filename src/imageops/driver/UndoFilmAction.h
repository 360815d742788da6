// The undo step of a whole-frame operation over frames first..last of a clip, and the table of
// the operations' names it shows.
//
// Made before the operation runs and not yet done; its first Redo keeps a copy of every frame of
// the range (PostUndoFilmAction performs it, then posts the step as done). Redo and Undo do
// nothing when the step is already in the state they lead to. Undo and every later Redo exchange
// the pixels of the copies and of the clip's own frame ports, so the frames keep their ports (and
// the ports their footage and disk tags) and the step costs one copy of the range. Frames the
// operation never reached (a cancelled run) are exchanged with their own equal copy, which changes
// nothing.
#pragma once

#include <string>
#include <vector>

#include "base/undo/UndoAction.h"
#include "clip/Clip.h"
#include "graphics/GraphicPort.h"
#include "imageops/driver/ApplyChangeIter.h"

// Film operation names by undo index, 1 to 44 (4 to 7 are empty): the redo and undo texts of the
// Edit menu, items of the string lists 3000 "Film Redos" and 3001 "Film Undos". Out of range, or
// without the lists, "".
std::string GetFilmRedoText(SInt16 undoIndex);
std::string GetFilmUndoText(SInt16 undoIndex);
enum : SInt16 {
  kFilmUndoNegate = 1,
  kFilmUndoBuildMin = 2,
  kFilmUndoDiffMatte = 8,
  kFilmUndoNoise = 10,
  kFilmUndoLevels = 11,
  kFilmUndoLookup = 12,
  kFilmUndoFlipHorz = 25,
  kFilmUndoFlipVert = 26,
  kFilmUndoRotate = 27,
  kFilmUndoCustomKernel = 15,
  kFilmUndoBlurWhite = 16,
  kFilmUndoRemoveDirt = 17,
  kFilmUndoHueSat = 31,
  kFilmUndoBrightContrast = 32,
  kFilmUndoColorBalance = 33,
  kFilmUndoGauss = 34,
  kFilmUndoSharpen = 35,
  kFilmUndoBlur = 36,
  kFilmUndoBlurBlack = 37,
  kFilmUndoMedian = 38,
  kFilmUndoMax = 39,
  kFilmUndoMin = 40,
  kFilmUndoNumberFrames = 41,
  kFilmUndoStrokePath = 42,
  kFilmUndoFillPath = 43,
  kFilmUndoRenderMattes = 44,  // the rotosplines' matte into the alpha channel
  kFilmUndoStabilize = 45,     // the frames moved by a tracker
  kFilmUndoLast = 45,
};

class UndoFilmAction : public UndoAction {
 public:
  static constexpr OSType kTypeCode = 'unFL';

  // LException -1 for last before first.
  UndoFilmAction(Clip& clip, SInt32 first, SInt32 last, SInt16 undoIndex, bool alreadyDone);

  OSType GetTypeCode() const override { return kTypeCode; }
  bool CanRedo() const override { return mClip.HasClip() && !mDone; }
  bool CanUndo() const override { return mClip.HasClip() && mDone; }
  // True once performed: a step made as done, or one whose first Redo has run.
  bool IsAlreadyDone() const override { return mDone; }
  void Redo() override;
  void Undo() override;
  // The undo text without its "Undo ".
  void GetDescription(std::string& out) const override;
  UInt32 GetMemoryCost() const override;

  std::string GetUndoText() const { return GetFilmUndoText(mUndoIndex); }
  std::string GetRedoText() const { return GetFilmRedoText(mUndoIndex); }
  SInt16 GetUndoIndex() const { return mUndoIndex; }

 private:
  void Exchange();

  ClipRef mClip;
  SInt32 mFirst, mLast;
  SInt16 mUndoIndex;
  bool mDone = false;
  std::vector<GrPortPtr> mCopies;  // frame first + i at i
};

// Posts the step of a command over the canvas clip's in/out range, not yet done, through the
// commander chain: 'nilP' without a clip, LException -1 for an empty range. Without any undo
// commander the command still runs; its change then cannot be undone.
void PostUndoFilmAction(FilmCanvas& canvas, SInt16 undoIndex);
// The same for a step made by the caller (not yet done), which it hands over.
void PostPreparedUndoFilmAction(UndoFilmAction* action);
