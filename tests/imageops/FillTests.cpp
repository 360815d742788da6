// Fill and erase of the selection on one frame and over the range: the stroke engine's pass through
// the inverted matte, with the paint channel, Preserve Transparency, the clip's Transparent
// setting, the erase stores and the field shown, and a paint undo step for every frame filled.
#include <gtest/gtest.h>

#include "imageops/frameops/Fill.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace {

const RGBColor kFill{0x1E00, 0x1400, 0x0A00};  // red 30, green 20, blue 10

// The paint undo steps a canvas was asked for: each keeps the frame as it was when the step was
// made, the rectangles saved (and whether any was saved after its pixels had changed), and can
// put the saved pixels back.
struct PaintStep {
  SInt32 frame = 0;
  std::vector<UInt8> before;
  std::vector<Rect> saved;
  bool savedLate = false;
  SInt32 posts = 0;
};

class RecordedPaintUndo : public FramePaintUndo {
 public:
  RecordedPaintUndo(std::vector<PaintStep>& steps, Clip& clip, SInt32 frame)
      : mSteps(steps), mIndex(steps.size()) {
    steps.push_back(PaintStep{frame, Bytes(clip.GetFrame(frame)), {}, false, 0});
  }
  void BackupRect(const GrPortPtr& frame, const Rect& rect) override {
    PaintStep& s = mSteps[mIndex];
    const std::vector<UInt8> now = Bytes(frame);
    for (SInt32 y = rect.top; y < rect.bottom; ++y)
      for (SInt32 x = rect.left; x < rect.right; ++x)
        for (SInt32 k = 0; k < 4; ++k) {
          const size_t i = (size_t(y) * frame->GetWidth() + x) * 4 + k;
          if (now[i] != s.before[i]) s.savedLate = true;
        }
    s.saved.push_back(rect);
  }
  void Post() override { ++mSteps[mIndex].posts; }

 private:
  std::vector<PaintStep>& mSteps;
  size_t mIndex;
};

// Whether every byte that differs from the step's first state lies in a saved rectangle.
bool ChangesWereSaved(const PaintStep& s, const GrPortPtr& frame) {
  const std::vector<UInt8> now = Bytes(frame);
  for (SInt32 y = 0; y < frame->GetHeight(); ++y)
    for (SInt32 x = 0; x < frame->GetWidth(); ++x) {
      bool in = false;
      for (const Rect& r : s.saved)
        in = in || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      for (SInt32 k = 0; k < 4 && !in; ++k) {
        const size_t i = (size_t(y) * frame->GetWidth() + x) * 4 + k;
        if (now[i] != s.before[i]) return false;
      }
    }
  return true;
}

// The saved pixels put back, as the paint step's undo does.
void UndoStep(const PaintStep& s, const GrPortPtr& frame) {
  std::vector<UInt8> now = Bytes(frame);
  for (const Rect& r : s.saved)
    for (SInt32 y = r.top; y < r.bottom; ++y)
      for (SInt32 x = r.left; x < r.right; ++x)
        for (SInt32 k = 0; k < 4; ++k) {
          const size_t i = (size_t(y) * frame->GetWidth() + x) * 4 + k;
          now[i] = s.before[i];
        }
  SetBytes(frame, now);
}

struct PaintingCanvas : RecordingCanvas {
  using RecordingCanvas::RecordingCanvas;
  bool IsPreserveTransparencyOn() override { return preserve; }
  bool ClipHasTransparency() override { return transparent; }
  SInt32 GetPaintTargetKind() override { return targetKind; }
  std::unique_ptr<FramePaintUndo> NewPaintUndo(SInt32 frame) override {
    return std::make_unique<RecordedPaintUndo>(steps, *clip, frame);
  }
  bool preserve = false, transparent = false;
  SInt32 targetKind = 0;
  std::vector<PaintStep> steps;
};

TEST_F(ImageOpsTest, FillAndEraseOfOnePixelFollowThePaintRules) {
  const struct {
    const char* name;
    SInt16 paintChannel;
    bool transparent, preserve, erase;
    std::vector<UInt8> pixel;  // B, G, R, A before
    UInt8 matte;               // 0 fully selected
    std::vector<UInt8> want;
  } cases[] = {
      {"RGB keeps alpha", 0, false, false, false, {0, 0, 0, 7}, 0, {10, 20, 30, 7}},
      {"outside the selection", 0, false, false, false, {0, 0, 0, 7}, 255, {0, 0, 0, 7}},
      // The selection's soft edge: matte 127 paints by 128 of 255.
      {"half selected", 0, false, false, false, {100, 100, 100, 7}, 127, {55, 60, 65, 7}},
      {"RGBA fills the alpha", 1, false, false, false, {0, 0, 0, 7}, 0, {10, 20, 30, 255}},
      {"RGBA erase clears the alpha", 1, false, false, true, {0, 0, 0, 7}, 0, {255, 255, 255, 0}},
      {"RGB erase lays the second colour",
       0,
       false,
       false,
       true,
       {0, 0, 0, 7},
       0,
       {255, 255, 255, 7}},
      {"Red only", 3, false, false, false, {0, 0, 0, 7}, 0, {0, 0, 30, 7}},
      {"transparent clip, over a clear pixel",
       0,
       true,
       false,
       false,
       {0, 0, 0, 0},
       0,
       {10, 20, 30, 255}},
      {"Preserve Transparency keeps a clear pixel",
       0,
       true,
       true,
       false,
       {0, 0, 0, 0},
       0,
       {0, 0, 0, 0}},
      {"Preserve Transparency paints an opaque pixel",
       0,
       true,
       true,
       false,
       {0, 0, 0, 255},
       0,
       {10, 20, 30, 255}},
      {"erasing a transparent clip clears it",
       0,
       true,
       false,
       true,
       {0, 0, 0, 255},
       0,
       {255, 255, 255, 0}},
      {"erasing with Preserve Transparency keeps the alpha",
       0,
       true,
       true,
       true,
       {0, 0, 0, 255},
       0,
       {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    auto clip = NewClip(2, 1, 1);
    SetBytes(clip->GetFrame(2), c.pixel);
    PaintingCanvas canvas(clip.get(), &mProgress);
    canvas.paintChannel = c.paintChannel;
    canvas.transparent = c.transparent;
    canvas.preserve = c.preserve;
    canvas.selection = NewPort(1, 1, kPixelFormatGrey);
    SetBytes(canvas.selection, {c.matte});
    FillSelectionWithColor(canvas, c.erase ? canvas.GetEraseColor() : kFill, 2, c.erase);
    EXPECT_EQ(Bytes(clip->GetFrame(2)), c.want) << c.name;
    EXPECT_EQ(Bytes(canvas.selection), std::vector<UInt8>{c.matte}) << c.name << ": the matte";
    ASSERT_EQ(canvas.steps.size(), 1u) << c.name;
    EXPECT_EQ(canvas.steps[0].frame, 2);
    EXPECT_EQ(canvas.steps[0].posts, 1) << c.name;
    EXPECT_FALSE(canvas.steps[0].savedLate) << c.name << ": saved after it changed";
    EXPECT_TRUE(ChangesWereSaved(canvas.steps[0], clip->GetFrame(2))) << c.name;
  }
}

TEST_F(ImageOpsTest, FillSelectionOfOneFrame) {
  auto clip = NewClip(2, 3, 2);
  const std::vector<UInt8> before(24, 7);
  SetBytes(clip->GetFrame(1), before);
  PaintingCanvas canvas(clip.get(), &mProgress);
  canvas.selection = NewPort(3, 2, kPixelFormatGrey);
  SetBytes(canvas.selection, {255, 0, 0, 255, 0, 255});
  ChangedFrames changed;
  clip->AddListener(&changed);
  FillSelectionWithColor(canvas, kFill, 1, false);
  const std::vector<UInt8> p{10, 20, 30, 7}, o{7, 7, 7, 7};
  std::vector<UInt8> want;
  for (const auto* px : {&o, &p, &p, &o, &p, &o}) want.insert(want.end(), px->begin(), px->end());
  EXPECT_EQ(Bytes(clip->GetFrame(1)), want);
  EXPECT_EQ(changed.frames, (std::vector<SInt32>{1}));
  EXPECT_TRUE(SameRect(changed.area, Rect{0, 1, 2, 3})) << RectText(changed.area);
  // The step saved the selected area only, and its undo gives the frame back.
  ASSERT_EQ(canvas.steps.size(), 1u);
  for (const Rect& r : canvas.steps[0].saved)
    EXPECT_TRUE(r.left >= 1 && r.right <= 3) << RectText(r);
  UndoStep(canvas.steps[0], clip->GetFrame(1));
  EXPECT_EQ(Bytes(clip->GetFrame(1)), before);

  // In a field view only the field's rows take the colour: odd rows for target kind 1.
  canvas.targetKind = 1;
  FillSelectionWithColor(canvas, kFill, 1, false);
  want = before;
  for (size_t i : {16u, 17u, 18u}) want[i] = p[i - 16];
  EXPECT_EQ(Bytes(clip->GetFrame(1)), want) << "row 1 only";
  clip->RemoveListener(&changed);

  // No floating selection and no selection port: nothing, and no step.
  auto bare = NewClip(1, 2, 1);
  SetBytes(bare->GetFrame(1), std::vector<UInt8>(8, 3));
  PaintingCanvas none(bare.get(), &mProgress);
  FillSelectionWithColor(none, kFill, 1, false);
  EXPECT_EQ(Bytes(bare->GetFrame(1)), std::vector<UInt8>(8, 3));
  EXPECT_TRUE(none.steps.empty());

  // A 16-bit frame is not painted; the error names both depths.
  auto deep = NewClip(1, 2, 1, kPixelFormat16);
  PaintingCanvas d(deep.get(), &mProgress);
  d.selection = NewPort(2, 1, kPixelFormatGrey);
  try {
    FillSelectionWithColor(d, kFill, 1, false);
    ADD_FAILURE() << "a 16-bit frame was filled";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("16 bits"), std::string::npos) << e.what();
  }
}

TEST_F(ImageOpsTest, FillRangeThroughEachFramesAlphaWithAPaintStepEach) {
  auto clip = NewClip(3, 2, 1);
  // Frame f selects pixel f - 1 through its alpha (0 selected), frame 3 neither; the canvas
  // loads each frame's alpha as its selection as it moves.
  SetBytes(clip->GetFrame(1), {0, 0, 0, 0, 0, 0, 0, 255});
  SetBytes(clip->GetFrame(2), {0, 0, 0, 255, 0, 0, 0, 0});
  SetBytes(clip->GetFrame(3), {0, 0, 0, 255, 0, 0, 0, 255});
  PaintingCanvas canvas(clip.get(), &mProgress);
  canvas.selection = NewPort(2, 1, kPixelFormatGrey);
  canvas.autoLoad = true;
  canvas.current = 3;
  EXPECT_EQ(FillRangeCommand(canvas, kFill), 0);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), (std::vector<UInt8>{10, 20, 30, 0, 0, 0, 0, 255}));
  EXPECT_EQ(Bytes(clip->GetFrame(2)), (std::vector<UInt8>{0, 0, 0, 255, 10, 20, 30, 0}));
  EXPECT_EQ(Bytes(clip->GetFrame(3)), (std::vector<UInt8>{0, 0, 0, 255, 0, 0, 0, 255}));
  // One step a frame, also for the frame with nothing selected, each posted once and saving
  // what its frame's fill changed.
  ASSERT_EQ(canvas.steps.size(), 3u);
  for (SInt32 i = 0; i < 3; ++i) {
    const PaintStep& s = canvas.steps[size_t(i)];
    EXPECT_EQ(s.frame, i + 1);
    EXPECT_EQ(s.posts, 1);
    EXPECT_FALSE(s.savedLate);
    EXPECT_TRUE(ChangesWereSaved(s, clip->GetFrame(i + 1))) << "frame " << i + 1;
  }
  UndoStep(canvas.steps[1], clip->GetFrame(2));
  EXPECT_EQ(Bytes(clip->GetFrame(2)), (std::vector<UInt8>{0, 0, 0, 255, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(clip->GetFrame(1))[0], 10) << "frame 1 has a step of its own";

  // Erase lays the canvas's second colour; with RGB painting the alpha stays.
  canvas.steps.clear();
  EXPECT_EQ(EraseRangeCommand(canvas), 0);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), (std::vector<UInt8>{255, 255, 255, 0, 0, 0, 0, 255}));
  EXPECT_EQ(Bytes(clip->GetFrame(2)), (std::vector<UInt8>{0, 0, 0, 255, 255, 255, 255, 0}));
  EXPECT_EQ(canvas.steps.size(), 3u);

  // A scaled proxy ignores the range commands.
  clip->SetProxy(true, kProxyScale, Rect{0, 0, 0, 0}, 0.5f);
  SetBytes(clip->GetFrame(1), std::vector<UInt8>(clip->GetFrame(1)->GetWidth() * 4, 0));
  const std::vector<UInt8> before = Bytes(clip->GetFrame(1));
  FillRangeCommand(canvas, kFill);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), before);
}

}  // namespace
