// Dirt removal: the dirt test, the repairs of both methods on small frames with their values
// worked out by hand, and the command over a clip's range with its one undo step and the
// selection.
#include <gtest/gtest.h>

#include <random>

#include "base/undo/UndoCommander.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/filters/DirtRemoval.h"
#include "imageops/masks/MaskOps.h"
#include "tests/imageops/ImageOpsTestSupport.h"

using namespace imageops;

namespace {

struct UndoDocument : LCommander, CUndoCommander {
  UndoDocument() : CUndoCommander(this) {
    attachment = new CUndoStackAttachment();
    AddAttachment(attachment);
  }
  CUndoStackAttachment* attachment;
};

struct RGB {
  UInt8 r, g, b;
};
struct Spot {
  int x, y;
  RGB colour;
};

// The repairs work on ports, which need image memory to be made: run alone, a case has only what
// it sets up itself.
class DirtRemoval : public ::testing::Test {
 protected:
  void SetUp() override {
    PurgePorts(kPurgeAllBytes);
    SetGWorldBudgetForTesting(64u << 20);
  }
  void TearDown() override { PurgePorts(kPurgeAllBytes); }
};

constexpr RGB kGrey{100, 100, 100};
constexpr RGB kWhite{255, 255, 255};
const DirtColour kWhiteDirt{255, 255, 255};

// 'BGRA' bytes of a width x height frame of one colour with spots; alpha is its own pattern so
// that a write to it shows.
std::vector<UInt8> FrameBytes(int width, int height, RGB fill, const std::vector<Spot>& spots) {
  std::vector<UInt8> b(size_t(width) * height * 4);
  for (int i = 0; i < width * height; ++i) {
    b[size_t(i) * 4] = fill.b, b[size_t(i) * 4 + 1] = fill.g, b[size_t(i) * 4 + 2] = fill.r;
    b[size_t(i) * 4 + 3] = UInt8(17 + 29 * i);
  }
  for (const Spot& s : spots) {
    UInt8* p = &b[(size_t(s.y) * width + s.x) * 4];
    p[0] = s.colour.b, p[1] = s.colour.g, p[2] = s.colour.r;
  }
  return b;
}

GrPortPtr PortWith(int width, int height, const std::vector<UInt8>& bytes) {
  GrPortPtr p = NewPort(SInt16(width), SInt16(height), kPixelFormatBGRA);
  SetBytes(p, bytes);
  return p;
}

TEST_F(DirtRemoval, ADirtPixelHasEachComponentWithinTheToleranceOfTheColour) {
  const struct {
    DirtColour colour;
    SInt32 tolerance;
    RGB pixel;
    bool dirt;
  } cases[] = {
      {kWhiteDirt, 10, {250, 247, 255}, true},
      {kWhiteDirt, 10, {250, 240, 255}, false},  // green below 245
      {kWhiteDirt, 10, {245, 245, 245}, true},   // the bounds themselves
      {kWhiteDirt, 10, {244, 255, 255}, false},
      {{5, 100, 250}, 10, {0, 90, 255}, true},  // bounds held to 0 and 255
      {{5, 100, 250}, 10, {0, 111, 255}, false},
      {{5, 100, 250}, 10, {16, 100, 250}, false},
      {{40, 50, 60}, 0, {40, 50, 60}, true},
      {{40, 50, 60}, 0, {40, 50, 61}, false},  // blue is byte 0
  };
  for (const auto& c : cases) {
    const UInt8 pixel[4] = {c.pixel.b, c.pixel.g, c.pixel.r, 0};
    EXPECT_EQ(IsDirt(pixel, MakeDirtBox(c.colour, c.tolerance)), c.dirt)
        << int(c.pixel.r) << " " << int(c.pixel.g) << " " << int(c.pixel.b);
  }
}

// Each case: a frame, the method, and the pixels that change (all others, alpha included, keep).
TEST_F(DirtRemoval, EachMethodRepairsDirtFromTheCleanPixelsOfItsWindow) {
  const std::vector<Spot> kBlock = {{1, 1, kWhite}, {2, 1, kWhite}, {3, 1, kWhite},
                                    {1, 2, kWhite}, {2, 2, kWhite}, {3, 2, kWhite},
                                    {1, 3, kWhite}, {2, 3, kWhite}, {3, 3, kWhite}};
  // Around the centre of a 3 x 3 frame: all white but two clean pixels.
  const auto twoClean = [](RGB a, RGB b) {
    std::vector<Spot> s;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) s.push_back({x, y, kWhite});
    s[0].colour = a, s[8].colour = b;
    return s;
  };
  const struct {
    const char* name;
    int width, height;
    std::vector<Spot> spots;
    SInt32 radius;
    bool previous;
    std::vector<Spot> changed;
  } cases[] = {
      {"a speck among grey", 3, 3, {{1, 1, kWhite}}, 1, false, {{1, 1, kGrey}}},
      {"a speck among grey, previous", 3, 3, {{1, 1, kWhite}}, 1, true, {{1, 1, kGrey}}},
      {"a nearly white speck", 3, 3, {{1, 1, {250, 247, 255}}}, 1, false, {{1, 1, kGrey}}},
      {"a speck too far from white", 3, 3, {{1, 1, {250, 240, 255}}}, 1, false, {}},
      // The block's centre sees no clean pixel and keeps its own value; each edge pixel takes
      // the mean of the grey row or column beside it.
      {"a 3 x 3 block",
       5,
       5,
       kBlock,
       1,
       false,
       {{1, 1, kGrey},
        {2, 1, kGrey},
        {3, 1, kGrey},
        {1, 2, kGrey},
        {3, 2, kGrey},
        {1, 3, kGrey},
        {2, 3, kGrey},
        {3, 3, kGrey}}},
      {"a 3 x 3 block, previous",
       5,
       5,
       kBlock,
       1,
       true,
       {{1, 1, kGrey},
        {2, 1, kGrey},
        {3, 1, kGrey},
        {1, 2, kGrey},
        {3, 2, kGrey},
        {1, 3, kGrey},
        {2, 3, kGrey},
        {3, 3, kGrey}}},
      {"two clean pixels",
       3,
       3,
       twoClean({10, 20, 30}, {20, 40, 60}),
       1,
       false,
       {{1, 1, {15, 30, 45}}}},
      {"two clean pixels, truncated",
       3,
       3,
       twoClean({10, 11, 12}, {11, 12, 13}),
       1,
       false,
       {{1, 1, {10, 11, 12}}}},
      {"two clean pixels, previous",
       3,
       3,
       twoClean({10, 11, 12}, {11, 12, 13}),
       1,
       true,
       {{1, 1, {10, 11, 12}}}},
      // Radius 2: the two outer rows and columns are never examined.
      {"the border of radius 2",
       6,
       6,
       {{1, 1, kWhite}, {0, 3, kWhite}, {4, 4, kWhite}, {2, 2, kWhite}, {3, 3, kWhite}},
       2,
       false,
       {{2, 2, kGrey}, {3, 3, kGrey}}},
      {"radius 0 examines nothing worth writing", 3, 3, {{1, 1, kWhite}}, 0, false, {}},
      {"a frame narrower than its window", 2, 5, {{1, 2, kWhite}}, 1, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<UInt8> before = FrameBytes(c.width, c.height, kGrey, c.spots);
    std::vector<Spot> after = c.spots;
    after.insert(after.end(), c.changed.begin(), c.changed.end());
    const std::vector<UInt8> want = FrameBytes(c.width, c.height, kGrey, after);
    const GrPortPtr test = PortWith(c.width, c.height, before);
    const GrPortPtr frame = PortWith(c.width, c.height, before);
    // Previous against a clean previous frame: every dirt pixel is new.
    const GrPortPtr second =
        c.previous ? PortWith(c.width, c.height, FrameBytes(c.width, c.height, kGrey, {})) : test;
    if (c.previous)
      RepairDirtPrevious32(test, second, frame, c.radius, 10, kWhiteDirt);
    else
      RepairDirtBlend32(test, second, frame, c.radius, 10, kWhiteDirt);
    EXPECT_EQ(Bytes(frame), want);
    EXPECT_EQ(Bytes(test), before) << "the test port was written";
  }
}

TEST_F(DirtRemoval, PortsOfAnotherLayoutAreRefused) {
  const GrPortPtr a = NewPort(4, 4, kPixelFormatBGRA), wide = NewPort(5, 4, kPixelFormatBGRA);
  const GrPortPtr grey = NewPort(4, 4, kPixelFormatGrey);
  EXPECT_EQ(ThrownCode([&] { RepairDirtBlend32(a, wide, a, 1, 10, kWhiteDirt); }), kGenericError);
  EXPECT_EQ(ThrownCode([&] { RepairDirtBlend32(a, a, grey, 1, 10, kWhiteDirt); }), kGenericError);
  EXPECT_EQ(ThrownCode([&] { RepairDirtPrevious32(a, grey, a, 1, 10, kWhiteDirt); }),
            kGenericError);
}

// Random frames of few colours (much of them dirt): whatever the radius and tolerance, alpha,
// clean pixels and the border keep their bytes, and Previous with the frame as its own previous
// frame changes nothing.
TEST_F(DirtRemoval, SweepKeepsAlphaCleanPixelsAndTheBorder) {
  std::mt19937 random(0x5eed);
  for (int round = 0; round < 60; ++round) {
    const int w = 3 + int(random() % 9), h = 3 + int(random() % 9);
    const SInt32 radius = SInt32(random() % 4), tolerance = SInt32(random() % 40);
    const DirtColour colour{UInt16(200 + random() % 56), UInt16(200 + random() % 56),
                            UInt16(200 + random() % 56)};
    std::vector<UInt8> before(size_t(w) * h * 4);
    for (size_t i = 0; i < before.size(); ++i)
      before[i] =
          i % 4 == 3 ? UInt8(random()) : UInt8(random() % 2 ? 230 + random() % 26 : random());
    const GrPortPtr test = PortWith(w, h, before), frame = PortWith(w, h, before);
    RepairDirtBlend32(test, test, frame, radius, tolerance, colour);
    const std::vector<UInt8> after = Bytes(frame);
    const DirtBox box = MakeDirtBox(colour, tolerance);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = (size_t(y) * w + x) * 4;
        const bool border = x < radius || y < radius || x >= w - radius || y >= h - radius;
        EXPECT_EQ(after[at + 3], before[at + 3]) << round << ": alpha at " << x << ", " << y;
        if (border || !IsDirt(&before[at], box)) {
          for (int k = 0; k < 3; ++k)
            EXPECT_EQ(after[at + k], before[at + k]) << round << ": kept at " << x << ", " << y;
        }
      }
    const GrPortPtr same = PortWith(w, h, before);
    RepairDirtPrevious32(test, test, same, radius, tolerance, colour);
    EXPECT_EQ(Bytes(same), before) << round << ": previous against itself";
  }
}

// A clip of three 5 x 5 grey frames: a speck at (2, 2) in frames 1 and 2, one at (1, 1) new in
// frame 2 and one at (3, 3) new in frame 3.
std::vector<std::vector<Spot>> SpeckledFrames() {
  return {{{2, 2, kWhite}}, {{2, 2, kWhite}, {1, 1, kWhite}}, {{3, 3, kWhite}}};
}

TEST_F(ImageOpsTest, RemoveDirtRepairsTheRangeAsOneUndoStep) {
  const struct {
    const char* name;
    bool previous;
    std::vector<std::vector<Spot>> after;  // the frames' spots once repaired
  } cases[] = {
      {"blend", false, {{}, {}, {}}},
      // The first frame is its own previous one; a speck that persists stays.
      {"previous", true, {{{2, 2, kWhite}}, {{2, 2, kWhite}}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = NewClip(3, 5, 5);
    const auto spots = SpeckledFrames();
    std::vector<std::vector<UInt8>> before;
    for (SInt32 f = 1; f <= 3; ++f) {
      before.push_back(FrameBytes(5, 5, kGrey, spots[size_t(f - 1)]));
      SetBytes(clip->GetFrame(f), before.back());
    }
    UndoDocument doc;
    LCommander::SwitchTarget(&doc);
    RecordingCanvas canvas(clip.get(), &mProgress);
    EXPECT_EQ(RunDirtRemovalCommand(canvas, 1, 10, kWhiteDirt, c.previous), 0);
    LCommander::SwitchTarget(nullptr);
    EXPECT_EQ(mProgress.title, "Remove Dirt");
    for (SInt32 f = 1; f <= 3; ++f)
      EXPECT_EQ(Bytes(clip->GetFrame(f)), FrameBytes(5, 5, kGrey, c.after[size_t(f - 1)])) << f;
    UndoStack& stack = doc.attachment->GetStack();
    ASSERT_EQ(stack.CountActions(), 1);
    EXPECT_EQ(static_cast<const UndoFilmAction*>(stack.GetActionAt(0))->GetUndoText(),
              "Undo Remove Dirt");
    stack.Undo();
    for (SInt32 f = 1; f <= 3; ++f) EXPECT_EQ(Bytes(clip->GetFrame(f)), before[size_t(f - 1)]) << f;
  }
}

TEST_F(ImageOpsTest, RemoveDirtOfRadiusZeroChangesNothingAndPostsNoStep) {
  auto clip = NewClip(2, 5, 5);
  const std::vector<UInt8> speckled = FrameBytes(5, 5, kGrey, {{2, 2, kWhite}});
  SetBytes(clip->GetFrame(1), speckled);
  UndoDocument doc;
  LCommander::SwitchTarget(&doc);
  RecordingCanvas canvas(clip.get(), &mProgress);
  EXPECT_EQ(RunDirtRemovalCommand(canvas, 0, 10, kWhiteDirt, false), 0);
  LCommander::SwitchTarget(nullptr);
  EXPECT_EQ(doc.attachment->GetStack().CountActions(), 0);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), speckled);
}

// Blend honours the selection: a speck outside it stays, one inside is repaired, one under a
// half-selected matte is mixed as the masked write-back mixes; Previous ignores it.
TEST_F(ImageOpsTest, BlendRepairsOnlyThroughTheSelection) {
  const std::vector<Spot> specks = {{1, 1, kWhite}, {3, 1, kWhite}, {2, 3, kWhite}};
  std::vector<UInt8> matte(25, 255);  // 255: not selected
  matte[1 * 5 + 1] = 0;
  matte[3 * 5 + 2] = 128;
  for (bool previous : {false, true}) {
    SCOPED_TRACE(previous ? "previous" : "blend");
    // Frame 2 alone, after a clean frame 1 (Previous repairs every speck new in it).
    auto clip = NewClip(2, 5, 5);
    clip->SetInOutRange(ClipFrameRange{false, 2, 2});
    const std::vector<UInt8> before = FrameBytes(5, 5, kGrey, specks);
    SetBytes(clip->GetFrame(1), FrameBytes(5, 5, kGrey, {}));
    SetBytes(clip->GetFrame(2), before);
    RecordingCanvas canvas(clip.get(), &mProgress);
    canvas.selection = NewPort(5, 5, kPixelFormatGrey);
    SetBytes(canvas.selection, matte);
    UndoDocument doc;
    LCommander::SwitchTarget(&doc);
    EXPECT_EQ(RunDirtRemovalCommand(canvas, 1, 10, kWhiteDirt, previous), 0);
    LCommander::SwitchTarget(nullptr);
    const std::vector<UInt8> after = Bytes(clip->GetFrame(2));
    const auto red = [&](int x, int y) { return after[(size_t(y) * 5 + x) * 4 + 2]; };
    EXPECT_EQ(red(1, 1), 100);
    if (previous) {
      EXPECT_EQ(after, FrameBytes(5, 5, kGrey, {})) << "the selection is not used";
      continue;
    }
    EXPECT_EQ(red(3, 1), 255) << "outside the selection";
    // The repaired frame written back through the matte, as the write-back does it.
    const GrPortPtr repaired = PortWith(5, 5, FrameBytes(5, 5, kGrey, {}));
    const GrPortPtr want = PortWith(5, 5, before);
    ApplyFilterThroughMask(repaired, canvas.selection, want, nullptr, nullptr, nullptr);
    EXPECT_EQ(after, Bytes(want));
    EXPECT_GT(red(2, 3), 100);
    EXPECT_LT(red(2, 3), 255);
  }
}

}  // namespace
