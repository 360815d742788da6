#include "media/AviCompressor.h"

namespace {

AviCompressorMaker gMaker;

}  // namespace

void SetAviCompressorMakerForTesting(AviCompressorMaker maker) { gMaker = std::move(maker); }

std::unique_ptr<AviCompressor> OpenAviCompressor(const AviCompressorChoice& choice, SInt32 width,
                                                 SInt32 height) {
  if (gMaker) return gMaker(choice, width, height);
  return OpenSystemAviCompressor(choice, width, height);
}

#ifndef _WIN32
// No codecs here: every AVI is written as full frames.
AviCompressorDialog SystemAviCompressorDialog() { return nullptr; }
std::unique_ptr<AviCompressor> OpenSystemAviCompressor(const AviCompressorChoice&, SInt32, SInt32) {
  return nullptr;
}
#endif
