#include "tests/plugins/single/SingleCases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pftest {

std::vector<const SingleCase*>& SingleCases() {
  static std::vector<const SingleCase*> cases;
  return cases;
}

const SingleCase* FindSingleCase(const std::string& deliverable) {
  for (const SingleCase* c : SingleCases())
    if (deliverable == c->deliverable) return c;
  return nullptr;
}

void FillCaseFrame(TestWorld& frame) {
  uint32_t state = 0x2545F491u;
  frame.Generate([&](int x, int y) {
    auto next = [&] {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return uint8_t(state >> 11);
    };
    PF_Pixel p{next(), next(), next(), next()};
    if ((x + y) % 5 == 0) p.alpha = 255;
    if ((x * y) % 7 == 3) p.alpha = 0;
    if (x == 2) p.alpha = 127;
    if (x == 0 && y == 0) p = PF_Pixel{255, 0, 0, 0};
    if (x == 1 && y == 0) p = PF_Pixel{255, 255, 255, 255};
    if (x == 2 && y == 1) p = PF_Pixel{200, 128, 128, 128};
    if (x == 3 && y == 1) p = PF_Pixel{255, 255, 0, 0};
    return p;
  });
}

std::vector<uint8_t> RenderCase(const SingleCase& c, PF_EffectEntry entry) {
  TestHost host(kCaseWidth, kCaseHeight);
  if (host.Call(entry, PF_Cmd_GLOBAL_SETUP)) return {};
  // The host hands the plug-in's global block back with every later call (Motion Text keeps one).
  host.InData().global_data = host.OutData().global_data;
  if (host.Call(entry, PF_Cmd_PARAMS_SETUP)) return {};
  TestWorld input(kCaseWidth, kCaseHeight);
  (c.fill ? c.fill : FillCaseFrame)(input);
  host.BuildParams(input);
  c.apply(host);

  PF_InData& in = host.InData();
  PF_OutData& out = host.OutData();
  if (in.sequence_data) {
    // A case that brings its own sequence data (a state read back from a project) is resetup.
    out.sequence_data = in.sequence_data;
    if (host.Call(entry, PF_Cmd_SEQUENCE_RESETUP)) return {};
  } else {
    if (host.Call(entry, PF_Cmd_SEQUENCE_SETUP)) return {};
    in.sequence_data = out.sequence_data;
  }

  out.width = kCaseWidth;
  out.height = kCaseHeight;
  out.origin = PF_Point{0, 0};
  if (host.Call(entry, PF_Cmd_FRAME_SETUP)) return {};
  if (out.width < 1 || out.height < 1 || out.width > 4096 || out.height > 4096) return {};
  in.output_origin_x = out.origin.h;
  in.output_origin_y = out.origin.v;
  TestWorld output(out.width, out.height);
  in.extent_hint = PF_Rect{0, 0, int16_t(out.height), int16_t(out.width)};
  const PF_Err err = host.Call(entry, PF_Cmd_RENDER, output.World());
  const PF_Err setdown = host.Call(entry, PF_Cmd_FRAME_SETDOWN);
  in.sequence_data = out.sequence_data;
  const PF_Err seqdown = host.Call(entry, PF_Cmd_SEQUENCE_SETDOWN);
  in.sequence_data = nullptr;
  const PF_Err globaldown = host.Call(entry, PF_Cmd_GLOBAL_SETDOWN);
  in.global_data = nullptr;
  if (err || setdown || seqdown || globaldown) return {};
  if (host.LiveHandles() != 0 || host.LiveWorlds() != 0) return {};
  return output.Bytes();
}

std::vector<uint8_t> RenderCase(const std::string& deliverable, PF_EffectEntry entry) {
  const SingleCase* c = FindSingleCase(deliverable);
  return c ? RenderCase(*c, entry) : std::vector<uint8_t>{};
}

std::vector<uint8_t> ReadFixture(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int ch;
    while ((ch = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(ch));
    std::fclose(f);
  }
  return bytes;
}

bool UpdateFixtureIfAsked(const std::string& path, const std::vector<uint8_t>& bytes) {
  const char* update = std::getenv("VISTREL_UPDATE_FIXTURES");
  if (!update || *update != '1') return true;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

void ExpectUnansweredSelectorsLeaveOutData(PF_EffectEntry entry, const std::set<PF_Cmd>& answered) {
  TestHost host;
  for (PF_Cmd cmd = 0; cmd <= 40; ++cmd) {
    if (answered.count(cmd)) continue;
    std::memset(&host.OutData(), 0x5A, sizeof(PF_OutData));
    PF_OutData before;
    std::memcpy(&before, &host.OutData(), sizeof before);
    EXPECT_EQ(host.Call(entry, cmd), PF_Err_NONE) << cmd;
    EXPECT_EQ(std::memcmp(&before, &host.OutData(), sizeof before), 0) << cmd;
  }
}

}  // namespace pftest
