// The Math commands of the Image menu: each frame of the in/out range combined, in place, with an
// operand under one operation (the rules are pixel/imageops/ImageOpRules.h). The operand is the
// frame of the same number of another clip, scaled to the frame, or a flat colour where there is
// no such frame. Inside a selection the result goes through its mask.
#pragma once

#include <functional>

#include "graphics/GraphicPort.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "pixel/imageops/ImageOpRows.h"

namespace imageops {

// The operations in the order of the Math menu's items.
enum MathOperation : SInt32 {
  kMathAdd = 1,
  kMathAddOver,
  kMathSubtract,
  kMathDifference,
  kMathBlend,
  kMathLighter,
  kMathDarker,
  kMathMultiply,
  kMathScreen,
};

struct MathOperationInfo {
  ImageOp row;
  SInt16 undoIndex;   // the film operation name of its undo step
  const char* title;  // the progress dialog's
};
// LException -1 naming the value for an operation outside kMathAdd..kMathScreen.
const MathOperationInfo& MathOperationOf(SInt32 operation);

// The operand's frame of a frame number; an empty port stands for the colour.
using MathOperandFrames = std::function<GrPortPtr(SInt32 frame)>;

class MathIter : public ApplyChangeIter {
 public:
  MathIter(FilmCanvas* canvas, SInt32 operation, MathOperandFrames operand, const RGBColor& colour);
  // A frame of another depth than 32 bits fails with LException -1; so does an operand frame.
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr& mask) override;

 private:
  const MathOperationInfo& mInfo;
  MathOperandFrames mOperand;
  RGBColor mColour;
  bool mThroughSelection;
  GrPortPtr mOperandPort, mTemporary;
};

// Posts the operation's undo step and runs it over the in/out range. 'nilP' without a clip.
SInt16 MathCommand(FilmCanvas& canvas, SInt32 operation, MathOperandFrames operand,
                   const RGBColor& colour);

}  // namespace imageops
