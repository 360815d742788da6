// The convolution and rank-filter entries on ports and their film commands: each command changes
// every frame of the range as its entry changes a copy, posts one undo step that restores them,
// and the entries keep to their refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/undo/UndoCommander.h"
#include "imageops/adjust/Adjust.h"
#include "imageops/adjust/Preview.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/filters/FilterDialogModel.h"
#include "imageops/filters/Filters.h"
#include "imageops/masks/MaskOps.h"
#include "imageops/mattes/DifferenceMatte.h"
#include "imageops/mattes/MatteBlur.h"
#include "pixel/convolve/MatteSpread.h"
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

ConvolutionKernel Kernel(SInt16 rx, SInt16 ry, SInt16 level, SInt32 kind) {
  ConvolutionKernel k;
  if (kind == convolve::kCustomKernel) {
    k.custom = {};
    k.custom.weights[0] = 3;
    k.custom.weights[12] = 5;
    k.custom.weights[24] = -1;
  }
  convolve::BuildGaussianKernel(k, rx, ry, level, 7, 0, kind);
  return k;
}

// What a convolution command does to one frame: the entry on a copy, written back as the
// command's write-back does without a selection.
void ConvolvedFrame(const GrPortPtr& frame, const ConvolutionKernel& k, SInt32 channel) {
  GrPortPtr work = NewGrPortLike(frame);
  CopyGrPort(frame, work);
  ConvolveGWorld(work, k, channel, nullptr, GrPortPtr());
  ApplyFilterThroughMask(work, GrPortPtr(), frame, nullptr, nullptr, nullptr);
}

TEST_F(ImageOpsTest, FilterCommandsChangeTheRangeAndUndoAsOneStep) {
  static const SInt16 kWeights[25] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1};
  const struct {
    const char* name;
    SInt16 (*command)(FilmCanvas&);
    void (*routine)(const GrPortPtr&);
    const char* undoText;
  } cases[] = {
      {"gaussian", [](FilmCanvas& c) { return GaussianFilmCommand(c, 2, 1, 0); },
       [](const GrPortPtr& p) { ConvolvedFrame(p, Kernel(2, 1, 5, convolve::kGaussian), 0); },
       "Undo Gauss"},
      {"sharpen", [](FilmCanvas& c) { return SharpenFilmCommand(c, 1, 1, 5, 5); },
       [](const GrPortPtr& p) { ConvolvedFrame(p, Kernel(1, 1, 5, convolve::kSharpen), 5); },
       "Undo Sharpen"},
      {"blur", [](FilmCanvas& c) { return BlurFilmCommand(c, 1, 2, 10, 0); },
       [](const GrPortPtr& p) { ConvolvedFrame(p, Kernel(1, 2, 10, convolve::kBoxBlur), 0); },
       "Undo Blur"},
      {"custom", [](FilmCanvas& c) { return CustomKernelFilmCommand(c, kWeights, 7, 0); },
       [](const GrPortPtr& p) { ConvolvedFrame(p, Kernel(2, 2, 0, convolve::kCustomKernel), 0); },
       "Undo Custom Kernel"},
      {"median", [](FilmCanvas& c) { return RankFilterFilmCommand(c, 1, 1, 0, rank::kMedian); },
       [](const GrPortPtr& p) { RankFilter(p, 1, 1, 0, rank::kMedian, nullptr, GrPortPtr()); },
       "Undo Median"},
      {"maximum", [](FilmCanvas& c) { return RankFilterFilmCommand(c, 2, 0, 5, rank::kMaximum); },
       [](const GrPortPtr& p) { RankFilter(p, 2, 0, 5, rank::kMaximum, nullptr, GrPortPtr()); },
       "Undo Max"},
      {"brightness and contrast",
       [](FilmCanvas& c) { return BrightnessContrastCommand(c, 20, 64); },
       [](const GrPortPtr& p) {
         // Every byte, the matte included: + 20, then (v - 128) x 2 + 128.
         std::vector<UInt8> b = Bytes(p);
         for (UInt8& v : b) v = UInt8(std::clamp((std::min(v + 20, 255) - 128) * 2 + 128, 0, 255));
         SetBytes(p, b);
       },
       "Undo Bright/Contrast"},
      {"levels",
       [](FilmCanvas& c) {
         const colour::LevelsSettings s[5] = {
             {}, {20, 200, 0, 255, 100}, {}, {0, 255, 255, 0, 100}, {0, 255, 0, 128, 100}};
         const bool changed[5] = {false, true, false, true, true};
         return LevelsCommand(c, s, changed);
       },
       [](const GrPortPtr& p) {
         // Red (byte 2) ramped, blue (byte 0) inverted, the matte halved; green kept.
         colour::ByteTable red, blue, matte;
         colour::BuildLevelsTable({20, 200, 0, 255, 100}, red);
         colour::BuildLevelsTable({0, 255, 255, 0, 100}, blue);
         colour::BuildLevelsTable({0, 255, 0, 128, 100}, matte);
         std::vector<UInt8> b = Bytes(p);
         for (size_t i = 0; i < b.size(); i += 4)
           b[i] = blue[b[i]], b[i + 2] = red[b[i + 2]], b[i + 3] = matte[b[i + 3]];
         SetBytes(p, b);
       },
       "Undo Levels"},
      {"hue and saturation", [](FilmCanvas& c) { return HueSaturationCommand(c, 150, -90); },
       [](const GrPortPtr& p) { ApplyColorMatrix(p, colour::HueSaturationMatrix(150, 270)); },
       "Undo HueSat"},
      {"color balance", [](FilmCanvas& c) { return ColorBalanceCommand(c, 40, -300, 0); },
       [](const GrPortPtr& p) {
         // Red (byte 2) + 40, green (byte 1) to 0, blue and the matte kept.
         std::vector<UInt8> b = Bytes(p);
         for (size_t i = 0; i < b.size(); i += 4)
           b[i + 2] = UInt8(std::min(b[i + 2] + 40, 255)), b[i + 1] = 0;
         SetBytes(p, b);
       },
       "Undo Color Balance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = NewClip(4, 12, 9);
    std::vector<std::vector<UInt8>> before, expected;
    for (SInt32 f = 1; f <= 4; ++f) {
      Pattern(clip->GetFrame(f), UInt32(f));
      before.push_back(Bytes(clip->GetFrame(f)));
      GrPortPtr copy = NewPort(12, 9, kPixelFormatBGRA);
      SetBytes(copy, before.back());
      c.routine(copy);
      expected.push_back(Bytes(copy));
      ASSERT_NE(expected.back(), before.back());
    }
    UndoDocument doc;
    LCommander::SwitchTarget(&doc);
    RecordingCanvas canvas(clip.get(), &mProgress);
    EXPECT_EQ(c.command(canvas), 0);
    LCommander::SwitchTarget(nullptr);
    for (SInt32 f = 1; f <= 4; ++f) ASSERT_EQ(Bytes(clip->GetFrame(f)), expected[f - 1]) << f;
    UndoStack& stack = doc.attachment->GetStack();
    ASSERT_EQ(stack.CountActions(), 1);
    EXPECT_EQ(static_cast<const UndoFilmAction*>(stack.GetActionAt(0))->GetUndoText(), c.undoText);
    stack.Undo();
    for (SInt32 f = 1; f <= 4; ++f) EXPECT_EQ(Bytes(clip->GetFrame(f)), before[f - 1]) << f;
  }
}

// With a selection the adjustments change only the selected pixels (matte 0), leaving the rest.
TEST_F(ImageOpsTest, AdjustmentsKeepToTheSelection) {
  const struct {
    const char* name;
    SInt16 (*command)(FilmCanvas&);
  } cases[] = {
      {"color balance", [](FilmCanvas& c) { return ColorBalanceCommand(c, 0, 0, 90); }},
      {"hue and saturation", [](FilmCanvas& c) { return HueSaturationCommand(c, 0, 0); }},
      {"gaussian", [](FilmCanvas& c) { return GaussianFilmCommand(c, 1, 1, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = NewClip(2, 12, 9);
    for (SInt32 f = 1; f <= 2; ++f) Pattern(clip->GetFrame(f), UInt32(f));
    const std::vector<UInt8> before = Bytes(clip->GetFrame(1));
    RecordingCanvas canvas(clip.get(), &mProgress);
    canvas.selection = NewPort(12, 9, kPixelFormatGrey);
    std::vector<UInt8> matte(12 * 9, 255);
    for (SInt32 y = 0; y < 9; ++y)
      for (SInt32 x = 0; x < 6; ++x) matte[size_t(y * 12 + x)] = 0;
    SetBytes(canvas.selection, matte);
    EXPECT_EQ(c.command(canvas), 0);
    const std::vector<UInt8> after = Bytes(clip->GetFrame(1));
    bool leftChanged = false;
    for (SInt32 y = 0; y < 9; ++y)
      for (SInt32 x = 0; x < 12; ++x)
        for (SInt32 b = 0; b < 3; ++b) {
          const size_t i = size_t((y * 12 + x) * 4 + b);
          if (x >= 6) {
            ASSERT_EQ(after[i], before[i]) << x << "," << y;
          }
          leftChanged = leftChanged || after[i] != before[i];
        }
    EXPECT_TRUE(leftChanged);
  }
}

// The matte of a clean plate against each frame lands in the frames' alpha; undo restores them.
TEST_F(ImageOpsTest, DifferenceMatteWritesAlphaOverTheRange) {
  auto plate = NewClip(3, 4, 1), shot = NewClip(3, 4, 1);
  for (SInt32 f = 1; f <= 3; ++f) {
    SetBytes(plate->GetFrame(f), {10, 10, 10, 0, 10, 10, 10, 0, 10, 10, 10, 0, 10, 10, 10, 0});
    // Same, 5 apart in red, far apart in green, the same again.
    SetBytes(shot->GetFrame(f), {10, 10, 10, 7, 10, 10, 15, 7, 10, 90, 10, 7, 10, 10, 10, 7});
  }
  const std::vector<UInt8> before = Bytes(shot->GetFrame(2));
  UndoDocument doc;
  LCommander::SwitchTarget(&doc);
  RecordingCanvas canvas(shot.get(), &mProgress), plateView(plate.get(), &mProgress);
  const UInt16 thresholds[3] = {10, 10, 10};
  EXPECT_EQ(DifferenceMatteCommand(canvas, plateView, thresholds, 0, false), 0);
  LCommander::SwitchTarget(nullptr);
  for (SInt32 f = 1; f <= 3; ++f)
    EXPECT_EQ(Bytes(shot->GetFrame(f)),
              (std::vector<UInt8>{10, 10, 10, 0, 10, 10, 15, 0, 10, 90, 10, 255, 10, 10, 10, 0}))
        << f;
  UndoStack& stack = doc.attachment->GetStack();
  ASSERT_EQ(stack.CountActions(), 1);
  EXPECT_EQ(static_cast<const UndoFilmAction*>(stack.GetActionAt(0))->GetUndoText(),
            "Undo DiffMatte");
  stack.Undo();
  EXPECT_EQ(Bytes(shot->GetFrame(2)), before);

  RecordingCanvas noPlate(nullptr, &mProgress);
  EXPECT_EQ(ThrownCode([&] { DifferenceMatteCommand(canvas, noPlate, thresholds, 0, false); }),
            SInt32(kNilPointerError));
}

// A plate given frame by frame (a composition's renders): each frame of the range is matted
// against the plate's frame of its number; a frame the plate has not, or one of another size,
// stops the run with what failed.
TEST_F(ImageOpsTest, DifferenceMatteReadsThePlateFrameByFrame) {
  auto shot = NewClip(3, 2, 1);
  for (SInt32 f = 1; f <= 3; ++f) SetBytes(shot->GetFrame(f), {10, 10, 10, 7, 10, 10, 10, 7});
  std::vector<SInt32> asked;
  const PlateFrames plate = [&](SInt32 frame) {
    asked.push_back(frame);
    GrPortPtr port = NewGrPortLike(shot->GetFrame(1));
    // Frame 2's plate agrees with the first pixel only.
    SetBytes(port, {10, 10, 10, 0, UInt8(frame == 2 ? 90 : 10), 10, 10, 0});
    return port;
  };
  UndoDocument doc;
  LCommander::SwitchTarget(&doc);
  RecordingCanvas canvas(shot.get(), &mProgress);
  const UInt16 thresholds[3] = {10, 10, 10};
  EXPECT_EQ(DifferenceMatteCommand(canvas, plate, thresholds, 0, false), 0);
  EXPECT_EQ(asked, (std::vector<SInt32>{1, 2, 3}));
  EXPECT_EQ(Bytes(shot->GetFrame(1)), (std::vector<UInt8>{10, 10, 10, 0, 10, 10, 10, 0}));
  EXPECT_EQ(Bytes(shot->GetFrame(2)), (std::vector<UInt8>{10, 10, 10, 0, 10, 10, 10, 255}));

  const struct {
    PlateFrames plate;
    const char* text;
  } failures[] = {
      {[&](SInt32 frame) { return frame == 2 ? GrPortPtr() : plate(frame); },
       "difference matte: the clean plate has no frame 2"},
      {[](SInt32) {
         GrPortPtr small;
         GraphicPort::NewOffscreen(small, Rect{0, 0, 2, 1}, kPixelFormatBGRA, 0, 0);
         return small;
       },
       "difference matte: a port of 2 x 1 against the first's 1 x 2"},
  };
  for (const auto& c : failures) {
    try {
      DifferenceMatteCommand(canvas, c.plate, thresholds, 0, false);
      ADD_FAILURE() << c.text;
    } catch (const LException& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  LCommander::SwitchTarget(nullptr);
}

// Blur White over the range: only the painted channels change, 255 bytes beside a 0 edge drop,
// a radius of 0 posts nothing.
TEST_F(ImageOpsTest, BlurWhiteKeepsToThePaintChannel) {
  auto clip = NewClip(2, 6, 1);
  const std::vector<UInt8> edge = {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                                   255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  for (SInt32 f = 1; f <= 2; ++f) SetBytes(clip->GetFrame(f), edge);
  UndoDocument doc;
  LCommander::SwitchTarget(&doc);
  RecordingCanvas canvas(clip.get(), &mProgress);
  EXPECT_EQ(BlurWhiteCommand(canvas, 0), 0);
  EXPECT_EQ(doc.attachment->GetStack().CountActions(), 0);
  EXPECT_EQ(BlurWhiteCommand(canvas, 1), 0);  // paint channel RGB: alpha kept
  LCommander::SwitchTarget(nullptr);
  const std::vector<UInt8> after = Bytes(clip->GetFrame(2));
  const UInt8 spread = convolve::BlurWhiteTable()[170];  // two 255s of three
  EXPECT_EQ((std::vector<UInt8>(after.begin() + 12, after.begin() + 16)),
            (std::vector<UInt8>{spread, spread, spread, 255}));
  EXPECT_EQ(after[11], 0);
  EXPECT_EQ(after[23], 255);
  doc.attachment->GetStack().Undo();
  EXPECT_EQ(Bytes(clip->GetFrame(2)), edge);
}

// A preview shows a changed copy and never the frame itself; the frame's own port is back after
// the dialog, also when the dialog fails.
TEST_F(ImageOpsTest, PreviewsChangeACopyAndGiveTheFrameBack) {
  auto clip = NewClip(3, 6, 4);
  for (SInt32 f = 1; f <= 3; ++f) Pattern(clip->GetFrame(f), UInt32(f));
  RecordingCanvas canvas(clip.get(), &mProgress);
  canvas.current = 2;
  const GrPortPtr own = clip->GetFrame(2);
  const std::vector<UInt8> before = Bytes(own);
  const colour::LevelsSettings levels[5] = {{0, 255, 255, 0, 100}, {}, {}, {}, {}};
  const bool changed[5] = {true, false, false, false, false};
  const struct {
    const char* name;
    void (*update)(StPreviewFrame&);
  } cases[] = {
      {"brightness and contrast", [](StPreviewFrame& p) { PreviewBrightnessContrast(p, 30, 20); }},
      {"hue and saturation", [](StPreviewFrame& p) { PreviewHueSaturation(p, 0, -40); }},
      {"color balance", [](StPreviewFrame& p) { PreviewColorBalance(p, 0, 50, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      StPreviewFrame preview(canvas);
      EXPECT_EQ(clip->GetFrame(2).Get(), preview.Preview().Get());
      c.update(preview);
      EXPECT_NE(Bytes(clip->GetFrame(2)), before);
      c.update(preview);  // each update starts from the unchanged frame
      EXPECT_EQ(Bytes(preview.Frame()), before);
    }
    EXPECT_EQ(clip->GetFrame(2).Get(), own.Get());
    EXPECT_EQ(Bytes(own), before);
  }
  EXPECT_EQ(ThrownCode([&] {
              StPreviewFrame preview(canvas);
              PreviewLevels(preview, levels, changed);
              ThrowLException(kGenericError, "the dialog failed");
            }),
            SInt32(kGenericError));
  EXPECT_EQ(clip->GetFrame(2).Get(), own.Get());
  EXPECT_EQ(Bytes(own), before);
  // The brightness and contrast preview agrees with the command when contrast is 0.
  GrPortPtr copy = NewPort(6, 4, kPixelFormatBGRA);
  {
    StPreviewFrame preview(canvas);
    PreviewBrightnessContrast(preview, 30, 0);
    CopyGrPort(preview.Preview(), copy);
  }
  std::vector<UInt8> expected = before;
  for (size_t i = 0; i < expected.size(); ++i)
    if (i % 4 != 3) expected[i] = UInt8(std::min(expected[i] + 30, 255));
  EXPECT_EQ(Bytes(copy), expected);
}

// The Levels dialog's preview shows the frame as OK will leave it: every changed channel's table,
// in the command's order, the master's and each colour's and the matte's together; unchanged
// channels are left out whatever their settings; with Preview off the frame as it is.
TEST_F(ImageOpsTest, TheLevelsPreviewShowsWhatTheCommandApplies) {
  const colour::LevelsSettings identity{}, ramp{20, 200, 0, 255, 199}, invert{0, 255, 255, 0, 100},
      lift{0, 255, 60, 230, 56}, crush{90, 120, 0, 255, 100};
  const struct {
    const char* what;
    colour::LevelsSettings settings[5];
    bool changed[5];
  } cases[] = {
      {"master alone", {ramp, invert, identity, identity, identity}, {true, false, false, false}},
      {"master and red", {ramp, invert, identity, identity, identity}, {true, true}},
      {"red alone", {identity, lift, identity, identity, identity}, {false, true}},
      {"green", {lift, identity, crush, identity, identity}, {true, false, true}},
      {"blue", {identity, identity, identity, invert, identity}, {true, false, false, true}},
      {"matte", {ramp, identity, identity, identity, lift}, {true, false, false, false, true}},
      {"all five", {lift, ramp, invert, crush, ramp}, {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = NewClip(3, 7, 5);
    for (SInt32 f = 1; f <= 3; ++f) Pattern(clip->GetFrame(f), UInt32(f * 37));
    RecordingCanvas canvas(clip.get(), &mProgress);
    canvas.current = 2;
    const std::vector<UInt8> before = Bytes(clip->GetFrame(2));
    std::vector<UInt8> shown, off;
    {
      StPreviewFrame preview(canvas);
      PreviewLevelsDialog(preview, c.settings, c.changed, true);
      shown = Bytes(clip->GetFrame(2));
      PreviewLevelsDialog(preview, c.settings, c.changed, false);
      off = Bytes(clip->GetFrame(2));
    }
    EXPECT_EQ(off, before);
    ASSERT_EQ(Bytes(clip->GetFrame(2)), before) << "the preview changed the frame";
    LevelsIter iter(&canvas, c.settings, c.changed);
    ASSERT_EQ(iter.Run(), 0);
    EXPECT_EQ(shown, Bytes(clip->GetFrame(2)));
    EXPECT_NE(shown, before);
  }
}

TEST_F(ImageOpsTest, FilterRadiusFieldsKeepTheRecordInRange) {
  for (SInt32 item = 1; item <= 6; ++item)
    EXPECT_EQ(PopupItemFromChannel(ChannelFromPopupItem(item)), item);
  EXPECT_EQ(ChannelFromPopupItem(5), 1);  // "Alpha"
  FilterDialogRecord record;
  record.constrain = true;
  EXPECT_FALSE(ReadFilterRadiusFields(record, 1, 1, 9, 5));  // v follows h: nothing new
  EXPECT_TRUE(ReadFilterRadiusFields(record, 1, 150, 0, 40));
  EXPECT_EQ(record.horizontal, 100);
  EXPECT_EQ(record.vertical, 100);
  EXPECT_EQ(record.strength, 10);
  record.constrain = false;
  EXPECT_TRUE(ReadFilterRadiusFields(record, 6, -3, 2, 0));
  EXPECT_EQ(record.horizontal, 100);  // a negative radius leaves the record's
  EXPECT_EQ(record.vertical, 2);
  EXPECT_EQ(record.strength, 10);
  EXPECT_EQ(record.channel, 5);

  // The preview is the command's filter on the copy.
  GrPortPtr work = NewPort(9, 7, kPixelFormatBGRA), expected = NewPort(9, 7, kPixelFormatBGRA);
  Pattern(work, 4);
  CopyGrPort(work, expected);
  record = FilterDialogRecord{};
  record.kind = rank::kMedian;
  ComputeFilterPreview(record, work);
  RankFilter(expected, 1, 1, 0, rank::kMedian, nullptr, GrPortPtr());
  EXPECT_EQ(Bytes(work), Bytes(expected));
}

TEST_F(ImageOpsTest, PaddedPortsRepeatTheEdgesAndScratchPortsStayTheCallers) {
  GrPortPtr port = NewPort(100, 80, kPixelFormatBGRA);
  Pattern(port, 9);
  GrPortPtr padded = NewPaddedPort(port, 2, 2, nullptr, true);
  EXPECT_EQ(padded->GetWidth(), 104);
  EXPECT_EQ(padded->GetHeight(), 84);
  FillPaddedPort(port, padded, 2, 2);
  const std::vector<UInt8> inner = Bytes(port), outer = Bytes(padded);
  auto px = [](const std::vector<UInt8>& b, SInt32 w, SInt32 x, SInt32 y) {
    return std::vector<UInt8>(b.begin() + (y * w + x) * 4, b.begin() + (y * w + x) * 4 + 4);
  };
  EXPECT_EQ(px(outer, 104, 0, 0), px(inner, 100, 0, 0));       // corner
  EXPECT_EQ(px(outer, 104, 103, 83), px(inner, 100, 99, 79));  // corner
  EXPECT_EQ(px(outer, 104, 0, 40), px(inner, 100, 0, 38));     // left margin
  EXPECT_EQ(px(outer, 104, 50, 83), px(inner, 100, 48, 79));   // bottom margin

  // A scratch port passed in is used and left to the caller.
  GrPortPtr scratch = NewPaddedPort(port, 2, 2, nullptr, false);
  EXPECT_FALSE(ConvolveGWorld(port, Kernel(1, 1, 0, convolve::kGaussian), 0, nullptr, scratch));
  EXPECT_TRUE(scratch);
  EXPECT_EQ(scratch->GetWidth(), 100);
}

TEST_F(ImageOpsTest, FilterEntriesRefuseWhatTheyCannotDo) {
  GrPortPtr port = NewPort(8, 8, kPixelFormatBGRA);
  Pattern(port, 3);
  const std::vector<UInt8> before = Bytes(port);
  ConvolutionKernel odd = Kernel(1, 1, 0, convolve::kGaussian);
  odd.kind = 4;
  EXPECT_TRUE(ConvolveGWorld(port, odd, 0, nullptr, GrPortPtr()));
  EXPECT_FALSE(ConvolveGWorld(port, Kernel(1, 1, 0, convolve::kGaussian), 6, nullptr, GrPortPtr()));
  EXPECT_EQ(Bytes(port), before);
  EXPECT_EQ(ThrownCode([&] { RankFilter(port, 1, 1, 0, 3, nullptr, GrPortPtr()); }),
            SInt32(kGenericError));
  EXPECT_EQ(Bytes(port), before);

  const Rect six{0, 0, 6, 6};
  EXPECT_FALSE(KernelFitsRect(Kernel(3, 3, 10, convolve::kBoxBlur), &six));
  EXPECT_TRUE(KernelFitsRect(Kernel(7, 7, 0, convolve::kCustomKernel), &six));
  EXPECT_TRUE(KernelFitsRect(Kernel(3, 3, 10, convolve::kBoxBlur), nullptr));
  EXPECT_TRUE(KernelFitsRect(Kernel(2, 2, 10, convolve::kBoxBlur), &six));
}

}  // namespace
