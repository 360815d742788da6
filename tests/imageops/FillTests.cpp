// Fill and erase of the selection on one frame and over the range, with their undo steps.
#include <gtest/gtest.h>

#include "app/undo/UndoCommander.h"
#include "imageops/frameops/Fill.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace {

struct UndoDocument : LCommander, CUndoCommander {
  UndoDocument() : CUndoCommander(this) {
    attachment = new CUndoStackAttachment();
    AddAttachment(attachment);
  }
  CUndoStackAttachment* attachment;
};

const RGBColor kFill{0x1E00, 0x1400, 0x0A00};  // red 30, green 20, blue 10

TEST_F(ImageOpsTest, FillSelectionOfOneFrame) {
  const struct {
    const char* name;
    SInt16 paintChannel;
    std::vector<UInt8> selected;  // the pixel fully selected, bytes B, G, R, A
  } cases[] = {
      {"RGB keeps alpha", 0, {10, 20, 30, 7}},
      {"RGBA paints alpha", 1, {10, 20, 30, 255}},
      {"Red only", 3, {0, 0, 30, 7}},
  };
  for (const auto& c : cases) {
    auto clip = NewClip(2, 2, 1);
    SetBytes(clip->GetFrame(1), {0, 0, 0, 7, 0, 0, 0, 7});
    RecordingCanvas canvas(clip.get());
    canvas.paintChannel = c.paintChannel;
    canvas.selection = NewPort(2, 1, kPixelFormatGrey);
    SetBytes(canvas.selection, {0, 255});
    ChangedFrames changed;
    clip->AddListener(&changed);
    FillSelectionWithColor(canvas, kFill, 1, false);
    std::vector<UInt8> want = c.selected;
    want.insert(want.end(), {0, 0, 0, 7});
    EXPECT_EQ(Bytes(clip->GetFrame(1)), want) << c.name;
    EXPECT_EQ(changed.frames, (std::vector<SInt32>{1}));
    EXPECT_TRUE(SameRect(changed.area, Rect{0, 0, 1, 1})) << RectText(changed.area);
  }

  // No floating selection and no selection port: nothing.
  auto clip = NewClip(1, 2, 1);
  SetBytes(clip->GetFrame(1), std::vector<UInt8>(8, 3));
  RecordingCanvas canvas(clip.get());
  FillSelectionWithColor(canvas, kFill, 1, false);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), std::vector<UInt8>(8, 3));
}

TEST_F(ImageOpsTest, FillRangeThroughEachFramesAlphaWithAnUndoStepEach) {
  auto clip = NewClip(3, 2, 1);
  // Frame f selects pixel f - 1 through its alpha (0 selected), frame 3 neither; the canvas
  // loads each frame's alpha as its selection as it moves.
  SetBytes(clip->GetFrame(1), {0, 0, 0, 0, 0, 0, 0, 255});
  SetBytes(clip->GetFrame(2), {0, 0, 0, 255, 0, 0, 0, 0});
  SetBytes(clip->GetFrame(3), {0, 0, 0, 255, 0, 0, 0, 255});
  RecordingCanvas canvas(clip.get());
  canvas.selection = NewPort(2, 1, kPixelFormatGrey);
  canvas.autoLoad = true;
  canvas.current = 3;
  UndoDocument doc;
  SetFallbackUndoCommander(&doc);
  EXPECT_EQ(FillRangeCommand(canvas, kFill), 0);
  SetFallbackUndoCommander(nullptr);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), (std::vector<UInt8>{10, 20, 30, 0, 0, 0, 0, 255}));
  EXPECT_EQ(Bytes(clip->GetFrame(2)), (std::vector<UInt8>{0, 0, 0, 255, 10, 20, 30, 0}));
  EXPECT_EQ(Bytes(clip->GetFrame(3)), (std::vector<UInt8>{0, 0, 0, 255, 0, 0, 0, 255}));
  // One step a frame, also for the frame with nothing selected.
  UndoStack& stack = doc.attachment->GetStack();
  ASSERT_EQ(stack.CountActions(), 3);
  std::string text;
  stack.GetUndoDescription(text);
  EXPECT_EQ(text, "Fill");
  stack.Undo();
  stack.Undo();
  EXPECT_EQ(Bytes(clip->GetFrame(2)), (std::vector<UInt8>{0, 0, 0, 255, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(clip->GetFrame(1))[0], 10);

  // Erase lays the canvas's second colour.
  EXPECT_EQ(EraseRangeCommand(canvas), 0);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), (std::vector<UInt8>{255, 255, 255, 0, 0, 0, 0, 255}));
  EXPECT_EQ(Bytes(clip->GetFrame(2)), (std::vector<UInt8>{0, 0, 0, 255, 255, 255, 255, 0}));

  // A scaled proxy ignores the range commands.
  clip->SetProxy(true, kProxyScale, Rect{0, 0, 0, 0}, 0.5f);
  SetBytes(clip->GetFrame(1), std::vector<UInt8>(clip->GetFrame(1)->GetWidth() * 4, 0));
  const std::vector<UInt8> before = Bytes(clip->GetFrame(1));
  FillRangeCommand(canvas, kFill);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), before);
}

}  // namespace
