// Edits of a curve's keys from the rotospline palette: moving the selected keys, the keys'
// clipboard block and the Bezier easing's control point.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "roto/CurveKeyEdits.h"

namespace {

// One point per key, x = the value given.
void Key(CurveClass& curve, SInt32 frame, float x, bool selected = false) {
  CurveKeyFrame k = CurveKeyFrame::At(frame);
  k.points = new CurvePointList{CurvePoint::At(x, 1)};
  k.selected = selected;
  curve.InsertKey(k);
}

// Each key as frame:x, and * when selected.
std::string Keys(const CurveClass& curve) {
  // Reads the first point of every key, so each key needs a non-empty list. The x is cut to an
  // integer, which is exact for the whole numbers used here.
  std::string s;
  for (const CurveKeyFrame& k : curve.GetKeys()) {
    if (!s.empty()) s += ' ';
    s += std::to_string(k.frame) + ':' + std::to_string(int((*k.points)[0].anchor.x));
    if (k.selected) s += '*';
  }
  return s;
}

// Since x starts equal to the frame, the text after the move shows which key ended up where. The
// last argument, 1, is the first frame allowed: with delta -2 the key at 2 would land on 0 and is
// removed, while the key at 6 moves to 4. A selected key replaces an unselected one it lands on,
// but selected keys do not replace each other, as all of them move together. A nonzero delta
// reports a change even when nothing is selected.
TEST(MoveSelectedKeysTest, Table) {
  struct Row {
    const char* what;
    std::vector<std::pair<SInt32, bool>> keys;  // frame (x = frame), selected
    SInt32 delta;
    bool changed;
    const char* after;
  } rows[] = {
      {"two keys onto an unselected one",
       {{5, true}, {7, true}, {10, false}},
       3,
       true,
       "8:5* 10:7*"},
      {"past an unselected key: order again", {{2, true}, {6, false}}, 6, true, "6:6 8:2*"},
      {"onto each other's old frames", {{2, true}, {4, true}, {6, false}}, 2, true, "4:2* 6:4*"},
      {"before the first frame it goes", {{2, true}, {6, true}}, -2, true, "4:6*"},
      {"onto the first frame it stays", {{2, true}, {6, true}}, -1, true, "1:2* 5:6*"},
      {"none selected", {{2, false}}, 3, true, "2:2"},
      {"no delta", {{2, true}}, 0, false, "2:2*"},
  };
  for (const Row& r : rows) {
    CurveClass curve;
    for (auto [frame, selected] : r.keys) Key(curve, frame, float(frame), selected);
    const SInt32 count = curve.GetChangeCount();
    EXPECT_EQ(MoveSelectedKeys(curve, r.delta, 1), r.changed) << r.what;
    EXPECT_EQ(Keys(curve), r.after) << r.what;
    // The change count must move exactly when the call returns true.
    EXPECT_EQ(curve.GetChangeCount() != count, r.changed) << r.what;
  }
  CurveClass locked;
  Key(locked, 2, 2, true);
  locked.SetLocked(true);
  EXPECT_FALSE(MoveSelectedKeys(locked, 3, 1));
  EXPECT_EQ(Keys(locked), "2:2*");
  // A key read from a file at the end of the frame range: the move stops there.
  CurveClass last;
  // Adding 5 to this frame would overflow a 32-bit integer, so the result is held at INT32_MAX.
  Key(last, INT32_MAX - 1, 1, true);
  EXPECT_TRUE(MoveSelectedKeys(last, 5, 1));
  EXPECT_EQ(last.GetKey(1)->frame, INT32_MAX);
}

// The earliest copied key lands on the paste frame and the others keep their distance from it: 10
// and 12 pasted at 40 become 40 and 42. The key at 20 is not selected and stays out of the block.
TEST(KeyBlockTest, CopyThenPasteKeepsSpacingAndReplaces) {
  CurveClass source;
  Key(source, 10, 100, true);
  Key(source, 12, 120, true);
  Key(source, 20, 200);
  source.GetKey(1)->interpolation = kInterpolateHermite;
  source.GetKey(1)->easeOut = 3.5f;
  // Hidden on purpose, to show that pasting does not carry this flag over while the easing values
  // do survive.
  source.GetKey(2)->shown = 0;
  source.GetKey(2)->bezierX = 0.25f;
  const std::vector<UInt8> block = FlattenSelectedKeys(source);
  // version, count, two keys of 33 bytes and one 30-byte point each
  ASSERT_EQ(block.size(), 8u + 2 * (33 + 30));
  // Both header fields are big-endian 32-bit integers: version 4, then a count of 2.
  EXPECT_EQ(std::vector<UInt8>(block.begin(), block.begin() + 8),
            (std::vector<UInt8>{0, 0, 0, 4, 0, 0, 0, 2}));

  CurveClass target;
  Key(target, 1, 1);
  Key(target, 42, 7);
  Key(target, 50, 5);
  EXPECT_EQ(PasteKeyBlock(target, block.data(), block.size(), 40), 2);
  EXPECT_EQ(Keys(target), "1:1 40:100 42:120 50:5") << "the key at 42 is replaced";
  const CurveKeyFrame& first = *target.GetKey(2);
  EXPECT_EQ(first.interpolation, kInterpolateHermite);
  EXPECT_FLOAT_EQ(first.easeOut, 3.5f);
  EXPECT_EQ(target.GetKey(3)->shown, 1) << "pasted keys are shown";
  EXPECT_FLOAT_EQ(target.GetKey(3)->bezierX, 0.25f);
  EXPECT_FLOAT_EQ((*target.GetKey(3)->points)[0].anchor.y, 1.0f);

  // A curve without keys and a locked curve both refuse the paste by returning 0, without an
  // exception, and keep the keys they had.
  CurveClass empty;
  EXPECT_EQ(PasteKeyBlock(empty, block.data(), block.size(), 40), 0) << "no keys to paste into";
  EXPECT_EQ(empty.CountKeys(), 0);
  target.SetLocked(true);
  EXPECT_EQ(PasteKeyBlock(target, block.data(), block.size(), 1), 0);
  EXPECT_EQ(target.CountKeys(), 4);

  // Byte 3 is the low byte of the version, so this block claims version 5. A later version is
  // refused with 0, whereas version 0 in the next test throws.
  std::vector<UInt8> later = block;
  later[3] = 5;
  CurveClass newer;
  Key(newer, 1, 1);
  EXPECT_EQ(PasteKeyBlock(newer, later.data(), later.size(), 1), 0) << "a later version";
  EXPECT_EQ(Keys(newer), "1:1");
}

// The good block is 134 bytes: an 8-byte header, then two 63-byte keys whose point count sits 29
// bytes into each. The limits in the messages follow from what remains: after the header 126 / 33
// gives 3 keys, and after the first key's fixed part 93 / 30 gives 3 points.
TEST(KeyBlockTest, DamagedBlocksNameTheFieldAndChangeNothing) {
  CurveClass source;
  Key(source, 10, 100, true);
  Key(source, 12, 120, true);
  const std::vector<UInt8> good = FlattenSelectedKeys(source);
  // Overwrites bytes from the given offset in a copy of the good block, then cuts it to length; a
  // length of 0 means no cut. The bytes must fit inside the block, as the offset is not checked.
  auto with = [&](size_t at, std::vector<UInt8> bytes, size_t length = 0) {
    std::vector<UInt8> b = good;
    for (size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
    if (length != 0) b.resize(length);
    return b;
  };
  struct Row {
    const char* what;
    std::vector<UInt8> block;
    const char* words;
  } rows[] = {
      {"short", {0, 0}, "rotospline keys: block ends at byte 2, 2 more needed"},
      {"version 0", with(0, {0, 0, 0, 0}), "rotospline keys: version 0, 1 to 4 read"},
      {"count", with(4, {0, 0, 0, 9}), "rotospline keys: count 9, at most 3 fit in 126 bytes"},
      {"negative count", with(4, {0xFF, 0xFF, 0xFF, 0xFF}), "rotospline keys: count -1"},
      {"point count", with(8 + 29, {0, 0, 0, 4}),
       "rotospline keys: key 1 point count 4, at most 3 fit in 93 bytes"},
      {"second key's points", with(8 + 63 + 29, {0, 0, 1, 0}),
       "rotospline keys: key 2 point count 256, at most 1 fit in 30 bytes"},
      {"cut short", with(0, {}, good.size() - 1),
       "rotospline keys: key 2 point count 1, at most 0 fit in 29 bytes"},
      {"cut in a key", with(0, {}, 8 + 63 + 10),
       "rotospline keys: block ends at byte 81, 2 more needed"},
  };
  for (const Row& r : rows) {
    CurveClass target;
    Key(target, 1, 1);
    try {
      PasteKeyBlock(target, r.block.data(), r.block.size(), 40);
      ADD_FAILURE() << r.what << ": no error";
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos)
          << r.what << ": " << e.what();
    }
    // Several rows break only the second key, so this also shows that a readable first key is not
    // pasted before the rest has been read.
    EXPECT_EQ(Keys(target), "1:1") << r.what;
  }
}

// Both coordinates are held to 0.05 through 0.95, so -3 and 7 are stored as 0.05 and 0.95. When
// the curve's factor grows too large the call returns false and the key keeps its initial 0.5,
// 0.5.
TEST(BezierControlTest, HeldInsideTheSegmentAndRefusedWhenDegenerate) {
  struct Row {
    float x, y, slope;
    bool set;
    float storedX, storedY;
  } rows[] = {
      {0.2f, 0.8f, 1, true, 0.2f, 0.8f},
      {0.0f, 1.0f, 1, true, 0.05f, 0.95f},
      {-3, 7, 2, true, 0.05f, 0.95f},
      {0.5f, 0.5f, 50, true, 0.5f, 0.5f},  // 0.5 / 0.5^50 is about 5.6e14
      // q / p^k with k held at 500: 0.95 / 0.05^500 is far beyond 1e30
      {0.05f, 0.95f, 1e12f, false, 0.5f, 0.5f},
  };
  for (const Row& r : rows) {
    CurveKeyFrame key = CurveKeyFrame::At(1);
    EXPECT_EQ(SetBezierControl(key, r.x, r.y, r.slope), r.set) << r.x << " " << r.y;
    EXPECT_FLOAT_EQ(key.bezierX, r.storedX) << r.x;
    EXPECT_FLOAT_EQ(key.bezierY, r.storedY) << r.y;
    // The slope is compared only after success, where it is stored as passed.
    if (r.set) {
      EXPECT_FLOAT_EQ(key.bezierSlope, r.slope);
    }
  }
}

}  // namespace
