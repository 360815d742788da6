// The keyer through its entry: commands, parameters, the settings record as the host sees it,
// the engine's life in the sequence data, and the render's views, shrink curve and default test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "pixel/common/RowBands.h"
#include "plugins/Chromavel/HostKeyingEngine.h"
#include "tests/plugins/host/TestHost.h"

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);

using namespace chromavel;
using pftest::TestHost;
using pftest::TestWorld;

namespace {

PF_Err Arbitrary(TestHost& host, int32_t which, std::vector<void*> args,
                 void* refcon = KeyerReference()) {
  PF_ArbParamsExtra extra{};
  extra.which_function = which;
  extra.id = 1234;
  extra.refconPV = refcon;
  for (size_t i = 0; i < args.size(); ++i) extra.args[i] = args[i];
  return host.Call(EffectMain, PF_Cmd_ARBITRARY_CALLBACK, nullptr, &extra);
}

PF_Handle NewRecord(TestHost& host) {
  PF_Handle made = nullptr;
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_COPY_FUNC, {nullptr, &made}), PF_Err_NONE);
  return made;
}

std::vector<uint8_t> Flat(TestHost& host, PF_Handle h) {
  std::vector<uint8_t> flat(kSettingsSize);
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_FLATTEN_FUNC,
                      {h, reinterpret_cast<void*>(uintptr_t(kSettingsSize)), flat.data()}),
            PF_Err_NONE);
  return flat;
}

KeyerSettings& Record(PF_Handle h) { return *static_cast<KeyerSettings*>(*h); }

int32_t Compare(TestHost& host, PF_Handle a, PF_Handle b) {
  int32_t result = -1;
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_COMPARE_FUNC, {a, b, &result}), PF_Err_NONE);
  return result;
}

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A set-up keyer over a w x h input, parameter 1 holding a default record.
struct Keyer {
  explicit Keyer(int w = 24, int h = 16) : host(w, h), input(w, h), output(w, h) {
    EXPECT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
    host.InData().global_data = host.OutData().global_data;
    host.BuildParams(input);
    host.Param(1).u.arb_d.value = NewRecord(host);
    EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  }
  ~Keyer() {
    host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN);
    host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN);
  }
  PF_Err Render() { return host.Call(EffectMain, PF_Cmd_RENDER, output.World()); }
  KeyerSettings& Settings() { return Record(host.Param(1).u.arb_d.value); }
  HostKeyingEngine& Engine() { return *EngineOf(host.InData().sequence_data); }

  TestHost host;
  TestWorld input, output;
};

}  // namespace

TEST(ChromavelEntry, AboutGlobalsParameters) {
  TestHost host;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_ABOUT), PF_Err_NONE);
  EXPECT_STREQ(host.OutData().return_msg, "Chromavel Keyer\rVersion 1.3");
  EXPECT_EQ(host.OutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
  host.OutData().out_flags = 0x1;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().my_version, 0x00098600);
  EXPECT_EQ(host.OutData().out_flags, 0x8451);  // ORed in, the bit already set kept
  const auto* globals = static_cast<const KeyerGlobals*>(*host.OutData().global_data);
  EXPECT_EQ(globals->helpFilePath[0], 0);
  for (int i = 0; i < kButtonImageCount; ++i)
    EXPECT_NE((&globals->operationButtonImages[0])[i], nullptr) << i;
  // Frames: the selected button's red, the normal one's black, white and shadow; the help
  // button's question mark.
  const uint32_t* normal = globals->operationButtonImages[2];
  const uint32_t* selected = globals->operationButtonSelectedImages[2];
  EXPECT_EQ(normal[0], 0x000000u);
  EXPECT_EQ(normal[1 * 20 + 5], 0xFFFFFFu);
  EXPECT_EQ(normal[18 * 20 + 5], 0x4D4D4Du);
  EXPECT_EQ(normal[2 * 20 + 5], 0xBEBEBEu);
  EXPECT_EQ(selected[0], 0x0000FFu);
  EXPECT_EQ(selected[2 * 20 + 5], 0x7878FFu);
  EXPECT_EQ(globals->operationButtonImages[1][8 * 20 + 8], 0xFF8A61u);  // the blue square
  EXPECT_EQ(globals->helpButtonPressedImage[10 * 40 + 30], 0xA0A0A0u);

  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().num_params, 7);
  EXPECT_EQ(host.RegisteredEvents(), 7);
  const auto& defs = host.Definitions();
  ASSERT_EQ(defs.size(), 6u);
  const char* names[] = {"Chromavel Tools", "Spill",   "Transparency",
                         "Detail",          "Defocus", "Shrink Matte"};
  const PF_ParamType types[] = {PF_Param_ARBITRARY_DATA, PF_Param_NO_DATA,    PF_Param_NO_DATA,
                                PF_Param_NO_DATA,        PF_Param_FIX_SLIDER, PF_Param_FIX_SLIDER};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_STREQ(defs[i].name, names[i]);
    EXPECT_EQ(defs[i].param_type, types[i]) << i;
  }
  EXPECT_EQ(defs[0].ui_flags, 0x82);
  EXPECT_EQ(defs[0].ui_width, 262);
  EXPECT_EQ(defs[0].ui_height, 80);
  EXPECT_EQ(defs[0].flags, 0x02);
  EXPECT_EQ(defs[0].u.arb_d.id, 1234);
  EXPECT_EQ(defs[0].u.arb_d.dephault, nullptr);
  EXPECT_EQ(defs[0].u.arb_d.refconPV, KeyerReference());
  EXPECT_EQ(defs[1].ui_flags, 0x03);
  EXPECT_EQ(defs[1].ui_height, 26);
  EXPECT_EQ(defs[4].u.fd.dephault, 1);  // shown as 0.0
  EXPECT_EQ(defs[4].u.fd.value, 1);
  EXPECT_EQ(defs[4].u.fd.valid_max, 20 << 16);
  EXPECT_EQ(defs[4].flags, 0x20);
  EXPECT_EQ(defs[5].u.fd.valid_max, 128 << 16);
  EXPECT_EQ(defs[5].u.fd.precision, 1);

  for (PF_Cmd other : {2, 9, 10, 12, 14, 16, 21, 23, 99})
    EXPECT_EQ(host.Call(EffectMain, PF_Cmd(other)), PF_Err_NONE) << other;

  host.InData().global_data = host.OutData().global_data;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
  EXPECT_EQ(host.InData().global_data, nullptr);
  EXPECT_EQ(host.OutData().global_data, nullptr);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
}

TEST(ChromavelEntry, SlidersOnNewerHosts) {
  TestHost host;
  host.InData().version_major = 12;
  ASSERT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  const auto& defs = host.Definitions();
  ASSERT_EQ(defs.size(), 6u);
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(defs[i].param_type, PF_Param_FIX_SLIDER);
    EXPECT_EQ(defs[i].flags, 0x62);
    EXPECT_EQ(defs[i].u.fd.slider_max, 1 << 16);
    EXPECT_EQ(defs[i].u.fd.precision, 2);
  }
  host.InData().global_data = host.OutData().global_data;
  host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN);
}

TEST(ChromavelSettings, DefaultRecordBytes) {
  TestHost host;
  PF_Handle h = NewRecord(host);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(host.HandleBytes(h).size(), kSettingsSize);
  uint32_t size = 0;
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_FLAT_SIZE_FUNC, {h, &size}), PF_Err_NONE);
  EXPECT_EQ(size, 986u);
  const std::vector<uint8_t> flat = Flat(host, h);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(flat[i], 0) << i;
  EXPECT_EQ(Be32(flat, 20), 5u);
  EXPECT_EQ(Be32(flat, 836), 0u);
  EXPECT_EQ(Be32(flat, 840), 0x3F800000u);
  EXPECT_EQ(Be32(flat, 932), 0xFFFFFFFFu);
  EXPECT_EQ(Be32(flat, 956), 999999u);
  EXPECT_EQ(Be32(flat, 960), 999999u);
  EXPECT_EQ(Be32(flat, 964), 0xFFFFFFFFu);
  const uint8_t tail[] = {0, 1, 0, 1, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(flat.begin() + 980, flat.end()),
            std::vector<uint8_t>(tail, tail + 6));
  // NEW makes the same record.
  PF_Handle fresh = nullptr;
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_NEW_FUNC, {&fresh}), PF_Err_NONE);
  EXPECT_EQ(host.HandleBytes(fresh), host.HandleBytes(h));

  // Read back, it compares equal with a new record.
  PF_Handle back = nullptr;
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_UNFLATTEN_FUNC,
                      {reinterpret_cast<void*>(uintptr_t(986)), const_cast<uint8_t*>(flat.data()),
                       &back}),
            PF_Err_NONE);
  EXPECT_EQ(Compare(host, back, fresh), PF_ArbCompare_EQUAL);
  EXPECT_EQ(Flat(host, back), flat);
  for (PF_Handle x : {h, fresh, back})
    EXPECT_EQ(Arbitrary(host, PF_Arbitrary_DISPOSE_FUNC, {x}), PF_Err_NONE);
  EXPECT_EQ(host.LiveHandles(), 0);
}

TEST(ChromavelSettings, FlatFormIsBigEndianFieldByField) {
  KeyerSettings s;
  DefaultKeyerSettings(s);
  s.backingColour[1] = 1.0f;
  s.innerShell[0] = -2.0f;
  s.outerShell[65] = 0.5f;
  s.reservedColour[3] = 0xA1B2;
  s.reservedInts[0] = 0x01020304;
  s.fineTuningActive = -2;
  std::vector<uint8_t> flat(kSettingsSize);
  ASSERT_EQ(FlattenKeyerSettings(s, flat.data()), kSettingsSize);
  EXPECT_EQ(Be32(flat, 4), 0x3F800000u);
  EXPECT_EQ(Be32(flat, 44), 0xC0000000u);
  EXPECT_EQ(Be32(flat, 572 + 65 * 4), 0x3F000000u);
  EXPECT_EQ(flat[42], 0xA1);
  EXPECT_EQ(flat[43], 0xB2);
  EXPECT_EQ(Be32(flat, 932), 0x01020304u);
  EXPECT_EQ(flat[984], 0xFF);
  EXPECT_EQ(flat[985], 0xFE);
  KeyerSettings back;
  ASSERT_EQ(UnflattenKeyerSettings(flat.data(), back), kSettingsSize);
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
  // The model round trip exchanges the integers' neighbours and back.
  KeyingModel m;
  InitKeyingModel(m);
  m.reservedInts[0] = 11;
  m.reservedInts[4] = 44;
  CopyModelToSettings(s, m);
  EXPECT_EQ(s.reservedInts[1], 11);
  EXPECT_EQ(s.reservedInts[5], 44);
  KeyingModel again;
  InitKeyingModel(again);
  CopySettingsToModel(again, s);
  EXPECT_EQ(std::memcmp(again.reservedInts, m.reservedInts, sizeof m.reservedInts), 0);
}

TEST(ChromavelSettings, CompareCopyInterpolateAndRefusals) {
  TestHost host;
  PF_Handle a = NewRecord(host), b = NewRecord(host);
  Record(b).reservedColour[3] = 77;  // the spare word is not compared
  EXPECT_EQ(Compare(host, a, b), PF_ArbCompare_EQUAL);
  Record(b).reservedColour[2] = 1;
  EXPECT_EQ(Compare(host, a, b), 3);
  Record(b) = Record(a);
  Record(b).backingColour[2] = 1.0f;
  EXPECT_EQ(Compare(host, a, b), 3);
  Record(b).backingColour[2] = NAN;  // unordered counts as equal
  EXPECT_EQ(Compare(host, a, b), PF_ArbCompare_EQUAL);
  Record(b) = Record(a);
  Record(b).outerShell[65] = 3.0f;
  EXPECT_EQ(Compare(host, a, b), 3);
  Record(b).outerShell[65] = 0.0f;
  Record(b).viewMode = 2;
  EXPECT_EQ(Compare(host, a, b), 3);
  int32_t result = -1;
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_COMPARE_FUNC, {a, nullptr, &result}), PF_Err_NONE);
  EXPECT_EQ(result, PF_ArbCompare_EQUAL);

  // Copy and interpolate give a copy of the source (the left value at any time).
  PF_Handle copy = nullptr;
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_COPY_FUNC, {b, &copy}), PF_Err_NONE);
  EXPECT_EQ(host.HandleBytes(copy), host.HandleBytes(b));
  PF_ArbParamsExtra extra{};
  extra.which_function = PF_Arbitrary_INTERP_FUNC;
  extra.refconPV = KeyerReference();
  PF_Handle mixed = nullptr;
  extra.args[0] = b;
  extra.args[1] = a;
  PF_ArbSetInterpTime(extra, 0.75);
  extra.args[PF_ArbInterpResultSlot] = &mixed;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_ARBITRARY_CALLBACK, nullptr, &extra), PF_Err_NONE);
  EXPECT_EQ(host.HandleBytes(mixed), host.HandleBytes(b));

  // Refusals: a foreign reference, a wrong flat size, the text functions.
  PF_Handle none = nullptr;
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_NEW_FUNC, {&none}, nullptr), 512);
  EXPECT_EQ(none, nullptr);
  std::vector<uint8_t> flat(1000);
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_FLATTEN_FUNC,
                      {a, reinterpret_cast<void*>(uintptr_t(985)), flat.data()}),
            512);
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_UNFLATTEN_FUNC,
                      {reinterpret_cast<void*>(uintptr_t(987)), flat.data(), &none}),
            512);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(Arbitrary(host, 8, {}), 515);
  EXPECT_EQ(Arbitrary(host, 9, {}), 515);
  EXPECT_EQ(Arbitrary(host, 10, {}), 518);
  EXPECT_EQ(Arbitrary(host, 11, {}), 0);
  // No place for the answer: refused, nothing made.
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_NEW_FUNC, {nullptr}), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_FLAT_SIZE_FUNC, {a, nullptr}), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_COMPARE_FUNC, {a, b, nullptr}), PF_Err_BAD_CALLBACK_PARAM);
  // Out of memory while making a record.
  host.FailAllocation(1);
  EXPECT_EQ(Arbitrary(host, PF_Arbitrary_NEW_FUNC, {&none}), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(none, nullptr);
}

TEST(ChromavelSequence, FlattenDisposesTheEngineAndResetupRebuildsIt) {
  Keyer k;
  PF_Handle seq = k.host.InData().sequence_data;
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(k.host.HandleBytes(seq).size(), sizeof(HostKeyingEngine));
  EXPECT_EQ(k.Engine().frameWidth, 640);
  EXPECT_EQ(k.Engine().mainModel.reservedInteger, 5);
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  EXPECT_NE(k.Engine().inputCopyWorld.data, nullptr);
  const int worlds = k.host.LiveWorlds();
  EXPECT_EQ(k.host.Call(EffectMain, PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
  EXPECT_EQ(k.host.InData().sequence_data, nullptr);
  EXPECT_EQ(k.host.OutData().sequence_data, nullptr);
  EXPECT_FALSE(k.host.HoldsHandle(seq));
  EXPECT_EQ(k.host.LiveWorlds(), worlds - 1);  // the input copy went with it
  EXPECT_EQ(k.host.Call(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  ASSERT_NE(k.host.InData().sequence_data, nullptr);
  EXPECT_EQ(k.Engine().inputCopyWorld.data, nullptr);
  EXPECT_EQ(k.Engine().samplingInProgress, 0);
  // A block left in the data (a project's bytes) is disposed, not taken for an engine.
  PF_Handle left = k.host.NewHandleHolding(std::vector<uint8_t>(12, 0xEE));
  k.host.DisposeHeld(k.host.InData().sequence_data);
  k.host.InData().sequence_data = k.host.OutData().sequence_data = left;
  EXPECT_EQ(k.host.Call(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  EXPECT_FALSE(k.host.HoldsHandle(left));
  EXPECT_EQ(k.Engine().frameWidth, 640);
  // Out of memory: 4, both fields null.
  k.host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN);
  k.host.FailAllocation(1);
  EXPECT_EQ(k.host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(k.host.InData().sequence_data, nullptr);
  EXPECT_EQ(k.host.OutData().sequence_data, nullptr);
}

TEST(ChromavelRender, UntouchedKeyShowsThePictureOpaque) {
  Keyer k;
  k.input.Generate([](int x, int y) {
    return PF_Pixel{uint8_t(x == 3 && y == 2 ? 0 : 255), uint8_t(10 * x), 200, uint8_t(9 * y)};
  });
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  EXPECT_EQ(k.output.At(5, 5).alpha, 255);
  EXPECT_EQ(k.output.At(0, 0).green, 199);  // through the engine's blend
  EXPECT_EQ(k.output.At(3, 2).alpha, 0);    // a transparent source pixel stays so
  k.Settings().viewMode = kViewMatte;
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  EXPECT_EQ(k.output.At(5, 5).red, 255);
  EXPECT_EQ(k.output.At(3, 2).red, 0);
  // Foreground: the source as it is; background: transparent black. Shrink changes neither.
  k.host.SetFixed(6, 40.0);
  k.Settings().viewMode = kViewForeground;
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  EXPECT_EQ(k.output.At(7, 4).red, 70);
  EXPECT_EQ(k.output.At(7, 4).alpha, 255);
  // Background: black, made opaque too while the key is untouched.
  k.Settings().viewMode = kViewBackground;
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  EXPECT_EQ(k.output.At(7, 4).red, 0);
  EXPECT_EQ(k.output.At(7, 4).alpha, 255);
  k.Settings().backingColour[0] = 1.0f;
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  EXPECT_EQ(k.output.At(7, 4).alpha, 0);
  EXPECT_EQ(k.host.LockedHandles(), 0);
}

TEST(ChromavelRender, ShrinkCurve) {
  uint8_t curve[256];
  BuildShrinkCurve(0, curve);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(curve[i], i);
  BuildShrinkCurve(10 << 16, curve);
  EXPECT_EQ(curve[10], 0);
  EXPECT_EQ(curve[11], 1);
  EXPECT_EQ(curve[255], 255);
  BuildShrinkCurve((10 << 16) + 0x8000, curve);
  EXPECT_EQ(curve[10], 0);
  EXPECT_EQ(curve[11], 0);
  EXPECT_EQ(curve[12], 1);
  for (PF_Fixed raw : {1, 0x1999, 0x12345, 100 << 16, 128 << 16}) {
    BuildShrinkCurve(raw, curve);
    EXPECT_EQ(curve[255], 255) << raw;
  }
}

namespace {

// A 15 x 14 warm foreground on a noisy green screen, 40 x 30, and the key trained on it as a user
// would: the screen picked, its noise cleaned, the foreground's noise cleaned.
bool InGreenScreenForeground(int x, int y) { return x >= 10 && x < 25 && y >= 8 && y < 22; }

void KeyGreenScreen(Keyer& k) {
  k.input.Generate([](int x, int y) {
    const bool fg = InGreenScreenForeground(x, y);
    return fg ? PF_Pixel{255, 200, 140, 100}
              : PF_Pixel{255, 30, uint8_t(180 + (x * 7 + y) % 9), 40};
  });
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  HostKeyingEngine& e = k.Engine();
  e.SetEngineWorlds(nullptr, nullptr, &k.host.InData());
  e.LoadModelFromSettings(k.Settings());
  e.operation = kSelectBackground;
  e.SampleCommand(kStartSamples, Pixel16{30 << 8, 184 << 8, 40 << 8, 0});
  e.SampleCommand(kApplyOperation, Pixel16{});
  e.operation = kCleanBackgroundNoise;
  for (int g = 180; g < 189; ++g)
    e.SampleCommand(g == 180 ? kStartSamples : kAddSample,
                    Pixel16{30 << 8, uint16_t(g << 8), 40 << 8, 0});
  e.SampleCommand(kApplyOperation, Pixel16{});
  e.operation = kCleanForegroundNoise;
  e.SampleCommand(kStartSamples, Pixel16{200 << 8, 140 << 8, 100 << 8, 0});
  e.SampleCommand(kApplyOperation, Pixel16{});
  e.SaveModelToSettings(k.Settings());
}

}  // namespace

TEST(ChromavelRender, KeysTheGreenScreenAsTheEngineDoes) {
  Keyer k(40, 30);
  KeyGreenScreen(k);
  k.Settings().viewMode = kViewMatte;
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(k.output.At(x, y).red, InGreenScreenForeground(x, y) ? 255 : 0) << x << "," << y;
      ASSERT_EQ(k.output.At(x, y).alpha, 255);
    }
  // Composite: the screen gone, the foreground kept with its own colour.
  k.Settings().viewMode = kViewComposite;
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  EXPECT_EQ(k.output.At(2, 2).alpha, 0);
  EXPECT_EQ(k.output.At(12, 12).alpha, 255);
  EXPECT_NEAR(k.output.At(12, 12).red, 200, 1);
  EXPECT_EQ(k.host.LockedHandles(), 0);
}

// "Shrink Matte" is a threshold on the matte's values, not an erosion: it moves the edge of a
// matte that "Defocus" has softened and leaves a hard 0 / 255 matte as it is. Every pixel of the
// shrunk matte is the curve of the unshrunk one: 0 up to the threshold, then stretched to 255.
TEST(ChromavelRender, ShrinkMatteThresholdsTheSoftenedMatte) {
  struct Case {
    double defocus, shrink;
    bool edgeMoves;
  };
  const Case cases[] = {{0, 8, false}, {0, 50, false}, {1.0 / 65536, 50, false},
                        {3, 8, true},  {3, 50, true},  {3, 128, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "defocus " << c.defocus << ", shrink " << c.shrink);
    Keyer k(40, 30);
    KeyGreenScreen(k);
    k.Settings().viewMode = kViewMatte;
    k.host.SetFixed(5, c.defocus);
    k.host.SetFixed(6, 0);
    ASSERT_EQ(k.Render(), PF_Err_NONE);
    std::vector<int> unshrunk;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) unshrunk.push_back(k.output.At(x, y).red);
    k.host.SetFixed(6, c.shrink);
    ASSERT_EQ(k.Render(), PF_Err_NONE);
    const float threshold = float(c.shrink);
    int movedToBlack = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const int a = unshrunk[size_t(y * 40 + x)];
        const int expected =
            a < int(std::ceil(c.shrink))
                ? 0
                : int(double(float(a) - threshold) * 255.0 / double(255.0f - threshold));
        ASSERT_EQ(k.output.At(x, y).red, expected) << x << "," << y << " from " << a;
        movedToBlack += a > 0 && expected == 0;
      }
    EXPECT_EQ(movedToBlack > 0, c.edgeMoves);
    // The middle of the foreground and the screen far from it keep their values.
    EXPECT_EQ(k.output.At(17, 15).red, 255);
    EXPECT_EQ(k.output.At(2, 2).red, 0);
  }
}

TEST(ChromavelRender, OutOfMemoryAndTheExtentHint) {
  Keyer k(8, 6);
  k.input.Fill(PF_Pixel{255, 50, 60, 70});
  k.output.Fill(PF_Pixel{9, 9, 9, 9});
  // A host extent smaller than the output's clears the output's extent first.
  k.host.InData().extent_hint = PF_Rect{1, 1, 5, 7};
  ASSERT_EQ(k.Render(), PF_Err_NONE);
  EXPECT_EQ(k.output.At(0, 0).red, 0);
  EXPECT_EQ(k.output.At(0, 0).alpha, 255);  // the untouched key's opaque pass covers it all
  EXPECT_EQ(k.output.At(3, 3).red, 49);
  k.host.InData().extent_hint = PF_Rect{0, 0, 6, 8};
  // Every allocation of a render refused in turn: an error or success, never a fault, no handle
  // left locked.
  for (int n = 1; n <= 8; ++n) {
    k.host.FailAllocation(n);
    const PF_Err err = k.Render();
    EXPECT_TRUE(err == PF_Err_NONE || err == PF_Err_OUT_OF_MEMORY) << n << ": " << err;
    EXPECT_EQ(k.host.LockedHandles(), 0) << n;
  }
}

// The rows are keyed in bands on the plug-in's workers, and the matte's passes after them too:
// any count gives the bytes of one thread. A refused scratch block for another band's rows keeps
// every row on the calling thread, with the same bytes.
TEST(ChromavelRender, SameBytesOnAnyCountOfWorkers) {
  struct Workers {
    explicit Workers(int n) { pixel::SetRowThreads(n); }
    ~Workers() { pixel::SetRowThreads(1); }
  };
  struct Case {
    bool trained;
    int view;
  };
  const Case cases[] = {{true, kViewComposite}, {true, kViewMatte}, {false, kViewComposite}};
  // The output's bytes, or none when the render failed.
  auto render = [](const Case& c, int threads, int refuse) {
    Workers workers(threads);
    Keyer k(48, 90);
    if (c.trained) {
      KeyGreenScreen(k);
    } else {
      k.input.Generate([](int x, int y) {
        return PF_Pixel{uint8_t(x * 5 + y), uint8_t(x * 3), 90, uint8_t(y)};
      });
    }
    k.Settings().viewMode = c.view;
    k.host.SetFixed(6, 20);
    if (refuse) k.host.FailAllocation(refuse);
    const PF_Err err = k.Render();
    EXPECT_TRUE(err == PF_Err_NONE || err == PF_Err_OUT_OF_MEMORY)
        << err << " at " << threads << " threads, allocation " << refuse << " refused";
    EXPECT_EQ(k.host.LockedHandles(), 0);
    std::vector<uint8_t> bytes;
    for (int y = 0; err == PF_Err_NONE && y < 90; ++y)
      for (int x = 0; x < 48; ++x) {
        const PF_Pixel& p = k.output.At(x, y);
        bytes.insert(bytes.end(), {p.alpha, p.red, p.green, p.blue});
      }
    return bytes;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.trained ? "trained" : "untouched") << " view " << c.view);
    const std::vector<uint8_t> one = render(c, 1, 0);
    ASSERT_FALSE(one.empty());
    for (int threads : {2, 7}) EXPECT_EQ(render(c, threads, 0), one) << threads << " threads";
    int rendered = 0;
    for (int refuse = 1; refuse <= 12; ++refuse) {
      const std::vector<uint8_t> got = render(c, 7, refuse);
      if (got.empty()) continue;
      ++rendered;
      EXPECT_EQ(got, one) << "allocation " << refuse << " refused";
    }
    EXPECT_GT(rendered, 0);
  }
}
