#include "plugins/AELib/GlobalMgr.h"

#include "plugins/AELib/AEPlugin.h"

#include <cstring>

namespace aelib {

namespace {
constexpr const char* kUnit = "AELib/GlobalMgr";

const uint8_t* gPiPLBytes = nullptr;
size_t gPiPLSize = 0;

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
constexpr uint32_t Code(const char (&c)[5]) {
  return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 |
         uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}
}  // namespace

GlobalRecord& Globals() {
  static GlobalRecord record{};
  return record;
}

int32_t GlobalVersion() { return int32_t(Le32(Globals().version)); }
int32_t GlobalFlags() { return int32_t(Le32(Globals().flags)); }

void ParsePiPL(const uint8_t* bytes, size_t size, GlobalRecord& r) {
  FrameworkAssert(size >= 10, __LINE__, kUnit);
  FrameworkAssert(Le32(bytes + 2) == 0, __LINE__, kUnit);
  const int32_t count = int32_t(Le32(bytes + 6));
  size_t at = 10;
  for (int32_t i = 0; i < count; ++i) {
    FrameworkAssert(size - at >= 16, __LINE__, kUnit);
    const uint32_t vendor = Le32(bytes + at), key = Le32(bytes + at + 4);
    const uint32_t length = Le32(bytes + at + 12);
    at += 16;
    FrameworkAssert(length <= size - at, __LINE__, kUnit);
    const uint8_t* data = bytes + at;
    if (vendor == Code("8BIM")) {
      if (key == Code("catg")) {
        FrameworkAssert(length < sizeof r.category, __LINE__, kUnit);
        std::memcpy(r.category, data, length);
        r.category[length] = 0;
      } else if (key == Code("eGLO") && length >= 4) {
        std::memcpy(r.flags, data, 4);
      } else if (key == Code("eMNA")) {
        FrameworkAssert(length <= sizeof r.match_name, __LINE__, kUnit);
        std::memcpy(r.match_name, data, length);
      } else if (key == Code("eVER") && length >= 4) {
        std::memcpy(r.version, data, 4);
      } else if (key == Code("name")) {
        FrameworkAssert(length <= sizeof r.name, __LINE__, kUnit);
        std::memcpy(r.name, data, length);
      }
    }
    const size_t padded = (size_t(length) + 3) & ~size_t(3);
    if (padded > size - at) break;  // the last property's padding may be cut off
    at += padded;
  }
}

void UsePiPLBytes(const uint8_t* bytes, size_t size) {
  gPiPLBytes = bytes;
  gPiPLSize = size;
}

void ReadOwnPiPL() {
  const uint8_t* bytes = gPiPLBytes;
  size_t size = gPiPLSize;
  if (!bytes && !platform::OwnPiPL(bytes, size)) Throw(kErrFatal);
  ParsePiPL(bytes, size, Globals());
}

void LoadGlobals() {
  GlobalRecord& g = Globals();
  if (g.loaded) return;
  PF_Handle h = InData()->global_data;
  FrameworkAssert(h != nullptr, __LINE__, kUnit);
  std::memcpy(&g, *h, sizeof g);
}

void FrameworkAssert(bool condition, int32_t line, const char* unit) {
  if (condition) return;
  Module().assert_unit = unit;
  Module().assert_line = line;
  Throw(kErrAssert);
}

void* DialogParentWindow() {
  if (auto* extra = static_cast<PF_EventExtra*>(Module().extra)) {
    if (extra->contextH && *extra->contextH) {
      void* dc = nullptr;
      Utils()->get_event_platform_data(InData()->effect_ref, (*extra->contextH)->cgrafptr,
                                       PF_EventPlatData_CONTEXT, &dc);
      if (void* window = platform::WindowOfDC(dc)) return window;
    }
  }
  void* main = nullptr;
  if (Utils()->get_platform_data(InData()->effect_ref, PF_PlatData_MAIN_WND, &main) != 0)
    return nullptr;
  return main;
}

void WarningBeep() { platform::Beep(); }
void* OwnModuleHandle() { return platform::ModuleHandle(); }
uint32_t TickCount() { return platform::Ticks(); }

}  // namespace aelib
