// TIFF read through libtiff: all of baseline TIFF and the common extensions (strips or tiles, 1 to
// 16 or 32 bits a sample or floating point of 16, 32 or 64, grey, RGB, palette, with an alpha
// sample, chunky or planar, uncompressed, CCITT, PackBits, LZW, Deflate or JPEG), other colour
// spaces (CMYK, YCbCr, CIE L*a*b*) through its RGBA interface. libtiff's messages come to handlers
// of this reader's own, never to stderr, and become the error's words. Written: one uncompressed
// strip, little-endian, grey for depth 40, RGB, or RGB and unassociated alpha for 32, by our own
// code.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/movie/StillFormats.h"
#include "platform/toolbox/Div255.h"

extern "C" {
#include <tiffio.h>
}

namespace {

enum : UInt16 {
  kTagWidth = 256,
  kTagHeight = 257,
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagStripOffsets = 273,
  kTagSamplesPerPixel = 277,
  kTagRowsPerStrip = 278,
  kTagStripByteCounts = 279,
  kTagPlanarConfig = 284,
  kTagExtraSamples = 338,
};
enum : UInt16 { kTypeShort = 3, kTypeLong = 4 };
constexpr UInt32 kEntrySize = 12;
// No one allocation of libtiff's, nor a tile of ours, may be larger (a 32-bit program's room).
constexpr tmsize_t kMaxAllocation = 256 << 20;
constexpr const char* kName = "TIFF";
// Colour and alpha take at most 4; the rest of a pixel's samples are only stepped over.
constexpr UInt16 kMaxSamples = 16;

bool Sniff(const UInt8* p, size_t n) {
  return n >= 4 && ((p[0] == 'I' && p[1] == 'I' && (p[2] == 42 || p[2] == 43) && p[3] == 0) ||
                    (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && (p[3] == 42 || p[3] == 43)));
}

// The header and the first directory's place, checked before libtiff sees the bytes, so the two
// commonest damages (not a TIFF, a file cut short) read the same whichever library reads it.
bool CheckHeader(const UInt8* p, size_t size, ErrorText& why) {
  const bool big = size >= 4 && p[0] == 'M';
  const bool bigTiff = size >= 4 && p[big ? 3 : 2] == 43;
  if (!Sniff(p, size) || size < (bigTiff ? 16u : 8u)) {
    why = ErrorText("TIFF: {} bytes, no TIFF header", size);
    return false;
  }
  UInt64 at = 0;
  const size_t from = bigTiff ? 8 : 4, bytes = bigTiff ? 8 : 4;
  for (size_t i = 0; i < bytes; ++i)
    at |= UInt64(p[from + (big ? i : bytes - 1 - i)]) << (8 * (bytes - 1 - i));
  if (at > size || size - at < (bigTiff ? 8u : 2u)) {
    why = ErrorText("TIFF: directory at offset {}, past the end of {} bytes", at, size);
    return false;
  }
  return true;
}

// The bytes as libtiff's file: read, seek and size, and mapped whole (no copies of strips).
struct Source {
  const UInt8* bytes;
  toff_t size;
  toff_t at;
};
tmsize_t SourceRead(thandle_t h, void* buffer, tmsize_t n) {
  auto* s = static_cast<Source*>(h);
  if (n <= 0 || s->at >= s->size) return 0;
  const toff_t count = std::min<toff_t>(toff_t(n), s->size - s->at);
  std::memcpy(buffer, s->bytes + s->at, size_t(count));
  s->at += count;
  return tmsize_t(count);
}
tmsize_t SourceWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t SourceSeek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<Source*>(h);
  const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->size : 0;
  if (offset > ~toff_t(0) - base) return ~toff_t(0);
  s->at = base + offset;
  return s->at;
}
int SourceClose(thandle_t) { return 0; }
toff_t SourceSize(thandle_t h) { return static_cast<Source*>(h)->size; }
int SourceMap(thandle_t h, void** base, toff_t* size) {
  auto* s = static_cast<Source*>(h);
  *base = const_cast<UInt8*>(s->bytes);  // read only: the file is opened "r"
  *size = s->size;
  return 1;
}
void SourceUnmap(thandle_t, void*, toff_t) {}

// The first error libtiff reports is the cause (later ones follow from it); warnings are dropped.
int KeepFirstError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* message = static_cast<std::string*>(user);
  if (!message->empty()) return 1;
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  *message = text;
  if (module != nullptr && *module != 0 && std::strcmp(module, kName) != 0)
    *message += std::string(" (") + module + ")";
  return 1;
}
int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

class TiffFile {
 public:
  TiffFile(const UInt8* p, size_t size) : mSource{p, toff_t(size), 0} {
    // Messages without a file of their own would go to libtiff's global handlers: stderr, or
    // on Windows a console nobody sees. There are none.
    static const bool silenced = [] {
      TIFFSetErrorHandler(nullptr);
      TIFFSetWarningHandler(nullptr);
      return true;
    }();
    (void)silenced;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepFirstError, &mMessage);
    TIFFOpenOptionsSetWarningHandlerExtR(options, DropWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAllocation);
    mTiff = TIFFClientOpenExt(kName, "r", &mSource, SourceRead, SourceWrite, SourceSeek,
                              SourceClose, SourceSize, SourceMap, SourceUnmap, options);
    TIFFOpenOptionsFree(options);
  }
  ~TiffFile() {
    if (mTiff != nullptr) TIFFClose(mTiff);
  }
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;
  TIFF* get() const { return mTiff; }
  // The failure in libtiff's words, or `otherwise` when it said nothing.
  std::string Message(const char* otherwise) const {
    return mMessage.empty() ? std::string(otherwise) : mMessage;
  }
  bool Fail(ErrorText& why, const char* otherwise) const {
    why = ErrorText("TIFF: {}", Message(otherwise));
    return false;
  }

 private:
  Source mSource;
  std::string mMessage;
  TIFF* mTiff = nullptr;
};

// A sample of `bits` bits as a byte, rounded to nearest.
inline UInt8 ToByte(UInt32 v, UInt32 bits) {
  if (bits == 8) return UInt8(v);
  if (bits == 16) return UInt8((v + 128) / 257);
  const UInt64 max = (UInt64(1) << bits) - 1;
  return UInt8((UInt64(v) * 255 + max / 2) / max);
}

// A floating-point level, 0 black to 1 white, as a byte: outside that range it is clipped (the
// working form holds no more), and not-a-number is black.
inline UInt32 FloatToByte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return UInt32(v * 255 + 0.5);
}

// IEEE half precision to double.
double HalfToDouble(UInt16 h) {
  const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  const double sign = (h & 0x8000) != 0 ? -1 : 1;
  if (exponent == 0) return sign * std::ldexp(mantissa, -24);
  if (exponent == 31) return mantissa != 0 ? std::nan("") : sign * HUGE_VAL;
  return sign * std::ldexp(mantissa + 1024, exponent - 25);
}

// The samples of one row of decoded bytes: 8 bits as they are, 16 and 32 in the host's order
// (libtiff swaps them), any other width a bit stream, most significant bit first. Floating-point
// samples (16, 32 or 64 bits) come out as byte levels.
void Unpack(const UInt8* row, UInt32 count, UInt32 bits, bool floating, std::vector<UInt32>& out) {
  out.resize(count);
  if (floating) {
    for (UInt32 i = 0; i < count; ++i) {
      const UInt8* at = row + size_t(i) * (bits / 8);
      double v;
      if (bits == 16) {
        UInt16 h;
        std::memcpy(&h, at, 2);
        v = HalfToDouble(h);
      } else if (bits == 32) {
        float f;
        std::memcpy(&f, at, 4);
        v = f;
      } else {
        std::memcpy(&v, at, 8);
      }
      out[i] = FloatToByte(v);
    }
  } else if (bits == 8) {
    for (UInt32 i = 0; i < count; ++i) out[i] = row[i];
  } else if (bits == 16) {
    for (UInt32 i = 0; i < count; ++i) {
      UInt16 v;
      std::memcpy(&v, row + 2 * size_t(i), 2);
      out[i] = v;
    }
  } else if (bits == 32) {
    for (UInt32 i = 0; i < count; ++i) std::memcpy(&out[i], row + 4 * size_t(i), 4);
  } else {
    UInt64 bit = 0;
    for (UInt32 i = 0; i < count; ++i) {
      UInt32 v = 0;
      for (UInt32 b = 0; b < bits; ++b, ++bit)
        v = (v << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
      out[i] = v;
    }
  }
}

// Straight colour from colour premultiplied by alpha, as the working form holds it.
void UnpremultiplyImage(StillImage& out) {
  for (SInt32 y = 0; y < out.height; ++y) {
    UInt8* px = out.Row(y);
    for (SInt32 x = 0; x < out.width; ++x, px += 4)
      for (int k = 1; k < 4; ++k) px[k] = UInt8(pixel::Unpremultiply(px[k], px[0]));
  }
}

// Grey, RGB and palette images of whole-number samples, decoded strip by strip or tile by tile
// and placed by the orientation tag.
class Decoder {
 public:
  Decoder(TIFF* tif, const TiffFile& file, UInt32 width, UInt32 height, UInt16 photometric,
          bool floating)
      : mTif(tif),
        mFile(file),
        mWidth(width),
        mHeight(height),
        mPhotometric(photometric),
        mFloating(floating) {}

  bool Read(StillImage& out, ErrorText& why) {
    UInt16 spp = 1, bits = 1, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(mTif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(mTif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(mTif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(mTif, TIFFTAG_ORIENTATION, &orientation);
    mBits = bits;
    // Floating-point samples are unpacked to byte levels.
    mLevelBits = mFloating ? 8 : bits;
    mSamples = spp;
    const UInt32 colour = mPhotometric == PHOTOMETRIC_RGB ? 3 : 1;
    if (spp > kMaxSamples) {
      why = ErrorText("TIFF: {} samples a pixel, at most {} read", spp, kMaxSamples);
      return false;
    }
    if (spp < colour) {
      why = ErrorText("TIFF: {} samples a pixel with photometric interpretation {}, {} needed", spp,
                      mPhotometric, colour);
      return false;
    }
    if (spp > colour && mPhotometric != PHOTOMETRIC_PALETTE) {
      UInt16 extras = 0;
      UInt16* types = nullptr;
      // An extra sample the file does not describe is alpha, as the writers that omit the tag
      // mean it; one described as unspecified data is not.
      if (!TIFFGetField(mTif, TIFFTAG_EXTRASAMPLES, &extras, &types) || extras == 0) {
        mAlpha = int(colour);
      } else if (types[0] == EXTRASAMPLE_ASSOCALPHA || types[0] == EXTRASAMPLE_UNASSALPHA) {
        mAlpha = int(colour);
        mAssociated = types[0] == EXTRASAMPLE_ASSOCALPHA;
      }
    }
    if (mPhotometric == PHOTOMETRIC_PALETTE && !ReadColourMap(why)) return false;
    const bool grey = colour == 1 && mPhotometric != PHOTOMETRIC_PALETTE;
    const SInt16 depth = mAlpha >= 0 ? 32 : grey ? 40 : 24;
    mTransposed = orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
    mOrientation = orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_LEFTBOT
                       ? orientation
                       : UInt16(ORIENTATION_TOPLEFT);
    const UInt32 outWidth = mTransposed ? mHeight : mWidth;
    const UInt32 outHeight = mTransposed ? mWidth : mHeight;
    if (outWidth > UInt32(kMaxStillSide) || outHeight > UInt32(kMaxStillSide)) {
      why = ErrorText("TIFF: {} x {} pixels, 1 to {} a side allowed", outWidth, outHeight,
                      kMaxStillSide);
      return false;
    }
    if (!out.Allocate(SInt32(outWidth), SInt32(outHeight), depth, kName, why)) return false;
    mOut = &out;
    mSeparate = planar == PLANARCONFIG_SEPARATE;
    // Planes after the colour and alpha are not read.
    const UInt32 planes = mSeparate ? std::max(colour, UInt32(mAlpha + 1)) : 1;
    const bool ok = TIFFIsTiled(mTif) ? ReadTiles(planes, why) : ReadStrips(planes, why);
    if (ok && mAssociated) UnpremultiplyImage(out);
    return ok;
  }

 private:
  bool ReadColourMap(ErrorText& why) {
    UInt16 *r = nullptr, *g = nullptr, *b = nullptr;
    if (mBits > 16 || !TIFFGetField(mTif, TIFFTAG_COLORMAP, &r, &g, &b)) {
      why = ErrorText("TIFF: a palette image without its colour map");
      return false;
    }
    const size_t n = size_t(1) << mBits;
    // Some writers put 8-bit values in the 16-bit map: a map of no value above 255 is one.
    bool eight = true;
    for (size_t i = 0; i < n && eight; ++i) eight = r[i] < 256 && g[i] < 256 && b[i] < 256;
    mMap.resize(n * 3);
    for (size_t i = 0; i < n; ++i) {
      const UInt16 c[3] = {r[i], g[i], b[i]};
      for (int k = 0; k < 3; ++k) mMap[3 * i + k] = eight ? UInt8(c[k]) : ToByte(c[k], 16);
    }
    return true;
  }

  // Where the stored pixel (x, y) shows.
  UInt8* Place(UInt32 x, UInt32 y) const {
    UInt32 ox = x, oy = y;
    switch (mOrientation) {
      case ORIENTATION_TOPRIGHT:
        ox = mWidth - 1 - x;
        break;
      case ORIENTATION_BOTRIGHT:
        ox = mWidth - 1 - x, oy = mHeight - 1 - y;
        break;
      case ORIENTATION_BOTLEFT:
        oy = mHeight - 1 - y;
        break;
      case ORIENTATION_LEFTTOP:
        ox = y, oy = x;
        break;
      case ORIENTATION_RIGHTTOP:
        ox = mHeight - 1 - y, oy = x;
        break;
      case ORIENTATION_RIGHTBOT:
        ox = mHeight - 1 - y, oy = mWidth - 1 - x;
        break;
      case ORIENTATION_LEFTBOT:
        ox = y, oy = mWidth - 1 - x;
        break;
      default:
        break;
    }
    return mOut->Row(SInt32(oy)) + size_t(ox) * (mOut->depth == 40 ? 1 : 4);
  }

  // One decoded row of `count` pixels from stored column x0 of row y: all samples of each pixel,
  // or (planar) sample `plane` alone.
  void PutRow(const UInt8* row, UInt32 x0, UInt32 y, UInt32 count, UInt32 perPixel, UInt32 plane) {
    Unpack(row, count * perPixel, mBits, mFloating, mSamplesRow);
    UInt8* dst = Place(x0, y);
    const ptrdiff_t step = count > 1 ? Place(x0 + 1, y) - dst : 0;
    const bool greyOut = mOut->depth == 40;
    for (UInt32 x = 0; x < count; ++x, dst += step) {
      const UInt32* s = &mSamplesRow[size_t(x) * perPixel];
      for (UInt32 i = 0; i < perPixel; ++i) {
        const UInt32 k = perPixel == 1 ? plane : i;
        const UInt32 v = s[i];
        if (int(k) == mAlpha) {
          dst[0] = ToByte(v, mLevelBits);
        } else if (k > 0 && mPhotometric != PHOTOMETRIC_RGB) {
          continue;  // an extra sample of no use
        } else if (mPhotometric == PHOTOMETRIC_PALETTE) {
          std::memcpy(dst + 1, &mMap[3 * size_t(v)], 3);
        } else if (mPhotometric == PHOTOMETRIC_RGB) {
          if (k < 3) dst[1 + k] = ToByte(v, mLevelBits);
        } else {
          // Grey: the working form holds 255 - level; white is zero in photometric 0.
          const UInt8 level = mPhotometric == PHOTOMETRIC_MINISWHITE
                                  ? UInt8(255 - ToByte(v, mLevelBits))
                                  : ToByte(v, mLevelBits);
          if (greyOut)
            dst[0] = UInt8(255 - level);
          else
            dst[1] = dst[2] = dst[3] = level;
        }
      }
    }
  }

  bool ReadStrips(UInt32 planes, ErrorText& why) {
    const tmsize_t rowBytes = TIFFScanlineSize(mTif);
    if (rowBytes <= 0) return mFile.Fail(why, "no size of a row");
    std::vector<UInt8> row(static_cast<size_t>(rowBytes));
    const UInt32 perPixel = mSeparate ? 1 : mSamples;
    for (UInt32 p = 0; p < planes; ++p)
      for (UInt32 y = 0; y < mHeight; ++y) {
        if (TIFFReadScanline(mTif, row.data(), y, UInt16(p)) < 0) {
          why = planes > 1
                    ? ErrorText("TIFF: row {} of plane {}: {}", y + 1, p + 1,
                                mFile.Message("it does not decode"))
                    : ErrorText("TIFF: row {}: {}", y + 1, mFile.Message("it does not decode"));
          return false;
        }
        PutRow(row.data(), 0, y, mWidth, perPixel, p);
      }
    return true;
  }

  bool ReadTiles(UInt32 planes, ErrorText& why) {
    UInt32 tileWidth = 0, tileHeight = 0;
    TIFFGetField(mTif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(mTif, TIFFTAG_TILELENGTH, &tileHeight);
    const tmsize_t tileBytes = TIFFTileSize(mTif), rowBytes = TIFFTileRowSize(mTif);
    if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 || rowBytes <= 0 ||
        tileBytes > kMaxAllocation) {
      why = ErrorText("TIFF: tiles of {} x {} pixels, {} bytes, not read", tileWidth, tileHeight,
                      UInt64(std::max<tmsize_t>(tileBytes, 0)));
      return false;
    }
    std::vector<UInt8> tile(static_cast<size_t>(tileBytes));
    const UInt32 perPixel = mSeparate ? 1 : mSamples;
    for (UInt32 p = 0; p < planes; ++p)
      for (UInt32 ty = 0; ty < mHeight; ty += tileHeight)
        for (UInt32 tx = 0; tx < mWidth; tx += tileWidth) {
          const ttile_t t = TIFFComputeTile(mTif, tx, ty, 0, UInt16(p));
          if (TIFFReadEncodedTile(mTif, t, tile.data(), tileBytes) < 0) {
            why = ErrorText("TIFF: tile {} of {}: {}", t + 1, TIFFNumberOfTiles(mTif),
                            mFile.Message("it does not decode"));
            return false;
          }
          const UInt32 rows = std::min(tileHeight, mHeight - ty);
          const UInt32 count = std::min(tileWidth, mWidth - tx);
          for (UInt32 r = 0; r < rows; ++r)
            PutRow(tile.data() + size_t(r) * size_t(rowBytes), tx, ty + r, count, perPixel, p);
        }
    return true;
  }

  TIFF* mTif;
  const TiffFile& mFile;
  UInt32 mWidth, mHeight;
  UInt16 mPhotometric;
  bool mFloating;
  UInt32 mBits = 8, mLevelBits = 8, mSamples = 1;
  int mAlpha = -1;  // the sample that is alpha
  bool mAssociated = false;
  bool mSeparate = false;  // planar: a plane of each sample
  bool mTransposed = false;
  UInt16 mOrientation = ORIENTATION_TOPLEFT;
  std::vector<UInt8> mMap;  // the palette: red, green and blue of each entry
  std::vector<UInt32> mSamplesRow;
  StillImage* mOut = nullptr;
};

// Every other colour space (CMYK, YCbCr, CIE L*a*b*, LogLuv) through libtiff's RGBA interface,
// which gives colour premultiplied by alpha.
bool ReadThroughRgba(TIFF* tif, const TiffFile& file, UInt32 width, UInt32 height, StillImage& out,
                     ErrorText& why) {
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) {
    why = ErrorText("TIFF: {}", message);
    return false;
  }
  TIFFRGBAImage image;
  if (!TIFFRGBAImageBegin(&image, tif, 1, message)) {
    why = ErrorText("TIFF: {}", message);
    return false;
  }
  const bool alpha = image.alpha != 0;
  image.req_orientation = ORIENTATION_TOPLEFT;
  bool ok = width <= UInt32(kMaxStillSide) && height <= UInt32(kMaxStillSide);
  if (!ok)
    why = ErrorText("TIFF: {} x {} pixels, 1 to {} a side allowed", width, height, kMaxStillSide);
  ok = ok && out.Allocate(SInt32(width), SInt32(height), alpha ? 32 : 24, kName, why);
  std::vector<uint32_t> raster;
  if (ok) {
    raster.resize(size_t(width) * height);
    ok = TIFFRGBAImageGet(&image, raster.data(), width, height) != 0;
    if (!ok) file.Fail(why, "the image does not decode");
  }
  TIFFRGBAImageEnd(&image);
  if (!ok) return false;
  for (UInt32 y = 0; y < height; ++y) {
    UInt8* px = out.Row(SInt32(y));
    for (UInt32 x = 0; x < width; ++x, px += 4) {
      const uint32_t v = raster[size_t(y) * width + x];
      px[0] = alpha ? UInt8(TIFFGetA(v)) : 0xFF;
      px[1] = UInt8(TIFFGetR(v));
      px[2] = UInt8(TIFFGetG(v));
      px[3] = UInt8(TIFFGetB(v));
    }
  }
  if (alpha) UnpremultiplyImage(out);
  return true;
}

// Every strip's or tile's bytes lie in the file.
bool CheckChunks(TIFF* tif, size_t size, ErrorText& why) {
  const bool tiled = TIFFIsTiled(tif) != 0;
  const UInt32 n = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  if (n == 0) {
    why = ErrorText("TIFF: no {}", tiled ? "tiles" : "strips");
    return false;
  }
  for (UInt32 i = 0; i < n; ++i) {
    const UInt64 at = TIFFGetStrileOffset(tif, i), bytes = TIFFGetStrileByteCount(tif, i);
    if (at > size || bytes > size - at) {
      why = ErrorText("TIFF: {} {} of {}: {} bytes at offset {}, past the end of {} bytes",
                      tiled ? "tile" : "strip", i + 1, n, bytes, at, size);
      return false;
    }
  }
  return true;
}

bool Read(const UInt8* p, size_t size, StillImage& out, ErrorText& why) {
  if (!CheckHeader(p, size, why)) return false;
  TiffFile file(p, size);
  TIFF* tif = file.get();
  if (tif == nullptr) return file.Fail(why, "the first directory does not read");
  UInt32 width = 0, height = 0;
  UInt16 compression = COMPRESSION_NONE, photometric = 0, format = SAMPLEFORMAT_UINT, bits = 1;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  if (width == 0 || height == 0) {
    why = ErrorText("TIFF: {} x {} pixels, 1 to {} a side allowed", width, height, kMaxStillSide);
    return false;
  }
  if (!TIFFIsCODECConfigured(compression)) {
    why =
        ErrorText("TIFF: compression {}, not one read (none, CCITT, PackBits, LZW, Deflate, JPEG)",
                  compression);
    return false;
  }
  const bool floating = format == SAMPLEFORMAT_IEEEFP;
  if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID && !floating) {
    why = ErrorText("TIFF: sample format {}, only whole numbers (1) and floating point (3) read",
                    format);
    return false;
  }
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) {
    why = ErrorText("TIFF: no photometric interpretation");
    return false;
  }
  const bool ours =
      (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
       photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_PALETTE);
  if (ours && floating &&
      (photometric == PHOTOMETRIC_PALETTE || (bits != 16 && bits != 32 && bits != 64))) {
    why = photometric == PHOTOMETRIC_PALETTE
              ? ErrorText("TIFF: a palette image of floating-point samples")
              : ErrorText("TIFF: floating-point samples of {} bits, 16, 32 or 64 read", bits);
    return false;
  }
  if (ours && !floating && (bits < 1 || (bits > 16 && bits != 32))) {
    why = ErrorText("TIFF: {} bits a sample, 1 to 16 or 32 read", bits);
    return false;
  }
  if (!CheckChunks(tif, size, why)) return false;
  if (ours) return Decoder(tif, file, width, height, photometric, floating).Read(out, why);
  return ReadThroughRgba(tif, file, width, height, out, why);
}

void Put16(std::vector<UInt8>& o, UInt16 v) {
  o.push_back(UInt8(v));
  o.push_back(UInt8(v >> 8));
}
void Put32(std::vector<UInt8>& o, UInt32 v) {
  Put16(o, UInt16(v));
  Put16(o, UInt16(v >> 16));
}

bool Write(const StillImage& im, std::vector<UInt8>& o, ErrorText&) {
  const UInt32 spp = im.depth == 40 ? 1 : im.depth == 32 ? 4 : 3;
  const UInt32 rowBytes = UInt32(im.width) * spp, dataBytes = rowBytes * UInt32(im.height);
  struct Tag {
    UInt16 tag, type;
    UInt32 count, value;
  };
  std::vector<Tag> tags = {{kTagWidth, kTypeLong, 1, UInt32(im.width)},
                           {kTagHeight, kTypeLong, 1, UInt32(im.height)},
                           {kTagBitsPerSample, kTypeShort, spp, 8},
                           {kTagCompression, kTypeShort, 1, 1},
                           {kTagPhotometric, kTypeShort, 1, spp == 1 ? 1u : 2u},
                           {kTagStripOffsets, kTypeLong, 1, 0},
                           {kTagSamplesPerPixel, kTypeShort, 1, spp},
                           {kTagRowsPerStrip, kTypeLong, 1, UInt32(im.height)},
                           {kTagStripByteCounts, kTypeLong, 1, dataBytes},
                           {kTagPlanarConfig, kTypeShort, 1, 1}};
  if (spp == 4) tags.push_back({kTagExtraSamples, kTypeShort, 1, 2});  // unassociated alpha
  // Header, the bits-per-sample values (when they do not fit the entry), the directory, the data.
  const UInt32 bitsAt = 8, ifdAt = bitsAt + (spp > 2 ? 2 * spp : 0);
  const UInt32 dataAt = ifdAt + 2 + UInt32(tags.size()) * kEntrySize + 4;
  o.clear();
  o.push_back('I');
  o.push_back('I');
  Put16(o, 42);
  Put32(o, ifdAt);
  if (spp > 2)
    for (UInt32 i = 0; i < spp; ++i) Put16(o, 8);
  Put16(o, UInt16(tags.size()));
  for (const Tag& t : tags) {
    Put16(o, t.tag);
    Put16(o, t.type);
    Put32(o, t.count);
    UInt32 v = t.tag == kTagStripOffsets ? dataAt : t.value;
    if (t.tag == kTagBitsPerSample && spp > 2) {
      Put32(o, bitsAt);
    } else if (t.type == kTypeShort) {
      Put16(o, UInt16(v));
      Put16(o, spp == 2 && t.tag == kTagBitsPerSample ? 8 : 0);
    } else {
      Put32(o, v);
    }
  }
  Put32(o, 0);  // no next directory
  for (SInt32 y = 0; y < im.height; ++y) {
    const UInt8* s = im.Row(y);
    for (SInt32 x = 0; x < im.width; ++x) {
      if (spp == 1) {
        o.push_back(UInt8(255 - s[x]));
      } else {
        o.insert(o.end(), s + 4 * x + 1, s + 4 * x + 4);
        if (spp == 4) o.push_back(s[4 * x]);
      }
    }
  }
  return true;
}

}  // namespace

const StillFormat kTiffStill = {
    0x54494646 /* 'TIFF' */, "TIFF", 0x74696666 /* 'tiff' */, "image/tiff", Sniff, Read, Write};
