// Motion Text's and Numbers' DLLs drawing a system font through GDI into pictures a person can look
// at (tests/data/plugins/single/DUZORIRA_gdi.bmp and numbers_gdi.bmp, the coverage as grey). Its
// loading, PiPL and the host build's bytes are checked with the other DLLs
// (SingleBLoadTests_win32.cpp).
#include "plugins/single/textengine/TextState.h"
#include "tests/plugins/single/SingleCases.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/plugins/host/PluginDll_win32.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace pftest;

namespace {

PF_EffectEntry EntryOf(HMODULE module) {
  return reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
}

// ---- the GDI picture
// ---------------------------------------------------------------------------------

constexpr int kW = 160, kH = 48;

// An 8-bit grey BMP of the coverage (the output's alpha), bottom row first.
void WriteGreyBmp(const std::string& path, const std::vector<uint8_t>& grey) {
  const uint32_t row = (kW + 3) & ~3u, pixels = row * kH, offset = 14 + 40 + 256 * 4;
  std::vector<uint8_t> b(offset + pixels, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, kW);
  put32(22, kH);
  b[26] = 1, b[28] = 8;
  put32(34, pixels);
  put32(46, 256);
  for (int i = 0; i < 256; ++i) b[54 + i * 4] = b[55 + i * 4] = b[56 + i * 4] = uint8_t(i);
  for (int y = 0; y < kH; ++y)
    std::memcpy(&b[offset + (kH - 1 - y) * row], &grey[size_t(y * kW)], kW);
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr) << path;
  std::fwrite(b.data(), 1, b.size(), out);
  std::fclose(out);
}

std::vector<uint8_t> ReadGreyBmp(const std::string& path) {
  const std::vector<uint8_t> b = ReadFixture(path);
  const uint32_t row = (kW + 3) & ~3u, offset = 14 + 40 + 256 * 4;
  if (b.size() != offset + row * kH) return {};
  std::vector<uint8_t> grey(size_t(kW * kH));
  for (int y = 0; y < kH; ++y)
    std::memcpy(&grey[size_t(y * kW)], &b[offset + (kH - 1 - y) * row], kW);
  return grey;
}

// The output's coverage against the golden picture (rewritten with VISTREL_UPDATE_FIXTURES=1).
void ExpectGolden(TestWorld& output, const char* name) {
  std::vector<uint8_t> grey(size_t(kW * kH));
  size_t covered = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      covered += (grey[size_t(y * kW + x)] = output.At(x, y).alpha) > 127;
  EXPECT_GT(covered, 200u) << "text drawn";
  const std::string golden = std::string(VISTREL_SINGLE_DATA) + "/" + name;
  if (const char* update = std::getenv("VISTREL_UPDATE_FIXTURES"); update && *update == '1')
    WriteGreyBmp(golden, grey);
  const std::vector<uint8_t> expected = ReadGreyBmp(golden);
  ASSERT_EQ(expected.size(), grey.size()) << golden;
  // Wine's font versions differ in their outlines by a little: most pixels agree closely.
  size_t apart = 0;
  for (size_t i = 0; i < grey.size(); ++i) apart += std::abs(int(grey[i]) - int(expected[i])) > 64;
  EXPECT_LT(apart, grey.size() / 50) << "pixels that differ from " << golden;
}

// A state that names a system font and carries no font file draws that font through GDI.
TEST(TextGdi, MotionTextDrawsASystemFontThroughGdi) {
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/DUZORIRA.aex";
  HMODULE module = LoadPluginDll(path);
  ASSERT_NE(module, nullptr);
  PF_EffectEntry entry = EntryOf(module);
  {
    TestHost host(kW, kH);
    ASSERT_EQ(host.Call(entry, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    host.InData().global_data = host.OutData().global_data;
    ASSERT_EQ(host.Call(entry, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    TestWorld input(kW, kH), output(kW, kH);
    host.BuildParams(input);
    text::TextState state;
    std::strcpy(state.text, "Vistrel\rText");
    std::strcpy(state.fontName, "Tahoma");
    const std::string bytes = text::WriteState(state);
    PF_Handle h = host.Utils().host_new_handle(PF_HandleSize(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    host.InData().sequence_data = host.OutData().sequence_data = h;
    host.SetFixed(3, 16);
    host.SetPopup(2, 2);  // centred
    const double xs[4] = {0.05, 0.35, 0.95, 0.65};
    const double ys[4] = {0.95, 0.55, 0.95, 0.55};  // an arch
    for (int i = 0; i < 4; ++i) {
      host.Param(10 + i).u.td.x_value = PF_Fixed(xs[i] * 65536.0);
      host.Param(10 + i).u.td.y_value = PF_Fixed(ys[i] * 65536.0);
    }
    ASSERT_EQ(host.Call(entry, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
    ExpectGolden(output, "DUZORIRA_gdi.bmp");
    host.Call(entry, PF_Cmd_SEQUENCE_SETDOWN);
    host.Call(entry, PF_Cmd_GLOBAL_SETDOWN);
    EXPECT_EQ(host.LiveHandles(), 0);
  }
  FreeLibrary(module);
}

// Numbers writes the current time as a timecode, centred on its point, in the system font.
TEST(TextGdi, NumbersDrawsATimecodeThroughGdi) {
  HMODULE module = LoadPluginDll(std::string(VISTREL_PLUGIN_DIR) + "/numbers.aex");
  ASSERT_NE(module, nullptr);
  PF_EffectEntry entry = EntryOf(module);
  {
    TestHost host(kW, kH);
    ASSERT_EQ(host.Call(entry, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    ASSERT_EQ(host.Call(entry, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    TestWorld input(kW, kH), output(kW, kH);
    host.BuildParams(input);
    text::TextState state;
    std::strcpy(state.fontName, "Tahoma");
    const std::string bytes = text::WriteState(state);
    PF_Handle h = host.Utils().host_new_handle(PF_HandleSize(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    host.InData().sequence_data = host.OutData().sequence_data = h;
    host.SetPopup(1, 4);  // timecode 25 fps
    host.SetFixed(2, 20);
    host.InData().current_time = 37255;  // 3725.5 s: 01:02:05:13
    host.InData().time_scale = 10;
    host.Param(6).u.td.x_value = 80 << 16;
    host.Param(6).u.td.y_value = 30 << 16;
    ASSERT_EQ(host.Call(entry, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
    ExpectGolden(output, "numbers_gdi.bmp");
    host.Call(entry, PF_Cmd_SEQUENCE_SETDOWN);
    host.Call(entry, PF_Cmd_GLOBAL_SETDOWN);
    EXPECT_EQ(host.LiveHandles(), 0);
  }
  FreeLibrary(module);
}

}  // namespace
