// Every frame of a movie read as a clip's footage, in order, into one frame of the clip's own
// format: what the clip does to bring its frames in, timed as a whole process by
// bench/decode-side-by-side beside ffmpeg's decode of the same movie to BGRA.
//
//   decode_benchmark MOVIE [FRAMES]
//
// Prints the frames read and a checksum of the last one, so that no read can be left out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/streams/ObjectID.h"
#include "clip/Clip.h"
#include "graphics/GraphicPort.h"
#include "graphics/StLockPxls.h"
#include "media/MovieImporter.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: decode_benchmark MOVIE [FRAMES]\n");
    return 2;
  }
  try {
    InitPortSystem();
    RegisterImporter('MooV', MakeMovieImporter);
    FSSpec spec;
    if (FSMakeFSSpecFromPath(argv[1], &spec) != noErr) {
      std::fprintf(stderr, "decode_benchmark: no file %s\n", argv[1]);
      return 1;
    }
    Clip clip(spec, 'MooV');
    const ClipFrameRange range = clip.GetFrameRange();
    SInt32 last = range.last;
    if (argc > 2) last = std::min<SInt32>(last, range.first + std::atoi(argv[2]) - 1);
    GrPortPtr port;
    GraphicPort::NewOffscreen(port, clip.GetFrameBounds(), clip.GetPixelFormat(), 0, 1);
    for (SInt32 n = range.first; n <= last; ++n)
      if (const SInt16 err = clip.ReadFootageFrame(n, port, false); err != 0) {
        std::fprintf(stderr, "decode_benchmark: frame %d: error %d\n", int(n), int(err));
        return 1;
      }
    StLockPxls lock(port, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    // Eight bytes at a time: the sum is not what is timed.
    uint64_t sum = 0;
    for (SInt32 v = 0; v < port->GetHeight(); ++v) {
      const UInt8* row = base + ptrdiff_t(v) * port->GetRowBytes();
      for (SInt32 b = 0; b + 8 <= port->GetWidth() * 4; b += 8) {
        uint64_t word;
        std::memcpy(&word, row + b, 8);
        sum = sum * 0x100000001B3ull ^ word;
      }
    }
    std::printf("%d frames, last %016llx\n", int(last - range.first + 1),
                static_cast<unsigned long long>(sum));
  } catch (const LException& e) {
    std::fprintf(stderr, "decode_benchmark: %s\n", e.what());
    return 1;
  }
  return 0;
}
