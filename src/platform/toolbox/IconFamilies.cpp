/*
 * Draws icons from 8-bit colour and 1-bit resources into the current port, and measures them from
 * their 1-bit rows. A family comes either from a loaded record or straight from a resource ID;
 * both ways pick the 16 or 32 pixel size, check the data lengths and end in PlotIconData. That
 * routine turns palette indexes into 32-bit pixels off screen, then copies them through the mask
 * into a square placed by IconSquare. The palette is built on first use and shared by later plots.
 * Colour icons with their own format go directly to the Toolbox calls.
 */
#include "platform/toolbox/IconFamilies.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

namespace {

int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

// One short side is enough: a 16 by 40 rectangle takes the small icon.
bool SmallFor(const Rect& r) { return Width(r) <= 16 || Height(r) <= 16; }

// Bytes of a resource, when it holds at least `need` of them.
const UInt8* Bytes(Handle h, Size need) {
  // A resource that is absent, purged or too short gives null, so callers can read `need` bytes
  // without further checks.
  if (h == nullptr || *h == nullptr || GetHandleSize(h) < need) return nullptr;
  return reinterpret_cast<const UInt8*>(*h);
}

}  // namespace

// Returns one shared table, so callers must not dispose of it. If the allocation fails, the
// pointer stays null and the next call tries again.
CTabHandle IconSystemColorTable() {
  static CTabHandle table = nullptr;
  if (table != nullptr) return table;
  std::vector<RGBColor> c;
  const UInt16 cube[6] = {255, 204, 153, 102, 51, 0};
  // The cube runs from white at index 0 and leaves out black, giving 215 entries. Four ramps of 10
  // and the final black bring the total to 256, with black at index 255. Icon bytes are indexes
  // into this order, so it must not change.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        if (!(r == 5 && g == 5 && b == 5))
          c.push_back(
              RGBColor{UInt16(cube[r] * 257), UInt16(cube[g] * 257), UInt16(cube[b] * 257)});
  const UInt16 ramp[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
  for (int channel = 0; channel < 4; ++channel) {
    for (UInt16 level : ramp) {
      // Multiplying by 257 spreads 8 bits over 16: 238 (0xEE) becomes 0xEEEE.
      UInt16 v = UInt16(level * 257);
      if (channel == 0) c.push_back(RGBColor{v, 0, 0});
      if (channel == 1) c.push_back(RGBColor{0, v, 0});
      if (channel == 2) c.push_back(RGBColor{0, 0, v});
      if (channel == 3) c.push_back(RGBColor{v, v, v});
    }
  }
  c.push_back(RGBColor{0, 0, 0});
  table = reinterpret_cast<CTabHandle>(NewHandleClear(ColorTableHandleSize(SInt32(c.size()))));
  if (table == nullptr) return nullptr;
  CTabPtr t = *table;
  t->ctSeed = 0x1C8;
  t->ctFlags = 0;
  // ctSize holds the last index, not the count: 255 here.
  t->ctSize = SInt16(c.size() - 1);
  ColorSpec* specs = t->ctTable;
  for (size_t i = 0; i < c.size(); ++i) {
    specs[i].value = SInt16(i);
    specs[i].rgb = c[i];
  }
  // The entries were written directly, so this announcement has to follow the last of them.
  CTabChanged(table);
  return table;
}

// A missing resource leaves its handle null and still returns noErr; the plotting code copes with
// the gap. Only a failed allocation returns an error, with *out null.
OSErr LoadIconFamily(IconFamily** out, SInt16 resID) {
  *out = new (std::nothrow) IconFamily;
  if (*out == nullptr) return 1;
  (*out)->large8 = GetResource(FourCC("icl8"), resID);
  (*out)->large1 = GetResource(FourCC("ICN#"), resID);
  (*out)->small8 = GetResource(FourCC("ics8"), resID);
  (*out)->small1 = GetResource(FourCC("ics#"), resID);
  return noErr;
}

void DisposeIconFamily(IconFamily* family) { delete family; }

// Alignment 0 keeps the top left corner; otherwise bit 1 centres vertically and bit 4
// horizontally. The icon is never scaled: for a 32 pixel icon, a height of 40 moves the top down
// by 4, and a height of 20 moves it up by 6.
Rect IconSquare(const Rect& r, SInt16 alignment, bool small) {
  int s = small ? 16 : 32;
  int top = 0, left = 0;
  if (alignment == 0) {
    top = r.top;
    left = r.left;
  } else {
    if (alignment & 1) top = r.top - (s - Height(r)) / 2;
    if (alignment & 4) left = r.left - (s - Width(r)) / 2;
  }
  return Rect{SInt16(top), SInt16(left), SInt16(top + s), SInt16(left + s)};
}

void PlotIconData(const Rect& r, SInt16 alignment, SInt16 transform, const UInt8* colorData,
                  const UInt8* maskData, bool small) {
  const int s = small ? 16 : 32;
  Rect square = IconSquare(r, alignment, small);
  if (colorData == nullptr) return;
  CTabHandle palette = IconSystemColorTable();
  if (palette == nullptr) return;
  CGrafPtr target;
  GDHandle device;
  GetGWorld(&target, &device);
  Rect bounds{0, 0, SInt16(s), SInt16(s)};
  // The indexed world draws from this copy rather than owning pixels, so the vector must outlive
  // it.
  std::vector<UInt8> pixels(colorData, colorData + size_t(s) * size_t(s));
  GWorldPtr indexed = nullptr, icon = nullptr;
  if (NewGWorldFromPtr(&indexed, k8IndexedPixelFormat, &bounds, palette, nullptr, 0,
                       reinterpret_cast<Ptr>(pixels.data()), s) != noErr ||
      QTNewGWorld(&icon, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0) != noErr) {
    if (indexed) DisposeGWorld(indexed);
    SetGWorld(target, device);
    return;
  }
  SetGWorld(icon, nullptr);
  CopyBits(GetPortBitMapForCopyBits(indexed), GetPortBitMapForCopyBits(icon), &bounds, &bounds,
           srcCopy, nullptr);
  if (transform & 1) {
    // Half icon, half flat grey 43690: (c + 0xAA) / 2 per 8-bit channel.
    PixMapHandle pm = GetGWorldPixMap(icon);
    UInt32 rowBytes = QTGetPixMapHandleRowBytes(pm);
    for (int v = 0; v < s; ++v) {
      UInt8* row = reinterpret_cast<UInt8*>((**pm).baseAddr) + size_t(v) * rowBytes;
      // Byte 3 of each BGRA pixel is alpha and stays as it is. A channel of 255 becomes 212, and 0
      // becomes 85.
      for (int h = 0; h < s * 4; ++h)
        if ((h & 3) != 3) row[h] = UInt8((row[h] + 0xAA) / 2);
    }
  }
  SetGWorld(target, device);
  bool whole = maskData == nullptr;
  if (!whole) {
    // A mask with every bit set hides nothing, so it is treated like no mask and a plain copy
    // suffices.
    whole = true;
    for (int i = 0; i < s * s / 8; ++i) whole = whole && maskData[i] == 0xFF;
  }
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  // CopyBits tints its result with the port's colours, so black on white is set for the copy and
  // the caller's colours are put back afterwards.
  RGBColor black{0, 0, 0}, white{65535, 65535, 65535};
  RGBForeColor(&black);
  RGBBackColor(&white);
  const BitMap* dst = GetPortBitMapForCopyBits(target);
  if (whole) {
    CopyBits(GetPortBitMapForCopyBits(icon), dst, &bounds, &square, srcCopy, nullptr);
  } else {
    BitMap mask;
    mask.baseAddr = reinterpret_cast<Ptr>(const_cast<UInt8*>(maskData));
    mask.rowBytes = SInt16(s / 8);
    mask.bounds = bounds;
    CopyMask(GetPortBitMapForCopyBits(icon), &mask, dst, &bounds, &bounds, &square);
  }
  RGBForeColor(&fore);
  RGBBackColor(&back);
  DisposeGWorld(icon);
  DisposeGWorld(indexed);
}

OSErr PlotIconFamily(const Rect& r, SInt16 alignment, SInt16 transform, const IconFamily* family) {
  if (family == nullptr) return noErr;
  // Without small colour data the large icon is used, even in a small rectangle. Small data that
  // is present but too short draws nothing.
  bool small = SmallFor(r) && family->small8 != nullptr;
  Handle color = small ? family->small8 : family->large8;
  Handle bits = small ? family->small1 : family->large1;
  const int s = small ? 16 : 32;
  const UInt8* colorData = Bytes(color, s * s);
  // The 1-bit resource holds the icon, then its mask. At 32 pixels each half is 128 bytes, so the
  // mask starts at byte 128 of 256.
  const UInt8* oneBit = Bytes(bits, 2 * s * s / 8);
  PlotIconData(r, alignment, transform, colorData, oneBit ? oneBit + s * s / 8 : nullptr, small);
  return noErr;
}

void DrawIconFamily(const Rect& r, SInt16 alignment, SInt16 transform, SInt16 resID) {
  IconFamily family;
  family.small8 = GetResource(FourCC("ics8"), resID);
  bool small = SmallFor(r) && family.small8 != nullptr;
  if (small) {
    family.small1 = GetResource(FourCC("ics#"), resID);
  } else {
    family.small8 = nullptr;
    family.large8 = GetResource(FourCC("icl8"), resID);
    family.large1 = GetResource(FourCC("ICN#"), resID);
  }
  const int s = small ? 16 : 32;
  const UInt8* colorData = Bytes(small ? family.small8 : family.large8, s * s);
  const UInt8* oneBit = Bytes(small ? family.small1 : family.large1, 2 * s * s / 8);
  PlotIconData(r, alignment, transform, colorData, oneBit ? oneBit + s * s / 8 : nullptr, small);
}

// Width comes from the rightmost set pixel of the first row alone, height from the last row with a
// set pixel. A first row of FF F0 00 00 gives width 12. An empty first row leaves the width at 16,
// and wholly empty bits leave both at 16.
Rect OneBitIconExtent(const UInt8* bits, int side) {
  const int rowBytes = side / 8;
  auto rowEmpty = [&](int v) {
    for (int i = 0; i < rowBytes; ++i)
      if (bits[v * rowBytes + i]) return false;
    return true;
  };
  auto rowFull = [&](int v) {
    for (int i = 0; i < rowBytes; ++i)
      if (bits[v * rowBytes + i] != 0xFF) return false;
    return true;
  };
  if (rowFull(0) && !rowEmpty(side - 1)) return Rect{0, 0, SInt16(side), SInt16(side)};
  int width = 16;
  if (!rowEmpty(0)) {
    for (int h = side - 1; h >= 0; --h) {
      if (bits[h / 8] & (0x80 >> (h % 8))) {
        width = h + 1;
        break;
      }
    }
  }
  int height = 16;
  for (int v = side - 1; v >= 0; --v) {
    if (!rowEmpty(v)) {
      height = v + 1;
      break;
    }
  }
  return Rect{0, 0, SInt16(height), SInt16(width)};
}

// On entry *r chooses the size to try first; on return it holds the extent from origin 0, 0. It
// stays unchanged when neither resource is usable. Only the icon half is needed, hence 32 or 128
// bytes.
void GetIconFamilyBounds(Rect* r, SInt16 resID) {
  const UInt8* bits = nullptr;
  int side = 16;
  if (SmallFor(*r)) bits = Bytes(GetResource(FourCC("ics#"), resID), 32);
  if (bits == nullptr) {
    side = 32;
    bits = Bytes(GetResource(FourCC("ICN#"), resID), 128);
  }
  if (bits == nullptr) return;
  *r = OneBitIconExtent(bits, side);
}

// The transform is ignored: 0 is always passed on.
OSErr PlotColorIcon(const Rect& r, SInt16 alignment, SInt16 /*transform*/, CIconHandle icon) {
  return PlotCIconHandle(&r, alignment, 0, icon);
}

// Loads and disposes of the icon on each call; a missing one draws nothing.
void DrawColorIcon(SInt16 resID, const Rect& r) {
  CIconHandle icon = GetCIcon(resID);
  if (icon == nullptr) return;
  PlotCIcon(&r, icon);
  DisposeCIcon(icon);
}
