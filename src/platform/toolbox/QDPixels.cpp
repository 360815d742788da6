// Pixel formats, colour tables and the copy engine behind CopyBits and CopyMask.
//
// Each format is a traits type (Load, Store of one pixel as ARGB); one row template per direction
// turns it into the row loaders of the format table. Every conversion goes through ARGB, so a new
// format is one traits type and one table row.
#include <algorithm>
#include <cstring>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QDInternal.h"
#include "platform/toolbox/Resources.h"

namespace qd {

namespace {

// ARGB pixel with alpha 0. Formats without an alpha channel load this way, so a plain copy from
// one of them into a 32-bit alpha format writes 0 to the alpha byte.
constexpr uint32_t kWhite = 0x00FFFFFF;

void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

// Sub-byte index formats: pixel x of a row, most significant bits first.
template <int kBits>
uint32_t GetBits(const uint8_t* row, int32_t x) {
  // For kBits = 2 and x = 5, bit is 10: byte 1, two bits in, so the shift below is 8 - 2 - 2 = 4
  // and the value comes from bits 5 and 4 of that byte.
  int32_t bit = x * kBits;
  return (row[bit >> 3] >> (8 - kBits - (bit & 7))) & ((1u << kBits) - 1);
}
// Read-modify-write of one byte: the other pixels in it keep their bits, and v is masked so that a
// value too wide for the field cannot spill into a neighbour.
template <int kBits>
void PutBits(uint8_t* row, int32_t x, uint32_t v) {
  int32_t bit = x * kBits;
  int shift = 8 - kBits - (bit & 7);
  uint8_t m = uint8_t(((1u << kBits) - 1) << shift);
  row[bit >> 3] = uint8_t((row[bit >> 3] & ~m) | ((v << shift) & m));
}

// One-bit pixels without a table: a set bit is black. Storing thresholds the luminance at 128, so
// a colour of luminance 127 becomes black and one of 128 becomes white.
struct Mono1 {
  static uint32_t Load(const uint8_t* row, int32_t x, Palette*) {
    return GetBits<1>(row, x) ? 0 : kWhite;
  }
  static void Store(uint8_t* row, int32_t x, uint32_t c, Palette*) {
    PutBits<1>(row, x, Luma(c) < 128 ? 1 : 0);
  }
};

// Pixels that are indices into a Palette. The caller must have called Palette::Set first; Store
// takes the nearest entry when the exact colour is not in the table.
template <int kBits>
struct Indexed {
  static uint32_t Load(const uint8_t* row, int32_t x, Palette* pal) {
    return pal->entries[kBits == 8 ? row[x] : GetBits<kBits>(row, x)];
  }
  static void Store(uint8_t* row, int32_t x, uint32_t c, Palette* pal) {
    uint8_t i = pal->Index(c);
    if (kBits == 8) {
      row[x] = i;
    } else {
      PutBits<kBits>(row, x, i);
    }
  }
};

// Indexed greys: index 0 white, the last index black.
template <int kBits>
struct GreyIndexed {
  static constexpr uint32_t kMax = (1u << kBits) - 1;
  static uint32_t Load(const uint8_t* row, int32_t x, Palette*) {
    uint32_t i = kBits == 8 ? row[x] : GetBits<kBits>(row, x);
    // Rounds to the nearest 8-bit level. With 2 bits, index 1 gives (255 + 1) / 3 = 85, so grey
    // 170.
    uint32_t g = 255 - (i * 255 + kMax / 2) / kMax;
    return g << 16 | g << 8 | g;
  }
  static void Store(uint8_t* row, int32_t x, uint32_t c, Palette*) {
    // Inverse of Load, also rounded: with 2 bits, luminance 170 gives (85 * 3 + 127) / 255 = 1, so
    // a loaded grey stores back to its own index.
    uint32_t i = ((255 - Luma(c)) * kMax + 127) / 255;
    if (kBits == 8) {
      row[x] = uint8_t(i);
    } else {
      PutBits<kBits>(row, x, i);
    }
  }
};

// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 248 | 7 = 255
// and 16 becomes 132. A plain shift would turn white into 248.
inline uint32_t Expand5(uint32_t v) { return v << 3 | v >> 2; }
inline uint32_t Expand6(uint32_t v) { return v << 2 | v >> 4; }

// 16-bit pixels in either byte order, assembled byte by byte so that neither the host's byte order
// nor the row's alignment matters. In the 555 layouts the top bit is ignored on load and written
// as 0.
template <bool kBigEndian, bool k565>
struct Rgb16 {
  static uint32_t Load(const uint8_t* row, int32_t x, Palette*) {
    const uint8_t* p = row + x * 2;
    uint32_t v = kBigEndian ? uint32_t(p[0] << 8 | p[1]) : uint32_t(p[1] << 8 | p[0]);
    if (k565) return Expand5(v >> 11) << 16 | Expand6((v >> 5) & 63) << 8 | Expand5(v & 31);
    return Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
  }
  static void Store(uint8_t* row, int32_t x, uint32_t c, Palette*) {
    uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    // Channels are truncated, not rounded. Since Expand5 and Expand6 keep the original value in
    // the top bits, a pixel loaded and stored again is unchanged, apart from the unused bit of
    // 555.
    uint32_t v = k565 ? ((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                      : ((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    uint8_t* p = row + x * 2;
    if (kBigEndian) {
      p[0] = uint8_t(v >> 8);
      p[1] = uint8_t(v);
    } else {
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
    }
  }
};

// Byte-ordered formats: kA, kR, kG, kB are byte offsets in the pixel (kA < 0: none).
template <int kSize, int kA, int kR, int kG, int kB>
struct Bytes {
  static uint32_t Load(const uint8_t* row, int32_t x, Palette*) {
    const uint8_t* p = row + x * kSize;
    // The inner test keeps the index at 0 or more when kA is -1: the expression is still compiled
    // for formats without alpha, even though its value is not used there.
    return (kA >= 0 ? uint32_t(p[kA < 0 ? 0 : kA]) << 24 : 0) | uint32_t(p[kR]) << 16 |
           uint32_t(p[kG]) << 8 | p[kB];
  }
  static void Store(uint8_t* row, int32_t x, uint32_t c, Palette*) {
    uint8_t* p = row + x * kSize;
    if (kA >= 0) p[kA < 0 ? 0 : kA] = uint8_t(c >> 24);
    p[kR] = uint8_t(c >> 16);
    p[kG] = uint8_t(c >> 8);
    p[kB] = uint8_t(c);
  }
};

struct Grey16 {  // 'b16g': 0 black
  static uint32_t Load(const uint8_t* row, int32_t x, Palette*) {
    // The sample is big-endian, so this is its high byte; the low byte is dropped.
    uint32_t g = row[x * 2];
    return g << 16 | g << 8 | g;
  }
  static void Store(uint8_t* row, int32_t x, uint32_t c, Palette*) {
    // Multiplying by 257 repeats the byte in both halves (0xAB becomes 0xABAB), which maps 255 to
    // 65535 and gives the same byte back on the next Load.
    PutBe16(row + x * 2, Luma(c) * 257);
  }
};

// Four big-endian 16-bit samples in the order alpha, red, green, blue. Load keeps the high byte of
// each, so 16-bit precision survives only where CopyRaster moves the bytes without conversion.
struct Argb64 {  // 'b64a'
  static uint32_t Load(const uint8_t* row, int32_t x, Palette*) {
    const uint8_t* p = row + x * 8;
    return uint32_t(p[0]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[4]) << 8 | p[6];
  }
  static void Store(uint8_t* row, int32_t x, uint32_t c, Palette*) {
    uint8_t* p = row + x * 8;
    PutBe16(p, (c >> 24) * 257);
    PutBe16(p + 2, ((c >> 16) & 255) * 257);
    PutBe16(p + 4, ((c >> 8) & 255) * 257);
    PutBe16(p + 6, (c & 255) * 257);
  }
};

// Here x is a pixel offset from the start of the row, not a coordinate; callers subtract
// bounds.left first. The loop sits inside the template so that the indirect call through the
// format table is made once per run of pixels, not once per pixel.
template <class F>
void LoadRow(const uint8_t* row, int32_t x, int32_t n, uint32_t* out, Palette* pal) {
  for (int32_t i = 0; i < n; ++i) out[i] = F::Load(row, x + i, pal);
}
template <class F>
void StoreRow(uint8_t* row, int32_t x, int32_t n, const uint32_t* in, Palette* pal) {
  for (int32_t i = 0; i < n; ++i) F::Store(row, x + i, in[i], pal);
}

using Be555 = Rgb16<true, false>;
using Le555 = Rgb16<false, false>;
using Be565 = Rgb16<true, true>;
using Le565 = Rgb16<false, true>;
using Rgb24 = Bytes<3, -1, 0, 1, 2>;
using Bgr24 = Bytes<3, -1, 2, 1, 0>;
using Argb32 = Bytes<4, 0, 1, 2, 3>;
using Bgra32 = Bytes<4, 3, 2, 1, 0>;
using Abgr32 = Bytes<4, 0, 3, 2, 1>;
using Rgba32 = Bytes<4, 3, 0, 1, 2>;

// The fields are positional and must follow the member order of Format.
#define QD_FORMAT(code, bits, indexed, grey, alpha, F) \
  { code, bits, indexed, grey, alpha, &LoadRow<F>, &StoreRow<F> }
// The indexed flag must be true for the Indexed rows: CopyRaster calls Palette::Set only when it
// is, and a row without it would look colours up in a palette that was never filled. The grey rows
// compute their levels and need no palette.
const Format kFormats[] = {
    QD_FORMAT(k1MonochromePixelFormat, 1, false, false, false, Mono1),
    QD_FORMAT(k2IndexedPixelFormat, 2, true, false, false, Indexed<2>),
    QD_FORMAT(k4IndexedPixelFormat, 4, true, false, false, Indexed<4>),
    QD_FORMAT(k8IndexedPixelFormat, 8, true, false, false, Indexed<8>),
    QD_FORMAT(k1IndexedGrayPixelFormat, 1, false, true, false, GreyIndexed<1>),
    QD_FORMAT(k2IndexedGrayPixelFormat, 2, false, true, false, GreyIndexed<2>),
    QD_FORMAT(k4IndexedGrayPixelFormat, 4, false, true, false, GreyIndexed<4>),
    QD_FORMAT(k8IndexedGrayPixelFormat, 8, false, true, false, GreyIndexed<8>),
    QD_FORMAT(k16BE555PixelFormat, 16, false, false, false, Be555),
    QD_FORMAT(k16LE555PixelFormat, 16, false, false, false, Le555),
    QD_FORMAT(k16BE565PixelFormat, 16, false, false, false, Be565),
    QD_FORMAT(k16LE565PixelFormat, 16, false, false, false, Le565),
    QD_FORMAT(k24RGBPixelFormat, 24, false, false, false, Rgb24),
    QD_FORMAT(k24BGRPixelFormat, 24, false, false, false, Bgr24),
    QD_FORMAT(k32ARGBPixelFormat, 32, false, false, true, Argb32),
    QD_FORMAT(k32BGRAPixelFormat, 32, false, false, true, Bgra32),
    QD_FORMAT(k32ABGRPixelFormat, 32, false, false, true, Abgr32),
    QD_FORMAT(k32RGBAPixelFormat, 32, false, false, true, Rgba32),
    QD_FORMAT(k16GrayPixelFormat, 16, false, false, false, Grey16),
    QD_FORMAT(k64ARGBPixelFormat, 64, false, false, true, Argb64),
};
#undef QD_FORMAT

// Keeps the high byte of each 16-bit component: 0xFC00, 0xF37D, 0x052F becomes 0x00FCF305.
uint32_t Rgb48(UInt16 r, UInt16 g, UInt16 b) {
  return uint32_t(r >> 8) << 16 | uint32_t(g >> 8) << 8 | (b >> 8);
}

// The classic 16-colour table.
const uint16_t k4BitTable[16][3] = {
    {0xFFFF, 0xFFFF, 0xFFFF}, {0xFC00, 0xF37D, 0x052F}, {0xFFFF, 0x648A, 0x028C},
    {0xDD6B, 0x08C2, 0x06A2}, {0xF2D7, 0x0856, 0x84EC}, {0x46E3, 0x0000, 0xA53E},
    {0x0000, 0x0000, 0xD400}, {0x0241, 0xAB54, 0xEAFF}, {0x1F21, 0xB793, 0x1431},
    {0x0000, 0x64AF, 0x11B0}, {0x5600, 0x2C9D, 0x0524}, {0x90D7, 0x7160, 0x3AE9},
    {0xC000, 0xC000, 0xC000}, {0x8000, 0x8000, 0x8000}, {0x4000, 0x4000, 0x4000},
    {0x0000, 0x0000, 0x0000},
};

}  // namespace

// The result points into the static table, so it stays valid and two rasters have the same format
// exactly when their pointers are equal; CopyRaster relies on that. An unknown code gives null.
const Format* FindFormat(OSType format) {
  for (const Format& f : kFormats) {
    if (f.format == format) return &f;
  }
  return nullptr;
}

// For these depths the depth number is itself the format code; 33 to 40 are the greys, 32 plus the
// bits per pixel. Any other depth gives 0, the callers' sign for no format.
OSType ToolboxFormatForDepth(int depth) {
  switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 33:
    case 34:
    case 36:
    case 40:
      return OSType(depth);
    default:
      return 0;
  }
}

// Fills entries with the built-in table for an id and returns true; an unknown id returns false
// with entries empty. Index 0 is white and the last index black in each table.
bool StandardTable(int id, std::vector<uint32_t>* entries) {
  entries->clear();
  // Ids above 64 share the table of id - 64, so 72 gives the same colours as 8.
  int depth = id > 64 ? id - 64 : id;
  if (id == 33 || id == 34 || id == 36 || id == 40) {
    int n = 1 << (id - 32);
    for (int i = 0; i < n; ++i) {
      // The same rounding as GreyIndexed::Load, so an index means the same grey in both: for n =
      // 4, index 1 is 170.
      uint32_t g = 255 - uint32_t(i * 255 + (n - 1) / 2) / uint32_t(n - 1);
      entries->push_back(g << 16 | g << 8 | g);
    }
    return true;
  }
  switch (depth) {
    case 1:
      *entries = {kWhite, 0};
      return true;
    case 2:
      *entries = {kWhite, 0x00ACACAC, 0x00555555, 0};
      return true;
    case 4:
      for (auto& c : k4BitTable) entries->push_back(Rgb48(c[0], c[1], c[2]));
      return true;
    case 8: {
      // 6 x 6 x 6 cube from white down (black left out), ramps of red, green, blue and grey, black.
      for (int r = 5; r >= 0; --r) {
        for (int g = 5; g >= 0; --g) {
          for (int b = 5; b >= 0; --b) {
            // Black is left out here and added at the very end, so that it lands on index 255: 215
            // cube colours, 4 ramps of 10 and black make exactly 256.
            if (r == 0 && g == 0 && b == 0) continue;
            entries->push_back(uint32_t(r * 0x33) << 16 | uint32_t(g * 0x33) << 8 |
                               uint32_t(b * 0x33));
          }
        }
      }
      // The multiples of 0x33 are missing because the cube already holds them; including them
      // would create duplicates and overrun 256 entries.
      const uint32_t ramp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
      for (uint32_t v : ramp) entries->push_back(v << 16);
      for (uint32_t v : ramp) entries->push_back(v << 8);
      for (uint32_t v : ramp) entries->push_back(v);
      for (uint32_t v : ramp) entries->push_back(v << 16 | v << 8 | v);
      entries->push_back(0);
      return true;
    }
    default:
      return false;
  }
}

// Loads the colours of ctab for a format of the given depth, or the standard table when ctab is
// null, too small or empty. Both lookup maps are rebuilt, because indices cached for the previous
// table would be wrong for this one.
void Palette::Set(CTabHandle ctab, int bits) {
  count = 1 << std::min(bits, 8);
  // Indices that the table does not mention stay black.
  std::fill(std::begin(entries), std::end(entries), 0u);
  exact.clear();
  nearest.clear();
  bool filled = false;
  if (ctab != nullptr && *ctab != nullptr) {
    Size size = GetHandleSize(Handle(ctab));
    const ColorTable& t = **ctab;
    if (size >= Size(offsetof(ColorTable, ctTable))) {
      // ctSize is the index of the last entry, so the count is one more. It is then limited to
      // what the handle really holds, so an overstated ctSize cannot cause reads past its end; a
      // ctSize of -1 gives 0 entries and the standard table.
      int32_t n = int32_t(t.ctSize) + 1;
      int32_t room = int32_t((size_t(size) - offsetof(ColorTable, ctTable)) / sizeof(ColorSpec));
      n = std::max(0, std::min(n, room));
      for (int32_t i = 0; i < n; ++i) {
        const ColorSpec& cs = t.ctTable[i];
        // With the 0x8000 flag the position in the table is the index; without it the entry's
        // value field is. Entries whose index falls outside the depth are skipped.
        int32_t index = (t.ctFlags & 0x8000) ? i : cs.value;
        if (index >= 0 && index < count)
          entries[index] = Rgb48(cs.rgb.red, cs.rgb.green, cs.rgb.blue);
      }
      filled = n > 0;
    }
  }
  if (!filled) {
    std::vector<uint32_t> std;
    StandardTable(bits, &std);
    for (size_t i = 0; i < std.size() && int(i) < count; ++i) entries[i] = std[i];
  }
  // Runs downwards so that the lowest index wins when a colour occurs twice: with black at 1 and
  // 3, the entry for 3 is written first and then replaced by 1.
  for (int i = count - 1; i >= 0; --i) exact[entries[i]] = uint8_t(i);
}

// Same as Set, but with the grey ramp of 1 << bits levels. Entries past count keep their old
// contents, which is harmless to Index because its search stops at count.
void Palette::SetGrey(int bits) {
  std::vector<uint32_t> g;
  StandardTable(32 + bits, &g);
  count = int(g.size());
  exact.clear();
  nearest.clear();
  for (int i = 0; i < count; ++i) entries[i] = g[size_t(i)];
  for (int i = count - 1; i >= 0; --i) exact[entries[i]] = uint8_t(i);
}

// Finds the index for a colour, ignoring alpha: first an exact match, then an earlier nearest
// match, and last a search over the whole table whose result is remembered. The lookup therefore
// modifies the palette, and one palette must not be used from two threads at once without a lock.
uint8_t Palette::Index(uint32_t argb) {
  uint32_t rgb = argb & 0xFFFFFF;
  auto e = exact.find(rgb);
  if (e != exact.end()) return e->second;
  auto n = nearest.find(rgb);
  if (n != nearest.end()) return n->second;
  int best = 0;
  int32_t bestD = INT32_MAX;
  for (int i = 0; i < count; ++i) {
    int32_t dr = int32_t((rgb >> 16) & 255) - int32_t((entries[i] >> 16) & 255);
    int32_t dg = int32_t((rgb >> 8) & 255) - int32_t((entries[i] >> 8) & 255);
    int32_t db = int32_t(rgb & 255) - int32_t(entries[i] & 255);
    // At most 3 * 255 * 255 = 195075, far below the int32_t limit.
    int32_t d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when two entries are equally near.
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  nearest[rgb] = uint8_t(best);
  return uint8_t(best);
}

// Turns a BitMap or PixMap into the base, row bytes, bounds, format and table that the copy engine
// works on. It returns false for a null map, an unknown format, a null base address, inverted
// bounds or rows too short for the width. After false, out may be partly filled and must not be
// used.
bool ResolveRaster(const BitMap* bits, Raster* out) {
  *out = Raster();
  if (bits == nullptr) return false;
  if (IsPixMap(bits)) {
    const PixMap* pm = reinterpret_cast<const PixMap*>(bits);
    // A base address of -1 is a marker, not a pointer, and must be replaced before any pixel is
    // touched.
    if (pm->baseAddr == Ptr(-1)) {
      // A window's pixels live in its backing world; the window's own map gives the coordinates.
      CGrafPtr backing = WindowBackingForPixMap(pm);
      if (backing == nullptr ||
          !ResolveRaster(reinterpret_cast<const BitMap*>(*backing->portPixMap), out)) {
        return false;
      }
      // The window's bounds are about to replace those of the backing, so both must be the same
      // size; otherwise rows and columns would be addressed outside the backing's pixels.
      if (pm->bounds.right - pm->bounds.left != out->bounds.right - out->bounds.left ||
          pm->bounds.bottom - pm->bounds.top != out->bounds.bottom - out->bounds.top) {
        return false;
      }
      out->bounds = pm->bounds;
      return true;
    }
    out->format = FindFormat(GetPixMapPixelFormat(const_cast<PixMap*>(pm)));
    out->rowBytes = int32_t(QTGetPixMapPtrRowBytes(const_cast<PixMap*>(pm)));
    out->ctab = pm->pmTable;
  } else {
    out->format = FindFormat(k1MonochromePixelFormat);
    // The two top bits of rowBytes are flags, not part of the length.
    out->rowBytes = bits->rowBytes & 0x3FFF;
  }
  out->base = reinterpret_cast<uint8_t*>(bits->baseAddr);
  out->bounds = bits->bounds;
  if (out->format == nullptr || out->base == nullptr) return false;
  int64_t width = int64_t(out->bounds.right) - out->bounds.left;
  if (width < 0 || out->bounds.bottom < out->bounds.top) return false;
  // Compared in bits, so that sub-byte formats are covered: a 1-bit row 17 pixels wide needs 3
  // bytes, since 2 bytes hold only 16. The 64-bit product cannot overflow.
  if (int64_t(out->rowBytes) * 8 < width * out->format->bits) return false;
  return true;
}

namespace {

// Applies f to each of the four bytes, alpha included, as (source, destination, op). The result is
// cut to 8 bits before it is shifted into place, so a sum or difference that leaves the range
// wraps within its own channel instead of disturbing the next.
inline uint32_t PerChannel(uint32_t s, uint32_t d, uint32_t (*f)(uint32_t, uint32_t, uint32_t),
                           uint32_t op) {
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    out |= (f((s >> sh) & 255, (d >> sh) & 255, (op >> sh) & 255) & 255) << sh;
  }
  return out;
}

// Maps black to fg and white to bg, with the values between interpolated per channel. The source's
// alpha passes through.
uint32_t Colourise(uint32_t s, uint32_t fg, uint32_t bg) {
  uint32_t out = s & 0xFF000000;
  for (int sh = 0; sh < 24; sh += 8) {
    uint32_t v = (s >> sh) & 255, f = (fg >> sh) & 255, b = (bg >> sh) & 255;
    out |= Div255(f * (255 - v) + b * v) << sh;
  }
  return out;
}

constexpr uint32_t kRgb = 0x00FFFFFF, kA = 0xFF000000;

// Combines source and destination pixels in place (dst[i] becomes the result); keep[i] false
// leaves the destination pixel as it was (transparent mode).
void Transfer(SInt16 mode, const uint32_t* s, uint32_t* d, int32_t n, const CopyColours& c,
              bool* keep) {
  // Full alpha in op makes blend take the alpha of the source whole and lets addPin sum alpha up
  // to 255.
  uint32_t op = c.op | 0xFF000000;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t sp = s[i], dp = d[i];
    keep[i] = true;
    switch (mode) {
      case srcOr:
        // The Boolean modes come from 1-bit graphics, where a set bit is black, but here black is
        // 0. Or therefore becomes an AND: a black source pixel blackens the destination and a
        // white one leaves it alone. These modes keep the destination's alpha.
        dp = (dp & sp & kRgb) | (dp & kA);
        break;
      case srcXor:
      case hilite:
        // The source is inverted first, so that black source pixels invert the destination and
        // white ones leave it as it is.
        dp = ((dp ^ ~sp) & kRgb) | (dp & kA);
        break;
      case srcBic:
        dp = ((dp | ~sp) & kRgb) | (dp & kA);
        break;
      case notSrcCopy:
        dp = (~sp & kRgb) | (sp & kA);
        break;
      case notSrcOr:
        dp = (dp & ~sp & kRgb) | (dp & kA);
        break;
      case notSrcXor:
        dp = ((dp ^ sp) & kRgb) | (dp & kA);
        break;
      case notSrcBic:
        dp = ((dp | sp) & kRgb) | (dp & kA);
        break;
      case blend:
        dp = PerChannel(
            sp, dp,
            [](uint32_t a, uint32_t b, uint32_t w) { return Div255(a * w + b * (255 - w)); }, op);
        break;
      case addPin:
        dp = PerChannel(
            sp, dp, [](uint32_t a, uint32_t b, uint32_t p) { return std::min(a + b, p); }, op);
        break;
      case addOver:
        // Wraps on overflow, unlike addPin: 200 + 100 gives 300 - 256 = 44.
        dp = PerChannel(
            sp, dp, [](uint32_t a, uint32_t b, uint32_t) { return a + b; }, 0);
        break;
      case subPin:
        dp = PerChannel(
            sp, dp,
            [](uint32_t a, uint32_t b, uint32_t p) {
              int32_t v = int32_t(b) - int32_t(a), lo = 255 - int32_t(p);
              return uint32_t(std::max(v, lo));
            },
            op);
        break;
      case transparent:
        // Alpha is left out of the comparison, so a background-coloured pixel is skipped whatever
        // its alpha.
        if ((sp & kRgb) == (c.bg & kRgb)) {
          keep[i] = false;
        } else {
          dp = sp;
        }
        break;
      case addMax:
        dp = PerChannel(
            sp, dp, [](uint32_t a, uint32_t b, uint32_t) { return std::max(a, b); }, 0);
        break;
      case subOver:
        // Destination minus source; a negative result wraps modulo 256 through the mask in
        // PerChannel.
        dp = PerChannel(
            sp, dp, [](uint32_t a, uint32_t b, uint32_t) { return b - a; }, 0);
        break;
      case adMin:
        dp = PerChannel(
            sp, dp, [](uint32_t a, uint32_t b, uint32_t) { return std::min(a, b); }, 0);
        break;
      default:
        dp = sp;
        break;  // srcCopy, ditherCopy and anything unknown
    }
    d[i] = dp;
  }
}

// True also for unknown modes: they go through Transfer, whose default case then just takes the
// source.
bool NeedsDestination(SInt16 mode) {
  return !(mode == srcCopy || mode == ditherCopy || mode == notSrcCopy);
}

SInt16 NormaliseMode(SInt16 mode) {
  mode = SInt16(mode & ~ditherCopy);  // the dither flag changes nothing here
  // The pattern modes run parallel to the source modes, so subtracting patCopy turns, for example,
  // patXor into srcXor.
  if (mode >= patCopy && mode <= notPatBic) mode = SInt16(mode - patCopy);
  return mode;
}

}  // namespace

// Copies srcRect of one raster onto dstRect of another, scaling by nearest pixel. It first works
// out which destination pixels have a source pixel, clips them to a region, then handles each
// horizontal run: load as ARGB, resample, colour, combine, store. Both rasters must have passed
// ResolveRaster or be built to the same rules, since format and base are used unchecked. Empty
// rectangles or an empty clip copy nothing.
void CopyRaster(const Raster& srcIn, const Raster& dst, const Rect& srcRect, const Rect& dstRect,
                SInt16 mode, const Region* clip, const CopyColours& colours) {
  int64_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  int64_t dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  mode = NormaliseMode(mode);
  // Destination pixels whose source pixel lies inside the source's bounds and rectangle.
  int32_t sl = std::max(srcRect.left, srcIn.bounds.left),
          sr = std::min(srcRect.right, srcIn.bounds.right);
  int32_t st = std::max(srcRect.top, srcIn.bounds.top),
          sb = std::min(srcRect.bottom, srcIn.bounds.bottom);
  if (sl >= sr || st >= sb) return;
  // Gives the first destination coordinate whose pixel centre maps to source coordinate s or
  // beyond. Doubling avoids the half: with 4 source pixels stretched over 8 and s - s0 = 1, it is
  // CeilDiv(16 - 4, 8) = 2, whose centre 2.5 maps to 1.25, while that of 1 maps to 0.75. It must
  // agree with MapCoord, because the loops below do not check source coordinates again.
  auto firstDst = [](int64_t s, int64_t s0, int64_t sn, int64_t d0, int64_t dn) {
    return d0 + CeilDiv(2 * (s - s0) * dn - sn, 2 * sn);
  };
  int64_t dl = firstDst(sl, srcRect.left, sw, dstRect.left, dw),
          dr = firstDst(sr, srcRect.left, sw, dstRect.left, dw);
  int64_t dt = firstDst(st, srcRect.top, sh, dstRect.top, dh),
          db = firstDst(sb, srcRect.top, sh, dstRect.top, dh);
  // Clipping only drops pixels. The scale still comes from the full srcRect and dstRect, so a
  // partly hidden copy shows the same pixels as the visible part of a whole one.
  dl = std::max<int64_t>({dl, dstRect.left, dst.bounds.left});
  dr = std::min<int64_t>({dr, dstRect.right, dst.bounds.right});
  dt = std::max<int64_t>({dt, dstRect.top, dst.bounds.top});
  db = std::min<int64_t>({db, dstRect.bottom, dst.bounds.bottom});
  if (dl >= dr || dt >= db) return;
  Region area = Region::FromRect(int32_t(dl), int32_t(dt), int32_t(dr), int32_t(db));
  if (clip != nullptr) area = Combine(area, *clip, RgnOp::kSect);
  if (area.Empty()) return;

  // Source and destination in the same pixels: read the source from a copy of its rows.
  Raster src = srcIn;
  std::vector<uint8_t> copy;
  // Without the copy, a scroll within one image would read rows that it had already overwritten.
  // Only rows st to sb are saved, and bounds.top moves to st so that Row still finds each row by
  // its original coordinate.
  if (src.base == dst.base) {
    int64_t rows = sb - st;
    copy.assign(size_t(rows * src.rowBytes), 0);
    std::memcpy(copy.data(), src.Row(st), copy.size());
    src.base = copy.data();
    src.bounds.top = SInt16(st);
  }

  Palette srcPal, dstPal;
  // A grey or direct format leaves its palette unset; its row functions ignore the argument.
  if (src.format->indexed) srcPal.Set(src.ctab, src.format->bits);
  if (dst.format->indexed) dstPal.Set(dst.ctab, dst.format->bits);
  // Only the Boolean modes colour the source. Black on white would change nothing, so that common
  // case skips the work and stays open to the raw copy.
  bool colourise = mode <= notSrcBic && ((colours.fg & kRgb) != 0 || (colours.bg & kRgb) != kRgb);
  // Compares handles, not contents: two separate tables with equal colours still take the
  // conversion path, which gives matching colours at a slower pace.
  bool sameIndexTable = src.format->indexed ? (src.ctab == dst.ctab) : true;
  // Bytes can be moved unconverted only if nothing alters a pixel and pixels start on byte
  // boundaries. The widths must match, but the heights may differ, because vertical scaling merely
  // picks which whole source row to copy. This path also keeps the low bytes of 16-bit samples.
  bool rawCopy = (mode == srcCopy) && !colourise && src.format == dst.format && sameIndexTable &&
                 (src.format->bits % 8) == 0 && sw == dw;
  int32_t bpp = src.format->bits / 8;
  bool unscaled = sw == dw && sh == dh;

  std::vector<uint32_t> srow, drow;
  std::vector<uint8_t> keep;
  for (const Band& band : area.bands) {
    for (int32_t y = band.top; y < band.bottom; ++y) {
      int32_t sy = int32_t(unscaled ? srcRect.top + (y - dstRect.top)
                                    : MapCoord(y, dstRect.top, dh, srcRect.top, sh));
      const uint8_t* sp = src.Row(sy);
      uint8_t* dp = dst.Row(y);
      // band.xs holds pairs of left and right edges, the right one exclusive.
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        int32_t x0 = band.xs[k], x1 = band.xs[k + 1], n = x1 - x0;
        int32_t sx0 = int32_t(MapCoord(x0, dstRect.left, dw, srcRect.left, sw));
        if (rawCopy) {
          std::memmove(dp + int64_t(x0 - dst.bounds.left) * bpp,
                       sp + int64_t(sx0 - src.bounds.left) * bpp, size_t(n) * size_t(bpp));
          continue;
        }
        // Maps the last pixel, x1 - 1, not the exclusive edge, so that no source pixel beyond the
        // run is loaded. When 4 pixels are stretched over 8, sn is 4 while n is 8, hence the
        // larger of the two as the buffer size.
        int32_t sx1 = int32_t(MapCoord(x1 - 1, dstRect.left, dw, srcRect.left, sw));
        int32_t sn = sx1 - sx0 + 1;
        srow.resize(size_t(std::max(sn, n)));
        drow.resize(size_t(n));
        keep.resize(size_t(n));
        // The row functions count pixels from the start of the row, so bounds.left is subtracted.
        src.format->loadRow(sp, sx0 - src.bounds.left, sn, srow.data(), &srcPal);
        if (sn != n || !unscaled) {
          // Pick the sampled pixels, left to right into the same buffer (each index only grows).
          std::vector<uint32_t> picked(static_cast<size_t>(n));
          for (int32_t i = 0; i < n; ++i) {
            picked[size_t(i)] =
                srow[size_t(MapCoord(x0 + i, dstRect.left, dw, srcRect.left, sw) - sx0)];
          }
          std::copy(picked.begin(), picked.end(), srow.begin());
        }
        if (colourise) {
          for (int32_t i = 0; i < n; ++i)
            srow[size_t(i)] = Colourise(srow[size_t(i)], colours.fg, colours.bg);
        }
        // Plain and inverted copies overwrite each pixel, so reading the destination would be
        // wasted.
        if (!NeedsDestination(mode)) {
          if (mode == notSrcCopy) {
            for (int32_t i = 0; i < n; ++i)
              srow[size_t(i)] = (~srow[size_t(i)] & kRgb) | (srow[size_t(i)] & kA);
          }
          dst.format->storeRow(dp, x0 - dst.bounds.left, n, srow.data(), &dstPal);
          continue;
        }
        dst.format->loadRow(dp, x0 - dst.bounds.left, n, drow.data(), &dstPal);
        static_assert(sizeof(bool) == 1, "keep flags");
        // keep is a vector of bytes because std::vector<bool> packs its bits and has no bool array
        // to point to; the assertion above guards the cast.
        Transfer(mode, srow.data(), drow.data(), n, colours, reinterpret_cast<bool*>(keep.data()));
        // Store runs of kept pixels only.
        int32_t i = 0;
        // Skipped pixels are not even written back: a round trip through ARGB could change them,
        // for example by replacing the low bytes of 16-bit samples.
        while (i < n) {
          if (!keep[size_t(i)]) {
            ++i;
            continue;
          }
          int32_t j = i;
          while (j < n && keep[size_t(j)]) ++j;
          dst.format->storeRow(dp, x0 + i - dst.bounds.left, j - i, drow.data() + i, &dstPal);
          i = j;
        }
      }
    }
  }
}

// Collects the port's foreground, background and op colours; with no port, the defaults of
// CopyColours stand.
CopyColours PortColours(CGrafPtr port) {
  CopyColours c;
  if (port != nullptr) {
    c.fg = ArgbFromRGB(port->rgbFgColor);
    c.bg = ArgbFromRGB(port->rgbBkColor);
    c.op = ArgbFromRGB(port->rgbOpColor);
  }
  return c;
}

}  // namespace qd

using qd::Raster;
using qd::Region;

// Bits per pixel, or 0 for a format that is not in the table.
SInt16 QDPixelFormatDepth(OSType pixelFormat) {
  const qd::Format* f = qd::FindFormat(pixelFormat);
  return f ? SInt16(f->bits) : SInt16(0);
}

// Greys count as indexed here, although the engine keeps the two flags apart and uses a colour
// table only for the first.
bool QDPixelFormatIsIndexed(OSType pixelFormat) {
  const qd::Format* f = qd::FindFormat(pixelFormat);
  return f != nullptr && (f->indexed || f->grey);
}

OSType QDPixelFormatForDepth(SInt16 depth) { return qd::ToolboxFormatForDepth(depth); }

// A PixMap and a BitMap can arrive through the same pointer type; rowBytes tells them apart. The
// sentinel is tested separately so that a map with long rows is recognised whether or not the
// sentinel carries the flag bit.
bool IsPixMap(const BitMap* bits) {
  return bits != nullptr &&
         ((bits->rowBytes & kPixMapRowBytesFlag) != 0 || bits->rowBytes == kLongRowBytesSentinel);
}

// Short row lengths sit in rowBytes below the two flag bits; long ones are in the extension
// record, with the sentinel in rowBytes. A sentinel without an extension is returned as the length
// itself.
UInt32 QTGetPixMapPtrRowBytes(PixMapPtr pm) {
  if (pm == nullptr) return 0;
  if (pm->rowBytes == kLongRowBytesSentinel) {
    if (pm->pmExt != nullptr && *pm->pmExt != nullptr) return (**pm->pmExt).longRowBytes;
    return kLongRowBytesSentinel;
  }
  return UInt32(pm->rowBytes & 0x3FFF);
}

UInt32 QTGetPixMapHandleRowBytes(PixMapHandle pm) { return pm ? QTGetPixMapPtrRowBytes(*pm) : 0; }

// Stores a short length directly with the PixMap flag set. A length equal to the sentinel or above
// goes to the extension, so a direct value is never the sentinel. An existing extension is reused,
// and if allocating one fails the map is left unchanged.
OSErr QTSetPixMapHandleRowBytes(PixMapHandle pm, UInt32 rowBytes) {
  if (pm == nullptr || *pm == nullptr || rowBytes > 0x7FFFFFFF) return paramErr;
  if (rowBytes < kLongRowBytesSentinel) {
    (**pm).rowBytes = SInt16(rowBytes | 0x8000);
    return noErr;
  }
  if ((**pm).pmExt == nullptr) {
    Handle h = NewHandleClear(Size(sizeof(PixMapExtension)));
    if (h == nullptr) return memFullErr;
    (**pm).pmExt = PixMapExtHandle(h);
    (**(**pm).pmExt).extSize = SInt32(sizeof(PixMapExtension));
    (**(**pm).pmExt).signature = FourCC("vPmX");
  }
  (**(**pm).pmExt).longRowBytes = rowBytes;
  (**pm).rowBytes = kLongRowBytesSentinel;
  return noErr;
}

// An explicit pixelFormat wins; otherwise the format follows from pixelSize, and 0 means that
// neither is known.
OSType GetPixMapPixelFormat(PixMapPtr pm) {
  if (pm == nullptr) return 0;
  if (pm->pixelFormat != 0) return pm->pixelFormat;
  return qd::ToolboxFormatForDepth(pm->pixelSize);
}

// Creates a 32-bit ARGB map that has no pixels yet. The cleared handle leaves the base address,
// colour table and extension null, so ResolveRaster refuses the map until a base address is set.
PixMapHandle NewPixMap() {
  Handle h = NewHandleClear(Size(sizeof(PixMap)));
  if (h == nullptr) {
    qd::SetError(memFullErr);
    return nullptr;
  }
  PixMapHandle pm = PixMapHandle(h);
  PixMap& p = **pm;
  p.rowBytes = SInt16(0x8000);
  p.pmVersion = 4;
  // 72 dots per inch as a 16.16 fixed-point number.
  p.hRes = p.vRes = 0x00480000;
  p.pixelType = RGBDirect;
  p.pixelSize = 32;
  p.cmpCount = 3;
  p.cmpSize = 8;
  p.pixelFormat = k32ARGBPixelFormat;
  return pm;
}

// The map owns its colour table and extension, so both go with it; a table shared with another map
// must be detached first. The pixels are not freed here.
void DisposePixMap(PixMapHandle pm) {
  if (pm == nullptr) return;
  if (*pm != nullptr) {
    if ((**pm).pmTable) DisposeCTable((**pm).pmTable);
    if ((**pm).pmExt) DisposeHandle(Handle((**pm).pmExt));
  }
  DisposeHandle(Handle(pm));
}

// --- Colour tables ---------------------------------------------------------------------------

static SInt32 gNextSeed = 1024;

// Builds a table whose values equal their positions. The entries must not be empty, as ctSize
// holds the last index. Each byte is repeated in both halves of its 16-bit component, so that
// Rgb48 gets the same byte back. Returns null when memory runs out.
static CTabHandle TableFromEntries(const std::vector<uint32_t>& entries, SInt32 seed) {
  Handle h = NewHandleClear(ColorTableHandleSize(SInt32(entries.size())));
  if (h == nullptr) return nullptr;
  CTabHandle t = CTabHandle(h);
  (**t).ctSeed = seed;
  (**t).ctFlags = 0;
  (**t).ctSize = SInt16(entries.size() - 1);
  for (size_t i = 0; i < entries.size(); ++i) {
    ColorSpec& cs = (**t).ctTable[i];
    cs.value = SInt16(i);
    cs.rgb.red = UInt16(((entries[i] >> 16) & 255) * 257);
    cs.rgb.green = UInt16(((entries[i] >> 8) & 255) * 257);
    cs.rgb.blue = UInt16((entries[i] & 255) * 257);
  }
  return t;
}

// A 'clut' resource: seed (4), flags (2), size (2), then size + 1 entries of value, r, g, b
// (2 bytes each), all big-endian.
static CTabHandle TableFromClut(Handle res) {
  Size size = GetHandleSize(res);
  if (size < 8) return nullptr;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*res);
  int32_t n = int32_t(int16_t(qd::ReadBe16(p + 6))) + 1;
  // The entry count comes from the resource, so it is checked against the resource's real size
  // before any entry is read: 256 entries need 8 + 2048 bytes.
  if (n < 1 || n > 256 || size < 8 + Size(n) * 8) return nullptr;
  Handle h = NewHandleClear(ColorTableHandleSize(n));
  if (h == nullptr) return nullptr;
  CTabHandle t = CTabHandle(h);
  (**t).ctSeed = SInt32(uint32_t(qd::ReadBe16(p)) << 16 | qd::ReadBe16(p + 2));
  (**t).ctFlags = qd::ReadBe16(p + 4);
  (**t).ctSize = SInt16(n - 1);
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* e = p + 8 + i * 8;
    ColorSpec& cs = (**t).ctTable[i];
    cs.value = SInt16(qd::ReadBe16(e));
    cs.rgb = RGBColor{qd::ReadBe16(e + 2), qd::ReadBe16(e + 4), qd::ReadBe16(e + 6)};
  }
  return t;
}

// A 'clut' resource of this id takes precedence; if it is missing or malformed, the built-in table
// is used with the id as its seed. The caller owns the result, which is a fresh copy in both
// cases, so the resource can be released at once. Null comes with cResErr or cNoMemErr.
CTabHandle GetCTable(SInt16 ctID) {
  Handle res = GetResource(FourCC("clut"), ctID);
  if (res != nullptr) {
    CTabHandle t = TableFromClut(res);
    ReleaseResource(res);
    if (t != nullptr) return t;
  }
  std::vector<uint32_t> entries;
  if (!qd::StandardTable(ctID, &entries)) {
    qd::SetError(cResErr);
    return nullptr;
  }
  CTabHandle t = TableFromEntries(entries, ctID);
  if (t == nullptr) qd::SetError(cNoMemErr);
  return t;
}

void DisposeCTable(CTabHandle ctab) {
  if (ctab != nullptr) DisposeHandle(Handle(ctab));
}

// Gives the table a new seed, so that code which compares seeds sees that its colours have
// changed.
void CTabChanged(CTabHandle ctab) {
  if (ctab != nullptr && *ctab != nullptr) (**ctab).ctSeed = gNextSeed++;
}

// --- CopyBits and CopyMask -------------------------------------------------------------------

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, SInt16 mode, RgnHandle maskRgn) {
  // The current port is recognised by the address of its pixel map, not by its pixels. Another map
  // over the same memory takes the direct path below, where only maskRgn and the bounds clip the
  // copy.
  CGrafPtr port = GetQDPort();
  if (port != nullptr && port->portPixMap != nullptr &&
      dstBits == reinterpret_cast<const BitMap*>(*port->portPixMap)) {
    // Into the current port: through its bottleneck (recording, custom bits procs, clipping).
    QDBitsProcPtr proc =
        (port->grafProcs && port->grafProcs->bitsProc) ? port->grafProcs->bitsProc : &StdBits;
    proc(srcBits, srcRect, dstRect, mode, maskRgn);
    return;
  }
  Raster src, dst;
  if (srcRect == nullptr || dstRect == nullptr || !qd::ResolveRaster(srcBits, &src) ||
      !qd::ResolveRaster(dstBits, &dst)) {
    qd::SetError(paramErr);
    return;
  }
  Region mask;
  const Region* clip = nullptr;
  if (maskRgn != nullptr) {
    mask = qd::Load(maskRgn);
    clip = &mask;
  }
  qd::CopyRaster(src, dst, *srcRect, *dstRect, mode, clip, qd::PortColours(port));
  qd::SetError(noErr);
}

void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
             RgnHandle maskRgn) {
  CGrafPtr port = GetQDPort();
  if (port == nullptr) return;
  // While the port is recording, the call is stored instead of drawn, so this comes before the
  // arguments are checked and nothing reaches the pixels.
  if (qd::Recording(port)) {
    qd::RecordBits(port, srcBits, srcRect, dstRect, mode, maskRgn);
    return;
  }
  Raster src, dst;
  if (srcRect == nullptr || dstRect == nullptr || !qd::ResolveRaster(srcBits, &src) ||
      !qd::PortRaster(port, &dst)) {
    qd::SetError(paramErr);
    return;
  }
  // The port's own clip applies even without a mask region; maskRgn can only narrow it.
  Region clip = qd::PortClip(port, dst);
  if (maskRgn != nullptr) clip = qd::Combine(clip, qd::Load(maskRgn), qd::RgnOp::kSect);
  qd::CopyRaster(src, dst, *srcRect, *dstRect, mode, &clip, qd::PortColours(port));
  qd::SetError(noErr);
}

void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                  const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, SInt16 mode,
                  RgnHandle maskRgn) {
  Raster src, dst, mask;
  if (srcRect == nullptr || dstRect == nullptr || !qd::ResolveRaster(srcBits, &src) ||
      !qd::ResolveRaster(dstBits, &dst)) {
    qd::SetError(paramErr);
    return;
  }
  CGrafPtr port = GetQDPort();
  // For a destination other than the current port the bounds are the only limit; for the current
  // port its clip takes their place, because this function does not go through StdBits.
  Region clip =
      Region::FromRect(dst.bounds.left, dst.bounds.top, dst.bounds.right, dst.bounds.bottom);
  if (port != nullptr && port->portPixMap != nullptr &&
      dstBits == reinterpret_cast<const BitMap*>(*port->portPixMap)) {
    clip = qd::PortClip(port, dst);
  }
  if (maskRgn != nullptr) clip = qd::Combine(clip, qd::Load(maskRgn), qd::RgnOp::kSect);
  if (maskBits == nullptr) {
    qd::CopyRaster(src, dst, *srcRect, *dstRect, mode, &clip, qd::PortColours(port));
    return;
  }
  if (maskRect == nullptr || !qd::ResolveRaster(maskBits, &mask)) {
    qd::SetError(paramErr);
    return;
  }
  // Copy the source (with the mode) into a scratch 'BGRA' raster the size of dstRect, then blend
  // scratch and destination by the mask scaled onto dstRect.
  int32_t w = dstRect->right - dstRect->left, h = dstRect->bottom - dstRect->top;
  if (w <= 0 || h <= 0) return;
  Raster tmp;
  std::vector<uint8_t> tmpPixels(size_t(w) * size_t(h) * 4);
  tmp.base = tmpPixels.data();
  tmp.rowBytes = w * 4;
  tmp.bounds = *dstRect;
  tmp.format = qd::FindFormat(k32BGRAPixelFormat);
  // Starts the scratch raster as the present destination, so that modes which combine with the
  // destination see the right pixels. Default colours are passed so that the port's colours enter
  // only in the source pass.
  qd::CopyRaster(dst, tmp, *dstRect, *dstRect, srcCopy, nullptr, qd::CopyColours());
  // Must be taken before the source is drawn, as the blend below needs the untouched destination.
  std::vector<uint8_t> beforePixels = tmpPixels;
  qd::CopyRaster(src, tmp, *srcRect, *dstRect, mode, nullptr, qd::PortColours(port));
  Raster maskTmp = tmp;
  // White means keep the destination, so any part of dstRect that the mask does not cover stays
  // unchanged.
  std::vector<uint8_t> maskPixels(tmpPixels.size(), 0xFF);
  maskTmp.base = maskPixels.data();
  qd::CopyRaster(mask, maskTmp, *maskRect, *dstRect, srcCopy, nullptr, qd::CopyColours());
  bool oneBit = mask.format->bits == 1;
  for (size_t i = 0; i < tmpPixels.size(); i += 4) {
    // Luminance from bytes in blue, green, red order. The weights add up to 256, so white gives
    // exactly 255.
    uint32_t m =
        (77u * maskPixels[i + 2] + 150u * maskPixels[i + 1] + 29u * maskPixels[i] + 128) >> 8;
    // A deep mask gives partial weights: with m = 64 the source counts 191 and the destination 64,
    // so 200 over 100 becomes about 175. A 1-bit mask gives all or nothing.
    uint32_t wgt = oneBit ? (m < 128 ? 255 : 0) : 255 - m;  // mask black: the source
    for (int c = 0; c < 4; ++c) {
      tmpPixels[i + size_t(c)] = uint8_t(
          qd::Div255(tmpPixels[i + size_t(c)] * wgt + beforePixels[i + size_t(c)] * (255 - wgt)));
    }
  }
  // The destination is written only here, after source and mask have been read, so either may
  // share its pixels. The clip applies to this last step alone.
  qd::CopyRaster(tmp, dst, *dstRect, *dstRect, srcCopy, &clip, qd::CopyColours());
  qd::SetError(noErr);
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect) {
  CopyDeepMask(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, srcCopy, nullptr);
}
