#include <gtest/gtest.h>

#include <cstring>

#include "anim/EffectParameterFactory.h"
#include "tests/anim/ParameterTestSupport.h"

namespace {

using animtest::RoundTrip;

PF_ParamDef Definition(PF_ParamType type, const char* name) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.param_type = type;
  std::strncpy(def.name, name, sizeof def.name - 1);
  return def;
}

class EffectFactoryTest : public animtest::ParameterTest {
 protected:
  // The parameter's attributes, after checking what every made parameter shares.
  template <class T>
  T& Made(const PF_ParamDef& def) {
    made = MakeEffectParameter(&owner, def);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwner(), &owner);
    EXPECT_EQ(made->GetValueKind(), kNoValueKind);  // no value until the default is applied
    auto* ui = dynamic_cast<T*>(made->GetUIAttributes());
    EXPECT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetRefCount(), 1);
    return *ui;
  }
  std::unique_ptr<KeyframedParameter> made;
};

TEST_F(EffectFactoryTest, BuiltInKinds) {
  PF_ParamDef slider = Definition(PF_Param_SLIDER, "Radius");
  slider.u.sd.valid_min = 0;
  slider.u.sd.valid_max = 500;
  slider.u.sd.slider_min = 1;
  slider.u.sd.slider_max = 100;
  slider.u.sd.dephault = 10;
  auto& s = Made<IntegerSliderUIAttributes>(slider);
  EXPECT_EQ(s.GetName(), "Radius");
  EXPECT_EQ(s.GetMaximum(0), 500.0);
  EXPECT_TRUE(s.MakeDefaultValue()->IsEqual(LongParameterValue(10)));

  PF_ParamDef fixed = Definition(PF_Param_FIX_SLIDER, "Amount");
  fixed.u.fd.valid_min = -65536;
  fixed.u.fd.valid_max = 65536 * 2;
  fixed.u.fd.dephault = 32768;
  fixed.u.fd.precision = 2;
  fixed.u.fd.display_flags = -1;  // widened with its sign
  auto& f = Made<FixedSliderUIAttributes>(fixed);
  EXPECT_EQ(f.GetMinimum(0), -1.0);
  EXPECT_EQ(f.GetPrecision(), 2);
  EXPECT_EQ(f.GetDisplayFlags(), 0xFFFFFFFFu);
  EXPECT_TRUE(f.MakeDefaultValue()->IsEqual(FixedParameterValue(32768)));

  PF_ParamDef angle = Definition(PF_Param_ANGLE, "Angle");
  angle.u.ad.dephault = 90 * 65536;
  auto& a = Made<AngleControlUIAttributes>(angle);
  EXPECT_TRUE(a.MakeDefaultValue()->IsEqual(FixedParameterValue(90 * 65536)));

  PF_ParamDef box = Definition(PF_Param_CHECKBOX, "X");
  box.u.bd.dephault = 2;
  box.u.bd.nameptr = "Invert";
  auto& b = Made<CheckboxUIAttributes>(box);
  EXPECT_EQ(b.GetLabel(), "Invert");
  EXPECT_TRUE(b.MakeDefaultValue()->IsEqual(BoolParameterValue(true)));

  PF_ParamDef colour = Definition(PF_Param_COLOR, "Tint");
  colour.u.cd.dephault = PF_Pixel{7, 255, 128, 0};
  auto& c = Made<ColorUIAttributes>(colour);
  EXPECT_TRUE(c.MakeDefaultValue()->IsEqual(RGBColorParameterValue(RGBColor{65280, 32768, 0})));

  PF_ParamDef point = Definition(PF_Param_POINT, "Center");
  point.u.td.x_dephault = 50 * 65536;
  point.u.td.y_dephault = 25 * 65536;
  point.u.td.restrict_bounds = 1;
  auto& pt = Made<PointUIAttributes>(point);
  EXPECT_TRUE(pt.UsesOwnerFrame());
  EXPECT_TRUE(pt.MakeDefaultValue()->IsEqual(Point2DFloatParameterValue(50, 25)));

  PF_ParamDef popup = Definition(PF_Param_POPUP, "Mode");
  popup.u.pd.num_choices = 4;  // kept as declared, though three names follow
  popup.u.pd.dephault = 2;
  popup.u.pd.namesptr = "Add|Multiply|Screen";
  auto& pu = Made<PopupUIAttributes>(popup);
  EXPECT_EQ(pu.GetItems(), (std::vector<std::string>{"Add", "Multiply", "Screen"}));
  EXPECT_EQ(pu.GetMaximum(0), 4.0);
  EXPECT_TRUE(pu.MakeDefaultValue()->IsEqual(EnumeratedParameterValue(2)));
}

TEST_F(EffectFactoryTest, CustomControlsAndUnsupportedTypes) {
  PF_ParamDef custom = Definition(PF_Param_NO_DATA, "Button");
  custom.ui_flags = 5;
  custom.ui_width = 120;
  custom.ui_height = 30;
  UInt32 word = 0xABCD;
  std::memcpy(reinterpret_cast<char*>(&custom.u) + 16, &word, 4);
  auto& c = Made<CustomUIAttributes>(custom);
  EXPECT_TRUE(c.HasNoData());
  EXPECT_EQ(c.GetCustomWord(), 0xABCDu);
  EXPECT_FALSE(c.AllowsKeyframeKind(kHoldKeyframe));
  auto back = RoundTrip<CustomUIAttributes>(c);
  EXPECT_EQ(back->GetUIWidth(), 120);
  EXPECT_EQ(back->GetUIFlags(), 5u);
  EXPECT_TRUE(back->HasNoData());
  EXPECT_EQ(back->GetCustomWord(), 0u);  // kept in memory only
  back.release()->Release();

  for (PF_ParamType type : {-1, 10, 12})
    EXPECT_EQ(MakeEffectParameter(&owner, Definition(type, "n")), nullptr) << type;

  // A layer chooser keeps the plug-in's default code and starts at no layer.
  PF_ParamDef layer = Definition(PF_Param_LAYER, "Layer to Match");
  layer.u.ld.dephault = PF_LayerDefault_MYSELF;
  auto& chooser = Made<LayerUIAttributes>(layer);
  EXPECT_EQ(chooser.GetName(), "Layer to Match");
  EXPECT_EQ(chooser.GetDefaultLayerCode(), PF_LayerDefault_MYSELF);
  std::unique_ptr<ParameterValue> none = chooser.MakeDefaultValue();
  EXPECT_TRUE(AsLayerParameterValue(*none).GetLayerRef().IsNull());

  // A name that fills its 32 bytes without a terminator is cut there.
  PF_ParamDef full = Definition(PF_Param_SLIDER, "");
  std::memset(full.name, 'a', sizeof full.name);
  EXPECT_EQ(Made<IntegerSliderUIAttributes>(full).GetName(), std::string(32, 'a'));
}

// Arbitrary data's attributes keep the plug-in's id and reference value bit for bit through a
// stream, the ids raw little-endian; a version 1 record has the old default control size.
TEST_F(EffectFactoryTest, ArbitraryDataAttributes) {
  PF_ParamDef def = Definition(PF_Param_ARBITRARY_DATA, "Key");
  def.ui_flags = 0x82;
  def.ui_width = 262;
  def.ui_height = 80;
  def.u.arb_d.id = 0x1234;
  def.u.arb_d.refconPV = reinterpret_cast<void*>(uintptr_t(0x89ABCDEF));
  auto& a = Made<AEArbitraryUIAttributes>(def);
  EXPECT_EQ(a.GetControlKind(), kArbitraryDataControl);
  EXPECT_FALSE(a.AllowsKeyframeKind(kHoldKeyframe));
  a.SetOwnerIDs({ObjectID{1, 2}, ObjectID{3, 4}, ObjectID{5, 6}});
  std::unique_ptr<ParameterValue> first = a.MakeDefaultValue();
  const auto& value = static_cast<const AEArbitraryParameterValue&>(*first);
  EXPECT_EQ(value.GetID(), 0x1234);
  EXPECT_EQ(value.GetRefcon(), 0x89ABCDEFu);
  EXPECT_EQ(value.GetOwnerIDs().node, (ObjectID{5, 6}));
  EXPECT_TRUE(value.GetFlatData().empty());
  for (SInt32 order : {1, 2}) {
    auto back = RoundTrip<AEArbitraryUIAttributes>(a, order);
    EXPECT_EQ(back->GetID(), 0x1234);
    EXPECT_EQ(back->GetRefcon(), 0x89ABCDEFu);
    EXPECT_EQ(back->GetUIFlags(), 0x82u);
    EXPECT_EQ(back->GetUIHeight(), 80);
    EXPECT_EQ(back->GetName(), "Key");
    EXPECT_EQ(back->GetOwnerIDs().layer, (ObjectID{3, 4}));
    back.release()->Release();
  }

  struct OldRecord : StreamableObject {
    OSType GetStreamTag() const override { return AEArbitraryUIAttributes::kStreamTag; }
    void Write(LStream& s, StreamWriter& w) const override {
      s.WriteUInt32(1);
      WriteData(s, w);
    }
    void WriteData(LStream& s, StreamWriter&) const override {
      for (int i = 0; i < 6; ++i) s.WriteUInt32(0);
      const UInt8 raw[] = {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89};  // id, refcon
      s.WriteBlock(raw, sizeof raw);
    }
    void ReadData(LStream&, UInt32, StreamReader&) override {}
  };
  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(OldRecord());
  MemoryReader reader(writer.DetachDataHandle(), 1);
  std::unique_ptr<AEArbitraryUIAttributes> old(
      dynamic_cast<AEArbitraryUIAttributes*>(reader.ReadNewObject().release()));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetID(), 0x1234);
  EXPECT_EQ(old->GetRefcon(), 0x89ABCDEFu);
  EXPECT_EQ(old->GetUIFlags(), 130u);
  EXPECT_EQ(old->GetUIWidth(), 262);
  EXPECT_EQ(old->GetUIHeight(), 80);
  EXPECT_EQ(old->GetName(), "");
  old.release()->Release();
}

TEST(PopupNames, Splitting) {
  struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"a|b|c", {"a", "b", "c"}},
      {"a||b", {"a", "", "b"}},
      {"a|", {"a"}},
      {"|a", {"", "a"}},
      {"", {}},
      {nullptr, {}},
      {"|", {""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitPopupNames(c.text), c.names) << (c.text ? c.text : "null");
  std::string longName(300, 'x');
  EXPECT_EQ(SplitPopupNames(longName.c_str())[0].size(), 255u);
}

}  // namespace
