// Reads arbitrary bytes as a layer's stored rotosplines (a motion-blur settings record, a curve
// count and the curve records) and renders every curve that reads into a small matte, with and
// without motion blur, so that damaged shapes also reach the rasteriser and the feather.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/CurveClass.h"
#include "roto/CurveRender.h"
#include "roto/RotosplineMotionBlurSettings.h"
#include "roto/TracePoints.h"

namespace {

constexpr SInt32 kMaxCurves = 64;
constexpr SInt32 kFuzzFeather = 6;  // the filter's cost grows with the square of the radius

void Render(CurveClass& curve, const RotosplineMotionBlurSettings& blur) {
  std::vector<UInt8> pixels(size_t(24 * 20));
  CurveRender renderer;
  renderer.Begin(kMatteFormatGrey, Rect{-2, -3, 18, 21}, pixels.data(), 24);
  curve.SetFeather(std::min(curve.GetFeather(), kFuzzFeather));
  for (SInt32 combine : {Replace, Union, Cut})
    for (SInt32 frame : {-1, 0, 2, 3})
      curve.RenderMatte(frame, combine, renderer, combine == Union ? &blur : nullptr);
}

// The point edits and the tracing on whatever shape was read (keys of any point counts).
void Edit(CurveClass& curve) {
  std::deque<TracePoint> trace;
  TraceCurvePoints(curve, 2, 0.25f, trace, 0.5f);
  curve.HitTestOutline(2, {5, 5}, 1.0f);
  curve.InsertPointOnOutline(2, {5, 5}, 3.0f);
  curve.InsertPoint(2, 0.5f);
  curve.SelectAllPointsAt(1, false);
  curve.OffsetSelectedPoints(1, 1, 1);
  curve.DeleteSelectedPointsAt(3);
  curve.DeletePoint(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (!h) return 0;
  if (size) std::memcpy(*h, data, size);
  LHandleStream stream(h);
  try {
    RotosplineMotionBlurSettings blur;
    if (!blur.Read(stream)) return 0;
    // A few passes reach every path of the average; more only cost time.
    blur.automaticCount = 0;
    blur.sampleCount = std::clamp(blur.sampleCount, -1, 4);
    const SInt32 count = stream.ReadInt32();
    for (SInt32 i = 0; i < std::min(count, kMaxCurves); ++i) {
      auto curve = std::make_unique<CurveClass>();
      if (curve->Read(stream) != 0) break;
      try {
        Render(*curve, blur);
        Edit(*curve);
        Render(*curve, blur);
      } catch (const LException&) {
      }
      LHandleStream out;
      curve->Write(out);
    }
  } catch (const LException&) {
  }
  return 0;
}
