// The text DLLs drawing real glyphs through GDI: Key Strike's text typed on at its Position and
// Crawl Type's lines rising from the window's bottom, their ink where the layout puts it and the
// same on every render.
#include "tests/plugins/host/TestHost.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/plugins/host/PluginDll_win32.h"

#include <cstring>
#include <string>

using namespace pftest;

namespace {

constexpr int kW = 160, kH = 90;

// The records as the plug-ins store them: the face "Arial", left aligned, no style; Key Strike's
// 516 bytes with its text at byte 260, Crawl Type's 259 + L with it at byte 258.
std::vector<uint8_t> Record(size_t size, size_t textAt, const char* text) {
  std::vector<uint8_t> r(size, 0);
  r[0] = 5;
  std::memcpy(r.data() + 1, "Arial", 5);
  std::memcpy(r.data() + textAt, text, std::strlen(text));
  return r;
}

struct Ink {
  int count = 0, left = kW, top = kH, right = -1, bottom = -1;
};

Ink InkOf(const TestWorld& w) {
  Ink k;
  for (int y = 0; y < w.Height(); ++y)
    for (int x = 0; x < w.Width(); ++x)
      if (w.At(x, y).alpha) {
        ++k.count;
        k.left = std::min(k.left, x), k.right = std::max(k.right, x);
        k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
      }
  return k;
}

PF_EffectEntry Entry(const char* name, HMODULE& module) {
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/" + name + ".aex";
  module = LoadPluginDll(path);
  if (!module) return nullptr;
  return reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
}

// Key Strike at Font Size 24, Replace, draft, the text's baseline at (20, 40).
std::vector<uint8_t> RenderKeystrike(PF_EffectEntry entry, double completion, Ink& ink) {
  TestHost host(kW, kH);
  TestWorld input(kW, kH), output(kW, kH);
  input.Fill(PF_Pixel{255, 40, 40, 40});
  EXPECT_EQ(host.Send(entry, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.Send(entry, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.Send(entry, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  PF_Handle seq = host.InData().sequence_data;
  if (!seq) return {};
  const std::vector<uint8_t> record = Record(516, 260, "Hello\rWorld");
  std::memcpy(*seq, record.data(), record.size());
  host.BuildParams(input);
  host.InData().quality = PF_Quality_LO;
  host.SetFixed(1, 24);
  host.Param(3).u.td.x_value = 20 << 16;
  host.Param(3).u.td.y_value = 40 << 16;
  host.SetFixed(6, completion);
  host.SetPopup(12, 1);
  EXPECT_EQ(host.Call(entry, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
  ink = InkOf(output);
  return output.Bytes();
}

TEST(TextPlugins, KeyStrikeTypesGdiGlyphsAtItsPosition) {
  HMODULE module = nullptr;
  PF_EffectEntry entry = Entry("Keystrike", module);
  ASSERT_NE(entry, nullptr);
  Ink all, again, half;
  const std::vector<uint8_t> first = RenderKeystrike(entry, 1.0, all);
  EXPECT_EQ(RenderKeystrike(entry, 1.0, again), first) << "the same on every render";
  RenderKeystrike(entry, 0.5, half);
  EXPECT_GT(all.count, 200);
  // Left aligned at x 20; the first baseline at 40, the second a line (about 28 rows) lower.
  EXPECT_GE(all.left, 19);
  EXPECT_LE(all.left, 24);
  EXPECT_GE(all.top, 40 - 28);
  EXPECT_LT(all.top, 40);
  EXPECT_GT(all.bottom, 50);
  EXPECT_LT(all.bottom, 40 + 2 * 28);
  EXPECT_GT(half.count, 0);
  EXPECT_LT(half.count, all.count) << "half typed draws less";
  EXPECT_LT(half.bottom, 44) << "the second line is not typed yet";
  FreeLibrary(module);
}

// Crawl Type at Char Size 24 with a start offset of -40: the first line's top at row 50.
std::vector<uint8_t> RenderCrawl(PF_EffectEntry entry, Ink& ink) {
  TestHost host(kW, kH);
  TestWorld input(kW, kH), output(kW, kH);
  input.Fill(PF_Pixel{0, 0, 0, 0});
  EXPECT_EQ(host.Send(entry, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.Send(entry, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.Send(entry, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  const std::vector<uint8_t> bytes = Record(259 + 12, 258, "Credits\rRoll");
  host.Utils().host_dispose_handle(host.InData().sequence_data);
  host.InData().sequence_data = host.OutData().sequence_data = host.NewHandleHolding(bytes);
  host.BuildParams(input);
  host.InData().quality = PF_Quality_LO;
  host.SetFixed(1, -40);
  host.SetFixed(15, 0);
  host.Param(8).u.td.x_value = 16 << 16;
  host.Param(8).u.td.y_value = 0;
  host.Param(9).u.td.x_value = 144 << 16;
  host.Param(9).u.td.y_value = kH << 16;
  EXPECT_EQ(host.Call(entry, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
  ink = InkOf(output);
  return output.Bytes();
}

TEST(TextPlugins, CrawlTypeLinesRiseFromTheWindowBottom) {
  HMODULE module = nullptr;
  PF_EffectEntry entry = Entry("Crawltype", module);
  ASSERT_NE(entry, nullptr);
  Ink ink, again;
  const std::vector<uint8_t> first = RenderCrawl(entry, ink);
  EXPECT_EQ(RenderCrawl(entry, again), first);
  EXPECT_GT(ink.count, 150);
  EXPECT_GE(ink.top, 50);
  EXPECT_LE(ink.top, 58);
  EXPECT_GE(ink.left, 16);
  EXPECT_LE(ink.left, 20);
  EXPECT_GT(ink.bottom, 75) << "the second line";
  FreeLibrary(module);
}

}  // namespace
