// The entry and the loop frame: selection, failures, clipping, row walk, interrupt cadence,
// opacity byte, byte order of the pairs; Dissolve's scatter; the stencil and tint properties.
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pixel/common/RowBands.h"
#include "pixel/xfer/ProgramRandom.h"
#include "platform/classlib/LException.h"
#include "tests/pixel/xfer/XferTestSupport.h"

namespace {

// Builds small images, composites one onto another through TransferModeCompositeSurfaces or the
// CompositeRow helper, and compares the result with expected pixels. Pixels are read back by
// channel name with Get, or as stored bytes with At and Bytes when the layout itself is under
// test. MakeRect takes top, left, bottom, right, while Get, Set and At take x before y, so the two
// orders are easy to mix up. Three settings outlive a single call: the program random generator,
// the row thread count and the reference-rows switch. Tests that depend on the generator seed it
// first, and those that change the other two set them back at the end.
const uint8_t kZeroWeights[4] = {0, 0, 0, 0};

// Turns the outcome of a call into a number: the code carried by an LException, or 0 when the call
// returns normally. An exception of another type is not caught here and fails the calling test.
int32_t ErrorOf(const XferSurface* s, XferSurface* d, CompositeOp op, const Rect& area) {
  try {
    TransferModeCompositeSurfaces(s, d, 1.0f, area, kZeroWeights, 0, false, nullptr, op);
  } catch (const LException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

TEST(XferEntry, CodesWithoutAnOperationDoNothingEvenWithoutSurfaces) {
  const Rect area = MakeRect(0, 0, 4, 4);
  // The list mixes zero, negatives, gaps between valid codes and values past the last one. Null
  // surfaces make the order of checks visible: if the surfaces were examined before the code,
  // ErrorOf would return 'nilP' instead of 0.
  for (CompositeOp op :
       {0, -1, -100000, 4, 11, 14, 19, 24, 29, 32, 99, 106, 199, 218, 223, 225, 1000}) {
    EXPECT_FALSE(IsCompositeOp(op)) << op;
    EXPECT_EQ(ErrorOf(nullptr, nullptr, op, area), 0) << op;
  }
  TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 4, 4));
  d.Fill({1, 2, 3, 4});
  // Repeats the check with real pixels, using one surface as both source and destination, so a
  // code that fell through to some default operation could show up in the filled pixel.
  TransferModeCompositeSurfaces(d.Surface(), d.Surface(), 1.0f, area, kZeroWeights, 0, false,
                                nullptr, 4);
  EXPECT_EQ(d.Get(2, 2), (Argb{1, 2, 3, 4}));
}

TEST(XferEntry, EveryListedCodeHasAName) {
  int count = 0;
  for (CompositeOp op = -1; op <= 230; ++op) {
    // IsCompositeOp and CompositeOpName must agree in both directions: a valid code without a name
    // fails here, and so does a name for an invalid code. A newly added code also has to be
    // counted in the total below.
    EXPECT_EQ(IsCompositeOp(op), CompositeOpName(op) != nullptr) << op;
    count += IsCompositeOp(op);
  }
  EXPECT_EQ(count, 25 + 6 + 19);  // user modes, matte operations, internal operations
}

TEST(XferEntry, MissingSurfacesThrowNilPSourceFirst) {
  TestImage img(kPixelFormatBgra32, MakeRect(0, 0, 2, 2));
  const Rect area = MakeRect(0, 0, 2, 2);
  EXPECT_EQ(ErrorOf(nullptr, img.Surface(), kCompositeOpNormal, area), int32_t('nilP'));
  EXPECT_EQ(ErrorOf(img.Surface(), nullptr, kCompositeOpNormal, area), int32_t('nilP'));
  EXPECT_EQ(ErrorOf(nullptr, nullptr, kCompositeOpCopy, area), int32_t('nilP'));
}

TEST(XferEntry, DepthsOtherThan32FailWithMinusOneAndTouchNothing) {
  struct Case {
    int32_t srcDepth, dstDepth;
    // The format varies independently of the depths, so a familiar format such as 'BGRA' does not
    // rescue a wrong depth. The mixed rows, 32 with 16 and 16 with 32, show that each side is
    // checked by itself, and 33 shows that the depth must equal 32 rather than reach it.
    OSType format;
  } const cases[] = {{8, 8, 40},       {16, 16, 32}, {24, 24, 32}, {32, 16, 32},
                     {16, 32, 'BGRA'}, {33, 33, 32}, {0, 0, 32}};
  for (const Case& c : cases) {
    TestImage s(c.format, MakeRect(0, 0, 2, 2), 8, 0, c.srcDepth);
    TestImage d(c.format, MakeRect(0, 0, 2, 2), 8, 0, c.dstDepth);
    s.Fill({255, 9, 9, 9});
    d.Fill({1, 2, 3, 4});
    EXPECT_EQ(ErrorOf(s.Surface(), d.Surface(), kCompositeOpNormal, MakeRect(0, 0, 2, 2)), -1)
        << c.srcDepth << " onto " << c.dstDepth;
    EXPECT_EQ(d.Get(1, 1), (Argb{1, 2, 3, 4}));
  }
}

TEST(XferEntry, SurfacesThatCannotBeWalkedFailWithMinusOne) {
  TestImage s(kPixelFormatBgra32, MakeRect(0, 0, 4, 4));
  TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 4, 4));
  // Copying the XferSurface copies only the description. The copy still points at the pixels owned
  // by the TestImage, which therefore has to outlive it, and changing a field here leaves the
  // image's own surface intact.
  XferSurface shortRows = *d.Surface();
  shortRows.mRowBytes = 12;  // less than 4 pixels of 4 bytes
  EXPECT_EQ(ErrorOf(s.Surface(), &shortRows, kCompositeOpCopy, MakeRect(0, 0, 4, 4)), -1);
  XferSurface negative = *s.Surface();
  // The magnitude would be enough for 4 pixels of 4 bytes, so this case fails because of the sign
  // alone: rows stored bottom up are refused.
  negative.mRowBytes = -16;
  EXPECT_EQ(ErrorOf(&negative, d.Surface(), kCompositeOpCopy, MakeRect(0, 0, 4, 4)), -1);
  XferSurface noPixels = *s.Surface();
  noPixels.mBaseAddr = nullptr;
  EXPECT_EQ(ErrorOf(&noPixels, d.Surface(), kCompositeOpCopy, MakeRect(0, 0, 4, 4)), -1);
  // An empty surface holds nothing to address, so it needs no pixels.
  XferSurface empty = noPixels;
  // The base address is still null here. Only the bounds changed, which shows that empty bounds
  // are accepted before the missing pixels could cause a failure.
  empty.mBounds = MakeRect(0, 0, 0, 0);
  EXPECT_EQ(ErrorOf(&empty, d.Surface(), kCompositeOpCopy, MakeRect(0, 0, 4, 4)), 0);
}

TEST(XferEntry, AnyOtherFormatOfDepth32IsReadAsArgb) {
  TestImage s('BGRA' + 1, MakeRect(0, 0, 1, 1));
  TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 1, 1));
  // The bytes are written raw instead of through Set, so the expected A, R, G, B order does not
  // depend on how the test image itself interprets an unfamiliar format.
  uint8_t* p = s.At(0, 0);
  p[0] = 200, p[1] = 10, p[2] = 20, p[3] = 30;  // A, R, G, B
  TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(0, 0, 1, 1), kZeroWeights,
                                0, false, nullptr, kCompositeOpCopy);
  EXPECT_EQ(d.Get(0, 0), (Argb{200, 10, 20, 30}));
}

TEST(XferFrame, OnlyThePartInsideBothSurfacesIsTouched) {
  TestImage d(kPixelFormatArgb32, MakeRect(0, 0, 8, 8));
  TestImage s(kPixelFormatBgra32, MakeRect(4, 4, 20, 20));
  d.Fill({1, 1, 1, 1});
  s.Fill({255, 50, 60, 70});
  // The area reaches far outside both images. Clipping to the destination (0 to 8) and the source
  // (4 to 20) leaves rows and columns 4 to 7. An opaque source at full opacity replaces the pixel
  // under Normal, so the touched pixels show exactly the source colour.
  TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(-100, -100, 100, 100),
                                kZeroWeights, 0, false, nullptr, kCompositeOpNormal);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(d.Get(x, y), (x >= 4 && y >= 4 ? Argb{255, 50, 60, 70} : Argb{1, 1, 1, 1}))
          << x << "," << y;
  EXPECT_TRUE(d.CanariesIntact());
  EXPECT_TRUE(s.CanariesIntact());
}

TEST(XferFrame, SourceAndDestinationPixelsMeetAtTheSamePosition) {
  TestImage d(kPixelFormatBgra32, MakeRect(10, 20, 14, 24));
  TestImage s(kPixelFormatBgra32, MakeRect(8, 18, 16, 26));
  // Each source pixel stores its own row in alpha and its column in red, so a copied pixel tells
  // where it came from. If the walk ignored the different origins, destination (21, 11), which
  // lies one pixel in from its corner, would receive source (19, 9) and read 9, 19 instead of 11,
  // 21.
  for (int y = 8; y < 16; ++y)
    for (int x = 18; x < 26; ++x) s.Set(x, y, {uint8_t(y), uint8_t(x), 0, 0});
  TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(11, 21, 13, 23),
                                kZeroWeights, 0, false, nullptr, kCompositeOpCopy);
  EXPECT_EQ(d.Get(21, 11), (Argb{11, 21, 0, 0}));
  EXPECT_EQ(d.Get(22, 12), (Argb{12, 22, 0, 0}));
  // The destination was never filled, so a pixel outside the area still holds the canary value
  // that TestImage starts with.
  EXPECT_EQ(d.Get(20, 10), (Argb{kCanary, kCanary, kCanary, kCanary}));  // outside the area
  EXPECT_EQ(d.Get(23, 13), (Argb{kCanary, kCanary, kCanary, kCanary}));
}

TEST(XferFrame, InvertedOrMissingAreasWriteNothing) {
  TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 4, 4));
  TestImage s(kPixelFormatBgra32, MakeRect(0, 0, 4, 4));
  d.Fill({1, 2, 3, 4});
  s.Fill({255, 9, 9, 9});
  // In order: an inverted rectangle, one that begins exactly at the right edge, one that ends
  // exactly at the top left corner, and one of zero size. The middle two hold because bottom and
  // right are exclusive: columns 4 to 7 share nothing with columns 0 to 3.
  for (const Rect& area :
       {MakeRect(3, 3, 1, 1), MakeRect(0, 4, 4, 8), MakeRect(-5, -5, 0, 0), MakeRect(2, 2, 2, 2)})
    TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, area, kZeroWeights, 0, false,
                                  nullptr, kCompositeOpCopy);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.Get(x, y), (Argb{1, 2, 3, 4}));
}

// Logs the row and row count of each check and can throw at a chosen row. The call is stored
// before the throw, so the interrupted row is in the log too. The default of -1 matches no row,
// because rows count from 0.
class RecordingInterrupt : public EvalInterruptContext {
 public:
  explicit RecordingInterrupt(int32_t throwAtRow = -1) : mThrowAtRow(throwAtRow) {}
  void Check(int32_t row, int32_t rowCount) override {
    mCalls.push_back({row, rowCount});
    if (row == mThrowAtRow) throw std::runtime_error("interrupted");
  }
  std::vector<std::pair<int32_t, int32_t>> mCalls;

 private:
  int32_t mThrowAtRow;
};

TEST(XferFrame, ChecksForAnInterruptAfterEveryTenthRow) {
  struct Case {
    int16_t rows;
    std::vector<std::pair<int32_t, int32_t>> calls;
  } const cases[] = {{18, {{0, 18}, {10, 18}}},
                     {25, {{0, 25}, {10, 25}, {20, 25}}},
                     {1, {{0, 1}}},
                     {10, {{0, 10}}}};
  for (const Case& c : cases) {
    TestImage s(kPixelFormatBgra32, MakeRect(0, 0, c.rows, 3));
    TestImage d(kPixelFormatBgra32, MakeRect(0, 0, c.rows, 3));
    RecordingInterrupt interrupt;
    TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(0, 0, c.rows, 3),
                                  kZeroWeights, 0, false, &interrupt, kCompositeOpMultiply);
    EXPECT_EQ(interrupt.mCalls, c.calls) << c.rows << " rows";
  }
  // No interrupt check when the area misses the surfaces.
  TestImage s(kPixelFormatBgra32, MakeRect(0, 0, 4, 4));
  RecordingInterrupt interrupt;
  TransferModeCompositeSurfaces(s.Surface(), s.Surface(), 1.0f, MakeRect(10, 10, 20, 20),
                                kZeroWeights, 0, false, &interrupt, kCompositeOpNormal);
  EXPECT_TRUE(interrupt.mCalls.empty());
}

TEST(XferFrame, AnInterruptKeepsTheRowsAlreadyWritten) {
  TestImage s(kPixelFormatArgb32, MakeRect(0, 0, 25, 5));
  TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 25, 5));
  s.Fill({255, 7, 8, 9});
  d.Fill({0, 0, 0, 0});
  // The throw comes from the check for row 10, and that check follows the writing of the row. Rows
  // 0 to 10, eleven in all, therefore hold the source, and row 11 onwards keeps the fill. Nothing
  // is rolled back.
  RecordingInterrupt interrupt(10);
  EXPECT_THROW(TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(0, 0, 25, 5),
                                             kZeroWeights, 0, false, &interrupt, kCompositeOpCopy),
               std::runtime_error);
  for (int y = 0; y < 25; ++y)
    EXPECT_EQ(d.Get(4, y), (y <= 10 ? Argb{255, 7, 8, 9} : Argb{0, 0, 0, 0})) << "row " << y;
}

TEST(XferFrame, OpacityBecomesTheTruncatedByteModulo256) {
  struct Case {
    float opacity;
    uint8_t k;
  } const cases[] = {{1.0f, 255},
                     {0.5f, 127},
                     {0.999f, 254},
                     {0.0f, 0},
                     {1.7f, 177},
                     {-0.4f, 154},
                     {std::numeric_limits<float>::quiet_NaN(), 0},
                     {1e30f, 0}};
  for (const Case& c : cases) {
    // Copy Faded writes Mul255(sA, k): with an opaque source, k itself.
    EXPECT_EQ(CompositeRow(kCompositeOpCopyFaded, {255, 1, 2, 3}, {0, 0, 0, 0}, c.opacity, false,
                           {}, 32, 32)
                  .a,
              c.k)
        << c.opacity;
  }
}

TEST(XferFrame, RowSlackAndSourceAreNeverWritten) {
  for (OSType sf : kFormats)
    for (OSType df : kFormats)
      for (CompositeOp op :
           {kCompositeOpNormal, kCompositeOpHue, kCompositeOpCopy, kCompositeOpCrossFadeAll}) {
        // The third argument adds 12 spare bytes to each row, room where a write running past the
        // last of the 7 pixels would be noticed.
        TestImage s(sf, MakeRect(0, 0, 3, 7), 12);
        TestImage d(df, MakeRect(0, 0, 3, 7), 12);
        s.Fill({128, 9, 99, 199});
        d.Fill({200, 50, 60, 70});
        // This has to be a copy taken before the call. A reference would follow the live buffer
        // and compare it with itself.
        const std::vector<uint8_t> before = s.Bytes();
        TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 0.7f, MakeRect(0, 0, 3, 7),
                                      kZeroWeights, 0, false, nullptr, op);
        EXPECT_TRUE(d.CanariesIntact()) << CompositeOpName(op);
        EXPECT_EQ(s.Bytes(), before) << CompositeOpName(op);
      }
}

TEST(XferFrame, ExtraValueMakesNoDifference) {
  TestImage s(kPixelFormatBgra32, MakeRect(0, 0, 1, 5));
  for (int x = 0; x < 5; ++x) s.Set(x, 0, {uint8_t(40 * x), 200, 100, 50});
  std::vector<uint8_t> first;
  for (int32_t extra : {0, 1, -1, 0x7FFFFFFF}) {
    // The destination is rebuilt for each value, since compositing changes it and a second pass
    // over the same pixels would differ for that reason alone. The first round only records its
    // bytes, and the later rounds are compared with them.
    TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 1, 5));
    d.Fill({128, 40, 80, 120});
    TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 0.6f, MakeRect(0, 0, 1, 5),
                                  kZeroWeights, extra, false, nullptr, kCompositeOpScreen);
    if (first.empty()) first = d.Bytes();
    EXPECT_EQ(d.Bytes(), first) << extra;
  }
}

// Raw byte order of the pairs, where a channel travels by name.
TEST(XferBytes, CrossFormatCopiesReverseThePixel) {
  // At opacity 1 both cross fades end at the source, so they can share the expectation of a plain
  // copy.
  for (CompositeOp op : {kCompositeOpCopy, kCompositeOpCrossFade, kCompositeOpCrossFadeAll}) {
    TestImage s(kPixelFormatArgb32, MakeRect(0, 0, 1, 1));
    TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 1, 1));
    uint8_t* p = s.At(0, 0);
    // As ARGB these bytes mean A 1, R 2, G 3, B 4. A BGRA pixel stores the same channels as B, G,
    // R, A, hence 4, 3, 2, 1. Copying the bytes unchanged would swap alpha with blue and red with
    // green.
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 4;
    TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(0, 0, 1, 1),
                                  kZeroWeights, 0, false, nullptr, op);
    const uint8_t* q = d.At(0, 0);
    EXPECT_EQ((std::vector<int>{q[0], q[1], q[2], q[3]}), (std::vector<int>{4, 3, 2, 1}))
        << CompositeOpName(op);
  }
}

TEST(XferBytes, WeightsPairWithTheSourceBytesAsStored) {
  // Weight 255 at byte 1: red from an ARGB source, green from a BGRA one, same picture.
  const uint8_t weights[4] = {0, 255, 0, 0};
  for (OSType sf : kFormats) {
    TestImage s(sf, MakeRect(0, 0, 1, 1));
    TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 1, 1));
    s.Set(0, 0, {255, 10, 20, 30});
    d.Set(0, 0, {0, 1, 2, 3});
    TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(0, 0, 1, 1), weights, 0,
                                  false, nullptr, kCompositeOpChannelsToMatte);
    EXPECT_EQ(d.Get(0, 0), (Argb{uint8_t(sf == kPixelFormatBgra32 ? 20 : 10), 1, 2, 3}))
        << FormatName(sf);
    // Only the matte byte changed: byte 3 of a BGRA destination.
    EXPECT_EQ(d.At(0, 0)[0], 3);
  }
}

TEST(XferBytes, TintColourFollowsTheSourceByteOrder) {
  // Bytes 153, 255, 0, 0 mean red for an ARGB source; from a BGRA source they read B 153, G 255, R
  // 0.
  const uint8_t colour[4] = {153, 255, 0, 0};
  for (CompositeOp op : {kCompositeOpTint, kCompositeOpTintMix}) {
    TestImage s(kPixelFormatBgra32, MakeRect(0, 0, 1, 1));
    TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 1, 1));
    // An opaque black source at full opacity comes out as the pure tint colour, so the result
    // shows directly which channel each of the four bytes was assigned to.
    s.Set(0, 0, {255, 0, 0, 0});
    d.Set(0, 0, {255, 9, 9, 9});
    TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(0, 0, 1, 1), colour, 0,
                                  false, nullptr, op);
    EXPECT_EQ(d.Get(0, 0), (Argb{255, 0, 255, 153})) << CompositeOpName(op);
  }
}

TEST(XferBytes, NullWeightsReadAsZeros) {
  TestImage s(kPixelFormatArgb32, MakeRect(0, 0, 1, 1));
  TestImage d(kPixelFormatArgb32, MakeRect(0, 0, 1, 1));
  // With all source channels at 255, any weight other than zero would leave something in the
  // matte. A result of 0 therefore shows that null acts as four zeros, and the old alpha of 200 is
  // replaced, not kept.
  s.Set(0, 0, {255, 255, 255, 255});
  d.Set(0, 0, {200, 1, 2, 3});
  TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(0, 0, 1, 1), nullptr, 0,
                                false, nullptr, kCompositeOpChannelsToMatte);
  EXPECT_EQ(d.Get(0, 0), (Argb{0, 1, 2, 3}));
}

// The rows split across the row workers give the bytes of one thread, at 2 and 7 threads and at
// heights that do not divide: every mode family, Dissolve (kept in order) and a frame composited
// over itself; the caller's interrupt is still asked, and from the caller's thread.
TEST(XferRowWorkers, EveryThreadCountGivesTheSameBytes) {
  // Counts the checks and how many of them arrive on a thread other than the one that built the
  // object. The counters are plain integers, which is enough as long as the checks stay on the
  // calling thread, as the test demands.
  struct Checks : EvalInterruptContext {
    void Check(int32_t, int32_t) override {
      ++calls;
      if (std::this_thread::get_id() != caller) ++elsewhere;
    }
    std::thread::id caller = std::this_thread::get_id();
    int calls = 0, elsewhere = 0;
  };
  const CompositeOp ops[] = {kCompositeOpNormal,   kCompositeOpMultiply, kCompositeOpHue,
                             kCompositeOpDissolve, kCompositeOpCopy,     kCompositeOpDifference};
  const int16_t heights[] = {1, 17, 100, 333};
  // Holds the one-thread results in loop order. The thread count of 1 must come first to fill it,
  // and k restarts for each count, so the loops over operation, height and self have to run in the
  // same order every time: 6 * 4 * 2 = 48 entries.
  std::vector<std::vector<uint8_t>> single;
  for (int threads : {1, 2, 7}) {
    pixel::SetRowThreads(threads);
    size_t k = 0;
    for (CompositeOp op : ops)
      for (int16_t h : heights)
        for (bool self : {false, true}) {
          TestImage s(kPixelFormatBgra32, MakeRect(0, 0, h, 37));
          TestImage d(kPixelFormatArgb32, MakeRect(0, 0, h, 37));
          // The restart from a fixed value gives each run identical input, without which results
          // from different thread counts could not be compared. The unsigned arithmetic wraps by
          // definition. The last 16 bytes of each buffer are left as TestImage made them.
          uint32_t v = 12345;
          for (uint8_t* img : {s.Bytes().data(), d.Bytes().data()})
            for (size_t i = 0; i < s.Bytes().size() - 16; ++i)
              img[i] = uint8_t((v = v * 1103515245u + 12345u) >> 16);
          Checks checks;
          // Dissolve consumes draws from the shared generator, so each run must start from the
          // same seed. Identical output then also means that the draws were assigned to the same
          // pixels whatever the thread count.
          SeedProgramRandom(7);
          // In the self case source and destination are the same memory, so a row must be read
          // before its own result overwrites it.
          XferSurface* src = self ? d.Surface() : s.Surface();
          TransferModeCompositeSurfaces(src, d.Surface(), 0.6f, MakeRect(0, 0, h, 37), kZeroWeights,
                                        0, false, &checks, op);
          EXPECT_GT(checks.calls, 0);
          EXPECT_EQ(checks.elsewhere, 0);
          if (threads == 1) {
            single.push_back(d.Bytes());
          } else {
            EXPECT_EQ(d.Bytes(), single[k]) << "op " << op << ", " << h << " rows, " << threads
                                            << " threads" << (self ? ", over itself" : "");
          }
          ++k;
        }
  }
  // The thread count is a global setting, so it is put back to one thread for whatever runs next.
  pixel::SetRowThreads(1);
}

TEST(XferDissolve, TheGeneratorFollowsItsConstants) {
  SeedProgramRandom(1);
  // These values tie the sequence to its seed. The scatter expectations further down are worked
  // out from the same five draws, so a change to the generator breaks them as well.
  for (int32_t expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(ProgramRandom(), expected);
}

TEST(XferDissolve, ScattersWholePixelsByTheDraws) {
  // Seeded with 1 the draws give r = 0, 143, 49, 206, 149; a = 100 fires where r < 100.
  for (OSType sf : kFormats)
    for (OSType df : kFormats)
      for (bool reference : {false, true}) {
        // Runs the same scatter with the reference rows forced and without, because both must
        // spend the draws identically. The switch is global and is cleared after the loops.
        SetXferReferenceRowsOnly(reference);
        TestImage s(sf, MakeRect(0, 0, 1, 5));
        TestImage d(df, MakeRect(0, 0, 1, 5));
        s.Fill({100, 200, 100, 50});
        d.Fill({128, 1, 2, 3});
        SeedProgramRandom(1);
        TransferModeCompositeSurfaces(s.Surface(), d.Surface(), 1.0f, MakeRect(0, 0, 1, 5),
                                      kZeroWeights, 0, false, nullptr, kCompositeOpDissolve);
        // Where a pixel fires, its colour is the source's, not a blend, and only alpha is
        // combined: 128 * 155 / 255 is 77.8, rounded to 78, and 100 + 78 = 178. Of the draws, 0
        // and 49 lie below 100, so columns 0 and 2 fire.
        const Argb fired = {178, 200, 100, 50};  // 100 + Mul255(128, 155)
        const Argb kept = {128, 1, 2, 3};
        const Argb expected[5] = {fired, kept, fired, kept, kept};
        for (int x = 0; x < 5; ++x) EXPECT_EQ(d.Get(x, 0), expected[x]) << x;
      }
  SetXferReferenceRowsOnly(false);
}

TEST(XferDissolve, DrawsOncePerPixelWhateverTheOpacity) {
  for (float opacity : {0.0f, 1.0f}) {
    TestImage s(kPixelFormatBgra32, MakeRect(0, 0, 3, 4));
    TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 3, 4));
    s.Fill({255, 200, 100, 50});
    d.Fill({128, 1, 2, 3});
    SeedProgramRandom(7);
    TransferModeCompositeSurfaces(s.Surface(), d.Surface(), opacity, MakeRect(0, 0, 3, 4),
                                  kZeroWeights, 0, false, nullptr, kCompositeOpDissolve);
    // The image has 3 * 4 = 12 pixels, so this must be the 13th draw after the seed. The lines
    // below replay 12 draws and compare the one after. If opacity 0 skipped the drawing, next
    // would be the first draw instead, and later users of the generator would see a shifted
    // sequence.
    const int32_t next = ProgramRandom();
    SeedProgramRandom(7);
    for (int i = 0; i < 12; ++i) ProgramRandom();
    EXPECT_EQ(next, ProgramRandom());
    EXPECT_EQ(d.Get(1, 1), (opacity == 0.0f ? Argb{128, 1, 2, 3} : Argb{255, 200, 100, 50}));
  }
}

TEST(XferDissolve, FiresWithTheStoredSourceAlphaOverTheDestination) {
  SeedProgramRandom(1);  // the first draw gives r = 0
  EXPECT_EQ(CompositeRow(kCompositeOpDissolve, {128, 9, 8, 7}, {128, 1, 2, 3}, 1.0f, false, {}, 32,
                         32, 1),
            (Argb{192, 9, 8, 7}));
}

// For every destination alpha, stencil plus silhouette of one source gives the old alpha back.
TEST(XferProperty, StencilPlusSilhouetteIsTheOldAlpha) {
  TestImage d(kPixelFormatBgra32, MakeRect(0, 0, 1, 256));
  const Argb sources[] = {
      {128, 0, 0, 0}, {255, 255, 0, 0}, {77, 10, 200, 130}, {0, 255, 255, 255}, {255, 1, 2, 3}};
  for (const Argb& src : sources)
    for (float opacity : {1.0f, 0.5f, 0.0f, 0.3f})
      for (bool invert : {false, true})
        for (auto pair : {std::make_pair(kCompositeOpStencilAlpha, kCompositeOpSilhouetteAlpha),
                          std::make_pair(kCompositeOpStencilLuma, kCompositeOpSilhouetteLuma)}) {
          TestImage s(kPixelFormatArgb32, MakeRect(0, 0, 1, 256));
          TestImage stencil(kPixelFormatBgra32, MakeRect(0, 0, 1, 256));
          TestImage silhouette(kPixelFormatBgra32, MakeRect(0, 0, 1, 256));
          s.Fill(src);
          // The column number serves as the destination alpha, so a single row covers all 256
          // values. Both images start out equal, and their colour is fixed so that a change to it
          // can be noticed.
          for (int a = 0; a < 256; ++a)
            stencil.Set(a, 0, {uint8_t(a), 5, 6, 7}), silhouette.Set(a, 0, {uint8_t(a), 5, 6, 7});
          const Rect area = MakeRect(0, 0, 1, 256);
          TransferModeCompositeSurfaces(s.Surface(), stencil.Surface(), opacity, area, kZeroWeights,
                                        0, invert, nullptr, pair.first);
          TransferModeCompositeSurfaces(s.Surface(), silhouette.Surface(), opacity, area,
                                        kZeroWeights, 0, invert, nullptr, pair.second);
          for (int a = 0; a < 256; ++a) {
            // The two shares must add up without losing a unit to rounding. For a = 128 and a
            // factor of 127 they are 63.75 and 64.25: rounding to nearest gives 64 + 64 = 128,
            // while truncating would give 63 + 64 = 127. ASSERT ends the test at the first
            // mismatch instead of reporting thousands.
            ASSERT_EQ(stencil.Get(a, 0).a + silhouette.Get(a, 0).a, a)
                << CompositeOpName(pair.first) << " " << src << " opacity " << opacity << " invert "
                << invert;
            ASSERT_EQ(stencil.Get(a, 0).r, 5);
          }
        }
}

// Tint-and-mix at opacity 0 is the plain mix, bit for bit, whatever the colour.
TEST(XferProperty, TintMixAtOpacityZeroIsMixKeepAlpha) {
  uint32_t state = 12345;
  // Draws from a local state, so the pixels are the same on every run and do not depend on how
  // often the shared generator was used before. The shift drops the low bits of a draw and the
  // cast keeps one byte.
  auto next = [&state] { return uint8_t(NextProgramRandom(state) >> 7); };
  for (OSType sf : kFormats)
    for (OSType df : kFormats) {
      TestImage s(sf, MakeRect(0, 0, 16, 16));
      TestImage a(df, MakeRect(0, 0, 16, 16)), b(df, MakeRect(0, 0, 16, 16));
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          // Every fourth column is fully transparent and every fourth fully opaque, since those
          // are the alphas where a mix may take a separate path. The remaining half gets random
          // alphas.
          const uint8_t alpha = (x % 4 == 0) ? 0 : (x % 4 == 1) ? 255 : next();
          s.Set(x, y, {alpha, next(), next(), next()});
          const Argb dp = {next(), next(), next(), next()};
          // Both destinations receive the same random pixel, so a difference afterwards can only
          // come from the operation.
          a.Set(x, y, dp), b.Set(x, y, dp);
        }
      const uint8_t colour[4] = {next(), next(), next(), next()};
      const Rect area = MakeRect(0, 0, 16, 16);
      TransferModeCompositeSurfaces(s.Surface(), a.Surface(), 0.0f, area, colour, 0, false, nullptr,
                                    kCompositeOpTintMix);
      TransferModeCompositeSurfaces(s.Surface(), b.Surface(), 0.0f, area, colour, 0, false, nullptr,
                                    kCompositeOpMixKeepAlpha);
      EXPECT_EQ(a.Bytes(), b.Bytes()) << FormatName(sf) << ">" << FormatName(df);
    }
}

// The four pairs compute the same channels, also for a matte written into a BGRA or ARGB
// destination.
TEST(XferProperty, FourPairsAgreeChannelByChannel) {
  uint32_t state = 99;
  auto next = [&state] { return uint8_t(NextProgramRandom(state) >> 7); };
  for (CompositeOp op = 1; op <= 224; ++op) {
    // Dissolve is left out because its result depends on the next draw of the generator, so
    // repeated calls with equal input need not agree.
    if (!IsCompositeOp(op) || op == kCompositeOpDissolve) continue;
    const Argb s = {next(), next(), next(), next()}, d = {next(), next(), next(), next()};
    // The weights are given by channel name here, though the operation pairs them with stored
    // bytes. For the pairs to agree, they have to reach the call arranged in the byte order of the
    // source format.
    const Argb w = {next(), next(), next(), 0};
    const float opacity = float(next()) / 255.0f;
    // The baseline passes 32 for both formats, a value that is read as ARGB, and the four named
    // pairs are then held against it.
    const Argb first = CompositeRow(op, s, d, opacity, false, w, 32, 32);
    for (OSType sf : kFormats)
      for (OSType df : kFormats)
        EXPECT_EQ(CompositeRow(op, s, d, opacity, false, w, sf, df), first)
            << CompositeOpName(op) << " " << FormatName(sf) << ">" << FormatName(df);
  }
}

// What the operations leave out: the copies, mixes and channel displays ignore the opacity, the
// operations 209 to 217 the invert flag, and the mattes the opacity.
TEST(XferProperty, OperationsIgnoreWhatTheyDoNotRead) {
  uint32_t state = 4242;
  auto next = [&state] { return uint8_t(NextProgramRandom(state) >> 7); };
  struct Ignored {
    CompositeOp op;
    // True means that the operation must give the same result whatever this input is. False only
    // leaves the input unchecked here.
    bool opacity, invert;
  } const cases[] = {
      {kCompositeOpCopy, true, false},
      {kCompositeOpMixKeepAlpha, true, false},
      {kCompositeOpRedMixAsGrey, true, false},
      {kCompositeOpGreenMixAsGrey, true, false},
      {kCompositeOpBlueMixAsGrey, true, false},
      {kCompositeOpTint, false, true},
      {kCompositeOpAlphaAsGrey, true, true},
      {kCompositeOpInverseAlphaAsGrey, true, true},
      {kCompositeOpRedAsGrey, true, true},
      {kCompositeOpGreenAsGrey, true, true},
      {kCompositeOpBlueAsGrey, true, true},
      {kCompositeOpCrossFade, false, true},
      {kCompositeOpClearAlpha, true, true},
      {kCompositeOpInvertAlpha, true, true},
      {kCompositeOpChannelsToMatte, true, false},
      {kCompositeOpAddMatte, true, false},
      {kCompositeOpSubtractMatte, true, false},
      {kCompositeOpSubtractFromMatte, true, false},
      {kCompositeOpDifferenceMatte, true, false},
      {kCompositeOpMultiplyMatte, true, false},
  };
  for (const Ignored& c : cases)
    for (int i = 0; i < 8; ++i) {
      // The first two rounds force a transparent and an opaque source, so that shortcuts for these
      // alphas are covered. The other six use random alphas.
      const uint8_t sa = i == 0 ? 0 : i == 1 ? 255 : next();
      const Argb s = {sa, next(), next(), next()}, d = {next(), next(), next(), next()};
      const Argb w = {next(), next(), next(), next()};
      const float opacity = OpacityFor(next());
      // The baseline uses a random opacity with invert off. Each check then changes a single input
      // and keeps the rest, so a failure names the input that was read after all.
      const Argb want =
          CompositeRow(c.op, s, d, opacity, false, w, kPixelFormatBgra32, kPixelFormatArgb32);
      if (c.opacity) {
        for (float other : {0.0f, 0.5f, 1.0f})
          EXPECT_EQ(
              CompositeRow(c.op, s, d, other, false, w, kPixelFormatBgra32, kPixelFormatArgb32),
              want)
              << CompositeOpName(c.op) << " at opacity " << other << ", " << s << " over " << d;
      }
      if (c.invert) {
        EXPECT_EQ(
            CompositeRow(c.op, s, d, opacity, true, w, kPixelFormatBgra32, kPixelFormatArgb32),
            want)
            << CompositeOpName(c.op) << " inverted, " << s << " over " << d;
      }
    }
}

// No mix wraps: two channels of 255 mix to 255 at every weight, and the opaque fade keeps an
// opaque destination opaque at every opacity.
TEST(XferProperty, MixesOfFullChannelsStayFull) {
  for (int k = 0; k <= 255; ++k) {
    // The two shares of 255 have to add up to exactly 255 at every k. One unit too many would be
    // 256, which wraps to 0 in a byte and turns a white pixel black. The result carries the source
    // alpha k, except at k = 0.
    const Argb mixed = CompositeRow(kCompositeOpMixKeepAlpha, {uint8_t(k), 255, 255, 255},
                                    Argb{255, 255, 255, 255}, 1.0f, false, {}, kPixelFormatArgb32,
                                    kPixelFormatBgra32);
    // (A transparent source leaves the destination, its alpha included.)
    EXPECT_EQ(mixed, (Argb{uint8_t(k == 0 ? 255 : k), 255, 255, 255})) << "source alpha " << k;
    const Argb faded =
        CompositeRow(kCompositeOpOpaqueFade, {uint8_t(255 - k), 255, 9, 0}, {255, 255, 200, 0},
                     OpacityFor(k), false, {}, kPixelFormatArgb32, kPixelFormatBgra32);
    EXPECT_EQ(faded.a, 255) << "opacity " << k;
    EXPECT_EQ(faded.r, 255) << "opacity " << k;
  }
}

}  // namespace
