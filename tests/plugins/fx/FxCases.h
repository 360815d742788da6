// One render per framework deliverable, the same on every build: a fixed input, the effect's
// defaults with a few settings, rendered through a given entry (the linked EffectMain on host, the
// DLL's main under Wine) and compared with the bytes kept in tests/data/plugins/fx/.
#pragma once

#include "tests/plugins/host/TestHost.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pftest {

struct FxCase {
  const char* deliverable;
  struct Setting {
    int index;
    double fixed;     // a fixed slider's value, or a point's x
    double y = kNoY;  // a point's y: set only when given
  } settings[4];
  static constexpr double kNoY = -1e9;
};

inline const FxCase kFxCases[] = {
    {"Widesoften", {{2, 3.5}, {0, 0}}},
    {"Rimsoften", {{1, 2.5}, {2, 1.5}}},
    {"RimsoftenQuick", {{1, 3}, {0, 0}}},
    {"Fringefix", {{4, 0.25}, {0, 0}}},
    {"FringefixQuick", {{2, 0.8}, {0, 0}}},
    {"Backdropeven", {{2, 0.4}, {0, 0}}},
    {"Opacityslope", {{3, 8}, {6, 0.25}}},
    {"Bordercraft", {{3, 2.5}, {0, 0}}},
    {"Keyrebuild", {{0, 0}, {0, 0}}},
    {"Mattescrub", {{1, 0.05}, {3, 0.1}}},
    {"HemfadeQuick", {{1, 2.5}, {0, 0}}},
    {"HemfadeCrisp", {{1, 3.5}, {3, 1.5}}},
    {"Swirlwarp", {{5, 0.3}, {14, 0.2}}},
    {"Echocorridor", {{2, -0.125}, {3, 0.6}}},
    {"SwirlwarpQuick", {{2, 0.3}, {0, 0}}},
    {"Reflectcorridor", {{2, 0.6}, {6, 0.2}}},
    {"Pixelshove", {{4, 0.5}, {0, 0}}},
    {"Raggedrim", {{4, 2.5}, {3, 0.8}}},
    {"Looptrail", {{1, 0.5}, {0, 0}}},
    {"Shimmerglass", {{11, 150}, {2, 1.0}}},
    {"Huegrade", {{5, 0.25}, {0, 0}}},
    {"Nimbusweave", {{5, 0.3}, {13, 0.5}}},
    {"Vortexway", {{13, 0.4}, {4, 0.5}}},
    {"Cinderveil", {{5, 1.5}, {8, 2}}},
    {"Emberstorm", {{13, 0.9}, {4, 0.3}}},
    {"Multisoften", {{2, 2.5}, {0, 0}}},
    {"Depthpull", {{1, 3.5}, {0, 0}}},
    {"Resultmix", {{0, 0}, {0, 0}}},
    {"Glowhem", {{2, 1.5}, {4, 3}}},
    {"Lenssoften", {{2, 2.5}, {8, 0.3}}},
    {"Grainquiet", {{2, 0.3}, {0, 0}}},
    {"Regiontone", {{2, 40}, {6, -30}}},
    {"Lenspull", {{2, 2.5}, {9, 100}}},
    {"Tonealign", {{2, 0.8}, {0, 0}}},
    {"Keystrike", {{1, 12}, {0, 0}}},
    {"Crawltype", {{2, 1.5}, {0, 0}}},
    {"Hemfade", {{4, 3}, {3, 0.4}}},
    {"Contourseek", {{2, 0.3}, {5, 1.5}}},
    {"ContourseekQuick", {{1, 3.5}, {0, 0}}},
    {"Grimewash", {{2, 0.8}, {3, 0.5}}},
    // Umbra Cast: a baseline below the disc, the height point up and to the right of it, so the
    // shadow leans out beside the disc, softened.
    {"Umbracast", {{5, 8, 27}, {6, 32, 27}, {7, 30, 6}, {3, 1.5}}},
    {"Edgeguard", {{2, 3}, {5, 0.5}}},
    // Strand Wipe: View set to After (the popup's 2), End 2 at x 30 (End 1 at 0).
    {"Strandwipe", {{1, 2.0 / 65536}, {4, 30}}},
};

// The version the About text starts with, where a deliverable's is not the first six's.
inline std::string AboutVersion(const std::string& deliverable) {
  if (deliverable == "Opacityslope") return "v1.1.2\r";
  for (const char* d : {"Bordercraft", "Keyrebuild", "Depthpull", "Lenssoften", "Swirlwarp",
                        "SwirlwarpQuick", "Echocorridor", "Reflectcorridor", "Pixelshove",
                        "Looptrail", "Shimmerglass", "Contourseek", "Grimewash", "Umbracast"})
    if (deliverable == d) return "v1.0.1\r";
  if (deliverable == "Mattescrub" || deliverable == "Cinderveil" || deliverable == "Edgeguard")
    return "v1.0.4\r";
  if (deliverable == "Strandwipe") return "v1.0.5\r";
  if (deliverable == "Raggedrim" || deliverable == "Nimbusweave" || deliverable == "Hemfade")
    return "v1.0.3\r";
  if (deliverable == "Tonealign") return "v1.1.4\r";
  if (deliverable == "Keystrike") return "v1.0.8\r";
  return "v1.0.2\r";
}

// The last parameter's name, where a deliverable does not write "Blend With Original".
inline std::string BlendName(const std::string& deliverable) {
  for (const char* d : {"Bordercraft", "Multisoften", "Depthpull", "Echocorridor",
                        "Reflectcorridor", "Looptrail", "Edgeguard"})
    if (deliverable == d) return "Blend with Original";
  if (deliverable == "Regiontone") return "Blend With Input";
  if (deliverable == "Cinderveil") return "Blend With Original *";
  return "Blend With Original";
}

inline const FxCase* FindFxCase(const std::string& deliverable) {
  for (const FxCase& c : kFxCases)
    if (deliverable == c.deliverable) return &c;
  return nullptr;
}

// A matte with a soft edge over greens and greys near the backdrop colour.
inline void FxCaseInput(TestWorld& w) {
  w.Generate([](int x, int y) {
    const int dx = x - 20, dy = y - 15;
    const int d2 = dx * dx + dy * dy;
    const uint8_t alpha = d2 < 100 ? 255 : d2 < 196 ? uint8_t(255 - (d2 - 100) * 2) : 0;
    return PF_Pixel{alpha, uint8_t(90 + x * 3), uint8_t(120 + (x * y) % 60), uint8_t(40 + y * 4)};
  });
}

// GLOBAL_SETUP, PARAMS_SETUP and SEQUENCE_SETUP as a node sends them, the case's settings, one
// RENDER.
inline std::vector<uint8_t> RenderFxCase(const FxCase& c, PF_EffectEntry entry) {
  TestHost host(40, 30);
  TestWorld input(40, 30), output(40, 30);
  FxCaseInput(input);
  if (host.Send(entry, PF_Cmd_GLOBAL_SETUP) || host.Send(entry, PF_Cmd_PARAMS_SETUP) ||
      host.Send(entry, PF_Cmd_SEQUENCE_SETUP))
    return {};
  host.BuildParams(input);
  // The input itself stands for every layer the effect checks out.
  host.SetLayerFrame(0, 0, &input);
  for (size_t k = 0; k < host.Definitions().size(); ++k)
    if (host.Definitions()[k].param_type == PF_Param_LAYER)
      host.SetLayerFrame(int(k + 1), 0, &input);
  for (const FxCase::Setting& s : c.settings) {
    if (s.index) host.SetFixed(s.index, s.fixed);
    if (s.index && s.y != FxCase::kNoY) host.Param(s.index).u.td.y_value = PF_Fixed(s.y * 65536.0);
  }
  if (host.Call(entry, PF_Cmd_RENDER, output.World())) return {};
  return output.Bytes();
}

// Lens Soften with a kernel past the 32-bit sums (radius 10, round) over 160 x 90: the rows the
// workers blur, linked into a program or in the DLL's own pool. FNV-1a of the bytes, which every
// build must give (kLargeLensHash).
inline uint64_t RenderLargeLensHash(PF_EffectEntry entry) {
  TestHost host(160, 90);
  TestWorld input(160, 90), output(160, 90);
  input.Generate([](int x, int y) {
    const uint8_t alpha = (x * 7 + y * 3) % 11 == 0 ? 0 : uint8_t(200 + (x ^ y) % 56);
    return PF_Pixel{alpha, uint8_t(x * 3), uint8_t(y * 5 + x), uint8_t((x * y) & 255)};
  });
  if (host.Send(entry, PF_Cmd_GLOBAL_SETUP) || host.Send(entry, PF_Cmd_PARAMS_SETUP) ||
      host.Send(entry, PF_Cmd_SEQUENCE_SETUP))
    return 0;
  host.BuildParams(input);
  host.SetFixed(2, 10);  // Blur Amount
  host.SetPopup(5, 11);  // Iris Blades: Round
  if (host.Call(entry, PF_Cmd_RENDER, output.World())) return 0;
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : output.Bytes()) h = (h ^ b) * 1099511628211ull;
  return h;
}
constexpr uint64_t kLargeLensHash = 14449534402075886129ull;

inline std::vector<uint8_t> ReadFxFixture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pftest
