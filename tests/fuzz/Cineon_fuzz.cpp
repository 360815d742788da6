// Reads arbitrary bytes as a Cineon file into a colour and a grey port of a fixed size, probes its
// header (and checks it as the importer does), and reads them as a set-up record, a set-up file
// and a text lookup table: every count and offset of the header is hostile.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "base/Alerts.h"
#include "graphics/ImageMemoryBudget.h"
#include "media/Cineon.h"
#include "media/InputCineon.h"
#include "platform/classlib/LStream.h"

namespace {

class SilentBoxes : public MessageBoxService {
 public:
  SInt16 Show(const char*, bool) override { return 1; }
  void BeginModal() override {}
  void EndModal() override {}
  SInt16 ShowResourceAlert(ResID, ConstStr255Param, ConstStr255Param, ConstStr255Param,
                           ConstStr255Param) override {
    return 0;
  }
};

struct Setup {
  Setup() {
    SetGWorldBudgetForTesting(64u << 20);
    SetMessageBoxService(&boxes);
    path = std::string(P_tmpdir) + "/vistrel-cineon-fuzz-" + std::to_string(getpid()) + ".cin";
    FSMakeFSSpecFromPath(path.c_str(), &spec);
    GraphicPort::NewOffscreen(colour, Rect{0, 0, 5, 7}, kPixelFormatBGRA, 0, 1);
    GraphicPort::NewOffscreen(grey, Rect{0, 0, 5, 7}, kPixelFormatGrey, 0, 1);
  }
  ~Setup() { std::remove(path.c_str()); }
  SilentBoxes boxes;
  std::string path;
  FSSpec spec;
  GrPortPtr colour, grey;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s;
  FILE* f = std::fopen(s.path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CineonSettings settings;
  for (const GrPortPtr* port : {&s.colour, &s.grey}) {
    try {
      ReadCineonImage(s.spec, settings, *port);
    } catch (const LException&) {
    }
  }
  try {
    CineonInfo info;
    GetCineonInfo(s.spec, info);
  } catch (const LException&) {
  }
  // What the importer accepts as a frame is something a clip can hold.
  try {
    const CineonInfo frame = ProbeCineonFrame(s.spec, 1);
    if ((frame.channels != 1 && frame.channels != 3) || frame.bounds.right < 1 ||
        frame.bounds.bottom < 1)
      __builtin_trap();
  } catch (const LException&) {
  }
  try {
    LHandleStream in;
    in.WriteBlock(data, SInt32(size));
    in.SetMarker(0);
    CineonSettings::Read(in, settings);
    if (settings.tableChannels > 4 || settings.tableEntries > 1024) __builtin_trap();
  } catch (const LException&) {
  }
  // The same bytes as a set-up file: what it accepts could index a table.
  try {
    CineonSettings file;
    if (ReadCineonSetupFile(s.spec, file) == noErr &&
        (file.tableChannels > 4 || file.tableEntries > 1024))
      __builtin_trap();
  } catch (const LException&) {
  }
  CineonTable table{};
  UInt32 channels = 0, entries = 0;
  if (ReadFlameLookupTable(s.spec, channels, entries, table) == noErr &&
      (channels < 1 || channels > 4 || entries < 1 || entries > 1024))
    __builtin_trap();
  return 0;
}
