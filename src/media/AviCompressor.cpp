/*
 * Chooses who opens the codec for an AVI: the question's own maker when one is set, otherwise the
 * system.
 */
#include "media/AviCompressor.h"

std::unique_ptr<AviCompressor> OpenAviCompressor(const AviCompressorQuestion& question,
                                                 const AviCompressorChoice& choice, SInt32 width,
                                                 SInt32 height) {
  // A null from the maker is returned as it is; the system's codec is not tried after it.
  if (question.maker) return question.maker(choice, width, height);
  return OpenSystemAviCompressor(choice, width, height);
}

#ifndef _WIN32
// No codecs here: every AVI is written as full frames.
AviCompressorDialog SystemAviCompressorDialog() { return nullptr; }
std::unique_ptr<AviCompressor> OpenSystemAviCompressor(const AviCompressorChoice&, SInt32, SInt32) {
  return nullptr;
}
#endif
