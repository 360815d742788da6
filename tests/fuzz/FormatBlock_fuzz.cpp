// Reads arbitrary bytes as the block a format plug-in describes (rectangle, image size, plane
// range, strides and plane map) and moves it into and out of a colour and a grey port: every block
// the checks let through must stay inside the bytes they say it reaches.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/ImageMemoryBudget.h"
#include "media/FormatPlugIns.h"

namespace {

struct Setup {
  Setup() {
    SetGWorldBudgetForTesting(64u << 20);
    GraphicPort::NewOffscreen(colour, Rect{0, 0, 6, 9}, kPixelFormatBGRA, 0, 1);
    GraphicPort::NewOffscreen(grey, Rect{0, 0, 6, 9}, kPixelFormatGrey, 0, 1);
  }
  GrPortPtr colour, grey;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  int16_t Next16() {
    uint8_t b[2] = {0, 0};
    for (uint8_t& x : b)
      if (mAt < mSize) x = mData[mAt++];
    return int16_t(b[0] | b[1] << 8);
  }
  int32_t Next32() { return int32_t(uint16_t(Next16()) | uint32_t(uint16_t(Next16())) << 16); }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mAt = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s;
  constexpr size_t kBlockBytes = 4096;
  std::vector<uint8_t> block(kBlockBytes, 0x5A);
  Reader in(data, size);
  FormatRecord r{};
  r.theRect = FI_Rect{in.Next16(), in.Next16(), in.Next16(), in.Next16()};
  r.imageSize = FI_Point{in.Next16(), in.Next16()};
  r.loPlane = in.Next16();
  r.hiPlane = in.Next16();
  r.colBytes = in.Next16();
  r.rowBytes = in.Next32();
  r.planeBytes = in.Next32();
  for (int16_t& p : r.planeMap) p = in.Next16();
  r.data = block.data();
  for (const GrPortPtr* port : {&s.colour, &s.grey}) {
    // Only blocks that fit the buffer are moved; ASan then holds the walk to what the checks said.
    const int64_t reach = FormatBlockBytes(r, *port);
    if (reach < 0 || reach > int64_t(kBlockBytes)) continue;
    StoreFormatData(r, *port);
    FetchFormatData(*port, r);
  }
  return 0;
}
