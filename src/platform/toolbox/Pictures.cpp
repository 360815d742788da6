// Picture recording and playback (PICT version 2, big-endian).
//
// The recorder keeps the state it last wrote (pen, colours, patterns, text) and writes a state
// opcode only when a drawing call finds it changed. Regions inside pictures use the classic
// inversion-point encoding (for each row where the region changes: the row, the x positions where
// coverage toggles relative to the row above, 0x7FFF; then a final 0x7FFF), converted to and from
// our bands at the edge.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/PictFormat.h"
#include "platform/toolbox/QDInternal.h"
#include "platform/toolbox/Resources.h"

namespace qd {

namespace {

// --- Byte writing -----------------------------------------------------------------------------
struct Bytes {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back(uint8_t(v)); }
  void U16(uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  void R(const Rect& r) {
    U16(uint16_t(r.top));
    U16(uint16_t(r.left));
    U16(uint16_t(r.bottom));
    U16(uint16_t(r.right));
  }
  void P(Point p) {
    U16(uint16_t(p.v));
    U16(uint16_t(p.h));
  }
  void Pad() {
    if (b.size() & 1) b.push_back(0);
  }
  void Append(const void* p, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(p);
    b.insert(b.end(), s, s + n);
  }
};

// XOR of two sorted boundary lists (equal values cancel): the inversion points between two rows.
std::vector<int32_t> XorBounds(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  std::vector<int32_t> out;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j >= b.size() || (i < a.size() && a[i] < b[j])) {
      out.push_back(a[i++]);
    } else if (i >= a.size() || b[j] < a[i]) {
      out.push_back(b[j++]);
    } else {
      ++i;
      ++j;
    }
  }
  return out;
}

void WriteRegion(Bytes& out, const Region& r) {
  int32_t l, t, rr, b;
  r.Bounds(&l, &t, &rr, &b);
  Rect bb{int16_t(t), int16_t(l), int16_t(b), int16_t(rr)};
  if (r.Empty() || r.IsRect()) {
    out.U16(10);
    out.R(bb);
    return;
  }
  Bytes data;
  std::vector<int32_t> prev;
  int32_t lastBottom = INT32_MIN;
  for (const Band& band : r.bands) {
    if (lastBottom != INT32_MIN && lastBottom < band.top) {
      data.U16(uint16_t(lastBottom));
      for (int32_t x : prev) data.U16(uint16_t(x));
      data.U16(0x7FFF);
      prev.clear();
    }
    data.U16(uint16_t(band.top));
    for (int32_t x : XorBounds(prev, band.xs)) data.U16(uint16_t(x));
    data.U16(0x7FFF);
    prev = band.xs;
    lastBottom = band.bottom;
  }
  data.U16(uint16_t(lastBottom));
  for (int32_t x : prev) data.U16(uint16_t(x));
  data.U16(0x7FFF);
  data.U16(0x7FFF);
  out.U16(uint32_t(std::min<size_t>(10 + data.b.size(), 0xFFFF)));
  out.R(bb);
  out.Append(data.b.data(), data.b.size());
}

// --- Recording ----------------------------------------------------------------------------------
struct Recorder {
  PicHandle pic = nullptr;
  Rect frame{};
  uint32_t length = 0;
  bool toHandle = true;
  // State as last written.
  Point pnSize{1, 1};
  SInt16 pnMode = patCopy;
  Pattern pnPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  Pattern bkPat{};
  Pattern fillPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  RGBColor fg{0, 0, 0}, bg{0xFFFF, 0xFFFF, 0xFFFF}, op{0xFFFF, 0xFFFF, 0xFFFF};
  SInt16 txFont = 0, txMode = srcOr, txSize = 0;
  Style txFace = normal;
  Point ovSize{0, 0};
  std::vector<uint8_t> clipBytes;
};

std::unordered_map<CGrafPtr, std::unique_ptr<Recorder>> gRecorders;

Recorder* Rec(CGrafPtr port) {
  auto it = gRecorders.find(port);
  return it == gRecorders.end() ? nullptr : it->second.get();
}

void Emit(CGrafPtr port, const Bytes& bytes) {
  Recorder* r = Rec(port);
  size_t at = 0;
  while (at < bytes.b.size()) {
    SInt16 n = SInt16(std::min<size_t>(bytes.b.size() - at, 0x4000));
    QDPutPicProcPtr put =
        (port->grafProcs && port->grafProcs->putPicProc) ? port->grafProcs->putPicProc : &StdPutPic;
    if (put != &StdPutPic) r->toHandle = false;
    put(bytes.b.data() + at, n);
    at += size_t(n);
  }
  r->length += uint32_t(bytes.b.size());
}

bool SamePat(const Pattern& a, const Pattern& b) { return std::memcmp(a.pat, b.pat, 8) == 0; }
bool SameRGB(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Writes the state opcodes a drawing call depends on.
void SyncState(CGrafPtr port, Bytes& out, bool pen, bool text) {
  Recorder* r = Rec(port);
  Bytes clip;
  WriteRegion(clip, Load(port->clipRgn));
  if (clip.b != r->clipBytes) {
    out.U16(pict::kClip);
    out.Append(clip.b.data(), clip.b.size());
    out.Pad();
    r->clipBytes = clip.b;
  }
  if (!SameRGB(r->fg, port->rgbFgColor)) {
    out.U16(pict::kRGBFgColor);
    out.U16(port->rgbFgColor.red);
    out.U16(port->rgbFgColor.green);
    out.U16(port->rgbFgColor.blue);
    r->fg = port->rgbFgColor;
  }
  if (!SameRGB(r->bg, port->rgbBkColor)) {
    out.U16(pict::kRGBBkColor);
    out.U16(port->rgbBkColor.red);
    out.U16(port->rgbBkColor.green);
    out.U16(port->rgbBkColor.blue);
    r->bg = port->rgbBkColor;
  }
  if (!SameRGB(r->op, port->rgbOpColor)) {
    out.U16(pict::kOpColor);
    out.U16(port->rgbOpColor.red);
    out.U16(port->rgbOpColor.green);
    out.U16(port->rgbOpColor.blue);
    r->op = port->rgbOpColor;
  }
  if (!SamePat(r->bkPat, port->bkPat)) {
    out.U16(pict::kBkPat);
    out.Append(port->bkPat.pat, 8);
    r->bkPat = port->bkPat;
  }
  if (!SamePat(r->fillPat, port->fillPat)) {
    out.U16(pict::kFillPat);
    out.Append(port->fillPat.pat, 8);
    r->fillPat = port->fillPat;
  }
  if (pen) {
    if (r->pnSize.h != port->pnSize.h || r->pnSize.v != port->pnSize.v) {
      out.U16(pict::kPnSize);
      out.P(port->pnSize);
      r->pnSize = port->pnSize;
    }
    if (r->pnMode != port->pnMode) {
      out.U16(pict::kPnMode);
      out.U16(uint16_t(port->pnMode));
      r->pnMode = port->pnMode;
    }
    if (!SamePat(r->pnPat, port->pnPat)) {
      out.U16(pict::kPnPat);
      out.Append(port->pnPat.pat, 8);
      r->pnPat = port->pnPat;
    }
  }
  if (text) {
    if (r->txFont != port->txFont) {
      out.U16(pict::kTxFont);
      out.U16(uint16_t(port->txFont));
      r->txFont = port->txFont;
    }
    if (r->txFace != port->txFace) {
      out.U16(pict::kTxFace);
      out.U8(port->txFace);
      out.Pad();
      r->txFace = port->txFace;
    }
    if (r->txMode != port->txMode) {
      out.U16(pict::kTxMode);
      out.U16(uint16_t(port->txMode));
      r->txMode = port->txMode;
    }
    if (r->txSize != port->txSize) {
      out.U16(pict::kTxSize);
      out.U16(uint16_t(port->txSize));
      r->txSize = port->txSize;
    }
  }
}

void WriteColorTable(Bytes& out, const std::vector<uint32_t>& entries, uint32_t seed) {
  out.U32(seed);
  out.U16(pict::kDeviceTableFlag);  // entries in index order
  out.U16(uint32_t(entries.size() - 1));
  for (size_t i = 0; i < entries.size(); ++i) {
    out.U16(uint32_t(i));
    out.U16(((entries[i] >> 16) & 255) * 257);
    out.U16(((entries[i] >> 8) & 255) * 257);
    out.U16((entries[i] & 255) * 257);
  }
}

void WritePackedRow(Bytes& out, const uint8_t* row, size_t n, size_t rowBytes) {
  if (rowBytes < pict::kPackedRowBytes) {
    out.Append(row, n);
    return;
  }
  std::vector<uint8_t> packed(PackBitsBound(n));
  size_t len = PackBits(row, n, packed.data());
  if (rowBytes > pict::kByteCountRowBytes) {
    out.U16(uint32_t(len));
  } else {
    out.U8(uint32_t(len));
  }
  out.Append(packed.data(), len);
}

// 16-bit rows pack as words (packType 3): PackBits over pairs of bytes.
void WritePackedWords(Bytes& out, const uint8_t* row, size_t words, size_t rowBytes) {
  if (rowBytes < pict::kPackedRowBytes) {
    out.Append(row, words * 2);
    return;
  }
  Bytes packed;
  size_t i = 0;
  while (i < words) {
    size_t run = 1;
    while (i + run < words && run < 128 && std::memcmp(row + (i + run) * 2, row + i * 2, 2) == 0)
      ++run;
    if (run >= 2) {
      packed.U8(uint32_t(257 - run));
      packed.Append(row + i * 2, 2);
      i += run;
      continue;
    }
    size_t lit = 1;
    while (i + lit < words && lit < 128 &&
           !(i + lit + 1 < words &&
             std::memcmp(row + (i + lit) * 2, row + (i + lit + 1) * 2, 2) == 0)) {
      ++lit;
    }
    packed.U8(uint32_t(lit - 1));
    packed.Append(row + i * 2, lit * 2);
    i += lit;
  }
  if (rowBytes > pict::kByteCountRowBytes) {
    out.U16(uint32_t(packed.b.size()));
  } else {
    out.U8(uint32_t(packed.b.size()));
  }
  out.Append(packed.b.data(), packed.b.size());
}

void WritePixMapHeader(Bytes& out, uint32_t rowBytes, const Rect& bounds, int16_t packType,
                       int16_t pixelType, int16_t pixelSize, int16_t cmpCount, int16_t cmpSize) {
  out.U16(rowBytes | pict::kPixMapFlag);
  out.R(bounds);
  out.U16(0);  // pmVersion
  out.U16(uint16_t(packType));
  out.U32(0);           // packSize
  out.U32(0x00480000);  // hRes
  out.U32(0x00480000);  // vRes
  out.U16(uint16_t(pixelType));
  out.U16(uint16_t(pixelSize));
  out.U16(uint16_t(cmpCount));
  out.U16(uint16_t(cmpSize));
  out.U32(0);  // planeBytes
  out.U32(0);  // pmTable
  out.U32(0);  // reserved
}

}  // namespace

bool Recording(CGrafPtr port) { return port != nullptr && Rec(port) != nullptr; }

void ForgetPort(CGrafPtr port) { gRecorders.erase(port); }

void RecordLine(CGrafPtr port, Point from, Point to) {
  Bytes out;
  SyncState(port, out, true, false);
  out.U16(pict::kLine);
  out.P(from);
  out.P(to);
  Emit(port, out);
}

void RecordShape(CGrafPtr port, UInt16 baseOpcode, GrafVerb verb, const Rect* r, const void* extra,
                 size_t extraSize) {
  Bytes out;
  SyncState(port, out, true, false);
  const SInt16* e = static_cast<const SInt16*>(extra);
  if (baseOpcode == pict::kFrameRRect && e != nullptr) {
    Recorder* rec = Rec(port);
    Point ov{e[0], e[1]};
    if (ov.v != rec->ovSize.v || ov.h != rec->ovSize.h) {
      out.U16(pict::kOvSize);
      out.P(ov);
      rec->ovSize = ov;
    }
  }
  out.U16(uint32_t(baseOpcode + verb));
  out.R(*r);
  if (baseOpcode == pict::kFrameArc && e != nullptr) {
    out.U16(uint16_t(e[0]));
    out.U16(uint16_t(e[1]));
  }
  Emit(port, out);
}

void RecordRgn(CGrafPtr port, GrafVerb verb, RgnHandle rgn) {
  Bytes out;
  SyncState(port, out, true, false);
  out.U16(uint32_t(pict::kFrameRgn + verb));
  WriteRegion(out, Load(rgn));
  out.Pad();
  Emit(port, out);
}

void RecordPoly(CGrafPtr port, GrafVerb verb, PolyHandle poly) {
  Size size = GetHandleSize(Handle(poly));
  size_t n = size > Size(offsetof(MacPolygon, polyPoints))
                 ? (size_t(size) - offsetof(MacPolygon, polyPoints)) / sizeof(Point)
                 : 0;
  n = std::min<size_t>(n, (size_t(std::max<SInt16>((**poly).polySize, 10)) - 10) / 4);
  Bytes out;
  SyncState(port, out, true, false);
  out.U16(uint32_t(pict::kFramePoly + verb));
  out.U16(uint32_t(10 + 4 * n));
  out.R((**poly).polyBBox);
  for (size_t i = 0; i < n; ++i) out.P((**poly).polyPoints[i]);
  Emit(port, out);
}

void RecordText(CGrafPtr port, const void* text, SInt16 byteCount) {
  const uint8_t* t = static_cast<const uint8_t*>(text);
  Point at = port->pnLoc;
  for (SInt16 done = 0; done < byteCount;) {
    SInt16 n = SInt16(std::min<int>(byteCount - done, 255));
    Bytes out;
    SyncState(port, out, false, true);
    out.U16(pict::kLongText);
    out.P(at);
    out.U8(uint32_t(n));
    out.Append(t + done, size_t(n));
    out.Pad();
    Emit(port, out);
    at.h = SInt16(at.h + TextWidth(t, done, n));
    done = SInt16(done + n);
  }
}

void RecordComment(CGrafPtr port, SInt16 kind, SInt16 dataSize, Handle data) {
  Bytes out;
  if (data == nullptr || dataSize <= 0) {
    out.U16(pict::kShortComment);
    out.U16(uint16_t(kind));
  } else {
    dataSize = SInt16(std::min<Size>(dataSize, GetHandleSize(data)));
    out.U16(pict::kLongComment);
    out.U16(uint16_t(kind));
    out.U16(uint16_t(dataSize));
    out.Append(*data, size_t(dataSize));
    out.Pad();
  }
  Emit(port, out);
}

void RecordBits(CGrafPtr port, const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect,
                SInt16 mode, RgnHandle maskRgn) {
  Raster src;
  if (srcRect == nullptr || dstRect == nullptr || !ResolveRaster(srcBits, &src)) return;
  Rect part;
  if (!SectRect(srcRect, &src.bounds, &part)) return;
  // The recorded destination is the part of dstRect the clipped source maps to.
  Rect dpart = *dstRect;
  int64_t sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
  int64_t dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  dpart.left = SInt16(dstRect->left + (part.left - srcRect->left) * dw / sw);
  dpart.right = SInt16(dstRect->left + (part.right - srcRect->left) * dw / sw);
  dpart.top = SInt16(dstRect->top + (part.top - srcRect->top) * dh / sh);
  dpart.bottom = SInt16(dstRect->top + (part.bottom - srcRect->top) * dh / sh);
  int32_t w = part.right - part.left;
  const Format* f = src.format;
  Bytes out;
  SyncState(port, out, false, false);
  bool masked = maskRgn != nullptr;
  std::vector<uint32_t> argb(static_cast<size_t>(w));
  Palette pal;
  if (f->indexed) pal.Set(src.ctab, f->bits);
  auto tail = [&](Bytes& o) {
    o.R(part);
    o.R(dpart);
    o.U16(uint16_t(mode));
    if (masked) WriteRegion(o, Load(maskRgn));
  };
  if (f->indexed || f->grey || f->bits == 1) {
    int bits = f->bits;
    uint32_t rowBytes = uint32_t((int64_t(w) * bits + 15) / 16 * 2);
    bool mono = bits == 1 && !f->indexed && !f->grey;
    out.U16(uint32_t((rowBytes < pict::kPackedRowBytes ? pict::kBitsRect : pict::kPackBitsRect) +
                     (masked ? 1 : 0)));
    if (mono) {
      out.U16(rowBytes);
      out.R(part);
    } else {
      WritePixMapHeader(out, rowBytes, part, 0, 0, int16_t(bits), 1, int16_t(bits));
      std::vector<uint32_t> entries;
      if (f->grey) {
        StandardTable(int(f->format), &entries);
      } else {
        entries.assign(pal.entries, pal.entries + pal.count);
      }
      WriteColorTable(out, entries, f->grey ? f->format : 0);
    }
    tail(out);
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = part.top; y < part.bottom; ++y) {
      // Copy the row's indices bit for bit, starting at pixel part.left.
      std::fill(row.begin(), row.end(), 0);
      const uint8_t* s = src.Row(y);
      int64_t first = int64_t(part.left - src.bounds.left) * bits;
      for (int64_t bit = 0; bit < int64_t(w) * bits; ++bit) {
        int64_t sb = first + bit;
        if ((s[sb >> 3] >> (7 - (sb & 7))) & 1) row[size_t(bit >> 3)] |= uint8_t(0x80 >> (bit & 7));
      }
      WritePackedRow(out, row.data(), rowBytes, rowBytes);
    }
  } else if (f->bits == 16 && f->format != k16GrayPixelFormat) {
    uint32_t rowBytes = uint32_t(w) * 2;
    out.U16(masked ? pict::kDirectBitsRgn : pict::kDirectBitsRect);
    out.U32(0x000000FF);
    WritePixMapHeader(out, rowBytes, part, rowBytes < 8 ? 1 : 3, RGBDirect, 16, 3, 5);
    tail(out);
    const Format* be555 = FindFormat(k16BE555PixelFormat);
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = part.top; y < part.bottom; ++y) {
      f->loadRow(src.Row(y), part.left - src.bounds.left, w, argb.data(), &pal);
      be555->storeRow(row.data(), 0, w, argb.data(), nullptr);
      WritePackedWords(out, row.data(), size_t(w), rowBytes);
    }
  } else {
    uint32_t rowBytes = uint32_t(w) * 4;
    bool pack = rowBytes >= 8;
    out.U16(masked ? pict::kDirectBitsRgn : pict::kDirectBitsRect);
    out.U32(0x000000FF);
    WritePixMapHeader(out, rowBytes, part, pack ? 4 : 1, RGBDirect, 32, f->alpha ? 4 : 3, 8);
    tail(out);
    std::vector<uint8_t> planes(size_t(w) * 4);
    for (int32_t y = part.top; y < part.bottom; ++y) {
      f->loadRow(src.Row(y), part.left - src.bounds.left, w, argb.data(), &pal);
      if (!pack) {
        for (int32_t x = 0; x < w; ++x) out.U32(argb[size_t(x)]);
        continue;
      }
      int cmp = f->alpha ? 4 : 3;
      for (int c = 0; c < cmp; ++c) {
        int shift = (cmp == 4 ? 24 : 16) - 8 * c;
        for (int32_t x = 0; x < w; ++x)
          planes[size_t(c) * size_t(w) + size_t(x)] = uint8_t(argb[size_t(x)] >> shift);
      }
      WritePackedRow(out, planes.data(), size_t(w) * size_t(cmp), rowBytes);
    }
  }
  out.Pad();
  Emit(port, out);
}

}  // namespace qd

using qd::Region;

// --- PackBits ----------------------------------------------------------------------------------

size_t PackBitsBound(size_t srcSize) { return srcSize + (srcSize + 127) / 128 + 1; }

size_t PackBits(const UInt8* src, size_t n, UInt8* dst) {
  size_t i = 0, o = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && src[i + run] == src[i]) ++run;
    if (run >= 3 || (run == 2 && i + run == n)) {
      dst[o++] = UInt8(257 - run);
      dst[o++] = src[i];
      i += run;
      continue;
    }
    size_t lit = 0;
    while (i + lit < n && lit < 128) {
      if (i + lit + 2 < n && src[i + lit] == src[i + lit + 1] && src[i + lit] == src[i + lit + 2])
        break;
      ++lit;
    }
    dst[o++] = UInt8(lit - 1);
    std::memcpy(dst + o, src + i, lit);
    o += lit;
    i += lit;
  }
  return o;
}

bool UnpackBits(const UInt8* src, size_t srcSize, UInt8* dst, size_t dstSize, size_t* consumed) {
  size_t i = 0, o = 0;
  while (o < dstSize) {
    if (i >= srcSize) return false;
    int8_t c = int8_t(src[i++]);
    if (c >= 0) {
      size_t n = size_t(c) + 1;
      if (i + n > srcSize || o + n > dstSize) return false;
      std::memcpy(dst + o, src + i, n);
      i += n;
      o += n;
    } else if (c != -128) {
      size_t n = size_t(1 - c);
      if (i >= srcSize || o + n > dstSize) return false;
      std::memset(dst + o, src[i++], n);
      o += n;
    }
  }
  if (consumed) *consumed = i;
  return true;
}

// --- Public recording calls ---------------------------------------------------------------------

PicHandle OpenPicture(const Rect* picFrame) {
  CGrafPtr port = GetQDPort();
  if (picFrame == nullptr || qd::Recording(port)) {
    qd::SetError(paramErr);
    return nullptr;
  }
  Handle h = NewHandle(0);
  if (h == nullptr) {
    qd::SetError(memFullErr);
    return nullptr;
  }
  auto rec = std::make_unique<qd::Recorder>();
  rec->pic = PicHandle(h);
  rec->frame = *picFrame;
  qd::gRecorders[port] = std::move(rec);
  qd::Bytes out;
  out.U16(0);
  out.R(*picFrame);
  out.U16(pict::kVersion);  // version
  out.U16(pict::kVersion2);
  out.U16(pict::kHeaderOp);  // extended version 2 header
  out.U16(0xFFFE);
  out.U16(0);
  out.U32(0x00480000);
  out.U32(0x00480000);
  out.R(*picFrame);
  out.U32(0);
  qd::Emit(port, out);
  qd::SetError(noErr);
  return PicHandle(h);
}

void ClosePicture() {
  CGrafPtr port = GetQDPort();
  qd::Recorder* rec = qd::Rec(port);
  if (rec == nullptr) return;
  qd::Bytes out;
  out.U16(pict::kOpEndPic);
  qd::Emit(port, out);
  Handle h = Handle(rec->pic);
  if (!rec->toHandle || GetHandleSize(h) < 10) SetHandleSize(h, 10);
  if (MemError() == noErr && GetHandleSize(h) >= 10) {
    uint8_t* p = reinterpret_cast<uint8_t*>(*h);
    p[0] = uint8_t(rec->length >> 8);
    p[1] = uint8_t(rec->length);
    qd::Bytes frame;
    frame.R(rec->frame);
    std::memcpy(p + 2, frame.b.data(), 8);
  }
  qd::gRecorders.erase(port);
}

void StdPutPic(const void* dataPtr, SInt16 byteCount) {
  qd::Recorder* rec = qd::Rec(GetQDPort());
  if (rec == nullptr || dataPtr == nullptr || byteCount <= 0) return;
  Handle h = Handle(rec->pic);
  Size old = GetHandleSize(h);
  SetHandleSize(h, old + byteCount);
  if (MemError() != noErr) {
    qd::SetError(memFullErr);
    return;
  }
  std::memcpy(*h + old, dataPtr, size_t(byteCount));
}

void KillPicture(PicHandle pic) {
  if (pic) DisposeHandle(Handle(pic));
}

OSErr GetPictureFrame(PicHandle pic, Rect* frame) {
  if (pic == nullptr || *pic == nullptr || frame == nullptr || GetHandleSize(Handle(pic)) < 10)
    return paramErr;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*pic);
  *frame = Rect{SInt16(qd::ReadBe16(p + 2)), SInt16(qd::ReadBe16(p + 4)),
                SInt16(qd::ReadBe16(p + 6)), SInt16(qd::ReadBe16(p + 8))};
  return noErr;
}

SInt32 GetPictureByteSize(PicHandle pic) { return pic ? GetHandleSize(Handle(pic)) : 0; }

PicHandle GetPicture(SInt16 picID) { return PicHandle(GetResource(FourCC("PICT"), picID)); }

namespace {

// The words of the last picture call's failure (PictErrorText).
ErrorText gPictWhy;

// The result of a picture call, with its words.
OSErr PictResult(OSErr err, const ErrorText& why) {
  gPictWhy = err != noErr ? why : ErrorText();
  return err;
}

}  // namespace

PicHandle NewPictureFromBytes(const void* bytes, size_t size) {
  if (bytes == nullptr || size < pict::kHeaderSize || size > 0x7FFFFFFF) {
    qd::SetError(PictResult(
        pictInfoBadErr, size > 0x7FFFFFFF
                            ? ErrorText("picture: {} bytes, at most {} allowed", size, 0x7FFFFFFF)
                            : ErrorText("picture: {} bytes, at least {} needed", bytes ? size : 0,
                                        pict::kHeaderSize)));
    return nullptr;
  }
  Handle h = nullptr;
  if (PtrToHand(bytes, &h, Size(size)) != noErr) {
    qd::SetError(memFullErr);
    return nullptr;
  }
  return PicHandle(h);
}

PicHandle NewPictureFromPictFile(const void* fileBytes, size_t size) {
  if (fileBytes == nullptr || size < kPictFileHeaderSize + pict::kHeaderSize) {
    qd::SetError(PictResult(
        pictInfoBadErr, ErrorText("PICT file: {} bytes, at least {} needed", fileBytes ? size : 0,
                                  kPictFileHeaderSize + pict::kHeaderSize)));
    return nullptr;
  }
  return NewPictureFromBytes(static_cast<const uint8_t*>(fileBytes) + kPictFileHeaderSize,
                             size - kPictFileHeaderSize);
}

// --- Playback ------------------------------------------------------------------------------------

namespace {

// Picture bytes after the ten-byte header: from the handle, or through a getPicProc.
class PicReader {
 public:
  PicReader(const uint8_t* data, size_t size, QDGetPicProcPtr proc)
      : mData(data), mSize(size), mProc(proc) {}

  bool Read(void* dst, size_t n) {
    if (!mOk) return false;
    if (n == 0) return true;
    if (mProc != nullptr) {
      // A stream has no known end; refuse sizes no picture could hold.
      if (n > 0x7FFFFFFF - mPos)
        return Fail(
            ErrorText("picture: {} asks for {} bytes at offset {}, more than a picture holds",
                      Where(), n, mPos));
      uint8_t* d = static_cast<uint8_t*>(dst);
      size_t done = 0;
      while (done < n) {
        SInt16 chunk = SInt16(std::min<size_t>(n - done, 0x4000));
        mProc(d + done, chunk);
        done += size_t(chunk);
      }
      mPos += n;
      return true;
    }
    if (n > mSize - mPos) return Short(n);
    std::memcpy(dst, mData + mPos, n);
    mPos += n;
    return true;
  }
  bool Skip(size_t n) {
    if (mProc == nullptr) {
      if (n > mSize - mPos) return Short(n);
      mPos += n;
      return true;
    }
    uint8_t buf[256];
    while (n > 0) {
      size_t c = std::min(n, sizeof(buf));
      if (!Read(buf, c)) return false;
      n -= c;
    }
    return true;
  }
  bool U8(uint32_t* v) {
    uint8_t b;
    if (!Read(&b, 1)) return false;
    *v = b;
    return true;
  }
  bool U16(uint32_t* v) {
    uint8_t b[2];
    if (!Read(b, 2)) return false;
    *v = uint32_t(b[0] << 8 | b[1]);
    return true;
  }
  bool S16(int32_t* v) {
    uint32_t u;
    if (!U16(&u)) return false;
    *v = int16_t(uint16_t(u));
    return true;
  }
  bool U32(uint32_t* v) {
    uint32_t hi, lo;
    if (!U16(&hi) || !U16(&lo)) return false;
    *v = hi << 16 | lo;
    return true;
  }
  bool R(Rect* r) {
    int32_t t, l, b, rr;
    if (!S16(&t) || !S16(&l) || !S16(&b) || !S16(&rr)) return false;
    *r = Rect{SInt16(t), SInt16(l), SInt16(b), SInt16(rr)};
    return true;
  }
  bool P(Point* p) {
    int32_t v, h;
    if (!S16(&v) || !S16(&h)) return false;
    *p = Point{SInt16(v), SInt16(h)};
    return true;
  }
  bool Align() { return (mPos & 1) ? Skip(1) : true; }
  // The first failure stops the reader; its words are the ones reported.
  bool Fail(const ErrorText& why) {
    if (mOk) mWhy = why;
    mOk = false;
    return false;
  }
  template <class... Args>
  bool Fail(const char* format, const Args&... args) {
    return Fail(ErrorText(format, args...));
  }
  bool Ok() const { return mOk; }
  const ErrorText& Why() const { return mWhy; }
  size_t Position() const { return mPos; }
  // The opcode being read, for the words of a short read; none before the first.
  void SetOpcode(uint32_t op) {
    mOpcode = op;
    mPart = kInOpcode;
  }
  void ExpectOpcode() { mPart = kNextOpcode; }
  size_t Remaining() const { return mProc ? 0x7FFFFFFF : mSize - mPos; }
  bool Streamed() const { return mProc != nullptr; }

 private:
  const uint8_t* mData;
  size_t mSize;
  QDGetPicProcPtr mProc;
  size_t mPos = 0;
  bool mOk = true;
  ErrorText mWhy;
  uint32_t mOpcode = 0;
  enum { kInVersion, kNextOpcode, kInOpcode } mPart = kInVersion;

  std::string Where() const {
    if (mPart == kInOpcode) return ErrorText("opcode {}", HexText(mOpcode)).c_str();
    return mPart == kNextOpcode ? "next opcode" : "version";
  }
  bool Short(size_t n) {
    return Fail(ErrorText("picture: {} needs {} bytes at offset {}, {} left", Where(), n, mPos,
                          mSize - mPos));
  }
};

bool ReadRegion(PicReader& in, Region* out) {
  uint32_t size;
  Rect bb;
  if (!in.U16(&size) || !in.R(&bb)) return false;
  if (size < pict::kRegionHeaderSize)
    return in.Fail("picture: region size {}, at least {} allowed", size, pict::kRegionHeaderSize);
  if (size == pict::kRegionHeaderSize) {
    *out = Region::FromRect(bb.left, bb.top, bb.right, bb.bottom);
    return true;
  }
  if ((size & 1) != 0)
    return in.Fail("picture: region size {} is odd, whole 16-bit values expected", size);
  if (size - pict::kRegionHeaderSize > in.Remaining())
    return in.Fail("picture: region of {} bytes, {} left", size,
                   in.Remaining() + pict::kRegionHeaderSize);
  std::vector<uint8_t> data(size - pict::kRegionHeaderSize);
  if (!in.Read(data.data(), data.size())) return false;
  size_t at = 0;
  auto next = [&](int32_t* v) {
    if (at + 2 > data.size()) return false;
    *v = int16_t(uint16_t(data[at] << 8 | data[at + 1]));
    at += 2;
    return true;
  };
  Region r;
  std::vector<int32_t> cur;
  int32_t prevY = INT32_MIN;
  for (;;) {
    int32_t y;
    if (!next(&y))
      return in.Fail("picture: region of {} bytes ends without its final 0x7FFF", size);
    if (y == 0x7FFF) break;
    if (y <= prevY) return in.Fail("picture: region row {} after row {}, rows must grow", y, prevY);
    std::vector<int32_t> inv;
    for (;;) {
      int32_t x;
      if (!next(&x)) return in.Fail("picture: region row {} ends without its 0x7FFF", y);
      if (x == 0x7FFF) break;
      if (!inv.empty() && x <= inv.back())
        return in.Fail("picture: region row {} has x {} after {}, x must grow", y, x, inv.back());
      inv.push_back(x);
    }
    if (prevY != INT32_MIN && cur.size() >= 2) r.AppendBand(prevY, y, cur);
    cur = qd::XorBounds(cur, inv);
    prevY = y;
  }
  if (!cur.empty())
    return in.Fail("picture: region leaves {} edges open after its last row", cur.size());
  *out = r;
  return true;
}

}  // namespace

namespace {

template <size_t N>
bool InRanges(uint32_t op, const uint16_t (&ranges)[N][2]) {
  for (const auto& range : ranges)
    if (op >= range[0] && op <= range[1]) return true;
  return false;
}

struct BitsHeader;
struct BitsPlacement;
struct BitsPixels;

struct Player {
  PicReader& in;
  CGrafPtr port = nullptr;  // null when scanning
  Rect frame{};
  Rect dst{};
  bool v2 = true;
  const PictureBitsScan* scanBits = nullptr;
  QDOpcodeProcPtr scanOp = nullptr;
  Region baseClip;
  Point ovSize{0, 0};
  Rect lastRect{}, lastRRect{}, lastOval{}, lastArc{};
  SInt16 arcStart = 0, arcAngle = 0;
  Point pen{0, 0};  // picture coordinates
  SInt16 txSize = 0;
  std::vector<Point> lastPoly;
  Region lastRgn;

  explicit Player(PicReader& r) : in(r) {}

  int32_t MapH(int32_t h) const {
    int64_t fw = frame.right - frame.left, dw = dst.right - dst.left;
    return fw == dw ? dst.left + (h - frame.left)
                    : int32_t(dst.left + qd::FloorDiv(int64_t(h - frame.left) * dw, fw));
  }
  int32_t MapV(int32_t v) const {
    int64_t fh = frame.bottom - frame.top, dh = dst.bottom - dst.top;
    return fh == dh ? dst.top + (v - frame.top)
                    : int32_t(dst.top + qd::FloorDiv(int64_t(v - frame.top) * dh, fh));
  }
  Rect MapR(const Rect& r) const {
    return Rect{SInt16(MapV(r.top)), SInt16(MapH(r.left)), SInt16(MapV(r.bottom)),
                SInt16(MapH(r.right))};
  }
  Point MapP(Point p) const { return Point{SInt16(MapV(p.v)), SInt16(MapH(p.h))}; }
  int32_t ScaleH(int32_t d) const {
    int64_t fw = frame.right - frame.left, dw = dst.right - dst.left;
    int32_t s = int32_t(int64_t(d) * dw / fw);
    return d > 0 ? std::max(s, 1) : s;
  }
  int32_t ScaleV(int32_t d) const {
    int64_t fh = frame.bottom - frame.top, dh = dst.bottom - dst.top;
    int32_t s = int32_t(int64_t(d) * dh / fh);
    return d > 0 ? std::max(s, 1) : s;
  }
  bool Drawing() const { return port != nullptr; }

  void SetClip(const Region& r) {
    if (!Drawing()) return;
    RgnHandle h = NewRgn();
    if (h == nullptr) return;
    qd::Store(r, h);
    Rect fr = frame, dr = dst;
    MapRgn(h, &fr, &dr);
    Region mapped = qd::Load(h);
    qd::Store(qd::Combine(mapped, baseClip, qd::RgnOp::kSect), port->clipRgn);
    DisposeRgn(h);
  }

  bool ReadPattern(Pattern* p) { return in.Read(p->pat, 8); }
  bool ReadRGB(RGBColor* c) {
    uint32_t r, g, b;
    if (!in.U16(&r) || !in.U16(&g) || !in.U16(&b)) return false;
    *c = RGBColor{UInt16(r), UInt16(g), UInt16(b)};
    return true;
  }

  void Verb(int kind, int verb, const Rect& r) {
    if (!Drawing() || verb > 4) return;
    Rect m = MapR(r);
    switch (kind) {
      case 0:
        if (verb == 0) MacFrameRect(&m);
        if (verb == 1) PaintRect(&m);
        if (verb == 2) EraseRect(&m);
        if (verb == 3) MacInvertRect(&m);
        if (verb == 4) MacFillRect(&m, &port->fillPat);
        break;
      case 1: {
        SInt16 w = SInt16(ScaleH(ovSize.h)), h = SInt16(ScaleV(ovSize.v));
        if (verb == 0) FrameRoundRect(&m, w, h);
        if (verb == 1) PaintRoundRect(&m, w, h);
        if (verb == 2) EraseRoundRect(&m, w, h);
        if (verb == 3) InvertRoundRect(&m, w, h);
        if (verb == 4) FillRoundRect(&m, w, h, &port->fillPat);
        break;
      }
      case 2:
        if (verb == 0) FrameOval(&m);
        if (verb == 1) PaintOval(&m);
        if (verb == 2) EraseOval(&m);
        if (verb == 3) InvertOval(&m);
        if (verb == 4) FillOval(&m, &port->fillPat);
        break;
      case 3:
        if (verb == 0) FrameArc(&m, arcStart, arcAngle);
        if (verb == 1) PaintArc(&m, arcStart, arcAngle);
        if (verb == 2) EraseArc(&m, arcStart, arcAngle);
        if (verb == 3) InvertArc(&m, arcStart, arcAngle);
        if (verb == 4) FillArc(&m, arcStart, arcAngle, &port->fillPat);
        break;
      default:
        break;
    }
  }

  void PolyVerb(int verb) {
    if (!Drawing() || verb > 4 || lastPoly.empty()) return;
    size_t bytes = offsetof(MacPolygon, polyPoints) + lastPoly.size() * sizeof(Point);
    Handle h = NewHandleClear(Size(bytes));
    if (h == nullptr) return;
    PolyHandle poly = PolyHandle(h);
    (**poly).polySize = SInt16(std::min<size_t>(bytes, 0x7FFF));
    for (size_t i = 0; i < lastPoly.size(); ++i) (**poly).polyPoints[i] = MapP(lastPoly[i]);
    if (verb == 0) FramePoly(poly);
    if (verb == 1) PaintPoly(poly);
    if (verb == 2) ErasePoly(poly);
    if (verb == 3) InvertPoly(poly);
    if (verb == 4) FillPoly(poly, &port->fillPat);
    KillPoly(poly);
  }

  void RgnVerb(int verb) {
    if (!Drawing() || verb > 4) return;
    RgnHandle h = NewRgn();
    if (h == nullptr) return;
    qd::Store(lastRgn, h);
    Rect fr = frame, dr = dst;
    MapRgn(h, &fr, &dr);
    if (verb == 0) MacFrameRgn(h);
    if (verb == 1) MacPaintRgn(h);
    if (verb == 2) EraseRgn(h);
    if (verb == 3) MacInvertRgn(h);
    if (verb == 4) MacFillRgn(h, &port->fillPat);
    DisposeRgn(h);
  }

  bool Text(Point at, const uint8_t* text, size_t n) {
    if (!Drawing()) return true;
    Point m = MapP(at);
    int64_t fh = frame.bottom - frame.top, dh = dst.bottom - dst.top;
    SInt16 size = txSize <= 0 ? 12 : txSize;
    port->txSize = SInt16(std::max<int64_t>(1, std::min<int64_t>(32767, size * dh / fh)));
    MoveTo(m.h, m.v);
    MacDrawText(text, 0, SInt16(n));
    return true;
  }

  bool ReadText(size_t n) {
    std::vector<uint8_t> t(n);
    if (!in.Read(t.data(), n)) return false;
    return Text(pen, t.data(), n);
  }

  // A bits opcode: header, the size check, colour table and placement, rows, then the drawing.
  bool Bits(uint32_t op);
  bool ReadBitsHeader(uint32_t op, BitsHeader* h);
  bool CheckBitsSize(const BitsHeader& h);
  bool ReadBitsPlacement(const BitsHeader& h, BitsPlacement* place);
  bool DecodeBitsRows(const BitsHeader& h, BitsPixels* px);
  bool UnpackWords(const std::vector<uint8_t>& packed, size_t n, uint8_t* row, uint32_t w,
                   int64_t y);
  bool Run();
};

// What a bits opcode says about its pixels, read before any row.
struct BitsHeader {
  uint32_t op = 0;
  bool direct = false;
  bool masked = false;
  bool isPixMap = false;
  bool indexed = false;
  uint32_t rowBytes = 0;
  Rect bounds{};
  uint32_t packType = 0, pixelSize = 1, cmpCount = 1;
  int64_t width = 0, height = 0;
};

// The rest of a bits opcode before its rows.
struct BitsPlacement {
  std::vector<uint32_t> table;  // indexed pixel maps: ARGB per index
  Rect srcRect{}, dstRect{};
  uint32_t mode = 0;
  Region mask;
};

// Pixels as they were written: the format they are in and their rows in memory.
struct BitsPixels {
  OSType format = 0;
  uint32_t memRowBytes = 0;
  std::vector<uint8_t> bytes;
};

bool Player::ReadBitsHeader(uint32_t op, BitsHeader* h) {
  h->op = op;
  h->direct = op == pict::kDirectBitsRect || op == pict::kDirectBitsRgn;
  h->masked = op & 1;
  h->indexed = !h->direct;
  if (h->direct) {
    uint32_t baseAddr;
    if (!in.U32(&baseAddr)) return false;
  }
  uint32_t rowField;
  if (!in.U16(&rowField)) return false;
  h->isPixMap = h->direct || (rowField & pict::kPixMapFlag);
  h->rowBytes = rowField & pict::kRowBytesMask;
  if (!in.R(&h->bounds)) return false;
  if (h->isPixMap) {
    uint32_t pixelType, cmpSize, dummy;
    if (!in.U16(&dummy) || !in.U16(&h->packType) || !in.U32(&dummy) || !in.U32(&dummy) ||
        !in.U32(&dummy) || !in.U16(&pixelType) || !in.U16(&h->pixelSize) || !in.U16(&h->cmpCount) ||
        !in.U16(&cmpSize) || !in.U32(&dummy) || !in.U32(&dummy) || !in.U32(&dummy)) {
      return false;
    }
  }
  h->width = int64_t(h->bounds.right) - h->bounds.left;
  h->height = int64_t(h->bounds.bottom) - h->bounds.top;
  return true;
}

// The one check after the header: dimensions, depth and components, row bytes, the memory limit,
// and the fewest bytes the rows can take as written against what is left, so that a short picture
// cannot ask for a large buffer.
bool Player::CheckBitsSize(const BitsHeader& h) {
  if (h.width <= 0 || h.height <= 0)
    return in.Fail("picture: pixel map of {} by {} pixels, at least 1 by 1 needed", h.width,
                   h.height);
  const uint32_t pixelSize = h.pixelSize;
  if (h.indexed && !(pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8))
    return in.Fail("picture: indexed pixel size {}, 1, 2, 4 or 8 allowed", pixelSize);
  if (h.direct && !(pixelSize == 16 || pixelSize == 32))
    return in.Fail("picture: direct pixel size {}, 16 or 32 allowed", pixelSize);
  if (h.direct && pixelSize == 32 && !(h.cmpCount == 3 || h.cmpCount == 4))
    return in.Fail("picture: {} components of 32-bit pixels, 3 or 4 allowed", h.cmpCount);
  if (int64_t(h.rowBytes) * 8 < h.width * pixelSize)
    return in.Fail("picture: row bytes {} too few for {} pixels of {} bits", h.rowBytes, h.width,
                   pixelSize);
  if (uint64_t(h.rowBytes) * uint64_t(h.height) > pict::kMaxPixelBytes)
    return in.Fail("picture: pixel map of {} bytes, at most {} allowed",
                   uint64_t(h.rowBytes) * uint64_t(h.height), pict::kMaxPixelBytes);
  uint64_t w = uint64_t(h.width), minRow;
  uint32_t pt = h.packType == 0 ? (pixelSize == 16 ? 3 : 4) : h.packType;
  uint64_t countBytes = h.rowBytes > pict::kByteCountRowBytes ? 2 : 1;
  if (h.rowBytes < pict::kPackedRowBytes) {
    minRow = h.rowBytes;
  } else if (h.indexed) {
    minRow = countBytes + 2 * ((uint64_t(h.rowBytes) + 127) / 128);
  } else if (pixelSize == 16) {
    minRow = pt == 3 ? countBytes + 3 * ((w + 127) / 128) : h.rowBytes;
  } else {
    minRow =
        pt == 4 ? countBytes + 2 * ((w * h.cmpCount + 127) / 128) : (pt == 2 ? w * 3 : h.rowBytes);
  }
  if (!in.Streamed() && uint64_t(h.height) * minRow > in.Remaining())
    return in.Fail("picture: pixel data of at least {} bytes, {} left", uint64_t(h.height) * minRow,
                   in.Remaining());
  return true;
}

bool Player::ReadBitsPlacement(const BitsHeader& h, BitsPlacement* place) {
  if (h.isPixMap && h.indexed) {
    uint32_t seed, flags, sizeField;
    if (!in.U32(&seed) || !in.U16(&flags) || !in.U16(&sizeField)) return false;
    int32_t n = int16_t(uint16_t(sizeField)) + 1;
    if (n < 0 || n > int32_t(pict::kMaxColorEntries))
      return in.Fail("picture: colour table of {} entries, 0 to {} allowed", n,
                     pict::kMaxColorEntries);
    place->table.assign(size_t(1) << h.pixelSize, 0);
    for (int32_t i = 0; i < n; ++i) {
      uint32_t value, r, g, b;
      if (!in.U16(&value) || !in.U16(&r) || !in.U16(&g) || !in.U16(&b)) return false;
      uint32_t index = (flags & pict::kDeviceTableFlag) ? uint32_t(i) : value;
      if (index < place->table.size())
        place->table[index] = (r >> 8) << 16 | (g >> 8) << 8 | (b >> 8);
    }
  }
  if (!in.R(&place->srcRect) || !in.R(&place->dstRect) || !in.U16(&place->mode)) return false;
  return !h.masked || ReadRegion(in, &place->mask);
}

// Word PackBits (packType 3) of one 16-bit row.
bool Player::UnpackWords(const std::vector<uint8_t>& packed, size_t n, uint8_t* row, uint32_t w,
                         int64_t y) {
  size_t i = 0, o = 0;
  while (o < size_t(w)) {
    if (i >= n)
      return in.Fail("picture: 16-bit row {} ends after {} of {} pixels in {} packed bytes", y, o,
                     w, n);
    int8_t c = int8_t(packed[i++]);
    if (c >= 0) {
      size_t k = size_t(c) + 1;
      if (i + 2 * k > n || o + k > w)
        return in.Fail(
            "picture: 16-bit row {}: {} literal pixels at pixel {} overrun the row of {} or its {} "
            "packed bytes",
            y, k, o, w, n);
      std::memcpy(row + o * 2, packed.data() + i, 2 * k);
      i += 2 * k;
      o += k;
    } else if (c != -128) {
      size_t k = size_t(1 - c);
      if (i + 2 > n || o + k > w)
        return in.Fail(
            "picture: 16-bit row {}: a run of {} pixels at pixel {} overruns the row of {} or its "
            "{} "
            "packed bytes",
            y, k, o, w, n);
      for (size_t j = 0; j < k; ++j) std::memcpy(row + (o + j) * 2, packed.data() + i, 2);
      i += 2;
      o += k;
    }
  }
  return true;
}

// Rows into memory in the format they were written in.
bool Player::DecodeBitsRows(const BitsHeader& h, BitsPixels* px) {
  const uint32_t rowBytes = h.rowBytes, pixelSize = h.pixelSize, cmpCount = h.cmpCount;
  if (h.indexed) {
    px->format = pixelSize == 1 && !h.isPixMap ? k1MonochromePixelFormat : OSType(pixelSize);
    px->memRowBytes = rowBytes;
  } else if (pixelSize == 16) {
    px->format = k16BE555PixelFormat;
    px->memRowBytes = uint32_t(h.width) * 2;
  } else {
    px->format = k32ARGBPixelFormat;
    px->memRowBytes = uint32_t(h.width) * 4;
  }
  px->bytes.assign(static_cast<size_t>(px->memRowBytes) * size_t(h.height), 0);
  std::vector<uint8_t> packed;
  auto rowCount = [&](uint32_t* n) {
    return rowBytes > pict::kByteCountRowBytes ? in.U16(n) : in.U8(n);
  };
  auto readPacked = [&](uint32_t* n) {
    if (!rowCount(n)) return false;
    packed.resize(*n);
    return in.Read(packed.data(), *n);
  };
  const uint32_t w = uint32_t(h.width);
  for (int64_t y = 0; y < h.height; ++y) {
    uint8_t* row = px->bytes.data() + size_t(y) * px->memRowBytes;
    if (h.indexed) {
      if (rowBytes < pict::kPackedRowBytes) {
        if (!in.Read(row, rowBytes)) return false;
      } else {
        uint32_t n;
        if (!readPacked(&n)) return false;
        size_t used;
        if (!UnpackBits(packed.data(), n, row, rowBytes, &used))
          return in.Fail("picture: indexed row {} of {} packed bytes does not unpack to {} bytes",
                         y, n, rowBytes);
      }
      continue;
    }
    if (pixelSize == 16) {
      uint32_t pt = h.packType == 0 ? 3 : h.packType;
      if (rowBytes < pict::kPackedRowBytes || pt == 1) {
        std::vector<uint8_t> raw(rowBytes);
        if (!in.Read(raw.data(), rowBytes)) return false;
        std::memcpy(row, raw.data(), size_t(w) * 2);
      } else if (pt == 3) {
        uint32_t n;
        if (!readPacked(&n) || !UnpackWords(packed, n, row, w, y)) return false;
      } else {
        return in.Fail("picture: pack type {} of 16-bit pixels, 1 or 3 allowed", pt);
      }
      continue;
    }
    // 32-bit.
    uint32_t pt = h.packType == 0 ? 4 : h.packType;
    if (rowBytes < pict::kPackedRowBytes || pt == 1) {
      std::vector<uint8_t> raw(rowBytes);
      if (!in.Read(raw.data(), rowBytes)) return false;
      std::memcpy(row, raw.data(), size_t(w) * 4);
      if (cmpCount == 3) {
        for (uint32_t x = 0; x < w; ++x) row[x * 4] = 0;
      }
    } else if (pt == 2) {
      std::vector<uint8_t> raw(size_t(w) * 3);
      if (!in.Read(raw.data(), raw.size())) return false;
      for (uint32_t x = 0; x < w; ++x) {
        row[x * 4] = 0;
        std::memcpy(row + x * 4 + 1, raw.data() + x * 3, 3);
      }
    } else if (pt == 4) {
      uint32_t n;
      if (!readPacked(&n)) return false;
      std::vector<uint8_t> planes(size_t(w) * cmpCount);
      size_t used;
      if (!UnpackBits(packed.data(), n, planes.data(), planes.size(), &used))
        return in.Fail("picture: 32-bit row {} of {} packed bytes does not unpack to {} bytes", y,
                       n, planes.size());
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* p = row + x * 4;
        if (cmpCount == 4) {
          p[0] = planes[x];
          p[1] = planes[w + x];
          p[2] = planes[2 * size_t(w) + x];
          p[3] = planes[3 * size_t(w) + x];
        } else {
          p[0] = 0;
          p[1] = planes[x];
          p[2] = planes[w + x];
          p[3] = planes[2 * size_t(w) + x];
        }
      }
    } else {
      return in.Fail("picture: pack type {} of 32-bit pixels, 1, 2 or 4 allowed", pt);
    }
  }
  return true;
}

bool Player::Bits(uint32_t op) {
  BitsHeader h;
  BitsPlacement place;
  BitsPixels px;
  if (!ReadBitsHeader(op, &h) || !CheckBitsSize(h) || !ReadBitsPlacement(h, &place) ||
      !DecodeBitsRows(h, &px))
    return false;
  const std::vector<uint32_t>& table = place.table;
  const uint32_t pixelSize = h.pixelSize;

  // A pixel map over those pixels, as the bits proc sees it.
  PixMapHandle pm = NewPixMap();
  if (pm == nullptr)
    return in.Fail("picture: no memory for a pixel map of {} by {}", h.width, h.height);
  CTabHandle ctab = nullptr;
  if (!table.empty()) {
    Handle th = NewHandleClear(ColorTableHandleSize(SInt32(table.size())));
    if (th == nullptr) {
      DisposePixMap(pm);
      return in.Fail("picture: no memory for a colour table of {} entries", table.size());
    }
    ctab = CTabHandle(th);
    (**ctab).ctSeed = 0x711;
    (**ctab).ctFlags = 0;
    (**ctab).ctSize = SInt16(table.size() - 1);
    for (size_t i = 0; i < table.size(); ++i) {
      (**ctab).ctTable[i].value = SInt16(i);
      (**ctab).ctTable[i].rgb =
          RGBColor{UInt16(((table[i] >> 16) & 255) * 257), UInt16(((table[i] >> 8) & 255) * 257),
                   UInt16((table[i] & 255) * 257)};
    }
  }
  BitMap bm{};
  const BitMap* src;
  {
    PixMap& p = **pm;
    p.baseAddr = reinterpret_cast<Ptr>(px.bytes.data());
    p.bounds = h.bounds;
    const qd::Format* f =
        qd::FindFormat(px.format == k1MonochromePixelFormat ? OSType(1) : px.format);
    p.pixelType = h.indexed ? 0 : RGBDirect;
    p.pixelSize = SInt16(pixelSize);
    p.cmpCount = SInt16(h.indexed ? 1 : h.cmpCount);
    p.cmpSize = SInt16(h.indexed ? pixelSize : (pixelSize == 16 ? 5 : 8));
    p.pixelFormat = f ? f->format : px.format;
    p.pmTable = ctab;
    QTSetPixMapHandleRowBytes(pm, px.memRowBytes);
    if (px.format == k1MonochromePixelFormat && !h.isPixMap) {
      bm.baseAddr = p.baseAddr;
      bm.rowBytes = SInt16(px.memRowBytes);
      bm.bounds = h.bounds;
      src = &bm;
    } else {
      src = reinterpret_cast<const BitMap*>(*pm);
    }
  }
  RgnHandle maskRgn = nullptr;
  if (h.masked) {
    maskRgn = NewRgn();
    if (maskRgn) qd::Store(place.mask, maskRgn);
  }
  if (!Drawing()) {
    if (scanBits && *scanBits)
      (*scanBits)(src, &place.srcRect, &place.dstRect, SInt16(place.mode), maskRgn);
  } else {
    Rect mapped = MapR(place.dstRect);
    if (maskRgn) {
      Rect fr = frame, dr = dst;
      MapRgn(maskRgn, &fr, &dr);
    }
    QDBitsProcPtr proc =
        (port->grafProcs && port->grafProcs->bitsProc) ? port->grafProcs->bitsProc : &StdBits;
    proc(src, &place.srcRect, &mapped, SInt16(place.mode), maskRgn);
  }
  DisposeRgn(maskRgn);
  DisposePixMap(pm);  // disposes ctab too
  return in.Ok();
}

bool Player::Run() {
  for (int guard = 0;; ++guard) {
    uint32_t op;
    in.ExpectOpcode();
    if (v2) {
      if (!in.Align() || !in.U16(&op)) return false;
    } else {
      if (!in.U8(&op)) return false;
    }
    in.SetOpcode(op);
    if (scanOp) scanOp(&frame, &dst, UInt16(op), SInt16(v2 ? 2 : 1));
    if (op == pict::kOpEndPic) return true;
    uint32_t u, n;
    int32_t s;
    Point p, q;
    Rect r;
    switch (op) {
      case pict::kNop:
      case pict::kHiliteMode:
      case pict::kDefHilite:
      case pict::kReserved17:
      case pict::kReserved17 + 1:
      case pict::kReserved19:
        break;
      case pict::kClip: {
        Region clip;
        if (!ReadRegion(in, &clip)) return false;
        SetClip(clip);
        break;
      }
      case pict::kBkPat: {
        Pattern pat;
        if (!ReadPattern(&pat)) return false;
        if (Drawing()) port->bkPat = pat;
        break;
      }
      case pict::kTxFont:
        if (!in.S16(&s)) return false;
        if (Drawing()) port->txFont = SInt16(s);
        break;
      case pict::kTxFace:
        if (!in.U8(&u)) return false;
        if (Drawing()) port->txFace = Style(u);
        break;
      case pict::kTxMode:
        if (!in.S16(&s)) return false;
        if (Drawing()) port->txMode = SInt16(s);
        break;
      case pict::kSpExtra:
        if (!in.U32(&u)) return false;
        break;
      case pict::kPnSize:
        if (!in.P(&p)) return false;
        if (Drawing()) port->pnSize = Point{SInt16(ScaleV(p.v)), SInt16(ScaleH(p.h))};
        break;
      case pict::kPnMode:
        if (!in.S16(&s)) return false;
        if (Drawing()) port->pnMode = SInt16(s);
        break;
      case pict::kPnPat:
      case pict::kFillPat: {
        Pattern pat;
        if (!ReadPattern(&pat)) return false;
        if (Drawing()) (op == pict::kPnPat ? port->pnPat : port->fillPat) = pat;
        break;
      }
      case pict::kOvSize:
        if (!in.P(&ovSize)) return false;
        break;
      case pict::kOrigin:
        if (!in.U32(&u)) return false;
        break;
      case pict::kTxSize:
        if (!in.S16(&s)) return false;
        txSize = SInt16(s);
        break;
      case pict::kFgColor:
      case pict::kBkColor:
        if (!in.U32(&u)) return false;
        if (Drawing()) (op == pict::kFgColor ? ForeColor : BackColor)(SInt32(u));
        break;
      case pict::kTxRatio:
        if (!in.Skip(2 * pict::kPointSize)) return false;
        break;
      case pict::kVersion:
        if (v2) {
          if (!in.U16(&u)) return false;
        } else if (!in.U8(&u)) {
          return false;
        }
        break;
      case pict::kPnLocHFrac:
      case pict::kChExtra:
        if (!in.U16(&u)) return false;
        break;
      case pict::kRGBFgColor:
      case pict::kRGBBkColor:
      case pict::kHiliteColor:
      case pict::kOpColor: {
        RGBColor c;
        if (!ReadRGB(&c)) return false;
        if (Drawing() && op == pict::kRGBFgColor) port->rgbFgColor = c;
        if (Drawing() && op == pict::kRGBBkColor) port->rgbBkColor = c;
        if (Drawing() && op == pict::kOpColor) port->rgbOpColor = c;
        break;
      }
      case pict::kLine:
      case pict::kLineFrom:
      case pict::kShortLine:
      case pict::kShortLineFrom: {
        if (op == pict::kLine || op == pict::kShortLine) {
          if (!in.P(&p)) return false;
        } else {
          p = pen;
        }
        if (op == pict::kLine || op == pict::kLineFrom) {
          if (!in.P(&q)) return false;
        } else {
          uint32_t dh, dv;
          if (!in.U8(&dh) || !in.U8(&dv)) return false;
          q = Point{SInt16(p.v + int8_t(dv)), SInt16(p.h + int8_t(dh))};
        }
        pen = q;
        if (Drawing()) {
          Point a = MapP(p), b = MapP(q);
          MoveTo(a.h, a.v);
          MacLineTo(b.h, b.v);
        }
        break;
      }
      case pict::kLongText:
        if (!in.P(&pen) || !in.U8(&n) || !ReadText(n)) return false;
        break;
      case pict::kDHText:
      case pict::kDVText:
        if (!in.U8(&u) || !in.U8(&n)) return false;
        if (op == pict::kDHText)
          pen.h = SInt16(pen.h + u);
        else
          pen.v = SInt16(pen.v + u);
        if (!ReadText(n)) return false;
        break;
      case pict::kDHDVText: {
        uint32_t dv;
        if (!in.U8(&u) || !in.U8(&dv) || !in.U8(&n)) return false;
        pen.h = SInt16(pen.h + u);
        pen.v = SInt16(pen.v + dv);
        if (!ReadText(n)) return false;
        break;
      }
      case pict::kBitsRect:
      case pict::kBitsRgn:
      case pict::kPackBitsRect:
      case pict::kPackBitsRgn:
      case pict::kDirectBitsRect:
      case pict::kDirectBitsRgn:
        if (!Bits(op)) return false;
        break;
      case pict::kShortComment:
        if (!in.U16(&u)) return false;
        break;
      case pict::kLongComment:
        if (!in.U16(&u) || !in.U16(&n) || !in.Skip(n)) return false;
        break;
      case pict::kHeaderOp:
        if (!in.Skip(pict::kHeaderOpSize)) return false;
        break;
      default:
        if (op >= pict::kFrameRect && op < pict::kFramePoly) {
          int kind = int((op - pict::kFrameRect) >> 4);  // rect, rrect, oval, arc
          bool same = (op & pict::kSameShapeFlag) != 0;
          Rect* last = kind == 0   ? &lastRect
                       : kind == 1 ? &lastRRect
                       : kind == 2 ? &lastOval
                                   : &lastArc;
          if (!same && !in.R(last)) return false;
          if (kind == 3) {
            int32_t a0, a1;
            if (!in.S16(&a0) || !in.S16(&a1)) return false;
            arcStart = SInt16(a0);
            arcAngle = SInt16(a1);
          }
          Verb(kind, int(op & 7), *last);
          break;
        }
        if (op >= pict::kFramePoly && op < pict::kFrameRgn) {
          if (!(op & pict::kSameShapeFlag)) {
            if (!in.U16(&u) || !in.R(&r)) return false;
            if (u < pict::kPolygonHeaderSize)
              return in.Fail("picture: polygon size {}, at least {} allowed", u,
                             pict::kPolygonHeaderSize);
            if ((u - pict::kPolygonHeaderSize) % pict::kPointSize != 0)
              return in.Fail("picture: polygon size {} is not {} plus whole points", u,
                             pict::kPolygonHeaderSize);
            if (!in.Streamed() && u - pict::kPolygonHeaderSize > in.Remaining())
              return in.Fail("picture: polygon of {} bytes, {} left", u,
                             in.Remaining() + pict::kPolygonHeaderSize);
            lastPoly.resize((u - pict::kPolygonHeaderSize) / pict::kPointSize);
            for (Point& pt : lastPoly) {
              if (!in.P(&pt)) return false;
            }
          }
          PolyVerb(int(op & 7));
          break;
        }
        if (op >= pict::kFrameRgn && op < pict::kBitsRect) {
          if (!(op & pict::kSameShapeFlag) && !ReadRegion(in, &lastRgn)) return false;
          RgnVerb(int(op & 7));
          break;
        }
        if (op >= pict::kBkPixPat && op <= pict::kFillPixPat)
          return in.Fail("picture: pixel pattern opcode {} at offset {}, not read here",
                         HexText(op), in.Position() - (v2 ? 2 : 1));
        // Reserved opcodes, skipped by their documented lengths.
        if (InRanges(op, pict::kReservedLength16)) {
          if (!in.U16(&n) || !in.Skip(n)) return false;
          break;
        }
        if (InRanges(op, pict::kReservedNoData)) break;
        if (InRanges(op, pict::kReservedLength32)) {
          if (!in.U32(&n) || !in.Skip(n)) return false;
          break;
        }
        if (op >= pict::kReservedSizedFirst && op <= pict::kReservedSizedLast) {
          if (!in.Skip(size_t(op >> 8) * 2)) return false;
          break;
        }
        return in.Fail("picture: unknown opcode {} at offset {}", HexText(op),
                       in.Position() - (v2 ? 2 : 1));
    }
    if (!in.Ok()) return false;
    (void)guard;
  }
}

// Reads the version and runs the opcodes; the header's ten bytes are already taken. On failure
// *why holds the words.
OSErr Play(Player& pl, ErrorText* why) {
  uint32_t first;
  if (!pl.in.U16(&first)) {
    *why = pl.in.Why();
    return pictInfoBadErr;
  }
  if (first == pict::kVersion1) {
    pl.v2 = false;
  } else if (first == pict::kVersion) {
    uint32_t ver;
    if (!pl.in.U16(&ver)) {
      *why = pl.in.Why();
      return pictInfoBadErr;
    }
    if (ver != pict::kVersion2) {
      *why = ErrorText("picture: version 2 word {}, {} expected", HexText(ver),
                       HexText(pict::kVersion2));
      return pictVersionErr;
    }
    pl.v2 = true;
  } else {
    *why = ErrorText("picture: version {}, {} or {} {} expected", HexText(first),
                     HexText(pict::kVersion1), HexText(pict::kVersion), HexText(pict::kVersion2));
    return pictVersionErr;
  }
  if (pl.Run()) return noErr;
  *why = pl.in.Why();
  return pictInfoBadErr;
}

// The frame of a picture about to be played; pictInfoBadErr with the words when there is none.
OSErr PlayableFrame(PicHandle pic, Rect* frame) {
  if (GetPictureFrame(pic, frame) != noErr) {
    return PictResult(pictInfoBadErr,
                      ErrorText("picture: {} bytes, at least {} needed",
                                pic && *pic ? GetHandleSize(Handle(pic)) : 0, pict::kHeaderSize));
  }
  return noErr;
}

}  // namespace

void DrawPicture(PicHandle pic, const Rect* dstRect) {
  CGrafPtr port = GetQDPort();
  Rect frame;
  if (dstRect == nullptr) {
    qd::SetError(PictResult(pictInfoBadErr, ErrorText("picture: no destination rectangle")));
    return;
  }
  if (OSErr err = PlayableFrame(pic, &frame)) {
    qd::SetError(err);
    return;
  }
  if (EmptyRect(&frame)) {
    qd::SetError(
        PictResult(pictInfoBadErr, ErrorText("picture: frame {}, {}, {}, {} is empty", frame.top,
                                             frame.left, frame.bottom, frame.right)));
    return;
  }
  if (EmptyRect(dstRect)) {
    qd::SetError(PictResult(noErr, ErrorText()));
    return;
  }
  QDGetPicProcPtr get =
      (port->grafProcs && port->grafProcs->getPicProc && port->grafProcs->getPicProc != &StdGetPic)
          ? port->grafProcs->getPicProc
          : nullptr;
  Size size = GetHandleSize(Handle(pic));
  // The handle's bytes, copied: a bits proc may draw pictures itself.
  std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(*pic) + 10,
                             reinterpret_cast<const uint8_t*>(*pic) + size);
  PicReader reader(bytes.data(), bytes.size(), get);
  Player pl(reader);
  pl.port = port;
  pl.frame = frame;
  pl.dst = *dstRect;
  pl.baseClip = qd::Load(port->clipRgn);
  // The picture's drawing state does not leak into the port.
  PenState pen;
  GetPenState(&pen);
  RGBColor fg = port->rgbFgColor, bg = port->rgbBkColor, op = port->rgbOpColor;
  Pattern bk = port->bkPat, fill = port->fillPat;
  SInt16 font = port->txFont, mode = port->txMode, tsize = port->txSize;
  Style face = port->txFace;
  RgnHandle clip = NewRgn();
  if (clip) GetClip(clip);
  ErrorText why;
  OSErr err = PictResult(Play(pl, &why), why);
  SetPenState(&pen);
  port->rgbFgColor = fg;
  port->rgbBkColor = bg;
  port->rgbOpColor = op;
  port->bkPat = bk;
  port->fillPat = fill;
  port->txFont = font;
  port->txMode = mode;
  port->txSize = tsize;
  port->txFace = face;
  if (clip) {
    SetClip(clip);
    DisposeRgn(clip);
  }
  qd::SetError(err);
}

OSErr ScanPicture(PicHandle pic, const PictureBitsScan& bitsProc, QDOpcodeProcPtr opcodeProc) {
  Rect frame;
  if (OSErr err = PlayableFrame(pic, &frame)) return err;
  Size size = GetHandleSize(Handle(pic));
  std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(*pic) + 10,
                             reinterpret_cast<const uint8_t*>(*pic) + size);
  PicReader reader(bytes.data(), bytes.size(), nullptr);
  Player pl(reader);
  pl.frame = frame;
  pl.dst = frame;
  pl.scanBits = &bitsProc;
  pl.scanOp = opcodeProc;
  ErrorText why;
  return PictResult(Play(pl, &why), why);
}

const char* PictErrorText() { return gPictWhy.c_str(); }

void StdGetPic(void* dataPtr, SInt16 byteCount) {
  // Only reached when a caller calls it directly: the handle is read by DrawPicture itself.
  if (dataPtr && byteCount > 0) std::memset(dataPtr, 0, size_t(byteCount));
}
