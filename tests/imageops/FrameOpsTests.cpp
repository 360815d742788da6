// The whole-frame routines on ports and the Image commands over a clip's range with their undo.
#include <gtest/gtest.h>

#include <numeric>

#include "base/undo/UndoCommander.h"
#include "graphics/StPortChange.h"
#include "imageops/adjust/LookupTables.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/frameops/FrameOps.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace {

TEST_F(ImageOpsTest, ComplementsByDepthAndByte) {
  GrPortPtr rgba = NewPort(2, 1, kPixelFormatBGRA);
  SetBytes(rgba, {0, 100, 255, 7, 1, 2, 3, 200});
  NegateGWorld(rgba);
  EXPECT_EQ(Bytes(rgba), (std::vector<UInt8>{255, 155, 0, 7, 254, 253, 252, 200}));
  InvertChannelByte(rgba, 3);
  EXPECT_EQ(Bytes(rgba), (std::vector<UInt8>{255, 155, 0, 248, 254, 253, 252, 55}));

  GrPortPtr grey = NewPort(3, 1, kPixelFormatGrey);
  SetBytes(grey, {0, 128, 255});
  NegateGWorld(grey);
  EXPECT_EQ(Bytes(grey), (std::vector<UInt8>{255, 127, 0}));

  EXPECT_EQ(ThrownCode([&] { InvertChannelByte(grey, 0); }), SInt32(kGenericError));
  EXPECT_EQ(ThrownCode([&] { InvertChannelByte(rgba, 4); }), SInt32(kGenericError));
}

TEST_F(ImageOpsTest, MirrorsAndRotation) {
  // An 8-bit frame of odd width keeps its middle column; one pixel wide stays as it is.
  GrPortPtr odd = NewPort(3, 2, kPixelFormatGrey);
  SetBytes(odd, {1, 2, 3, 4, 5, 6});
  MirrorRows8(odd);
  EXPECT_EQ(Bytes(odd), (std::vector<UInt8>{3, 2, 1, 6, 5, 4}));
  GrPortPtr thin = NewPort(1, 2, kPixelFormatGrey);
  SetBytes(thin, {9, 8});
  MirrorPortHorizontal(thin);
  EXPECT_EQ(Bytes(thin), (std::vector<UInt8>{9, 8}));

  // Pixels of one bit, the first in the high bit: 10 pixels 1100000001 reverse to 1000000011, the
  // spare bits of the row cleared.
  GrPortPtr bits = NewPort(10, 1, kPixelFormat1);
  {
    StLockPxls lock(bits, kLockWrite, kLockWait);
    UInt8* row = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    std::fill(row, row + bits->GetRowBytes(), UInt8(0xFF));
    row[0] = 0xC0, row[1] = 0x7F;  // 11000000 01|111111 (spare bits set)
  }
  MirrorPortHorizontal(bits);
  {
    StLockPxls lock(bits, kLockRead, kLockWait);
    const UInt8* row = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    EXPECT_EQ(row[0], 0x80);
    EXPECT_EQ(row[1], 0xC0);
    for (SInt32 i = 2; i < bits->GetRowBytes(); ++i) EXPECT_EQ(row[i], 0) << i;
  }

  GrPortPtr rgba = NewPort(2, 3, kPixelFormatBGRA);
  std::vector<UInt8> b(24);
  std::iota(b.begin(), b.end(), UInt8(0));
  SetBytes(rgba, b);
  MirrorPortHorizontal(rgba);
  EXPECT_EQ(Bytes(rgba), (std::vector<UInt8>{4, 5, 6,  7,  0,  1,  2,  3,  12, 13, 14, 15,
                                             8, 9, 10, 11, 20, 21, 22, 23, 16, 17, 18, 19}));
  SetBytes(rgba, b);
  EXPECT_EQ(MirrorPortVertical(rgba), 0);
  EXPECT_EQ(Bytes(rgba), (std::vector<UInt8>{16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11,
                                             12, 13, 14, 15, 0,  1,  2,  3,  4, 5, 6,  7}));
  // Odd height: the middle row is reversed too; twice gives the frame back.
  SetBytes(rgba, b);
  EXPECT_EQ(RotatePort180(rgba), 0);
  EXPECT_EQ(Bytes(rgba), (std::vector<UInt8>{20, 21, 22, 23, 16, 17, 18, 19, 12, 13, 14, 15,
                                             8,  9,  10, 11, 4,  5,  6,  7,  0,  1,  2,  3}));
  EXPECT_EQ(RotatePort180(rgba), 0);
  EXPECT_EQ(Bytes(rgba), b);
}

TEST_F(ImageOpsTest, LookupTablesOnPorts) {
  std::vector<UInt8> invert(256);
  for (int i = 0; i < 256; ++i) invert[i] = UInt8(255 - i);

  // ApplyLookupTable8 maps the spare bytes after a row's last pixel too.
  GrPortPtr grey = NewPort(3, 2, kPixelFormatGrey);
  ASSERT_GT(grey->GetRowBytes(), 3);
  {
    StLockPxls lock(grey, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    std::fill(base, base + 2 * grey->GetRowBytes(), UInt8(10));
  }
  ApplyLookupTable8(grey, invert.data());
  {
    StLockPxls lock(grey, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    for (SInt32 i = 0; i < 2 * grey->GetRowBytes(); ++i) EXPECT_EQ(base[i], 245) << i;
  }

  // CopyThroughLookupTable keeps the destination's alpha, not the source's.
  GrPortPtr src = NewPort(1, 1, kPixelFormatBGRA), dst = NewPort(1, 1, kPixelFormatBGRA);
  SetBytes(src, {1, 2, 3, 4});
  SetBytes(dst, {0, 0, 0, 99});
  CopyThroughLookupTable(src, dst, invert.data());
  EXPECT_EQ(Bytes(dst), (std::vector<UInt8>{254, 253, 252, 99}));

  // An identity master table and a red table of zeros clear the red byte only.
  std::vector<UInt8> store(1024);
  for (int k = 0; k < 4; ++k) std::iota(store.begin() + 256 * k, store.begin() + 256 * (k + 1), 0);
  std::fill(store.begin() + 256, store.begin() + 512, UInt8(0));
  GrPortPtr frame = NewPort(2, 1, kPixelFormatBGRA);
  SetBytes(frame, {10, 20, 30, 40, 50, 60, 70, 80});
  ApplyLookupTableInPlace(frame, store.data());
  ApplyRGBLookupTablesInPlace(frame, store.data() + 256);
  EXPECT_EQ(Bytes(frame), (std::vector<UInt8>{10, 20, 0, 40, 50, 60, 0, 80}));
  GrPortPtr copy = NewPort(2, 1, kPixelFormatBGRA);
  SetBytes(frame, {10, 20, 30, 40, 50, 60, 70, 80});
  CopyThroughRGBLookupTables(frame, copy, store.data() + 256);
  EXPECT_EQ(Bytes(copy)[2], 0);
  EXPECT_EQ(Bytes(copy)[1], 20);
}

// The lookup-table view's tables: a click sets one clamped column, a drag every column of the
// line between two mouse positions however far apart, Reset the channel's tables, and the preview
// takes the master table for RGB and the colour tables for any other channel.
TEST_F(ImageOpsTest, LookupTablesDrawnInPencilMode) {
  using imageops::LookupTables;
  struct Click {
    int h, v;
    int column, value;
  };
  const Click clicks[] = {
      {10, 0, 10, 255}, {-5, 300, 0, 0}, {400, -7, 255, 255}, {128, 200, 128, 55}};
  for (const Click& c : clicks) {
    LookupTables t;
    t.Plot(imageops::kLookupGreen, c.h, c.v);
    EXPECT_EQ(t.Table(imageops::kLookupGreen)[c.column], c.value) << c.h << ", " << c.v;
    EXPECT_EQ(t.Table(imageops::kLookupRGB)[c.column], c.column) << "another channel changed";
  }

  // Lines steep and shallow, both ways, from beyond the view's edges: every column the line
  // crosses takes it, the ends included.
  struct Line {
    int h0, v0, h1, v1;
  };
  const Line lines[] = {{-20, 255, 275, 0}, {255, 0, 0, 255}, {3, 0, 5, 240}, {40, 100, 200, 110}};
  for (const Line& l : lines) {
    LookupTables t;
    t.PlotLine(imageops::kLookupRGB, l.h0, l.v0, l.h1, l.v1);
    const int from = std::clamp(std::min(l.h0, l.h1), 0, 255),
              to = std::clamp(std::max(l.h0, l.h1), 0, 255);
    for (int x = from; x <= to; ++x) {
      // An edge column past which the line goes keeps the last clamped step's height.
      if ((x == 0 && std::min(l.h0, l.h1) < 0) || (x == 255 && std::max(l.h0, l.h1) > 255))
        continue;
      // The line's height at the column, within the half pixel the walk rounds by (the first and
      // last columns of a steep line hold its end's height).
      const double at =
          l.h1 == l.h0 ? l.v1 : l.v0 + double(l.v1 - l.v0) * (x - l.h0) / (l.h1 - l.h0);
      const int want = 255 - std::clamp(int(at + 0.5), 0, 255);
      const int got = t.Table(imageops::kLookupRGB)[x];
      if (std::abs(l.v1 - l.v0) <= std::abs(l.h1 - l.h0))
        EXPECT_LE(std::abs(got - want), 1) << "column " << x << " of " << l.h0 << "," << l.v0;
      else
        EXPECT_NE(got, x) << "column " << x << " was left out";
    }
    EXPECT_EQ(t.Table(imageops::kLookupRGB)[std::clamp(l.h1, 0, 255)],
              255 - std::clamp(l.v1, 0, 255));
  }

  // Reset: RGB puts the four stored tables back, another channel only its own; alpha is kept by
  // neither the RGB reset nor the store.
  LookupTables t;
  for (int c = imageops::kLookupRGB; c <= imageops::kLookupAlpha; ++c) t.PlotLine(c, 0, 0, 255, 0);
  t.Reset(imageops::kLookupBlue);
  EXPECT_EQ(t.Table(imageops::kLookupBlue)[7], 7);
  EXPECT_EQ(t.Table(imageops::kLookupRed)[7], 255);
  uint8_t store[imageops::kLookupStoreSize];
  t.CopyToStore(store);
  EXPECT_EQ(store[256 + 7], 255);  // red
  EXPECT_EQ(store[768 + 7], 7);    // blue
  t.Reset(imageops::kLookupRGB);
  EXPECT_EQ(t.Table(imageops::kLookupRed)[7], 7);
  EXPECT_EQ(t.Table(imageops::kLookupAlpha)[7], 255);

  // The preview: RGB through the master only, Red through red, green and blue, never the master.
  LookupTables p;
  p.PlotLine(imageops::kLookupRGB, 0, 0, 255, 255);    // the master inverts
  p.PlotLine(imageops::kLookupRed, 0, 255, 255, 255);  // red to 0
  GrPortPtr source = NewPort(1, 1, kPixelFormatBGRA), preview = NewPort(1, 1, kPixelFormatBGRA);
  SetBytes(source, {10, 20, 30, 40});
  SetBytes(preview, {0, 0, 0, 99});
  p.Preview(imageops::kLookupRGB, source, preview);
  EXPECT_EQ(Bytes(preview), (std::vector<UInt8>{245, 235, 225, 99}));
  p.Preview(imageops::kLookupRed, source, preview);
  EXPECT_EQ(Bytes(preview), (std::vector<UInt8>{10, 20, 0, 99}));
}

// The commands over a 10-frame clip: every frame changed as the routine changes a copy of it, and
// one undo restores all ten.
struct UndoDocument : LCommander, CUndoCommander {
  UndoDocument() : CUndoCommander(this) {
    attachment = new CUndoStackAttachment();
    AddAttachment(attachment);
  }
  CUndoStackAttachment* attachment;
};

TEST_F(ImageOpsTest, CommandsChangeTheRangeAndUndoAsOneStep) {
  std::vector<UInt8> store(1024);
  for (int i = 0; i < 256; ++i) {
    store[i] = UInt8(255 - i);                  // master: invert
    store[256 + i] = UInt8(i / 2);              // red
    store[512 + i] = UInt8(i);                  // green
    store[768 + i] = UInt8(i < 128 ? 0 : 255);  // blue
  }
  const struct {
    const char* name;
    SInt16 (*command)(FilmCanvas&, const UInt8*);
    void (*routine)(const GrPortPtr&, const UInt8*);
    const char* undoText;
    const char* title;  // of the (last) progress dialog
  } cases[] = {
      {"negate", [](FilmCanvas& c, const UInt8*) { return NegateFilmCommand(c); },
       [](const GrPortPtr& p, const UInt8*) { NegateGWorld(p); }, "Undo Negate", "Inverting"},
      {"flip", [](FilmCanvas& c, const UInt8*) { return FlipHorizontalCommand(c); },
       [](const GrPortPtr& p, const UInt8*) { MirrorPortHorizontal(p); }, "Undo Flip Horz",
       "Flip Horizontal"},
      {"flip vertical", [](FilmCanvas& c, const UInt8*) { return FlipVerticalCommand(c); },
       [](const GrPortPtr& p, const UInt8*) { MirrorPortVertical(p); }, "Undo Flip Vert",
       "Flip Vertical"},
      {"flip both", [](FilmCanvas& c, const UInt8*) { return FlipBothCommand(c); },
       [](const GrPortPtr& p, const UInt8*) { RotatePort180(p); }, "Undo Flip Vert",
       "Flip Vertical"},
      {"rotate", [](FilmCanvas& c, const UInt8*) { return Rotate180Command(c); },
       [](const GrPortPtr& p, const UInt8*) { RotatePort180(p); }, "Undo Rotate", "Rotate 180"},
      {"lookup", [](FilmCanvas& c, const UInt8* t) { return ApplyRGBLookupCommand(c, t); },
       [](const GrPortPtr& p, const UInt8* t) {
         ApplyLookupTableInPlace(p, t);
         ApplyRGBLookupTablesInPlace(p, t + 256);
       },
       "Undo Lookup", "Applying Lookup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = NewClip(10, 7, 5);
    std::vector<std::vector<UInt8>> before, expected;
    for (SInt32 f = 1; f <= 10; ++f) {
      Pattern(clip->GetFrame(f), UInt32(f));
      before.push_back(Bytes(clip->GetFrame(f)));
      GrPortPtr copy = NewPort(7, 5, kPixelFormatBGRA);
      SetBytes(copy, before.back());
      c.routine(copy, store.data());
      expected.push_back(Bytes(copy));
    }
    UndoDocument doc;
    LCommander::SwitchTarget(&doc);
    RecordingCanvas canvas(clip.get(), &mProgress);
    EXPECT_EQ(c.command(canvas, store.data()), 0);
    LCommander::SwitchTarget(nullptr);
    EXPECT_EQ(mProgress.title, c.title);
    EXPECT_TRUE(mProgress.shown);
    for (SInt32 f = 1; f <= 10; ++f) ASSERT_EQ(Bytes(clip->GetFrame(f)), expected[f - 1]) << f;

    UndoStack& stack = doc.attachment->GetStack();
    ASSERT_EQ(stack.CountActions(), 1);
    const auto* action = static_cast<const UndoFilmAction*>(stack.GetActionAt(0));
    EXPECT_EQ(action->GetUndoText(), c.undoText);
    stack.Undo();
    for (SInt32 f = 1; f <= 10; ++f) EXPECT_EQ(Bytes(clip->GetFrame(f)), before[f - 1]) << f;
    stack.Redo();
    for (SInt32 f = 1; f <= 10; ++f) EXPECT_EQ(Bytes(clip->GetFrame(f)), expected[f - 1]) << f;
  }
}

// Flip Both is two runs under one undo step; stopping the first still starts the second.
TEST_F(ImageOpsTest, FlipBothRunsItsSecondPassAfterAStop) {
  auto clip = NewClip(5, 2, 2);
  for (SInt32 f = 1; f <= 5; ++f)
    SetBytes(clip->GetFrame(f), {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4});
  RecordingCanvas canvas(clip.get(), &mProgress);
  mProgress.stopAfter = 1;  // the horizontal pass stops after its first frame
  FlipBothCommand(canvas);
  EXPECT_EQ(mProgress.begun, 2);
  // Frame 1 flipped both ways, frames 2 to 5 only vertically.
  EXPECT_EQ(Bytes(clip->GetFrame(1)),
            (std::vector<UInt8>{4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
  for (SInt32 f = 2; f <= 5; ++f)
    EXPECT_EQ(Bytes(clip->GetFrame(f)),
              (std::vector<UInt8>{3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2, 2, 2, 2}))
        << f;
}

TEST_F(ImageOpsTest, NegateFollowsThePaintChannel) {
  const struct {
    SInt16 channel;
    std::vector<UInt8> expected;
  } cases[] = {
      {0, {245, 235, 225, 40}}, {1, {245, 235, 225, 215}}, {2, {10, 20, 30, 215}},
      {6, {10, 20, 30, 215}},   {3, {10, 20, 225, 40}},    {4, {10, 235, 30, 40}},
      {5, {245, 20, 30, 40}},   {9, {10, 20, 30, 40}},
  };
  for (const auto& c : cases) {
    auto clip = NewClip(1, 1, 1);
    SetBytes(clip->GetFrame(1), {10, 20, 30, 40});
    RecordingCanvas canvas(clip.get(), &mProgress);
    canvas.paintChannel = c.channel;
    NegateIter iter(&canvas);
    iter.Run();
    EXPECT_EQ(Bytes(clip->GetFrame(1)), c.expected) << "channel " << c.channel;
  }
}

// With a selection only its bounding rectangle is written, mixed by the matte.
TEST_F(ImageOpsTest, LookupThroughTheSelection) {
  std::vector<UInt8> store(1024);
  for (int i = 0; i < 256; ++i)
    store[i] = 255, store[256 + i] = store[512 + i] = store[768 + i] = UInt8(i);
  auto clip = NewClip(2, 4, 1);
  for (SInt32 f = 1; f <= 2; ++f) SetBytes(clip->GetFrame(f), std::vector<UInt8>(16, 0));
  RecordingCanvas canvas(clip.get(), &mProgress);
  canvas.selection = NewPort(4, 1, kPixelFormatGrey);
  SetBytes(canvas.selection, {255, 0, 128, 255});
  EXPECT_EQ(ApplyRGBLookupCommand(canvas, store.data()), 0);
  for (SInt32 f = 1; f <= 2; ++f)
    EXPECT_EQ(Bytes(clip->GetFrame(f)),
              (std::vector<UInt8>{0, 0, 0, 0, 255, 255, 255, 0, 127, 127, 127, 0, 0, 0, 0, 0}));
}

TEST_F(ImageOpsTest, NumberFramesDrawsInItsBoxOnly) {
  auto clip = NewClip(2, 48, 30);
  for (SInt32 f = 1; f <= 2; ++f) SetBytes(clip->GetFrame(f), std::vector<UInt8>(48 * 30 * 4, 255));
  RecordingCanvas canvas(clip.get(), &mProgress);
  EXPECT_EQ(NumberFramesCommand(canvas), 0);
  for (SInt32 f = 1; f <= 2; ++f) {
    const std::vector<UInt8> b = Bytes(clip->GetFrame(f));
    bool inked = false;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 48; ++x) {
        const bool changed = b[size_t(y * 48 + x) * 4] != 255;
        // The box: right edge at 40, bottom at 30 - 5, 15 high.
        if (changed) {
          EXPECT_TRUE(x < 40 && y >= 10 && y < 25) << f << ": " << x << ", " << y;
        }
        inked = inked || changed;
      }
    EXPECT_TRUE(inked) << f;
  }
  // A frame shorter than the box is drawn partly outside, clipped.
  auto low = NewClip(1, 48, 8);
  RecordingCanvas lowCanvas(low.get(), &mProgress);
  EXPECT_EQ(NumberFramesCommand(lowCanvas), 0);
}

TEST_F(ImageOpsTest, BlendFramesIntoFrame) {
  const struct {
    UInt16 weight;
    std::vector<UInt8> expected;
  } cases[] = {
      {0xFFFF, {200, 200, 200, 255}}, {0, {100, 100, 100, 255}}, {0x8000, {150, 150, 150, 255}}};
  for (const auto& c : cases) {
    auto clip = NewClip(3, 1, 1);
    SetBytes(clip->GetFrame(1), {200, 200, 200, 255});
    SetBytes(clip->GetFrame(2), {0, 0, 0, 255});
    SetBytes(clip->GetFrame(3), {100, 100, 100, 255});
    RecordingCanvas canvas(clip.get(), &mProgress);
    BlendFramesIntoFrame(canvas, 1, 3, 2, RGBColor{c.weight, c.weight, c.weight});
    EXPECT_EQ(Bytes(clip->GetFrame(2)), c.expected) << c.weight;
  }
}

// Frame interpolation as the film command runs it on four frames 200, 0, 100, 40: the proposal
// at a frame, the ends held to the loaded frames, the weight of the percent with the fraction
// dropped, and the values it refuses.
TEST_F(ImageOpsTest, FrameInterpolateCommand) {
  const FrameInterpolation proposed = ProposeFrameInterpolation(1);
  EXPECT_EQ(proposed.first, 0);
  EXPECT_EQ(proposed.target, 1);
  EXPECT_EQ(proposed.last, 2);
  EXPECT_EQ(proposed.percent, 50);
  EXPECT_EQ(FrameInterpolationWeight(50), 32767);
  EXPECT_EQ(FrameInterpolationWeight(33), 21626);  // 2162655 / 100
  EXPECT_EQ(FrameInterpolationWeight(100), 65535);
  const struct {
    FrameInterpolation values;
    UInt8 target;  // the target's first byte afterwards
    const char* refused;
  } cases[] = {
      {{1, 2, 3, 50}, 150, nullptr},   // (200 x 32767 + 100 x 32768) / 65535
      {{1, 2, 3, 0}, 100, nullptr},    // all of the last
      {{1, 2, 3, 100}, 200, nullptr},  // all of the first
      {{0, 1, 2, 50}, 0, nullptr},     // first raised to 1, the target itself: frame 2 alone
      {{3, 4, 5, 25}, 55, nullptr},    // last lowered to 4: a quarter of 100 over 40
      {{1, 9, 3, 50}, 0, "target frame 9, frames 1 to 4 allowed"},
      {{1, 2, 3, 101}, 0, "percent 101, 0 to 100 allowed"},
  };
  for (const auto& c : cases) {
    auto clip = NewClip(4, 1, 1);
    SetBytes(clip->GetFrame(1), {200, 200, 200, 255});
    SetBytes(clip->GetFrame(2), {0, 0, 0, 255});
    SetBytes(clip->GetFrame(3), {100, 100, 100, 255});
    SetBytes(clip->GetFrame(4), {40, 40, 40, 255});
    RecordingCanvas canvas(clip.get(), &mProgress);
    if (c.refused != nullptr) {
      try {
        FrameInterpolateCommand(canvas, c.values);
        ADD_FAILURE() << "not refused: " << c.refused;
      } catch (const LException& e) {
        EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
      }
      EXPECT_EQ(Bytes(clip->GetFrame(2))[0], 0) << "a refused run changes nothing";
      continue;
    }
    FrameInterpolateCommand(canvas, c.values);
    EXPECT_EQ(Bytes(clip->GetFrame(c.values.target))[0], c.target)
        << c.values.first << ", " << c.values.target << ", " << c.values.last << " at "
        << c.values.percent;
  }
}

// The outline drawn in XOR: hiding it changes the outline's pixels only, once; drawing it again
// the same way restores the port.
TEST_F(ImageOpsTest, HideSelectionOutline) {
  GrPortPtr port = NewPort(16, 16, kPixelFormatBGRA);
  SetBytes(port, std::vector<UInt8>(16 * 16 * 4, 255));
  const std::vector<UInt8> before = Bytes(port);
  RgnHandle region = NewRgn();
  const Rect box{2, 2, 12, 12};
  RectRgn(region, &box);
  bool shown = false;
  const auto hide = [&] {
    StPortChange current(port, kLockWrite);
    HideSelectionOutline(region, shown);
  };
  hide();  // not shown: nothing
  EXPECT_EQ(Bytes(port), before);

  shown = true;
  hide();
  EXPECT_FALSE(shown);
  const std::vector<UInt8> after = Bytes(port);
  bool changed = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool differs = after[size_t(y * 16 + x) * 4] != 255;
      const bool onOutline =
          (y == 2 || y == 11 || x == 2 || x == 11) && x >= 2 && x < 12 && y >= 2 && y < 12;
      if (differs) {
        EXPECT_TRUE(onOutline) << x << ", " << y;
      }
      changed = changed || differs;
    }
  EXPECT_TRUE(changed);
  hide();  // cleared: nothing more
  EXPECT_EQ(Bytes(port), after);
  shown = true;
  hide();
  EXPECT_EQ(Bytes(port), before);
  DisposeRgn(region);
}

TEST_F(ImageOpsTest, CommandsRefuseWhatTheyCannotRun) {
  auto clip = NewClip(3);
  RecordingCanvas canvas(clip.get(), &mProgress);
  clip->GetInOutRange() = ClipFrameRange{};
  EXPECT_EQ(ThrownCode([&] { NegateFilmCommand(canvas); }), SInt32(kGenericError));
  RecordingCanvas noClip(nullptr, &mProgress);
  EXPECT_EQ(ThrownCode([&] { Rotate180Command(noClip); }), SInt32(kNilPointerError));
}

}  // namespace
