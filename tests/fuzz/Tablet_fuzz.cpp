// Reads arbitrary bytes as a tablet library's answers: a cursor's calibration answers, then
// rounds of packets, each with the count the library claims. Every count and size is hostile;
// the pressure and tilt reads must stay defined whatever the library wrote.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "paint/tools/Tablet.h"

namespace {

// Consumes the input from the front: a byte, or a run of bytes whose length the next byte gives.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::vector<UInt8> Run(size_t length) {
    length = length < size ? length : size;
    std::vector<UInt8> out(data, data + length);
    data += length;
    size -= length;
    return out;
  }
};

class HostileSource : public TabletSource {
 public:
  explicit HostileSource(Input& in) : mIn(in) {}
  bool Open() override { return true; }
  TabletCalibration Calibrate(UInt32) override {
    const std::vector<UInt8> button = mIn.Run(mIn.Byte() % 4), map = mIn.Run(mIn.Byte()),
                             axis = mIn.Run(mIn.Byte() % 24), marks = mIn.Run(mIn.Byte() % 12);
    TabletCursorAnswers a;
    a.pressureButton = button.data();
    a.pressureButtonSize = UInt32(button.size());
    a.buttonMap = map.data();
    a.buttonMapSize = UInt32(map.size());
    a.pressureAxis = axis.data();
    a.pressureAxisSize = UInt32(axis.size());
    a.marks = marks.data();
    a.marksSize = UInt32(marks.size());
    return CalibrationFromAnswers(a);
  }
  SInt32 Take(TabletPacket* out, SInt32 max) override { return Packets(out, max); }
  SInt32 Peek(TabletPacket* out, SInt32 max) override { return Packets(out, max); }
  bool Orientation(SInt32& azimuth, SInt32& altitude) override {
    azimuth = SInt32(UInt32(mIn.Byte()) << 24 | UInt32(mIn.Byte()));
    altitude = mIn.Byte();
    return (azimuth & 1) != 0;
  }

 private:
  SInt32 Packets(TabletPacket* out, SInt32 max) {
    // The buffer holds the room the reader was given; the claimed count is anything.
    std::vector<UInt8> bytes(size_t(max > 0 ? max : 0) * kTabletPacketBytes);
    const std::vector<UInt8> given = mIn.Run(bytes.size());
    if (!given.empty()) std::memcpy(bytes.data(), given.data(), given.size());
    const SInt32 claimed = SInt32(SInt8(mIn.Byte()));
    return ReadTabletPackets(bytes.data(), claimed, max, out);
  }
  Input& mIn;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  HostileSource source(in);
  Tablet tablet(&source);
  tablet.Open();
  while (in.size > 0) {
    SInt32 a = 0, b = 0;
    switch (in.Byte() % 4) {
      case 0:
        tablet.GetPressure();
        break;
      case 1:
        tablet.GetTilt(a, b);
        break;
      case 2:
        tablet.IsPenInverted();
        break;
      default:
        tablet.PacketsWaiting();
        break;
    }
  }
  return 0;
}
