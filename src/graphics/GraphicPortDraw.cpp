// The drawing operations of a port: each makes the port current for its Toolbox call (locking the
// pixels, for writing when it draws) and restores the previous port and device.
#include "graphics/GraphicPort.h"

#include <algorithm>
#include <cstdio>

#include "graphics/GraphicPort.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/SystemColors.h"

namespace {

// Runs f with the port current; a write lock counts the call as a change of the pixels.
template <typename F>
void InPort(GraphicPort* port, SInt32 mode, F f) {
  // The handle counts as a holder, so the port cannot delete itself while f runs, even if f
  // releases the last other handle.
  GrPortPtr self(port);
  // Declared after self and therefore destroyed first: the previous port and device come back
  // while this port is still held, also when f throws.
  StPortChange change(self, mode);
  f();
}

}  // namespace

// Colours, pen and font belong to the port, not to its pixels, so their setters take a read lock.
// The change count stays put and a current disk copy remains current.
void GraphicPort::RGBForeColor(const RGBColor& color) {
  InPort(this, kLockRead, [&] { ::RGBForeColor(&color); });
}
void GraphicPort::RGBBackColor(const RGBColor& color) {
  InPort(this, kLockRead, [&] { ::RGBBackColor(&color); });
}
void GraphicPort::GetForeColor(RGBColor* color) {
  InPort(this, kLockRead, [&] { ::GetForeColor(color); });
}
void GraphicPort::GetBackColor(RGBColor* color) {
  InPort(this, kLockRead, [&] { ::GetBackColor(color); });
}
void GraphicPort::OpColor(const RGBColor& color) {
  InPort(this, kLockRead, [&] { ::OpColor(&color); });
}

void GraphicPort::PenSize(UInt32 size) {
  if (size == 0) ThrowLException(kGenericError, "graphic port: pen size 0, above 0 allowed");
  InPort(this, kLockRead, [&] { ::PenSize(SInt16(size), SInt16(size)); });
  // Stored only once the Toolbox call has returned, so a throw while locking leaves the cached
  // width equal to the real pen's.
  mPenWidth = SInt32(size);
}

void GraphicPort::PenMode(SInt32 xorFlag) {
  SInt16 mode = PenModeForXorFlag(xorFlag);
  InPort(this, kLockRead, [&] { ::PenMode(mode); });
  // StrokeRect and InvertRegionOnScreen compare this cached flag with 1 to choose their xor path,
  // so a pen mode set behind the port's back would mislead them.
  mXorFlag = xorFlag;
}

void GraphicPort::PenPat(const Pattern& pattern) {
  InPort(this, kLockRead, [&] { ::PenPat(&pattern); });
}

// Goes through the three methods so that the cached pen width and xor flag follow. The size comes
// first: a size of 0 throws before anything has changed.
void GraphicPort::SetPenState(SInt32 xorFlag, const Pattern& pattern, UInt32 size) {
  PenSize(size);
  PenMode(xorFlag);
  PenPat(pattern);
}

void GraphicPort::PenNormal() {
  Pattern black;
  SetPenState(0, *GetQDGlobalsBlack(&black), 1);
}

void GraphicPort::SetOrigin(SInt16 h, SInt16 v) {
  // A paged-out port has no world record, so it throws here and is not paged in.
  if (mWorldRecord == nullptr || mColorPort == nullptr) ThrowLException(kNilPointerError);
  InPort(this, kLockRead, [&] { ::SetOrigin(h, v); });
  // The Toolbox shifts the whole port rectangle, and the cached bounds must follow it. Bounds 0 to
  // 100 across become 10 to 110 after SetOrigin(10, 0).
  mBounds = mColorPort->portRect;
}

void GraphicPort::SetBounds(const Rect& r) {
  if (mWorldRecord == nullptr || mColorPort == nullptr) ThrowLException(kNilPointerError);
  const Rect world = (**GetGWorldPixMap(mColorPort)).bounds;
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int worldWidth = world.right - world.left, worldHeight = world.bottom - world.top;
  if (width != worldWidth || height != worldHeight) {
    // A Pascal string: length in byte 0, text from byte 1. The 255 bytes offered to snprintf hold
    // 254 characters and a terminator. As snprintf returns the length before truncation, or a
    // negative value on error, the result is clamped to 0 to 254.
    Str255 message;
    const int length = std::snprintf(reinterpret_cast<char*>(message + 1), 255,
                                     "graphic port: bounds %d by %d, the pixel map is %d by %d",
                                     width, height, worldWidth, worldHeight);
    message[0] = UInt8(std::clamp(length, 0, 254));
    throw LException(paramErr, message);
  }
  // The sizes are equal by now, so moving the top left corner brings all four edges to r.
  SetOrigin(r.left, r.top);
}

void GraphicPort::GetPen(Point* pt) {
  InPort(this, kLockRead, [&] { ::GetPen(pt); });
}
void GraphicPort::MoveTo(SInt16 h, SInt16 v) {
  InPort(this, kLockRead, [&] { ::MoveTo(h, v); });
}
void GraphicPort::Move(SInt16 dh, SInt16 dv) {
  InPort(this, kLockRead, [&] { ::Move(dh, dv); });
}
// Drawing takes a write lock, which raises the change count above the disk mark; without it,
// paging out could keep an outdated disk copy.
void GraphicPort::LineTo(SInt16 h, SInt16 v) {
  InPort(this, kLockWrite, [&] { ::MacLineTo(h, v); });
}
void GraphicPort::Line(SInt16 dh, SInt16 dv) {
  InPort(this, kLockWrite, [&] { ::Line(dh, dv); });
}
void GraphicPort::EraseRect(const Rect& r) {
  InPort(this, kLockWrite, [&] { ::EraseRect(&r); });
}
void GraphicPort::InvertRect(const Rect& r) {
  InPort(this, kLockWrite, [&] { ::MacInvertRect(&r); });
}
void GraphicPort::FillRect(const Rect& r, const Pattern& pattern) {
  InPort(this, kLockWrite, [&] { ::MacFillRect(&r, &pattern); });
}

void GraphicPort::StrokeRect(const Rect& r) {
  InPort(this, kLockWrite, [&] {
    if (mXorFlag != 1) {
      ::MacFrameRect(&r);
      return;
    }
    // An xor frame becomes the focus rectangle of the Windows layer's current DC: itself an xor,
    // so drawing it twice removes it as the frame would.
    NativePortBridge& bridge = GetNativePortBridge();
    void* dc = bridge.GetDrawingDC();
    if (dc == nullptr) return;
    Rect port = mColorPort ? mColorPort->portRect : mBounds;
    // The device context counts from the port's top left corner, so the origin is subtracted: with
    // portRect.left at -10, a left edge of 30 becomes 40.
    bridge.DrawFocusRect(dc, r.left - port.left, r.top - port.top, r.right - port.left,
                         r.bottom - port.top);
  });
}

void GraphicPort::PaintRect(const Rect& r) {
  InPort(this, kLockWrite, [&] {
    // Only window ports go through the bridge; offscreen and one-bit ports are painted by the
    // Toolbox.
    if (mColorPort == nullptr || !::IsWindowPort(mColorPort)) {
      ::PaintRect(&r);
      return;
    }
    NativePortBridge& bridge = GetNativePortBridge();
    void* dc = bridge.GetDrawingDC();
    if (dc == nullptr) return;
    RGBColor fore;
    ::GetForeColor(&fore);
    const Rect& port = mColorPort->portRect;
    // Right and bottom go out one larger: with the origin at 0, 10 to 20 is passed as 10 to 21.
    // GDI's Rectangle leaves out its right and bottom edges and is one pixel smaller again under a
    // null pen, which then fills 10 to 19.
    bridge.PaintSolidRect(dc, fore, r.left - port.left, r.top - port.top, r.right - port.left + 1,
                          r.bottom - port.top + 1);
  });
}

void GraphicPort::StrokeOval(const Rect& r) {
  InPort(this, kLockWrite, [&] { ::FrameOval(&r); });
}
void GraphicPort::PaintOval(const Rect& r) {
  InPort(this, kLockWrite, [&] { ::PaintOval(&r); });
}
void GraphicPort::InvertOval(const Rect& r) {
  InPort(this, kLockWrite, [&] { ::InvertOval(&r); });
}
void GraphicPort::StrokeRoundRect(const Rect& r, SInt16 d) {
  InPort(this, kLockWrite, [&] { ::FrameRoundRect(&r, d, d); });
}
void GraphicPort::PaintRoundRect(const Rect& r, SInt16 d) {
  InPort(this, kLockWrite, [&] { ::PaintRoundRect(&r, d, d); });
}
void GraphicPort::InvertRoundRect(const Rect& r, SInt16 d) {
  InPort(this, kLockWrite, [&] { ::InvertRoundRect(&r, d, d); });
}
void GraphicPort::PaintRgn(RgnHandle rgn) {
  InPort(this, kLockWrite, [&] { ::MacPaintRgn(rgn); });
}
void GraphicPort::EraseRgn(RgnHandle rgn) {
  InPort(this, kLockWrite, [&] { ::EraseRgn(rgn); });
}
void GraphicPort::FillRgn(RgnHandle rgn, const Pattern& pattern) {
  InPort(this, kLockWrite, [&] { ::MacFillRgn(rgn, &pattern); });
}
// Line and frame calls between OpenRgn and CloseRgn go into the region being collected, yet they
// still take their write locks and count as changes.
void GraphicPort::OpenRgn() {
  InPort(this, kLockRead, [&] { ::OpenRgn(); });
}

void GraphicPort::CloseRgn(RgnHandle& rgn) {
  // The caller allocates the region beforehand; CloseRgn fills it and does not create one.
  if (rgn == nullptr) ThrowLException(kNilPointerError);
  InPort(this, kLockRead, [&] { ::CloseRgn(rgn); });
}

void GraphicPort::TextFont(SInt16 font) {
  InPort(this, kLockRead, [&] { ::TextFont(font); });
}
void GraphicPort::TextFace(Style face) {
  InPort(this, kLockRead, [&] { ::TextFace(face); });
}
void GraphicPort::TextSize(SInt16 size) {
  InPort(this, kLockRead, [&] { ::TextSize(size); });
}

void GraphicPort::TextMode(CopyMode mode) {
  SInt16 qdMode = CopyModeToQDMode(mode);
  InPort(this, kLockRead, [&] { ::TextMode(qdMode); });
}

void GraphicPort::SetTextStyle(SInt16 size, Style face, SInt16 font) {
  // One block for all three settings, so the port is locked and switched once.
  InPort(this, kLockRead, [&] {
    ::TextFont(font);
    ::TextFace(face);
    ::TextSize(size);
  });
}

SInt32 GraphicPort::StringWidth(ConstStr255Param text) {
  SInt32 width = 0;
  // The width depends on the font, face and size of the current port, hence the switch for a mere
  // measurement.
  InPort(this, kLockRead, [&] { width = ::StringWidth(text); });
  return width;
}

void GraphicPort::DrawString(ConstStr255Param text) {
  InPort(this, kLockWrite, [&] { ::DrawString(text); });
}

void GraphicPort::DrawTextInBox(ConstStr255Param text, const Rect& box, SInt32 alignment,
                                bool singleLine) {
  if (!singleLine) {
    SInt16 just;
    switch (alignment) {
      case kAlignLeft:
        just = teFlushDefault;
        break;
      case kAlignRight:
        just = teFlushRight;
        break;
      case kAlignCenter:
        just = teCenter;
        break;
      default:
        ThrowLException(kGenericError, "graphic port: text alignment {}, {} to {} allowed",
                        alignment, int(kAlignLeft), int(kAlignCenter));
    }
    InPort(this, kLockWrite, [&] { TETextBox(text + 1, text[0], &box, just); });
    return;
  }
  // Checked up front because the position formula below would centre any unknown value.
  if (alignment < kAlignLeft || alignment > kAlignCenter)
    ThrowLException(kGenericError, "graphic port: text alignment {}, {} to {} allowed", alignment,
                    int(kAlignLeft), int(kAlignCenter));
  SInt32 w = StringWidth(text);
  InPort(this, kLockWrite, [&] {
    RgnHandle saved = NewRgn();
    // Thrown before the clip is touched, so there is nothing to restore.
    if (saved == nullptr) ThrowLException(kNilPointerError);
    GetClip(saved);
    ClipRect(&box);
    FontInfo info;
    // With a box from 0 to 40, ascent 12, descent 4 and leading 2, the baseline is (58 >> 1) - 1 -
    // 4 = 24. The glyphs then span 12 to 28, centred on 20.
    GetFontInfo(&info);
    // Centre the line (ascent + descent + leading high) vertically in the box.
    SInt32 y = ((SInt32(box.top) + box.bottom + info.ascent + info.descent + info.leading) >> 1) -
               (info.leading >> 1) - info.descent;
    // For a box from 10 to 110 and a width of 40, x is 10, 70 or 40 for left, right or centre.
    // Text wider than the box may start left of it, and the clip cuts it off.
    SInt32 x = alignment == kAlignLeft    ? box.left
               : alignment == kAlignRight ? box.right - w
                                          : (SInt32(box.left) + box.right - w) >> 1;
    ::MoveTo(SInt16(x), SInt16(y));
    ::DrawString(text);
    // SetClip copies the region, so the saved one can be disposed of right after.
    SetClip(saved);
    DisposeRgn(saved);
  });
}

void GraphicPort::BitMapToRegion(RgnHandle rgn) {
  if (rgn == nullptr) ThrowLException(kNilPointerError);
  GrPortPtr self(this);
  // The pixels are only read and nothing is drawn, so a lock is enough and the current port stays
  // as it is.
  StLockPxls lock(self, kLockRead, kLockWait);
  OSErr err = ::BitMapToRegion(rgn, GetBitMapForCopyBits());
  if (err != noErr) ThrowLException(err);
}

const BitMap* GraphicPort::GetBitMapForCopyBits() const {
  if (mOneBitPort) return GetPortBitMapForCopyBits(mOneBitPort);
  if (mColorPort == nullptr) ThrowLException(kNilPointerError);
  return GetPortBitMapForCopyBits(mColorPort);
}

RGBColor RGBColor::FromSelector(SInt32 selector) {
  if (selector == 1) {
    RGBColor color;
    GetUIColor(0, color);
    return color;
  }
  // Any selector other than 1 gives full red; channels run from 0 to 65535.
  return RGBColor{65535, 0, 0};
}
