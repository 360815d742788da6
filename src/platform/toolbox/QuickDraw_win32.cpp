// The Windows side of QuickDraw: world pixels in page-file sections, and per world a DIB section
// over the same pages with a memory DC, made the first time GetPortHDC or GetPortHBITMAP asks (one
// DC and bitmap for each of thousands of frames would exhaust the GDI handle quota).
#include <windows.h>
#include <cstring>

#include <vector>

#include "platform/toolbox/QDInternal.h"

namespace {

// Gives GDI access to a world's pixels without copying them. AllocPixelMemory makes a page-file
// section and maps it; Make later describes the same pages to GDI as a DIB section, selects it
// into a memory DC and caches the pair in port->native. GetPortHDC and GetPortHBITMAP go through
// Make and return null when it cannot build the pair. ReleasePortNative takes the pair apart but
// leaves the section and its view to FreePixelMemory.
struct Native {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
};

// The DIB layout of a world's format; false for formats GDI has no DIB for (ARGB byte order ...).
bool DibHeader(PixMapPtr pm, std::vector<uint8_t>* storage) {
  OSType format = GetPixMapPixelFormat(pm);
  const qd::Format* f = qd::FindFormat(format);
  if (f == nullptr) return false;
  int colours = 0;
  DWORD compression = BI_RGB;
  WORD bits = WORD(f->bits);
  switch (format) {
    case k32BGRAPixelFormat:
    case k24BGRPixelFormat:
    case k16LE555PixelFormat:
      break;
    case k16LE565PixelFormat:
      compression = BI_BITFIELDS;
      colours = 3;
      break;
    case k1MonochromePixelFormat:
      colours = 2;
      break;
    case k8IndexedPixelFormat:
    case k4IndexedPixelFormat:
    case k2IndexedPixelFormat:
    case k8IndexedGrayPixelFormat:
    case k4IndexedGrayPixelFormat:
    case k2IndexedGrayPixelFormat:
      // One palette entry for each pixel value: 4 bits give 16 entries, 8 bits give 256.
      colours = 1 << f->bits;
      break;
    default:
      return false;
  }
  UInt32 rowBytes = QTGetPixMapPtrRowBytes(pm);
  LONG width = pm->bounds.right - pm->bounds.left, height = pm->bounds.bottom - pm->bounds.top;
  // GDI derives the stride from width and depth, with rows padded to 4 bytes, and cannot be told
  // another. A 24-bit world 5 pixels wide needs (120 + 31) / 32 = 4 words, so 16 bytes; with other
  // row bytes the rows would shear.
  if (rowBytes != UInt32(((width * bits + 31) / 32) * 4)) return false;  // GDI's stride only
  // The colour table follows the header directly, so both live in one buffer. The three 565 masks
  // are DWORDs, the same size as an RGBQUAD, and fit the same count.
  storage->assign(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * size_t(colours), 0);
  auto* info = reinterpret_cast<BITMAPINFO*>(storage->data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = -height;  // top-down rows, as the world has them
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = bits;
  info->bmiHeader.biCompression = compression;
  if (compression == BI_BITFIELDS) {
    auto* masks = reinterpret_cast<DWORD*>(info->bmiColors);
    masks[0] = 0xF800;
    masks[1] = 0x07E0;
    masks[2] = 0x001F;
  } else if (colours == 2 && format == k1MonochromePixelFormat) {
    info->bmiColors[0] =
        RGBQUAD{255, 255, 255, 0};  // bit 0 white, bit 1 black, as QuickDraw has it
    info->bmiColors[1] = RGBQUAD{0, 0, 0, 0};
  } else if (colours > 0) {
    qd::Palette pal;
    if (f->grey) {
      pal.SetGrey(f->bits);
    } else {
      pal.Set(pm->pmTable, f->bits);
    }
    for (int i = 0; i < colours; ++i) {
      uint32_t c = pal.entries[i];
      // RGBQUAD starts with blue, which is the low byte of the entry: 0x112233 becomes blue 0x33,
      // green 0x22, red 0x11.
      info->bmiColors[i] = RGBQUAD{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
    }
  }
  return true;
}

Native* Make(CGrafPtr port) {
  // A cached pair is returned as it is, and a port that is not a world gets null.
  if (port == nullptr || port->native != nullptr || !(port->portFlags & kPortIsWorld)) {
    return port ? static_cast<Native*>(port->native) : nullptr;
  }
  HANDLE section = static_cast<HANDLE>(qd::PixelSection(port));
  PixMapPtr pm = *port->portPixMap;
  std::vector<uint8_t> header;
  if (section == nullptr || pm->baseAddr == nullptr || !DibHeader(pm, &header)) return nullptr;
  void* bits = nullptr;
  // The section is passed in with offset 0, so GDI draws into the very pages that AllocPixelMemory
  // mapped.
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(header.data()),
                                    DIB_RGB_COLORS, &bits, section, 0);
  if (bitmap == nullptr) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    DeleteObject(bitmap);
    return nullptr;
  }
  auto* n = new Native;
  n->dc = dc;
  n->bitmap = bitmap;
  n->oldBitmap = SelectObject(dc, bitmap);
  // Stored only once both objects exist, so a failed attempt leaves native null and a later call
  // tries again.
  port->native = n;
  return n;
}

}  // namespace

namespace qd {

bool AllocPixelMemory(uint32_t bytes, PixelMemory* out) {
  // INVALID_HANDLE_VALUE backs the section with the page file instead of a disk file. The handle
  // is kept as the token because CreateDIBSection needs it later.
  HANDLE section =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, nullptr);
  if (section == nullptr) return false;
  void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, bytes);
  if (view == nullptr) {
    CloseHandle(section);
    return false;
  }
  out->base = view;
  out->token = section;
  return true;
}

void FreePixelMemory(PixelMemory* mem) {
  if (mem->base) UnmapViewOfFile(mem->base);
  if (mem->token) CloseHandle(static_cast<HANDLE>(mem->token));
  *mem = PixelMemory();
}

}  // namespace qd

void* GetPortHDC(CGrafPtr port) {
  Native* n = Make(port);
  if (n == nullptr) return nullptr;
  // GDI batches its calls, so earlier drawing is completed before the caller gets the DC.
  GdiFlush();
  return n->dc;
}

void* GetPortHBITMAP(CGrafPtr port) {
  Native* n = Make(port);
  return n ? n->bitmap : nullptr;
}

void ReleasePortNative(CGrafPtr port) {
  if (port == nullptr || port->native == nullptr) return;
  auto* n = static_cast<Native*>(port->native);
  GdiFlush();
  // GDI does not delete a bitmap while it is selected into a DC, so the old one goes back first.
  SelectObject(n->dc, n->oldBitmap);
  DeleteDC(n->dc);
  DeleteObject(n->bitmap);
  delete n;
  port->native = nullptr;
}

void* MacRegionToNativeRegion(RgnHandle rgn) {
  qd::Region r = qd::Load(rgn);
  std::vector<RECT> rects;
  for (const qd::Band& band : r.bands) {
    // Edges come in left and right pairs: xs of 10, 20, 30, 40 give one rectangle from 10 to 20
    // and one from 30 to 40, both with the band's top and bottom.
    for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
      rects.push_back(
          RECT{LONG(band.xs[k]), LONG(band.top), LONG(band.xs[k + 1]), LONG(band.bottom)});
    }
  }
  std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* rd = reinterpret_cast<RGNDATA*>(data.data());
  rd->rdh.dwSize = sizeof(RGNDATAHEADER);
  rd->rdh.iType = RDH_RECTANGLES;
  rd->rdh.nCount = DWORD(rects.size());
  rd->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
  int32_t l, t, rr, b;
  r.Bounds(&l, &t, &rr, &b);
  rd->rdh.rcBound = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
  if (!rects.empty()) std::memcpy(rd->Buffer, rects.data(), rects.size() * sizeof(RECT));
  // The result is a new HRGN that the caller must delete.
  return ExtCreateRegion(nullptr, DWORD(data.size()), rd);
}
