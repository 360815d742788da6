// The one render per classic filter that both the host build (through the linked EffectMain) and
// the Windows builds (through the DLL's main) must turn into the same bytes: a small patterned
// frame and settings that reach each filter's less common paths. The expected bytes live in
// tests/data/plugins/classic/<deliverable>.argb.
#pragma once

#include "tests/plugins/host/TestHost.h"

#include <cstdio>
#include <string>
#include <vector>

namespace pftest {

constexpr int kCaseWidth = 13, kCaseHeight = 9;

// Every byte from a fixed xorshift sequence; alpha includes 0, 127 and 255.
inline void FillCaseFrame(TestWorld& frame) {
  uint32_t state = 0x9E3779B9u;
  frame.Generate([&](int x, int y) {
    auto next = [&] {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return uint8_t(state >> 9);
    };
    PF_Pixel p{next(), next(), next(), next()};
    if ((x + y) % 5 == 0) p.alpha = 255;
    if ((x * y) % 7 == 3) p.alpha = 0;
    if (x == 2) p.alpha = 127;
    return p;
  });
}

// The settings of the case, on parameters built from the plug-in's own definitions.
inline bool ApplyCaseSettings(const std::string& deliverable, TestHost& host) {
  if (deliverable == "blur") {
    host.SetPopup(1, 2);  // Gaussian
    host.SetPopup(2, 2);  // RGBA
    host.SetCheckbox(3, false);
    host.SetFixed(4, 3.0);
    host.SetFixed(5, 1.5);
  } else if (deliverable == "emboss") {
    host.SetPopup(1, 2);
    host.SetAngle(2, 30);
    host.SetFixed(3, 1.7);
    host.SetFixed(4, 140);
  } else if (deliverable == "Extremal") {
    host.SetPopup(1, 1);
    host.SetPopup(2, 4);  // maximum then minimum
    host.SetCheckbox(3, false);
    host.SetSlider(4, 2);
    host.SetSlider(5, 1);
  } else if (deliverable == "Bandsoften") {
    host.SetPopup(1, 2);
    host.SetCheckbox(2, false);
    host.SetFixed(3, 2.0);  // red
    host.SetFixed(6, 1.0);  // green vertical
    host.SetFixed(7, 3.0);  // blue
    host.SetFixed(8, 1.0);
    host.SetFixed(9, 1.5);  // alpha
  } else if (deliverable == "sharpen") {
    host.SetPopup(1, 2);
    host.SetFixed(2, 50);
  } else if (deliverable == "Edgecrisp") {
    host.SetPopup(1, 1);
    host.SetFixed(2, 80);
    host.SetFixed(4, 2.0);
    host.SetSlider(6, 3);
  } else {
    return false;
  }
  return true;
}

// Sets up the plug-in, renders the case and returns the output's bytes (empty on failure).
inline std::vector<uint8_t> RenderCase(const std::string& deliverable, PF_EffectEntry entry) {
  TestHost host(kCaseWidth, kCaseHeight);
  if (host.SetUp(entry) != PF_Err_NONE) return {};
  TestWorld input(kCaseWidth, kCaseHeight), output(kCaseWidth, kCaseHeight);
  FillCaseFrame(input);
  host.BuildParams(input);
  if (!ApplyCaseSettings(deliverable, host)) return {};
  if (host.Call(entry, PF_Cmd_RENDER, output.World()) != PF_Err_NONE) return {};
  if (host.LiveHandles() != 0 || host.LiveWorlds() != 0) return {};
  return output.Bytes();
}

inline std::vector<uint8_t> ReadFixture(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  return bytes;
}

}  // namespace pftest
