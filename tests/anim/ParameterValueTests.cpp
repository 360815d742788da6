#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "anim/ParameterValue.h"
#include "platform/classlib/LException.h"
#include "tests/anim/ParameterTestSupport.h"

namespace {

using animtest::RoundTrip;

std::string Text(const ParameterValue& v) {
  std::ostringstream out;
  v.WriteText(out);
  return out.str();
}

TEST(ParameterValue, Dimensions) {
  FixedParameterValue fixed(98304);  // 1.5
  EXPECT_EQ(fixed.GetDimension(0), 1.5);
  fixed.SetDimension(0, 1.99999);
  EXPECT_EQ(fixed.GetValue(), 131071);
  fixed.SetDimension(0, -1.99999);
  EXPECT_EQ(fixed.GetValue(), -131071);  // toward zero
  fixed.SetDimension(0, 1e12);
  EXPECT_EQ(fixed.GetValue(), 0x7FFFFFFF);  // saturated, not wrapped
  fixed.SetDimension(0, std::nan(""));
  EXPECT_EQ(fixed.GetValue(), 0);

  LongParameterValue n(0);
  n.SetDimension(0, -2.9);
  EXPECT_EQ(n.GetValue(), -2);

  RGBColorParameterValue colour;
  struct {
    double d;
    UInt16 channel;
  } colours[] = {{1.0, 65535}, {0.5, 32896}, {0.0, 0}, {-3.0, 0}, {7.0, 65535}};
  for (const auto& c : colours) {
    colour.SetDimension(1, c.d);
    EXPECT_EQ(colour.green, c.channel) << c.d;
  }
  colour.SetDimension(1, 0.5);
  EXPECT_EQ(colour.GetDimension(1), 128 / 255.0);
  EXPECT_EQ(colour.red, 0);

  BoolParameterValue b(false);
  EXPECT_EQ(b.ReadText("2", 0, 0), 1);
  EXPECT_EQ(b.GetByte(), 2);
  EXPECT_EQ(b.GetDimension(0), 0.0);  // only a stored 1 counts as 1.0
  EXPECT_EQ(Text(b), "1");
  b.SetDimension(0, 0.6);
  EXPECT_EQ(b.GetDimension(0), 1.0);

  Point2DFloatParameterValue p(1, 2);
  p.SetDimension(1, 7.5);
  EXPECT_EQ(p.GetDimension(0), 1.0);
  EXPECT_EQ(p.GetDimension(1), 7.5);
}

TEST(ParameterValue, Interpolation) {
  auto fixedAt = [](Fixed a, Fixed b, double t) {
    FixedParameterValue va(a), vb(b), out;
    va.Interpolate(vb, t, out);
    return out.GetValue();
  };
  EXPECT_EQ(fixedAt(0, 65536, 0.5), 32768);
  EXPECT_EQ(fixedAt(65536, 3 * 65536, 0.25), 98304);
  EXPECT_EQ(fixedAt(-65536, 65536, 0.5), 0);

  auto longAt = [](SInt32 a, SInt32 b, double t) {
    LongParameterValue va(a), vb(b), out;
    va.Interpolate(vb, t, out);
    return out.GetValue();
  };
  EXPECT_EQ(longAt(0, 3, 0.5), 1);
  EXPECT_EQ(longAt(-3, 0, 0.5), -1);
  EXPECT_EQ(longAt(10, 30, 0.5), 20);

  auto boolAt = [](bool a, bool b, double t) {
    BoolParameterValue va(a), vb(b), out;
    va.Interpolate(vb, t, out);
    return out.GetValue();
  };
  for (double t : {0.001, 0.5, 1.0}) EXPECT_TRUE(boolAt(false, true, t)) << t;
  EXPECT_FALSE(boolAt(false, true, 0.0));
  for (double t : {0.0, 0.5, 0.999}) EXPECT_TRUE(boolAt(true, false, t)) << t;
  EXPECT_FALSE(boolAt(true, false, 1.0));

  RGBColorParameterValue ca(RGBColor{0, 65535, 1000}), cb(RGBColor{65535, 0, 1000}), cout;
  ca.Interpolate(cb, 0.5, cout);
  EXPECT_EQ(cout.red, 32767);
  EXPECT_EQ(cout.green, 32767);
  EXPECT_EQ(cout.blue, 1000);

  Point2DFloatParameterValue pa(0, 10), pb(10, 20), pout;
  pa.Interpolate(pb, 0.25, pout);
  EXPECT_EQ(pout.x, 2.5f);
  EXPECT_EQ(pout.y, 12.5f);
}

TEST(ParameterValue, MixedKindsAreRefused) {
  FixedParameterValue fixed(1);
  LongParameterValue n(2);
  EnumeratedParameterValue e(3);
  BoolParameterValue b(true);
  for (const ParameterValue* other : std::initializer_list<const ParameterValue*>{&n, &e, &b}) {
    try {
      fixed.Assign(*other);
      FAIL() << other->GetKind();
    } catch (const LException& x) {
      EXPECT_EQ(x.GetErrorCode(), kGenericError);
      EXPECT_NE(std::string(x.what()).find("of kind 0 with kind"), std::string::npos) << x.what();
    }
  }
  EXPECT_EQ(fixed.GetValue(), 1);
  // The word copy of the timeline rows crosses the single-word kinds on purpose.
  fixed.CopyValueFrom(e);
  EXPECT_EQ(fixed.GetValue(), 3);
}

TEST(ParameterValue, TextForms) {
  struct Case {
    std::function<std::unique_ptr<ParameterValue>()> make;
    const char* text;
    SInt32 count;
    std::string written;  // after the read
  } cases[] = {
      {[] { return std::make_unique<FixedParameterValue>(0); }, "1.5", 1, "98304"},
      {[] { return std::make_unique<FixedParameterValue>(7); }, "x", 0, "7"},
      {[] { return std::make_unique<FixedParameterValue>(7); }, nullptr, 0, "7"},
      {[] { return std::make_unique<LongParameterValue>(0); }, "-42", 1, "-42"},
      {[] { return std::make_unique<EnumeratedParameterValue>(0); }, "3", 1, "3"},
      {[] { return std::make_unique<BoolParameterValue>(true); }, "0", 1, "0"},
      {[] { return std::make_unique<BoolParameterValue>(false); }, "256", 1, "0"},
      {[] { return std::make_unique<Point2DFloatParameterValue>(1, 1); }, "160 120", 2, "50,50"},
      {[] { return std::make_unique<Point2DFloatParameterValue>(1, 1); }, "160", 1, "1,1"},
      {[] { return std::make_unique<RGBColorParameterValue>(); }, "255\t255\t128\t0", 4,
       "65280,32768,0"},
      {[] {
         return std::make_unique<RGBColorParameterValue>(RGBColor{1, 2, 3});
       },
       "255\t255\t128", 3, "1,2,3"},
      {[] { return std::make_unique<RGBColorParameterValue>(); }, "0 -1 256 511", 4,
       "65280,0,65280"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    auto v = cases[i].make();
    EXPECT_EQ(v->ReadText(cases[i].text, 320, 240), cases[i].count) << i;
    EXPECT_EQ(Text(*v), cases[i].written) << i;
  }
  EXPECT_EQ(RGBColorParameterValue().GetTextFieldCount(), 4);
  EXPECT_EQ(Point2DFloatParameterValue().GetTextFieldCount(), 2);
  EXPECT_EQ(FormatFixed(98304, 2), "1.50");
}

class ParameterValueStream : public animtest::ParameterTest {};

TEST_F(ParameterValueStream, EveryKindRoundTrips) {
  std::vector<std::unique_ptr<ParameterValue>> values;
  values.push_back(std::make_unique<FixedParameterValue>(-98304));
  values.push_back(std::make_unique<EnumeratedParameterValue>(4));
  values.push_back(std::make_unique<LongParameterValue>(-7));
  values.push_back(std::make_unique<BoolParameterValue>(true));
  values.push_back(std::make_unique<Point2DFloatParameterValue>(12.25f, -3.5f));
  values.push_back(std::make_unique<RGBColorParameterValue>(RGBColor{65535, 1, 32896}));
  values.push_back(std::make_unique<LayerParameterValue>());
  LayerRef bound;
  bound.SetObjectID(ObjectID{7, 8});
  bound.SetLayer(ObjectID{1, 2}, ObjectID{3, 4});
  values.push_back(std::make_unique<LayerParameterValue>(bound));
  auto arbitrary = std::make_unique<AEArbitraryParameterValue>();
  arbitrary->SetData({ObjectID{1, 2}, ObjectID{3, 4}, ObjectID{5, 6}}, 3, 0xA1B2C3D4u, {9, 8, 7});
  values.push_back(std::move(arbitrary));
  for (SInt32 order : {1, 2}) {
    for (const auto& v : values) {
      auto back = RoundTrip<ParameterValue>(*v, order);
      EXPECT_EQ(back->GetKind(), v->GetKind());
      EXPECT_TRUE(back->IsEqual(*v)) << v->GetKind();
      EXPECT_EQ(back->GetStreamTag(), v->GetStreamTag());
    }
  }
}

// The layer value's bytes after its version: 1 alone while never bound; else 0 and the reference
// as a frame of three flagged ids (own, composition, layer), a missing one as a 0 byte alone.
// Every cut of a bound value fails as damage rather than reading past its frame.
TEST_F(ParameterValueStream, ALayerValueWritesItsReferenceAsAFrameOfFlaggedIds) {
  auto bodyOf = [](const ParameterValue& value) {
    MemoryWriter writer(NewHandle(0), 1);
    writer.WriteObject(value);
    Handle block = writer.DetachDataHandle();
    const UInt8* b = reinterpret_cast<const UInt8*>(*block);
    std::vector<UInt8> bytes(b, b + GetHandleSize(block));
    DisposeHandle(block);
    return bytes;
  };
  auto contains = [](const std::vector<UInt8>& bytes, const std::vector<UInt8>& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
  };
  const std::vector<UInt8> unbound = bodyOf(LayerParameterValue());
  EXPECT_TRUE(contains(unbound, {0, 0, 0, 1, 1}));
  EXPECT_FALSE(contains(unbound, {'l', 'R', 'e', 'f'}));

  LayerRef ref;
  ref.SetLayer(ObjectID{0x11, 0x12}, ObjectID{0x21, 0x22});
  const std::vector<UInt8> bound = bodyOf(LayerParameterValue(ref));
  EXPECT_TRUE(contains(bound, {'l', 'R', 'e', 'f'}));
  // Version 1; no own id; the composition's; the layer's.
  EXPECT_TRUE(contains(
      bound, {0, 0, 0, 1, 0, 1, 0, 0, 0, 0x11, 0, 0, 0, 0x12, 1, 0, 0, 0, 0x21, 0, 0, 0, 0x22}));
  // A bound flag whose reference frame is missing, or cut inside its ids, is damage, not a
  // read past the value's frame.
  struct Damaged : StreamableObject {
    int ids;
    explicit Damaged(int n) : ids(n) {}
    OSType GetStreamTag() const override { return LayerParameterValue::kStreamTag; }
    void Write(LStream& s, StreamWriter& w) const override {
      s.WriteUInt32(1);
      WriteData(s, w);
    }
    void WriteData(LStream& s, StreamWriter&) const override {
      s.WriteUInt8(0);
      for (int i = 0; i < ids; ++i) s.WriteUInt8(1);  // flags promising ids that never come
    }
    void ReadData(LStream&, UInt32, StreamReader&) override {}
  };
  for (int ids : {0, 2}) {
    SCOPED_TRACE(::testing::Message() << ids << " flags");
    MemoryWriter writer(NewHandle(0), 1);
    writer.WriteObject(Damaged(ids));
    MemoryReader reader(writer.DetachDataHandle(), 1);
    std::string error = "no error";
    try {
      reader.ReadNewObjectOf<ParameterValue>();
    } catch (const LException& e) {
      error = e.what();
    }
    // The nested frame's start is looked for and not found.
    EXPECT_NE(error.find("object stream: tag"), std::string::npos) << error;
    EXPECT_NE(error.find("where 'ohbg' belongs"), std::string::npos) << error;
  }
}

// A plug-in's arbitrary data: the three owner ids in the stream's order, then the parameter id,
// the reference value and the flattened size as raw little-endian bytes, then the data. A size
// beyond what the stream holds is refused before anything is allocated, naming the size.
TEST_F(ParameterValueStream, ArbitraryDataKeepsItsRawLittleEndianFields) {
  AEArbitraryParameterValue value;
  value.SetData({ObjectID{0x11, 0x12}, ObjectID{0x21, 0x22}, ObjectID{0x31, 0x32}}, 0x0102,
                0x03040506u, {0xAA, 0xBB});
  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(value);
  Handle block = writer.DetachDataHandle();
  const UInt8* b = reinterpret_cast<const UInt8*>(*block);
  const std::vector<UInt8> bytes(b, b + GetHandleSize(block));
  DisposeHandle(block);
  const std::vector<UInt8> expected = {0,    0,    0,    0x31, 0, 0, 0, 0x32, 0x02, 0x01,
                                       0x06, 0x05, 0x04, 0x03, 2, 0, 0, 0,    0xAA, 0xBB};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()), bytes.end());
  EXPECT_EQ(value.GetDimensionCount(), 0);
  AEArbitraryParameterValue other, out;
  value.Interpolate(other, 0.7, out);
  EXPECT_TRUE(out.IsEqual(value));
  EXPECT_FALSE(other.IsEqual(value));

  struct Huge : StreamableObject {
    OSType GetStreamTag() const override { return AEArbitraryParameterValue::kStreamTag; }
    void Write(LStream& s, StreamWriter& w) const override {
      s.WriteUInt32(1);
      WriteData(s, w);
    }
    void WriteData(LStream& s, StreamWriter&) const override {
      for (int i = 0; i < 6; ++i) s.WriteUInt32(0);
      const UInt8 raw[] = {1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};  // id, refcon, size
      s.WriteBlock(raw, sizeof raw);
    }
    void ReadData(LStream&, UInt32, StreamReader&) override {}
  };
  MemoryWriter damaged(NewHandle(0), 1);
  damaged.WriteObject(Huge());
  MemoryReader reader(damaged.DetachDataHandle(), 1);
  std::string error = "no error";
  try {
    reader.ReadNewObjectOf<ParameterValue>();
  } catch (const LException& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("arbitrary parameter value: flattened size 2,147,483,647, 8 bytes left"),
            std::string::npos)
      << error;
}

// A layer value's one dimension, blend, text and the layer it keeps when it is given another.
TEST(LayerParameterValue, NumbersBlendsTextAndBinding) {
  LayerRef ref;
  ref.SetObjectID(ObjectID{12, 345});
  EXPECT_TRUE(ref.IsNull());
  EXPECT_FALSE(ref.IsBound());
  ref.SetLayer(ObjectID{1, 1}, ObjectID{2, 2});
  EXPECT_TRUE(ref.IsBound());
  // A reference stays with its composition's layers.
  EXPECT_THROW(ref.SetLayer(ObjectID{9, 9}, ObjectID{2, 3}), LException);
  LayerParameterValue a(ref), none;
  std::ostringstream text, empty;
  a.WriteText(text);
  none.WriteText(empty);
  EXPECT_EQ(text.str(), "12.345");
  EXPECT_EQ(empty.str(), "NULL");
  // Two ids whose digits run together stay apart in the text a cache key is made of.
  auto textOf = [](ObjectID id) {
    LayerRef r;
    r.SetObjectID(id);
    r.SetLayer(ObjectID{1, 1}, ObjectID{2, 2});
    std::ostringstream out;
    LayerParameterValue(r).WriteText(out);
    return out.str();
  };
  EXPECT_NE(textOf(ObjectID{1, 23}), textOf(ObjectID{12, 3}));
  EXPECT_EQ(a.ReadText("3", 10, 10), 0);
  EXPECT_FALSE(a.GetLayerRef().IsNull());
  // Layers do not blend: every blend is the first value's layer.
  LayerParameterValue out;
  none.Interpolate(a, 0.9, out);
  EXPECT_TRUE(out.GetLayerRef().IsNull());
  a.Interpolate(none, 1.0, out);
  EXPECT_TRUE(out.IsEqual(a));
  EXPECT_EQ(a.GetDimensionCount(), 1);
  EXPECT_EQ(none.GetDimension(0), 1.0);
  a.SetDimension(0, 1.4);
  EXPECT_TRUE(a.GetLayerRef().IsNull());
  EXPECT_TRUE(a.GetLayerRef().IsBound());
  EXPECT_TRUE(a.IsEqual(none));  // no layer is no layer, bound or not
  FixedParameterValue fixed(0);
  EXPECT_THROW(AsLayerParameterValue(fixed), LException);
  EXPECT_THROW(a.Assign(fixed), LException);
}

TEST_F(ParameterValueStream, FieldsAreBigEndianAfterTheVersion) {
  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(RGBColorParameterValue(RGBColor{0x0102, 0x0304, 0x0506}));
  Handle block = writer.DetachDataHandle();
  const UInt8* bytes = reinterpret_cast<const UInt8*>(*block);
  Size size = GetHandleSize(block);
  // The last 10 bytes of the frame body: version 1, then the three channels.
  const UInt8 expected[] = {0, 0, 0, 1, 1, 2, 3, 4, 5, 6};
  bool found = false;
  for (Size at = 0; at + 10 <= size; ++at)
    if (std::equal(expected, expected + 10, bytes + at)) found = true;
  EXPECT_TRUE(found);
  DisposeHandle(block);
}

}  // namespace

// Arbitrary values compare and blend through the effect that their node id names, the one set
// last among those sharing the id; with none, by their bytes and without blending.
TEST(AEArbitraryParameterValue, ThePlugInOfItsNodeComparesAndBlends) {
  struct Calls : ArbitraryDataCalls {
    explicit Calls(UInt8 mark) : mark(mark) {}
    bool ArbitraryEqual(const AEArbitraryParameterValue&,
                        const AEArbitraryParameterValue&) override {
      ++compares;
      return true;
    }
    std::vector<UInt8> ArbitraryBlend(const AEArbitraryParameterValue&,
                                      const AEArbitraryParameterValue&, double t) override {
      return {mark, UInt8(t * 100)};
    }
    UInt8 mark;
    int compares = 0;
  };
  const ObjectID node{4, 4};
  AEArbitraryParameterValue a, b, out;
  a.SetData({ObjectID{}, ObjectID{}, node}, 9, 1, {1});
  b.SetData({ObjectID{}, ObjectID{}, node}, 9, 1, {2});
  EXPECT_FALSE(a.IsEqual(b));
  a.Interpolate(b, 0.25, out);
  EXPECT_EQ(out.GetFlatData(), (std::vector<UInt8>{1}));

  Calls original(7), copy(8);
  SetArbitraryDataCalls(node, &original);
  SetArbitraryDataCalls(node, &copy);
  EXPECT_TRUE(a.IsEqual(b));
  EXPECT_EQ(copy.compares, 1);
  a.Interpolate(b, 0.25, out);
  EXPECT_EQ(out.GetFlatData(), (std::vector<UInt8>{8, 25}));
  EXPECT_EQ(out.GetID(), 9);
  ForgetArbitraryDataCalls(node, &copy);
  a.Interpolate(b, 0.5, out);
  EXPECT_EQ(out.GetFlatData(), (std::vector<UInt8>{7, 50}));
  // Values of another parameter id are never equal.
  AEArbitraryParameterValue other;
  other.SetData({ObjectID{}, ObjectID{}, node}, 10, 1, {1});
  EXPECT_FALSE(a.IsEqual(other));
  ForgetArbitraryDataCalls(node, &original);
  EXPECT_EQ(FindArbitraryDataCalls(node), nullptr);
}
