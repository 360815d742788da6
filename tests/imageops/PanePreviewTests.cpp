// The preview pane's previews on small frames: what each computes into the main image, the
// part of the image it works on, and what it leaves alone; and where fit mode 1 draws an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imageops/filters/DirtRemoval.h"
#include "imageops/filters/FilterDialogModel.h"
#include "imageops/filters/PanePreviews.h"
#include "imageops/frameops/CombineOps.h"
#include "imageops/mattes/MatteBlur.h"
#include "platform/toolbox/QuickDraw.h"
#include "tests/imageops/ImageOpsTestSupport.h"
#include "viewers/GWorldView.h"

namespace {

std::string FitRectText(const Rect& r) {
  return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) +
         " " + std::to_string(r.right);
}

TEST(GWorldViewFit, TheWholeImageFillsOneSideAndIsCentredOnTheOther) {
  const Rect frame{0, 0, 30, 40};
  const struct {
    SInt32 w, h;
    const char* rect;
  } cases[] = {
      {320, 240, "0 0 30 40"},  // the pane's own proportions
      {20, 15, "0 0 30 40"},    // enlarged
      {100, 25, "10 0 20 40"},  // wide: 40 x 10, centred down
      {10, 60, "0 17 30 22"},   // tall: 5 x 30, centred across, its half pixel dropped
      {7, 3, "6 0 23 40"},      // 17.14 high, rounded down
      {80, 3, "14 0 16 40"},    // 1.5 high, rounded up
      {1000, 1, "14 0 15 40"},  // 0.04 high: at least 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(FitRectText(GWorldView::FitRect(frame, c.w, c.h)), c.rect);
  }
  EXPECT_EQ(FitRectText(GWorldView::FitRect(Rect{5, 8, 35, 48}, 100, 25)), "15 8 25 48")
      << "placed within the frame";
}

constexpr UInt8 kBlack = 0, kWhite = 255, kGrey = 100;

// 'BGRA' bytes of one grey level with white spots (x, y); alpha 255.
std::vector<UInt8> FrameBytes(int width, int height, UInt8 fill,
                              const std::vector<std::pair<int, int>>& spots) {
  std::vector<UInt8> b(size_t(width) * height * 4, fill);
  for (size_t i = 3; i < b.size(); i += 4) b[i] = 255;
  for (const auto& [x, y] : spots)
    for (int k = 0; k < 3; ++k) b[(size_t(y) * width + x) * 4 + size_t(k)] = kWhite;
  return b;
}

// The white places of a frame's bytes, as "x,y" texts.
std::vector<std::string> WhitePlaces(const std::vector<UInt8>& b, int width) {
  std::vector<std::string> out;
  for (size_t i = 0; i < b.size() / 4; ++i)
    if (b[i * 4] == kWhite && b[i * 4 + 1] == kWhite && b[i * 4 + 2] == kWhite)
      out.push_back(std::to_string(i % size_t(width)) + "," + std::to_string(i / size_t(width)));
  return out;
}

std::vector<std::string> Block(int x0, int y0, int x1, int y1) {
  std::vector<std::string> out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.push_back(std::to_string(x) + "," + std::to_string(y));
  return out;
}

class GWorldViewPreviewTest : public ImageOpsTest {
 protected:
  GWorldViewPreviewTest() : mView(Info()) {}
  void TearDown() override {
    mView.SetMainImage(GrPortPtr());
    mView.SetSecondImage(GrPortPtr());
    ImageOpsTest::TearDown();
  }
  static SPaneInfo Info() {
    SPaneInfo info;
    info.width = 40;
    info.height = 30;
    return info;
  }
  // A main image of the frame's size full of other bytes, and the frame as the second image shown
  // (as "Full" leaves it): a preview must start afresh and not write the frame.
  GrPortPtr SetUpImages(const GrPortPtr& frame) {
    GrPortPtr main = NewPort(frame->GetWidth(), frame->GetHeight(), kPixelFormatBGRA);
    Pattern(main, 9);
    mView.SetMainImage(main);
    mView.SetSecondImage(frame);
    mView.SetSecondImageShown(true);
    return main;
  }
  GWorldView mView;
};

// A 30 x 12 frame with white spots at (2, 6) and (15, 6); the maximum of radius 1 grows each
// into a 3 x 3 block. Zoomed in once the pane shows columns 5 to 24, so only the second grows.
TEST_F(GWorldViewPreviewTest, FilterWorksOnThePartShownFromTheUnfilteredFrame) {
  const struct {
    const char* name;
    bool zoom, whole;
    bool leftGrows;
  } cases[] = {
      {"fitted", false, false, true},
      {"zoomed", true, false, false},
      {"zoomed, whole image asked for", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<UInt8> before = FrameBytes(30, 12, kBlack, {{2, 6}, {15, 6}});
    const GrPortPtr frame = NewPort(30, 12, kPixelFormatBGRA);
    SetBytes(frame, before);
    const GrPortPtr main = SetUpImages(frame);
    if (c.zoom) mView.ZoomIn();
    imageops::FilterDialogRecord record;
    record.kind = 1;  // maximum
    imageops::PreviewFilter(mView, record, frame, c.whole);
    EXPECT_FALSE(mView.IsSecondImageShown()) << "the preview shows";
    EXPECT_EQ(Bytes(frame), before) << "the frame is not written";
    std::vector<std::string> white = c.leftGrows ? Block(1, 5, 3, 7) : Block(2, 6, 2, 6);
    for (const std::string& p : Block(14, 5, 16, 7)) white.push_back(p);
    std::sort(white.begin(), white.end());
    std::vector<std::string> got = WhitePlaces(Bytes(main), 30);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, white);
    // Again with a larger radius: from the frame, not from the last preview.
    record.horizontal = record.vertical = 0;
    imageops::PreviewFilter(mView, record, frame, c.whole);
    EXPECT_EQ(Bytes(main), before);
  }
}

// A Gaussian kernel no larger than the part shown runs within it; a larger one on the whole image
// (the engine leaves a plane alone that is not larger than the kernel, so the image is 60 x 40).
TEST_F(GWorldViewPreviewTest, GaussianLargerThanThePartShownRunsOnTheWholeImage) {
  const std::vector<UInt8> before = FrameBytes(60, 40, kBlack, {{5, 20}, {20, 20}});
  const GrPortPtr frame = NewPort(60, 40, kPixelFormatBGRA);
  SetBytes(frame, before);
  const GrPortPtr main = SetUpImages(frame);
  mView.ZoomIn();
  ASSERT_EQ(FitRectText(mView.GetSourceRect()), "9 15 32 45") << "30 x 23 at 0.75";
  for (const SInt32 radius : {1, 10}) {  // 7 and 35 taps
    SCOPED_TRACE(radius);
    imageops::FilterDialogRecord record;
    record.kind = 4;
    record.horizontal = record.vertical = radius;
    imageops::PreviewFilter(mView, record, frame, false);
    const GrPortPtr whole = NewPort(60, 40, kPixelFormatBGRA);
    SetBytes(whole, before);
    imageops::ComputeFilterPreview(record, whole);
    const std::vector<UInt8> got = Bytes(main), expected = Bytes(whole);
    // Inside the part, away from its edges: as the engine on the whole image.
    const size_t spot = (20 * 60 + 20) * 4;
    EXPECT_NE(got[spot], before[spot]) << "the spot shown is blurred";
    EXPECT_EQ(got[spot], expected[spot]);
    // Outside it: unfiltered for the small kernel, filtered for the large one.
    const size_t left = (20 * 60 + 5) * 4;
    if (radius == 1) {
      EXPECT_EQ(std::vector<UInt8>(got.begin() + left - 4, got.begin() + left + 8),
                std::vector<UInt8>(before.begin() + left - 4, before.begin() + left + 8));
    } else {
      EXPECT_NE(got[left], before[left]);
      EXPECT_EQ(got, expected) << "a kernel wider than 30 columns";
    }
  }
}

// The canvas's current frame, blurred by the mode's operation through its paint channel's mask.
TEST_F(GWorldViewPreviewTest, MatteBlurRunsTheModesOperationOnTheCurrentFrame) {
  auto clip = NewClip(2, 7, 7);
  const std::vector<UInt8> current = FrameBytes(7, 7, kBlack, {{3, 3}, {4, 3}});
  SetBytes(clip->GetFrame(1), FrameBytes(7, 7, kGrey, {}));
  SetBytes(clip->GetFrame(2), current);
  RecordingCanvas canvas(clip.get(), &mProgress);
  canvas.current = 2;
  const struct {
    const char* name;
    SInt32 mode;
    SInt16 paintChannel;
    void (*op)(const GrPortPtr&, SInt32, UInt32);
  } cases[] = {
      {"white", imageops::kPreviewBlurWhite, 0, imageops::BlurMatteWhite},
      {"black", imageops::kPreviewBlurBlack, 0, imageops::BlurMatteBlack},
      {"white on red", imageops::kPreviewBlurWhite, 3, imageops::BlurMatteWhite},
      {"another mode", 6, 0, nullptr},
  };
  std::vector<std::vector<UInt8>> results;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.paintChannel = c.paintChannel;
    const GrPortPtr main = SetUpImages(clip->GetFrame(2));
    imageops::PreviewMatteBlur(mView, canvas, c.mode, 1);
    const GrPortPtr expected = NewPort(7, 7, kPixelFormatBGRA);
    SetBytes(expected, current);
    if (c.op) c.op(expected, 1, ProtectMaskForPaintChannel(c.paintChannel, expected));
    EXPECT_EQ(Bytes(main), Bytes(expected));
    EXPECT_EQ(Bytes(clip->GetFrame(2)), current);
    results.push_back(Bytes(main));
  }
  EXPECT_NE(results[0], results[1]) << "white and black differ on this frame";
  EXPECT_NE(results[0], results[2]) << "the red channel is the only one painted";
  EXPECT_NE(results[0], current);
  EXPECT_EQ(results[3], current);
}

// A white speck at (2, 2) of 5 x 5 grey frames, radius 1: Blend repairs it from its grey
// neighbours; Previous only where the frame before is clean there, and never on the first frame.
TEST_F(GWorldViewPreviewTest, DirtRemovalRepairsTheFrameGivenAgainstTheCanvasFrames) {
  auto clip = NewClip(3, 5, 5);
  SetBytes(clip->GetFrame(1), FrameBytes(5, 5, kGrey, {{2, 2}}));
  SetBytes(clip->GetFrame(2), FrameBytes(5, 5, kGrey, {}));
  SetBytes(clip->GetFrame(3), FrameBytes(5, 5, kGrey, {}));
  const std::vector<UInt8> speck = FrameBytes(5, 5, kGrey, {{2, 2}});
  const std::vector<UInt8> clean = FrameBytes(5, 5, kGrey, {});
  const imageops::DirtColour white{255, 255, 255};
  const struct {
    const char* name;
    bool previous;
    SInt32 current;
    bool repaired;
  } cases[] = {
      {"blend", false, 1, true},
      {"previous, speck before too", true, 2, false},  // frame 1 has it
      {"previous, clean before", true, 3, true},       // frame 2 is clean
      {"previous on the first frame", true, 1, false},
  };
  RecordingCanvas canvas(clip.get(), &mProgress);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.current = c.current;
    const GrPortPtr frame = NewPort(5, 5, kPixelFormatBGRA);
    SetBytes(frame, speck);
    const GrPortPtr main = SetUpImages(frame);
    imageops::PreviewDirtRemoval(mView, canvas, frame, 1, 10, white, c.previous);
    EXPECT_EQ(Bytes(main), c.repaired ? clean : speck);
    EXPECT_EQ(Bytes(frame), speck);
  }

  RecordingCanvas noClip(nullptr, &mProgress);
  const GrPortPtr frame = NewPort(5, 5, kPixelFormatBGRA);
  SetUpImages(frame);
  try {
    imageops::PreviewDirtRemoval(mView, noClip, frame, 1, 10, white, true);
    ADD_FAILURE() << "no error";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
    EXPECT_NE(std::string(e.what()).find("dirt preview: Previous without a clip"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(
      ThrownCode([&] { imageops::PreviewDirtRemoval(mView, noClip, frame, 1, 10, white, false); }),
      0)
      << "Blend needs no clip";
}

// A 20 x 10 white image drawn into a black port of the pane's size: where each fit mode puts it.
TEST_F(GWorldViewPreviewTest, FitModeOneDrawsTheWholeImageEnlargedAndCentred) {
  const Rect bounds{0, 0, 30, 40};
  GWorldPtr world = nullptr;
  ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr saved = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&saved, &savedDevice);
  SetGWorld(world, nullptr);
  const GrPortPtr image = NewPort(20, 10, kPixelFormatBGRA);
  SetBytes(image, FrameBytes(20, 10, kWhite, {}));
  mView.SetMainImage(image);
  const struct {
    SInt32 mode;
    std::vector<std::string> white;
  } cases[] = {
      {0, Block(0, 0, 19, 9)},   // fitted as zoom leaves it: never enlarged, at the top left
      {1, Block(0, 5, 39, 24)},  // 40 x 20, centred down
      {2, {}},                   // nothing drawn
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    GrPortPtr port(kCurrentPortPtr);
    SetBytes(port, FrameBytes(40, 30, kBlack, {}));
    mView.SetFitMode(c.mode);
    mView.DrawSelf();
    std::vector<std::string> got = WhitePlaces(Bytes(port), 40), white = c.white;
    std::sort(got.begin(), got.end());
    std::sort(white.begin(), white.end());
    EXPECT_EQ(got, white);
  }
  SetGWorld(saved, savedDevice);
  DisposeGWorld(world);
}

TEST_F(GWorldViewPreviewTest, WithoutAMainImageThePreviewsDoNothing) {
  RecordingCanvas noClip(nullptr, &mProgress);
  imageops::FilterDialogRecord record;
  EXPECT_EQ(ThrownCode([&] {
              imageops::PreviewFilter(mView, record, GrPortPtr(), false);
              imageops::PreviewMatteBlur(mView, noClip, imageops::kPreviewBlurWhite, 1);
              imageops::PreviewDirtRemoval(mView, noClip, GrPortPtr(), 1, 10,
                                           imageops::DirtColour{}, true);
            }),
            0);
}

}  // namespace
