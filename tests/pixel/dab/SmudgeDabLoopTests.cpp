// The smudge loops: colour picked up from the stroke's start frame at the brush's movement, carried
// in the stroke buffer, laid into the working copy on every row and into the frame on the field's
// rows, in both sample layouts.
#include <string>

#include "platform/classlib/LException.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

constexpr PixelBGRA8 kBase = {50, 60, 70, 255};

// An 8 x 8 frame whose working copy is its base (as the stroke engine sets a field's smudge up),
// an empty stroke buffer, a 4 x 4 tip of full coverage at (2, 2), and a sample of the frame as the
// stroke began whose pixel (x, y) is (10 x, 10 y, 200, 255). The brush moved one pixel right since
// the last dab: frame pixel x picks up sample pixel x - 1. Field mode 1 paints the odd rows.
struct Smudge : DabScene {
  explicit Smudge(bool bgra = true)
      : DabScene(MakeRect(0, 0, 8, 8), MakeRect(0, 0, 4, 4)), sample(MakeRect(0, 0, 8, 8), 4) {
    dest.Fill(kBase);
    base.Fill(kBase);
    tip.FillBytes(255);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) Put(x, y, {uint8_t(10 * x), uint8_t(10 * y), 200, 255}, bgra);
    record.samplePort = sample.Surface();
    record.samplePort.mPixelFormat = bgra ? kDabPixelFormatBgra : 32;
    record.workPort = base.Surface();
    record.dabMatrix = Translation(2, 2);
    record.sampleMatrix = Translation(1, 0);
    record.fieldMode = 1;
  }
  // A sample pixel given in B, G, R, A, stored in the sample's layout.
  void Put(int x, int y, PixelBGRA8 p, bool bgra) {
    sample.Set(x, y, bgra ? p : PixelBGRA8{p.a, p.r, p.g, p.b});
  }
  TestSurface sample;
};

TEST(SmudgeDabLoop, FirstDabLaysTheShiftedSampleIntoTheCopyAndTheFieldRowsOfTheFrame) {
  for (bool bgra : {true, false}) {
    Smudge s(bgra);
    SmudgeDabDispatch(s.record);
    const PixelBGRA8 picked = {20, 40, 200, 255};  // sample (2, 4) under frame (3, 4)
    EXPECT_EQ(s.buffer.Get(3, 4), picked) << "bgra " << bgra;
    EXPECT_EQ(s.base.Get(3, 4), picked) << "the working copy takes every row";
    EXPECT_EQ(s.dest.Get(3, 4), kBase) << "row 4 is not in the odd field";
    EXPECT_EQ(s.dest.Get(3, 3), (PixelBGRA8{20, 30, 200, 255})) << "row 3 is";
    EXPECT_EQ(s.dest.Get(0, 0), kBase) << "outside the dab";
    EXPECT_TRUE(s.dest.CanariesIntact() && s.base.CanariesIntact() && s.buffer.CanariesIntact());
  }
  // The even field: the other rows.
  Smudge even;
  even.record.fieldMode = 2;
  SmudgeDabDispatch(even.record);
  EXPECT_EQ(even.dest.Get(3, 4), (PixelBGRA8{20, 40, 200, 255}));
  EXPECT_EQ(even.dest.Get(3, 3), kBase);
}

TEST(SmudgeDabLoop, ChangedRectIsTheGrownDabAndIsBackedUpBeforeAnyPixel) {
  Smudge s;
  RecordingUndo undo;
  s.record.undoAction = &undo;
  SmudgeDabDispatch(s.record);
  EXPECT_EQ(s.record.changedRect, MakeRect(1, 1, 7, 7));
  ASSERT_EQ(undo.mRects.size(), 1u);
  EXPECT_EQ(undo.mRects[0], MakeRect(1, 1, 7, 7));

  // A dab wholly off the frame walks nothing, yet asks for its (empty) backup.
  Smudge off;
  off.record.undoAction = &undo;
  off.record.dabMatrix = Translation(40, 2);
  const std::vector<uint8_t> before = off.base.Bytes();
  SmudgeDabDispatch(off.record);
  EXPECT_GE(off.record.changedRect.left, off.record.changedRect.right);
  EXPECT_EQ(undo.mRects.size(), 2u);
  EXPECT_TRUE(off.base.Bytes() == before);
}

TEST(SmudgeDabLoop, PixelsWhoseSampleLiesOutsideAreLeftAlone) {
  Smudge s;
  s.record.dabMatrix = Translation(0, 2);  // the dab's column 0 picks up sample column -1
  s.buffer.Set(0, 3, {1, 2, 3, 40});
  SmudgeDabDispatch(s.record);
  EXPECT_EQ(s.buffer.Get(0, 3), (PixelBGRA8{1, 2, 3, 40}));
  EXPECT_EQ(s.base.Get(0, 3), kBase);
  EXPECT_EQ(s.dest.Get(0, 3), kBase);
  EXPECT_EQ(s.dest.Get(1, 3), (PixelBGRA8{0, 30, 200, 255})) << "sample column 0";
}

// One pixel's pick-up and store, in RGB at full weight unless the case says otherwise: the buffer
// pixel before, the tip's coverage there and the opacity; the buffer pixel and the copy's after.
struct PickUpCase {
  const char* what;
  PixelBGRA8 carried;
  uint8_t cover;
  double opacity;
  PixelBGRA8 buffer, work;
};

// The sample under frame (3, 3) is (20, 30, 200, 255), the base (50, 60, 70, 255).
const PickUpCase kPickUps[] = {
    {"empty buffer, full cover", {0, 0, 0, 0}, 255, 1.0, {20, 30, 200, 255}, {20, 30, 200, 255}},
    // Nothing picked up, but what the buffer carries is laid down again by its alpha.
    {"no cover", {100, 100, 100, 200}, 0, 1.0, {100, 100, 100, 200}, {89, 91, 93, 255}},
    // A part-carried pixel moves toward the sample twice: red 100 -> 150 -> 175 at 128.
    {"half carried, half cover",
     {100, 100, 100, 128},
     128,
     1.0,
     {40, 47, 175, 192},
     {42, 50, 149, 255}},
    {"opaque carried, half cover",
     {100, 100, 100, 255},
     128,
     1.0,
     {60, 65, 150, 255},
     {60, 65, 150, 255}},
    // Opacity 0: the carried alpha does not grow, and over an empty buffer nothing is laid down.
    {"opacity 0", {0, 0, 0, 0}, 255, 0.0, {20, 30, 200, 0}, kBase},
};

TEST(SmudgeDabLoop, PickUpMixesTheSampleIntoTheCarriedColour) {
  for (const PickUpCase& c : kPickUps) {
    Smudge s;
    s.tip.FillBytes(c.cover);
    s.buffer.Fill(c.carried);
    s.record.opacity = c.opacity;
    SmudgeDabDispatch(s.record);
    EXPECT_EQ(s.buffer.Get(3, 3), c.buffer) << c.what;
    EXPECT_EQ(s.base.Get(3, 3), c.work) << c.what;
    EXPECT_EQ(s.dest.Get(3, 3), c.work) << c.what;
  }
}

TEST(SmudgeDabLoop, TheModeBlendsTheCarriedColourAndTheBufferKeepsItUnblended) {
  Smudge s;
  s.record.blendMode = kBrushMultiply;
  s.base.Fill({200, 200, 200, 255});
  s.sample.Fill({100, 128, 255, 255});
  SmudgeDabDispatch(s.record);
  EXPECT_EQ(s.base.Get(3, 3), (PixelBGRA8{78, 100, 200, 255}));
  EXPECT_EQ(s.buffer.Get(3, 3), (PixelBGRA8{100, 128, 255, 255}));
}

TEST(SmudgeDabLoop, HueRoundsAsTheSmudgeLoopsDo) {
  // Red 68, green 32, blue 130 picked up over itself: the clone-style rounding would keep green 32.
  const PixelBGRA8 colour = {130, 32, 68, 255};
  for (bool bgra : {true, false}) {
    Smudge s(bgra);
    s.record.blendMode = kBrushHue;
    s.base.Fill(colour);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) s.Put(x, y, colour, bgra);
    SmudgeDabDispatch(s.record);
    EXPECT_EQ(s.base.Get(3, 3), (PixelBGRA8{130, 31, 68, 255})) << "bgra " << bgra;
    EXPECT_EQ(s.buffer.Get(3, 3), colour) << "the buffer keeps the unblended pick-up";
  }
}

TEST(SmudgeDabLoop, AnArgbSampleIsReadReversed) {
  Smudge s(false);
  s.sample.Set(2, 3, {10, 20, 30, 40});  // stored bytes a, r, g, b = 10, 20, 30, 40
  s.record.protectMask = 0;              // RGBA: the frame's alpha follows the sample's
  SmudgeDabDispatch(s.record);
  const PixelBGRA8 n = s.buffer.Get(3, 3);
  EXPECT_EQ(n, (PixelBGRA8{40, 30, 20, 255})) << "alpha is the opacity byte";
  EXPECT_EQ(s.base.Get(3, 3), (PixelBGRA8{40, 30, 20, 10})) << "alpha from the sample";
}

// The alpha of the result by channel and "Paint Alpha", at a weight of 128 (a half-transparent
// carried pixel under no cover), over a base of alpha 255 and a sample of alpha 100.
struct AlphaCase {
  const char* what;
  uint32_t protectMask;
  bool paintsAlpha, over;
  BrushBlendMode mode;
  uint8_t alpha;
};

const AlphaCase kAlphas[] = {
    // <255 x 127> + <100 x 128> = 127 + 50, whatever the mode.
    {"alpha channel", 0xFFFFFF00u, false, false, kBrushNormal, 177},
    {"alpha channel, Screen", 0xFFFFFF00u, false, false, kBrushScreen, 177},
    {"RGBA from the sample", 0, false, false, kBrushNormal, 177},
    // The store's own alpha from the brush's cleared alpha byte: <255 x 128> + <255 x 127>.
    {"RGBA, paint alpha", 0, true, false, kBrushNormal, 255},
    {"RGB keeps the copy's alpha", 0x000000FFu, false, false, kBrushNormal, 255},
    {"over: from the sample", 0x000000FFu, false, true, kBrushNormal, 177},
};

TEST(SmudgeDabLoop, ResultAlphaFollowsTheChannel) {
  for (const AlphaCase& c : kAlphas) {
    Smudge s;
    s.tip.FillBytes(0);
    s.buffer.Fill({90, 90, 90, 128});
    s.sample.Fill({1, 2, 3, 100});
    s.record.protectMask = c.protectMask;
    s.record.paintsAlpha = c.paintsAlpha;
    s.record.alphaCompositing = c.over;
    s.record.blendMode = c.mode;
    SmudgeDabDispatch(s.record);
    EXPECT_EQ(s.base.Get(3, 3).a, c.alpha) << c.what;
  }
}

TEST(SmudgeDabLoop, MaskAndSampleAlphaScaleTheWeight) {
  Smudge masked;
  masked.UseMask();
  masked.mask.FillBytes(255);
  SmudgeDabDispatch(masked.record);
  EXPECT_EQ(masked.base.Get(3, 3), kBase) << "a fully protected pixel keeps the copy";
  EXPECT_EQ(masked.buffer.Get(3, 3), (PixelBGRA8{20, 30, 200, 255})) << "but picks up";

  Smudge weighed;
  weighed.record.sampleFlag = true;
  weighed.sample.Fill({0, 0, 0, 0});
  SmudgeDabDispatch(weighed.record);
  EXPECT_EQ(weighed.base.Get(3, 3), kBase);
}

TEST(SmudgeDabLoop, RefusalsComeBeforeAnyPixelOrBackup) {
  struct Refusal {
    const char* what;
    void (*spoil)(Smudge&);
    ExceptionCode code;
    const char* words;
  };
  const Refusal refusals[] = {
      {"mode 8", [](Smudge& s) { s.record.blendMode = 8; }, kBadBrushBlendModeError,
       "blend mode 8"},
      {"mode 21", [](Smudge& s) { s.record.blendMode = 21; }, kBadBrushBlendModeError,
       "blend mode 21"},
      {"no sample", [](Smudge& s) { s.record.samplePort = {}; }, kNilPointerError, "sample port"},
      {"no working copy", [](Smudge& s) { s.record.workPort = {}; }, kNilPointerError,
       "working port"},
      {"no buffer", [](Smudge& s) { s.record.bufferPort = {}; }, kNilPointerError, "buffer"},
      {"singular tip", [](Smudge& s) { s.record.dabMatrix = Matrix3x3d{}; }, -2, ""},
      {"singular sample matrix", [](Smudge& s) { s.record.sampleMatrix = Matrix3x3d{}; }, -2, ""},
      {"composition without a clip",
       [](Smudge& s) {
         s.record.inComposition = s.record.proxyBounds = true;
         s.record.viewClip = nullptr;
       },
       kNilPointerError, "without a clip"},
  };
  for (const Refusal& r : refusals) {
    Smudge s;
    RecordingUndo undo;
    s.record.undoAction = &undo;
    r.spoil(s);
    const std::vector<uint8_t> dest = s.dest.Bytes(), work = s.base.Bytes();
    try {
      SmudgeDabDispatch(s.record);
      ADD_FAILURE() << r.what << " ran";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), r.code) << r.what;
      EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos)
          << r.what << ": " << e.what();
    }
    EXPECT_TRUE(undo.mRects.empty()) << r.what;
    EXPECT_TRUE(s.dest.Bytes() == dest && s.base.Bytes() == work) << r.what;
  }
}

// Two dabs of a stroke dragging right: the colour the first picked up is carried, so the second
// lays a mix of its own pick-up and the first's down.
TEST(SmudgeDabLoop, TheBufferCarriesColourFromDabToDab) {
  Smudge s;
  s.tip.FillBytes(128);
  s.record.sampleMatrix = Translation(0, 0);
  SmudgeDabDispatch(s.record);
  const PixelBGRA8 first = s.buffer.Get(4, 3);
  s.record.dabMatrix = Translation(3, 2);
  s.record.sampleMatrix = Translation(1, 0);
  SmudgeDabDispatch(s.record);
  const PixelBGRA8 second = s.buffer.Get(4, 3);
  EXPECT_GT(second.a, first.a) << "the carried alpha only grows";
  EXPECT_LT(second.b, first.b) << "blue moves toward sample column 3's 30 from column 4's 40";
  EXPECT_EQ(s.dest.Get(4, 3), s.base.Get(4, 3));
}

}  // namespace
}  // namespace dab
