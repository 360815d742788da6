/*
 * Pins down the stored form of curves and of motion blur settings, byte by byte. Rec builds
 * expected or hand-made records, while MakeCurve, written out and then patched at known offsets,
 * supplies damaged ones. Numbers are big-endian, but the colour is stored raw. Reading can end in
 * three ways: status 0, a nonzero status for newer records and for damage among the points, or an
 * LException for damage before them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/CurveClass.h"
#include "roto/RotosplineMotionBlurSettings.h"

namespace {

// Copies the bytes out, so the result outlives the stream and can be patched.
std::vector<UInt8> Bytes(LHandleStream& s) {
  const UInt8* p = reinterpret_cast<const UInt8*>(*s.GetDataHandle());
  return std::vector<UInt8>(p, p + s.GetLength());
}

// The caller owns the returned stream, and the tests wrap it in a unique_ptr.
LHandleStream* StreamOf(const std::vector<UInt8>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  // The truncation test passes an empty vector, whose data() may be null, and memcpy must not be
  // given a null pointer even for zero bytes.
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return new LHandleStream(h);
}

// Big-endian writer for hand-made records.
struct Rec {
  std::vector<UInt8> b;
  Rec& u8(UInt8 v) {
    b.push_back(v);
    return *this;
  }
  Rec& i32(UInt32 v) {
    // Highest byte first: 7 becomes 00 00 00 07.
    for (int i = 0; i < 4; ++i) b.push_back(UInt8(v >> (24 - 8 * i)));
    return *this;
  }
  Rec& i16(UInt16 v) { return u8(UInt8(v >> 8)).u8(UInt8(v)); }
  Rec& f32(float f) {
    UInt32 v;
    // Copies the bit pattern rather than converting the value, so 1.0f is written as 3F 80 00 00.
    std::memcpy(&v, &f, 4);
    return i32(v);
  }
  Rec& raw(std::initializer_list<UInt8> v) {
    b.insert(b.end(), v);
    return *this;
  }
};

// A version 1 record: no interpolation, shown, reserved or easing fields, no trailer; one key of
// two untagged points.
Rec VersionOneRecord() {
  Rec r;
  // The last two colour bytes, E8 FD, are blue = 0xFDE8 = 65000 with the low byte first, unlike
  // the numbers around them.
  r.i32(1).u8(3).raw({'a', 'b', 'c'}).raw({0, 0, 0, 0, 0xE8, 0xFD});
  r.u8(1).u8(1).u8(0).u8(1).i32(0).u8(0).i32(0).i32(0).u8(0).i32(180).i32(90).i32(0);
  r.i32(1);                      // keys
  r.i32(4).f32(1.0f).f32(1.0f);  // frame, ease in, ease out
  r.i32(2);                      // points
  for (float x : {10.0f, 20.0f}) {
    // A point here is 28 bytes: three float pairs, two flag bytes and two filler bytes. The filler
    // is deliberately odd; it has to be consumed but must not show up in any field.
    r.f32(x).f32(5).f32(x).f32(5).f32(x).f32(5).u8(1).u8(0).i16(0xBEEF);
  }
  return r;
}

CurveClass MakeCurve() {
  CurveClass c;
  c.AddPoint(3, 1.5f, 2.5f);
  c.AddPoint(3, 7.0f, 8.0f);
  c.AddPoint(3, -4.0f, 6.0f);
  c.AddKeyAt(9);
  c.SetClosed(true);
  c.SetMatteMode(3);
  c.SetFeatherMode(2);
  c.SetFeather(12);
  c.SetMotionBlur(true);
  c.SetOptionCanT(true);
  c.SetLocked(true);
  // The lock comes after the points are placed. The lines below write fields of the key directly,
  // and a lock does not stop that.
  CurveKeyFrame* k = c.GetKey(2);
  k->interpolation = kInterpolateBezier;
  k->shown = 0;
  k->bezierX = 0.25f;
  k->easeIn = 3.0f;
  (*k->points)[1].weight = 0.0f;
  (*k->points)[1].selected = 1;
  Str255 name;
  // A full-length name makes the name field exactly 256 bytes, on which the offsets further down
  // depend.
  name[0] = 255;
  for (int i = 1; i <= 255; ++i) name[i] = UInt8('A' + i % 26);
  c.SetName(name);
  return c;
}

TEST(CurveStreamTest, WritesVersionSevenWithTheColourRaw) {
  CurveClass c;
  c.SetSplineType(kSplineBezier);
  LHandleStream s;
  c.Write(s);
  // A curve without keys takes 51 bytes: 41 of header, 4 for the key count of 0, and the 6-byte
  // trailer.
  const std::vector<UInt8> expected = Rec()
                                          .i32(7)
                                          .u8(0)
                                          .raw({0, 0, 0, 0, 0xE8, 0xFD})
                                          .u8(1)
                                          .u8(1)
                                          .u8(0)
                                          .u8(0)
                                          .i32(0)
                                          .u8(0)
                                          .i32(0)
                                          .i32(0)
                                          .u8(0)
                                          .i32(180)
                                          .i32(90)
                                          .i32(0)
                                          .i32(0)
                                          .u8(0)
                                          .i32(1)
                                          .u8(0)
                                          .b;
  EXPECT_EQ(Bytes(s), expected);
}

TEST(CurveStreamTest, PointRecordIsThirtyEightBytes) {
  CurvePoint p = CurvePoint::At(1.0f, -2.0f);
  p.outHandle = {3.0f, 4.0f};
  p.selected = 1;
  p.weight = 0.5f;
  LHandleStream s;
  p.Write(s);
  // Adds up to 38: tag 4, version 4, anchor, in handle and out handle 8 each, two flag bytes,
  // weight 4. The in handle equals the anchor because only the out handle was moved.
  const std::vector<UInt8> expected =
      Rec().i32('vers').i32(2).f32(1).f32(-2).f32(1).f32(-2).f32(3).f32(4).u8(1).u8(1).f32(0.5f).b;
  EXPECT_EQ(Bytes(s), expected);
}

TEST(CurveStreamTest, RoundTripKeepsKeysPointsAndAttributes) {
  CurveClass c = MakeCurve();
  LHandleStream s;
  c.Write(s);
  std::unique_ptr<LHandleStream> in(StreamOf(Bytes(s)));
  CurveClass back;
  ASSERT_EQ(back.Read(*in), 0);
  EXPECT_TRUE(in->AtEnd());
  LHandleStream again;
  back.Write(again);
  // Writing the curve again and comparing bytes covers every stored field at once, including those
  // without a check below.
  EXPECT_EQ(Bytes(again), Bytes(s));
  Str255 name;
  back.GetName(name);
  EXPECT_EQ(name[0], 255);
  EXPECT_TRUE(back.IsClosed() && back.IsLocked() && back.GetOptionCanT() && back.IsMotionBlur());
  ASSERT_EQ(back.CountKeys(), 2);
  EXPECT_EQ(back.GetKey(2)->interpolation, kInterpolateBezier);
  EXPECT_EQ((*back.GetKey(2)->points)[1].weight, 0.0f);
  // The whole read counts as one change, however many keys it brings in.
  EXPECT_EQ(back.GetChangeCount(), 1);
}

TEST(CurveStreamTest, VersionOneTakesTheDefaults) {
  std::unique_ptr<LHandleStream> in(StreamOf(VersionOneRecord().b));
  CurveClass c;
  // Set to something else beforehand, so that the Bezier result must come from Read resetting the
  // type and not from a value left over.
  c.SetSplineType(kSplineBSpline);
  ASSERT_EQ(c.Read(*in), 0);
  EXPECT_TRUE(in->AtEnd());
  ASSERT_EQ(c.CountKeys(), 1);
  const CurveKeyFrame& k = c.GetKeys()[0];
  EXPECT_EQ(k.frame, 4);
  EXPECT_EQ(k.interpolation, 0);
  EXPECT_EQ(k.shown, 1);
  EXPECT_EQ(k.bezierX, 0.5f);
  EXPECT_EQ(k.bezierSlope, 1.0f);
  EXPECT_EQ(c.GetSplineType(), kSplineBezier);
  EXPECT_FALSE(c.GetOptionCanT());
  EXPECT_FALSE(c.IsLocked());
  ASSERT_EQ(k.points->size(), 2u);
  EXPECT_EQ((*k.points)[1].anchor.x, 20.0f);
  EXPECT_EQ((*k.points)[1].weight, 1.0f);
  RGBColor colour;
  c.GetColor(colour);
  EXPECT_EQ(colour.blue, 65000);
}

// Offsets into the version 7 record of MakeCurve: after the version, 256 name bytes and 6 colour.
constexpr size_t kAfterName = 4 + 256 + 6;
constexpr size_t kFeatherAt = kAfterName + 4 + 4 + 1 + 4;
constexpr size_t kKeyCountAt = kFeatherAt + 4 + 1 + 12;
constexpr size_t kKey1 = kKeyCountAt + 4;
constexpr size_t kKey1Interpolation = kKey1 + 12;
// Skips frame and two eases (12), interpolation (4), shown (1) and 28 further bytes to reach the
// key's point count.
constexpr size_t kKey1Points = kKey1 + 12 + 4 + 1 + 16 + 12;
constexpr size_t kKey2 = kKey1Points + 4 + 3 * 38;
constexpr size_t kKey2Points = kKey2 + 12 + 4 + 1 + 16 + 12;

void Put32(std::vector<UInt8>& v, size_t at, UInt32 x) {
  for (int i = 0; i < 4; ++i) v[at + i] = UInt8(x >> (24 - 8 * i));
}

// Keys of unequal point counts come from drawing on two frames; they are stored as they are.
TEST(CurveStreamTest, KeysOfUnequalCountsRoundTrip) {
  CurveClass c;
  c.AddPoint(0, 1, 1);
  c.AddPoint(0, 2, 2);
  // Drawing on frame 5 starts a second key that holds just this one point.
  c.AddPoint(5, 3, 3);
  LHandleStream s;
  c.Write(s);
  std::unique_ptr<LHandleStream> in(StreamOf(Bytes(s)));
  CurveClass back;
  ASSERT_EQ(back.Read(*in), 0);
  ASSERT_EQ(back.CountKeys(), 2);
  EXPECT_EQ(back.GetKeys()[1].points->size(), 1u);
  StKeyShape between(back, 3);  // interpolation pairs what both keys hold
  ASSERT_NE(between.Get(), nullptr);
  // Only the first point has a partner in key 2, yet the shape keeps the two points of key 1.
  EXPECT_EQ(between.Get()->size(), 2u);
}

TEST(CurveStreamTest, StoredEasingOutsideTheCodesReadsAsLinear) {
  LHandleStream s;
  MakeCurve().Write(s);
  // The second code is -1 as a signed number. Unlike a bad count, an unknown easing does not make
  // the read fail.
  for (UInt32 code : {6u, 0xFFFFFFFFu}) {
    std::vector<UInt8> bytes = Bytes(s);
    Put32(bytes, kKey1Interpolation, code);
    std::unique_ptr<LHandleStream> in(StreamOf(bytes));
    CurveClass c;
    ASSERT_EQ(c.Read(*in), 0);
    EXPECT_EQ(c.GetKeys()[0].interpolation, 0);
  }
}

TEST(CurveStreamTest, KeyWithoutPointsIsDropped) {
  Rec r = VersionOneRecord();
  // Steps back from the end over two 28-byte points, their count, the 12-byte key head and the key
  // count, then forward 3 to that count's low byte. Appending a key afterwards works because a
  // version 1 record ends with its keys.
  r.b[r.b.size() - 2 * 28 - 4 - 12 - 4 + 3] = 2;  // two keys
  r.i32(8).f32(1).f32(1).i32(0);                  // a second key, frame 8, no points
  std::unique_ptr<LHandleStream> in(StreamOf(r.b));
  CurveClass c;
  ASSERT_EQ(c.Read(*in), 0);
  EXPECT_EQ(c.CountKeys(), 1);
}

TEST(CurveStreamTest, NewerRecordsAreRefused) {
  std::unique_ptr<LHandleStream> in(StreamOf(Rec().i32(8).i32(0).b));
  CurveClass c;
  EXPECT_EQ(c.Read(*in), CurveClass::kNewerRecord);
  // Only the version has been consumed: the read stops before it interprets anything in a layout
  // it does not know.
  EXPECT_EQ(in->GetMarker(), 4);

  LHandleStream s;
  MakeCurve().Write(s);
  std::vector<UInt8> bytes = Bytes(s);
  // Skips the point count and the tag to reach the version, normally 2.
  Put32(bytes, kKey2Points + 4 + 4, 3);  // the first point of key 2 says version 3
  std::unique_ptr<LHandleStream> points(StreamOf(bytes));
  CurveClass d;
  EXPECT_EQ(d.Read(*points), CurveClass::kNewerRecord);

  std::unique_ptr<LHandleStream> blur(StreamOf(Rec().i32(3).u8(0).b));
  RotosplineMotionBlurSettings settings;
  settings.sampleCount = 4;
  EXPECT_FALSE(settings.Read(*blur));
  // A refused read leaves the settings as they were.
  EXPECT_EQ(settings.sampleCount, 4);
}

// Damaged counts and sizes fail with -1 and words that name the field and the value.
TEST(CurveStreamTest, DamageIsRefusedWithItsWords) {
  LHandleStream s;
  MakeCurve().Write(s);
  struct Row {
    const char* what;
    size_t at;
    UInt32 value;
    bool thrown;  // outside the points the failure propagates; inside it is the status
    const char* words;
  };
  // Each row overwrites one 32-bit field of an otherwise sound record. The counts are stored
  // signed, so 0xFFFFFFFF is -1. The last row moves key 2 from frame 9 to frame 3, where key 1
  // already is.
  const Row rows[] = {
      {"negative feather", kFeatherAt, 0xFFFFFFFF, true, "feather -1 pixels"},
      {"huge feather", kFeatherAt, 5000, true, "feather 5,000 pixels"},
      {"negative key count", kKeyCountAt, 0xFFFFFFFF, true, "key count -1"},
      {"key count past the bytes", kKeyCountAt, 0x7FFFFFFF, true, "key count 2,147,483,647"},
      {"point count past the bytes", kKey1Points, 100000, false, "point count 100,000"},
      {"negative point count", kKey1Points, 0x80000000, false, "point count -2,147,483,648"},
      {"two keys on one frame", kKey2, 3, false, "two keys at frame 3"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<UInt8> bytes = Bytes(s);
    Put32(bytes, r.at, r.value);
    std::unique_ptr<LHandleStream> in(StreamOf(bytes));
    CurveClass c;
    std::string why;
    if (r.thrown) {
      // Header damage must throw; returning normally, even with an error status, is a failure
      // here. The words are taken from the exception, not from why.
      try {
        c.Read(*in, &why);
        ADD_FAILURE() << "read";
      } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), kGenericError);
        EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos) << e.what();
      }
    } else {
      EXPECT_EQ(c.Read(*in, &why), kGenericError);
      EXPECT_NE(why.find(r.words), std::string::npos) << why;
    }
  }
}

// A short stream throws before the points and is the status among them; never more.
TEST(CurveStreamTest, TruncationAtEveryByteFails) {
  LHandleStream s;
  MakeCurve().Write(s);
  const std::vector<UInt8> bytes = Bytes(s);
  // Stops one byte short of the full record, so a cut inside the trailer has to fail as well.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::unique_ptr<LHandleStream> in(
        StreamOf(std::vector<UInt8>(bytes.begin(), bytes.begin() + SInt64(n))));
    CurveClass c;
    SInt16 status = 0;
    try {
      status = c.Read(*in);
    } catch (const LException&) {
      // Stands for a throw, so that both kinds of failure meet the same check. Any other exception
      // type escapes and fails the test.
      status = 1;
    }
    EXPECT_NE(status, 0) << n;
  }
}

TEST(MotionBlurSettingsTest, TwentyTwoBytesRoundTrip) {
  RotosplineMotionBlurSettings r;
  r.enabled = 0;
  r.shutterAngle = 90;
  r.sampleMultiplier = 2.5f;
  LHandleStream s;
  r.Write(s);
  // Version 4, flag 1, three integers 12, flag 1 and float 4 make 22 bytes. The values 270, 10 and
  // 1 are defaults that the test leaves alone.
  const std::vector<UInt8> expected = Rec().i32(2).u8(0).i32(90).i32(270).i32(10).u8(1).f32(2.5f).b;
  EXPECT_EQ(Bytes(s), expected);
  std::unique_ptr<LHandleStream> in(StreamOf(expected));
  RotosplineMotionBlurSettings back;
  ASSERT_TRUE(back.Read(*in));
  EXPECT_EQ(back.shutterAngle, 90);
  EXPECT_EQ(back.enabled, 0);
  EXPECT_EQ(back.sampleMultiplier, 2.5f);
}

}  // namespace
