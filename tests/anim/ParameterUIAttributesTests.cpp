/*
 * Checks what each kind of parameter control description promises: the keyframe kinds and limits
 * it allows, its conversion between stored and displayed numbers, and its survival through a
 * stream. Round trips write an object to a memory block and read it back. Records of earlier
 * versions are built by hand with OldRecord and Counted, then read by the same reader. The objects
 * are reference counted, so tests that hold them by pointer give them up with Release.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "anim/Keyframe.h"
#include "anim/ParameterUIAttributes.h"
#include "platform/classlib/LException.h"
#include "tests/anim/ParameterTestSupport.h"

namespace {

using animtest::RoundTrip;

// The base fixture registers the stream classes before each test and clears them afterwards, so
// the reading tests here depend on it.
class UIAttributesTest : public animtest::ParameterTest {};

TEST_F(UIAttributesTest, KeyframeKindsAndLimits) {
  FixedSliderUIAttributes slider("s", -1, 2, 0);
  PopupUIAttributes popup("p", 1, {"a", "b", "c"});
  CheckboxUIAttributes box("b", false, "on");
  IntegerSliderUIAttributes integer("i", 1, 9, 5);
  // Popup values count from 1, so three items give the limits 1 to 3, while a checkbox runs from 0
  // to 1. Both refuse linear and S-curve keys, yet still accept kCurveDropKind, which is therefore
  // answered separately from the curve kind itself.
  struct {
    const ParameterUIAttributes* ui;
    bool hold, linear, curve, drop;
    double minimum, maximum;
  } cases[] = {
      {&slider, true, true, true, true, -1, 2},
      {&popup, true, false, false, true, 1, 3},
      {&box, true, false, false, true, 0, 1},
      {&integer, true, true, true, true, 1, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ui->GetName());
    EXPECT_EQ(c.ui->AllowsKeyframeKind(kHoldKeyframe), c.hold);
    EXPECT_EQ(c.ui->AllowsKeyframeKind(kLinearKeyframe), c.linear);
    EXPECT_EQ(c.ui->AllowsKeyframeKind(kSCurveKeyframe), c.curve);
    EXPECT_EQ(c.ui->AllowsKeyframeKind(kCurveDropKind), c.drop);
    EXPECT_TRUE(c.ui->HasLimits());
    EXPECT_EQ(c.ui->GetMinimum(0), c.minimum);
    EXPECT_EQ(c.ui->GetMaximum(0), c.maximum);
  }
  AngleControlUIAttributes angle("a", 90);
  EXPECT_FALSE(angle.HasLimits());
  // Without limits the minimum is a tiny positive number, not a large negative one, so ask
  // HasLimits before using it as a bound.
  EXPECT_EQ(angle.GetMinimum(0), 2.2250738585072014e-308);
}

TEST_F(UIAttributesTest, PercentDisplay) {
  FixedSliderUIAttributes slider("s", 0, 1, 0.5f);
  EXPECT_EQ(slider.ToDisplayUnits(0, 0.5, nullptr), 0.5);
  // The flag changes only the displayed number, by a factor of 100: a stored 0.5 shows as 50, and
  // a typed 50 is stored as 0.5. Tangents go through the same scale, so 200 becomes 2.0.
  slider.SetDisplayFlags(FixedSliderUIAttributes::kPercentDisplay);
  EXPECT_EQ(slider.ToDisplayUnits(0, 0.5, nullptr), 50.0);
  FixedParameterValue v;
  slider.SetDisplayValue(0, v, 50, nullptr);
  EXPECT_EQ(v.GetDimension(0), 0.5);
  LinearKeyframe key(FixedParameterValue(0), Time(0, 1, 30));
  slider.SetKeyframeInTangent(0, key, 200, nullptr);
  EXPECT_EQ(key.GetInTangent(0), 2.0);
}

TEST_F(UIAttributesTest, LockedPairKeepsItsRatio) {
  struct {
    bool locked;
    float x, y;
    SInt32 dimension;
    double typed;
    float wantX, wantY;
  } cases[] = {
      {true, 1, 2, 0, 3, 3, 6}, {true, 1, 2, 1, 4, 2, 4},  {true, 0, 2, 0, 3, 3, 0},
      {true, 0, 2, 1, 5, 0, 5}, {false, 1, 2, 0, 3, 3, 2},
  };
  for (const auto& c : cases) {
    FixedSliderLockedPairUIAttributes pair("scale", 0, 100, 1, c.locked);
    Point2DFloatParameterValue v(c.x, c.y);
    pair.SetDisplayValue(c.dimension, v, c.typed, nullptr);
    EXPECT_EQ(v.x, c.wantX) << c.x << "," << c.y << " d" << c.dimension;
    EXPECT_EQ(v.y, c.wantY) << c.x << "," << c.y << " d" << c.dimension;
  }
  FixedSliderLockedPairUIAttributes pair("scale", 0, 100, 1, true);
  SCurveKeyframe key(Point2DFloatParameterValue(1, 2), Time(0, 1, 30));
  // Unlinked first, so that setting an out tangent leaves the in tangent alone, as the last check
  // expects. The second out tangent, 6, follows the 1 to 2 ratio of the key's value.
  key.SetTangentsLinked(0, false);
  key.SetTangentsLinked(1, false);
  pair.SetKeyframeOutTangent(0, key, 3, nullptr);
  EXPECT_EQ(key.GetOutTangent(0), 3.0);
  EXPECT_EQ(key.GetOutTangent(1), 6.0);
  EXPECT_EQ(key.GetInTangent(1), 0.0);
}

TEST_F(UIAttributesTest, EveryKindRoundTrips) {
  std::vector<ParameterUIAttributes*> all = {
      new FixedSliderUIAttributes("fixed", -2, 2, 0.5f),
      new IntegerSliderUIAttributes("integer", -5, 5, 1),
      new AngleControlUIAttributes("angle", 45),
      new PopupUIAttributes("popup", 2, {"one", "two"}),
      new CheckboxUIAttributes("c", true, "label"),
      new PointUIAttributes("point", 25, 75, true),
      new ColorUIAttributes("colour", RGBColor{1, 2, 3}),
      new FixedSliderLockedPairUIAttributes("pair", 0, 400, 100, true),
      new LayerUIAttributes("layer", 3),
  };
  for (ParameterUIAttributes* ui : all) {
    SCOPED_TRACE(ui->GetName());
    auto back = RoundTrip<ParameterUIAttributes>(*ui);
    EXPECT_EQ(back->GetName(), ui->GetName());
    EXPECT_EQ(back->GetControlKind(), ui->GetControlKind());
    EXPECT_EQ(back->GetMinimum(1), ui->GetMinimum(1));
    EXPECT_EQ(back->GetMaximum(1), ui->GetMaximum(1));
    EXPECT_TRUE(back->MakeDefaultValue()->IsEqual(*ui->MakeDefaultValue()));
    // A unique_ptr would delete the object directly, so ownership is taken out of it and the
    // reference dropped instead.
    back.release()->Release();
    ui->Release();
  }
}

// A layer chooser keeps the plug-in's default layer code through its stream, holds its keys and
// starts on no layer, whatever the code says.
TEST_F(UIAttributesTest, ALayerChooserHoldsItsKeysAndStartsOnNoLayer) {
  LayerUIAttributes chooser("Layer to Match", 2);
  auto back = RoundTrip<LayerUIAttributes>(chooser);
  EXPECT_EQ(back->GetDefaultLayerCode(), 2);
  EXPECT_EQ(back->GetControlKind(), kLayerControl);
  EXPECT_TRUE(chooser.AllowsKeyframeKind(kHoldKeyframe));
  EXPECT_FALSE(chooser.AllowsKeyframeKind(kLinearKeyframe));
  EXPECT_FALSE(chooser.AllowsKeyframeKind(kSCurveKeyframe));
  auto value = chooser.MakeDefaultValue();
  EXPECT_EQ(value->GetKind(), kLayerValueKind);
  EXPECT_TRUE(AsLayerParameterValue(*value).GetLayerRef().IsNull());
  EXPECT_EQ(chooser.GetMinimum(0), 1.0);
  back.release()->Release();
}

// An old record: the name, then the fields up to where its version ends.
template <class Fill>
Handle OldRecord(OSType tag, UInt32 version, Fill fill) {
  // The frame comes from the writer, its body from the test.
  struct Old : StreamableObject {
    OSType tag;
    UInt32 version;
    Fill fill;
    Old(OSType t, UInt32 v, Fill f) : tag(t), version(v), fill(f) {}
    OSType GetStreamTag() const override { return tag; }
    // Writes the version chosen by the test, which lets a record claim to be older than the class
    // that will read it.
    void Write(LStream& s, StreamWriter& w) const override {
      s.WriteUInt32(version);
      WriteData(s, w);
    }
    void WriteData(LStream& s, StreamWriter&) const override { fill(s); }
    void ReadData(LStream&, UInt32, StreamReader&) override {}
  } old(tag, version, fill);
  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(old);
  return writer.DetachDataHandle();
}

void Counted(LStream& s, const char* text) {
  Str255 p;
  // A Pascal string keeps its length in the first byte and has no terminator. Text must stay
  // within 255 characters: 256 would wrap the length to 0.
  p[0] = UInt8(std::strlen(text));
  std::memcpy(p + 1, text, p[0]);
  s.WritePString(p);
}

TEST_F(UIAttributesTest, OlderVersionsRead) {
  for (UInt32 version : {1u, 2u}) {
    Handle block = OldRecord(PopupUIAttributes::kStreamTag, version, [version](LStream& s) {
      Counted(s, "mode");
      s.WriteInt16(1);
      s.WriteInt16(2);
      // Version 1 has one more string between the two short integers and the item count. The
      // reader has to step over it, or its bytes would be taken for the count.
      if (version == 1) Counted(s, "dropped");
      s.WriteUInt32(2);
      Counted(s, "a");
      Counted(s, "b");
    });
    MemoryReader reader(block, 1);
    auto popup = reader.ReadNewObjectOf<PopupUIAttributes>();
    EXPECT_EQ(popup->GetItems(), (std::vector<std::string>{"a", "b"})) << version;
    popup.release()->Release();
  }
  struct {
    UInt32 version;
    bool lockedByte, locked, percent;
  } pairs[] = {{1, false, true, true}, {2, false, false, true}, {3, false, false, false}};
  for (const auto& c : pairs) {
    Handle block =
        OldRecord(FixedSliderLockedPairUIAttributes::kStreamTag, c.version, [&c](LStream& s) {
          Counted(s, "scale");
          for (int i = 0; i < 10; ++i) s.WriteInt32(65536);
          s.WriteInt32(1);
          s.WriteUInt32(0);
          if (c.version >= 2) s.WriteBoolean(c.lockedByte);
          if (c.version >= 3) s.WriteBoolean(false);
        });
    MemoryReader reader(block, 1);
    auto pair = reader.ReadNewObjectOf<FixedSliderLockedPairUIAttributes>();
    EXPECT_EQ(pair->IsLocked(), c.locked) << c.version;
    EXPECT_EQ(pair->IsPercent(), c.percent) << c.version;
    pair.release()->Release();
  }
}

TEST_F(UIAttributesTest, PopupNameCountIsCheckedAgainstTheBytes) {
  Handle block = OldRecord(PopupUIAttributes::kStreamTag, 2, [](LStream& s) {
    Counted(s, "mode");
    s.WriteInt16(1);
    s.WriteInt16(2);
    // The record ends right after this count, so none of the names it announces are there. Reading
    // must throw an LException that quotes the count.
    s.WriteUInt32(0x7FFFFFFF);
  });
  MemoryReader reader(block, 1);
  try {
    reader.ReadNewObject();
    FAIL();
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("2,147,483,647 item names"), std::string::npos)
        << e.what();
  }
}

TEST_F(UIAttributesTest, SharedByReference) {
  auto* ui = new FixedSliderUIAttributes("s", 0, 1, 0);
  ui->AddRef();  // the test's own
  {
    KeyframedParameter p;
    p.SetUIAttributes(ui);
    p.SetOwner(&owner);
    p.SetValue(FixedParameterValue(0), Time(0, 1000, 30000));
    KeyframedParameter copy(p);
    // One reference is the test's own, one was handed to p by SetUIAttributes, and the copy added
    // the third. Both parameters drop theirs at the end of the block, leaving 1.
    EXPECT_EQ(ui->GetRefCount(), 3);
    EXPECT_EQ(copy.GetUIAttributes(), ui);
    // The copy shares the attributes but not the identity: it gets an object ID of its own.
    EXPECT_NE(copy.GetObjectID(), p.GetObjectID());
  }
  EXPECT_EQ(ui->GetRefCount(), 1);
  ui->Release();
}

}  // namespace
