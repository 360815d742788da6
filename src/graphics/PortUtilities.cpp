/*
 * Helpers that copy, fill, measure and draw into ports given by handle. Whole-port and rectangle
 * copies go through the port's own CopyTo, while single-channel work locks the pixels and moves
 * bytes in a loop, with CopyPortChannel as the core that most channel helpers call with a fixed
 * mode. The two meet in CopyGrPortRect, which scales alpha separately, and the picture file reader
 * relies on that for its last step. The drawing colours of a port are shared state: the helpers
 * set them as needed and leave black, white or both behind instead of restoring what the caller
 * had.
 */
#include "graphics/PortUtilities.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Alerts.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Div255.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"

namespace {

bool IsEmptyRect(const Rect& r) { return r.left == r.right || r.top == r.bottom; }

using pixel::Div255;

// The byte offset of a channel inside a pixel, and the pixel's size in bytes.
void ChannelLayout(GraphicPort& port, SInt32 channel, SInt32* offset, SInt32* pixelBytes) {
  // An 8-bit port has one byte per pixel, so channel 0 is the whole pixel.
  if (port.GetPixelDepth() == 8) {
    if (channel != 0)
      ThrowLException(kGenericError, "channel {} of an 8-bit port, only 0 allowed", channel);
    *offset = 0;
    *pixelBytes = 1;
    return;
  }
  if (port.GetPixelDepth() != 32)
    ThrowLException(kGenericError, "channels of a {}-bit port, 8 or 32 allowed",
                    port.GetPixelDepth());
  if (channel < 0 || channel > 3)
    ThrowLException(kGenericError, "channel {} of a 32-bit port, 0 to 3 allowed", channel);
  // Without an offset table the channel number itself serves as the byte offset, so channel 2 is
  // byte 2.
  const ChannelOffsets* offsets = port.GetChannelOffsets();
  *offset = offsets ? (*offsets)[channel] : channel;
  *pixelBytes = 4;
}

// The previous colours are not saved, so callers that need their own must set them again after a
// copy.
void WithBlackOnWhite(const GrPortPtr& port) {
  port->RGBForeColor(kBlackColor);
  port->RGBBackColor(kWhiteColor);
}

}  // namespace

SInt32 GrPortRowBytes(const GrPortPtr& port) { return port->GetRowBytes(); }
SInt32 GrPortPixelSize(const GrPortPtr& port) { return port->GetPixelDepth(); }
void GetGrPortBounds(const GrPortPtr& port, Rect* bounds) { port->GetBounds(bounds); }
SInt32 GrPortWidth(const GrPortPtr& port) { return port->GetWidth(); }
SInt32 GrPortHeight(const GrPortPtr& port) { return port->GetHeight(); }

bool GrPortHasAlpha(const GrPortPtr& port) {
  if (port->GetPixelDepth() != 32) return false;
  StPxlReader<UInt8> reader(port);
  const SInt32 w = port->GetWidth();
  // Rows are addressed by the port's own vertical coordinate, which starts at the top of the
  // bounds and not at 0. The scan ends at the first non-zero byte; only a port without one is read
  // in full.
  for (SInt32 v = port->Bounds().top; v < port->Bounds().bottom; ++v) {
    const UInt8* row = reader.Row(v);
    for (SInt32 x = 0; x < w; ++x)
      if (row[4 * x + 3] != 0) return true;
  }
  return false;
}

// Takes over bounds and colour table ID, but no pixels. The table ID stays the source port's even
// when another format is asked for.
GrPortPtr NewGrPortLike(const GrPortPtr& port, PixelFormat format) {
  GrPortPtr like;
  GraphicPort::NewOffscreen(like, port->Bounds(), format ? format : port->GetPixelFormat(),
                            port->GetColorTableID(), 1);
  return like;
}

// Maps the full source bounds onto the full destination bounds, so ports of different sizes are
// scaled.
void CopyGrPort(const GrPortPtr& src, const GrPortPtr& dst) {
  WithBlackOnWhite(dst);
  src->CopyTo(dst, src->Bounds(), dst->Bounds(), kCopyModeDither, nullptr);
}

void CopyGrPortRectNoAlpha(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                           const Rect& dstRect) {
  // Returning here also leaves the destination's colours as they were.
  if (IsEmptyRect(srcRect) || IsEmptyRect(dstRect)) return;
  WithBlackOnWhite(dst);
  src->CopyTo(dst, srcRect, dstRect, kCopyModeDither, nullptr);
}

void CopyGrPortRect(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                    const Rect& dstRect) {
  if (IsEmptyRect(srcRect) || IsEmptyRect(dstRect)) return;
  WithBlackOnWhite(dst);
  src->CopyTo(dst, srcRect, dstRect, kCopyModeDither, nullptr);
  // Only the sizes are compared, not the positions: a 100 by 50 rectangle moved elsewhere needs no
  // alpha pass, while one shrunk to 50 by 25 does.
  bool sameSize = srcRect.right - srcRect.left == dstRect.right - dstRect.left &&
                  srcRect.bottom - srcRect.top == dstRect.bottom - dstRect.top;
  if (src->GetPixelDepth() != 32 || dst->GetPixelDepth() != 32 || sameSize) return;
  // The colour copy does not carry a scaled alpha: scale it as grey on its own.
  GrPortPtr a, b;
  // The temporary ports take the two rectangles as their bounds, so the same coordinates address
  // the same pixels in them as in the real ports.
  GraphicPort::NewOffscreen(a, srcRect, kPixelFormatGrey, 0, 1);
  GraphicPort::NewOffscreen(b, dstRect, kPixelFormatGrey, 0, 1);
  // Alpha goes in and comes out with the plain copy mode, so the grey ports hold it uninverted and
  // no value is flipped on the way.
  CopyPortChannel(src, a, 0, 0, kChannelCopy, &srcRect, &a->Bounds());
  // CopyBits samples the grey exactly as the colour copy above did; the transform-blit engine
  // would leave a grey pair undrawn at a ratio that is not whole.
  a->CopyBitsTo(b, b->Bounds(), kCopyModeCopy, nullptr);
  CopyPortChannel(b, dst, 0, 0, kChannelCopy, &b->Bounds(), &dstRect);
}

void EraseGrPort(const GrPortPtr& port) { FillGrPortRect(port, port->Bounds(), kWhiteColor); }
void FillGrPort(const GrPortPtr& port, const RGBColor& color) {
  FillGrPortRect(port, port->Bounds(), color);
}

// Erasing paints with the background colour, so the fill colour is set as background for the one
// call. Afterwards the port is black on white, whatever it was before.
void FillGrPortRect(const GrPortPtr& port, const Rect& r, const RGBColor& color) {
  port->RGBForeColor(kBlackColor);
  port->RGBBackColor(color);
  port->EraseRect(r);
  port->RGBBackColor(kWhiteColor);
}

// Unlike the rectangle fill, this leaves the foreground colour alone.
void FillGrPortRgn(const GrPortPtr& port, RgnHandle rgn, const RGBColor& color) {
  port->RGBBackColor(color);
  port->EraseRgn(rgn);
  port->RGBBackColor(kWhiteColor);
}

// Pairs the pixels of both rectangles from their top left corners and never scales. A null
// rectangle stands for the whole bounds of its port. Other channels of the destination pixel keep
// their bytes.
void CopyPortChannel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 srcChannel,
                     SInt32 dstChannel, SInt32 mode, const Rect* srcRect, const Rect* dstRect) {
  SInt32 so, sb, doff, db;
  ChannelLayout(*src, srcChannel, &so, &sb);
  ChannelLayout(*dst, dstChannel, &doff, &db);
  Rect s = srcRect ? *srcRect : src->Bounds();
  Rect d = dstRect ? *dstRect : dst->Bounds();
  // Same-size copy of the overlap of both rectangles with their ports.
  const Rect& sbnd = src->Bounds();
  const Rect& dbnd = dst->Bounds();
  // The smaller extent wins on each axis: 10 by 10 onto 6 by 20 moves 6 by 10 pixels.
  SInt32 w = std::min(s.right - s.left, d.right - d.left),
         h = std::min(s.bottom - s.top, d.bottom - d.top);
  StPxlReader<UInt8> reader(src);
  StPxlAccess<UInt8> writer(dst, kLockWrite);
  for (SInt32 y = 0; y < h; ++y) {
    SInt32 sv = s.top + y, dv = d.top + y;
    // Pixels outside either port are skipped one by one instead of the rectangles being clipped,
    // which keeps the rest paired as asked.
    if (sv < sbnd.top || sv >= sbnd.bottom || dv < dbnd.top || dv >= dbnd.bottom) continue;
    const UInt8* sr = reader.Row(sv);
    UInt8* dr = writer.Row(dv);
    for (SInt32 x = 0; x < w; ++x) {
      SInt32 sh = s.left + x, dh = d.left + x;
      if (sh < sbnd.left || sh >= sbnd.right || dh < dbnd.left || dh >= dbnd.right) continue;
      // Coordinates become byte positions relative to the left edge of the bounds. With bounds
      // starting at 10, red of a BGRA pixel at 12 is byte (12 - 10) * 4 + 2 = 10.
      UInt32 sv8 = sr[(sh - sbnd.left) * sb + so];
      UInt8& dp = dr[(dh - dbnd.left) * db + doff];
      switch (mode) {
        case kChannelCopy:
          dp = UInt8(sv8);
          break;
        case kChannelMax:
          dp = UInt8(std::max<UInt32>(dp, sv8));
          break;
        case kChannelInvert:
          dp = UInt8(255 - sv8);
          break;
        case kChannelScaleByInverse:
          // A source of 255 clears the destination and 0 keeps it; with 51, a destination of 200
          // becomes 200 * 204 / 255 = 160.
          dp = UInt8(Div255(UInt32(dp) * (255 - sv8)));
          break;
        default:
          // The mode is examined per pixel, so an unknown one throws at the first pixel inside
          // both ports, before any byte is written.
          ThrowLException(kGenericError, "channel copy mode {} unknown", mode);
      }
    }
  }
}

void CopyChannelFrom(const GrPortPtr& src, const GrPortPtr& dst, SInt32 channel) {
  CopyPortChannel(src, dst, channel, 0, kChannelCopy);
}
void CopyChannelTo(const GrPortPtr& src, const GrPortPtr& dst, SInt32 channel) {
  CopyPortChannel(src, dst, 0, channel, kChannelCopy);
}
void MaxIntoChannel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 channel) {
  CopyPortChannel(src, dst, 0, channel, kChannelMax);
}
void CopyChannel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 srcChannel, SInt32 dstChannel) {
  // Grey ports store 255 minus the level, so the value is inverted as soon as either side is
  // 8-bit: alpha 255 lands as 0.
  bool grey = src->GetPixelDepth() == 8 || dst->GetPixelDepth() == 8;
  CopyPortChannel(src, dst, srcChannel, dstChannel, grey ? kChannelInvert : kChannelCopy);
}

GrPortPtr NewGreyPortFromChannel(const GrPortPtr& port, SInt32 channel) {
  GrPortPtr grey;
  GraphicPort::NewOffscreen(grey, port->Bounds(), kPixelFormatGrey, 0, 1);
  CopyPortChannel(port, grey, channel, 0, kChannelInvert);
  return grey;
}

// Here the channel is given as a raw byte offset, without the port's channel table, and the byte
// is stored uninverted. S and D must have the same size, since the extent is taken from S alone,
// and both ports need bounds that start at 0, 0.
void CopyChannelToGreyRect(const GrPortPtr& src, const GrPortPtr& dst, const Rect& S, const Rect& D,
                           SInt32 byteOffset) {
  if (src->GetPixelDepth() != 32 || dst->GetPixelDepth() != 8)
    ThrowLException(kGenericError,
                    "channel to grey: {}-bit source to {}-bit destination, 32 to 8 allowed",
                    src->GetPixelDepth(), dst->GetPixelDepth());
  if (byteOffset < 0 || byteOffset > 3)
    ThrowLException(kGenericError, "channel to grey: byte offset {}, 0 to 3 allowed", byteOffset);
  StPxlReader<UInt8> reader(src);
  StPxlAccess<UInt8> writer(dst, kLockWrite);
  const Rect& sb = src->Bounds();
  const Rect& db = dst->Bounds();
  auto outside = [](const Rect& r, const Rect& b) {
    return r.right < 0 || r.left > b.right || r.bottom < 0 || r.top > b.bottom;
  };
  if (outside(S, sb) || outside(D, db)) return;
  // Each margin is the largest overhang of either rectangle and is cut from both, so pixels stay
  // paired. With S.left = -5 and D.left = 3, five columns go: reading starts at 0 and writing at
  // 8.
  SInt32 left = std::max({0, -S.left, -D.left});
  SInt32 top = std::max({0, -S.top, -D.top});
  SInt32 right = std::max({0, S.right - sb.right, D.right - db.right});
  SInt32 bottom = std::max({0, S.bottom - sb.bottom, D.bottom - db.bottom});
  // Rectangles that merely touch a port's edge pass the test above; they end up with an extent of
  // 0 or less, and the loops do not run.
  SInt32 width = (S.right - S.left) - left - right, height = (S.bottom - S.top) - top - bottom;
  for (SInt32 y = 0; y < height; ++y) {
    const UInt8* sr = reader.Row(S.top + top + y);
    UInt8* dr = writer.Row(D.top + top + y);
    for (SInt32 x = 0; x < width; ++x)
      dr[D.left + left + x] = sr[4 * (S.left + left + x) + byteOffset];
  }
}

void DrawPictureResource(PicHandle picture, const GrPortPtr& port) {
  if (port.IsEmpty()) ThrowLException(kAssertFailedError);
  // The handle's state is saved and put back instead of simply unlocking, so a picture the caller
  // had already locked stays locked.
  SInt8 state = HGetState(reinterpret_cast<Handle>(picture));
  HLock(reinterpret_cast<Handle>(picture));
  EraseGrPort(port);
  port->DrawPicture(picture, port->Bounds());
  HSetState(reinterpret_cast<Handle>(picture), state);
}

void DrawPictureInGrPort(PicHandle picture, const GrPortPtr& port, const Rect* rect) {
  // Declared outside the branch because rect may point to it until the drawing call.
  Rect frame;
  if (rect == nullptr) {
    // Without a rectangle the picture is drawn at its own frame, taken as port coordinates.
    // Nothing is erased first.
    if (GetPictureFrame(picture, &frame) != noErr) ThrowLException(paramErr);
    rect = &frame;
  }
  port->DrawPicture(picture, *rect);
}

namespace {

Rect AtOrigin(const Rect& r) {
  return Rect{0, 0, SInt16(SInt32(r.bottom) - r.top), SInt16(SInt32(r.right) - r.left)};
}

void DrawPictureFile(PicHandle picture, const PictureImportInfo* record, const GrPortPtr& port) {
  // All three conditions must hold for the direct path; a single deviation, such as a working
  // depth of 16, sends the picture through the intermediate port.
  if (record == nullptr ||
      (record->scalePercent == 100 && record->workingDepth == 32 && !record->useSourceRect)) {
    if (port.IsEmpty()) ThrowLException(kAssertFailedError);
    EraseGrPort(port);
    port->DrawPicture(picture, port->Bounds());
    return;
  }
  // Drawn at the footage's own depth first, so that the port gets what the footage holds.
  const Rect frame = AtOrigin(record->bounds);
  // Only the size of the source rectangle is kept: top 10, left 20, bottom 110, right 220 becomes
  // 0, 0, 100, 200.
  const Rect target = AtOrigin(record->sourceBounds);
  SInt16 colorTable = 0;
  // Depth 8 gives table 40 for grey and 72 for colour. From 16 bits up the ID stays 0, as such
  // pixels hold their colour directly.
  if (record->depth < 16) colorTable = SInt16(record->depth + (record->grey ? 32 : 64));
  GrPortPtr footage;
  GraphicPort::NewOffscreen(footage, frame, PixelFormatForDepth(record->depth, !record->grey),
                            colorTable, 1);
  footage->DrawPicture(picture, frame);
  // The port is not erased on this path, so pixels outside the target keep their content. An empty
  // source rectangle makes the target empty, and nothing is copied at all.
  CopyGrPortRect(footage, port, record->useSourceRect ? record->sourceBounds : frame, target);
}

}  // namespace

OSErr ReadPictureFileIntoPort(const FSSpec& file, const PictureImportInfo* record,
                              const GrPortPtr& port) {
  SInt16 ref = 0;
  OSErr err = FSpOpenDF(&file, fsRdPerm, &ref);
  if (err != noErr) return err;
  SInt32 length = 0;
  err = GetEOF(ref, &length);
  // Guarantees that the byte count computed below is positive and covers at least a Picture
  // record.
  if (err == noErr && length < SInt32(kPictFileHeaderSize) + SInt32(sizeof(Picture)))
    err = pictInfoBadErr;
  if (err == noErr) err = SetFPos(ref, fsFromStart, SInt32(kPictFileHeaderSize));
  if (err != noErr) {
    ReportOSErr(err);
    FSClose(ref);
    return err;
  }
  SInt32 count = length - SInt32(kPictFileHeaderSize);
  Handle h = NewHandle(count);
  if (h == nullptr) {
    FSClose(ref);
    ThrowLException(kNilPointerError);
  }
  // Locked because the read gets the bare pointer, which would go stale if the block moved.
  HLock(h);
  err = FSRead(ref, &count, *h);
  // Closed before the error is looked at, so success and failure both release the file; the
  // drawing needs only the memory block.
  FSClose(ref);
  if (err != noErr) {
    DisposeHandle(h);
    return err;
  }
  try {
    DrawPictureFile(reinterpret_cast<PicHandle>(h), record, port);
  } catch (...) {
    // Drawing can throw, for example for a depth that has no pixel format, so the block is freed
    // before the exception travels on.
    DisposeHandle(h);
    throw;
  }
  DisposeHandle(h);
  return noErr;
}

void DrawLabelText(const GrPortPtr& port, Point pt, ConstStr255Param text, SInt16 font, SInt16 size,
                   const RGBColor& color) {
  port->TextFont(font);
  port->TextSize(size);
  port->RGBForeColor(color);
  // Font and size must be set before this, as the measured width depends on them.
  SInt32 w = port->StringWidth(text);
  SInt32 pad = 2 * (size + 3);
  // The right edge depends only on the point and the size, so longer text grows to the left. Size
  // 9, a point at h 100, v 50 and a width of 30 give pad 24 and a box from 94 to 124 across and 38
  // to 50 down.
  Rect box = {SInt16(pt.v - (size + 3)), SInt16(pt.h + pad - w), pt.v, SInt16(pt.h + pad)};
  port->DrawTextInBox(text, box, GraphicPort::kAlignRight, true);
  port->RGBForeColor(kBlackColor);
}

void DrawFrameNumber(const GrPortPtr& port, const Point* pt, SInt32 number, SInt16 font,
                     SInt16 size, const RGBColor& color) {
  if (pt == nullptr) ThrowLException(kNilPointerError);
  char text[16];
  // The longest 32-bit number, -2147483648, has 11 characters, so the buffer always holds the
  // whole text.
  int n = std::snprintf(text, sizeof text, "%ld", long(number));
  Str255 label;
  // Builds a Pascal string, length byte first and no terminator: 125 becomes 3, '1', '2', '5'.
  label[0] = UInt8(n);
  std::memcpy(label + 1, text, size_t(n));
  DrawLabelText(port, *pt, label, font, size, color);
}

void ClearBytes(void* buffer, SInt32 count) {
  // The test also keeps a negative count from turning into a huge size_t.
  if (count > 0) std::memset(buffer, 0, size_t(count));
}

// The source comes first, the reverse of memcpy's order.
void CopyBytes(const void* src, void* dst, SInt32 count) { BlockMove(src, dst, count); }
