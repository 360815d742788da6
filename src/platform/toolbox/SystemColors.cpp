/*
 * Keeps a table of interface colours, each either fixed or taken from a numbered system colour.
 * The constant kTable describes every entry, and LoadSystemColors resolves it into gColors, which
 * the two getters read. Loading is lazy: gReload starts true and is set again when the source
 * changes, and the next getter then refills the table. A direct call to LoadSystemColors refills
 * it at once and leaves gReload as it was.
 */
#include "platform/toolbox/SystemColors.h"

#include <algorithm>

namespace {

// A table row: a system colour number, or a fixed colour.
struct Entry {
  int sys;  // -1: fixed
  // Read only when sys is negative; a system row leaves them 0.
  UInt16 r, g, b;
};
constexpr Entry Sys(int index) { return Entry{index, 0, 0, 0}; }
constexpr Entry Grey(UInt16 v) { return Entry{-1, v, v, v}; }
constexpr Entry Tint(UInt16 r, UInt16 g, UInt16 b) { return Entry{-1, r, g, b}; }

// The position of a row is its entry number, so inserting one renumbers all that follow. A row
// left out at the end would be zero-filled, which means system colour 0 and not a fixed black.
constexpr Entry kTable[kUIColorCount] = {
    Sys(kSysColorBtnFace),       // 0
    Sys(kSysColorInfoBk),        // 1
    Sys(kSysColorInfoText),      // 2
    Sys(kSysColorBtnHighlight),  // 3
    Sys(kSysColorBtnHighlight),  // 4
    Sys(kSysColorBtnShadow),     // 5
    Sys(kSysColor3DDkShadow),    // 6
    Sys(kSysColorBtnFace),       // 7
    Sys(kSysColorBtnHighlight),  // 8
    Sys(kSysColorBtnFace),       // 9
    // 10 to 28: the system colours 0 to 18 in order
    Sys(0), Sys(1), Sys(2), Sys(3), Sys(4), Sys(5), Sys(6), Sys(7), Sys(8), Sys(9), Sys(10),
    Sys(11), Sys(12), Sys(13), Sys(14), Sys(15), Sys(16), Sys(17), Sys(18),
    Tint(65535, 0, 0),                                                // 29
    Tint(0, 0, 65535),                                                // 30
    Grey(0), Grey(65535), Grey(46260), Grey(38550), Grey(30840),      // 31-35
    Grey(0), Grey(65535), Grey(41891), Grey(21845), Grey(41891),      // 36-40
    Grey(15420), Grey(0), Grey(46260), Grey(33410), Grey(55255),      // 41-45
    Grey(43176), Grey(27499), Grey(51143), Grey(0), Grey(65535),      // 46-50
    Grey(46774), Grey(65535), Grey(57825), Grey(46774), Grey(52685),  // 51-55
    Grey(43176),                                                      // 56
    Sys(kSysColorBtnText),                                            // 57
    Grey(43176),                                                      // 58
    Sys(kSysColorBtnHighlight),                                       // 59
    Sys(kSysColorBtnShadow),                                          // 60
    Sys(kSysColorBtnHighlight),                                       // 61
    Sys(kSysColorBtnShadow),                                          // 62
    Tint(65021, 38293, 38293),                                        // 63
    Grey(65535),                                                      // 64
    Sys(kSysColorBtnText),                                            // 65
    Sys(kSysColorScrollBar),                                          // 66
    Sys(kSysColorBtnText),                                            // 67
    Sys(kSysColorBtnText),                                            // 68
    Grey(49858), Grey(65535), Grey(59110), Grey(16962),               // 69-72
    Sys(kSysColorBtnFace),                                            // 73
    Sys(kSysColorBtnHighlight),                                       // 74
    Tint(7453, 39578, 46517),                                         // 75
    Grey(57825),                                                      // 76
    Tint(58082, 60909, 62194),                                        // 77
    Grey(59881),                                                      // 78
    Tint(57311, 58853, 59624),                                        // 79
    Grey(60652),                                                      // 80
    Tint(58339, 59624, 60395),                                        // 81
    Grey(60652),                                                      // 82
    Tint(58339, 59624, 60395),                                        // 83
    Grey(61423),                                                      // 84
    Tint(59881, 60652, 61423),                                        // 85
    Grey(52685), Grey(36494), Grey(48830), Grey(41891), Grey(46260),  // 86-90
    Grey(65535), Grey(41891), Grey(54998),                            // 91-93
    Tint(53199, 57311, 59110),                                        // 94
};

RGBColor gColors[kUIColorCount];
bool gReload = true;
// Not owned: a source set here must stay alive while loads may still read it. Null selects
// SystemColors().
SystemColorSource* gSource = nullptr;

SystemColorSource& Source() { return gSource ? *gSource : SystemColors(); }

void LoadIfNeeded() {
  if (!gReload) return;
  // Cleared before the load, so a source that asks for an interface colour while it is being read
  // does not start a second load.
  gReload = false;
  LoadSystemColors();
}

// Out-of-range entries give the nearest end of the table instead of reading past it: -3 becomes 0,
// and a number too large becomes the last entry.
SInt16 Clamp(SInt16 entry) { return std::clamp<SInt16>(entry, 0, kUIColorCount - 1); }

}  // namespace

// Reads no colour yet; gColors keeps the old source's values until a getter or LoadSystemColors
// runs.
void SetSystemColorSource(SystemColorSource* source) {
  gSource = source;
  gReload = true;
}

// The low byte is red, then green, then blue. Multiplying by 257 repeats the byte in both halves,
// so 0xFF becomes the full 65535 and 0x80 becomes 0x8080; a shift by 8 would stop at 0xFF00.
RGBColor RGBColorFromSysColor(UInt32 colorRef) {
  return RGBColor{UInt16((colorRef & 0xFF) * 257), UInt16(((colorRef >> 8) & 0xFF) * 257),
                  UInt16(((colorRef >> 16) & 0xFF) * 257)};
}

void LoadSystemColors() {
  // Each system colour is read once per fill: a scheme change between two reads of the same colour
  // must not give one table two versions of it.
  constexpr int kSysCount = 25;
  // Indexed by system colour number, so each number used in kTable must be below kSysCount. An
  // element holds a value only once its read flag is set.
  RGBColor sys[kSysCount];
  bool read[kSysCount] = {};
  for (int i = 0; i < kUIColorCount; ++i) {
    const Entry& e = kTable[i];
    if (e.sys < 0) {
      gColors[i] = RGBColor{e.r, e.g, e.b};
      continue;
    }
    if (!read[e.sys]) {
      sys[e.sys] = RGBColorFromSysColor(Source().GetSysColor(e.sys));
      read[e.sys] = true;
    }
    gColors[i] = sys[e.sys];
  }
}

void GetUIColor(SInt16 entry, RGBColor& out) {
  LoadIfNeeded();
  out = gColors[Clamp(entry)];
}

// The pointer leads into gColors itself, so it stays valid, but the colour behind it changes with
// a later fill. GetUIColor gives a copy that does not.
const RGBColor* GetUIColorPtr(SInt16 entry) {
  LoadIfNeeded();
  return &gColors[Clamp(entry)];
}
