// Where the system has no AVI library of its own, the importer reads uncompressed frames through
// our reader and compressed ones through the movie layer (FFmpeg), once our reader has checked
// the file's structure.
#include "media/AviFile.h"

std::unique_ptr<AviFrameSource> OpenAviFrameSource(const std::string& path,
                                                   const std::string& name) {
  auto reader = std::make_unique<AviReader>(path, name, true);
  if (reader->Info().compression == 0) return reader;
  return OpenAviThroughMovies(path, name, reader->Info().cutShort);
}
