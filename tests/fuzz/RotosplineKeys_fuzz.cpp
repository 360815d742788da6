// Reads arbitrary bytes as copied rotospline keys pasted into a small curve, then interpolates
// and copies the result, so that whatever shapes and easings the block brings reach the easing
// and the key edits.

#include <cstddef>
#include <cstdint>

#include "platform/classlib/LException.h"
#include "roto/CurveClass.h"
#include "roto/CurveKeyEdits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CurveClass curve;
  for (SInt32 frame : {1, 4}) {
    CurveKeyFrame key = CurveKeyFrame::At(frame);
    key.points = new CurvePointList{CurvePoint::At(0, 0), CurvePoint::At(float(frame), 3)};
    curve.InsertKey(key);
  }
  try {
    PasteKeyBlock(curve, data, size, 3);
  } catch (const LException&) {
    return 0;
  }
  for (SInt32 frame : {0, 2, 3, 5, 9}) {
    StKeyShape shape(curve, frame);
  }
  for (SInt32 i = 1; i <= curve.CountKeys(); ++i) curve.GetKey(i)->selected = i % 2;
  MoveSelectedKeys(curve, 2, 1);
  FlattenSelectedKeys(curve);
  return 0;
}
