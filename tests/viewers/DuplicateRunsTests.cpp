#include "viewers/clip/DuplicateRuns.h"

#include <gtest/gtest.h>

#include <array>

#include "viewers/clip/DuplicateCopy.h"

namespace {

ClipFrameRange Frames(SInt32 first, SInt32 last) { return {false, first, last}; }

}  // namespace

TEST(DuplicateRanges, SpanLimitIsTheShorterFilmLessOne) {
  const ClipFrameRange ten = Frames(1, 10), four = Frames(5, 8);
  EXPECT_EQ(DuplicateSpanLimit(ten, nullptr), 9);
  EXPECT_EQ(DuplicateSpanLimit(ten, &four), 3);
  EXPECT_EQ(DuplicateSpanLimit(four, &ten), 3);
  EXPECT_EQ(DuplicateSpanLimit(ClipFrameRange{}, &ten), 0);
}

TEST(DuplicateRanges, PlacingARunInAFilm) {
  struct Case {
    ClipFrameRange frames, loaded;
    SInt32 span;
    DuplicateRun placed;
  };
  const Case cases[] = {
      {Frames(1, 100), Frames(10, 40), 5, {10, 15}},    // from the loaded first frame
      {Frames(1, 100), Frames(98, 100), 5, {95, 100}},  // would pass the end: ends on it
      {Frames(1, 100), Frames(10, 12), 20, {1, 21}},    // loaded range shorter: from the start
      {Frames(1, 100), Frames(30, 50), 20, {30, 50}},   // exactly the loaded range
      {Frames(0, 9), Frames(0, 9), 9, {0, 9}},          // the whole film
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placed.first);
    EXPECT_EQ(PlaceDuplicateRun(c.frames, c.loaded, c.span), c.placed);
  }
}

TEST(DuplicateRanges, TypingAFirstFrame) {
  const ClipFrameRange source = Frames(1, 20), destination = Frames(1, 8);
  const SInt32 limit = DuplicateSpanLimit(source, &destination);  // 7
  struct Case {
    SInt32 typed;
    DuplicateRun edited, paired, editedAfter, pairedAfter;
  };
  const Case cases[] = {
      {4, {2, 6}, {1, 5}, {4, 6}, {3, 5}},     // shorter: paired keeps its last frame
      {7, {2, 6}, {1, 5}, {7, 7}, {5, 5}},     // past the last: the run is one frame
      {30, {2, 6}, {1, 5}, {20, 20}, {5, 5}},  // above the film: its last frame
      {-5, {2, 6}, {1, 5}, {1, 6}, {1, 6}},    // below the film: its first frame
      {1, {2, 19}, {1, 8}, {1, 8}, {1, 8}},    // held to the shorter film
      {3, {2, 4}, {6, 8}, {3, 4}, {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DuplicateRun edited = c.edited, paired = c.paired;
    EditDuplicateRunFirst(c.typed, edited, source, &paired, destination, limit);
    EXPECT_EQ(edited, c.editedAfter);
    EXPECT_EQ(paired, c.pairedAfter);
    EXPECT_LE(paired.last, destination.last);
  }
}

TEST(DuplicateRanges, TypingALastFrame) {
  const ClipFrameRange source = Frames(1, 20), destination = Frames(1, 8);
  const SInt32 limit = DuplicateSpanLimit(source, &destination);
  struct Case {
    SInt32 typed;
    DuplicateRun edited, paired, editedAfter, pairedAfter;
  };
  const Case cases[] = {
      {9, {5, 6}, {2, 3}, {5, 9}, {2, 6}},     // longer: paired keeps its first frame
      {12, {5, 6}, {4, 5}, {5, 12}, {1, 8}},   // paired would pass its end: ends on it
      {20, {2, 6}, {1, 5}, {13, 20}, {1, 8}},  // held to the span limit
      {0, {2, 6}, {1, 5}, {1, 1}, {1, 1}},     // below the film: its first frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DuplicateRun edited = c.edited, paired = c.paired;
    EditDuplicateRunLast(c.typed, edited, source, &paired, destination, limit);
    EXPECT_EQ(edited, c.editedAfter);
    EXPECT_EQ(paired, c.pairedAfter);
  }
}

TEST(DuplicateRanges, NewFilmHasNoPairedRun) {
  DuplicateRun edited{2, 6};
  EditDuplicateRunFirst(4, edited, Frames(1, 20), nullptr, ClipFrameRange{}, 19);
  EXPECT_EQ(edited, (DuplicateRun{4, 6}));
}

TEST(DuplicateRanges, CopyNeverPassesEitherFilmsLastFrame) {
  const ClipFrameRange source = Frames(1, 10), destination = Frames(0, 5);
  struct Case {
    SInt32 sourceStart, destinationStart, span;
    bool newFilm;
    SInt32 copied;
  };
  const Case cases[] = {
      {1, 0, 5, false, 5},                          // fits both
      {1, 3, 5, false, 2},                          // the destination ends first
      {8, 0, 5, false, 2},                          // the source ends first
      {1, 0, 9, true, 9},                           // a new film is as long as the copy
      {4, 0, 9, true, 6},   {11, 0, 2, false, -1},  // starts outside the source
      {1, 6, 2, false, -1},                         // starts outside the destination
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sourceStart * 100 + c.destinationStart);
    EXPECT_EQ(DuplicateCopySpan(c.sourceStart, source, c.destinationStart,
                                c.newFilm ? nullptr : &destination, c.span),
              c.copied);
  }
}

TEST(DuplicateCopy, EachPairOfChannelItems) {
  // One 'BGRA' pixel each: source B 30, G 60, R 91, A 200; destination B 1, G 2, R 3, A 4.
  struct Case {
    SInt32 from, to;
    std::array<uint8_t, 4> result;  // B, G, R, A
  };
  const Case cases[] = {
      {kDuplicateRed, kDuplicateAlpha, {1, 2, 3, 91}},
      {kDuplicateAlpha, kDuplicateGreen, {1, 200, 3, 4}},
      {kDuplicateBlue, kDuplicateRed, {1, 2, 30, 4}},
      {kDuplicateRGB, kDuplicateRGB, {30, 60, 91, 4}},       // alpha kept
      {kDuplicateRGB, kDuplicateAlpha, {1, 2, 3, 60}},       // (91 + 60 + 30) / 3, truncated
      {kDuplicateAlpha, kDuplicateRGB, {200, 200, 200, 4}},  // a grey copy, alpha kept
  };
  for (const Case& c : cases) {
    const uint8_t source[4] = {30, 60, 91, 200};
    std::array<uint8_t, 4> destination = {1, 2, 3, 4};
    DuplicateCopyRow(source, destination.data(), 1, c.from, c.to);
    EXPECT_EQ(destination, c.result) << c.from << " to " << c.to;
  }
}
