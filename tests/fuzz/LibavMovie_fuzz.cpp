// Reads arbitrary bytes as a movie of any container FFmpeg reads and decodes its first frames, in
// order and by a seek back, so the demuxers, the decoders and our frame table see hostile input
// through the bounded reader the movie layer gives them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/movie/LibavMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto read = [&](SInt64 offset, void* buffer, size_t count) {
    if (offset < 0 || size_t(offset) > size || count > size - size_t(offset)) std::abort();
    std::memcpy(buffer, data + offset, count);
    return true;
  };
  ErrorText why;
  std::unique_ptr<LibavMovie> movie = LibavMovie::Open(SInt64(size), read, why);
  if (movie == nullptr) return 0;
  if (SInt64(movie->Width()) * movie->Height() > 1 << 20) return 0;
  std::vector<UInt8> pixels(size_t(movie->Width()) * size_t(movie->Height()) * 4);
  CodecFrame frame{pixels.data(), size_t(movie->Width()) * 4, movie->Width(), movie->Height(), 32};
  const size_t count = movie->Durations().size();
  for (size_t i : {size_t(0), size_t(1), size_t(2), count - 1, size_t(0)})
    if (i < count) movie->Decode(i, frame, why);
  return 0;
}
