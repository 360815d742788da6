// Without Windows the system colours are the classic default scheme, so that panels drawn on host
// look as they do on a freshly installed system.
#include "platform/toolbox/SystemColors.h"

namespace {

constexpr UInt32 Rgb(UInt32 r, UInt32 g, UInt32 b) { return r | (g << 8) | (b << 16); }

class ClassicScheme final : public SystemColorSource {
 public:
  UInt32 GetSysColor(int index) override {
    static constexpr UInt32 kScheme[] = {
        Rgb(192, 192, 192), Rgb(0, 128, 128),   Rgb(0, 0, 128),     Rgb(128, 128, 128),  // 0-3
        Rgb(192, 192, 192), Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(0, 0, 0),        // 4-7
        Rgb(0, 0, 0),       Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(192, 192, 192),  // 8-11
        Rgb(128, 128, 128), Rgb(0, 0, 128),     Rgb(255, 255, 255), Rgb(192, 192, 192),  // 12-15
        Rgb(128, 128, 128), Rgb(128, 128, 128), Rgb(0, 0, 0),       Rgb(192, 192, 192),  // 16-19
        Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(223, 223, 223), Rgb(0, 0, 0),        // 20-23
        Rgb(255, 255, 225)};                                                             // 24
    return index >= 0 && index < int(sizeof(kScheme) / sizeof(kScheme[0])) ? kScheme[index] : 0;
  }
};

}  // namespace

SystemColorSource& SystemColors() {
  static ClassicScheme scheme;
  return scheme;
}
