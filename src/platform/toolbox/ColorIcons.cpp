/*
 * Turns a big-endian 'cicn' record into one handle block of 32-bit pixels with an optional mask,
 * and draws that block into the current port. ParseColorIcon checks the sizes, walks the record's
 * variable parts in file order with Take, and allocates only when all of them fit. GetCIcon feeds
 * it from the resource file, and the caller frees the result with DisposeCIcon. PlotCIconHandle
 * places the icon through ColorIconDestination, wraps the pixels in an offscreen world without
 * copying them and lets CopyMask scale them through the mask.
 */
#include "platform/toolbox/ColorIcons.h"

#include <cstring>
#include <vector>

#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

namespace {

// The fixed part: the pixel map (50 bytes), the mask and icon bitmaps (14 each), the data handle.
// Then the mask rows, the icon rows, the colour table (seed, flags, count - 1, entries of value and
// red, green, blue) and the pixel rows.
constexpr size_t kHeaderSize = 82;
constexpr size_t kPixMapRowBytes = 4;  // bit 15 marks a pixel map; bits 0-13 the row bytes
constexpr size_t kPixMapBounds = 6;    // top, left, bottom, right
constexpr size_t kPixelSize = 32;      // bits per pixel
constexpr size_t kMaskRowBytes = 54;   // 0: no mask
constexpr size_t kMaskBounds = 56;
constexpr size_t kIconRowBytes = 68;  // the one-bit icon for black-and-white screens
constexpr size_t kIconBounds = 70;

struct Extent {
  int32_t width, height;
};
// Corners are signed, so they may be negative: top -8 and bottom 24 give a height of 32. The
// differences are taken in 32 bits, where even 32767 - (-32768) fits.
Extent ExtentAt(const UInt8* b) {
  const int32_t top = SInt16(ReadBE16(b)), left = SInt16(ReadBE16(b + 2));
  const int32_t bottom = SInt16(ReadBE16(b + 4)), right = SInt16(ReadBE16(b + 6));
  return {right - left, bottom - top};
}

// Takes count bytes at *offset, or false when fewer are left.
bool Take(size_t size, size_t* offset, uint64_t count, size_t* start) {
  // Comparing with what is left, not adding to the offset, keeps a huge count from wrapping. It
  // relies on *offset <= size, which holds from the header check on and after each call.
  if (count > size - *offset) return false;
  *start = *offset;
  *offset += size_t(count);
  return true;
}

UInt8* PixelsOf(CIconHandle icon) { return reinterpret_cast<UInt8*>(*icon) + sizeof(CIcon); }

}  // namespace

OSErr ParseColorIcon(const void* bytes, size_t size, CIconHandle* out) {
  if (out == nullptr) return paramErr;
  *out = nullptr;
  if (bytes == nullptr || size < kHeaderSize) return cResErr;
  const auto* b = static_cast<const UInt8*>(bytes);
  const Extent e = ExtentAt(b + kPixMapBounds);
  if (e.width <= 0 || e.height <= 0 || e.width > kMaxColorIconSide || e.height > kMaxColorIconSide)
    return cResErr;
  const UInt16 pixelSize = ReadBE16(b + kPixelSize);
  if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8) return cResErr;
  const uint32_t pixelRowBytes = ReadBE16(b + kPixMapRowBytes) & 0x3FFFu;
  // A row must hold all its pixels: 33 pixels of 4 bits are 132 bits, so 16 row bytes (128 bits)
  // are refused and 17 pass.
  if (uint64_t(pixelRowBytes) * 8 < uint64_t(e.width) * pixelSize) return cResErr;

  // The mask: none when its row bytes are 0, else exactly the pixel map's size.
  const UInt16 maskRowBytes = ReadBE16(b + kMaskRowBytes);
  if (maskRowBytes & 0xC000) return cResErr;
  const Extent me = ExtentAt(b + kMaskBounds);
  const bool hasMask = maskRowBytes != 0;
  if (hasMask && (me.width != e.width || me.height != e.height ||
                  uint32_t(maskRowBytes) * 8 < uint32_t(e.width)))
    return cResErr;
  // The one-bit icon is skipped, but its rows must be there.
  const UInt16 iconRowBytes = ReadBE16(b + kIconRowBytes);
  if (iconRowBytes & 0xC000) return cResErr;
  const Extent ie = ExtentAt(b + kIconBounds);
  if (ie.height < 0 || ie.width < 0) return cResErr;

  size_t offset = kHeaderSize, maskAt = 0, iconAt = 0, tableAt = 0, pixelsAt = 0;
  if (!Take(size, &offset, hasMask ? uint64_t(maskRowBytes) * uint64_t(e.height) : 0, &maskAt))
    return cResErr;
  if (!Take(size, &offset, uint64_t(iconRowBytes) * uint64_t(ie.height), &iconAt)) return cResErr;
  if (!Take(size, &offset, 8, &tableAt)) return cResErr;
  const UInt16 tableFlags = ReadBE16(b + tableAt + 4);
  // The record stores the count less one: 15 means 16 entries, and 0xFFFF reads as -1, an empty
  // table.
  const int32_t entries = int32_t(SInt16(ReadBE16(b + tableAt + 6))) + 1;
  const int32_t values = 1 << pixelSize;
  if (entries < 0 || entries > values) return cResErr;
  size_t entriesAt = 0;
  if (!Take(size, &offset, uint64_t(entries) * 8, &entriesAt)) return cResErr;
  if (!Take(size, &offset, uint64_t(pixelRowBytes) * uint64_t(e.height), &pixelsAt)) return cResErr;

  // Pixel value to 'BGRA'; values without an entry stay black.
  std::vector<uint32_t> colors(size_t(values), 0xFF000000u);
  for (int32_t i = 0; i < entries; ++i) {
    const UInt8* entry = b + entriesAt + size_t(i) * 8;
    const int32_t value = (tableFlags & 0x8000) ? i : int32_t(ReadBE16(entry));
    // A value too large for the depth would index past colors, so its entry is passed over. When a
    // value is listed twice, the later entry wins.
    if (value >= values) continue;
    // Channels are 16 bits wide and only their high bytes are kept: red 0x8000, green 0x4000, blue
    // 0 becomes 0xFF804000.
    colors[size_t(value)] =
        0xFF000000u | (uint32_t(entry[2]) << 16) | (uint32_t(entry[4]) << 8) | entry[6];
  }

  const size_t pixelBytes = size_t(e.width) * size_t(e.height) * 4;
  const size_t outMaskRowBytes = size_t(e.width + 7) / 8;
  const size_t maskBytes = hasMask ? outMaskRowBytes * size_t(e.height) : 0;
  Handle h = NewHandleClear(Size(sizeof(CIcon) + pixelBytes + maskBytes));
  if (h == nullptr) return memFullErr;
  auto icon = reinterpret_cast<CIconHandle>(h);
  (**icon).width = SInt16(e.width);
  (**icon).height = SInt16(e.height);
  (**icon).hasMask = hasMask ? 1 : 0;
  UInt8* pixels = PixelsOf(icon);
  const uint32_t mask = uint32_t(values - 1);
  for (int32_t v = 0; v < e.height; ++v) {
    const UInt8* row = b + pixelsAt + size_t(v) * pixelRowBytes;
    for (int32_t x = 0; x < e.width; ++x) {
      const uint32_t bit = uint32_t(x) * pixelSize;
      // Pixels are packed from the high bit down. With 4 bits, x = 2 starts at bit 8, so row[1] is
      // shifted by 8 - 4 - 0 = 4 and gives its high half; x = 3 is shifted by 0 and gives the low
      // half.
      const uint32_t value = (uint32_t(row[bit / 8]) >> (8 - pixelSize - bit % 8)) & mask;
      const uint32_t c = colors[value];
      UInt8* p = pixels + (size_t(v) * size_t(e.width) + size_t(x)) * 4;
      p[0] = UInt8(c);
      p[1] = UInt8(c >> 8);
      p[2] = UInt8(c >> 16);
      p[3] = UInt8(c >> 24);
    }
  }
  if (hasMask) {
    UInt8* outMask = pixels + pixelBytes;
    // Rows are packed afresh because the record's may be padded: 20 pixels take 3 bytes here even
    // if the source rows have 4. The row check above ensures that outMaskRowBytes never exceeds
    // maskRowBytes.
    for (int32_t v = 0; v < e.height; ++v)
      std::memcpy(outMask + size_t(v) * outMaskRowBytes, b + maskAt + size_t(v) * maskRowBytes,
                  outMaskRowBytes);
  }
  *out = icon;
  return noErr;
}

CIconHandle GetCIcon(SInt16 id) {
  Handle resource = GetResource('cicn', id);
  if (resource == nullptr || *resource == nullptr) return nullptr;
  CIconHandle icon = nullptr;
  // The error code can be dropped: ParseColorIcon leaves icon null whenever it fails.
  ParseColorIcon(*resource, size_t(GetHandleSize(resource)), &icon);
  return icon;
}

void DisposeCIcon(CIconHandle icon) {
  if (icon != nullptr) DisposeHandle(reinterpret_cast<Handle>(icon));
}

// For a 100 x 100 r at the origin and a 32 x 32 icon, alignment 5 centres both ways: (100 - 32) /
// 2 = 34, so the result spans 34 to 66.
Rect ColorIconDestination(const Rect& r, SInt16 alignment, const CIcon& icon) {
  if ((alignment & 0x0F) == kAlignNone) return r;
  const int32_t w = icon.width, h = icon.height;
  int32_t top = r.top, left = r.left;
  switch (alignment & 3) {
    case 1:
      top = r.top + (int32_t(r.bottom - r.top) - h) / 2;
      break;
    case 3:
      top = r.bottom - h;
      break;
    default:
      break;
  }
  switch ((alignment >> 2) & 3) {
    case 1:
      left = r.left + (int32_t(r.right - r.left) - w) / 2;
      break;
    case 3:
      left = r.right - w;
      break;
    default:
      break;
  }
  // Sums are made in 32 bits and pinned to the 16-bit range, so a far-off edge does not wrap to
  // the other side: 32760 + 32 becomes 32767.
  auto clamp = [](int32_t x) { return SInt16(x < -32768 ? -32768 : x > 32767 ? 32767 : x); };
  return Rect{clamp(top), clamp(left), clamp(top + h), clamp(left + w)};
}

OSErr PlotCIconHandle(const Rect* r, SInt16 alignment, SInt16 /*transform*/, CIconHandle icon) {
  if (r == nullptr || icon == nullptr || *icon == nullptr) return paramErr;
  const CIcon header = **icon;
  const Rect bounds{0, 0, header.height, header.width};
  const Rect destination = ColorIconDestination(*r, alignment, header);
  CGrafPtr target;
  GDHandle device;
  GetGWorld(&target, &device);
  // The world built below keeps a raw address into the block, so the block must not move until
  // that world is gone; both ways out from here unlock it.
  HLock(reinterpret_cast<Handle>(icon));
  UInt8* pixels = PixelsOf(icon);
  GWorldPtr world = nullptr;
  if (NewGWorldFromPtr(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0,
                       reinterpret_cast<Ptr>(pixels), SInt32(header.width) * 4) != noErr) {
    HUnlock(reinterpret_cast<Handle>(icon));
    return memFullErr;
  }
  SetGWorld(target, device);
  // Plain black and white during the copy: the source modes would colourise with anything else.
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  const RGBColor black{0, 0, 0}, white{65535, 65535, 65535};
  RGBForeColor(&black);
  RGBBackColor(&white);
  BitMap mask{};
  if (header.hasMask) {
    mask.baseAddr =
        reinterpret_cast<Ptr>(pixels + size_t(header.width) * size_t(header.height) * 4);
    mask.rowBytes = SInt16((header.width + 7) / 8);
    mask.bounds = bounds;
  }
  CopyMask(GetPortBitMapForCopyBits(world), header.hasMask ? &mask : nullptr,
           GetPortBitMapForCopyBits(target), &bounds, &bounds, &destination);
  RGBForeColor(&fore);
  RGBBackColor(&back);
  DisposeGWorld(world);
  HUnlock(reinterpret_cast<Handle>(icon));
  return noErr;
}

void PlotCIcon(const Rect* r, CIconHandle icon) { PlotCIconHandle(r, kAlignNone, 0, icon); }
