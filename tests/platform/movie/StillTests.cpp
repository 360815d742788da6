// Still images through the graphics importers and exporters, the component registry they are
// found in, and atom containers; ImageMagick reads ours and we read ImageMagick's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <tiffio.h>
}

#include "platform/movie/GraphicsImport.h"
#include "platform/movie/StillFormats.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// Checks still images by pixels and by error words. Worlds go out through ExportWorld and come
// back through ImportFile, which also reads ImageMagick's files and damaged copies of them, while
// most TIFF layout tests write with libtiff and call the reader directly. There WriteTiff and Want
// both work from Stored, so the pixels expected follow from the same formula as the pixels
// written. The current graphics port is global, so code that changes it saves the old one and puts
// it back. The last tests cover the component registry, atom containers and recorded pictures.
const std::string kStills = std::string(STILLS_TEST_DATA);

// A file that cannot be opened gives an empty vector and no error.
std::vector<UInt8> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

constexpr OSType kPICT = 0x50494354, kBMP = 0x424D5066, kJPEG = 0x4A504547, kTIFF = 0x54494646,
                 kPNG = 0x504E4766;

// A 37 x 21 frame (odd sizes catch row padding) with every channel varying, alpha included.
TestFrame MakeStill(bool alpha) {
  TestFrame f;
  f.width = 37;
  f.height = 21;
  f.bgra.resize(size_t(37) * 21 * 4);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x) {
      UInt8* p = f.At(x, y);
      // Bytes lie in the order blue, green, red, alpha. Blue reaches 36 * 7 = 252 and green 20 *
      // 12 = 240, so neither wraps; red's product reaches 720 and keeps its low byte.
      p[0] = UInt8(x * 7);
      p[1] = UInt8(y * 12);
      p[2] = UInt8((x * y) & 0xFF);
      // Alpha falls from 255 in the top row to 255 - 200 = 55 in the last, so no pixel is fully
      // transparent.
      p[3] = alpha ? UInt8(255 - y * 10) : 0xFF;
    }
  return f;
}

// The error comes from opening the component or from the export itself; written stays 0 when the
// open fails.
struct Export {
  OSErr err = noErr;
  UInt32 written = 0;
};

Export ExportWorld(OSType type, GWorldPtr world, const FSSpec& spec) {
  Export e;
  GraphicsExportComponent ge = nullptr;
  e.err = OpenADefaultComponent(GraphicsExporterComponentType, type, &ge);
  // Nothing was opened, so there is nothing to close.
  if (e.err != noErr) return e;
  EXPECT_EQ(ComponentFunctionImplemented(ge, kGraphicsExportRequestSettingsSelect), 0);
  // The world and the output file have to be set before DoExport. A setter that fails is reported
  // here by its own expectation, and only the result of the export goes back to the caller.
  EXPECT_EQ(GraphicsExportSetInputGWorld(ge, world), noErr);
  EXPECT_EQ(GraphicsExportSetOutputFile(ge, &spec), noErr);
  EXPECT_EQ(GraphicsExportSetOutputFileTypeAndCreator(ge, type, 0x5A545250), noErr);
  e.err = GraphicsExportDoExport(ge, &e.written);
  CloseComponent(ge);
  return e;
}

struct Import {
  OSErr err = noErr;
  OSType subtype = 0;  // of the importer that took the file
  ImageDescription desc{};
  TestFrame frame;
  std::string why;
};

// Finds an importer, validates the file, then draws it into a world of the size its description
// gives. A file that finds an importer but fails validation still reports that importer's subtype,
// and its frame stays empty.
Import ImportFile(const FSSpec& spec) {
  Import r;
  GraphicsImportComponent gi = nullptr;
  r.err = GetGraphicsImporterForFile(&spec, &gi);
  // The text belongs to no instance, so it is copied straight after the call it explains, and
  // again after validation.
  r.why = GraphicsImportErrorText();
  if (r.err != noErr) return r;
  Boolean valid = false;
  EXPECT_EQ(GraphicsImportValidate(gi, &valid), noErr);
  r.why = GraphicsImportErrorText();
  ComponentDescription cd{};
  EXPECT_EQ(GetComponentInfo(gi, &cd, nullptr, nullptr, nullptr), noErr);
  EXPECT_EQ(cd.componentType, GraphicsImporterComponentType);
  r.subtype = cd.componentSubType;
  if (!valid) {
    // Validation can succeed as a call and still say the file is bad; turning that into an error
    // gives callers one value to test.
    r.err = badImageDescription;
    CloseComponent(gi);
    return r;
  }
  // The handle starts at 4 bytes, so the call has to grow it to a whole ImageDescription before
  // **desc is copied.
  auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
  EXPECT_EQ(GraphicsImportGetImageDescription(gi, desc), noErr);
  r.desc = **desc;
  DisposeHandle(reinterpret_cast<Handle>(desc));
  // The world can only be made now, since the width and height come from the description.
  FrameWorld port(r.desc.width, r.desc.height);
  EXPECT_EQ(GraphicsImportSetGWorld(gi, port.world(), nullptr), noErr);
  EXPECT_EQ(GraphicsImportDraw(gi), noErr);
  r.frame = port.Frame();
  CloseComponent(gi);
  return r;
}

// Lossy formats: the mean difference of the colour channels, else the largest of any channel.
int Difference(const TestFrame& a, const TestFrame& b, bool alpha, bool lossy) {
  if (lossy) {
    double sum = 0;
    for (size_t i = 0; i < a.bgra.size(); ++i)
      if (i % 4 != 3) sum += std::abs(int(a.bgra[i]) - int(b.bgra[i]));
    // Alpha is left out, so three samples a pixel are averaged. Adding 0.5 rounds: a mean of 10.4
    // gives 10 and passes a tolerance of 10, while 10.5 gives 11 and fails.
    return int(sum / double(a.bgra.size() / 4 * 3) + 0.5);
  }
  // One bad sample decides the lossless result, so a tolerance of 0 asks for every compared byte
  // to be equal. Both loops take their length from a, and b must hold at least as many bytes.
  int worst = 0;
  for (size_t i = 0; i < a.bgra.size(); ++i)
    if (alpha || i % 4 != 3) worst = std::max(worst, std::abs(int(a.bgra[i]) - int(b.bgra[i])));
  return worst;
}

struct StillCase {
  const char* name;
  OSType type;
  const char* extension;
  OSType pixelFormat;        // of the world exported
  SInt16 depth;              // the description's depth read back
  int tolerance;             // the mean difference for JPEG, else the largest
  const char* magickFormat;  // for ImageMagick's own read of our file
};
// Depth 40 is QuickTime's number for 8-bit greyscale, 32 + 8. The name becomes part of the test's
// name, so it must be unique and made of letters and digits.
const StillCase kStillCases[] = {
    {"pict32", kPICT, ".pct", k32BGRAPixelFormat, 32, 0, "PICT"},
    {"bmp24", kBMP, ".bmp", k24RGBPixelFormat, 24, 0, "BMP"},
    {"bmp32", kBMP, ".bmp", k32BGRAPixelFormat, 32, 0, "BMP"},
    {"bmpGrey", kBMP, ".bmp", k8IndexedGrayPixelFormat, 40, 0, "BMP"},
    {"jpeg24", kJPEG, ".jpg", k24RGBPixelFormat, 24, 10, "JPEG"},  // busy chroma, 4:2:0
    {"jpegGrey", kJPEG, ".jpg", k8IndexedGrayPixelFormat, 40, 3, "JPEG"},
    {"tiff24", kTIFF, ".tif", k24RGBPixelFormat, 24, 0, "TIFF"},
    {"tiff32", kTIFF, ".tif", k32BGRAPixelFormat, 32, 0, "TIFF"},
    {"tiffGrey", kTIFF, ".tif", k8IndexedGrayPixelFormat, 40, 0, "TIFF"},
    {"png24", kPNG, ".png", k24RGBPixelFormat, 24, 0, "PNG"},
    {"png32", kPNG, ".png", k32BGRAPixelFormat, 32, 0, "PNG"},
    {"pngGrey", kPNG, ".png", k8IndexedGrayPixelFormat, 40, 0, "PNG"},
};

// The exported world's pixels as a BGRA frame, through CopyBits (how grey shows as colour).
TestFrame Expected(const StillCase& c, const TestFrame& source, FrameWorld& exported) {
  FrameWorld view(source.width, source.height);
  CGrafPtr port;
  GDHandle device;
  GetGWorld(&port, &device);
  // CopyBits draws with the current port and device, so the destination world is made current
  // first.
  SetGWorld(view.world(), nullptr);
  Rect r = view.Bounds();
  CopyBits(reinterpret_cast<const BitMap*>(*exported.pm()),
           reinterpret_cast<const BitMap*>(*view.pm()), &r, &r, srcCopy, nullptr);
  SetGWorld(port, device);
  TestFrame f = view.Frame();
  // Worlds without an alpha channel give no meaningful fourth byte, so the expected frame is made
  // opaque for depths 24 and 40.
  if (c.depth != 32)
    for (size_t i = 3; i < f.bgra.size(); i += 4) f.bgra[i] = 0xFF;
  return f;
}

class StillRoundTripTest : public ::testing::TestWithParam<StillCase> {};

TEST_P(StillRoundTripTest, ExportedFileImportsAndImageMagickAgrees) {
  const StillCase& c = GetParam();
  TempDir dir;
  // Only the 32-bit cases carry alpha; the others start from an opaque frame.
  TestFrame source = MakeStill(c.depth == 32);
  FrameWorld src(source);
  FrameWorld exported(source.width, source.height, c.pixelFormat);
  {
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    SetGWorld(exported.world(), nullptr);
    Rect r = src.Bounds();
    // Here the picture loses what the case's pixel format cannot hold, such as colour in the grey
    // cases.
    CopyBits(reinterpret_cast<const BitMap*>(*src.pm()),
             reinterpret_cast<const BitMap*>(*exported.pm()), &r, &r, srcCopy, nullptr);
    SetGWorld(port, device);
  }
  // The expected frame is taken from the exported world and not from the source, so the loss in
  // that copy is not blamed on the file format.
  TestFrame want = Expected(c, source, exported);
  std::string name = std::string("still") + c.extension;
  Export e = ExportWorld(c.type, exported.world(), dir.Spec(name));
  ASSERT_EQ(e.err, noErr) << GraphicsImportErrorText();
  // The count the exporter reports must match the size of the file on disk.
  EXPECT_EQ(size_t(e.written), dir.Read(name).size());

  Import got = ImportFile(dir.Spec(name));
  ASSERT_EQ(got.err, noErr) << got.why;
  EXPECT_EQ(got.desc.width, source.width);
  EXPECT_EQ(got.desc.height, source.height);
  EXPECT_EQ(got.desc.depth, c.depth);
  const bool lossy = c.type == kJPEG;
  EXPECT_LE(Difference(got.frame, want, c.depth == 32, lossy), c.tolerance);

#ifndef _WIN32
  // Without ImageMagick the test ends here and passes on the import check alone.
  if (std::system("command -v convert >/dev/null 2>&1") != 0) return;
  // ImageMagick's reading of our file, as RGBA bytes.
  std::string rgba = dir.Path("magick.rgba");
  // The format prefix picks ImageMagick's decoder, so its own guess from the extension plays no
  // part, and the quotes keep a path with spaces in one piece.
  std::string command = std::string("convert ") + c.magickFormat + ":'" + dir.Path(name) +
                        "' -depth 8 rgba:'" + rgba + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<UInt8> theirs = ReadAll(rgba);
  // A fatal check, because the loop below indexes the expected frame by the size of this dump.
  ASSERT_EQ(theirs.size(), size_t(source.width) * source.height * 4);
  // Copying the expected frame only supplies the size; the loop overwrites every byte, moving red
  // from index 0 to index 2 and blue the other way.
  TestFrame magick = want;
  for (size_t i = 0; i < theirs.size() / 4; ++i) {
    magick.bgra[i * 4 + 2] = theirs[i * 4];
    magick.bgra[i * 4 + 1] = theirs[i * 4 + 1];
    magick.bgra[i * 4 + 0] = theirs[i * 4 + 2];
    magick.bgra[i * 4 + 3] = theirs[i * 4 + 3];
  }
  // ImageMagick reads no alpha from a picture.
  EXPECT_LE(Difference(magick, want, c.depth == 32 && c.type != kPICT, lossy), c.tolerance);
#endif
}

INSTANTIATE_TEST_SUITE_P(Formats, StillRoundTripTest, ::testing::ValuesIn(kStillCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files ImageMagick wrote (tests/data/stills/make-fixtures.sh) read to the pixels it was given:
// each format, and TIFF in each compression, planar, tiled, 16 bits in both byte orders, with a
// palette and at one bit a pixel (those two against ImageMagick's own reading of them).
TEST(StillTest, ImageMagickFilesReadToTheirPixels) {
  // Raw dumps without headers: three bytes a pixel for RGB, one for grey, four for RGBA. The wrong
  // size means a missing or changed fixture, and is caught before the loops index into it.
  const std::vector<UInt8> rgb = ReadAll(kStills + "/frame-32x24.rgb");
  const std::vector<UInt8> grey = ReadAll(kStills + "/frame-grey-32x24.gray");
  const std::vector<UInt8> rgba = ReadAll(kStills + "/frame-rgba-32x24.rgba");
  const std::vector<UInt8> palette = ReadAll(kStills + "/frame-palette-32x24.rgb");
  const std::vector<UInt8> bilevel = ReadAll(kStills + "/frame-bilevel-32x24.gray");
  ASSERT_EQ(rgb.size(), size_t(32 * 24 * 3));
  ASSERT_EQ(palette.size(), size_t(32 * 24 * 3));
  ASSERT_EQ(bilevel.size(), size_t(32 * 24));
  enum Pixels { kRgb, kGrey, kRgba, kPalette, kBilevel };
  struct Case {
    const char* file;
    SInt16 depth;
    int tolerance;  // the mean difference for a lossy file, else the largest
    Pixels pixels;
    bool lossy;
  };
  // The tolerance is 0 where nothing may change. It is 1 where values were rounded on the way and
  // 2 for JPEG data, inside a TIFF or not.
  const Case cases[] = {
      {"im-rgb.bmp", 24, 0, kRgb, false},
      {"im-rgb.tif", 24, 0, kRgb, false},
      {"im-rgb.png", 24, 0, kRgb, false},
      {"im-rgb.jpg", 24, 2, kRgb, true},
      {"im-rgb.pct", 24, 0, kRgb, false},
      {"im-grey.png", 40, 0, kGrey, false},
      {"im-grey.tif", 40, 1, kGrey, false} /* ImageMagick rounds its grey dump apart */,
      {"im-rgba.png", 32, 0, kRgba, false},
      {"im-rgba.tif", 32, 0, kRgba, false},
      {"im-rgba.bmp", 32, 0, kRgba, false},
      {"im-rgb-packbits.tif", 24, 0, kRgb, false},
      {"im-rgb-lzw.tif", 24, 0, kRgb, false},
      {"im-rgb-zip.tif", 24, 0, kRgb, false},
      {"im-rgb-jpeg.tif", 24, 2, kRgb, true},
      {"im-rgb-planar.tif", 24, 0, kRgb, false},
      {"im-rgb16-lzw.tif", 24, 0, kRgb, false},
      {"im-grey16-mm.tif", 40, 1, kGrey, false},
      {"im-rgba-tiled.tif", 32, 0, kRgba, false},
      {"im-palette.tif", 24, 1, kPalette, false} /* its 16-bit map, rounded */,
      {"im-bilevel-g4.tif", 40, 0, kBilevel, false},
      {"im-cmyk-lzw.tif", 24, 1, kRgb, false} /* through CMYK bytes */};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FSSpec spec;
    FSMakeFSSpecFromPath((kStills + "/" + c.file).c_str(), &spec);
    Import got = ImportFile(spec);
    // Fatal, since a failed import leaves an empty frame that the pixel loop would read past.
    ASSERT_EQ(got.err, noErr) << got.why;
    EXPECT_EQ(got.desc.depth, c.depth);
    ASSERT_EQ(got.frame.width, 32);
    ASSERT_EQ(got.frame.height, 24);
    int worst = 0;
    double sum = 0;
    for (size_t i = 0; i < size_t(32 * 24); ++i) {
      const UInt8* p = &got.frame.bgra[i * 4];
      // The wanted pixel is in the order r, g, b, a and starts opaque; only the RGBA case replaces
      // the fourth byte.
      UInt8 want[4] = {0, 0, 0, 0xFF};  // r, g, b, a
      switch (c.pixels) {
        case kGrey:
          want[0] = want[1] = want[2] = grey[i];
          break;
        case kBilevel:
          want[0] = want[1] = want[2] = bilevel[i];
          break;
        case kRgba:
          std::memcpy(want, &rgba[i * 4], 4);
          break;
        case kPalette:
          std::memcpy(want, &palette[i * 3], 3);
          break;
        case kRgb:
          std::memcpy(want, &rgb[i * 3], 3);
          break;
      }
      for (int k = 0; k < 3; ++k) {
        // The frame is BGRA, so colour k sits at index 2 - k: red, k = 0, is at p[2].
        worst = std::max(worst, std::abs(int(p[2 - k]) - int(want[k])));
        sum += std::abs(int(p[2 - k]) - int(want[k]));
      }
      if (c.depth == 32) worst = std::max(worst, std::abs(int(p[3]) - int(want[3])));
    }
    // The mean is not rounded here. With 32 * 24 * 3 = 2304 samples, a tolerance of 2 allows a
    // summed difference of up to 4608.
    if (c.lossy)
      EXPECT_LE(sum / (32 * 24 * 3), c.tolerance);
    else
      EXPECT_LE(worst, c.tolerance);
  }
}

// A TIFF libtiff writes of a 37 x 21 picture (tiles of 16 x 16 leave part tiles at both edges):
// sample k of pixel (x, y) shows the byte level Level(x, y, k), stored at the case's bits.
struct WrittenTiff {
  const char* what;
  // The first four numbers and the compression are written to the file as they stand, so they take
  // libtiff's own constants.
  UInt16 photometric, bits, samples, planar, compression;
  bool tiled;
  const char* mode;  // "w" little-endian, "wb" big-endian
  UInt16 orientation;
  int extra;     // the extra sample's kind: kNoTag, or EXTRASAMPLE_...
  SInt16 depth;  // what the reader makes of it
  UInt16 format = SAMPLEFORMAT_UINT;
};
// With 16 x 16 tiles, 37 is two tiles and 5 columns, and 21 is one tile and 5 rows: three by two
// tiles, with the right and bottom ones only partly filled.
constexpr UInt32 kTiffWidth = 37, kTiffHeight = 21;
constexpr int kNoTag = -1;

// The largest value of a sample of `bits` bits, and the values stored: any below 8 bits, else
// a byte level (times 257 at 16 bits, 0x01010101 at 32). Floating-point samples store the byte
// level / 256, which every width holds exactly.
UInt32 MaxOf(UInt16 bits) { return bits >= 8 ? 255 : (1u << bits) - 1; }
UInt32 Stored(UInt32 x, UInt32 y, UInt32 k, UInt16 bits) {
  // The low byte of the sum differs between neighbours and between samples, so swapped rows,
  // columns or channels show up. Pixel (1, 0), sample 0, gives 29: stored as 29 % 16 = 13 at 4
  // bits and as 29 * 257 = 7453 at 16.
  const UInt32 raw = (x * 29 + y * 53 + k * 97) & 0xFF;
  return bits < 8     ? raw % (MaxOf(bits) + 1)
         : bits == 16 ? raw * 257
         : bits == 32 ? raw * 0x01010101u
                      : raw;
}
// The largest value is 255 / 256, below 1, and at most 8 significant bits are needed, fewer than
// the 11 a half float has.
double StoredFloat(UInt32 x, UInt32 y, UInt32 k) { return Stored(x, y, k, 8) / 256.0; }
UInt8 Level(UInt32 x, UInt32 y, UInt32 k, UInt16 bits, UInt16 format = SAMPLEFORMAT_UINT) {
  // Because of the division by 256, byte 255 comes back as 254: 255 / 256 * 255 + 0.5 is about
  // 254.5, then truncated. Byte 128 stays 128.
  if (format == SAMPLEFORMAT_IEEEFP) return UInt8(StoredFloat(x, y, k) * 255 + 0.5);
  const UInt32 v = Stored(x, y, k, bits);
  // Undoes what Stored did. Below 8 bits the value is stretched to the full range, so 13 at 4 bits
  // shows as 13 * 255 / 15 = 221.
  return UInt8(bits < 8 ? v * 255 / MaxOf(bits) : bits == 16 ? v / 257 : bits == 32 ? v >> 24 : v);
}
// A value of (0, 1) as IEEE half precision: all those stored are normal numbers.
UInt16 ToHalf(double v) {
  // Zero has no leading 1 bit, so the formula for normal numbers cannot express it.
  if (v == 0) return 0;
  int e = 0;
  const double m = std::frexp(v, &e);  // v = m 2^e, m in [0.5, 1)
  // The exponent is biased by 15 and the leading 1 is dropped from the mantissa. For 0.75, m is
  // 0.75 and e is 0, giving exponent 14 and mantissa 512, or 0x3A00. The smallest value, 1/256,
  // still has exponent 7.
  return UInt16(((e - 1 + 15) << 10) | UInt16((2 * m - 1) * 1024));
}

// Writes the case with libtiff and gives the file's bytes.
std::vector<UInt8> WriteTiff(const WrittenTiff& c, const TempDir& dir) {
  const std::string path = dir.Path("written.tif");
  TIFF* tif = TIFFOpen(path.c_str(), c.mode);
  EXPECT_NE(tif, nullptr);
  if (tif == nullptr) return {};
  // TIFFSetField is variadic, so the compiler does not convert a value to the type a tag expects.
  // Width and length are passed as 32-bit numbers for that reason.
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kTiffWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kTiffHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, c.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, c.planar);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, c.compression);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, c.orientation);
  const bool floating = c.format == SAMPLEFORMAT_IEEEFP;
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, c.format);
  // The predictor tag belongs to the LZW and deflate codecs, so it can be set only after the
  // compression. The horizontal kind works on whole bytes or wider samples, hence none below 8
  // bits.
  if (c.compression == COMPRESSION_ADOBE_DEFLATE || c.compression == COMPRESSION_LZW)
    TIFFSetField(tif, TIFFTAG_PREDICTOR,
                 floating      ? PREDICTOR_FLOATINGPOINT
                 : c.bits >= 8 ? PREDICTOR_HORIZONTAL
                               : PREDICTOR_NONE);
  // With kNoTag the entry is left out altogether, which is how the file with an undeclared fourth
  // sample is made.
  if (c.extra != kNoTag) {
    const UInt16 kinds[1] = {UInt16(c.extra)};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, kinds);
  }
  std::vector<UInt16> map[3];
  // Each of the three tables needs 1 << bits entries, and libtiff takes that count from the bits
  // per sample set above. At 4 bits, entry 3 of green is (120 + 70) * 257, which the reader should
  // show as 190. Want repeats this formula, so the two must change together.
  if (c.photometric == PHOTOMETRIC_PALETTE) {
    // Entry i is the level of sample i at 16 bits.
    for (int k = 0; k < 3; ++k)
      for (UInt32 i = 0; i < (1u << c.bits); ++i)
        map[k].push_back(UInt16(((i * 40 + UInt32(k) * 70) & 0xFF) * 257));
    TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  }
  // With separate planes each sample is written in a pass of its own, one value a pixel; otherwise
  // there is one pass with all samples side by side.
  const UInt32 planes = c.planar == PLANARCONFIG_SEPARATE ? c.samples : 1;
  const UInt32 perPixel = planes > 1 ? 1 : c.samples;
  // One row of samples from stored column x0, `count` pixels, of plane p, packed at c.bits.
  auto pack = [&](UInt32 x0, UInt32 y, UInt32 count, UInt32 p, UInt8* out) {
    // Counts bits from the start of the row, so samples narrower than a byte run on without gaps.
    UInt64 bit = 0;
    for (UInt32 x = x0; x < x0 + count; ++x)
      for (UInt32 i = 0; i < perPixel; ++i) {
        const UInt32 k = planes > 1 ? p : i;
        // Tiles reach past the picture: the one starting at column 32 covers 32 to 47, of which 37
        // to 47 are written as zeros.
        const bool inside = x < kTiffWidth && y < kTiffHeight;
        const UInt32 v = inside ? Stored(x, y, k, c.bits) : 0;
        if (floating) {
          const double d = inside ? StoredFloat(x, y, k) : 0;
          const float f = float(d);
          const UInt16 h = ToHalf(d);
          // Samples of 16, 32 and 64 bits are handed over in the machine's own byte order; libtiff
          // swaps them when the file's order differs.
          std::memcpy(out + bit / 8,
                      c.bits == 16   ? static_cast<const void*>(&h)
                      : c.bits == 32 ? static_cast<const void*>(&f)
                                     : static_cast<const void*>(&d),
                      c.bits / 8);
          bit += c.bits;
        } else if (c.bits == 32) {
          std::memcpy(out + bit / 8, &v, 4);
          bit += 32;
        } else if (c.bits == 16) {
          const UInt16 h = UInt16(v);
          std::memcpy(out + bit / 8, &h, 2);
          bit += 16;
        } else {
          // The highest bit goes first. At 4 bits a value of 13 in the second pixel sets 0x08,
          // 0x04 and 0x01 of byte 0. Bits are only ever set here, so the buffer must be zero
          // beforehand.
          for (int b = c.bits - 1; b >= 0; --b, ++bit)
            if ((v >> b) & 1) out[bit / 8] |= UInt8(0x80 >> (bit & 7));
        }
      }
  };
  if (c.tiled) {
    // The tile size has to be known before libtiff can work out the buffer and row sizes below.
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    std::vector<UInt8> tile(size_t(TIFFTileSize(tif)));
    const size_t rowBytes = size_t(TIFFTileRowSize(tif));
    for (UInt32 p = 0; p < planes; ++p)
      for (UInt32 ty = 0; ty < kTiffHeight; ty += 16)
        for (UInt32 tx = 0; tx < kTiffWidth; tx += 16) {
          // One buffer serves all tiles, and without clearing it the bits of the last tile would
          // stay behind.
          std::fill(tile.begin(), tile.end(), 0);
          for (UInt32 r = 0; r < 16; ++r) pack(tx, ty + r, 16, p, tile.data() + r * rowBytes);
          EXPECT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, UInt16(p)), 0);
        }
  } else {
    // Five rows a strip leave a last strip of a single row, 21 = 4 * 5 + 1.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 5);
    std::vector<UInt8> row(size_t(TIFFScanlineSize(tif)));
    // Planes on the outside and rows ascending, because scanlines of a compressed strip have to be
    // written in order.
    for (UInt32 p = 0; p < planes; ++p)
      for (UInt32 y = 0; y < kTiffHeight; ++y) {
        std::fill(row.begin(), row.end(), 0);
        pack(0, y, kTiffWidth, p, row.data());
        EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, UInt16(p)), 1);
      }
  }
  // Closing writes the last data and the directory, so the file can be read only after this.
  TIFFClose(tif);
  return dir.Read("written.tif");
}

// The pixel the reader must give at shown (x, y), as a, r, g, b, from the stored pixel there.
void Want(const WrittenTiff& c, UInt32 x, UInt32 y, UInt8 argb[4]) {
  UInt32 sx = x, sy = y;  // the stored pixel shown there
  // Turned by half a circle: shown (0, 0) is stored (36, 20).
  if (c.orientation == ORIENTATION_BOTRIGHT) sx = kTiffWidth - 1 - x, sy = kTiffHeight - 1 - y;
  // On its side the shown picture is 21 wide and 37 high, so x runs over stored rows from the
  // bottom and y over stored columns: shown (0, 0) is stored (0, 20).
  if (c.orientation == ORIENTATION_RIGHTTOP) sx = y, sy = kTiffHeight - 1 - x;
  argb[0] = 0xFF;
  // Grey and palette pixels have one sample of colour, which puts an extra sample at index 1; for
  // RGB it is at index 3.
  const UInt32 colour = c.photometric == PHOTOMETRIC_RGB ? 3 : 1;
  // An extra sample without the tag is alpha; one of unspecified data is not.
  if (c.samples > colour && c.extra != EXTRASAMPLE_UNSPECIFIED)
    argb[0] = Level(sx, sy, colour, c.bits, c.format);
  for (UInt32 k = 0; k < 3; ++k) {
    UInt8 v = Level(sx, sy, colour == 3 ? k : 0, c.bits, c.format);
    if (c.photometric == PHOTOMETRIC_MINISWHITE) v = UInt8(255 - v);
    // Goes through the colour table by its formula instead of the sample's level: index 13 at 4
    // bits gives red 520 & 0xFF = 8.
    if (c.photometric == PHOTOMETRIC_PALETTE)
      v = UInt8((Stored(sx, sy, 0, c.bits) * 40 + k * 70) & 0xFF);
    argb[1 + k] = v;
  }
}

// The last number of most rows is the depth the reader must choose: 32 when an extra sample counts
// as alpha, 40 for grey without one, 24 for RGB and palette. Rows with floating-point samples add
// the format after it.
const WrittenTiff kWrittenTiffs[] = {
    {"grey1", PHOTOMETRIC_MINISBLACK, 1, 1, PLANARCONFIG_CONTIG, COMPRESSION_CCITTFAX4, false, "w",
     ORIENTATION_TOPLEFT, kNoTag, 40},
    {"grey2White", PHOTOMETRIC_MINISWHITE, 2, 1, PLANARCONFIG_CONTIG, COMPRESSION_PACKBITS, false,
     "w", ORIENTATION_TOPLEFT, kNoTag, 40},
    {"grey4Tiled", PHOTOMETRIC_MINISBLACK, 4, 1, PLANARCONFIG_CONTIG, COMPRESSION_LZW, true, "wb",
     ORIENTATION_TOPLEFT, kNoTag, 40},
    {"grey16Alpha", PHOTOMETRIC_MINISBLACK, 16, 2, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE,
     false, "wb", ORIENTATION_TOPLEFT, EXTRASAMPLE_UNASSALPHA, 32},
    {"palette4", PHOTOMETRIC_PALETTE, 4, 1, PLANARCONFIG_CONTIG, COMPRESSION_PACKBITS, false, "w",
     ORIENTATION_TOPLEFT, kNoTag, 24},
    {"palette8Tiled", PHOTOMETRIC_PALETTE, 8, 1, PLANARCONFIG_CONTIG, COMPRESSION_LZW, true, "wb",
     ORIENTATION_TOPLEFT, kNoTag, 24},
    {"rgbLzw", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_LZW, false, "w",
     ORIENTATION_TOPLEFT, kNoTag, 24},
    {"rgbPlanarTiledDeflate", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_SEPARATE,
     COMPRESSION_ADOBE_DEFLATE, true, "w", ORIENTATION_TOPLEFT, kNoTag, 24},
    {"rgba16PlanarTiledBig", PHOTOMETRIC_RGB, 16, 4, PLANARCONFIG_SEPARATE, COMPRESSION_LZW, true,
     "wb", ORIENTATION_TOPLEFT, EXTRASAMPLE_UNASSALPHA, 32},
    {"greyPlanarUnspecifiedExtra", PHOTOMETRIC_MINISBLACK, 8, 2, PLANARCONFIG_SEPARATE,
     COMPRESSION_LZW, false, "w", ORIENTATION_TOPLEFT, EXTRASAMPLE_UNSPECIFIED, 40},
    {"rgbaNoExtraTag", PHOTOMETRIC_RGB, 8, 4, PLANARCONFIG_CONTIG, COMPRESSION_NONE, false, "w",
     ORIENTATION_TOPLEFT, kNoTag, 32},
    {"rgbTurned", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_PACKBITS, false, "w",
     ORIENTATION_BOTRIGHT, kNoTag, 24},
    {"rgbOnItsSide", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_NONE, true, "w",
     ORIENTATION_RIGHTTOP, kNoTag, 24},
    {"rgb32BitsBig", PHOTOMETRIC_RGB, 32, 3, PLANARCONFIG_CONTIG, COMPRESSION_LZW, false, "wb",
     ORIENTATION_TOPLEFT, kNoTag, 24},
    {"greyWhite32BitsTiled", PHOTOMETRIC_MINISWHITE, 32, 1, PLANARCONFIG_CONTIG, COMPRESSION_NONE,
     true, "w", ORIENTATION_TOPLEFT, kNoTag, 40},
    {"greyHalfFloat", PHOTOMETRIC_MINISBLACK, 16, 1, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE,
     false, "w", ORIENTATION_TOPLEFT, kNoTag, 40, SAMPLEFORMAT_IEEEFP},
    {"rgbaFloatPlanarTiled", PHOTOMETRIC_RGB, 32, 4, PLANARCONFIG_SEPARATE, COMPRESSION_LZW, true,
     "w", ORIENTATION_TOPLEFT, EXTRASAMPLE_UNASSALPHA, 32, SAMPLEFORMAT_IEEEFP},
    {"rgbDoubleBig", PHOTOMETRIC_RGB, 64, 3, PLANARCONFIG_CONTIG, COMPRESSION_NONE, false, "wb",
     ORIENTATION_BOTRIGHT, kNoTag, 24, SAMPLEFORMAT_IEEEFP},
};

class WrittenTiffTest : public ::testing::TestWithParam<WrittenTiff> {};

TEST_P(WrittenTiffTest, ReadsToThePixelsWritten) {
  const WrittenTiff& c = GetParam();
  TempDir dir;
  const std::vector<UInt8> bytes = WriteTiff(c, dir);
  ASSERT_FALSE(bytes.empty());
  StillImage image;
  ErrorText why;
  // Calls the TIFF reader on the bytes directly, so neither the importer component nor CopyBits
  // can affect the pixels compared.
  ASSERT_TRUE(kTiffStill.read(bytes.data(), bytes.size(), image, why)) << why.c_str();
  // A quarter turn swaps width and height; the half turn keeps them.
  const bool turned = c.orientation == ORIENTATION_RIGHTTOP;
  ASSERT_EQ(UInt32(image.width), turned ? kTiffHeight : kTiffWidth);
  ASSERT_EQ(UInt32(image.height), turned ? kTiffWidth : kTiffHeight);
  ASSERT_EQ(image.depth, c.depth);
  int wrong = 0;
  for (SInt32 y = 0; y < image.height; ++y)
    for (SInt32 x = 0; x < image.width; ++x) {
      UInt8 want[4];
      Want(c, UInt32(x), UInt32(y), want);
      // Rows hold four bytes a pixel, a r g b, at depths 24 and 32. At depth 40 they hold one,
      // inverted so that 0 is white, and the wanted r, g and b are equal, so comparing one is
      // enough.
      const UInt8* got = image.depth == 40 ? nullptr : image.Row(y) + 4 * x;
      const bool same =
          got == nullptr ? image.Row(y)[x] == UInt8(255 - want[1]) : std::memcmp(got, want, 4) == 0;
      // Counts every wrong pixel but prints only the first three, so a broken layout does not
      // flood the log with up to 777 messages.
      if (!same && wrong++ < 3) {
        const UInt8 grey = UInt8(255 - image.Row(y)[x]);
        const UInt8 shown[4] = {0xFF, grey, grey, grey};
        const UInt8* g = got != nullptr ? got : shown;
        ADD_FAILURE() << "pixel " << x << ", " << y << ": a r g b " << int(want[0]) << " "
                      << int(want[1]) << " " << int(want[2]) << " " << int(want[3]) << " wanted, "
                      << int(g[0]) << " " << int(g[1]) << " " << int(g[2]) << " " << int(g[3])
                      << " read";
      }
    }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WrittenTiffTest, ::testing::ValuesIn(kWrittenTiffs),
                         [](const auto& info) { return std::string(info.param.what); });

// Premultiplied colour comes back straight; colour spaces other than grey, RGB and palette
// through libtiff's RGBA interface.
TEST(StillTest, TiffAssociatedAlphaAndCmykReadAsStraightColour) {
  TempDir dir;
  struct Case {
    const char* what;
    UInt16 photometric, samples, extra;
    std::vector<UInt8> stored;  // two pixels
    SInt16 depth;
    std::vector<UInt8> want;  // a r g b of each
  };
  // Straight colour is stored colour * 255 / alpha: with alpha 51 the factor is 5, so 10, 20, 51
  // become 50, 100, 255. Alpha 0 must give zeros and not a division by zero. In CMYK no ink is
  // white, and full cyan removes only red.
  const Case cases[] = {
      {"associated alpha",
       PHOTOMETRIC_RGB,
       4,
       EXTRASAMPLE_ASSOCALPHA,
       {10, 20, 51, 51, 0, 0, 0, 0},
       32,
       {51, 50, 100, 255, 0, 0, 0, 0}},
      {"CMYK",
       PHOTOMETRIC_SEPARATED,
       4,
       0,
       {0, 0, 0, 0, 255, 0, 0, 0},
       24,
       {255, 255, 255, 255, 255, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Path("two.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // 0 stands for no tag, as in the CMYK case, where all four samples are inks.
    if (c.extra != 0) {
      const UInt16 kinds[1] = {c.extra};
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, kinds);
    }
    // TIFFWriteScanline takes a buffer that is not const, so it gets a copy and the case stays
    // untouched.
    std::vector<UInt8> row = c.stored;
    EXPECT_EQ(TIFFWriteScanline(tif, row.data(), 0, 0), 1);
    TIFFClose(tif);
    const std::vector<UInt8> bytes = dir.Read("two.tif");
    StillImage image;
    ErrorText why;
    ASSERT_TRUE(kTiffStill.read(bytes.data(), bytes.size(), image, why)) << why.c_str();
    EXPECT_EQ(image.depth, c.depth);
    EXPECT_EQ(std::vector<UInt8>(image.Row(0), image.Row(0) + 8), c.want);
  }
}

// Floating-point levels outside 0 to 1 are clipped, not-a-number is black; the layouts not read
// say why.
TEST(StillTest, TiffFloatLevelsAreClippedAndUnreadLayoutsNamed) {
  TempDir dir;
  struct Case {
    const char* what;
    UInt16 photometric, bits, format;
    std::vector<float> stored;  // four grey pixels (floats), or the whole-number samples
    const char* words;          // null: read, as the levels below
    std::vector<UInt8> levels;
  };
  // Scaling 0.5 gives 127.5, which rounds to 128. The refused cases must give the whole message
  // word for word, so a change of wording in the reader has to be made here too.
  const Case cases[] = {
      {"clipped",
       PHOTOMETRIC_MINISBLACK,
       32,
       SAMPLEFORMAT_IEEEFP,
       {-0.5f, std::nanf(""), 1.5f, 0.5f},
       nullptr,
       {0, 0, 255, 128}},
      {"24 bits",
       PHOTOMETRIC_MINISBLACK,
       24,
       SAMPLEFORMAT_UINT,
       {},
       "TIFF: 24 bits a sample, 1 to 16 or 32 read",
       {}},
      {"signed",
       PHOTOMETRIC_MINISBLACK,
       16,
       SAMPLEFORMAT_INT,
       {},
       "TIFF: sample format 2, only whole numbers (1) and floating point (3) read",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Path("four.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, c.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, c.format);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<UInt8> row(size_t(TIFFScanlineSize(tif)));
    // 16 bytes are the four floats of the clipped case. The other cases leave the row zero, since
    // their files should be refused for their layout.
    if (!c.stored.empty()) std::memcpy(row.data(), c.stored.data(), 16);
    EXPECT_EQ(TIFFWriteScanline(tif, row.data(), 0, 0), 1);
    TIFFClose(tif);
    const std::vector<UInt8> bytes = dir.Read("four.tif");
    StillImage image;
    ErrorText why;
    const bool read = kTiffStill.read(bytes.data(), bytes.size(), image, why);
    if (c.words != nullptr) {
      EXPECT_FALSE(read);
      EXPECT_STREQ(why.c_str(), c.words);
      // A refused file has no pixels to compare.
      continue;
    }
    ASSERT_TRUE(read) << why.c_str();
    ASSERT_EQ(image.depth, 40);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.Row(0)[x], UInt8(255 - c.levels[x])) << x;
  }
}

TEST(StillTest, DamageIsNamedAndUnknownFilesFindNoImporter) {
  TempDir dir;
  struct Case {
    const char* what;
    const char* source;
    const char* name;
    size_t cut;  // keep this many bytes (0: all)
    std::vector<std::pair<size_t, UInt8>> pokes;
    const char* words;
    UInt16 tag = 0;  // a TIFF directory entry of one value, set to `value`
    UInt32 value = 0;
  };
  // In a BMP header byte 18 is the low byte of the width and byte 28 that of the bits a pixel, so
  // one poke turns a width of 32 into 0. Messages are matched as a part of the text, which lets
  // the PNG and JPEG rows name only the beginning.
  const Case cases[] = {
      {"BMP rows cut", "im-rgb.bmp", "a.bmp", 1000, {}, "BMP: 24 rows of 96 bytes"},
      {"BMP 16 bits", "im-rgb.bmp", "b.bmp", 0, {{28, 16}}, "BMP: 16 bits a pixel"},
      {"BMP no width", "im-rgb.bmp", "c.bmp", 0, {{18, 0}}, "BMP: 0 x 24 pixels"},
      // 65000: a number no compression has.
      {"TIFF unknown compression",
       "im-rgb.tif",
       "a.tif",
       0,
       {},
       "TIFF: compression 65,000, not one read",
       259,
       65000},
      {"TIFF strip past the end",
       "im-rgb-zip.tif",
       "c.tif",
       0,
       {},
       "TIFF: strip 1 of 1: 364 bytes at offset 1,000,000, past the end of 640 bytes",
       273,
       1000000},
      {"TIFF LZW codes damaged",
       "im-rgb-lzw.tif",
       "d.tif",
       0,
       {{8, 0xFF}, {9, 0xFF}, {10, 0xFF}, {11, 0xFF}, {12, 0xFF}},
       "TIFF: row 1: Using code not yet in table"},
      {"TIFF cut",
       "im-rgb.tif",
       "b.tif",
       1200,
       {},
       "TIFF: directory at offset 2,312, past the end"},
      {"PNG cut", "im-rgb.png", "a.png", 100, {}, "PNG: "},
      {"JPEG cut", "im-rgb.jpg", "a.jpg", 50, {}, "JPEG"},
      // libjpeg fills what the data lacks with grey and only warns: the image is not whole.
      {"JPEG cut in half",
       "im-rgb.jpg",
       "h.jpg",
       700,
       {},
       "Photo JPEG: Premature end of JPEG file: the file ends inside the image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UInt8> bytes = ReadAll(kStills + "/" + c.source);
    // The cut comes before the pokes, so a case using both must poke inside the bytes kept.
    if (c.cut) bytes.resize(c.cut);
    for (auto& p : c.pokes) bytes[p.first] = p.second;
    // The entry in a little-endian directory: tag, a short or long type, a count of 1.
    for (size_t i = 8; c.tag != 0 && i + 12 <= bytes.size(); i += 2)
      if (bytes[i] == (c.tag & 0xFF) && bytes[i + 1] == c.tag >> 8 &&
          (bytes[i + 2] == 3 || bytes[i + 2] == 4) && bytes[i + 3] == 0 && bytes[i + 4] == 1 &&
          bytes[i + 5] == 0 && bytes[i + 6] == 0 && bytes[i + 7] == 0) {
        // The value starts 8 bytes into the 12-byte entry and is written low byte first. A short
        // has room for two bytes: 65000 fits as E8 FD, while 1000000 needs a long.
        for (int k = 0; k < (bytes[i + 2] == 3 ? 2 : 4); ++k)
          bytes[i + 8 + size_t(k)] = UInt8(c.value >> (8 * k));
        // Only the first match is changed; similar bytes further on could belong to something
        // else.
        break;
      }
    dir.Write(c.name, bytes);
    Import got = ImportFile(dir.Spec(c.name));
    EXPECT_NE(got.err, noErr);
    EXPECT_NE(got.why.find(c.words), std::string::npos) << got.why;
  }
  // Neither the extension nor the content is that of a still format, so the error must be the one
  // for no importer and not a damage message.
  dir.Write("notes.txt", {'h', 'e', 'l', 'l', 'o'});
  Import none = ImportFile(dir.Spec("notes.txt"));
  EXPECT_EQ(none.err, noGraphicsImporterErr);
}

// libtiff's warnings (a tag it does not know, out of order) and errors come to the reader's own
// handlers: nothing on stderr, whatever the file.
TEST(StillTest, TiffReadsWriteNothingToStderr) {
  std::vector<UInt8> bytes = ReadAll(kStills + "/im-rgb.tif");
  // The orientation entry (tag 274, a short, one value) becomes tag 65000.
  for (size_t i = 8; i + 12 <= bytes.size(); i += 2)
    if (bytes[i] == 0x12 && bytes[i + 1] == 0x01 && bytes[i + 2] == 3 && bytes[i + 4] == 1) {
      // 65000 is 0xFDE8, low byte first. Standing where 274 was, it also breaks the ascending
      // order of the tags.
      bytes[i] = 0xE8;
      bytes[i + 1] = 0xFD;
      break;
    }
  std::vector<UInt8> cut = ReadAll(kStills + "/im-rgb-lzw.tif");
  // Overwrites the data right after the 8-byte header, much as the damaged LZW case above does, so
  // the reader has to meet an error and not only warnings.
  for (size_t i = 8; i < 14; ++i) cut[i] = 0xFF;
  StillImage image;
  ErrorText why;
  ::testing::internal::CaptureStderr();
  const bool read = kTiffStill.read(bytes.data(), bytes.size(), image, why);
  const bool damaged = kTiffStill.read(cut.data(), cut.size(), image, why);
  // The results are kept in variables until the capture ends; a fatal check before this line would
  // leave stderr captured.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(read);
  EXPECT_FALSE(damaged);
  EXPECT_EQ(said, "");
}

TEST(ComponentTest, RegistryHoldsAnImporterAndExporterPerStillFormatAndTheWindowOutput) {
  // Zero for subtype and manufacturer matches any. The last field is a mask: with the flag set in
  // the mask but 0 in the flags, only components whose subtype is not a file extension match.
  ComponentDescription grip = {GraphicsImporterComponentType, 0, 0, 0,
                               movieImportSubTypeIsFileExtension};
  ComponentDescription grex = {GraphicsExporterComponentType, 0, 0, 0,
                               movieImportSubTypeIsFileExtension};
  EXPECT_EQ(CountComponents(&grip), SInt32(StillFormatCount()));
  EXPECT_EQ(CountComponents(&grex), SInt32(StillFormatCount()));
  ComponentDescription vout = {QTVideoOutputComponentType, 0, 0, 0, 0};
  ComponentDescription eat = {MovieImportType, 0, 0, 0, 0};
  EXPECT_EQ(CountComponents(&vout), 1) << "the window output alone";
  EXPECT_EQ(CountComponents(&eat), 0);
  Component output = FindNextComponent(nullptr, &vout);
  ASSERT_NE(output, nullptr);
  // The search resumes after the component it is given, so nothing may follow the only one.
  EXPECT_EQ(FindNextComponent(output, &vout), nullptr);
  ComponentDescription od{};
  // Starts empty and is grown to hold the name, a Pascal string whose first byte is read as
  // unsigned for the length.
  Handle outputName = NewHandle(0);
  ASSERT_EQ(GetComponentInfo(output, &od, outputName, nullptr, nullptr), noErr);
  EXPECT_EQ(od.componentManufacturer, kOurManufacturer);
  EXPECT_EQ(std::string(*outputName + 1, size_t(UInt8((*outputName)[0]))), "Window Output");
  DisposeHandle(outputName);

  // Walking the exporters gives each subtype once, with its name, MIME list and extension.
  std::vector<std::pair<OSType, OSType>> seen;
  for (Component c = FindNextComponent(nullptr, &grex); c; c = FindNextComponent(c, &grex)) {
    ComponentDescription cd{};
    Handle name = NewHandle(0);
    ASSERT_EQ(GetComponentInfo(c, &cd, name, nullptr, nullptr), noErr);
    EXPECT_EQ(cd.componentManufacturer, kOurManufacturer);
    EXPECT_EQ(ResolveComponentAlias(c), c);
    ComponentInstance ci = OpenComponent(c);
    ASSERT_NE(ci, nullptr);
    QTAtomContainer mime = nullptr;
    ASSERT_EQ(GraphicsExportGetMIMETypeList(ci, &mime), noErr);
    QTAtom desc =
        QTFindChildByIndex(mime, kParentAtomIsContainer, kQTMIMETypeDescriptionAtom, 1, nullptr);
    ASSERT_NE(desc, 0);
    SInt32 size = 0;
    Ptr text = nullptr;
    // The text pointer leads into the container's own memory, so the container stays locked until
    // the text has been compared.
    ASSERT_EQ(QTLockContainer(mime), noErr);
    ASSERT_EQ(QTGetAtomDataPtr(mime, desc, &size, &text), noErr);
    // The first MIME description has to repeat the component's registered name exactly.
    EXPECT_EQ(std::string(text, size_t(size)), std::string(*name + 1, size_t(UInt8((*name)[0]))));
    QTUnlockContainer(mime);
    QTDisposeAtomContainer(mime);
    OSType ext = 0;
    ASSERT_EQ(GraphicsExportGetDefaultFileNameExtension(ci, &ext), noErr);
    seen.push_back({cd.componentSubType, ext});
    CloseComponent(ci);
    DisposeHandle(name);
  }
  // The comparison includes the order, so the registry must list the formats in this sequence as
  // well as each one once.
  const std::vector<std::pair<OSType, OSType>> want = {{kPICT, 0x70637420},
                                                       {kBMP, 0x626D7020},
                                                       {kJPEG, 0x6A706720},
                                                       {kTIFF, 0x74696666},
                                                       {kPNG, 0x706E6720}};
  EXPECT_EQ(seen, want);
  ComponentInstance none = nullptr;
  // No exporter has this subtype; the open must fail and leave the instance null.
  EXPECT_NE(OpenADefaultComponent(GraphicsExporterComponentType, 0x47494666, &none), noErr);
  EXPECT_EQ(none, nullptr);
}

TEST(ComponentTest, AtomContainerChildren) {
  QTAtomContainer c = nullptr;
  ASSERT_EQ(QTNewAtomContainer(&c), noErr);
  const UInt32 four = 0x01020304;
  QTAtom a = 0, b = 0, child = 0;
  // An id of 0 asks for a free one, which turns out to be 1 below, and an index of 0 appends.
  ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, 'pixl', 0, 0, 4, &four, &a), noErr);
  ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, 'pixl', 7, 0, 0, nullptr, &b), noErr);
  // Put under atom a, so counting 'name' at the top level must still give 0.
  ASSERT_EQ(QTInsertChild(c, a, 'name', 1, 0, 3, "abc", &child), noErr);
  EXPECT_NE(QTInsertChild(c, kParentAtomIsContainer, 'pixl', 7, 0, 0, nullptr, nullptr), noErr)
      << "an id twice";
  // Still two: the refused duplicate must leave nothing behind.
  EXPECT_EQ(QTCountChildrenOfType(c, kParentAtomIsContainer, 'pixl'), 2);
  EXPECT_EQ(QTCountChildrenOfType(c, kParentAtomIsContainer, 'name'), 0);
  EXPECT_EQ(QTCountChildrenOfType(c, a, 'name'), 1);
  SInt16 index = 0;
  EXPECT_EQ(QTFindChildByID(c, kParentAtomIsContainer, 'pixl', 7, &index), b);
  // Indexes count from 1 within a type and are separate from ids: id 7 is second.
  EXPECT_EQ(index, 2);
  QTAtomID id = 0;
  EXPECT_EQ(QTFindChildByIndex(c, kParentAtomIsContainer, 'pixl', 1, &id), a);
  EXPECT_EQ(id, 1);
  // One past the last index gives 0 and not an error code.
  EXPECT_EQ(QTFindChildByIndex(c, kParentAtomIsContainer, 'pixl', 3, &id), 0);
  SInt32 size = 0;
  Ptr data = nullptr;
  // Atom a has been given a child since, and its four bytes must have survived that.
  ASSERT_EQ(QTGetAtomDataPtr(c, a, &size, &data), noErr);
  ASSERT_EQ(size, 4);
  UInt32 back = 0;
  std::memcpy(&back, data, 4);
  EXPECT_EQ(back, four);
  EXPECT_EQ(QTDisposeAtomContainer(c), noErr);
}

}  // namespace

namespace {

// A PICT file (the 512-byte header, then the picture) of one rectangle, 2, 2 to 6, 6 of an 8 x 8
// frame, painted in `colour` on a 32-bit world.
std::vector<UInt8> RectanglePictFile(const RGBColor& colour) {
  GWorldPtr world = nullptr;
  const Rect frame{0, 0, 8, 8}, box{2, 2, 6, 6};
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  EXPECT_EQ(QTNewGWorld(&world, k32ARGBPixelFormat, &frame, nullptr, nullptr, 0), noErr);
  SetGWorld(world, nullptr);
  // Recording takes in what is drawn in the current port until ClosePicture, so the world is made
  // current first and the colour is set inside the recording.
  PicHandle picture = OpenPicture(&frame);
  RGBForeColor(&colour);
  PaintRect(&box);
  ClosePicture();
  // The old port goes back before the world is disposed of, so the current port does not point at
  // freed memory.
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  std::vector<UInt8> file(kPictFileHeaderSize, 0);
  const auto* bytes = reinterpret_cast<const UInt8*>(*reinterpret_cast<Handle>(picture));
  // The bytes are copied behind a zeroed header while the picture still exists; KillPicture frees
  // them.
  file.insert(file.end(), bytes, bytes + GetPictureByteSize(picture));
  KillPicture(picture);
  return file;
}

}  // namespace

// A picture in greys only is read as a grey image (one byte a pixel, 255 less the grey); one
// colour makes it a 24-bit image.
TEST(StillTest, APictInGreysOnlyReadsAsGreyAndAColouredOneAs24Bits) {
  const StillFormat* pict = FindStillFormat(kPICT);
  ASSERT_NE(pict, nullptr);
  {
    // Colour parts have 16 bits, and 0x8080 is 0x80 in both bytes, so it comes down to 8 bits
    // without rounding.
    const std::vector<UInt8> file = RectanglePictFile(RGBColor{0x8080, 0x8080, 0x8080});
    StillImage image;
    ErrorText why;
    ASSERT_TRUE(pict->read(file.data(), file.size(), image, why)) << why.c_str();
    EXPECT_EQ(image.depth, 40);
    // The box covers 2 up to but not including 6, so (3, 3) is inside and (0, 0) outside. The grey
    // is stored as 255 - 128 = 127 and white as 0.
    EXPECT_EQ(image.Row(3)[3], 0xFF - 0x80) << "inside the rectangle";
    EXPECT_EQ(image.Row(0)[0], 0) << "the white outside it";
  }
  {
    const std::vector<UInt8> file = RectanglePictFile(RGBColor{0xFFFF, 0, 0});
    StillImage image;
    ErrorText why;
    ASSERT_TRUE(pict->read(file.data(), file.size(), image, why)) << why.c_str();
    EXPECT_EQ(image.depth, 24);
    // Depth 24 still uses four bytes a pixel, with alpha first and opaque, so pixel 3 starts at
    // byte 12 and red reads FF FF 00 00.
    const UInt8* inside = image.Row(3) + 4 * 3;
    EXPECT_EQ(std::vector<UInt8>(inside, inside + 4), (std::vector<UInt8>{0xFF, 0xFF, 0, 0}));
  }
}
