// The brushes palette's list as brush-list bytes: tips through pictures and back, reading in place
// of the list or after it, and what damaged bytes leave behind.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/PortUtilities.h"
#include "graphics/ResourceSwappers.h"
#include "paint/brush/BrushListFile.h"
#include "paint/brush/BrushPalette.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/Resources.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"
#include "tests/platform/toolbox/AppleDoubleWriter.h"
#include "tests/platform/toolbox/ResourceForkWriter.h"

namespace {

std::vector<UInt8> RecordImage(const BrushRecord& r) {
  UInt8 image[kBrushRecordImageSize];
  EncodeBrushRecordImage(r, image);
  return std::vector<UInt8>(image, image + kBrushRecordImageSize);
}

std::vector<UInt8> TipPixels(const GrPortPtr& tip) {
  const port_test::PortBytes t = port_test::Snapshot(tip);
  std::vector<UInt8> out;
  for (int y = 0; y < tip->GetHeight(); ++y)
    out.insert(out.end(), t.bytes.begin() + ptrdiff_t(y) * t.rowBytes,
               t.bytes.begin() + ptrdiff_t(y) * t.rowBytes + tip->GetWidth());
  return out;
}

std::vector<UInt8> FileBytes(const std::string& name) {
  std::ifstream in(std::string(VISTREL_BRUSH_DATA) + "/" + name, std::ios::binary);
  return std::vector<UInt8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BrushSetTest : public PortTest {
 protected:
  // Two brushes without dithered pixels, so their bytes never change: a hard 5-pixel disc with
  // every record field set, and a 3 x 6 tip of three grey levels.
  static BrushPalette Fixed() {
    BrushPalette p(216, 215);
    BrushRecord disc;
    disc.kind = 2228;
    disc.spacing = 40;
    disc.size = 5;
    disc.reservedA = 7;
    disc.reservedB = 9;
    disc.hardness = 100;
    disc.style = 5;
    disc.reservedC = -12864;
    disc.customA = Point{205, -8709};
    disc.customB = Point{-2, 3};
    MakeTipFromRecord(disc);
    p.AppendBrush(disc.tip, disc);
    GrPortPtr bars;
    GraphicPort::NewOffscreen(bars, Rect{0, 0, 3, 6}, kTipPixelFormat, 0, 1);
    {
      StLockPxls lock(bars, kLockWrite, kLockWait);
      UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
          base[y * bars->GetRowBytes() + x] = UInt8(x < 2 ? 0 : x < 4 ? 128 : 255);
    }
    BrushRecord plain;
    p.AppendBrush(bars, plain);
    return p;
  }
  static void ExpectSameBrushes(const BrushPalette& got, const BrushPalette& want) {
    ASSERT_EQ(got.Presets().size(), want.Presets().size());
    for (size_t i = 0; i < want.Presets().size(); ++i) {
      SCOPED_TRACE(testing::Message() << "brush " << i);
      const BrushRecord& g = got.Presets()[i];
      const BrushRecord& w = want.Presets()[i];
      EXPECT_EQ(RecordImage(g), RecordImage(w));
      ASSERT_TRUE(g.tip);
      EXPECT_EQ(g.tip->GetPixelFormat(), kTipPixelFormat);
      EXPECT_EQ(TipPixels(g.tip), TipPixels(w.tip));
    }
  }
};

// Every built-in brush (the soft ones dithered) comes back with its record and tip: the pictures
// carry each coverage level exactly.
TEST_F(BrushSetTest, DefaultBrushesRoundTrip) {
  BrushPalette saved(216, 215);
  saved.LoadDefaultBrushes();
  const std::vector<UInt8> bytes = saved.WriteBrushList();
  BrushPalette loaded = Fixed();
  EXPECT_EQ(loaded.ReadBrushList(bytes.data(), bytes.size(), false), noErr);
  ExpectSameBrushes(loaded, saved);
  EXPECT_EQ(loaded.WriteBrushList(), bytes);
}

// The stored file is what the writer makes of the fixed brushes, byte for byte, and reads back as
// them: big-endian counts and lengths, version 2, little-endian record images.
TEST_F(BrushSetTest, GoldenFile) {
  const std::vector<UInt8> golden = FileBytes("fixed-brushes.bsh");
  ASSERT_FALSE(golden.empty());
  const BrushPalette fixed = Fixed();
  EXPECT_EQ(fixed.WriteBrushList(), golden);
  BrushPalette loaded(216, 215);
  EXPECT_EQ(loaded.ReadBrushList(golden.data(), golden.size(), false), noErr);
  ExpectSameBrushes(loaded, fixed);
  EXPECT_EQ(std::vector<UInt8>(golden.begin(), golden.begin() + 8),
            (std::vector<UInt8>{0, 0, 0, 2, 0, 0, 0, 2}));
}

// Load replaces the list, Append adds after it; a newer version touches neither; an empty list
// empties the list on Load and adds nothing on Append.
TEST_F(BrushSetTest, LoadAppendNewerAndEmpty) {
  const std::vector<UInt8> two = Fixed().WriteBrushList();
  const std::vector<UInt8> none = BrushPalette(216, 215).WriteBrushList();
  std::vector<UInt8> newer = two;
  newer[3] = 3;
  struct Case {
    const char* name;
    const std::vector<UInt8>* bytes;
    bool append;
    SInt16 result;
    size_t count;     // brushes after the read; the palette starts with the 24 built-in ones
    bool firstFixed;  // the fixed brushes come first
  } cases[] = {
      {"load", &two, false, noErr, 2, true},
      {"append", &two, true, noErr, 26, false},
      {"load newer", &newer, false, paramErr, 24, false},
      {"append newer", &newer, true, paramErr, 24, false},
      {"load empty", &none, false, noErr, 0, false},
      {"append empty", &none, true, noErr, 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrushPalette p(216, 215);
    p.LoadDefaultBrushes();
    EXPECT_EQ(p.ReadBrushList(c.bytes->data(), c.bytes->size(), c.append), c.result);
    ASSERT_EQ(p.Presets().size(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(p.Presets()[0].size, c.firstFixed ? 5 : 1);
    }
    if (c.count == 26) {
      EXPECT_EQ(p.Presets()[24].size, 5);
    }
  }
}

// An older writer's little-endian list, with a real picture in it.
TEST_F(BrushSetTest, LittleEndianListWithAPicture) {
  const std::vector<UInt8> big = Fixed().WriteBrushList();
  auto putLE32 = [](std::vector<UInt8>& out, size_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(UInt8(v >> (8 * k)));
  };
  std::vector<UInt8> little = {1, 0, 0, 0};
  putLE32(little, 2);
  size_t at = 8;
  for (int brush = 0; brush < 2; ++brush) {
    const size_t length =
        size_t(big[at]) << 24 | size_t(big[at + 1]) << 16 | size_t(big[at + 2]) << 8 | big[at + 3];
    putLE32(little, length);
    little.insert(little.end(), big.begin() + ptrdiff_t(at + 4),
                  big.begin() + ptrdiff_t(at + 4 + length));
    putLE32(little, 40);
    at += 4 + length + 4;
    little.insert(little.end(), big.begin() + ptrdiff_t(at), big.begin() + ptrdiff_t(at + 40));
    at += 40;
  }
  ASSERT_EQ(little.size(), big.size());
  BrushPalette p(216, 215);
  EXPECT_EQ(p.ReadBrushList(little.data(), little.size(), false), noErr);
  ExpectSameBrushes(p, Fixed());
}

// Damaged pictures and lists throw with the field and value; Load has emptied the list once the
// version was read, and the brushes read before the damage stay.
TEST_F(BrushSetTest, DamageNamesTheFieldAndKeepsWhatCameBefore) {
  const std::vector<UInt8> good = Fixed().WriteBrushList();
  const size_t firstPicture = 12;
  const size_t firstLength = size_t(good[10]) << 8 | good[11];
  const size_t secondPicture = firstPicture + firstLength + 4 + 40 + 4;
  auto with = [&](size_t at, std::vector<UInt8> patch) {
    std::vector<UInt8> b = good;
    for (size_t i = 0; i < patch.size(); ++i) b[at + i] = patch[i];
    return b;
  };
  struct Case {
    const char* name;
    std::vector<UInt8> bytes;
    const char* words;
    size_t kept;
  } cases[] = {
      {"first tip 30000 wide", with(firstPicture + 2, {0, 0, 0, 0, 0, 5, 0x75, 0x30}),
       "brush 0: picture: tip 30,000 x 5, from 1 x 1 to 1,024 x 1,024", 0},
      {"second tip empty", with(secondPicture + 2, {0, 3, 0, 0, 0, 3, 0, 6}),
       "brush 1: picture: tip 6 x 0", 1},
      {"second tip's opcodes cut", with(secondPicture + 10, {0x00, 0x12}), "brush 1: picture:", 1},
      {"count beyond the bytes", with(4, {0, 0, 0x10, 0}), "brush count 4,096", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrushPalette p(216, 215);
    p.LoadDefaultBrushes();
    std::string text;
    try {
      p.ReadBrushList(c.bytes.data(), c.bytes.size(), false);
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), eofErr);
      text = e.what();
    }
    EXPECT_NE(text.find(c.words), std::string::npos) << text;
    EXPECT_EQ(p.Presets().size(), c.kept);
  }
}

// A small list of many large empty tips stops once they would hold more than 64 Mi pixels.
TEST_F(BrushSetTest, TipsTogetherAreBounded) {
  GrPortPtr large;
  GraphicPort::NewOffscreen(large, Rect{0, 0, 1024, 1024}, kTipPixelFormat, 0, 1);
  EraseGrPort(large);
  PicHandle picture = large->MakePicture();
  const UInt8* at = reinterpret_cast<const UInt8*>(*reinterpret_cast<Handle>(picture));
  StoredBrush b;
  b.picture.assign(at, at + GetPictureByteSize(picture));
  KillPicture(picture);
  large = nullptr;
  const std::vector<UInt8> bytes = WriteBrushList(std::vector<StoredBrush>(65, b));
  BrushPalette p(216, 215);
  std::string text;
  try {
    p.ReadBrushList(bytes.data(), bytes.size(), false);
  } catch (const LException& e) {
    text = e.what();
  }
  EXPECT_NE(text.find("brush 64's tip takes the tips past 67,108,864 pixels"), std::string::npos)
      << text;
  EXPECT_EQ(p.Presets().size(), 64u);
}

// Every cut of a list either reads the brushes whose bytes are whole and throws, or (too short
// for the version) throws with the list untouched.
TEST_F(BrushSetTest, TruncationSweep) {
  const std::vector<UInt8> good = Fixed().WriteBrushList();
  const size_t firstEnd = 12 + (size_t(good[10]) << 8 | good[11]) + 4 + 40;
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(testing::Message() << n << " of " << good.size() << " bytes");
    BrushPalette p(216, 215);
    p.AppendBrush(GrPortPtr(), BrushRecord());  // 35 pixels wide, unlike the fixed brushes
    EXPECT_EQ(ThrownCode([&] { p.ReadBrushList(good.data(), n, false); }), eofErr);
    if (n < 4) {
      ASSERT_EQ(p.Presets().size(), 1u);
      EXPECT_EQ(p.Presets()[0].size, 35);
    } else if (n < firstEnd) {
      EXPECT_EQ(p.Presets().size(), 0u);
    } else {
      ASSERT_EQ(p.Presets().size(), 1u);
      EXPECT_EQ(p.Presets()[0].size, 5);
    }
  }
}

// A tip as the picture bytes a resource-form set holds.
std::vector<uint8_t> PictureBytes(const GrPortPtr& tip) {
  PicHandle picture = tip->MakePicture();
  const UInt8* at = reinterpret_cast<const UInt8*>(*reinterpret_cast<Handle>(picture));
  std::vector<uint8_t> out(at, at + GetPictureByteSize(picture));
  KillPicture(picture);
  return out;
}

// A record as the 36-byte big-endian 'Brsh' resource.
std::vector<uint8_t> BrshBytes(const BrushRecord& r) {
  UInt8 image[kBrushRecordImageSize];
  EncodeBrushRecordImage(r, image);
  std::vector<uint8_t> out(kBrshResourceSize, 0);
  for (size_t at : {0, 2, 4, 6, 8, 10, 14, 16, 18, 20, 22, 32, 34}) {
    out[at] = image[at + 1];
    out[at + 1] = image[at];
  }
  out[12] = image[12];
  return out;
}

// The fixed brushes as a resource-form set reads them: the 'Brsh' resource has no second custom
// point.
BrushPalette FixedFromResources(const BrushPalette& fixed) {
  BrushPalette want(216, 215);
  for (const BrushRecord& r : fixed.Presets()) {
    BrushRecord record = r;
    record.customB = Point{0, 0};
    want.AppendBrush(r.tip, record);
  }
  return want;
}

// A set made on the Mac reads from its resource fork, with the program's byte-order filters
// registered or not, and leaves the current resource file as it was.
TEST_F(BrushSetTest, ResourceFormGoldenFile) {
  const std::vector<UInt8> golden = FileBytes("mac-resource-form.bsh");
  ASSERT_FALSE(golden.empty());
  const BrushPalette want = FixedFromResources(Fixed());
  const std::vector<uint8_t> other = BuildFork({{'STR#', 128, {0, 0}, ""}});
  const SInt16 before = OpenResFileFromMemory(other.data(), other.size());
  ASSERT_NE(before, kResFileNotOpened);
  for (bool filters : {false, true}) {
    SCOPED_TRACE(filters ? "filters registered" : "no filters");
    if (filters) RegisterResourceSwappers();
    BrushPalette p(216, 215);
    p.LoadDefaultBrushes();
    EXPECT_EQ(p.ReadBrushSet(golden.data(), golden.size(), false), noErr);
    ExpectSameBrushes(p, want);
    EXPECT_EQ(CurResFile(), before);
  }
  CloseResFile(before);
  for (const ResourceSwapperEntry& entry : kResourceSwappers)
    RegisterResourceSwapper(entry.type, nullptr);
}

// Records and pictures pair by id from 4500 for as many ids as there are records: an id without
// its picture is skipped, a picture without its record takes the default record; Load replaces the
// list, Append adds after it; a fork without records is read as a brush list.
TEST_F(BrushSetTest, ResourceFormPairsById) {
  const BrushPalette fixed = Fixed();
  const BrushRecord& disc = fixed.Presets()[0];
  const BrushRecord& bars = fixed.Presets()[1];
  const std::vector<uint8_t> discPict = PictureBytes(disc.tip), barsPict = PictureBytes(bars.tip);
  struct Case {
    const char* name;
    std::vector<TestResource> resources;
    bool append;
    SInt16 result;
    std::vector<SInt16> sizes;  // of the brushes read, after the 24 built-in ones when appending
    std::vector<SInt16> kinds;
  } cases[] = {
      {"picture 4501 missing",
       {{'Brsh', 4500, BrshBytes(disc), ""},
        {'Brsh', 4501, BrshBytes(disc), ""},
        {'Brsh', 4502, BrshBytes(bars), ""},
        {'PICT', 4500, discPict, ""},
        {'PICT', 4502, barsPict, ""}},
       false,
       noErr,
       {5, 6},
       {2228, bars.kind}},
      {"appended",
       {{'Brsh', 4500, BrshBytes(disc), ""}, {'PICT', 4500, discPict, ""}},
       true,
       noErr,
       {5},
       {2228}},
      {"record 4501 missing",
       {{'Brsh', 4500, BrshBytes(disc), ""},
        {'Brsh', 4502, BrshBytes(disc), ""},
        {'PICT', 4500, discPict, ""},
        {'PICT', 4501, barsPict, ""},
        {'PICT', 4502, discPict, ""}},
       false,
       noErr,
       {5, 6},
       {2228, BrushRecord().kind}},
      {"ids past the record count",
       {{'Brsh', 4500, BrshBytes(disc), ""}, {'PICT', 4501, barsPict, ""}},
       false,
       noErr,
       {},
       {}},
      {"no records", {{'PICT', 4500, discPict, ""}}, false, paramErr, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> fork = BuildFork(c.resources);
    BrushPalette p(216, 215);
    p.LoadDefaultBrushes();
    EXPECT_EQ(p.ReadBrushSet(fork.data(), fork.size(), c.append), c.result);
    const size_t first = c.append || c.result != noErr ? 24 : 0;
    ASSERT_EQ(p.Presets().size(), first + c.sizes.size());
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(p.Presets()[first + i].size, c.sizes[i]) << i;
      EXPECT_EQ(p.Presets()[first + i].kind, c.kinds[i]) << i;
    }
  }
}

// A damaged record or picture throws with the resource and the fault; the brushes before it stay.
// A fork too damaged to open is read as a brush list, whose version it fails.
TEST_F(BrushSetTest, ResourceFormDamageNamesTheResource) {
  const BrushPalette fixed = Fixed();
  const BrushRecord& disc = fixed.Presets()[0];
  const std::vector<uint8_t> discPict = PictureBytes(disc.tip);
  std::vector<uint8_t> shortRecord = BrshBytes(disc);
  shortRecord.pop_back();
  std::vector<uint8_t> cutPicture = discPict;
  cutPicture.resize(12);
  std::vector<uint8_t> wideFrame = discPict;
  wideFrame[8] = 0x75;  // frame right 30000
  wideFrame[9] = 0x30;
  std::vector<uint8_t> mapOutside =
      BuildFork({{'Brsh', 4500, BrshBytes(disc), ""}, {'PICT', 4500, discPict, ""}});
  WriteBE32(&mapOutside[4], 0x7FFFFF00);
  auto pair = [&](std::vector<uint8_t> record, std::vector<uint8_t> picture) {
    return BuildFork({{'Brsh', 4500, BrshBytes(disc), ""},
                      {'Brsh', 4501, std::move(record), ""},
                      {'PICT', 4500, discPict, ""},
                      {'PICT', 4501, std::move(picture), ""}});
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* words;  // empty: no throw
    SInt16 result;
    size_t kept;
  } cases[] = {
      {"record of 35 bytes", pair(shortRecord, discPict),
       "brush set: 'Brsh' 4501: brush resource: 35 bytes, 36 needed", noErr, 1},
      {"picture cut", pair(BrshBytes(disc), cutPicture), "brush set: 'PICT' 4501:", noErr, 1},
      {"picture 30000 wide", pair(BrshBytes(disc), wideFrame),
       "brush set: 'PICT' 4501: picture: tip 30,000 x 5, from 1 x 1 to 1,024 x 1,024", noErr, 1},
      {"map outside the fork", mapOutside, "", paramErr, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrushPalette p(216, 215);
    p.LoadDefaultBrushes();
    std::string text;
    SInt16 result = noErr;
    try {
      result = p.ReadBrushSet(c.bytes.data(), c.bytes.size(), false);
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), eofErr);
      text = e.what();
    }
    EXPECT_EQ(result, c.result);
    if (*c.words != 0) {
      EXPECT_NE(text.find(c.words), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "");
    }
    EXPECT_EQ(p.Presets().size(), c.kept);
  }
}

// A set copied off a Mac keeps its fork apart, in an AppleDouble companion: read from there when
// the file has no fork of brushes of its own, else the file's own form; a damaged companion is
// said only when the file has no bytes of its own.
TEST_F(BrushSetTest, AppleDoubleCompanionGivesTheForkTheFileLacks) {
  const BrushPalette fixed = Fixed();
  const BrushRecord& disc = fixed.Presets()[0];
  const std::vector<UInt8> golden = FileBytes("mac-resource-form.bsh");
  ASSERT_FALSE(golden.empty());
  const std::vector<UInt8> list = fixed.WriteBrushList();
  const std::vector<uint8_t> oneDisc =
      BuildFork({{'Brsh', 4500, BrshBytes(disc), ""}, {'PICT', 4500, PictureBytes(disc.tip), ""}});
  const std::vector<uint8_t> noBrushes = BuildFork({{'STR#', 128, {0, 0}, ""}});
  std::vector<uint8_t> mapOutside = oneDisc;
  WriteBE32(&mapOutside[4], 0x7FFFFF00);
  const std::vector<uint8_t> finderInfo(32, 0);
  auto companion = [&](const std::vector<uint8_t>& fork) {
    return BuildAppleDouble({{9, finderInfo}, {appledouble::kResourceForkID, fork}});
  };
  std::vector<uint8_t> badMagic = companion(golden);
  badMagic[3] = 0x00;  // AppleSingle's magic
  const std::vector<uint8_t> none;
  struct Case {
    const char* name;
    const std::vector<uint8_t>& file;
    std::vector<uint8_t> companion;
    std::vector<SInt16> sizes;  // of the brushes read; none: the 24 built-in ones left
    const char* words;          // empty: no throw
  } cases[] = {
      {"an empty file, the fork in the companion", none, companion(golden), {5, 6}, ""},
      {"the file's own fork first", oneDisc, companion(golden), {5}, ""},
      {"a list, a companion of Finder information only",
       list,
       BuildAppleDouble({{9, finderInfo}}),
       {5, 6},
       ""},
      {"a list, a companion whose fork has no brushes", list, companion(noBrushes), {5, 6}, ""},
      {"a list, a damaged companion", list, badMagic, {5, 6}, ""},
      {"an empty file, a damaged companion",
       none,
       badMagic,
       {},
       "brush set: its AppleDouble companion: AppleDouble file: magic 0x00051600, 0x00051607 "
       "expected"},
      {"an empty file, a damaged fork in the companion",
       none,
       companion(mapOutside),
       {},
       "brush set: its AppleDouble companion: resource fork: map of"},
      {"an empty file, a companion without a fork",
       none,
       BuildAppleDouble({{9, finderInfo}}),
       {},
       "brush list: version cut off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrushPalette p(216, 215);
    p.LoadDefaultBrushes();
    std::string text;
    try {
      EXPECT_EQ(p.ReadBrushSet(c.file.data(), c.file.size(), false, &c.companion), noErr);
    } catch (const LException& e) {
      text = e.what();
    }
    if (*c.words != 0) {
      EXPECT_EQ(text.rfind(c.words, 0), 0u) << text;
    } else {
      EXPECT_EQ(text, "");
    }
    std::vector<SInt16> sizes;
    for (const BrushRecord& b : p.Presets()) sizes.push_back(b.size);
    if (c.sizes.empty())
      EXPECT_EQ(sizes.size(), 24u);
    else
      EXPECT_EQ(sizes, c.sizes);
  }
}

}  // namespace
