// Where the system has no AVI library of its own, the importer reads through our reader.
#include "media/AviFile.h"

std::unique_ptr<AviFrameSource> OpenAviFrameSource(const std::string& path,
                                                   const std::string& name) {
  return std::make_unique<AviReader>(path, name);
}
