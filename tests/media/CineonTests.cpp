// Cineon files: the header and packing as written, the two conversion tables, the set-up record's
// file form, reading into ports of each kind, damaged files and text lookup tables.
#include "media/Cineon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/AppStrings.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LFileStream.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Resources.h"
#include "tests/base/ExecutablePath.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// A file that can't be opened gives an empty vector, so a missing file shows up in the size or
// content checks that follow. Binary mode keeps line-end translation out of the bytes.
std::vector<UInt8> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The header fields and packed words are big-endian whatever the host is. Each byte is widened
// before its shift, so a high first byte never lands in a signed int. There is no bounds check: at
// + 3 must lie inside the vector.
UInt32 BE32(const std::vector<UInt8>& b, size_t at) {
  return UInt32(b[at]) << 24 | UInt32(b[at + 1]) << 16 | UInt32(b[at + 2]) << 8 | b[at + 3];
}
// Overwrites four bytes and never grows the vector, so the room must exist already. The offset
// need not be a multiple of four; the set-up tests patch fields at 39 and 43.
void PutBE32(std::vector<UInt8>& b, size_t at, UInt32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = UInt8(v >> (24 - 8 * i));
}
// Reads up to the first zero byte, so a field that fills its whole width without one would run on
// into the next.
std::string Text(const std::vector<UInt8>& b, size_t at) {
  return std::string(reinterpret_cast<const char*>(&b[at]));
}

// Rect is top, left, bottom, right, which is why h comes before w.
GrPortPtr MakePort(SInt16 w, SInt16 h, PixelFormat format = kPixelFormatBGRA) {
  GrPortPtr p;
  GraphicPort::NewOffscreen(p, Rect{0, 0, h, w}, format, 0, 1);
  return p;
}
// Sets every byte of each pixel, alpha included, so a later look at slot 0 of Pixel tells whether
// a read reached the port, in colour and grey ports alike.
void Fill(const GrPortPtr& port, UInt8 byte) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  // Rows are stepped by GetRowBytes but filled by width, since a row may be longer than its
  // pixels.
  for (SInt32 y = 0; y < port->GetHeight(); ++y)
    std::fill_n(base + ptrdiff_t(y) * port->GetRowBytes(),
                size_t(port->GetWidth()) * port->GetPixelDepth() / 8, byte);
}
// Alpha, red, green, blue of a 32-bit pixel, or the byte of an 8-bit one.
std::array<UInt8, 4> Pixel(const GrPortPtr& port, SInt32 x, SInt32 y) {
  StLockPxls lock(port, kLockRead, kLockWait);
  const UInt8* row =
      reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + ptrdiff_t(y) * port->GetRowBytes();
  // A grey byte goes in slot 0, the place of alpha in a colour pixel. Grey checks therefore look
  // at [0] and colour checks at [1] for red.
  if (port->GetPixelDepth() == 8) return {row[x], 0, 0, 0};
  // The order of the channels in memory is asked of the port, so the checks don't depend on the
  // pixel format's layout.
  const ChannelOffsets* o = port->GetChannelOffsets();
  const UInt8* p = row + ptrdiff_t(x) * 4;
  return {p[o->alpha], p[o->red], p[o->green], p[o->blue]};
}
// For 32-bit ports alone: the step of four bytes and the channel offsets have no meaning in a grey
// port.
void SetPixel(const GrPortPtr& port, SInt32 x, SInt32 y, UInt8 r, UInt8 g, UInt8 b) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* p = reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + ptrdiff_t(y) * port->GetRowBytes() +
             ptrdiff_t(x) * 4;
  const ChannelOffsets* o = port->GetChannelOffsets();
  p[o->alpha] = 0xFF;
  p[o->red] = r;
  p[o->green] = g;
  p[o->blue] = b;
}

// A Cineon file made by hand: channels, packing, size and the packed words of each line.
std::vector<UInt8> MakeFile(UInt8 channels, UInt8 packing, UInt32 width, UInt32 height,
                            const std::vector<UInt32>& words) {
  // A zeroed time in place of the current one keeps the clock out of the made files.
  std::tm when{};
  CineonHeader h = MakeCineonHeader(width, height, "made", when);
  // These two are changed after the header is made, so a test can pair a channel count or packing
  // with otherwise ordinary fields, including combinations the reader must refuse.
  h.channelCount = channels;
  h.packing = packing;
  const auto head = h.Encode();
  std::vector<UInt8> bytes(head.begin(), head.end());
  // PutBE32 needs the bytes to exist, so the room for the words is made first. The number of words
  // is not checked against the size in the header; the caller supplies as many as the lines need.
  bytes.resize(bytes.size() + words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i) PutBE32(bytes, kCineonHeaderBytes + 4 * i, words[i]);
  return bytes;
}
// Three 10-bit codes pushed to the top of the word, with the low two bits zero. 685 is 0x2AD, so
// three of them give 0xAB6ADAB4. Codes are not masked: one above 1023 would spill into its
// neighbour.
UInt32 Packed5(UInt32 r, UInt32 g, UInt32 b) { return r << 22 | g << 12 | b << 2; }

// The resource file is opened once for the whole suite, while the message recorder and the
// temporary folder are new for each test, because gtest builds a fresh fixture object every time.
// The table and token tests use plain TEST and run without any of this.
class CineonTest : public ::testing::Test {
 protected:
  // The format's messages come from the program's own resource file, appended to this test.
  static void SetUpTestSuite() {
    FSSpec spec;
    ASSERT_EQ(FSMakeFSSpecFromPath(GetExecutablePath().c_str(), &spec), noErr);
    sRefNum = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(sRefNum, kResFileNotOpened);
  }
  static void TearDownTestSuite() {
    // The strings are let go while the resource file is still open, then the file is closed.
    FreeAppStrings();
    CloseResFile(sRefNum);
  }
  void SetUp() override {
    SetGWorldBudgetForTesting(64u << 20);
    SetMessageBoxService(&boxes);
  }
  // The service is a pointer to a member of this fixture, so it must be taken back before the
  // object is destroyed.
  void TearDown() override { SetMessageBoxService(nullptr); }

  // Static because the suite-wide set-up and tear-down have no fixture object to keep it in.
  static SInt16 sRefNum;
  RecordingMessageBoxService boxes;
  TempDir dir;
};
SInt16 CineonTest::sRefNum = kResFileNotOpened;

TEST_F(CineonTest, TwoPixelFileHasTheHeaderAndPackedCodes) {
  GrPortPtr port = MakePort(2, 1);
  SetPixel(port, 0, 0, 255, 255, 255);
  SetPixel(port, 1, 0, 0, 0, 0);
  ASSERT_EQ(WriteCineonImage(dir.Spec("two.cin"), CineonSettings(), port), noErr);

  const std::vector<UInt8> b = ReadAll(dir.Path("two.cin"));
  // 2048 bytes of header and one 4-byte word for each of the two pixels.
  ASSERT_EQ(b.size(), 2056u);
  struct Field {
    size_t at;
    UInt32 value;
  };
  // Each entry is compared as one big-endian word, even where it spans several small fields:
  // 0x00010A00 at 196 is the bytes 0, 1, 10, 0. Real numbers appear as their IEEE bits: 0x447FC000
  // is 1023, 0x40000000 is 2, 0x3F800000 is 1 and 0x7F800000 is infinity. The channel descriptors
  // are 28 bytes apart, so 280 is where a fourth would begin and must be zero. The 5 in the word
  // at 680 is byte 681, the packing.
  const Field fields[] = {
      {0, 0x802A5FD7},
      {4, 2048},
      {8, 1024},
      {12, 1024},
      {16, 0},
      {20, 2056},
      // Channel descriptors: red, green, blue of ten bits over 2 x 1, codes 0 to 1023.
      {196, 0x00010A00},
      {200, 2},
      {204, 1},
      {216, 0x447FC000},
      {220, 0x40000000},
      {224, 0x00020A00},
      {252, 0x00030A00},
      {280, 0},
      {420, 0x7F800000},
      {448, 0x7F800000},
      {680, 0x00050000},
      {972, 0x4326AB85},
      {976, 0x4326AB85},
      {980, 0x3F800000},
      {1024, 0xFFFFFFFF},
      {1028, 0xFFFFFFFF},
      {1032, 0xFFFFFFFF},
      {1068, 1},
      {1072, 0x7F800000},
      {2048, Packed5(685, 685, 685)},
      {2052, Packed5(95, 95, 95)}};
  for (const Field& f : fields) EXPECT_EQ(BE32(b, f.at), f.value) << "offset " << f.at;
  EXPECT_EQ(b[193], 3);
  EXPECT_EQ(b[194], 0xFF);
  EXPECT_EQ(Text(b, 24), "V4.5");
  EXPECT_EQ(Text(b, 32), "two.cin");
  EXPECT_EQ(Text(b, 720), "two.cin");
  EXPECT_EQ(Text(b, 844), "Processed image");
  EXPECT_EQ(Text(b, 908), "Vistrel");
  EXPECT_EQ(Text(b, 940), "unique");
  EXPECT_EQ(Text(b, 1076), "none");
  // The date depends on when the test runs, so its length is checked and not its digits.
  EXPECT_EQ(Text(b, 132).size(), 10u);  // yyyy:mm:dd
  EXPECT_EQ(Text(b, 144).substr(8), "+10");

  // Black and white survive exactly because they sit on the reference codes: 255 is written as 685
  // and 0 as 95. Values between them may come back slightly changed, as the table test below
  // allows.
  GrPortPtr back = MakePort(2, 1);
  ASSERT_EQ(ReadCineonImage(dir.Spec("two.cin"), CineonSettings(), back), noErr);
  EXPECT_EQ(Pixel(back, 0, 0), (std::array<UInt8, 4>{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(back, 1, 0), (std::array<UInt8, 4>{255, 0, 0, 0}));
}

TEST(CineonTables, WorkedValues) {
  UInt32 toByte[1024], toCode[256];
  CineonSettings s;
  BuildCineonToByteTable(toByte, s);
  BuildByteToCineonTable(toCode, s);
  EXPECT_EQ(toByte[94], 0u);
  EXPECT_EQ(toByte[95], 0u);
  // Everything from the white reference up is clipped to 255, just as codes up to the black
  // reference give 0.
  for (int c = 685; c < 1024; ++c) ASSERT_EQ(toByte[c], 255u) << c;
  EXPECT_EQ(toCode[0], 95u);
  EXPECT_EQ(toCode[255], 685u);
  for (int c = 96; c < 685; ++c) ASSERT_LE(toByte[c - 1], toByte[c]) << c;
  // A written code reads back within the two truncations of the value it came from.
  for (int v = 0; v < 256; ++v) EXPECT_NEAR(double(toByte[toCode[v]]), v, 2) << v;

  CineonSettings white700;
  // Raising the white reference by 15, from 685 to 700, leaves the code for 255 at 685 and lowers
  // the code for 0 by the same 15, from 95 to 80.
  white700.whiteRef = 700;
  BuildByteToCineonTable(toCode, white700);
  EXPECT_EQ(toCode[255], 685u);
  EXPECT_EQ(toCode[0], 80u);

  CineonSettings scale;
  scale.scaleOnly = 1;
  BuildCineonToByteTable(toByte, scale);
  BuildByteToCineonTable(toCode, scale);
  // With scaleOnly the curve is left out: byte v becomes code 4 * v, and four neighbouring codes
  // fall back to one byte. For v = 255 the codes 1020 to 1023 all read as 255.
  for (UInt32 v = 0; v < 256; ++v) {
    ASSERT_EQ(toCode[v], 4 * v);
    ASSERT_EQ(toByte[toCode[v]], v);
    ASSERT_EQ(toByte[4 * v + 3], v);
  }
}

// Every build's libm gives the same tables: a sum over all entries of a few settings, weighted by
// position so a shifted step shows.
TEST(CineonTables, EveryBuildBuildsTheSameTables) {
  struct Case {
    float black, white, soft, gamma;
    UInt64 sum;
  } cases[] = {{95, 685, 0, 100, 19304022943202},
               {95, 700, 0, 100, 19278455061352},
               {80, 685, 20, 170, 20407154804633},
               {120, 600, 50, 45, 18432284797045}};
  for (const Case& c : cases) {
    CineonSettings s;
    s.blackRef = c.black;
    s.whiteRef = c.white;
    s.softClip = c.soft;
    s.gammaPercent = c.gamma;
    UInt32 toByte[1024], toCode[256];
    BuildCineonToByteTable(toByte, s);
    BuildByteToCineonTable(toCode, s);
    UInt64 sum = 0;
    // The weight starts at 1, so entry 0 counts too.
    for (UInt32 i = 0; i < 1024; ++i) sum += UInt64(i + 1) * toByte[i];
    // The extra factor gives codes another weight than bytes, so changes in the two tables don't
    // simply offset each other. The cast comes first to keep the product in 64 bits: 256 * 1023 *
    // 1000003 is 261,888,785,664, far beyond 32 bits.
    for (UInt32 i = 0; i < 256; ++i) sum += UInt64(i + 1) * toCode[i] * 1000003;
    EXPECT_EQ(sum, c.sum) << c.black << " " << c.white << " " << c.soft << " " << c.gamma;
  }
}

TEST(CineonTables, SoftClipBendsTheCurveUpToFiveTimesItsWidth) {
  CineonSettings s;
  // With no soft clip code 685 already gives 255. A width of 20 starts the bend at 685 - 20 and
  // stretches it over 5 * 20 codes, so even 764 stays below 255.
  s.softClip = 20;
  UInt32 toByte[1024];
  BuildCineonToByteTable(toByte, s);
  // The knee starts at 665 and reaches 255 at 665 + 100.
  EXPECT_LT(toByte[700], 255u);
  EXPECT_LT(toByte[764], 255u);
  EXPECT_EQ(toByte[765], 255u);
  for (int c = 600; c < 765; ++c) ASSERT_LE(toByte[c], toByte[c + 1]) << c;
}

TEST(CineonTables, SettingsWithoutACurveStillGiveWholeTables) {
  // Each of these settings spoils the curve: equal references leave no range to spread over, and a
  // NaN spreads through whatever it is used in. The loop asks for entries in range, not for
  // particular values.
  struct Case {
    const char* what;
    float black, white, gamma;
  } cases[] = {{"gamma 0", 95, 685, 0},
               {"black equals white", 300, 300, 100},
               {"black above white", 700, 600, 100},
               {"NaN black", std::nanf(""), 685, 100}};
  for (const Case& c : cases) {
    CineonSettings s;
    s.blackRef = c.black;
    s.whiteRef = c.white;
    s.gammaPercent = c.gamma;
    UInt32 toByte[1024], toCode[256];
    BuildCineonToByteTable(toByte, s);
    BuildByteToCineonTable(toCode, s);
    // Entries must stay in range because one kind ends up as a pixel byte and the other as a
    // 10-bit code.
    for (UInt32 v : toByte) ASSERT_LE(v, 255u) << c.what;
    for (UInt32 v : toCode) ASSERT_LE(v, 1023u) << c.what;
  }
  CineonSettings flat;
  flat.gammaPercent = 0;
  UInt32 a[1024], b[1024];
  BuildCineonToByteTable(a, flat);
  BuildCineonToByteTable(b, CineonSettings());
  EXPECT_TRUE(std::equal(a, a + 1024, b));  // gamma 0 reads as 1.00
}

TEST(CineonSettingsStream, FileFormRoundTripsAndRefusesWhatCannotIndexATableOrMakeACurve) {
  CineonSettings s;
  s.redOffset = -20;
  s.greenOffset = 3;
  s.blueOffset = 1024;
  s.softClip = 12;
  s.gammaPercent = 150;
  s.useLookupTable = 1;
  s.tableChannels = 3;
  s.tableEntries = 1024;
  s.scaleOnly = 1;
  LHandleStream out;
  CineonSettings::Write(out, s);
  // Four bytes of version, three 4-byte offsets and four 4-byte reals fill the first 32; the
  // remaining 16 hold the table fields and, last of all, the scale flag.
  ASSERT_EQ(out.GetLength(), 48);
  const UInt8* bytes = reinterpret_cast<UInt8*>(*out.GetDataHandle());
  // The offset -20 is FF FF FF EC and 1024 is 00 00 04 00. The reals 95, 685, 12 and 150 begin at
  // 16, 20, 24 and 28. The table flag is a single byte at 38, which puts the channel count at 39
  // and the entry count at 43, off any 4-byte boundary. The scale flag is byte 47. The damage
  // cases below and in the set-up file test patch these offsets, so a change of layout must be
  // carried there too.
  const std::vector<UInt8> expected = {0,    0,    0,    1, 0xFF, 0xFF, 0xFF, 0xEC, 0,    0,    0,
                                       3,    0,    0,    4, 0,  // version, offsets
                                       0x42, 0xBE, 0,    0, 0x44, 0x2B, 0x40, 0,    0x41, 0x40, 0,
                                       0,    0x43, 0x16, 0, 0,    0,    0,    0,    0xFF, 0,    0,
                                       1,    0,    0,    0, 3,    0,    0,    4,    0,    1};
  EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 48), expected);

  // Writing left the marker at the end, and Read starts from the marker.
  out.SetMarker(0);
  CineonSettings back;
  ASSERT_EQ(CineonSettings::Read(out, back), noErr);
  EXPECT_EQ(back.redOffset, -20);
  EXPECT_EQ(back.blueOffset, 1024);
  EXPECT_EQ(back.gammaPercent, 150.0f);
  EXPECT_EQ(back.tableEntries, 1024u);
  EXPECT_EQ(back.scaleOnly, 1);

  // Version 0 ends before the scale flag and leaves it as it was.
  LHandleStream v0;
  // Takes 47 of the 48 bytes, leaving out the scale flag; the line below then turns the low byte
  // of the version from 1 to 0. The flag was 1 in the record written, so the 0 found later is the
  // default of the new settings.
  v0.WriteBlock(expected.data(), 47);
  *(*v0.GetDataHandle() + 3) = 0;
  v0.SetMarker(0);
  CineonSettings old;
  ASSERT_EQ(CineonSettings::Read(v0, old), noErr);
  EXPECT_EQ(old.scaleOnly, 0);
  EXPECT_EQ(old.redOffset, -20);

  // The value replaces four bytes at the given offset. With words set, Read must throw exactly
  // that message and result is not looked at; with words null, it must return result.
  struct Damage {
    size_t at;
    UInt32 value;
    SInt16 result;
    const char* words;
  } damages[] = {
      {0, 2, kCineonSetupTooNew, nullptr},
      {39, 5, 0, "Cineon set-up: table channels 5, 0 to 4 allowed"},
      {43, 5000, 0, "Cineon set-up: table entries 5,000, 0 to 1024 allowed"},
      {20, 0x7F800000, 0, "Cineon set-up: white reference infinity, a finite number allowed"},
      {28, 0x7FC00000, 0, "Cineon set-up: gamma percent NaN, a finite number allowed"}};
  for (const Damage& d : damages) {
    std::vector<UInt8> bad = expected;
    PutBE32(bad, d.at, d.value);
    LHandleStream in;
    in.WriteBlock(bad.data(), SInt32(bad.size()));
    in.SetMarker(0);
    CineonSettings kept;
    // The damaged record holds -20 here, and its red offset comes before the field that is
    // refused. Finding 7 afterwards shows that nothing is stored in the caller's settings until
    // the whole record has passed.
    kept.redOffset = 7;
    if (d.words == nullptr) {
      EXPECT_EQ(CineonSettings::Read(in, kept), d.result);
    } else {
      try {
        CineonSettings::Read(in, kept);
        ADD_FAILURE() << d.words;
      } catch (const LException& e) {
        EXPECT_STREQ(e.what(), d.words);
      }
    }
    EXPECT_EQ(kept.redOffset, 7) << "record unchanged";
  }
}

TEST_F(CineonTest, ReadsEachPackingAndLayoutIntoEachPort) {
  // Packing 6 holds the codes right-justified; its top bit is a flag the reader drops.
  dir.Write("p6.cin", MakeFile(3, 0x86, 1, 1, {685u << 20 | 95u << 10 | 390}));
  GrPortPtr port = MakePort(1, 1);
  ASSERT_EQ(ReadCineonImage(dir.Spec("p6.cin"), CineonSettings(), port), noErr);
  const auto p = Pixel(port, 0, 0);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 0);
  // Code 390 lies between the references 95 and 685, so blue must be neither end of the scale.
  EXPECT_GT(p[3], 0);
  EXPECT_LT(p[3], 255);

  // A grey line of 10 pixels is 4 words, three pixels a word; the last carries one, in red.
  std::vector<UInt32> grey;
  // Word 0 holds 95, 685 and 1023, words 1 and 2 start with 96 and 97, and word 3 starts with 685.
  // Pixel 9 is the first slot of word 9 / 3 = 3; the other two slots there are filler past the end
  // of the line.
  for (int w = 0; w < 4; ++w)
    grey.push_back(Packed5(w == 3 ? 685 : 95 + w, 685, w == 0 ? 1023 : 0));
  dir.Write("grey.cin", MakeFile(1, 5, 10, 1, grey));
  GrPortPtr wide = MakePort(10, 1);
  ASSERT_EQ(ReadCineonImage(dir.Spec("grey.cin"), CineonSettings(), wide), noErr);
  EXPECT_EQ(Pixel(wide, 1, 0), (std::array<UInt8, 4>{255, 255, 255, 255}));  // word 0, green
  EXPECT_EQ(Pixel(wide, 2, 0)[1], 255);                                      // word 0, blue
  EXPECT_EQ(Pixel(wide, 9, 0)[1], 255);                                      // word 3, red
  EXPECT_EQ(Pixel(wide, 0, 0)[1], 0);
  // Into a grey port the level is stored as darkness.
  GrPortPtr matte = MakePort(10, 1, kPixelFormatGrey);
  ASSERT_EQ(ReadCineonImage(dir.Spec("grey.cin"), CineonSettings(), matte), noErr);
  EXPECT_EQ(Pixel(matte, 9, 0)[0], 0);
  EXPECT_EQ(Pixel(matte, 0, 0)[0], 255);

  // An offset of -20 takes code 10 to 0, in colour and grey alike.
  CineonSettings low;
  low.redOffset = -20;
  low.scaleOnly = 1;  // codes read as code / 4, offsets still apply
  dir.Write("c10.cin", MakeFile(3, 5, 1, 1, {Packed5(10, 10, 10)}));
  dir.Write("g10.cin", MakeFile(1, 5, 1, 1, {Packed5(10, 0, 0)}));
  UInt32 toByte[1024];
  BuildCineonToByteTable(toByte, low);
  // Guards the loop below: if codes 10 and 0 gave the same byte, a reader that ignored the offset
  // would pass. Here they give 10 / 4 = 2 and 0. With the offset, 10 - 20 is below the table and
  // must be held at entry 0.
  ASSERT_NE(toByte[10], toByte[0]);
  for (const char* name : {"c10.cin", "g10.cin"}) {
    GrPortPtr one = MakePort(1, 1);
    ASSERT_EQ(ReadCineonImage(dir.Spec(name), low, one), noErr);
    EXPECT_EQ(Pixel(one, 0, 0)[1], toByte[0]) << name;
  }
}

TEST_F(CineonTest, DestinationsOfOtherSizesTakeTheirOverlap) {
  // A colour file takes one word per pixel, so 3 x 2 needs six.
  std::vector<UInt32> words(6, Packed5(685, 685, 685));
  dir.Write("3x2.cin", MakeFile(3, 5, 3, 2, words));
  GrPortPtr big = MakePort(5, 3);
  Fill(big, 0x11);
  ASSERT_EQ(ReadCineonImage(dir.Spec("3x2.cin"), CineonSettings(), big), noErr);
  EXPECT_EQ(Pixel(big, 2, 1)[1], 255);
  // Column 3 is just right of the image and row 2 just below it; both must keep the fill.
  EXPECT_EQ(Pixel(big, 3, 0)[1], 0x11);
  EXPECT_EQ(Pixel(big, 0, 2)[1], 0x11);
  GrPortPtr small = MakePort(2, 1);
  ASSERT_EQ(ReadCineonImage(dir.Spec("3x2.cin"), CineonSettings(), small), noErr);
  EXPECT_EQ(Pixel(small, 1, 0)[1], 255);
}

TEST_F(CineonTest, DamagedFilesAreRefusedAndSaySo) {
  // A sound 2 x 2 file. Each case below spoils one thing in a copy of it, or reads it into the
  // wrong kind of port, so a refusal has a single cause.
  const std::vector<UInt8> good = MakeFile(3, 5, 2, 2, {1, 2, 3, 4});
  struct Case {
    const char* what;
    std::vector<UInt8> bytes;
    PixelFormat port;
    SInt16 result;       // when the read returns
    const char* thrown;  // when it throws: the words
    const char* shown;   // the message shown, if any
    bool untouched;
  };
  std::vector<UInt8> magic = good, packing = good, wide = good, tall = good, shortLine = good,
                     deep = good;
  // Byte 198 is the bits per pixel of the first channel, normally 10.
  deep[198] = 16;
  magic[0] = 0xD7;  // a little-endian file
  packing[681] = 7;
  // 200 and 204 are the width and height in the first channel descriptor. The height of 0xFFFFFFFF
  // must be reported as 4,294,967,295, which shows that it is handled as unsigned and not taken
  // for -1.
  PutBE32(wide, 200, 40000);
  PutBE32(tall, 204, 0xFFFFFFFF);
  // Of 16 bytes of pixels 10 remain: the first line of 8 is whole and the second has 2. The first
  // line reaches the port before the read fails, which is why this case alone expects the fill to
  // be gone.
  shortLine.resize(shortLine.size() - 6);
  std::vector<UInt8> shortHeader(good.begin(), good.begin() + 2000);
  const Case cases[] = {
      {"wrong magic", magic, kPixelFormatBGRA, noErr, nullptr, nullptr, true},
      {"packing 7", packing, kPixelFormatBGRA, noErr, nullptr,
       "Don't understand Cineon packing value.", true},
      {"too wide", wide, kPixelFormatBGRA, 0,
       "Cineon file: pixels per line 40,000, at most 32,767 allowed", nullptr, true},
      {"too tall", tall, kPixelFormatBGRA, 0,
       "Cineon file: lines per image 4,294,967,295, at most 32,767 allowed", nullptr, true},
      {"16 bits", deep, kPixelFormatBGRA, 0, "Cineon file: 16 bits per pixel, only 10 read",
       nullptr, true},
      {"short line", shortLine, kPixelFormatBGRA, memFullErr, nullptr, nullptr, false},
      {"short header", shortHeader, kPixelFormatBGRA, 0,
       "Cineon file: 2,000 bytes, the header alone needs 2,048", nullptr, true},
      {"colour into grey", good, kPixelFormatGrey, paramErr, nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    // Messages pile up in the fixture, so they are cleared to count those of this case alone.
    boxes.boxes.clear();
    dir.Write("bad.cin", c.bytes);
    GrPortPtr port = MakePort(2, 2, c.port);
    Fill(port, 0x5A);
    if (c.thrown != nullptr) {
      try {
        ReadCineonImage(dir.Spec("bad.cin"), CineonSettings(), port);
        ADD_FAILURE() << c.what;
      } catch (const LException& e) {
        if (*c.thrown != 0) {
          EXPECT_STREQ(e.what(), c.thrown) << c.what;
        }
      }
    } else {
      EXPECT_EQ(ReadCineonImage(dir.Spec("bad.cin"), CineonSettings(), port), c.result) << c.what;
    }
    if (c.shown != nullptr) {
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
      EXPECT_EQ(boxes.boxes[0].text, c.shown);
    } else {
      EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    }
    // The result alone doesn't say whether pixels arrived: the wrong magic and packing 7 both
    // return noErr with the port as it was. Slot 0 is alpha in a colour port and the level in a
    // grey one, and Fill set both to 0x5A.
    EXPECT_EQ(Pixel(port, 0, 0)[0] == 0x5A, c.untouched) << c.what;
  }
}

TEST_F(CineonTest, InfoOfAColourAndAGreyFile) {
  dir.Write("c.cin", MakeFile(3, 5, 3, 2, std::vector<UInt32>(6)));
  // Four grey pixels at three to a word need two words.
  dir.Write("g.cin", MakeFile(1, 5, 4, 1, std::vector<UInt32>(2)));
  // Long enough for a whole header but without the magic number. Here that is an error code, while
  // ReadCineonImage returns noErr for a wrong magic.
  dir.Write("x.cin", std::vector<UInt8>(2048, 0));
  CineonInfo info;
  ASSERT_EQ(GetCineonInfo(dir.Spec("c.cin"), info), noErr);
  EXPECT_EQ(info.depth, 32);
  EXPECT_FALSE(info.grey);
  EXPECT_EQ(info.bounds.bottom, 2);
  EXPECT_EQ(info.bounds.right, 3);
  ASSERT_EQ(GetCineonInfo(dir.Spec("g.cin"), info), noErr);
  EXPECT_EQ(info.depth, 8);
  EXPECT_TRUE(info.grey);
  EXPECT_EQ(GetCineonInfo(dir.Spec("x.cin"), info), -192);
}

// Set-up files: what is saved reads back with the table pointer untouched; a save replaces the
// old file whole or, when it fails, not at all; a damaged file is refused by file, field and
// value with the settings unchanged.
TEST_F(CineonTest, SetupFilesRoundTripReplaceWholeAndRefuseDamage) {
  CineonSettings s;
  s.redOffset = -20;
  s.gammaPercent = 220;
  s.tableChannels = 3;
  s.tableEntries = 1024;
  s.scaleOnly = 1;
  WriteCineonSetupFile(dir.Spec("a.cnf"), s);
  const std::vector<UInt8> saved = ReadAll(dir.Path("a.cnf"));
  ASSERT_EQ(saved.size(), 48u);
  EXPECT_EQ(BE32(saved, 0), 1u);
  FInfo info{};
  const FSSpec savedSpec = dir.Spec("a.cnf");
  ASSERT_EQ(FSpGetFInfo(&savedSpec, &info), noErr);
  EXPECT_EQ(info.fdType, kCineonSetupFileType);  // the open dialog offers it as a set-up
  CineonSettings back;
  auto table = std::make_shared<CineonTable>();
  // The file form has no place for the table itself, so reading must leave the caller's pointer
  // alone; the check below compares the pointers, not the contents.
  back.lookupTable = table;
  ASSERT_EQ(ReadCineonSetupFile(dir.Spec("a.cnf"), back), noErr);
  EXPECT_EQ(back.redOffset, -20);
  EXPECT_EQ(back.gammaPercent, 220.0f);
  EXPECT_EQ(back.tableEntries, 1024u);
  EXPECT_EQ(back.scaleOnly, 1);
  EXPECT_EQ(back.lookupTable, table);

  // A save over an old file replaces it; one cut short by the disk leaves it and no temporary.
  s.redOffset = 7;
  WriteCineonSetupFile(dir.Spec("a.cnf"), s);
  // Offset 4 is the red offset, right after the version.
  EXPECT_EQ(BE32(ReadAll(dir.Path("a.cnf")), 4), 7u);
  const std::vector<UInt8> before = ReadAll(dir.Path("a.cnf"));
  s.redOffset = 9;
  // The record is 48 bytes, so a limit of 20 stops the save partway through.
  SetFileStreamWriteLimitForTesting(20);
  EXPECT_THROW(WriteCineonSetupFile(dir.Spec("a.cnf"), s), LException);
  // The limit outlives the call it was meant for, so it is lifted before anything else is written.
  SetFileStreamWriteLimitForTesting(-1);
  EXPECT_EQ(ReadAll(dir.Path("a.cnf")), before);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("a.cnf.tmp~")));

  // A valid version 0 file: the version word set to 0 and the last byte, the scale flag, dropped.
  std::vector<UInt8> v0 = saved;
  PutBE32(v0, 0, 0);
  v0.resize(47);
  struct Damage {
    const char* what;
    std::vector<UInt8> bytes;
    SInt16 result;
    const char* words;
  };
  std::vector<UInt8> channels = saved, entries = saved, newer = saved;
  PutBE32(channels, 39, 5);
  PutBE32(entries, 43, 5000);
  PutBE32(newer, 0, 2);
  newer.resize(20);  // a newer version is not measured by this one's length
  const Damage damages[] = {
      {"empty", {}, 0, "Cineon set-up \"bad.cnf\": 0 bytes, at least 4 needed"},
      {"no whole version", {0, 0, 1}, 0, "Cineon set-up \"bad.cnf\": 3 bytes, at least 4 needed"},
      {"version 1 cut", std::vector<UInt8>(saved.begin(), saved.end() - 1), 0,
       "Cineon set-up \"bad.cnf\": 47 bytes, version 1 needs 48"},
      {"version 0 cut", std::vector<UInt8>(v0.begin(), v0.end() - 1), 0,
       "Cineon set-up \"bad.cnf\": 46 bytes, version 0 needs 47"},
      {"channels", channels, 0, "Cineon set-up: table channels 5, 0 to 4 allowed (\"bad.cnf\")"},
      {"entries", entries, 0,
       "Cineon set-up: table entries 5,000, 0 to 1024 allowed (\"bad.cnf\")"},
      {"newer", newer, kCineonSetupTooNew, nullptr},
      {"version 0", v0, noErr, nullptr},
  };
  for (const Damage& d : damages) {
    dir.Write("bad.cnf", d.bytes);
    CineonSettings kept;
    kept.greenOffset = 33;
    if (d.words != nullptr) {
      try {
        ReadCineonSetupFile(dir.Spec("bad.cnf"), kept);
        ADD_FAILURE() << d.what;
      } catch (const LException& e) {
        EXPECT_STREQ(e.what(), d.words) << d.what;
      }
    } else {
      EXPECT_EQ(ReadCineonSetupFile(dir.Spec("bad.cnf"), kept), d.result) << d.what;
    }
    // An accepted file brings its own green offset of 0; a refused one leaves 33. The result is
    // not enough to tell them apart, because the cases that throw carry 0 there as well.
    EXPECT_EQ(kept.greenOffset, d.result == noErr && d.words == nullptr ? 0 : 33) << d.what;
  }
  CineonSettings none;
  // A missing file is an exception too, not a returned error.
  EXPECT_THROW(ReadCineonSetupFile(dir.Spec("missing.cnf"), none), LException);
}

TEST_F(CineonTest, TextLookupTables) {
  // The counts may follow other text on their line, but a line starting with # is skipped even if
  // it contains LUT:. One line after the counts is passed over, then each line stands for one
  // entry. "LUT: 2 3" thus needs 2 * 3 = 6 lines, and "LUT: 1 3" with two lines is refused. Larger
  // counts are cut to 4 channels and 1024 entries.
  struct Case {
    const char* what;
    const char* text;
    SInt16 result;
    UInt32 channels, entries;
  } cases[] = {
      {"cut to the table", "# made by hand\nLUT: 6 2048\nskipped\n", 0, 4, 1024},
      {"plain", "#c\n#LUT: 9 9 in a comment\nheader LUT: 2 3\n\n10\n20\nno number\n40\n50\n60\n", 0,
       2, 3},
      {"no header", "1\n2\n", paramErr, 0, 0},
      {"one count", "LUT: 2\n\n", paramErr, 0, 0},
      {"negative", "LUT: -1 3\n\n", paramErr, 0, 0},
      {"zero entries", "LUT: 1 0\n\n", paramErr, 0, 0},
      {"lines run out", "LUT: 1 3\n\n1\n2\n", paramErr, 0, 0},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    if (c.channels == 4)  // 4 x 1024 values, then the 2048 of the file's channel are never read
      for (int i = 0; i < 4096; ++i) text += std::to_string(i % 256) + "\n";
    dir.Write("t.lut", std::vector<UInt8>(text.begin(), text.end()));
    CineonTable table{};
    // A mark at the entry where the "plain" text has "no number". It must survive, and the line
    // must still use up its place, so that 60 lands in entry 5.
    table[2] = 77;
    UInt32 channels = 0, entries = 0;
    ASSERT_EQ(ReadFlameLookupTable(dir.Spec("t.lut"), channels, entries, table), c.result)
        << c.what;
    if (c.result != noErr) continue;
    EXPECT_EQ(channels, c.channels) << c.what;
    EXPECT_EQ(entries, c.entries) << c.what;
    if (c.channels == 2) {
      EXPECT_EQ(table[0], 10u);
      EXPECT_EQ(table[1], 20u);
      EXPECT_EQ(table[2], 77u);  // a line without a number keeps the entry
      EXPECT_EQ(table[5], 60u);
    } else {
      // The last entry kept is 4095, and 4095 % 256 is 255.
      EXPECT_EQ(table[4095], 255u);
    }
  }
}

TEST_F(CineonTest, ALoadedTableGivesEachChannelItsOwnPart) {
  auto table = std::make_shared<CineonTable>();
  // The three parts follow one another, 1024 entries each. Red 160 gives 160 / 16 = 10, green
  // (1024 + 160) / 16 = 74 and blue (2048 + 1023) / 16 = 191, so a channel looking in another's
  // part would show.
  for (UInt32 i = 0; i < 4096; ++i) (*table)[i] = i / 16;  // entry i gives i / 16
  CineonSettings s;
  s.lookupTable = table;
  s.useLookupTable = 1;
  s.tableChannels = 3;
  s.tableEntries = 1024;
  // Were it applied, red would look up entry 660 and give 41 in place of 10.
  s.redOffset = 500;  // offsets do not apply through a table
  dir.Write("t.cin", MakeFile(3, 5, 1, 1, {Packed5(160, 160, 1023)}));
  GrPortPtr port = MakePort(1, 1);
  ASSERT_EQ(ReadCineonImage(dir.Spec("t.cin"), s, port), noErr);
  EXPECT_EQ(Pixel(port, 0, 0), (std::array<UInt8, 4>{255, 10, 74, 191}));
}

// The position goes in as the place to start and comes out just past the token, so calls can be
// chained: in "LUT: 3 1024" the first stops at 6 and the next, started there, at 11. A lone sign
// counts as a token, as "a-b" shows.
TEST(CineonNumberToken, ScansRunsOfDigitsAndSigns) {
  struct Case {
    const char* line;
    SInt32 from;
    bool found;
    const char* token;
    SInt32 after;
  } cases[] = {{"LUT: 3 1024", 0, true, "3", 6}, {"LUT: 3 1024", 6, true, "1024", 11},
               {"  -12x", 0, true, "-12", 5},    {"none", 0, false, "", 0},
               {"12", 2, false, "", 2},          {"a-b", 0, true, "-", 2}};
  for (const Case& c : cases) {
    Str255 token = {0};
    SInt32 position = c.from;
    EXPECT_EQ(ScanNumberToken(token, c.line, SInt32(strlen(c.line)), position), c.found) << c.line;
    if (!c.found) continue;
    // The token is a Pascal string: its length is in byte 0 and the characters start at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(token + 1), token[0]), c.token) << c.line;
    EXPECT_EQ(position, c.after) << c.line;
  }
}

}  // namespace
