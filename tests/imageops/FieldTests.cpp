// The field rows by the rows they pick, and the field commands over a clip's range.
#include <gtest/gtest.h>

#include "imageops/fields/FieldCommands.h"
#include "imageops/fields/FieldRows.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace {

// A port of the given rows, row r holding the byte 10 (r + 1) in every byte (4 bytes a pixel, 2
// pixels a row), and its rows read back as those values (a row of mixed bytes reads as -1).
GrPortPtr RowPort(SInt16 rows, PixelFormat format = kPixelFormatBGRA) {
  GrPortPtr p = NewPort(2, rows, format);
  const SInt32 rowLen = 2 * (p->GetPixelDepth() / 8);
  std::vector<UInt8> b;
  for (SInt32 r = 0; r < rows; ++r) b.insert(b.end(), size_t(rowLen), UInt8(10 * (r + 1)));
  SetBytes(p, b);
  return p;
}

std::vector<int> RowValues(const GrPortPtr& p) {
  const std::vector<UInt8> b = Bytes(p);
  const size_t rowLen = b.size() / size_t(p->GetHeight());
  std::vector<int> out;
  for (size_t r = 0; r < size_t(p->GetHeight()); ++r) {
    int v = b[r * rowLen];
    for (size_t i = 0; i < rowLen; ++i)
      if (b[r * rowLen + i] != v) v = -1;
    out.push_back(v);
  }
  return out;
}

using RowOp = void (*)(const GrPortPtr&, const GrPortPtr&);

TEST_F(ImageOpsTest, FieldRowPicks) {
  const struct {
    const char* name;
    RowOp op;
    SInt16 rows;
    std::vector<int> expected;  // row values (10 is row 0, 20 row 1, ...)
  } cases[] = {
      {"copy 4",
       [](const GrPortPtr& s, const GrPortPtr& d) { CopyFieldRows(s, d); },
       4,
       {10, 10, 30, 30}},
      {"copy 5",
       [](const GrPortPtr& s, const GrPortPtr& d) { CopyFieldRows(s, d); },
       5,
       {10, 10, 30, 30, 50}},
      {"double 4",
       [](const GrPortPtr& s, const GrPortPtr& d) { DoubleFieldRows(s, d); },
       4,
       {20, 20, 40, 40}},
      {"double 5",
       [](const GrPortPtr& s, const GrPortPtr& d) { DoubleFieldRows(s, d); },
       5,
       {20, 20, 40, 40, 40}},
      {"interpolate upper 6", InterpolateUpperFieldRows, 6, {10, 20, 30, 40, 50, 50}},
      {"interpolate upper 5", InterpolateUpperFieldRows, 5, {10, 20, 30, 40, 50}},
      {"interpolate lower 6", InterpolateLowerFieldRows, 6, {20, 20, 30, 40, 50, 60}},
      {"interpolate lower 5", InterpolateLowerFieldRows, 5, {20, 20, 30, 40, 40}},
      {"shift down 3", ShiftRowsDown, 3, {0, 10, 20}},
  };
  for (const auto& c : cases) {
    GrPortPtr s = RowPort(c.rows), d = NewPort(2, c.rows, kPixelFormatBGRA);
    c.op(s, d);
    EXPECT_EQ(RowValues(d), c.expected) << c.name;
  }
}

TEST_F(ImageOpsTest, FieldTransfersAndAverages) {
  GrPortPtr s = RowPort(5), d = NewPort(2, 5, kPixelFormatBGRA);
  SetBytes(d, std::vector<UInt8>(40, 1));
  TransferUpperFieldRows(s, d);
  EXPECT_EQ(RowValues(d), (std::vector<int>{10, 1, 30, 1, 50}));
  SetBytes(d, std::vector<UInt8>(40, 1));
  TransferLowerFieldRows(s, d);
  EXPECT_EQ(RowValues(d), (std::vector<int>{1, 20, 1, 40, 1}));

  // Byte averages truncate: 255 and 0 give 127, 3 and 4 give 3.
  GrPortPtr a = NewPort(1, 3, kPixelFormatGrey), out = NewPort(1, 3, kPixelFormatGrey);
  SetBytes(a, {255, 9, 0});
  InterpolateUpperFieldRows(a, out);
  EXPECT_EQ(Bytes(out), (std::vector<UInt8>{255, 127, 0}));
  SetBytes(a, {3, 9, 4});
  InterpolateUpperFieldRows(a, out);
  EXPECT_EQ(Bytes(out), (std::vector<UInt8>{3, 3, 4}));
}

TEST_F(ImageOpsTest, FieldRowsLeavePortsThatDoNotAgree) {
  GrPortPtr s = RowPort(4), grey = RowPort(4, kPixelFormatGrey);
  const std::vector<int> before = RowValues(grey);
  CopyFieldRows(s, grey);
  DoubleFieldRows(s, grey);
  InterpolateUpperFieldRows(s, grey);
  TransferLowerFieldRows(s, grey);
  ShiftRowsDown(s, grey);
  EXPECT_EQ(RowValues(grey), before);
  GrPortPtr shorter = RowPort(3);
  CopyFieldRows(s, shorter);
  EXPECT_EQ(RowValues(shorter), (std::vector<int>{10, 20, 30}));
}

TEST_F(ImageOpsTest, FieldCommandsOverTheRange) {
  auto clip = NewClip(4, 2, 6);
  for (SInt32 f = 1; f <= 4; ++f) SetBytes(clip->GetFrame(f), Bytes(RowPort(6)));
  RecordingCanvas canvas(clip.get(), &mProgress);
  EXPECT_EQ(DuplicateFieldOverRange(canvas, false), 0);
  for (SInt32 f = 1; f <= 4; ++f)
    EXPECT_EQ(RowValues(clip->GetFrame(f)), (std::vector<int>{10, 10, 30, 30, 50, 50}));
  EXPECT_TRUE(mProgress.shown);  // 4 frames

  for (SInt32 f = 1; f <= 4; ++f) SetBytes(clip->GetFrame(f), Bytes(RowPort(6)));
  EXPECT_EQ(InterpolateFieldOverRange(canvas, true), 0);
  EXPECT_EQ(RowValues(clip->GetFrame(2)), (std::vector<int>{20, 20, 30, 40, 50, 60}));

  // Twice reversed: moved down two rows, two rows of zero bytes at the top.
  for (SInt32 f = 1; f <= 4; ++f) SetBytes(clip->GetFrame(f), Bytes(RowPort(6)));
  ReverseFieldOrder(canvas);
  ReverseFieldOrder(canvas);
  EXPECT_EQ(RowValues(clip->GetFrame(3)), (std::vector<int>{0, 0, 10, 20, 30, 40}));

  // A stop after the second frame keeps frames 1 and 2 done.
  for (SInt32 f = 1; f <= 4; ++f) SetBytes(clip->GetFrame(f), Bytes(RowPort(6)));
  mProgress = RecordingProgress();
  mProgress.stopAfter = 2;
  ReverseFieldOrder(canvas);
  EXPECT_EQ(RowValues(clip->GetFrame(2))[0], 0);
  EXPECT_EQ(RowValues(clip->GetFrame(3))[0], 10);

  auto grey = NewClip(2, 2, 6, kPixelFormatGrey);
  RecordingCanvas greyCanvas(grey.get(), &mProgress);
  EXPECT_EQ(ThrownCode([&] { DuplicateFieldOverRange(greyCanvas, false); }), SInt32(kGenericError));
  clip->GetInOutRange() = ClipFrameRange{};
  EXPECT_EQ(ThrownCode([&] { ReverseFieldOrder(canvas); }), SInt32(kGenericError));
}

TEST_F(ImageOpsTest, SplitAndMergeFields) {
  // Three frames, frame f's rows holding 10 (r + 1) + f.
  auto clip = NewClip(3, 2, 4);
  for (SInt32 f = 1; f <= 3; ++f) {
    std::vector<UInt8> b = Bytes(RowPort(4));
    for (UInt8& v : b) v = UInt8(v + f);
    SetBytes(clip->GetFrame(f), b);
  }
  RecordingCanvas canvas(clip.get(), &mProgress);
  auto split = NewClip(6, 2, 4);
  RecordingCanvas splitCanvas(split.get(), &mProgress);
  EXPECT_EQ(SplitFieldsToNewClip(canvas, splitCanvas, false, false), 0);
  const std::vector<std::vector<int>> expected = {{11, 11, 31, 31}, {21, 21, 41, 41},
                                                  {12, 12, 32, 32}, {22, 22, 42, 42},
                                                  {13, 13, 33, 33}, {23, 23, 43, 43}};
  for (SInt32 f = 1; f <= 6; ++f) EXPECT_EQ(RowValues(split->GetFrame(f)), expected[f - 1]) << f;

  // Five frames merge into two, from frames 1 to 4.
  auto five = NewClip(5, 2, 4);
  for (SInt32 f = 1; f <= 5; ++f) {
    std::vector<UInt8> b = Bytes(RowPort(4));
    for (UInt8& v : b) v = UInt8(v + f);
    SetBytes(five->GetFrame(f), b);
  }
  RecordingCanvas fiveCanvas(five.get(), &mProgress);
  auto merged = NewClip(2, 2, 4);
  RecordingCanvas mergedCanvas(merged.get(), &mProgress);
  EXPECT_EQ(MergeFieldsToNewClip(fiveCanvas, mergedCanvas, false), 0);
  EXPECT_EQ(RowValues(merged->GetFrame(1)), (std::vector<int>{11, 22, 31, 42}));
  EXPECT_EQ(RowValues(merged->GetFrame(2)), (std::vector<int>{13, 24, 33, 44}));
}

TEST_F(ImageOpsTest, InterlaceMakesTheClipItsFramesNeed) {
  auto clip = NewClip(3, 2, 4);
  RecordingCanvas canvas(clip.get(), &mProgress);
  std::unique_ptr<Clip> made;
  std::unique_ptr<RecordingCanvas> madeCanvas;
  std::vector<SInt32> asked;
  const auto make = [&](SInt32 frames) -> FilmCanvas* {
    asked.push_back(frames);
    made = NewClip(frames, 2, 4);
    madeCanvas = std::make_unique<RecordingCanvas>(made.get(), &mProgress);
    return madeCanvas.get();
  };
  EXPECT_EQ(InterlaceCommand(canvas, false, false, false, make), 0);
  EXPECT_EQ(InterlaceCommand(canvas, true, false, false, make), 0);
  EXPECT_EQ(asked, (std::vector<SInt32>{6, 1}));
  EXPECT_TRUE(mBoxes.shown.empty());

  // One frame cannot be interlaced: the warning, no clip.
  clip->SetInOutRange(ClipFrameRange{false, 2, 2});
  EXPECT_EQ(InterlaceCommand(canvas, true, false, false, make), 0);
  EXPECT_EQ(asked.size(), 2u);
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_EQ(mBoxes.shown[0], "It is not possible to interlace with one frame.");
}

}  // namespace
