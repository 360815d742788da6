#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/project/PluginPaletteState.h"
#include "app/project/ProjectWindowState.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

namespace {

std::vector<uint8_t> FieldsOf(const ProjectWindowState& state) {
  LHandleStream stream;
  StreamWriter writer(&stream);
  state.WriteData(stream, writer);
  const auto* p = reinterpret_cast<const uint8_t*>(*stream.GetDataHandle());
  return std::vector<uint8_t>(p, p + stream.GetLength());
}

TEST(ProjectWindowStateTest, BoundsStreamLeftTopRightBottomThenReservedZoomedVisible) {
  // Top 10, left 20, bottom 210, right 320.
  const ProjectWindowState state(Rect{10, 20, 210, 320}, true, true);
  EXPECT_EQ(FieldsOf(state), (std::vector<uint8_t>{0, 20, 0, 10, 1, 64, 0, 210, 0, 1, 1}));

  // The reserved byte is not looked at; a zoomed byte of 2 is kept as it is.
  std::vector<uint8_t> bytes{0xFF, 0xF6, 0, 30, 0, 100, 0, 130, 0x7F, 2, 0};
  Handle h = NewHandle(SInt32(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  LHandleStream in(h);
  StreamReader reader(&in);
  ProjectWindowState read;
  read.ReadData(in, 1, reader);
  EXPECT_EQ(read.GetBounds().left, -10);
  EXPECT_EQ(read.GetBounds().top, 30);
  EXPECT_EQ(read.GetBounds().right, 100);
  EXPECT_EQ(read.GetBounds().bottom, 130);
  EXPECT_EQ(read.GetZoomed(), 2);
  EXPECT_FALSE(read.GetVisible());
}

TEST(ProjectWindowStateTest, RestoredRectanglesAreKeptOnTheScreen) {
  // 1024 x 768, frame 4, menu 19, caption 18: left at least 5, top limit 42 (+15: 57).
  const WindowScreenMetrics m;
  struct Case {
    const char* name;
    Rect in;  // top, left, bottom, right
    Rect out;
  };
  const Case cases[] = {
      {"inside", {100, 100, 300, 400}, {100, 100, 300, 400}},
      {"exactly 15 below the top limit", {57, 100, 157, 400}, {57, 100, 157, 400}},
      {"just under the menu bar", {56, 100, 156, 400}, {57, 100, 157, 400}},
      {"left of the frame", {100, -50, 200, 150}, {100, 5, 200, 205}},
      {"past the right edge", {100, 900, 200, 1100}, {100, 824, 200, 1024}},
      {"past the bottom", {700, 100, 800, 200}, {668, 100, 768, 200}},
      {"wider than the screen, right of the limit", {100, 10, 200, 1210}, {100, -176, 200, 1024}},
      {"wider than the screen, left of the limit", {100, 0, 200, 1200}, {100, 5, 200, 1205}},
  };
  for (const Case& c : cases) {
    Rect r = c.in;
    ConstrainRectToScreen(r, m);
    EXPECT_EQ(r.top, c.out.top) << c.name;
    EXPECT_EQ(r.left, c.out.left) << c.name;
    EXPECT_EQ(r.bottom, c.out.bottom) << c.name;
    EXPECT_EQ(r.right, c.out.right) << c.name;
  }
}

// The fields of a state, read back as version 1.
template <class State = PluginPaletteState>
State ReadBack(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(SInt32(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  LHandleStream in(h);
  StreamReader reader(&in);
  State read;
  read.ReadData(in, 1, reader);
  return read;
}

// The stream form, big-endian: bounds, a zero byte, zoomed, visible, has-effect and the two ids
// only with an effect; read back the same.
TEST(PluginPaletteStateStream, WithAndWithoutAnEffect) {
  const Rect bounds{100, 20, 136, 320};
  PluginPaletteState none(bounds, false, true);
  EXPECT_EQ(FieldsOf(none), (std::vector<uint8_t>{0, 20, 0, 100, 1, 64, 0, 136, 0, 0, 1, 0}));
  PluginPaletteState shown(bounds, true, false);
  shown.SetIDs(ObjectID{0x01020304, 5}, ObjectID{6, 0x0708090A});
  const std::vector<uint8_t> bytes = FieldsOf(shown);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 20, 0, 100, 1, 64, 0, 136, 0, 1, 0, 1, 1, 2,
                                         3, 4,  0, 0,   0, 5,  0, 0,   0, 6, 7, 8, 9, 10}));
  for (const auto& form : {FieldsOf(none), bytes}) EXPECT_EQ(FieldsOf(ReadBack(form)), form);
  EXPECT_EQ(ReadBack(bytes).GetEffectID(), (ObjectID{0x01020304, 5}));
  EXPECT_EQ(ReadBack(bytes).GetLayerID(), (ObjectID{6, 0x0708090A}));
  // Cut short inside the ids: the read fails, it does not run on.
  EXPECT_ANY_THROW(ReadBack(std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)));
}

// ---- the bin window's state

BinWindowState ReadBinFields(const std::vector<uint8_t>& bytes) {
  return ReadBack<BinWindowState>(bytes);
}

// Big-endian: the base fields, both scroll values, the sort key, the reversed byte, the selected
// row and the widths of columns 2, 5, 6 and 7 as 32-bit words.
TEST(BinWindowStateStream, FieldsAfterThePlaceInOrderAndReadBack) {
  BinWindowState state(Rect{10, 20, 210, 320}, false, true);
  state.SetScroll(-1, 40);
  state.SetSort(6, true);
  state.SetSelectedRow(3);
  for (int i = 0; i < BinWindowState::kWidthCount; ++i) state.SetWidth(i, 300 + i);
  const std::vector<uint8_t> bytes = FieldsOf(state);
  const std::vector<uint8_t> expected{0,    20,   0,    10,   1, 64, 0, 210, 0, 0, 1,  // place
                                      0xFF, 0xFF, 0xFF, 0xFF, 0, 0,  0, 40,  // scroll values
                                      0,    0,    0,    6,    1,             // sort key, reversed
                                      0,    0,    0,    3,                   // selected row
                                      0,    0,    1,    44,   0, 0,  1, 45,  0, 0, 1,
                                      46,   0,    0,    1,    47};
  EXPECT_EQ(bytes, expected);
  const BinWindowState read = ReadBinFields(bytes);
  EXPECT_TRUE(read.HasLayout());
  EXPECT_EQ(FieldsOf(read), bytes);
  EXPECT_EQ(read.GetScroll(0), -1);
  EXPECT_EQ(read.GetSortKey(), 6);
  EXPECT_TRUE(read.IsReversed());
  EXPECT_EQ(read.GetSelectedRow(), 3);
  EXPECT_EQ(read.GetWidth(3), 303);

  // A fresh state is the window's first layout: sorted by name, ascending, nothing selected.
  const BinWindowState fresh;
  EXPECT_EQ(fresh.GetSortKey(), 2);
  EXPECT_FALSE(fresh.IsReversed());
  EXPECT_FALSE(fresh.HasLayout());
  for (int i = 0; i < BinWindowState::kWidthCount; ++i)
    EXPECT_EQ(fresh.GetWidth(i), BinWindowState::kDefaultWidths[i]);
}

// The frame an older project holds ends after the place: it reads with the first layout and no
// place (those bounds were a constant), and the frame's end is still checked by the reader.
TEST(BinWindowStateStream, TheShortFrameOfOlderProjectsReadsWithTheFirstLayout) {
  LHandleStream stream;
  StreamWriter writer(&stream);
  writer.WriteObject(ProjectWindowState(Rect{0, 0, 288, 280}, false, true));
  stream.SetMarker(0);
  StreamReader reader(&stream);
  BinWindowState read;
  read.SetSort(5, true);
  reader.ReadObject(read);
  EXPECT_FALSE(read.HasLayout());
  EXPECT_EQ(read.GetBounds().right, 0);
  EXPECT_TRUE(read.GetVisible());
  EXPECT_EQ(read.GetSortKey(), 2);
  EXPECT_FALSE(read.IsReversed());
  EXPECT_TRUE(stream.AtEnd());

  // The long frame through the same reader.
  LHandleStream longForm;
  StreamWriter longWriter(&longForm);
  BinWindowState saved(Rect{1, 2, 3, 4}, false, true);
  saved.SetSort(7, false);
  longWriter.WriteObject(saved);
  longForm.SetMarker(0);
  StreamReader longReader(&longForm);
  BinWindowState again;
  longReader.ReadObject(again);
  EXPECT_TRUE(again.HasLayout());
  EXPECT_EQ(again.GetSortKey(), 7);
}

TEST(BinWindowStateStream, FieldsOutOfTheirRangesAreDamageNamingFieldAndValue) {
  const std::vector<uint8_t> good = FieldsOf(BinWindowState(Rect{0, 0, 100, 100}, false, true));
  struct Case {
    size_t at;                  // where the 32-bit word (or the byte) is patched
    std::vector<uint8_t> with;  // big-endian
    const char* words;
  } cases[] = {
      {19, {0, 0, 0, 9}, "bin window state: sort key 9, 0 to 8 allowed"},
      {19, {0xFF, 0xFF, 0xFF, 0xFF}, "bin window state: sort key -1, 0 to 8 allowed"},
      {23, {2}, "bin window state: reversed flag 2, 0 or 1 allowed"},
      {24, {0x80, 0, 0, 0}, "bin window state: selected row -2,147,483,648, 0 or above allowed"},
      {28, {0, 0, 0, 99}, "bin window state: column 2 width 99, 100 to 32,767 allowed"},
      {32, {0, 0, 0, 9}, "bin window state: column 5 width 9, 10 to 32,767 allowed"},
      {40, {0, 0, 0x80, 0}, "bin window state: column 7 width 32,768, 10 to 32,767 allowed"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    std::copy(c.with.begin(), c.with.end(), bytes.begin() + ptrdiff_t(c.at));
    try {
      ReadBinFields(bytes);
      ADD_FAILURE() << "no failure: " << c.words;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kGenericError);
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
  // Cut short inside the widths: the read fails, it does not run on.
  EXPECT_ANY_THROW(ReadBinFields(std::vector<uint8_t>(good.begin(), good.end() - 2)));
  // Selected row 0: none.
  EXPECT_EQ(ReadBinFields(good).GetSelectedRow(), 0);
}

// ---- the timeline window's state

// The whole 'tlSt' frame, big-endian: the frame header, version 1, the base fields, the expanded
// byte, the centre's v then h, the shown span's first and last frames, the current frame.
TEST(TimelineWindowStateStream, TheFrameHoldsItsFieldsInOrderAndReadsBack) {
  TimelineWindowState state(Rect{100, 20, 237, 720}, false, true);
  state.SetExpanded(true);
  state.SetCentre(342, -5);
  state.SetSpan(40, 0x01020304);
  state.SetCurrentFrame(77);
  LHandleStream stream;
  StreamWriter writer(&stream);
  writer.WriteObject(state);
  const auto* p = reinterpret_cast<const uint8_t*>(*stream.GetDataHandle());
  const std::vector<uint8_t> bytes(p, p + stream.GetLength());
  const std::vector<uint8_t> golden{
      'o', 'h', 'b', 'g', 0, 0, 0, 0, 't', 'l', 'S', 't', 0, 0, 0, 44, 'o', 'h', 'e', 'n', 'b', 'e',
      'g', 'n', 0, 0, 0, 1,                    // version 1
      0, 20, 0, 100, 2, 208, 0, 237, 0, 0, 1,  // left, top, right, bottom, 0,
                                               // zoomed, visible
      1,                                       // expanded
      0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 1, 0x56,   // centre v -5, h 342
      0, 0, 0, 40, 1, 2, 3, 4,                 // span 40 to 0x01020304
      0, 0, 0, 77,                             // current frame
      'e', 'n', 'd', 'o'};
  EXPECT_EQ(bytes, golden);

  stream.SetMarker(0);
  StreamReader reader(&stream);
  TimelineWindowState read;
  read.SetExpanded(false);
  reader.ReadObject(read);
  EXPECT_EQ(read.GetBounds().left, 20);
  EXPECT_EQ(read.GetBounds().bottom, 237);
  EXPECT_TRUE(read.GetVisible());
  EXPECT_TRUE(read.IsExpanded());
  EXPECT_EQ(read.GetCentreH(), 342);
  EXPECT_EQ(read.GetCentreV(), -5);
  EXPECT_TRUE(read.HasSpan());
  EXPECT_EQ(read.GetSpanStart(), 40);
  EXPECT_EQ(read.GetSpanEnd(), 0x01020304);
  EXPECT_EQ(read.GetCurrentFrame(), 77);

  // A new record: expanded, no span, zeros.
  const TimelineWindowState fresh;
  EXPECT_TRUE(fresh.IsExpanded());
  EXPECT_FALSE(fresh.HasSpan());
  EXPECT_EQ(FieldsOf(ReadBack<TimelineWindowState>(FieldsOf(fresh))), FieldsOf(fresh));
}

TEST(TimelineWindowStateStream, DamagedFieldsAreRefusedNamingFieldAndValue) {
  TimelineWindowState good(Rect{0, 0, 100, 100}, false, true);
  good.SetSpan(1, 50);
  const std::vector<uint8_t> fields = FieldsOf(good);
  struct Case {
    size_t at;
    std::vector<uint8_t> with;
    const char* words;
  } cases[] = {
      {11, {2}, "timeline window state: expanded flag 2, 0 or 1 allowed"},
      {20, {0, 0, 0, 50}, "timeline window state: span 50 to 50, the first frame before the last"},
      {24,
       {0xFF, 0xFF, 0xFF, 0xFF},
       "timeline window state: span 1 to -1, the first frame before the last"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = fields;
    std::copy(c.with.begin(), c.with.end(), bytes.begin() + ptrdiff_t(c.at));
    try {
      ReadBack<TimelineWindowState>(bytes);
      ADD_FAILURE() << "no failure: " << c.words;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kGenericError);
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
  // Cut short at every length: the read fails, it does not run on.
  for (size_t n = 1; n < fields.size(); ++n)
    EXPECT_ANY_THROW(ReadBack<TimelineWindowState>(
        std::vector<uint8_t>(fields.begin(), fields.begin() + ptrdiff_t(n))))
        << n << " bytes";
}

}  // namespace
