// The Duplicate dialog's two ranges: placing them as films are chosen, and keeping them the same
// length inside their films as frames are typed.
#include <gtest/gtest.h>

#include "app/filmimage/DuplicateRanges.h"

// Found by the failure messages beside the type.
std::ostream& operator<<(std::ostream& out, const FrameSpan& s) {
  return out << "[" << s.first << ", " << s.last << "]";
}

namespace {

TEST(DuplicateRanges, ChoosingFilmsPlacesBothRanges) {
  DuplicateRanges r;
  // A new destination at first: the source range is the loaded frames.
  r.ChooseSource({1, 20}, {5, 12});
  EXPECT_EQ(r.Source(), (FrameSpan{5, 12}));
  EXPECT_TRUE(r.IsNewDestination());

  // A shorter destination film cuts both ranges to its length; it takes them from its loaded
  // first frame.
  r.ChooseDestination({1, 4}, {2, 4});
  EXPECT_EQ(r.Source(), (FrameSpan{5, 8}));
  EXPECT_EQ(r.Destination(), (FrameSpan{1, 4}));  // from 2 it would pass 4: the film's end

  // A longer destination places the same length at its loaded first frame.
  r.ChooseDestination({1, 100}, {30, 60});
  EXPECT_EQ(r.Destination(), (FrameSpan{30, 33}));
  // A loaded range that ends too near the film's start for the span: the film's first frame.
  r.ChooseDestination({10, 50}, {11, 12});
  EXPECT_EQ(r.Destination(), (FrameSpan{10, 13}));
  r.ChooseDestination({10, 50}, {20, 40});
  EXPECT_EQ(r.Destination(), (FrameSpan{20, 23}));

  // Another source, shorter than the destination range, cuts it.
  r.ChooseSource({1, 2}, {1, 2});
  EXPECT_EQ(r.Source(), (FrameSpan{1, 2}));
  EXPECT_EQ(r.Destination(), (FrameSpan{20, 21}));
  r.ChooseNewDestination();
  EXPECT_TRUE(r.IsNewDestination());
}

TEST(DuplicateRanges, TypedFramesStayInTheirFilmAndResizeTheOtherRange) {
  using F = DuplicateRanges::Field;
  const struct {
    const char* name;
    F field;
    SInt32 typed, shown;
    FrameSpan source, destination;
  } cases[] = {
      // Source 1..10 [3, 6], destination 1..8 [2, 5].
      {"a later source first frame shortens both; the destination keeps its last",
       F::kSourceFirst,
       4,
       4,
       {4, 6},
       {3, 5}},
      {"past the film's last frame the field shows the last",
       F::kSourceFirst,
       99,
       10,
       {10, 10},
       {5, 5}},
      {"below the film's first the range starts there", F::kSourceFirst, -5, -5, {1, 6}, {1, 6}},
      {"a longer source end: the destination keeps its first",
       F::kSourceLast,
       8,
       8,
       {3, 8},
       {2, 7}},
      {"a source end past the destination's film moves the destination back",
       F::kSourceLast,
       10,
       10,
       {3, 10},
       {1, 8}},
      {"a source end before the first brings the first along",
       F::kSourceLast,
       2,
       2,
       {2, 2},
       {2, 2}},
      {"an end below the film shows the film's first", F::kSourceLast, 0, 1, {1, 1}, {2, 2}},
      {"a destination end: the source keeps its first", F::kDestinationLast, 8, 8, {3, 9}, {2, 8}},
      {"a destination first frame: the source keeps its last",
       F::kDestinationFirst,
       4,
       4,
       {5, 6},
       {4, 5}},
  };
  for (const auto& c : cases) {
    DuplicateRanges r;
    r.ChooseSource({1, 10}, {3, 6});
    r.ChooseDestination({1, 8}, {2, 8});
    ASSERT_EQ(r.Destination(), (FrameSpan{2, 5}));
    EXPECT_EQ(r.Edit(c.field, c.typed), c.shown) << c.name;
    EXPECT_EQ(r.Source(), c.source) << c.name;
    EXPECT_EQ(r.Destination(), c.destination) << c.name;
  }
  // A new destination: the source alone follows what is typed, the destination fields do nothing.
  DuplicateRanges r;
  r.ChooseSource({1, 10}, {3, 6});
  EXPECT_EQ(r.Edit(F::kSourceLast, 30), 30);
  EXPECT_EQ(r.Source(), (FrameSpan{3, 10}));
  r.Edit(F::kDestinationFirst, 5);
  EXPECT_EQ(r.Source(), (FrameSpan{3, 10}));
}

TEST(DuplicateRanges, ADraggedBarEndCarriesTheOtherRangeUpToItsFilm) {
  using B = DuplicateRanges::BarPart;
  const struct {
    const char* name;
    bool sourceBar;
    B part;
    FrameSpan dragged, source, destination;
  } cases[] = {
      // Source 1..10 [3, 6], destination 1..8 [2, 5].
      {"the source end: the destination keeps its first", true, B::kBarEnd, {3, 8}, {3, 8}, {2, 7}},
      {"an end past the destination's film cuts both there",
       true,
       B::kBarEnd,
       {3, 10},
       {3, 9},
       {2, 8}},
      {"a source start that would take the destination before its film cuts both",
       true,
       B::kBarStart,
       {1, 6},
       {2, 6},
       {1, 5}},
      {"the source start: the destination keeps its last",
       true,
       B::kBarStart,
       {4, 6},
       {4, 6},
       {3, 5}},
      {"the destination start: the source keeps its last",
       false,
       B::kBarStart,
       {1, 5},
       {2, 6},
       {1, 5}},
      {"the destination end: the source keeps its first",
       false,
       B::kBarEnd,
       {2, 8},
       {3, 9},
       {2, 8}},
      {"the whole range moved changes only its own", true, B::kBarRange, {6, 9}, {6, 9}, {2, 5}},
  };
  for (const auto& c : cases) {
    DuplicateRanges r;
    r.ChooseSource({1, 10}, {3, 6});
    r.ChooseDestination({1, 8}, {2, 8});
    r.Drag(c.sourceBar, c.part, c.dragged);
    EXPECT_EQ(r.Source(), c.source) << c.name;
    EXPECT_EQ(r.Destination(), c.destination) << c.name;
  }
}

}  // namespace
