#include "media/AviCompressor.h"

namespace {

AviCompressorChoice gOwnChoice;
AviCompressorChoice* gChoice = &gOwnChoice;
AviCompressorDialog gDialog;
AviCompressorMaker gMaker;

}  // namespace

void SetAviCompressorChoiceStore(AviCompressorChoice* store) {
  gChoice = store != nullptr ? store : &gOwnChoice;
}
AviCompressorChoice& RememberedAviCompressor() { return *gChoice; }

void SetAviCompressorDialog(AviCompressorDialog dialog) { gDialog = std::move(dialog); }
const AviCompressorDialog& GetAviCompressorDialog() { return gDialog; }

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
