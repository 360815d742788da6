// Reads arbitrary bytes as a movie file and decodes the first frames of each video track, so the
// atom reader, the sample tables and every codec's decoder see hostile sizes, counts and offsets.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/movie/Codecs.h"
#include "platform/movie/MovieFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MovieData movie;
  ErrorText why;
  auto read = [&](SInt64 offset, void* buffer, size_t count) {
    if (offset < 0 || size_t(offset) > size || count > size - size_t(offset)) return false;
    std::memcpy(buffer, data + offset, count);
    return true;
  };
  if (!ReadMovieFile(SInt64(size), read, movie, why)) return 0;
  for (const MovieTrackData& t : movie.tracks) {
    for (size_t i = 0; i < t.samples.size() && i < 4; ++i) {
      const MovieSample& s = t.samples[i];
      ImageDescription d;
      const std::vector<UInt8>& desc = t.descriptions[s.description - 1];
      if (!ReadImageDescription(desc.data(), desc.size(), d)) continue;
      const CodecInfo* codec = FindCodecInfo(d.cType);
      if (codec == nullptr || !codec->depthOK(d.depth) || SInt64(d.width) * d.height > 1 << 20)
        continue;
      std::vector<UInt8> pixels(size_t(d.width) * size_t(d.height) * 4);
      CodecFrame frame{pixels.data(), size_t(d.width) * 4, d.width, d.height, d.depth};
      codec->decode(data + s.offset, s.size, frame, why);
    }
  }
  return 0;
}
