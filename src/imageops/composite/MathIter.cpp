#include "imageops/composite/MathIter.h"

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/masks/MaskOps.h"
#include "platform/classlib/LException.h"

namespace imageops {

namespace {

// Blend has no film operation name of its own: it lays the frame over the operand by half, which
// Add Over names, as the composite's Blend mode does.
const MathOperationInfo kOperations[] = {
    {ImageOp::kMathAdd, 29, "Add"},           {ImageOp::kMathAddOver, 19, "Add Over"},
    {ImageOp::kMathSubtract, 30, "Subtract"}, {ImageOp::kMathDifference, 20, "Difference"},
    {ImageOp::kMathBlend, 19, "Blend"},       {ImageOp::kMathLighter, 21, "Lighter"},
    {ImageOp::kMathDarker, 22, "Darker"},     {ImageOp::kMathMultiply, 23, "Multiply"},
    {ImageOp::kMathScreen, 24, "Screen"},
};

void Require32(const GrPortPtr& port, const char* what) {
  if (port->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "math: {} of {} bits, 32 needed", what, port->GetPixelDepth());
}

// The operand's pixels over the destination's (both 32-bit, one size) through the row.
void RunMathRows(ImageOp row, const GrPortPtr& operand, const GrPortPtr& destination) {
  StLockPxls source(operand, kLockRead, kLockWait);
  StLockPxls target(destination, kLockWrite, kLockWait);
  ImageOpPlanes planes;
  planes.source = reinterpret_cast<const uint8_t*>(source.GetBaseAddr());
  planes.sourceStride = operand->GetRowBytes();
  planes.destination = reinterpret_cast<uint8_t*>(target.GetBaseAddr());
  planes.destinationStride = destination->GetRowBytes();
  planes.width = destination->GetWidth();
  RunImageOpRows(row, planes, 0, destination->GetHeight(), ImageOpParams{});
}

}  // namespace

const MathOperationInfo& MathOperationOf(SInt32 operation) {
  if (operation < kMathAdd || operation > kMathScreen)
    ThrowLException(kGenericError, "math: operation {}, {} to {} allowed", operation,
                    SInt32(kMathAdd), SInt32(kMathScreen));
  return kOperations[operation - kMathAdd];
}

MathIter::MathIter(FilmCanvas* canvas, SInt32 operation, MathOperandFrames operand,
                   const RGBColor& colour)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, MathOperationOf(operation).title,
                      canvas && canvas->HasSelection()),
      mInfo(MathOperationOf(operation)),
      mOperand(std::move(operand)),
      mColour(colour),
      mThroughSelection(canvas->HasSelection()) {}

SInt16 MathIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr& mask) {
  Require32(frame, "a frame");
  // The operand in the frame's bounds and format: another clip's frame scaled to it, or the
  // colour (opaque).
  if (!mOperandPort || mOperandPort->GetWidth() != frame->GetWidth() ||
      mOperandPort->GetHeight() != frame->GetHeight())
    mOperandPort = NewGrPortLike(frame);
  if (!mOperandPort) ThrowLException(kNilPointerError, "math: no operand port");
  const GrPortPtr other = mOperand ? mOperand(frameNumber) : GrPortPtr();
  if (other) {
    Require32(other, "an operand frame");
    CopyGrPortRect(other, mOperandPort, other->Bounds(), mOperandPort->Bounds());
  } else {
    FillGrPort(mOperandPort, mColour);
  }
  if (!mThroughSelection || !mask) {
    RunMathRows(mInfo.row, mOperandPort, frame);
    return 0;
  }
  if (!mTemporary) mTemporary = NewGrPortLike(frame);
  if (!mTemporary) ThrowLException(kNilPointerError, "math: no temporary port");
  CopyGrPort(frame, mTemporary);
  RunMathRows(mInfo.row, mOperandPort, mTemporary);
  const Rect r = GetMaskBounds(mask, 254);
  ApplyFilterThroughMask(mTemporary, mask, frame, &r, &r, &r);
  return 0;
}

SInt16 MathCommand(FilmCanvas& canvas, SInt32 operation, MathOperandFrames operand,
                   const RGBColor& colour) {
  const MathOperationInfo& info = MathOperationOf(operation);
  if (!canvas.GetClip()) ThrowLException(kNilPointerError, "math: no clip");
  PostUndoFilmAction(canvas, info.undoIndex);
  MathIter iter(&canvas, operation, std::move(operand), colour);
  return iter.Run();
}

}  // namespace imageops
