// Decodes arbitrary bytes as one frame of the codec the target is built for (MOVIE_CODEC_TYPE):
// width, height and depth (16 bits each, big-endian) from the first six bytes, the frame after.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie/Codecs.h"
#include "platform/toolbox/Endian.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const CodecInfo* codec = FindCodecInfo(MOVIE_CODEC_TYPE);
  SInt32 width = ReadBE16(data) % 512 + 1, height = ReadBE16(data + 2) % 512 + 1;
  SInt16 depth = SInt16(ReadBE16(data + 4));
  if (codec == nullptr || !codec->depthOK(depth)) depth = 32;
  std::vector<UInt8> pixels(size_t(width) * size_t(height) * 4);
  CodecFrame frame{pixels.data(), size_t(width) * 4, width, height, depth};
  ErrorText why;
  codec->decode(data + 6, size - 6, frame, why);
  return 0;
}
