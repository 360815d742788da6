// Still images through the graphics importers and exporters, the component registry they are
// found in, and atom containers; ImageMagick reads ours and we read ImageMagick's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/movie/GraphicsImport.h"
#include "platform/movie/StillFormats.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

const std::string kStills = std::string(STILLS_TEST_DATA);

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
      p[0] = UInt8(x * 7);
      p[1] = UInt8(y * 12);
      p[2] = UInt8((x * y) & 0xFF);
      p[3] = alpha ? UInt8(255 - y * 10) : 0xFF;
    }
  return f;
}

struct Export {
  OSErr err = noErr;
  UInt32 written = 0;
};

Export ExportWorld(OSType type, GWorldPtr world, const FSSpec& spec) {
  Export e;
  GraphicsExportComponent ge = nullptr;
  e.err = OpenADefaultComponent(GraphicsExporterComponentType, type, &ge);
  if (e.err != noErr) return e;
  EXPECT_EQ(ComponentFunctionImplemented(ge, kGraphicsExportRequestSettingsSelect), 0);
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

Import ImportFile(const FSSpec& spec) {
  Import r;
  GraphicsImportComponent gi = nullptr;
  r.err = GetGraphicsImporterForFile(&spec, &gi);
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
    r.err = badImageDescription;
    CloseComponent(gi);
    return r;
  }
  auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
  EXPECT_EQ(GraphicsImportGetImageDescription(gi, desc), noErr);
  r.desc = **desc;
  DisposeHandle(reinterpret_cast<Handle>(desc));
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
    return int(sum / double(a.bgra.size() / 4 * 3) + 0.5);
  }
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
  SetGWorld(view.world(), nullptr);
  Rect r = view.Bounds();
  CopyBits(reinterpret_cast<const BitMap*>(*exported.pm()),
           reinterpret_cast<const BitMap*>(*view.pm()), &r, &r, srcCopy, nullptr);
  SetGWorld(port, device);
  TestFrame f = view.Frame();
  if (c.depth != 32)
    for (size_t i = 3; i < f.bgra.size(); i += 4) f.bgra[i] = 0xFF;
  return f;
}

class StillRoundTripTest : public ::testing::TestWithParam<StillCase> {};

TEST_P(StillRoundTripTest, ExportedFileImportsAndImageMagickAgrees) {
  const StillCase& c = GetParam();
  TempDir dir;
  TestFrame source = MakeStill(c.depth == 32);
  FrameWorld src(source);
  FrameWorld exported(source.width, source.height, c.pixelFormat);
  {
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    SetGWorld(exported.world(), nullptr);
    Rect r = src.Bounds();
    CopyBits(reinterpret_cast<const BitMap*>(*src.pm()),
             reinterpret_cast<const BitMap*>(*exported.pm()), &r, &r, srcCopy, nullptr);
    SetGWorld(port, device);
  }
  TestFrame want = Expected(c, source, exported);
  std::string name = std::string("still") + c.extension;
  Export e = ExportWorld(c.type, exported.world(), dir.Spec(name));
  ASSERT_EQ(e.err, noErr) << GraphicsImportErrorText();
  EXPECT_EQ(size_t(e.written), dir.Read(name).size());

  Import got = ImportFile(dir.Spec(name));
  ASSERT_EQ(got.err, noErr) << got.why;
  EXPECT_EQ(got.desc.width, source.width);
  EXPECT_EQ(got.desc.height, source.height);
  EXPECT_EQ(got.desc.depth, c.depth);
  const bool lossy = c.type == kJPEG;
  EXPECT_LE(Difference(got.frame, want, c.depth == 32, lossy), c.tolerance);

#ifndef _WIN32
  if (std::system("command -v convert >/dev/null 2>&1") != 0) return;
  // ImageMagick's reading of our file, as RGBA bytes.
  std::string rgba = dir.Path("magick.rgba");
  std::string command = std::string("convert ") + c.magickFormat + ":'" + dir.Path(name) +
                        "' -depth 8 rgba:'" + rgba + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<UInt8> theirs = ReadAll(rgba);
  ASSERT_EQ(theirs.size(), size_t(source.width) * source.height * 4);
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

// Files ImageMagick wrote (tests/data/stills/make-fixtures.sh) read to the pixels it was given.
TEST(StillTest, ImageMagickFilesReadToTheirPixels) {
  std::vector<UInt8> rgb = ReadAll(kStills + "/frame-32x24.rgb");
  std::vector<UInt8> grey = ReadAll(kStills + "/frame-grey-32x24.gray");
  std::vector<UInt8> rgba = ReadAll(kStills + "/frame-rgba-32x24.rgba");
  ASSERT_EQ(rgb.size(), size_t(32 * 24 * 3));
  struct Case {
    const char* file;
    SInt16 depth;
    int tolerance;
  };
  const Case cases[] = {{"im-rgb.bmp", 24, 0},
                        {"im-rgb.tif", 24, 0},
                        {"im-rgb.png", 24, 0},
                        {"im-rgb.jpg", 24, 2},
                        {"im-rgb.pct", 24, 0},
                        {"im-grey.png", 40, 0},
                        {"im-grey.tif", 40, 1} /* ImageMagick rounds its grey dump apart */,
                        {"im-rgba.png", 32, 0},
                        {"im-rgba.tif", 32, 0},
                        {"im-rgba.bmp", 32, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FSSpec spec;
    FSMakeFSSpecFromPath((kStills + "/" + c.file).c_str(), &spec);
    Import got = ImportFile(spec);
    ASSERT_EQ(got.err, noErr) << got.why;
    EXPECT_EQ(got.desc.depth, c.depth);
    ASSERT_EQ(got.frame.width, 32);
    ASSERT_EQ(got.frame.height, 24);
    int worst = 0;
    double sum = 0;
    for (size_t i = 0; i < size_t(32 * 24); ++i) {
      const UInt8* p = &got.frame.bgra[i * 4];
      UInt8 want[4];  // r, g, b, a
      if (c.depth == 40) {
        want[0] = want[1] = want[2] = grey[i];
        want[3] = 0xFF;
      } else if (std::strstr(c.file, "rgba")) {
        std::memcpy(want, &rgba[i * 4], 4);
      } else {
        std::memcpy(want, &rgb[i * 3], 3);
        want[3] = 0xFF;
      }
      for (int k = 0; k < 3; ++k) {
        worst = std::max(worst, std::abs(int(p[2 - k]) - int(want[k])));
        sum += std::abs(int(p[2 - k]) - int(want[k]));
      }
      if (c.depth == 32) worst = std::max(worst, std::abs(int(p[3]) - int(want[3])));
    }
    if (std::strstr(c.file, ".jpg"))
      EXPECT_LE(sum / (32 * 24 * 3), c.tolerance);
    else
      EXPECT_LE(worst, c.tolerance);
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
  };
  const Case cases[] = {
      {"BMP rows cut", "im-rgb.bmp", "a.bmp", 1000, {}, "BMP: 24 rows of 96 bytes"},
      {"BMP 16 bits", "im-rgb.bmp", "b.bmp", 0, {{28, 16}}, "BMP: 16 bits a pixel"},
      {"BMP no width", "im-rgb.bmp", "c.bmp", 0, {{18, 0}}, "BMP: 0 x 24 pixels"},
      {"TIFF compressed", "im-rgb.tif", "a.tif", 0, {}, "TIFF: compression 5"},
      {"TIFF cut",
       "im-rgb.tif",
       "b.tif",
       1200,
       {},
       "TIFF: directory at offset 2,312, past the end"},
      {"PNG cut", "im-rgb.png", "a.png", 100, {}, "PNG: "},
      {"JPEG cut", "im-rgb.jpg", "a.jpg", 50, {}, "JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UInt8> bytes = ReadAll(kStills + "/" + c.source);
    if (c.cut) bytes.resize(c.cut);
    for (auto& p : c.pokes) bytes[p.first] = p.second;
    if (std::string(c.what) == "TIFF compressed") {
      // The compression entry's value: find tag 259 in the directory and make it LZW.
      for (size_t i = 8; i + 12 <= bytes.size(); i += 2)
        if (bytes[i] == 0x03 && bytes[i + 1] == 0x01 && bytes[i + 2] == 3) {
          bytes[i + 8] = 5;
          break;
        }
    }
    dir.Write(c.name, bytes);
    Import got = ImportFile(dir.Spec(c.name));
    EXPECT_NE(got.err, noErr);
    EXPECT_NE(got.why.find(c.words), std::string::npos) << got.why;
  }
  dir.Write("notes.txt", {'h', 'e', 'l', 'l', 'o'});
  Import none = ImportFile(dir.Spec("notes.txt"));
  EXPECT_EQ(none.err, noGraphicsImporterErr);
}

TEST(ComponentTest, RegistryHoldsAnImporterAndExporterPerStillFormatAndTheWindowOutput) {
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
  EXPECT_EQ(FindNextComponent(output, &vout), nullptr);
  ComponentDescription od{};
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
    ASSERT_EQ(QTLockContainer(mime), noErr);
    ASSERT_EQ(QTGetAtomDataPtr(mime, desc, &size, &text), noErr);
    EXPECT_EQ(std::string(text, size_t(size)), std::string(*name + 1, size_t(UInt8((*name)[0]))));
    QTUnlockContainer(mime);
    QTDisposeAtomContainer(mime);
    OSType ext = 0;
    ASSERT_EQ(GraphicsExportGetDefaultFileNameExtension(ci, &ext), noErr);
    seen.push_back({cd.componentSubType, ext});
    CloseComponent(ci);
    DisposeHandle(name);
  }
  const std::vector<std::pair<OSType, OSType>> want = {{kPICT, 0x70637420},
                                                       {kBMP, 0x626D7020},
                                                       {kJPEG, 0x6A706720},
                                                       {kTIFF, 0x74696666},
                                                       {kPNG, 0x706E6720}};
  EXPECT_EQ(seen, want);
  ComponentInstance none = nullptr;
  EXPECT_NE(OpenADefaultComponent(GraphicsExporterComponentType, 0x47494666, &none), noErr);
  EXPECT_EQ(none, nullptr);
}

TEST(ComponentTest, AtomContainerChildren) {
  QTAtomContainer c = nullptr;
  ASSERT_EQ(QTNewAtomContainer(&c), noErr);
  const UInt32 four = 0x01020304;
  QTAtom a = 0, b = 0, child = 0;
  ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, 'pixl', 0, 0, 4, &four, &a), noErr);
  ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, 'pixl', 7, 0, 0, nullptr, &b), noErr);
  ASSERT_EQ(QTInsertChild(c, a, 'name', 1, 0, 3, "abc", &child), noErr);
  EXPECT_NE(QTInsertChild(c, kParentAtomIsContainer, 'pixl', 7, 0, 0, nullptr, nullptr), noErr)
      << "an id twice";
  EXPECT_EQ(QTCountChildrenOfType(c, kParentAtomIsContainer, 'pixl'), 2);
  EXPECT_EQ(QTCountChildrenOfType(c, kParentAtomIsContainer, 'name'), 0);
  EXPECT_EQ(QTCountChildrenOfType(c, a, 'name'), 1);
  SInt16 index = 0;
  EXPECT_EQ(QTFindChildByID(c, kParentAtomIsContainer, 'pixl', 7, &index), b);
  EXPECT_EQ(index, 2);
  QTAtomID id = 0;
  EXPECT_EQ(QTFindChildByIndex(c, kParentAtomIsContainer, 'pixl', 1, &id), a);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(QTFindChildByIndex(c, kParentAtomIsContainer, 'pixl', 3, &id), 0);
  SInt32 size = 0;
  Ptr data = nullptr;
  ASSERT_EQ(QTGetAtomDataPtr(c, a, &size, &data), noErr);
  ASSERT_EQ(size, 4);
  UInt32 back = 0;
  std::memcpy(&back, data, 4);
  EXPECT_EQ(back, four);
  EXPECT_EQ(QTDisposeAtomContainer(c), noErr);
}

}  // namespace
