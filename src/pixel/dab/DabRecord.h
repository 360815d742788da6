// The brush-dab engine: the record that describes a stroke's dabs, the dispatchers that run a dab,
// and the bounds of a transformed dab.
//
// Design. A dispatcher only selects: it picks the store function for the paint channel and the
// record's flags (writing it into the record, also when the mode is then refused) and runs its
// family's loop instance for the blend mode, from a table generated from DabModes.inc. A family is
// one template over the mode. The colour and pencil families (PaintDabLoop<Mode, Edge>,
// ColorDabLoop.cpp) run each row of the dab as four short stages over a chunk of pixels held on
// the stack:
//   coverage  the tip sampled under each frame pixel (DabLoop.h)
//   paint     the stroke buffer's update, giving the paint pixel p and the weight w
//   blend     x = BrushBlend(p, o), the mode's rule (BrushBlendModes.h; none for Normal)
//   store     d = storePixel(x, o, d, w) (PixelStore.h)
// Each stage has the scalar reference row and, where its rule has a vector form, rows at SSE2 and,
// where built and run, AVX2 and AVX-512 width from one text over the lane types of pixel/common
// (DabRows.h); all give the same bytes, which the sweep tests hold them to. The dodge/burn,
// clone-style and smudge families take their colour per pixel from the frame or the sample; their
// fast rows are the same stages with those colours (SampledStages.h for the sampled two), their
// reference a loop pixel by pixel. The blur/sharpen runs pixel by pixel only: its filter works in
// place, so each pixel waits for the one before it.
//
// The record here is what the pixel engine needs of the ports: each port as a locked surface (its
// first pixel, row bytes, bounds, depth). The undo backup and the proxy mapping of the painted clip
// are reached through two small interfaces, so the engine stays below the clip and undo layers.
#pragma once

#include <cstdint>

#include "pixel/common/PixelMatrix.h"
#include "pixel/dab/PixelStore.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacTypes.h"

namespace dab {

// The value of a brush blend mode: the item's position in the "Brushes" menu, separators counted.
using BrushBlendMode = int32_t;
enum : BrushBlendMode {
#define DAB_MODE(value, name) kBrush##name = value,
#include "pixel/dab/DabModes.inc"
};
// Whether a value names a mode (1 to 20 but the separators 8 and 13), and its name.
bool IsBrushBlendMode(BrushBlendMode mode);
const char* BrushBlendModeName(BrushBlendMode mode);

// Thrown by every dispatcher for a blend mode that names no menu item.
enum : ExceptionCode { kBadBrushBlendModeError = 9999 };

constexpr uint32_t kDabPixelFormatBgra = 0x42475241;  // 'BGRA'; anything else is A, R, G, B

// One locked port as the loops see it.
struct DabSurface {
  uint8_t* mPixels = nullptr;   // the pixel at (mBounds.left, mBounds.top); null: no port
  int32_t mRowBytes = 0;        // distance between the starts of two rows
  Rect mBounds = {0, 0, 0, 0};  // the port's bounds
  int32_t mPixelSize = 32;      // bits per pixel
  uint32_t mPixelFormat = kDabPixelFormatBgra;  // read only of the sample port
  bool Valid() const { return mPixels != nullptr; }
};

// Four signed 32-bit values: the order of the bounding-box functions.
struct DabBounds {
  int32_t left, top, right, bottom;
};

// The stroke's undo action: asked to back up the destination's pixels in rect before a dab
// changes any of them.
class DabUndo {
 public:
  virtual ~DabUndo() = default;
  virtual void BackupDabRect(const Rect& rect) = 0;
};

// The painted clip's mapping of a frame rectangle to its proxy coordinates.
class DabProxyMap {
 public:
  virtual ~DabProxyMap() = default;
  virtual Rect RectToProxy(const Rect& rect) = 0;
};

struct DabRecord {
  DabSurface basePort;    // base pixel O of the blend and the store
  DabSurface destPort;    // the frame that receives the dab; its row bytes address all three frames
  DabSurface tipPort;     // the tip: first byte of each pixel its coverage
  DabSurface maskPort;    // optional 8-bit mask; 255 protects a pixel completely
  DabSurface bufferPort;  // the stroke buffer, one 32-bit pixel per frame pixel
  DabSurface samplePort;  // the image the sampled loops take their pixels from
  DabSurface workPort;    // the smudge's working copy: every row of a dab, the frame only its field
  BrushBlendMode blendMode = kBrushNormal;
  double opacity = 1.0;  // 0 to 1, used as the byte trunc(opacity x 255)
  const RGBColor* paintColor = nullptr;
  const RGBColor* eraseColor = nullptr;
  bool invertCoverage = false;
  bool paintsAlpha = false;  // "Paint Alpha": the sampled loops leave the alpha to the store
  int32_t fieldMode = 0;     // 1 odd rows only, 2 even rows only, else every row
  int32_t eraseMode = 0;     // 1 for the erase tool; read only by ColorDabDispatch
  bool preserveTransparency = false;
  uint32_t protectMask = 0x000000FF;           // the destination bits painting keeps
  bool alphaCompositing = false;               // the Over family of stores, else the Mix family
  Matrix3x3d sampleMatrix = {};                // sample-port to frame coordinates
  Matrix3x3d dabMatrix = {};                   // tip to frame coordinates
  Rect changedRect = {0, 0, 0, 0};             // written by the loop: top, left, bottom, right
  PixelStoreFn storePixel = nullptr;           // written by the dispatcher
  PixelStore storeKind = PixelStore::kMixRgb;  // the same choice, by kind, for the loops' rows
  bool sampleFlag = false;  // the sampled loops scale the weight by the sample's alpha
  int32_t toolMode = 0;
  const uint8_t* dodgeTable = nullptr;  // the dodge/burn table: 256 bytes, T[byte]
  DabUndo* undoAction = nullptr;
  DabProxyMap* viewClip = nullptr;  // null: no clip (a proxy mapping then throws 'nilP')
  bool inComposition = false;
  bool proxyBounds = false;
  bool useDabMatrix = false;
  double tipOffset[2] = {0.0, 0.0};  // x, y from frame to tip coordinates without the matrix
};

// The paint channel of a protect mask: 0 RGB, 1 RGBA, 3 Red, 4 Green, 5 Blue, 6 Alpha; any other
// mask is RGB.
int32_t PaintChannelIndex(uint32_t protectMask);

// The store function for the record's paint channel and flags (the colour dab's erase choices
// when colourDab is set), written into storePixel and storeKind.
void ChoosePixelStore(DabRecord& record, bool colourDab);

// Runs one dab of the colour family (brush, airbrush, line, fill, erase). A blend mode that names
// no mode throws LException 9999 after the store was chosen, touching nothing else.
void ColorDabDispatch(DabRecord& record);

// Runs one dab of the pencil: the colour dab's pipeline with a hard edge (PaintDabLoop in
// ColorDabLoop.cpp). The same refusal of blend modes.
void PencilDabDispatch(DabRecord& record);

// Runs one dab of blur (toolMode's low byte 0) or sharpen: the filtered base merged into the
// stroke buffer by the tip; see BlurSharpenDabLoop.cpp. The same refusal of blend modes.
void BlurSharpenDabDispatch(DabRecord& record);

// Runs one dab of dodge or burn: each pixel moved toward T[o] of the record's dodge/burn table by
// the stroke's coverage; see DodgeBurnDabLoop.cpp. The same refusal of blend modes.
void DodgeBurnDabDispatch(DabRecord& record);

// Runs one dab of the sampled family (clone, super clone, wire removal, smudge without fields):
// the sample port's pixel under each frame pixel merged into the stroke buffer; a 'BGRA' sample
// port runs the first set of loops, any other format (A, R, G, B) the second. An empty sample port
// throws 'nilP' before the blend mode is looked at; see SourceDabLoop.cpp.
void SourceDabDispatch(DabRecord& record);

// Runs one dab of the smudge while a stroke paints one field (field mode 1 or 2; a whole-frame
// smudge goes to SourceDabDispatch): colour picked up from the sample port (the frame as the stroke
// began, shifted by the brush's movement) into the colour the stroke buffer carries, laid through
// the blend mode into the working port, and into the destination on the field's rows. A 'BGRA'
// sample port runs the first set of loops, any other (A, R, G, B) the second; see
// SmudgeDabLoop.cpp. The same refusals as SourceDabDispatch.
void SmudgeDabDispatch(DabRecord& record);

// A family's loop instance for a mode, as the dispatcher runs it once the store is chosen (for
// tests and benchmarks that set the store themselves); null for a value that names no mode.
using DabLoopFn = void (*)(DabRecord& record);
DabLoopFn ColorDabLoopFor(BrushBlendMode mode);
DabLoopFn PencilDabLoopFor(BrushBlendMode mode);
DabLoopFn BlurSharpenDabLoopFor(BrushBlendMode mode);
DabLoopFn DodgeBurnDabLoopFor(BrushBlendMode mode);
DabLoopFn SourceDabLoopFor(BrushBlendMode mode, bool bgraSample);
DabLoopFn SmudgeDabLoopFor(BrushBlendMode mode, bool bgraSample);

// The frame area that rect (left, top, right, bottom) covers under matrix: horizontally rounded
// outward, vertically inward. The truncated form takes the corners' extremes truncated toward zero.
void DabFrameBounds(DabBounds& out, const DabBounds& rect, const Matrix3x3d& matrix);
void DabFrameBoundsTruncated(DabBounds& out, const DabBounds& rect, const Matrix3x3d& matrix);

// Test switch: the widest rows a dab may run; the rows in use are the narrower of this and what
// the build and processor give.
enum class DabRowSet { kReference, kSse2, kAvx2, kAvx512 };
void SetDabRowSet(DabRowSet widest);
DabRowSet DabRowSetInUse();
DabRowSet DabWidestRowSet();

}  // namespace dab
