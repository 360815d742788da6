#include "imageops/frameops/FrameOps.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/masks/MaskOps.h"
#include "pixel/imageops/ImageOpRows.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"

using imageops::ImageOp;
using imageops::ImageOpParams;
using imageops::ImageOpPlanes;

namespace {

// Message strings of the progress titles.
constexpr SInt32 kTitleInverting = 434;        // "Inverting"
constexpr SInt32 kTitleFlipHorizontal8 = 444;  // "Flip Horizontal"
constexpr SInt32 kTitleFlipHorizontal = 446;   // "Flip Horizontal"
constexpr SInt32 kTitleFlipVertical = 450;     // "Flip Vertical"
constexpr SInt32 kTitleRotate180 = 442;        // "Rotate 180"
constexpr SInt32 kTitleApplyingLookup = 449;   // "Applying Lookup"
constexpr SInt32 kTitleNumberFrames = 469;     // "Number Frames"

struct LockedPort {
  LockedPort(const GrPortPtr& p, SInt32 mode) : lock(p, mode, kLockWait), port(p) {
    base = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
    rowBytes = p->GetRowBytes();
    width = p->GetWidth();
    height = p->GetHeight();
    depth = p->GetPixelDepth();
  }
  uint8_t* Row(SInt32 y) const { return base + ptrdiff_t(y) * rowBytes; }
  StLockPxls lock;
  const GrPortPtr& port;
  uint8_t* base = nullptr;
  SInt32 rowBytes = 0, width = 0, height = 0, depth = 0;
};

// One operation over every row of a port in place, width pixels of the operation's shape a row.
void RunInPlace(ImageOp op, const LockedPort& p, SInt32 width, const ImageOpParams& params) {
  ImageOpPlanes planes;
  planes.source = p.base;
  planes.sourceStride = p.rowBytes;
  planes.destination = p.base;
  planes.destinationStride = p.rowBytes;
  planes.width = width;
  imageops::RunImageOpRows(op, planes, 0, p.height, params);
}

void Require32(const GrPortPtr& port, const char* what) {
  if (port->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "{}: a port of {} bits, 32 needed", what, port->GetPixelDepth());
}

template <size_t kBytes>
void ReverseUnits(uint8_t* row, SInt32 width) {
  for (SInt32 i = 0, j = width - 1; i < j; ++i, --j) {
    uint8_t t[kBytes];
    std::memcpy(t, row + ptrdiff_t(i) * kBytes, kBytes);
    std::memcpy(row + ptrdiff_t(i) * kBytes, row + ptrdiff_t(j) * kBytes, kBytes);
    std::memcpy(row + ptrdiff_t(j) * kBytes, t, kBytes);
  }
}

void ReverseRow(uint8_t* row, SInt32 width, SInt32 depth) {
  if (depth == 8) ReverseUnits<1>(row, width);
  if (depth == 16) ReverseUnits<2>(row, width);
  if (depth == 32) ReverseUnits<4>(row, width);
}

bool WholeUnitDepth(SInt32 depth) { return depth == 8 || depth == 16 || depth == 32; }

// The row buffer of the vertical mirrorings; null when it cannot be had.
std::unique_ptr<uint8_t[]> RowBuffer(SInt32 bytes) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(bytes > 0 ? bytes : 1)]);
}

SInt16 ExchangeRows(const GrPortPtr& port, bool reverse) {
  const SInt32 depth = port->GetPixelDepth();
  const SInt32 rowBytes = depth >= 8 ? port->GetWidth() * (depth / 8) : port->GetWidth();
  std::unique_ptr<uint8_t[]> buffer = RowBuffer(rowBytes);
  if (!buffer) return -108;
  if (!WholeUnitDepth(depth)) return 0;
  LockedPort p(port, kLockWrite);
  const SInt32 h = p.height;
  for (SInt32 i = 0; i < h / 2; ++i) {
    uint8_t* a = p.Row(i);
    uint8_t* b = p.Row(h - 1 - i);
    std::memcpy(buffer.get(), a, size_t(rowBytes));
    std::memcpy(a, b, size_t(rowBytes));
    std::memcpy(b, buffer.get(), size_t(rowBytes));
    if (reverse) ReverseRow(a, p.width, depth), ReverseRow(b, p.width, depth);
  }
  if (reverse && (h & 1)) ReverseRow(p.Row(h / 2), p.width, depth);
  return 0;
}

SInt32 ClipDepth(FilmCanvas& canvas) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "film command: the canvas has no clip");
  return PixelFormatDepth(clip->GetPixelFormat());
}

}  // namespace

// --- Port routines
// --------------------------------------------------------------------------------

void NegateGWorld(const GrPortPtr& port) {
  if (port->GetPixelDepth() != 32) {
    port->InvertRect(port->Bounds());
    return;
  }
  LockedPort p(port, kLockWrite);
  RunInPlace(ImageOp::kNegateColour, p, p.width, ImageOpParams{});
}

void InvertChannelByte(const GrPortPtr& port, SInt32 byteOffset) {
  Require32(port, "invert channel");
  if (byteOffset < 0 || byteOffset > 3)
    ThrowLException(kGenericError, "invert channel: byte offset {}, 0 to 3 allowed", byteOffset);
  LockedPort p(port, kLockWrite);
  ImageOpParams params;
  params.byteOffset = UInt32(byteOffset);
  RunInPlace(ImageOp::kInvertByte, p, p.width, params);
}

void MirrorRows8(const GrPortPtr& port) {
  LockedPort p(port, kLockWrite);
  for (SInt32 y = 0; y < p.height; ++y) ReverseUnits<1>(p.Row(y), p.width);
}

// Pixels of 1, 2 or 4 bits, the first in the high bits of a byte: the width's pixels reversed and
// the rest of the row's bytes cleared, as reversing the whole row and shifting it left by its spare
// pixels leaves them.
void ReverseSubBytePixels(uint8_t* row, SInt32 width, SInt32 rowBytes, SInt32 depth) {
  const SInt32 perByte = 8 / depth;
  const UInt32 mask = (1u << depth) - 1;
  const auto get = [&](SInt32 i) {
    return (UInt32(row[i / perByte]) >> (8 - depth * (i % perByte + 1))) & mask;
  };
  std::vector<uint8_t> out(size_t(rowBytes), 0);
  for (SInt32 i = 0; i < width; ++i)
    out[size_t(i / perByte)] |= uint8_t(get(width - 1 - i) << (8 - depth * (i % perByte + 1)));
  std::memcpy(row, out.data(), out.size());
}

void MirrorPortHorizontal(const GrPortPtr& port) {
  const SInt32 depth = port->GetPixelDepth();
  if (depth == 1 || depth == 2 || depth == 4) {
    LockedPort p(port, kLockWrite);
    for (SInt32 y = 0; y < p.height; ++y)
      ReverseSubBytePixels(p.Row(y), p.width, p.rowBytes, depth);
    return;
  }
  if (!WholeUnitDepth(depth)) return;
  LockedPort p(port, kLockWrite);
  for (SInt32 y = 0; y < p.height; ++y) ReverseRow(p.Row(y), p.width, p.depth);
}

SInt16 MirrorPortVertical(const GrPortPtr& port) { return ExchangeRows(port, false); }
SInt16 RotatePort180(const GrPortPtr& port) { return ExchangeRows(port, true); }

void CopyPortWithMode(const GrPortPtr& source, const GrPortPtr& destination, SInt16 qdMode,
                      const RGBColor& blendColour) {
  if (qdMode == 32) {
    BlendPortOnto(source, destination, blendColour);
    return;
  }
  const CopyMode mode = QDModeToCopyMode(qdMode);
  destination->OpColor(blendColour);
  destination->RGBForeColor(RGBColor{0, 0, 0});
  destination->RGBBackColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  source->CopyTo(destination, source->Bounds(), destination->Bounds(), mode, nullptr,
                 TransformBlitEngine);
  destination->OpColor(RGBColor{0, 0, 0});
}

// The blend per channel on the bytes: (s w + d (65535 - w)) / 65535, rounded, over the common
// rectangle at the top left of two 32-bit ports; alpha mixed by the mean of the three weights.
// The port copy's blend does not take the operation colour on offscreen ports, so the mix is
// done here.
void BlendPortOnto(const GrPortPtr& source, const GrPortPtr& destination,
                   const RGBColor& blendColour) {
  if (source->GetPixelDepth() != 32 || destination->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "blend: ports of {} and {} bits, 32 needed",
                    source->GetPixelDepth(), destination->GetPixelDepth());
  LockedPort s(source, kLockRead), d(destination, kLockWrite);
  const ChannelOffsets* o = destination->GetChannelOffsets();
  UInt32 weight[4];
  const UInt32 r = blendColour.red, g = blendColour.green, b = blendColour.blue;
  const int ka = o ? (*o)[0] : 0, kr = o ? (*o)[1] : 1, kg = o ? (*o)[2] : 2, kb = o ? (*o)[3] : 3;
  weight[ka] = (r + g + b) / 3, weight[kr] = r, weight[kg] = g, weight[kb] = b;
  const SInt32 height = std::min(s.height, d.height), width = std::min(s.width, d.width);
  for (SInt32 y = 0; y < height; ++y) {
    const uint8_t* sp = s.Row(y);
    uint8_t* dp = d.Row(y);
    for (SInt32 i = 0; i < width * 4; ++i) {
      const UInt32 w = weight[i & 3];
      dp[i] = uint8_t((UInt64(sp[i]) * w + UInt64(dp[i]) * (65535 - w) + 32767) / 65535);
    }
  }
}

void BlendFramesIntoFrame(FilmCanvas& canvas, SInt32 frameA, SInt32 frameB, SInt32 target,
                          const RGBColor& blendColour) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "frame blend: the canvas has no clip");
  const GrPortPtr a = clip->GetFrame(frameA), b = clip->GetFrame(frameB);
  const GrPortPtr t = clip->GetFrame(target);
  CopyGrPort(b, t);
  CopyPortWithMode(a, t, 32, blendColour);
}

FrameInterpolation ProposeFrameInterpolation(SInt32 current) {
  return FrameInterpolation{current - 1, current, current + 1, 50};
}

UInt16 FrameInterpolationWeight(SInt32 percent) {
  return UInt16(UInt32(std::clamp<SInt32>(percent, 0, 100)) * 65535u / 100u);
}

void FrameInterpolateCommand(FilmCanvas& canvas, FrameInterpolation values) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "frame interpolation: the canvas has no clip");
  const ClipFrameRange& frames = clip->GetFrameRange();
  if (!frames.Contains(values.target))
    ThrowLException(kGenericError, "frame interpolation: target frame {}, frames {} to {} allowed",
                    values.target, frames.first, frames.last);
  if (values.percent < 0 || values.percent > 100)
    ThrowLException(kGenericError, "frame interpolation: percent {}, 0 to 100 allowed",
                    values.percent);
  const ClipFrameRange& load = clip->GetLoadRange();
  const SInt32 first = std::max(values.first, load.first);
  const SInt32 last = std::min(values.last, load.last);
  const UInt16 w = FrameInterpolationWeight(values.percent);
  BlendFramesIntoFrame(canvas, first, last, values.target, RGBColor{w, w, w});
  Rect full;
  const GrPortPtr target = clip->GetFrame(values.target);
  clip->ProxyToFullRect(target->Bounds(), full);
  ClipChangedArea area{full.left, full.top, full.right, full.bottom, values.target, values.target};
  clip->BroadcastMessage(msg_ClipFramesChanged, &area);
  canvas.InvalidateAll();
}

void DrawNumberInPort(const GrPortPtr& port, Point point, SInt32 number, SInt16 font, SInt16 size,
                      const RGBColor& colour) {
  const std::string digits = std::to_string(number);
  Str255 text;
  text[0] = UInt8(digits.size());
  std::memcpy(text + 1, digits.data(), digits.size());
  port->TextFont(font);
  port->TextSize(size);
  port->RGBForeColor(colour);
  const SInt32 width = port->StringWidth(text);
  const SInt32 right = SInt32(point.h) + 2 * (size + 3);
  const Rect box{SInt16(SInt32(point.v) - (size + 3)), SInt16(right - width), point.v,
                 SInt16(right)};
  port->DrawTextInBox(text, box, GraphicPort::kAlignLeft, true);
  port->RGBForeColor(RGBColor{0, 0, 0});
}

void HideSelectionOutline(RgnHandle region, bool& shown) {
  if (!shown) return;
  // The outline's diagonal stripes, rows from the top.
  const Pattern outline = {{0xF8, 0xF1, 0xE3, 0xC7, 0x8F, 0x1F, 0x3E, 0x7C}};
  PenMode(patXor);
  PenPat(&outline);
  MacFrameRgn(region);
  shown = false;
  PenNormal();
}

void ApplyLookupTable8(const GrPortPtr& port, const UInt8* table) {
  LockedPort p(port, kLockWrite);
  ImageOpParams params;
  params.table = table;
  RunInPlace(ImageOp::kLookupBytes, p, p.rowBytes, params);
}

void ApplyLookupTableInPlace(const GrPortPtr& port, const UInt8* table) {
  LockedPort p(port, kLockWrite);
  ImageOpParams params;
  params.table = table;
  if (p.depth == 8)
    RunInPlace(ImageOp::kLookupBytes, p, p.width, params);
  else
    RunInPlace(ImageOp::kLookupColour, p, p.width, params);
}

void CopyThroughLookupTable(const GrPortPtr& source, const GrPortPtr& destination,
                            const UInt8* table) {
  LockedPort s(source, kLockRead), d(destination, kLockWrite);
  ImageOpPlanes planes;
  planes.source = s.base;
  planes.sourceStride = s.rowBytes;
  planes.destination = d.base;
  planes.destinationStride = d.rowBytes;
  planes.width = s.width;
  ImageOpParams params;
  params.table = table;
  imageops::RunImageOpRows(s.depth == 8 ? ImageOp::kLookupBytes : ImageOp::kLookupColour, planes, 0,
                           s.height, params);
}

void ApplyRGBLookupTablesInPlace(const GrPortPtr& port, const UInt8* tables) {
  LockedPort p(port, kLockWrite);
  ImageOpParams params;
  params.table = tables;
  RunInPlace(ImageOp::kLookupRgb, p, p.width, params);
}

void CopyThroughRGBLookupTables(const GrPortPtr& source, const GrPortPtr& destination,
                                const UInt8* tables) {
  LockedPort s(source, kLockRead), d(destination, kLockWrite);
  ImageOpPlanes planes;
  planes.source = s.base;
  planes.sourceStride = s.rowBytes;
  planes.destination = d.base;
  planes.destinationStride = s.rowBytes;
  planes.width = s.width;
  ImageOpParams params;
  params.table = tables;
  imageops::RunImageOpRows(ImageOp::kLookupRgb, planes, 0, s.height, params);
}

// --- Frame operations --------------------------------------------------------------------------

NegateIter::NegateIter(FilmCanvas* canvas)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleInverting), false) {}

SInt16 NegateIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  if (PixelFormatDepth(GetClip().GetPixelFormat()) != 32) {
    NegateGWorld(frame);
    return 0;
  }
  switch (GetCanvas()->GetPaintChannel()) {
    case 0:
      NegateGWorld(frame);
      break;
    case 1:
      NegateGWorld(frame);
      InvertChannelByte(frame, 3);
      break;
    case 2:
    case 6:
      InvertChannelByte(frame, 3);
      break;
    case 3:
      InvertChannelByte(frame, 2);
      break;
    case 4:
      InvertChannelByte(frame, 1);
      break;
    case 5:
      InvertChannelByte(frame, 0);
      break;
    default:
      break;
  }
  return 0;
}

FlipHorzSingleIter::FlipHorzSingleIter(FilmCanvas* canvas)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleFlipHorizontal8),
                      false) {}
SInt16 FlipHorzSingleIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  MirrorRows8(frame);
  return 0;
}

FlipHorzRGBAIter::FlipHorzRGBAIter(FilmCanvas* canvas)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleFlipHorizontal), false) {
}
SInt16 FlipHorzRGBAIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  MirrorPortHorizontal(frame);
  return 0;
}

VFlipFilmRGBAIter::VFlipFilmRGBAIter(FilmCanvas* canvas)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleFlipVertical), false) {}
SInt16 VFlipFilmRGBAIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  return MirrorPortVertical(frame);
}

Rotate180Iter::Rotate180Iter(FilmCanvas* canvas)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleRotate180), false) {}
SInt16 Rotate180Iter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  return RotatePort180(frame);
}

NumberFrameIter::NumberFrameIter(FilmCanvas* canvas)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleNumberFrames), false) {}

SInt16 NumberFrameIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) {
  constexpr SInt16 kFont = 4, kSize = 12;
  const Point at{SInt16(SInt32(frame->Bounds().bottom) - 5), 10};
  DrawNumberInPort(frame, at, frameNumber, kFont, kSize, GetCanvas()->GetPaintColor());
  return 0;
}

ApplyRGBLookupIter::ApplyRGBLookupIter(FilmCanvas* canvas, const UInt8* tables, bool useMask)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleApplyingLookup),
                      useMask),
      mTables(tables),
      mUseMask(useMask) {}

SInt16 ApplyRGBLookupIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) {
  GrPortPtr target = frame;
  Rect r{};
  const bool masked = mUseMask && mask;
  if (masked) {
    if (!mScratch) mScratch = GetClip().NewFramePort(kPixelFormatBGRA);
    if (!mScratch) ThrowLException(kNilPointerError, "lookup table: no scratch port");
    r = GetMaskBounds(mask, 254);
    CopyGrPort(frame, mScratch);
    target = mScratch;
  }
  {
    // The master table, then each colour byte's own table, ten rows at a time.
    LockedPort p(target, kLockWrite);
    ImageOpParams master, channels;
    master.table = mTables;
    channels.table = mTables + 256;
    ImageOpPlanes planes;
    planes.source = p.base;
    planes.sourceStride = p.rowBytes;
    planes.destination = p.base;
    planes.destinationStride = p.rowBytes;
    planes.width = p.width;
    if (!ForEachRowBand(p.height, [&](SInt32 first, SInt32 count) {
          imageops::RunImageOpRows(ImageOp::kLookupColour, planes, first, count, master);
          imageops::RunImageOpRows(ImageOp::kLookupRgb, planes, first, count, channels);
        }))
      return 0;
  }
  if (masked) ApplyFilterThroughMask(mScratch, mask, frame, &r, &r, &r);
  return 0;
}

// --- Commands
// --------------------------------------------------------------------------------------

SInt16 NegateFilmCommand(FilmCanvas& canvas) {
  PostUndoFilmAction(canvas, kFilmUndoNegate);
  NegateIter iter(&canvas);
  return iter.Run();
}

SInt16 FlipHorizontalCommand(FilmCanvas& canvas) {
  const bool grey = ClipDepth(canvas) == 8;
  PostUndoFilmAction(canvas, kFilmUndoFlipHorz);
  if (grey) {
    FlipHorzSingleIter iter(&canvas);
    return iter.Run();
  }
  FlipHorzRGBAIter iter(&canvas);
  return iter.Run();
}

namespace {
void RequireVerticalDepth(FilmCanvas& canvas) {
  const SInt32 depth = ClipDepth(canvas);
  if (depth < 8 || depth > 32)
    ThrowLException(kGenericError, "flip vertical: a clip of {} bits, 8 to 32 allowed", depth);
}
}  // namespace

SInt16 FlipVerticalCommand(FilmCanvas& canvas) {
  RequireVerticalDepth(canvas);
  PostUndoFilmAction(canvas, kFilmUndoFlipVert);
  VFlipFilmRGBAIter iter(&canvas);
  return iter.Run();
}

SInt16 FlipBothCommand(FilmCanvas& canvas) {
  PostUndoFilmAction(canvas, kFilmUndoFlipVert);
  // The vertical pass runs whatever the horizontal one returned, a cancel included.
  if (ClipDepth(canvas) == 8) {
    FlipHorzSingleIter h(&canvas);
    h.Run();
  } else {
    FlipHorzRGBAIter h(&canvas);
    h.Run();
  }
  RequireVerticalDepth(canvas);
  VFlipFilmRGBAIter v(&canvas);
  return v.Run();
}

SInt16 Rotate180Command(FilmCanvas& canvas) {
  PostUndoFilmAction(canvas, kFilmUndoRotate);
  Rotate180Iter iter(&canvas);
  return iter.Run();
}

SInt16 NumberFramesCommand(FilmCanvas& canvas) {
  PostUndoFilmAction(canvas, kFilmUndoNumberFrames);
  NumberFrameIter iter(&canvas);
  return iter.Run();
}

SInt16 ApplyRGBLookupCommand(FilmCanvas& canvas, const UInt8* tables) {
  PostUndoFilmAction(canvas, kFilmUndoLookup);
  const bool useMask = canvas.HasSelectionOutline();
  ApplyRGBLookupIter iter(&canvas, tables, useMask);
  iter.Run();
  return 0;
}
