// A stand-in for the optional accelerator library ("Plug-ins\AEGlue.dll"), for the program tests:
// its tracker object answers, for every tracker, the centre of the pattern it was made from moved
// by (-4, +6) pixels a frame, score 1, whatever the pixels hold, so a track through it is told
// apart from the program's own search.
#include <cstdint>

namespace {

struct Record {        // as the program hands it: 32 bytes
  int16_t pattern[4];  // top, left, bottom, right
  int16_t search[4];
  float x, y, score;
  uint8_t spare[4];
};
struct Settings {
  int32_t values[4];
  uint8_t reserved[16];
};
static_assert(sizeof(Record) == 32 && sizeof(Settings) == 32, "the program's records");

struct Object {
  int frames = 0;
};
Object gObject;

}  // namespace

extern "C" {

__declspec(dllexport) void IceTrackerInit() {}
__declspec(dllexport) void IceTrackerShutdown() {}

__declspec(dllexport) void* NewTrackerObject(Record*, int32_t, void*, Settings) {
  gObject.frames = 0;
  return &gObject;
}

__declspec(dllexport) uint8_t DoCorrelate(void* object, void*, Record* records, int32_t count) {
  if (object != &gObject) return 0;
  const int f = gObject.frames++;
  for (int32_t i = 0; i < count; ++i) {
    const Record& r = records[i];
    records[i].x = (r.pattern[1] + r.pattern[3]) / 2.0f - 4.0f * float(f);
    records[i].y = (r.pattern[0] + r.pattern[2]) / 2.0f + 6.0f * float(f);
    records[i].score = 1.0f;
  }
  return 1;
}

__declspec(dllexport) int32_t DisposeTrackerObject(void*, Record*, int32_t) { return 0; }
}
