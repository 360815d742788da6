// "Hue Grade" and the gradient control it is built on: the spline's table, the stream record, the
// preset files, the edits by events, and the render through two gradients.
#include "plugins/AELib/ColorSpline.h"
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"
#include "plugins/HuegradeControl/HuegradeControl.h"
#include "plugins/HuegradeControl/HuegradePresets.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace pftest;
using aelib::ColorSpline;
using aelib::GradientKey;
using aelib::HuegradeControl;
using aelib::SplinePoint;

namespace {

enum { kAttribute = 1, kPreserveAlpha, kPremultiply, kGrade1, kMix, kGrade2, kBlend };

// A host and the framework's module pointed at it, for the control's own operations.
struct Scope {
  TestHost host{2, 2};
  TestWorld output{2, 2};
  FrameworkScope scope{host, output.World()};
};

std::string TempFolder(const char* name) {
  const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p / aelib::kPresetsFolderName);
  return p.string() + "/";
}

SplinePoint Grey(double position, double v) { return SplinePoint{position, 1, v, v, v}; }

TEST(HuegradeControl, TheSplineKeepsItsEndsAndItsPointCap) {
  Scope s;
  // Keys inside the ramp: the end colours are carried to 0 and 1; between the keys the uniform
  // spline passes through 126 at 127/255 (t = 0.496: t (0.5 + t (1.5 - t)) = 0.4951).
  ColorSpline spline;
  const SplinePoint two[] = {Grey(0.25, 0), Grey(0.75, 1)};
  spline.Build(2, two);
  EXPECT_EQ(spline.Segments(), 3);
  const struct {
    int entry;
    uint8_t red;
  } table[] = {{0, 0}, {64, 0}, {100, 61}, {127, 126}, {128, 128}, {191, 254}, {255, 255}};
  for (const auto& e : table) EXPECT_EQ(spline.Evaluate(e.entry / 255.0).red, e.red) << e.entry;
  EXPECT_EQ(spline.Evaluate(-3).red, 0);
  EXPECT_EQ(spline.Evaluate(7).red, 255);

  // 300 points: the 252 first are black, the rest white; only the first 252 are used, and the
  // last of them is carried to 1.
  std::vector<SplinePoint> many;
  for (int k = 0; k < 300; ++k) many.push_back(Grey(k / 299.0, k < 252 ? 0 : 1));
  spline.Build(300, many.data());
  EXPECT_EQ(spline.Segments(), 252);
  EXPECT_EQ(spline.Evaluate(1.0).red, 0);
  // A segment shorter than 0.0001 takes its first key's colour.
  const SplinePoint step[] = {Grey(0, 0), Grey(0.5, 0), Grey(0.50005, 1), Grey(1, 1)};
  spline.Build(4, step);
  EXPECT_EQ(spline.Evaluate(0.50002).red, 0);
  EXPECT_EQ(spline.Evaluate(0.6).red, 255);
  // No point at all is an assertion.
  EXPECT_THROW(spline.Build(0, step), PF_Err);
}

TEST(HuegradeControl, DefaultGradientsGiveTheirEndEntries) {
  Scope s;
  HuegradeControl c;
  c.SetFireGradient();
  EXPECT_EQ(c.CountUsedKeys(), 16);
  EXPECT_EQ(c.LutEntry(0), Px(0, 0, 0, 0));
  EXPECT_EQ(c.LutEntry(255), Px(255, 255, 240, 230));
  EXPECT_EQ(c.LutEntry(-5), c.LutEntry(0));
  EXPECT_EQ(c.LutEntry(300), c.LutEntry(255));
  // Key 14 (alpha 51) sits at 1/15, entry 17.
  EXPECT_EQ(c.LutEntry(17).alpha, 51);
  EXPECT_EQ(c.Name()[0], 4);
  c.SetSpectrumGradient();
  EXPECT_EQ(c.LutEntry(0), Px(255, 255, 0, 0));
  EXPECT_EQ(c.LutEntry(255), Px(255, 0, 0, 255));
  GradientKey first;
  ASSERT_TRUE(c.GetSortedKey(0, first));
  EXPECT_EQ(first.position, 0.0);
  EXPECT_EQ(c.SelectFirstKey(), 0);
}

TEST(HuegradeControl, KeysAddSortAndFillUp) {
  Scope s;
  HuegradeControl c;
  c.Reset();
  EXPECT_EQ(c.AddKey(0.8, Px(255, 1, 1, 1)), 0);
  EXPECT_EQ(c.AddKey(0.2, Px(255, 2, 2, 2)), 1);
  EXPECT_EQ(c.Selected(), 1);
  GradientKey k;
  ASSERT_TRUE(c.GetSortedKey(0, k));
  EXPECT_EQ(k.id, 1);
  ASSERT_TRUE(c.GetSortedKey(1, k));
  EXPECT_EQ(k.id, 0);
  EXPECT_FALSE(c.GetSortedKey(2, k));
  EXPECT_EQ(k.id, 2);  // unused slots follow by id
  EXPECT_FALSE(c.GetSortedKey(32, k));
  for (int n = 2; n < 32; ++n) EXPECT_EQ(c.AddKey(0.5, Px(255, 0, 0, 0)), n);
  EXPECT_EQ(c.AddKey(0.5, Px(255, 0, 0, 0)), -1);
  // Removing the selected key selects the first one.
  GradientKey last;
  ASSERT_TRUE(c.GetKeyBySlot(31, last));
  c.RemoveKey(last);
  EXPECT_EQ(c.Selected(), 1);
  EXPECT_EQ(c.CountUsedKeys(), 31);
}

TEST(HuegradeControl, TheStreamRecordRoundTripsAndIsChecked) {
  Scope s;
  HuegradeControl c, d;
  c.SetFireGradient();
  c.SetPresetName("A name longer than thirty-two characters in all");
  c.GetLut();
  PF_Handle h = s.host.Utils().host_new_handle(16);
  aelib::HandleWriteStream w(h);
  c.WriteToStream(w);
  const int32_t length = w.Length();
  PF_Handle written = w.Detach();
  EXPECT_EQ(length, 3576);
  {
    aelib::HandleReadStream r(written);
    d.ReadFromStream(r);
    EXPECT_EQ(r.Position(), length);
  }
  EXPECT_TRUE(d.TableValid());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(d.LutEntry(i), c.LutEntry(i)) << i;
  EXPECT_EQ(d.Name()[0], 32);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.Name() + 1)),
            "A name longer than thirty-two ch");

  // Damage: a slot id, an order entry out of range or repeated, the end mark, a short record.
  const std::vector<uint8_t> good = s.host.HandleBytes(written);
  struct Damage {
    size_t offset;
    uint8_t value;
  } damages[] = {{3, 40},                          // selected 40
                 {4 + 24 + 7, 5},                  // slot 1's id
                 {4 + 768 + 3, 32},                // order[0] = 32
                 {4 + 768 + 7, 0},                 // order[1] repeats order[0]?
                 {size_t(length) - 1, 0},          // the end mark
                 {4 + 768 + 128 + 2 + 1024, 33}};  // name length 33
  for (const Damage& dm : damages) {
    std::vector<uint8_t> bad = good;
    if (dm.offset == 4 + 768 + 7)
      bad[dm.offset] = bad[4 + 768 + 3];
    else
      bad[dm.offset] = dm.value;
    PF_Handle b = s.host.NewHandleHolding(bad);
    aelib::HandleReadStream r(b);
    HuegradeControl e;
    EXPECT_THROW(e.ReadFromStream(r), PF_Err) << dm.offset;
    s.host.DisposeHeld(b);
  }
  std::vector<uint8_t> cut(good.begin(), good.begin() + length - 3);
  PF_Handle b = s.host.NewHandleHolding(cut);
  aelib::HandleReadStream r(b);
  EXPECT_THROW(d.ReadFromStream(r), PF_Err);
  s.host.DisposeHeld(b);
  s.host.DisposeHeld(written);
}

TEST(HuegradePresets, TheFileBytesAndTheirRoundTrip) {
  Scope s;
  HuegradeControl c;
  c.Reset();
  c.AddKey(0.5, Px(255, 10, 20, 30));
  c.AddKey(1.0, Px(128, 40, 50, 60));
  uint8_t bytes[aelib::kPresetBytes];
  aelib::EncodePreset(c.Keys(), bytes);
  const uint8_t record0[24] = {1,    0,    0, 0, 0, 0, 0, 0, 255, 10, 20, 30,
                               0x3F, 0xE0, 0, 0, 0, 0, 0, 0, 1,   0,  0,  0};
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 24), std::vector<uint8_t>(record0, record0 + 24));
  const uint8_t record1[24] = {1,    0,    0, 0, 0, 0, 0, 1, 128, 40, 50, 60,
                               0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 1,   0,  0,  0};
  EXPECT_EQ(std::vector<uint8_t>(bytes + 24, bytes + 48),
            std::vector<uint8_t>(record1, record1 + 24));
  EXPECT_EQ(bytes[2 * 24 + 7], 2);  // unused slots carry their ids
  GradientKey keys[32];
  ASSERT_TRUE(aelib::DecodePreset(bytes, sizeof bytes, keys));
  EXPECT_EQ(keys[1].position, 1.0);
  EXPECT_EQ(keys[1].colour, Px(128, 40, 50, 60));
  EXPECT_EQ(keys[2].used, 0);

  // Every record is checked: a short file, a flag, an id, a position, no kept key.
  struct Bad {
    size_t offset;
    uint8_t value;
    const char* what;
  } bads[] = {{0, 2, "used 2"},
              {20, 7, "keep 7"},
              {24 + 7, 9, "slot 1's id 9"},
              {12, 0xBF, "position -0.5"},
              {12, 0x7F, "position NaN"},
              {13, 0xF8, "position above 1"}};
  for (const Bad& b : bads) {
    uint8_t copy[aelib::kPresetBytes];
    std::memcpy(copy, bytes, sizeof copy);
    copy[b.offset] = b.value;
    if (b.offset == 12 && b.value == 0x7F) copy[13] = 0xF8;
    if (b.offset == 13) copy[12] = 0x3F, copy[13] = 0xF8;
    EXPECT_FALSE(aelib::DecodePreset(copy, sizeof copy, keys)) << b.what;
  }
  EXPECT_FALSE(aelib::DecodePreset(bytes, sizeof bytes - 1, keys));
  uint8_t none[aelib::kPresetBytes] = {};
  for (int k = 0; k < 32; ++k) none[k * 24 + 7] = uint8_t(k);
  EXPECT_FALSE(aelib::DecodePreset(none, sizeof none, keys));
}

TEST(HuegradePresets, AFolderScanSaveAndApply) {
  Scope s;
  const std::string base = TempFolder("vistrel_huegrade_presets");
  const std::string folder = base + aelib::kPresetsFolderName + "/";
  aelib::UsePresetsFolder(base.c_str());
  HuegradeControl c;
  c.SetSpectrumGradient();
  ASSERT_TRUE(aelib::WritePresetFile((folder + "Rainbow").c_str(), c.Keys()));
  EXPECT_EQ(std::filesystem::file_size(folder + "Rainbow"), 768u);
  EXPECT_FALSE(std::filesystem::exists(folder + "Rainbow.partial"));
  // A longer file loads its first 768 bytes; a shorter one is skipped.
  {
    std::ifstream in(folder + "Rainbow", std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(folder + "Longer.grd", std::ios::binary) << b << "tail";
    std::ofstream(folder + "Short", std::ios::binary) << b.substr(0, 700);
  }
  std::filesystem::create_directories(folder + "a folder");
  aelib::ScanHuegradePresets(false);
  aelib::PresetTable& t = aelib::Presets();
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.names[2][0], 0);
  HuegradeControl d;
  d.SetFireGradient();
  d.ApplyPreset(0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(d.LutEntry(i), c.LutEntry(i)) << i;
  EXPECT_THROW(d.ApplyPreset(2), PF_Err);
  // A file that cannot be created saves nothing; the old file stays whole.
  EXPECT_FALSE(aelib::WritePresetFile((folder + "missing/x").c_str(), c.Keys()));
  // A missing folder lists no presets.
  aelib::UsePresetsFolder((base + "nowhere/").c_str());
  aelib::ScanHuegradePresets(false);
  EXPECT_EQ(t.count, 0);
  aelib::UsePresetsFolder(nullptr);
  std::filesystem::remove_all(base);
}

// An event of the effect window over a parameter's control frame of 200 x 70 at (10, 20).
struct Event {
  PF_ContextRecord record{};
  PF_ContextRecord* recordPtr = &record;
  PF_EventExtra e{};
  Event(PF_EventType type, int index, int16_t x, int16_t y) {
    record.w_type = PF_Window_EFFECT;
    e.contextH = &recordPtr;
    e.e_type = type;
    e.effect_win.index = index;
    e.effect_win.area = PF_EA_CONTROL;
    e.effect_win.current_frame = PF_Rect{20, 10, 90, 210};
    e.u.do_click.screen_point = PF_Point{y, x};
  }
};

TEST(Huegrade, AFreshInstanceMapsBrightnessThroughTheSpectrum) {
  FxHarness h("Huegrade", 3, 1);
  h.input.Generate([](int x, int) {
    return x == 0 ? Px(255, 0, 0, 0) : x == 1 ? Px(255, 255, 255, 255) : Px(0, 255, 255, 255);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(0, 0), Px(255, 255, 0, 0));
  EXPECT_EQ(h.output.At(1, 0), Px(255, 0, 0, 255));
  // Preserve Alpha keeps a transparent source transparent; premultiplied, its brightness is 0.
  EXPECT_EQ(h.output.At(2, 0), Px(0, 255, 0, 0));
  h.Set([](TestHost& host) {
    host.SetCheckbox(kPreserveAlpha, false);
    host.SetCheckbox(kPremultiply, false);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(2, 0), Px(255, 0, 0, 255));
}

TEST(Huegrade, AttributesTheMixAndTheBlend) {
  FxHarness h("Huegrade", 1, 1);
  const struct {
    int attribute;
    double mix, blend;
    PF_Pixel input, expected;
  } cases[] = {
      {1, 0, 0, Px(255, 0, 90, 250), Px(255, 255, 0, 0)},  // red 0: the first entry
      {3, 0, 0, Px(255, 0, 90, 255), Px(255, 0, 0, 255)},  // blue 255: the last
      {4, 0, 0, Px(255, 9, 9, 9), Px(255, 0, 0, 255)},     // alpha 255
      {8, 0, 1.0, Px(200, 1, 2, 3), Px(200, 1, 2, 3)},     // a full blend is the input
      {8, 0, 0.5, Px(255, 0, 0, 0), Px(255, 128, 0, 0)},   // halfway to black
  };
  for (const auto& k : cases) {
    h.settings.clear();
    h.Set([&](TestHost& host) {
      host.SetPopup(kAttribute, k.attribute);
      host.SetFixed(kMix, k.mix);
      host.SetFixed(kBlend, k.blend);
    });
    EXPECT_EQ(h.RenderPixel(k.input), k.expected) << k.attribute;
  }
}

TEST(Huegrade, EditsByEventsReachTheRender) {
  FxHarness h("Huegrade", 1, 1);
  // Brightness 20 (0.078): where the dragged key lands.
  h.input.Fill(Px(255, 20, 20, 20));
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  const PF_Pixel before = h.output.At(0, 0);
  // The bar runs from x 16 to 204 (w 188) on the frame's rows 22 to 35.
  auto send = [&](Event& ev) { return h.host.Send(EffectMain, PF_Cmd_EVENT, nullptr, &ev.e); };
  Event click(PF_Event_DO_CLICK, kGrade1, 110, 28);
  h.host.BuildParams(h.input);
  ASSERT_EQ(send(click), PF_Err_NONE);
  EXPECT_EQ(click.e.evt_out_flags, PF_EO_HANDLED_EVENT);
  // A key added on the bar takes the ramp's colour there; the layer is not marked.
  EXPECT_EQ(h.host.Param(kBlend).uu.change_flags, 0);
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(0, 0), before);
  // Drag the new (selected) key: its marker sits at x = trunc(187 t + 16) = 109, grabbed at 110.
  Event press(PF_Event_DO_CLICK, kGrade1, 110, 40);
  h.host.BuildParams(h.input);
  ASSERT_EQ(send(press), PF_Err_NONE);
  ASSERT_EQ(press.e.u.do_click.send_drag, 1);
  EXPECT_EQ(press.e.u.do_click.continue_refcon[3], 1);
  Event drag(PF_Event_DRAG, kGrade1, 30, 40);
  std::memcpy(drag.e.u.do_click.continue_refcon, press.e.u.do_click.continue_refcon,
              sizeof drag.e.u.do_click.continue_refcon);
  drag.e.u.do_click.last_time = 1;
  ASSERT_EQ(send(drag), PF_Err_NONE);
  EXPECT_EQ(h.host.Param(kBlend).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
  EXPECT_EQ(h.host.Param(kGrade1).uu.change_flags, 0);
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_NE(h.output.At(0, 0), before);
  // The alpha bar (x 68 to 204, rows 57 to 63) sets the selected key's opacity.
  Event alpha(PF_Event_DO_CLICK, kGrade1, 68, 58);
  h.host.BuildParams(h.input);
  ASSERT_EQ(send(alpha), PF_Err_NONE);
  EXPECT_EQ(h.host.Param(kBlend).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
  // Another parameter's row is left alone.
  Event other(PF_Event_DO_CLICK, kMix, 110, 28);
  h.host.BuildParams(h.input);
  ASSERT_EQ(send(other), PF_Err_NONE);
  EXPECT_EQ(other.e.evt_out_flags, 0);
}

TEST(Huegrade, SequenceDataOfAnotherVersionIsReported) {
  FxHarness h("Huegrade", 1, 1);
  std::vector<uint8_t> bytes = h.host.HandleBytes(h.host.InData().sequence_data);
  bytes[3] = 2;
  h.host.DisposeHeld(h.host.InData().sequence_data);
  h.host.InData().sequence_data = h.host.NewHandleHolding(bytes);
  h.host.BuildParams(h.input);
  EXPECT_EQ(h.host.Call(EffectMain, PF_Cmd_RENDER, h.output.World()), 512);
  EXPECT_EQ(std::string(h.host.OutData().return_msg).substr(0, 30),
            "Assert Failed in Hue Grade\rFil");
  // Set-up again replaces it with a fresh instance's data.
  ASSERT_EQ(h.host.Send(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  EXPECT_EQ(h.host.HandleBytes(h.host.InData().sequence_data)[3], 1);
  EXPECT_EQ(h.Render(), PF_Err_NONE);
}

}  // namespace
