#include "platform/movie/Codecs.h"

namespace {

// The one list of codecs: GetMaxCompressionSize, the compressors, the decompressors and the codec
// name list all look here.
const CodecInfo* const kCodecTable[] = {&kRawCodec,       &kAnimationCodec,  &kJpegCodec,
                                        &kProRes422Codec, &kProRes4444Codec, &kDnxhrCodec,
                                        &kPngCodec};

}  // namespace

const CodecInfo* FindCodecInfo(CodecType type) {
  for (const CodecInfo* c : kCodecTable)
    if (c->type == type) return c;
  if (type == kBgraPixelCodec.type) return &kBgraPixelCodec;
  return nullptr;
}

size_t CodecCount() { return sizeof kCodecTable / sizeof kCodecTable[0]; }
const CodecInfo* CodecAt(size_t i) { return i < CodecCount() ? kCodecTable[i] : nullptr; }
