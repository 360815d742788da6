// Channel noise, Average Frames, Build Min and the weighted mix of two ports under them.
#include <gtest/gtest.h>

#include "base/undo/UndoCommander.h"
#include "imageops/frameops/CombineOps.h"
#include "imageops/masks/MaskOps.h"
#include "platform/toolbox/QuickDraw.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace {

struct UndoDocument : LCommander, CUndoCommander {
  UndoDocument() : CUndoCommander(this) {
    attachment = new CUndoStackAttachment();
    AddAttachment(attachment);
  }
  CUndoStackAttachment* attachment;
};

TEST_F(ImageOpsTest, MixPortsByWeight) {
  const struct {
    const char* name;
    PixelFormat format;
    SInt32 weight;
    UInt32 protect;
    std::vector<UInt8> under, over, expected;
  } cases[] = {
      {"weight 0 keeps over",
       kPixelFormatBGRA,
       0,
       0,
       {200, 200, 200, 200},
       {1, 2, 3, 4},
       {1, 2, 3, 4}},
      // p = 255 gives u - 1 for u >= 1: no rounding term.
      {"full weight", kPixelFormatBGRA, 65535, 0, {200, 1, 0, 255}, {0, 0, 0, 0}, {199, 0, 0, 254}},
      {"half",
       kPixelFormatBGRA,
       128 << 8,
       0,
       {200, 200, 200, 200},
       {0, 0, 0, 0},
       {100, 100, 100, 100}},
      {"protect alpha",
       kPixelFormatBGRA,
       65535,
       0xFF000000u,
       {200, 200, 200, 200},
       {0, 0, 0, 9},
       {199, 199, 199, 9}},
      {"8-bit weight 0", kPixelFormatGrey, 0, 0, {7}, {100}, {100}},
      // 8-bit values mix as intensities: under white over black at full weight is white.
      {"8-bit full", kPixelFormatGrey, 65535, 0, {0}, {255}, {0}},
  };
  for (const auto& c : cases) {
    GrPortPtr u = NewPort(1, 1, c.format), o = NewPort(1, 1, c.format);
    SetBytes(u, c.under);
    SetBytes(o, c.over);
    MixPortsByWeight(u, o, o, nullptr, nullptr, nullptr, c.protect, c.weight);
    EXPECT_EQ(Bytes(o), c.expected) << c.name;
  }
  // Ports of two depths: nothing.
  GrPortPtr a = NewPort(1, 1, kPixelFormatGrey), b = NewPort(1, 1, kPixelFormatBGRA);
  SetBytes(b, {1, 2, 3, 4});
  MixPortsByWeight(a, b, b, nullptr, nullptr, nullptr, 0, 65535);
  EXPECT_EQ(Bytes(b), (std::vector<UInt8>{1, 2, 3, 4}));
}

TEST_F(ImageOpsTest, ProtectMasksByPaintChannel) {
  GrPortPtr bgra = NewPort(1, 1, kPixelFormatBGRA);
  const struct {
    SInt16 channel;
    UInt32 mask;  // bytes 0..3 of the word in memory order, as x86 reads it
  } cases[] = {{0, 0xFF000000u}, {1, 0},           {2, 0x00FFFFFFu}, {6, 0x00FFFFFFu},
               {3, 0xFF00FFFFu}, {4, 0xFFFF00FFu}, {5, 0xFFFFFF00u}, {8, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ProtectMaskForPaintChannel(c.channel, bgra), c.mask) << c.channel;
}

// The noise a fresh port gets from the seed.
std::vector<UInt8> NoiseFrom(SInt32 seed, SInt16 width, SInt16 height) {
  SetQDGlobalsRandomSeed(seed);
  GrPortPtr noise = NewPort(width, height, kPixelFormatBGRA);
  FillNoise(noise);
  return Bytes(noise);
}

TEST_F(ImageOpsTest, NoiseByStrengthChannelAndSelection) {
  const std::vector<UInt8> noise = NoiseFrom(4242, 3, 1);
  const std::vector<UInt8> frame = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  const struct {
    const char* name;
    SInt32 percent;
    SInt16 channel;
    bool selection;
  } cases[] = {{"0 percent", 0, 0, false},
               {"100 percent RGB", 100, 0, false},
               {"50 percent red", 50, 3, false},
               {"selection", 100, 1, true}};
  for (const auto& c : cases) {
    auto clip = NewClip(1, 3, 1);
    SetBytes(clip->GetFrame(1), frame);
    RecordingCanvas canvas(clip.get(), &mProgress);
    canvas.paintChannel = c.channel;
    const std::vector<UInt8> matte = {255, 0, 128};
    if (c.selection) {
      canvas.selection = NewPort(3, 1, kPixelFormatGrey);
      SetBytes(canvas.selection, matte);
    }
    SetQDGlobalsRandomSeed(4242);
    EXPECT_EQ(AddNoiseCommand(canvas, c.percent), 0);
    const UInt32 p = UInt32(SInt64(c.percent) * 65535 / 100) >> 8;
    std::vector<UInt8> want = frame;
    for (size_t i = 0; i < want.size(); ++i) {
      const size_t byte = i % 4, pixel = i / 4;
      const bool kept = (c.channel == 0 && byte == 3) || (c.channel == 3 && byte != 2);
      UInt32 v = p == 0 || kept ? frame[i] : (noise[i] * p + frame[i] * (255 - p)) >> 8;
      if (c.selection) {
        // Outside the selection's bounds untouched; inside mixed by the matte; alpha kept.
        if (pixel == 0 || byte == 3) v = frame[i];
        if (pixel == 2 && byte != 3)
          v = ((255 - 128) * v + 128) / 255 + (128 * frame[i] + 128) / 255;
      }
      want[i] = UInt8(v);
    }
    EXPECT_EQ(Bytes(clip->GetFrame(1)), want) << c.name;
  }
}

TEST_F(ImageOpsTest, AverageFrames) {
  auto clip = NewClip(3, 2, 1);
  SetBytes(clip->GetFrame(1), {0, 10, 255, 1, 7, 7, 7, 7});
  SetBytes(clip->GetFrame(2), {0, 20, 255, 2, 7, 7, 7, 7});
  SetBytes(clip->GetFrame(3), {3, 33, 255, 3, 7, 7, 7, 7});
  RecordingCanvas canvas(clip.get(), &mProgress);
  auto result = NewClip(1, 2, 1);
  RecordingCanvas resultCanvas(result.get(), &mProgress);
  EXPECT_EQ(AverageFramesCommand(canvas, resultCanvas), 0);
  // floor(sum x float(1/3)), float(1/3) lying just above a third: 3 gives 1, 63 gives 21, 765
  // gives 255; identical frames of 7 stay 7.
  EXPECT_EQ(Bytes(result->GetFrame(1)), (std::vector<UInt8>{1, 21, 255, 2, 7, 7, 7, 7}));
  EXPECT_EQ(resultCanvas.log, (std::vector<std::string>{"invalidate"}));

  // A stop after the second frame still writes the sums so far over the whole range's count.
  mProgress = RecordingProgress();
  mProgress.stopAfter = 2;
  auto stopped = NewClip(1, 2, 1);
  RecordingCanvas stoppedCanvas(stopped.get(), &mProgress);
  AverageFramesCommand(canvas, stoppedCanvas);
  EXPECT_EQ(Bytes(stopped->GetFrame(1)), (std::vector<UInt8>{0, 10, 170, 1, 4, 4, 4, 4}));

  // A grey clip adds nothing: the mean written is 0.
  auto grey = NewClip(2, 2, 1, kPixelFormatGrey);
  RecordingCanvas greyCanvas(grey.get(), &mProgress);
  auto greyResult = NewClip(1, 2, 1);
  SetBytes(greyResult->GetFrame(1), std::vector<UInt8>(8, 99));
  RecordingCanvas greyResultCanvas(greyResult.get(), &mProgress);
  AverageFramesCommand(greyCanvas, greyResultCanvas);
  EXPECT_EQ(Bytes(greyResult->GetFrame(1)), std::vector<UInt8>(8, 0));
}

TEST_F(ImageOpsTest, BuildMinRunsThroughTheRange) {
  auto clip = NewClip(4, 1, 1);
  SetBytes(clip->GetFrame(1), {50, 200, 9, 255});
  SetBytes(clip->GetFrame(2), {100, 100, 100, 100});
  SetBytes(clip->GetFrame(3), {20, 150, 200, 90});
  SetBytes(clip->GetFrame(4), {255, 255, 255, 255});
  clip->SetInOutRange(ClipFrameRange{false, 1, 3});
  RecordingCanvas canvas(clip.get(), &mProgress);
  UndoDocument doc;
  LCommander::SwitchTarget(&doc);
  EXPECT_EQ(BuildMinCommand(canvas), 0);
  LCommander::SwitchTarget(nullptr);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), (std::vector<UInt8>{50, 200, 9, 255}));
  EXPECT_EQ(Bytes(clip->GetFrame(2)), (std::vector<UInt8>{50, 100, 9, 100}));
  EXPECT_EQ(Bytes(clip->GetFrame(3)), (std::vector<UInt8>{20, 100, 9, 90}));
  // The out point is combined into the frame after it.
  EXPECT_EQ(Bytes(clip->GetFrame(4)), (std::vector<UInt8>{20, 100, 9, 90}));
  // One step undoes it all, the frame after the out point too.
  doc.attachment->GetStack().Undo();
  EXPECT_EQ(Bytes(clip->GetFrame(2)), (std::vector<UInt8>{100, 100, 100, 100}));
  EXPECT_EQ(Bytes(clip->GetFrame(3)), (std::vector<UInt8>{20, 150, 200, 90}));
  EXPECT_EQ(Bytes(clip->GetFrame(4)), (std::vector<UInt8>{255, 255, 255, 255}));

  // An out point on the clip's last frame: the step ends there.
  clip->SetInOutRange(ClipFrameRange{false, 3, 4});
  EXPECT_EQ(BuildMinCommand(canvas), 0);
  EXPECT_EQ(Bytes(clip->GetFrame(4)), (std::vector<UInt8>{20, 150, 200, 90}));
}

}  // namespace
