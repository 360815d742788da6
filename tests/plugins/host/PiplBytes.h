// The bytes of a deliverable's PiPL resource as its row of the deliverable table calls for:
// eleven 8BIM properties in their order, strings length-prefixed and zero-padded to 4, the entry
// "main" padded to 8. The PiPL tests compare each table with them; the framework's tests hand them
// to a plug-in that has no resource linked in.
#pragma once

#include "plugins/frame/Deliverables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pftest {

class PiplBuilder {
 public:
  void U16(uint32_t v) { mBytes.insert(mBytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
  void U32(uint32_t v) {
    mBytes.insert(mBytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  void Code(const char* c) {
    U32(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 |
        uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]));
  }
  void Header(const char* key, uint32_t length) {
    Code("8BIM");
    Code(key);
    U32(0);
    U32(length);
  }
  void Pad() {
    while (mBytes.size() % 4 != 2) mBytes.push_back(0);  // the properties start at offset 10
  }
  void PString(const char* key, const std::string& s) {
    Header(key, uint32_t((1 + s.size() + 3) & ~size_t(3)));
    mBytes.push_back(uint8_t(s.size()));
    mBytes.insert(mBytes.end(), s.begin(), s.end());
    Pad();
  }
  std::vector<uint8_t> mBytes;
};

inline std::vector<uint8_t> ExpectedPipl(const frame::DeliverableInfo& d) {
  PiplBuilder b;
  b.U16(1);
  b.U32(0);
  b.U32(11);
  b.Header("kind", 4);
  b.Code("eFKT");
  b.PString("name", d.name);
  b.PString("catg", d.category);
  b.Header("wx86", 8);
  for (char c : std::string("main\0\0\0\0", 8)) b.mBytes.push_back(uint8_t(c));
  b.Header("ePVR", 4);
  b.U16(2);
  b.U16(0);
  b.Header("eSVR", 4);
  b.U16(uint16_t(d.supportMajor));
  b.U16(uint16_t(d.supportMinor));
  b.Header("eVER", 4);
  b.U32(uint32_t(d.piplVersion));
  b.Header("eINF", 2);
  b.U16(0);
  b.U16(0);  // padding, not counted
  b.Header("eGLO", 4);
  b.U32(uint32_t(d.piplFlags));
  b.PString("eMNA", d.matchName);
  b.Header("aeFL", 4);
  b.U32(0);
  return b.mBytes;
}

}  // namespace pftest
