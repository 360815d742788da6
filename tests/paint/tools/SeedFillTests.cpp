/*
 * Checks the flood fill behind SeedFillMask in two ways: against small pictures drawn as letters,
 * with the expected masks written out by hand, and against a simple reference fill on random
 * images. For the pictures, Picture turns letters into pixels, SetFillTolerance loads the record,
 * SeedFillMask makes the mask, and Drawn and Joined turn it back into text, so a failure shows
 * both masks. The sweep feeds the same pixels, seed point and record to ReferenceMask and compares
 * the bytes. Further tests cover the tolerance conversion, the hue calculation and the inputs that
 * are refused.
 */
#include "paint/tools/SeedFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

// B, G, R, A of the letters the pictures below are drawn with.
struct Bgra {
  UInt8 b, g, r, a;
};
// A letter not listed here makes at() throw in Picture, so a new picture letter needs its entry
// first.
const std::map<char, Bgra> kColours = {
    {'A', {10, 10, 10, 255}},   // the seed's colour in most cases
    {'B', {10, 12, 10, 255}},   // A with green 2 higher
    {'E', {13, 10, 10, 255}},   // A with blue 3 higher
    {'R', {10, 10, 14, 255}},   // A with red 4 higher
    {'D', {10, 10, 10, 0}},     // A with another alpha
    {'X', {50, 200, 10, 255}},  // A's red, the rest far off
    {'C', {0, 0, 200, 255}},    // far from all of them
    {'K', {0, 0, 0, 255}},       {'W', {255, 255, 255, 255}},
    {'P', {0, 8, 255, 255}},                               // hue 1.9 degrees
    {'Q', {8, 0, 255, 255}},                               // hue 358.1
    {'S', {0, 21, 255, 255}},                              // hue 4.9
    {'T', {0, 128, 255, 255}},                             // hue 30.1
    {'G', {128, 128, 128, 255}}, {'F', {0, 0, 255, 255}},  // hue 0
};

// The first row sets the width, so the list must not be empty and no later row may be shorter than
// it. MakeRect takes top, left, bottom, right, which is why h comes before w.
GrPortPtr Picture(const std::vector<std::string>& rows) {
  const SInt16 w = SInt16(rows[0].size()), h = SInt16(rows.size());
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, MakeRect(0, 0, h, w), kPixelFormatBGRA, 0, 1);
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (SInt16 y = 0; y < h; ++y)
    for (SInt16 x = 0; x < w; ++x) {
      const Bgra c = kColours.at(rows[y][x]);
      UInt8* p = base + y * port->GetRowBytes() + x * 4;
      p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
    }
  return port;
}

// The mask drawn back: '#' 255, '.' 0, a digit n for 32 x n, '?' anything else.
std::vector<std::string> Drawn(const GrPortPtr& mask) {
  // Reads one byte per pixel, so the mask has to be 8 bits deep; the callers that draw pictures
  // check this first.
  std::vector<std::string> rows;
  StLockPxls lock(mask, kLockRead, kLockWait);
  const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  for (SInt32 y = 0; y < mask->GetHeight(); ++y) {
    std::string row;
    for (SInt32 x = 0; x < mask->GetWidth(); ++x) {
      const UInt8 m = base[y * mask->GetRowBytes() + x];
      // The order of the tests matters: 0 is also a multiple of 32 and would come out as the digit
      // 0. A value of 96 gives '3' and 224 gives '7', the highest digit.
      row += m == 255 ? '#' : m == 0 ? '.' : m % 32 == 0 && m <= 224 ? char('0' + m / 32) : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// The newline after each row keeps the row breaks in the comparison and lines the two masks up in
// a failure message.
std::string Joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

struct FillCase {
  const char* name;
  std::vector<std::string> picture;
  Point seed;  // v, h
  UInt8 matchMode, antialias;
  // Handed to SetFillTolerance in this order: red, green, blue in colour mode, or hue in degrees
  // and saturation and value in percent when matchMode is 0. With a single channel or a grey
  // source only the first one counts.
  SInt16 a, b, c;
  // In the cases below 0 compares the colour as a whole, while 3, 4 and 6 compare red, green or
  // alpha alone.
  SInt32 channelKind;
  std::vector<std::string> expected;
};

class SeedFillTest : public PortTest {};

TEST_F(SeedFillTest, MasksOfSmallPictures) {
  // The A in the third row has a C on all four sides and meets the seed's region only at a corner,
  // so a fill that took diagonal steps would show up here.
  const std::vector<std::string> fourWay = {"AACAA", "ABCAA", "CCACC", "DACAA"};
  // Pixels are compared with the seed, not with the neighbour they are reached from. In "WGK" with
  // value tolerance 60, G is 0.50 below W and joins; K is 0.50 below G but 1.0 below W and stays
  // out. Hue differences do not wrap round: 1.9 and 358.1 degrees count as 356 apart. In the
  // softened picture "CCCCCC", "CAACCC", "CACCCC", the C inside the corner touches three filled
  // pixels and holds 3 x 32 = 96.
  const FillCase cases[] = {
      {"tolerance 0: equal pixels only, four-connected; the diagonal A is not followed",
       fourWay,
       {0, 0},
       1,
       0,
       0,
       0,
       0,
       0,
       {"##...", "#....", ".....", "....."}},
      {"green within 2 joins B; still no diagonal step",
       fourWay,
       {0, 0},
       1,
       0,
       0,
       2,
       0,
       0,
       {"##...", "##...", ".....", "....."}},
      {"tolerance 0 each: only the seed's colour", {"ABER"}, {0, 0}, 1, 0, 0, 0, 0, 0, {"#..."}},
      {"green tolerance 2 reaches green +2", {"ABER"}, {0, 0}, 1, 0, 0, 2, 0, 0, {"##.."}},
      {"green tolerance 1 stops short of green +2", {"ABER"}, {0, 0}, 1, 0, 0, 1, 0, 0, {"#..."}},
      {"blue tolerance 3 reaches blue +3", {"ABER"}, {0, 0}, 1, 0, 0, 2, 3, 0, {"###."}},
      {"red tolerance 4 reaches red +4", {"ABER"}, {0, 0}, 1, 0, 4, 2, 3, 0, {"####"}},
      {"red tolerance 3 stops short of red +4", {"ABER"}, {0, 0}, 1, 0, 3, 2, 3, 0, {"###."}},
      {"tolerances above 255 act as 255", {"KWK"}, {0, 1}, 1, 0, 300, 300, 300, 0, {"###"}},
      {"a negative tolerance fills not even the seed", {"AAA"}, {0, 1}, 1, 0, -1, 0, 0, 0, {"..."}},
      {"the fourth byte is never compared", {"ADDA"}, {0, 0}, 1, 0, 0, 0, 0, 0, {"####"}},
      {"a fill that covers all, from a seed in the middle",
       {"AAAAAA", "AAAAAA", "AAAAAA", "AAAAAA", "AAAAAA"},
       {2, 3},
       1,
       1,
       0,
       0,
       0,
       0,
       {"######", "######", "######", "######", "######"}},
      {"a winding region is found round its bends",
       {"ACAAA", "ACACA", "ACACA", "AAACA", "CCCCA"},
       {0, 0},
       1,
       0,
       0,
       0,
       0,
       0,
       {"#.###", "#.#.#", "#.#.#", "###.#", "....#"}},
      {"anti-alias: 32 per filled neighbour off the outer ring, 96 beside three",
       {"CCCCCC", "CAACCC", "CACCCC", "CCCCCC", "CCCCCC"},
       {1, 1},
       1,
       1,
       0,
       0,
       0,
       0,
       {"1221..", "2##1..", "2#31..", "111...", "......"}},
      {"anti-alias: a region on the outermost ring softens nothing",
       {"AAC", "CCC", "CCC"},
       {0, 0},
       1,
       1,
       0,
       0,
       0,
       0,
       {"##.", "...", "..."}},
      {"anti-alias: eight filled neighbours stop at 224",
       {"AAAAA", "AAAAA", "AACAA", "AAAAA", "AAAAA"},
       {0, 0},
       1,
       1,
       0,
       0,
       0,
       0,
       {"#####", "#####", "##7##", "#####", "#####"}},
      {"HSV: hue 2 with tolerance 10 does not reach hue 358",
       {"PQ"},
       {0, 0},
       0,
       0,
       10,
       100,
       100,
       0,
       {"#."}},
      {"HSV: hue 2 with tolerance 10 reaches hue 5", {"PS"}, {0, 0}, 0, 0, 10, 100, 100, 0, {"##"}},
      {"HSV: a grey seed takes a colour whose hue is within the tolerance",
       {"GST"},
       {0, 0},
       0,
       0,
       10,
       100,
       100,
       0,
       {"##."}},
      {"HSV: a hue tolerance of 360 acts as 0", {"FFP"}, {0, 0}, 0, 0, 360, 100, 100, 0, {"##."}},
      {"HSV: the value tolerance", {"WGK"}, {0, 0}, 0, 0, 0, 0, 60, 0, {"##."}},
      {"channel kind 3 matches red alone", {"AXC"}, {0, 0}, 1, 0, 0, 0, 0, 3, {"##."}},
      {"channel kind 4 matches green alone", {"AXC"}, {0, 0}, 1, 0, 0, 0, 0, 4, {"#.."}},
      {"channel kind 6 matches alpha alone", {"ADX"}, {0, 0}, 1, 0, 0, 0, 0, 6, {"#.."}},
      {"channel kind 6 with a tolerance of the alpha step",
       {"ADX"},
       {0, 0},
       1,
       0,
       255,
       0,
       0,
       6,
       {"###"}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillRecord record;
    record.matchMode = c.matchMode;
    record.antialias = c.antialias;
    record.channelKind = c.channelKind;
    // Has to come after matchMode is set, because the mode decides which set of tolerances is
    // written.
    SetFillTolerance(&record, c.a, c.b, c.c);
    GrPortPtr source = Picture(c.picture);
    GrPortPtr mask = SeedFillMask(source, c.seed, &record);
    // Stops here on a wrong depth, since Drawn would read the rows wrongly.
    ASSERT_EQ(mask->GetPixelDepth(), 8);
    EXPECT_EQ(mask->GetPixelFormat(), PixelFormat(kPixelFormatGrey));
    EXPECT_EQ(Joined(Drawn(mask)), Joined(c.expected));
  }
}

TEST_F(SeedFillTest, ASeedOutsideTheSourceFillsNothing) {
  GrPortPtr source = Picture({"AAAA", "AAAA", "AAAA"});
  FillRecord record;
  // Every pixel matches at this tolerance, so an empty mask can only come from the seed's
  // position.
  SetFillTolerance(&record, 255, 255, 255);
  // Points are v, h. The picture has 3 rows and 4 columns, so v 3 and h 4 are the first positions
  // outside, as -1 is on the other sides.
  for (Point seed : {Point{0, -1}, Point{0, 4}, Point{-1, 0}, Point{3, 0}, Point{-30000, 30000}}) {
    SCOPED_TRACE(std::to_string(seed.v) + ", " + std::to_string(seed.h));
    EXPECT_EQ(Joined(Drawn(SeedFillMask(source, seed, &record))), "....\n....\n....\n");
  }
}

TEST_F(SeedFillTest, AGreySourceMatchesItsBytes) {
  GrPortPtr grey = NewPort(5, 1, kPixelFormatGrey);
  {
    StLockPxls lock(grey, kLockWrite, kLockWait);
    // Against the seed's 10, tolerance 2 takes 12 but not 15, and tolerance 5 takes 15 as well.
    // The last 10 stays out each time because the 200 cuts it off.
    const UInt8 bytes[5] = {10, 12, 15, 200, 10};
    std::memcpy(lock.GetBaseAddr(), bytes, 5);
  }
  FillRecord record;
  record.channelKind = 99;  // a grey source has no channels to choose
  SetFillTolerance(&record, 2, 0, 0);
  EXPECT_EQ(Joined(Drawn(SeedFillMask(grey, Point{0, 0}, &record))), "##...\n");
  SetFillTolerance(&record, 5, 0, 0);
  EXPECT_EQ(Joined(Drawn(SeedFillMask(grey, Point{0, 0}, &record))), "###..\n");
  // The tolerances are set again after the mode changes. From the seed value 12, both 10 and 15
  // are within 5.
  record.matchMode = 0;  // the grey tolerance is set in either mode
  SetFillTolerance(&record, 5, 0, 0);
  EXPECT_EQ(Joined(Drawn(SeedFillMask(grey, Point{0, 1}, &record))), "###..\n");
}

TEST_F(SeedFillTest, RefusesWhatItCannotFill) {
  FillRecord record;
  // The first value above the accepted kinds; -1 below is the first one under them.
  record.channelKind = 7;
  GrPortPtr source = Picture({"AA"});
  EXPECT_EQ(ThrownCode([&] { SeedFillMask(source, Point{0, 0}, &record); }), -1);
  record.channelKind = -1;
  EXPECT_EQ(ThrownCode([&] { SeedFillMask(source, Point{0, 0}, &record); }), -1);
  // The record still holds the refused kind -1, yet the code expected is the one for a null port,
  // so the source has to be checked before the channel kind.
  EXPECT_EQ(ThrownCode([&] { SeedFillMask(GrPortPtr(), Point{0, 0}, &record); }), 'nilP');
  // Any other depth gives an empty mask.
  record.channelKind = 0;
  GrPortPtr deep16 = NewPort(3, 2, kPixelFormat16);
  EXPECT_EQ(Joined(Drawn(SeedFillMask(deep16, Point{0, 0}, &record))), "...\n...\n");
}

TEST_F(SeedFillTest, SetFillToleranceByMode) {
  struct Row {
    UInt8 mode;
    SInt16 a, b, c;
    SInt32 t1, t2, t3;  // colour mode
    float h, s, v;      // HSV mode
    SInt16 grey;
  } rows[] = {
      {1, 300, -5, 255, 255, -5, 255, 0, 0, 0, 255},
      {1, 17, 256, 0, 17, 255, 0, 0, 0, 0, 17},
      {0, 370, 50, 100, 0, 0, 0, 10.0f, 0.5f, 1.0f, 255},
      {0, 360, 0, 1, 0, 0, 0, 0.0f, 0.0f, 0.01f, 255},
      {0, -30, -10, 0, 0, 0, 0, -30.0f, -0.1f, 0.0f, -30},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.a) + " " + std::to_string(r.b) + " " + std::to_string(r.c));
    FillRecord record;
    record.matchMode = r.mode;
    SetFillTolerance(&record, r.a, r.b, r.c);
    // Only the set that belongs to the mode is compared; the zeros in the other columns are
    // fillers.
    if (r.mode != 0) {
      EXPECT_EQ(record.colorTolerance[0], r.t1);
      EXPECT_EQ(record.colorTolerance[1], r.t2);
      EXPECT_EQ(record.colorTolerance[2], r.t3);
    } else {
      EXPECT_FLOAT_EQ(record.hsvTolerance[0], r.h);
      EXPECT_FLOAT_EQ(record.hsvTolerance[1], r.s);
      EXPECT_FLOAT_EQ(record.hsvTolerance[2], r.v);
    }
    EXPECT_EQ(record.greyTolerance, r.grey);
  }
}

TEST(RGBToHSVTest, HueSaturationValue) {
  struct Row {
    UInt16 r, g, b;
    bool defined;
    float h, s, v;
  } rows[] = {
      {0, 0, 0, false, 999.0f, 0.0f, 0.0f},
      {32768, 32768, 32768, false, 999.0f, 0.0f, 32768 / 65535.0f},
      {65535, 0, 0, true, 0.0f, 1.0f, 1.0f},
      {0, 65535, 0, true, 120.0f, 1.0f, 1.0f},
      {0, 0, 65535, true, 240.0f, 1.0f, 1.0f},
      {65535, 0, 2048, true, 360.0f - 60.0f * 2048 / 65535.0f, 1.0f, 1.0f},  // negative, wrapped
      {32768, 16384, 16384, true, 0.0f, 0.5f, 32768 / 65535.0f},
      {16384, 32768, 0, true, 90.0f, 1.0f, 32768 / 65535.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.r) + " " + std::to_string(r.g) + " " + std::to_string(r.b));
    // Left unset on purpose of the check: all three are compared even when the call returns false,
    // so it has to write them in that case too.
    float h, s, v;
    EXPECT_EQ(RGBToHSV(r.r, r.g, r.b, &h, &s, &v), r.defined);
    EXPECT_NEAR(h, r.h, 1e-3);
    EXPECT_NEAR(s, r.s, 1e-6);
    EXPECT_NEAR(v, r.v, 1e-6);
  }
}

// The plain definition: every pixel reachable from the seed through horizontal and vertical
// steps over matching pixels is 255; with anti-alias every other pixel holds 32 for each of its
// eight neighbours that is filled and off the outermost ring, at most 224.
std::vector<UInt8> ReferenceMask(const std::vector<UInt32>& pixels, int w, int h, Point seed,
                                 const FillRecord& record, bool grey) {
  std::vector<UInt8> mask(size_t(w) * h, 0);
  // The same rule as for the real fill: a seed outside the image gives an all-zero mask, and the
  // check keeps the index below in range.
  if (seed.h < 0 || seed.h >= w || seed.v < 0 || seed.v >= h) return mask;
  const UInt32 s = pixels[size_t(seed.v) * w + seed.h];
  // The colour comparison is borrowed from MatchGrey and MatchRGB, so this reference tests the
  // search and the softening independently, but not the matching itself.
  auto match = [&](int x, int y) {
    const UInt32 p = pixels[size_t(y) * w + x];
    return grey ? MatchGrey(record, p, s) : MatchRGB(record, p, s);
  };
  std::vector<std::pair<int, int>> work;
  // The seed is tested like any other pixel; a negative tolerance rejects even the seed and leaves
  // the mask empty.
  if (match(seed.h, seed.v)) {
    work.push_back({seed.h, seed.v});
    mask[size_t(seed.v) * w + seed.h] = 255;
  }
  while (!work.empty()) {
    // Copies the pair, because pop_back on the next line would leave a reference dangling.
    const auto [x, y] = work.back();
    work.pop_back();
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : steps) {
      const int nx = x + d[0], ny = y + d[1];
      if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
      UInt8& m = mask[size_t(ny) * w + nx];
      if (m == 255 || !match(nx, ny)) continue;
      // Marked when pushed, not when popped, so a pixel enters the stack once at most and the loop
      // ends.
      m = 255;
      work.push_back({nx, ny});
    }
  }
  if (record.antialias == 0) return mask;
  std::vector<UInt8> soft = mask;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (mask[size_t(y) * w + x] == 255) continue;
      int n = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
          const int nx = x + i, ny = y + j;
          // Skips the pixel itself and neighbours on the outermost ring. The same bounds keep the
          // index inside the image, and in an image under three pixels wide or high no neighbour
          // is left to count.
          if ((i == 0 && j == 0) || nx < 1 || nx >= w - 1 || ny < 1 || ny >= h - 1) continue;
          if (mask[size_t(ny) * w + nx] == 255) ++n;
        }
      // Eight neighbours would make 256, which wraps to 0 in a byte; the limit gives 224, the same
      // as seven.
      soft[size_t(y) * w + x] = UInt8(std::min(224, 32 * n));
    }
  return soft;
}

TEST_F(SeedFillTest, SeededSweepAgainstThePlainDefinition) {
  const uint32_t seed0 = 20261217;
  for (uint32_t round = 0; round < 400; ++round) {
    // A failure prints this number. Subtracting seed0 gives the round, which also decides whether
    // the source is grey.
    const uint32_t seed = seed0 + round;
    std::mt19937 gen(seed);
    const bool grey = round % 4 == 3;
    const int w = 1 + int(gen() % 24), h = 1 + int(gen() % 24);
    // A few nearby colours, so tolerances make a difference, in blobs and stripes.
    const int palette = 2 + int(gen() % 3);
    // Each colour channel lies between 100 and 105, so two colours differ by 5 at most per
    // channel. The tolerances drawn below are 0 to 5, which makes both joins and stops likely.
    std::vector<UInt32> colours;
    for (int i = 0; i < palette; ++i)
      colours.push_back(grey ? 100 + gen() % 12
                             : 0x646464 + (gen() % 6) * 0x10000 + (gen() % 6) * 0x100 + gen() % 6);
    std::vector<UInt32> pixels(size_t(w) * h);
    for (UInt32& p : pixels) p = colours[gen() % palette];
    GrPortPtr source = NewPort(SInt16(w), SInt16(h), grey ? kPixelFormatGrey : kPixelFormatBGRA);
    {
      StLockPxls lock(source, kLockWrite, kLockWait);
      UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const UInt32 p = pixels[size_t(y) * w + x];
          if (grey) {
            base[y * source->GetRowBytes() + x] = UInt8(p);
          } else {
            UInt8* q = base + y * source->GetRowBytes() + x * 4;
            // Alpha is random and is not kept in pixels, so a fill that compared it would disagree
            // with the reference.
            q[0] = UInt8(p), q[1] = UInt8(p >> 8), q[2] = UInt8(p >> 16), q[3] = UInt8(gen());
          }
        }
    }
    FillRecord record;
    record.antialias = UInt8(gen() % 2);
    SetFillTolerance(&record, SInt16(gen() % 6), SInt16(gen() % 6), SInt16(gen() % 6));
    // Runs from -1 to h and from -1 to w, so some seeds fall one step outside the image.
    const Point at{SInt16(int(gen() % (h + 2)) - 1), SInt16(int(gen() % (w + 2)) - 1)};
    GrPortPtr mask = SeedFillMask(source, at, &record);
    const std::vector<UInt8> want = ReferenceMask(pixels, w, h, at, record, grey);
    StLockPxls lock(mask, kLockRead, kLockWait);
    const UInt8* got = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    // Counts all the differing bytes but describes only the first: wrong++ is reached only on a
    // mismatch and is 0 just once.
    int wrong = 0;
    std::string first;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (got[y * mask->GetRowBytes() + x] != want[size_t(y) * w + x] && wrong++ == 0)
          first = "(" + std::to_string(x) + ", " + std::to_string(y) +
                  "): " + std::to_string(got[y * mask->GetRowBytes() + x]) + ", expected " +
                  std::to_string(want[size_t(y) * w + x]);
    ASSERT_EQ(wrong, 0) << "seed " << seed << ", " << w << " x " << h << ": " << first;
  }
}

}  // namespace
