#include "platform/movie/ImageCompression.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/movie/Codecs.h"
#include "platform/movie/Components.h"
#include "platform/movie/Effects.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"

namespace {

constexpr OSType kOurVendor = 0x7673746C;  // 'vstl'
constexpr SInt64 kMaxDataBytes = 0x7FFFFFFF;

SInt16 EffectiveDepth(SInt16 depth) { return depth == 0 ? 32 : depth; }
OSType WorkingFormat(SInt16 depth) {
  return depth == 40 ? OSType(k8IndexedGrayPixelFormat) : OSType(k32ARGBPixelFormat);
}

// A frame in its depth's working form, owned.
struct WorkingFrame {
  std::vector<UInt8> pixels;
  size_t rowBytes = 0;
  SInt32 width = 0, height = 0;
  SInt16 depth = 32;
  ConstCodecFrame View() const {
    return ConstCodecFrame{pixels.data(), rowBytes, width, height, depth};
  }
};

// The pixels of r (inside src's bounds) in the depth's working form, read through CopyBits so that
// every source format converts by the Toolbox's own rules. The scratch world is made current for
// the copy: its colours are black on white, so the copy does not colourise.
OSErr ReadWorking(PixMapHandle src, const Rect& r, SInt16 depth, WorkingFrame& out) {
  GWorldPtr world = nullptr;
  OSErr err = QTNewGWorld(&world, WorkingFormat(depth), &r, nullptr, nullptr, 0);
  if (err != noErr || world == nullptr) return err != noErr ? err : OSErr(memFullErr);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  PixMapHandle pm = GetGWorldPixMap(world);
  CopyBits(reinterpret_cast<const BitMap*>(*src), reinterpret_cast<const BitMap*>(*pm), &r, &r,
           srcCopy, nullptr);
  err = QDError();
  SetGWorld(savedPort, savedDevice);
  if (err == noErr) {
    out.rowBytes = QTGetPixMapHandleRowBytes(pm);
    out.width = SInt32(r.right) - r.left;
    out.height = SInt32(r.bottom) - r.top;
    out.depth = depth;
    size_t bytes = out.rowBytes * size_t(out.height);
    const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
    out.pixels.assign(base, base + bytes);
  }
  DisposeGWorld(world);
  return err;
}

bool ClipToBounds(PixMapHandle src, const Rect& in, Rect& out) {
  const Rect& b = (**src).bounds;
  out.top = in.top > b.top ? in.top : b.top;
  out.left = in.left > b.left ? in.left : b.left;
  out.bottom = in.bottom < b.bottom ? in.bottom : b.bottom;
  out.right = in.right < b.right ? in.right : b.right;
  return out.right > out.left && out.bottom > out.top;
}

bool Usable(PixMapHandle pm) {
  return pm != nullptr && *pm != nullptr && (**pm).baseAddr != nullptr &&
         (**pm).baseAddr != Ptr(-1);  // released or a window
}

void SetName(unsigned char* dst, size_t capacity, const char* name) {
  size_t n = std::strlen(name);
  if (n > capacity - 1) n = capacity - 1;
  dst[0] = UInt8(n);
  std::memcpy(dst + 1, name, n);
}

OSErr FillDescription(ImageDescriptionHandle desc, const CodecInfo& codec, PixMapHandle src,
                      SInt32 width, SInt32 height, SInt16 depth, CodecQ spatial, CodecQ temporal,
                      SInt64 dataSize) {
  SetHandleSize(reinterpret_cast<Handle>(desc), sizeof(ImageDescription));
  if (MemError() != noErr) return memFullErr;
  ImageDescription& d = **desc;
  std::memset(&d, 0, sizeof d);
  d.idSize = SInt32(sizeof(ImageDescription));
  d.cType = codec.type;
  d.vendor = SInt32(kOurVendor);
  d.temporalQuality = temporal;
  d.spatialQuality = spatial;
  d.width = SInt16(width);
  d.height = SInt16(height);
  d.hRes = (**src).hRes;
  d.vRes = (**src).vRes;
  d.dataSize = SInt32(dataSize);
  d.frameCount = 1;
  SetName(d.name, sizeof d.name, codec.name);
  d.depth = depth;
  d.clutID = -1;
  return noErr;
}

// A running compression sequence.
struct CompressionSequence {
  const CodecInfo* codec = nullptr;
  ImageDescriptionHandle desc = nullptr;
  SInt32 width = 0, height = 0;
  SInt16 depth = 32;
  CodecQ spatial = 0, temporal = 0;
  SInt32 keyFrameRate = 0;
  SInt32 sinceKey = 0;
  bool havePrevious = false;
  WorkingFrame previous;
};

std::map<ImageSequence, std::unique_ptr<CompressionSequence>>& Sequences() {
  static std::map<ImageSequence, std::unique_ptr<CompressionSequence>> sequences;
  return sequences;
}
ImageSequence gNextSequence = 1;

}  // namespace

struct TimeBaseRecord {
  SInt64 value = 0;
  SInt32 scale = 600;
  Fixed rate = 0;
};

namespace {

struct DataSource {
  ImageSequenceDataSource id = 0;
  OSType type = 0;
  SInt16 input = 0;
  ImageDescription desc{};
  const UInt8* data = nullptr;
  SInt32 dataSize = 0;
};

// A running decompression sequence: the decoded frame stays, so difference frames draw onto it.
// An effect's sequence has an effect in place of a codec and renders from its data sources.
struct DecompressionSequence {
  ImageDescription desc{};
  const CodecInfo* codec = nullptr;
  const EffectInfo* effect = nullptr;
  std::vector<DataSource> sources;
  CGrafPtr port = nullptr;
  Rect srcRect{0, 0, 0, 0};
  SInt16 mode = srcCopy;
  RgnHandle mask = nullptr;
  GWorldPtr frame = nullptr;
  TimeBase base = nullptr;
  ~DecompressionSequence() {
    if (frame) DisposeGWorld(frame);
  }
};

std::map<ImageSequence, std::unique_ptr<DecompressionSequence>>& Decompressions() {
  static std::map<ImageSequence, std::unique_ptr<DecompressionSequence>> sequences;
  return sequences;
}
ImageSequenceDataSource gNextDataSource = 1;

struct PendingCompletion {
  ICMCompletionProcRecord record;
  OSErr result;
};
std::vector<PendingCompletion>& Pending() {
  static std::vector<PendingCompletion> pending;
  return pending;
}

ErrorText& CodecError() {
  static ErrorText text;
  return text;
}

// Lines of b equal to a's, as the difference frame's similarity (1 .. 255).
UInt8 Similarity(const WorkingFrame& a, const WorkingFrame& b) {
  SInt32 same = 0;
  size_t line = size_t(a.width) * size_t(WorkingBytesPerPixel(a.depth));
  for (SInt32 y = 0; y < a.height; ++y)
    if (std::memcmp(a.pixels.data() + size_t(y) * a.rowBytes,
                    b.pixels.data() + size_t(y) * b.rowBytes, line) == 0)
      ++same;
  return UInt8(1 + same * 254 / (a.height > 0 ? a.height : 1));
}

// How far an effect has run, 0 to 65536; 0 without a frame time or a duration.
SInt32 EffectProgress(const ICMFrameTimeRecord* t) {
  if (t == nullptr) return 0;
  const bool isVirtual = (t->flags & icmFrameTimeHasVirtualStartTimeAndDuration) != 0;
  const SInt64 elapsed = isVirtual ? t->value - t->virtualStartTime : t->value;
  const SInt64 duration = isVirtual ? t->virtualDuration : t->duration;
  if (duration <= 0 || elapsed <= 0) return 0;
  if (elapsed >= duration) return 65536;
  return SInt32(elapsed * 65536 / duration);
}

// The sources named by the description's 'src ' atoms, from the sequence's data sources, then the
// effect rendered into the sequence's frame.
OSErr DrawEffect(DecompressionSequence& seq, const UInt8* description, size_t size,
                 const ICMFrameTimeRecord* frameTime, ErrorText& why) {
  const EffectInfo& effect = *seq.effect;
  EffectSourceView views[2];
  for (SInt16 k = 1; k <= effect.sources; ++k) {
    const UInt8* name = nullptr;
    SInt32 nameSize = 0;
    if (!FindRootAtomInBytes(description, size, kEffectSourceAtom, k, &name, &nameSize) ||
        nameSize != 4) {
      why = ErrorText("effect {}: no source {} named in its description", TagText(effect.type), k);
      return codecBadDataErr;
    }
    const OSType type = ReadBE32(name);
    const DataSource* source = nullptr;
    for (const DataSource& s : seq.sources)
      if (s.type == type && s.input == k) source = &s;
    if (source == nullptr) {
      why = ErrorText("effect {}: no data source {} as input {}", TagText(effect.type),
                      TagText(type), k);
      return paramErr;
    }
    const ImageDescription& d = source->desc;
    if (d.cType != kBgraPixelCodec.type) {
      why = ErrorText("effect {}: source {} is {}, BGRA pixels needed", TagText(effect.type), k,
                      TagText(d.cType));
      return paramErr;
    }
    const SInt64 row = SInt64(d.width) * 4;
    if (d.width < 1 || d.height < 1 || source->data == nullptr ||
        SInt64(source->dataSize) < row * d.height) {
      why = ErrorText("effect {}: source {} holds {} bytes, {} needed for {} x {}",
                      TagText(effect.type), k, source->data ? source->dataSize : 0,
                      row * (d.height > 0 ? d.height : 0), d.width, d.height);
      return paramErr;
    }
    views[k - 1] = EffectSourceView{source->data, size_t(source->dataSize) / size_t(d.height),
                                    d.width, d.height};
  }
  std::vector<SInt32> values;
  if (!ReadEffectParameters(effect, description, size, values, why)) return codecBadDataErr;
  PixMapHandle pm = GetGWorldPixMap(seq.frame);
  RenderEffect(effect, views, EffectProgress(frameTime), values,
               reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)), QTGetPixMapHandleRowBytes(pm),
               seq.desc.width, seq.desc.height);
  return noErr;
}

}  // namespace

OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, SInt16 colorDepth,
                            CodecQ quality, CodecType cType, CompressorComponent codec,
                            SInt32* size) {
  (void)quality;
  (void)codec;
  if (size) *size = 0;
  if (src == nullptr || *src == nullptr || srcRect == nullptr || size == nullptr) return paramErr;
  if (srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top) return paramErr;
  SInt16 depth = EffectiveDepth(colorDepth);
  const CodecInfo* info = FindCodecInfo(cType);
  if (info == nullptr || !info->depthOK(depth)) return noCodecErr;
  SInt64 bytes = info->maxBytes(SInt64(srcRect->right) - srcRect->left,
                                SInt64(srcRect->bottom) - srcRect->top, depth);
  if (bytes > kMaxDataBytes) return paramErr;
  *size = SInt32(bytes);
  return noErr;
}

OSErr CompressImage(PixMapHandle src, const Rect* srcRect, CodecQ quality, CodecType cType,
                    ImageDescriptionHandle desc, Ptr data) {
  return CompressImageAtDepth(src, srcRect, 32, quality, cType, desc, data);
}

OSErr CompressImageAtDepth(PixMapHandle src, const Rect* srcRect, SInt16 colorDepth, CodecQ quality,
                           CodecType cType, ImageDescriptionHandle desc, Ptr data) {
  if (src == nullptr || *src == nullptr || srcRect == nullptr || desc == nullptr || data == nullptr)
    return paramErr;
  const CodecInfo* codec = FindCodecInfo(cType);
  SInt16 depth = EffectiveDepth(colorDepth);
  if (codec == nullptr || !codec->depthOK(depth)) return noCodecErr;
  if (!Usable(src)) return paramErr;
  Rect r;
  if (!ClipToBounds(src, *srcRect, r)) return paramErr;
  SInt32 width = SInt32(r.right) - r.left, height = SInt32(r.bottom) - r.top;
  if (codec->maxBytes(width, height, depth) > kMaxDataBytes) return paramErr;

  WorkingFrame frame;
  OSErr err = ReadWorking(src, r, depth, frame);
  if (err != noErr) return err;
  SInt64 size =
      codec->encode(frame.View(), nullptr, quality, reinterpret_cast<UInt8*>(data), nullptr);
  if (size < 0) return codecErr;
  return FillDescription(desc, *codec, src, width, height, depth, quality, 0, size);
}

bool GetCodecName(CodecType cType, Str255 name) {
  const CodecInfo* codec = FindCodecInfo(cType);
  if (codec == nullptr) return false;
  SetName(name, 256, codec->name);
  return true;
}

OSErr GetCodecNameList(CodecNameSpecList** list, SInt16 showAll) {
  (void)showAll;
  if (list == nullptr) return paramErr;
  auto* l = new CodecNameSpecList;
  l->count = SInt16(CodecCount());
  l->list = new CodecNameSpec[CodecCount()];
  for (size_t i = 0; i < CodecCount(); ++i) {
    l->list[i].codec = nullptr;
    l->list[i].cType = CodecAt(i)->type;
    SetName(l->list[i].typeName, sizeof l->list[i].typeName, CodecAt(i)->name);
  }
  *list = l;
  return noErr;
}

OSErr DisposeCodecNameList(CodecNameSpecList* list) {
  if (list == nullptr) return paramErr;
  delete[] list->list;
  delete list;
  return noErr;
}

OSErr CompressSequenceBegin(ImageSequence* seqID, PixMapHandle src, PixMapHandle prev,
                            const Rect* srcRect, const Rect* prevRect, SInt16 colorDepth,
                            CodecType cType, CompressorComponent codec, CodecQ spatialQuality,
                            CodecQ temporalQuality, SInt32 keyFrameRate, CTabHandle ctable,
                            CodecFlags flags, ImageDescriptionHandle desc) {
  (void)prev;
  (void)prevRect;
  (void)codec;
  (void)ctable;
  (void)flags;
  if (seqID) *seqID = 0;
  if (seqID == nullptr || src == nullptr || *src == nullptr || srcRect == nullptr ||
      desc == nullptr)
    return paramErr;
  const CodecInfo* info = FindCodecInfo(cType);
  SInt16 depth = EffectiveDepth(colorDepth);
  if (info == nullptr || !info->depthOK(depth)) return noCodecErr;
  Rect r;
  if (!ClipToBounds(src, *srcRect, r)) return paramErr;
  auto seq = std::make_unique<CompressionSequence>();
  seq->codec = info;
  seq->desc = desc;
  seq->width = SInt32(r.right) - r.left;
  seq->height = SInt32(r.bottom) - r.top;
  seq->depth = depth;
  seq->spatial = spatialQuality;
  seq->temporal = temporalQuality;
  seq->keyFrameRate = keyFrameRate;
  if (info->maxBytes(seq->width, seq->height, depth) > kMaxDataBytes) return paramErr;
  OSErr err = FillDescription(desc, *info, src, seq->width, seq->height, depth, spatialQuality,
                              temporalQuality, 0);
  if (err != noErr) return err;
  ImageSequence id = gNextSequence++;
  Sequences()[id] = std::move(seq);
  *seqID = id;
  return noErr;
}

OSErr CompressSequenceFrame(ImageSequence seqID, PixMapHandle src, const Rect* srcRect,
                            CodecFlags flags, Ptr data, SInt32* dataSize, UInt8* similarity,
                            void* asyncCompletionProc) {
  auto it = Sequences().find(seqID);
  if (it == Sequences().end() || src == nullptr || srcRect == nullptr || data == nullptr ||
      asyncCompletionProc != nullptr || !Usable(src))
    return paramErr;
  CompressionSequence& seq = *it->second;
  Rect r;
  if (!ClipToBounds(src, *srcRect, r)) return paramErr;
  if (SInt32(r.right) - r.left != seq.width || SInt32(r.bottom) - r.top != seq.height)
    return codecSizeErr;
  WorkingFrame frame;
  OSErr err = ReadWorking(src, r, seq.depth, frame);
  if (err != noErr) return err;
  // Temporal compression only where asked for and where the codec has it; a key frame every
  // keyFrameRate frames.
  bool mayDiffer = seq.havePrevious && seq.temporal > 0 && seq.keyFrameRate > 1 &&
                   seq.sinceKey + 1 < seq.keyFrameRate && !(flags & codecFlagForceKeyFrame);
  bool difference = false;
  ConstCodecFrame previous = seq.previous.View();
  SInt64 size = seq.codec->encode(frame.View(), mayDiffer ? &previous : nullptr, seq.spatial,
                                  reinterpret_cast<UInt8*>(data), &difference);
  if (size < 0) return codecErr;
  if (dataSize) *dataSize = SInt32(size);
  if (similarity) *similarity = difference ? Similarity(frame, seq.previous) : 0;
  seq.sinceKey = difference ? seq.sinceKey + 1 : 0;
  if (flags & codecFlagUpdatePrevious) {
    seq.previous = std::move(frame);
    seq.havePrevious = true;
  }
  if (seq.desc != nullptr && *seq.desc != nullptr) (**seq.desc).dataSize = SInt32(size);
  return noErr;
}

OSErr CDSequenceEnd(ImageSequence seqID) {
  if (Sequences().erase(seqID) == 1 || Decompressions().erase(seqID) == 1) return noErr;
  return paramErr;
}

OSErr DecompressSequenceBegin(ImageSequence* seqID, ImageDescriptionHandle desc, CGrafPtr port,
                              GDHandle gdh, const Rect* srcRect, const void* matrix, SInt16 mode,
                              RgnHandle mask, CodecFlags flags, CodecQ accuracy,
                              DecompressorComponent codec) {
  (void)flags;
  (void)accuracy;
  (void)codec;
  if (seqID) *seqID = 0;
  if (seqID == nullptr || desc == nullptr || *desc == nullptr || matrix != nullptr) return paramErr;
  const ImageDescription& d = **desc;
  const EffectInfo* effect = FindEffectInfo(d.cType);
  const CodecInfo* info = FindCodecInfo(d.cType);
  if (effect == nullptr && (info == nullptr || !info->depthOK(d.depth))) {
    CodecError() =
        ErrorText("image: codec {} at depth {} not available", TagText(d.cType), d.depth);
    return noCodecErr;
  }
  if (d.width < 1 || d.height < 1) {
    CodecError() = ErrorText("image: size {} x {}, at least 1 x 1 allowed", d.width, d.height);
    return codecBadDataErr;
  }
  if (port == nullptr) GetGWorld(&port, &gdh);
  auto seq = std::make_unique<DecompressionSequence>();
  seq->desc = d;
  seq->codec = info;
  seq->effect = effect;
  seq->port = port;
  seq->srcRect = srcRect ? *srcRect : Rect{0, 0, d.height, d.width};
  seq->mode = mode;
  seq->mask = mask;
  Rect bounds{0, 0, d.height, d.width};
  const OSType format = effect != nullptr ? OSType(k32BGRAPixelFormat) : WorkingFormat(d.depth);
  if (QTNewGWorld(&seq->frame, format, &bounds, nullptr, nullptr, 0) != noErr ||
      seq->frame == nullptr)
    return memFullErr;
  ImageSequence id = gNextSequence++;
  Decompressions()[id] = std::move(seq);
  *seqID = id;
  return noErr;
}

OSErr DecompressSequenceBeginS(ImageSequence* seqID, ImageDescriptionHandle desc, Ptr data,
                               SInt32 dataSize, CGrafPtr port, GDHandle gdh, const Rect* srcRect,
                               const void* matrix, SInt16 mode, RgnHandle mask, CodecFlags flags,
                               CodecQ accuracy, DecompressorComponent codec) {
  OSErr err = DecompressSequenceBegin(seqID, desc, port, gdh, srcRect, matrix, mode, mask, flags,
                                      accuracy, codec);
  if (err != noErr || data == nullptr) return err;
  const DecompressionSequence& seq = *Decompressions()[*seqID];
  if (seq.effect != nullptr) {
    // An effect has no sources yet: its description is checked, nothing is drawn.
    std::vector<SInt32> values;
    ErrorText why;
    if (dataSize < 0 || !ReadEffectParameters(*seq.effect, reinterpret_cast<const UInt8*>(data),
                                              size_t(dataSize), values, why)) {
      CodecError() = why;
      err = codecBadDataErr;
    }
  } else {
    err = DecompressSequenceFrameS(*seqID, data, dataSize, 0, nullptr, nullptr);
  }
  if (err != noErr) {
    CDSequenceEnd(*seqID);
    *seqID = 0;
  }
  return err;
}

OSErr DecompressSequenceFrameWhen(ImageSequence seqID, Ptr data, SInt32 dataSize,
                                  CodecFlags inFlags, CodecFlags* outFlags,
                                  ICMCompletionProcRecordPtr asyncCompletionProc,
                                  const void* frameTime) {
  (void)inFlags;
  if (outFlags) *outFlags = 0;
  auto it = Decompressions().find(seqID);
  if (it == Decompressions().end() || data == nullptr || dataSize < 0) return paramErr;
  DecompressionSequence& seq = *it->second;
  PixMapHandle pm = GetGWorldPixMap(seq.frame);
  ErrorText why;
  OSErr err = noErr;
  if (seq.effect != nullptr) {
    err = DrawEffect(seq, reinterpret_cast<const UInt8*>(data), size_t(dataSize),
                     static_cast<const ICMFrameTimeRecord*>(frameTime), why);
    if (err != noErr) CodecError() = why;
  } else {
    CodecFrame frame{reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)), QTGetPixMapHandleRowBytes(pm),
                     seq.desc.width, seq.desc.height, seq.desc.depth};
    if (!seq.codec->decode(reinterpret_cast<const UInt8*>(data), size_t(dataSize), frame, why)) {
      CodecError() = why;
      err = codecBadDataErr;
    }
  }
  PixMapHandle dst = seq.port ? GetGWorldPixMap(reinterpret_cast<GWorldPtr>(seq.port)) : nullptr;
  if (err == noErr && dst != nullptr) {
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(seq.frame, nullptr);  // black on white: the copy does not colourise
    CopyBits(reinterpret_cast<const BitMap*>(*pm), reinterpret_cast<const BitMap*>(*dst),
             &seq.srcRect, &seq.srcRect, seq.mode, seq.mask);
    err = QDError();
    SetGWorld(savedPort, savedDevice);
  }
  if (asyncCompletionProc != nullptr && asyncCompletionProc->completionProc != nullptr) {
    Pending().push_back({*asyncCompletionProc, err});
    return noErr;  // the result reaches the completion routine
  }
  return err;
}

OSErr DecompressSequenceFrameS(ImageSequence seqID, Ptr data, SInt32 dataSize, CodecFlags inFlags,
                               CodecFlags* outFlags,
                               ICMCompletionProcRecordPtr asyncCompletionProc) {
  return DecompressSequenceFrameWhen(seqID, data, dataSize, inFlags, outFlags, asyncCompletionProc,
                                     nullptr);
}

SInt32 RunPendingCompletions() {
  // Taken out first: a routine may hand over the next frame, which queues a new completion.
  std::vector<PendingCompletion> now;
  now.swap(Pending());
  for (const PendingCompletion& c : now)
    c.record.completionProc(c.result, SInt16(codecCompletionSource | codecCompletionDest),
                            c.record.completionRefCon);
  return SInt32(now.size());
}

OSErr DecompressImage(Ptr data, SInt32 dataSize, ImageDescriptionHandle desc, PixMapHandle dst,
                      const Rect* srcRect, const Rect* dstRect, SInt16 mode, RgnHandle mask) {
  if (data == nullptr || dataSize < 0 || desc == nullptr || *desc == nullptr || !Usable(dst))
    return paramErr;
  const ImageDescription& d = **desc;
  const CodecInfo* codec = FindCodecInfo(d.cType);
  if (codec == nullptr || !codec->depthOK(d.depth)) {
    CodecError() =
        ErrorText("image: codec {} at depth {} not available", TagText(d.cType), d.depth);
    return noCodecErr;
  }
  if (d.width < 1 || d.height < 1) {
    CodecError() = ErrorText("image: size {} x {}, at least 1 x 1 allowed", d.width, d.height);
    return codecBadDataErr;
  }
  Rect bounds{0, 0, d.height, d.width};
  GWorldPtr world = nullptr;
  OSErr err = QTNewGWorld(&world, WorkingFormat(d.depth), &bounds, nullptr, nullptr, 0);
  if (err != noErr || world == nullptr) return err != noErr ? err : OSErr(memFullErr);
  PixMapHandle pm = GetGWorldPixMap(world);
  CodecFrame frame{reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)), QTGetPixMapHandleRowBytes(pm),
                   d.width, d.height, d.depth};
  ErrorText why;
  if (!codec->decode(reinterpret_cast<const UInt8*>(data), size_t(dataSize), frame, why)) {
    CodecError() = why;
    DisposeGWorld(world);
    return codecBadDataErr;
  }
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);  // black on white: the copy does not colourise
  CopyBits(reinterpret_cast<const BitMap*>(*pm), reinterpret_cast<const BitMap*>(*dst),
           srcRect ? srcRect : &bounds, dstRect ? dstRect : &(**dst).bounds, mode, mask);
  err = QDError();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  return err;
}

const char* MovieCodecErrorText() { return CodecError().c_str(); }

OSErr MakeImageDescriptionForPixMap(PixMapHandle pm, ImageDescriptionHandle* idh) {
  if (pm == nullptr || *pm == nullptr || idh == nullptr) return paramErr;
  SInt16 depth = QDPixelFormatDepth(GetPixMapPixelFormat(*pm));
  if (GetPixMapPixelFormat(*pm) == k8IndexedGrayPixelFormat) depth = 40;
  auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
  if (desc == nullptr) return memFullErr;
  const Rect& b = (**pm).bounds;
  const SInt32 width = SInt32(b.right) - b.left, height = SInt32(b.bottom) - b.top;
  // A 'BGRA' map is described as itself, its data the map's memory; others as 'raw ' pixels.
  const bool bgra = GetPixMapPixelFormat(*pm) == k32BGRAPixelFormat;
  OSErr err = FillDescription(desc, bgra ? kBgraPixelCodec : kRawCodec, pm, width, height, depth,
                              codecLosslessQuality, 0,
                              bgra ? SInt64(QTGetPixMapHandleRowBytes(pm)) * height : 0);
  if (err != noErr) {
    DisposeHandle(reinterpret_cast<Handle>(desc));
    return err;
  }
  *idh = desc;
  return noErr;
}

void WriteImageDescription(const ImageDescription& d, UInt8 out[86]) {
  std::memset(out, 0, 86);
  WriteBE32(out + 0, UInt32(d.idSize));
  WriteBE32(out + 4, d.cType);
  WriteBE32(out + 8, UInt32(d.resvd1));
  WriteBE16(out + 12, UInt16(d.resvd2));
  WriteBE16(out + 14, UInt16(d.dataRefIndex));
  WriteBE16(out + 16, UInt16(d.version));
  WriteBE16(out + 18, UInt16(d.revisionLevel));
  WriteBE32(out + 20, UInt32(d.vendor));
  WriteBE32(out + 24, d.temporalQuality);
  WriteBE32(out + 28, d.spatialQuality);
  WriteBE16(out + 32, UInt16(d.width));
  WriteBE16(out + 34, UInt16(d.height));
  WriteBE32(out + 36, UInt32(d.hRes));
  WriteBE32(out + 40, UInt32(d.vRes));
  WriteBE32(out + 44, UInt32(d.dataSize));
  WriteBE16(out + 48, UInt16(d.frameCount));
  std::memcpy(out + 50, d.name, 32);
  WriteBE16(out + 82, UInt16(d.depth));
  WriteBE16(out + 84, UInt16(d.clutID));
}

bool ReadImageDescription(const UInt8* p, size_t size, ImageDescription& d) {
  if (size < 86) return false;
  d.idSize = 86;
  d.cType = ReadBE32(p + 4);
  d.resvd1 = SInt32(ReadBE32(p + 8));
  d.resvd2 = SInt16(ReadBE16(p + 12));
  d.dataRefIndex = SInt16(ReadBE16(p + 14));
  d.version = SInt16(ReadBE16(p + 16));
  d.revisionLevel = SInt16(ReadBE16(p + 18));
  d.vendor = SInt32(ReadBE32(p + 20));
  d.temporalQuality = ReadBE32(p + 24);
  d.spatialQuality = ReadBE32(p + 28);
  d.width = SInt16(ReadBE16(p + 32));
  d.height = SInt16(ReadBE16(p + 34));
  d.hRes = Fixed(ReadBE32(p + 36));
  d.vRes = Fixed(ReadBE32(p + 40));
  d.dataSize = SInt32(ReadBE32(p + 44));
  d.frameCount = SInt16(ReadBE16(p + 48));
  std::memcpy(d.name, p + 50, 32);
  if (d.name[0] > 31) d.name[0] = 31;
  d.depth = SInt16(ReadBE16(p + 82));
  d.clutID = SInt16(ReadBE16(p + 84));
  return true;
}

TimeBase NewTimeBase() { return new TimeBaseRecord; }
void DisposeTimeBase(TimeBase tb) { delete tb; }
void SetTimeBaseRate(TimeBase tb, Fixed r) {
  if (tb) tb->rate = r;
}
Fixed GetTimeBaseRate(TimeBase tb) { return tb ? tb->rate : 0; }
void SetTimeBaseValue(TimeBase tb, SInt32 t, SInt32 scale) {
  if (tb == nullptr || scale < 1) return;
  tb->value = t;
  tb->scale = scale;
}
SInt32 GetTimeBaseTime(TimeBase tb, SInt32 scale, void*) {
  if (tb == nullptr || scale < 1) return 0;
  return SInt32(tb->value * scale / tb->scale);
}

OSErr CDSequenceNewDataSource(ImageSequence seqID, ImageSequenceDataSource* sourceID,
                              OSType sourceType, SInt16 sourceInputNumber, Handle dataDescription,
                              void* transferProc, void* refCon) {
  (void)transferProc;
  (void)refCon;
  if (sourceID) *sourceID = 0;
  auto it = Decompressions().find(seqID);
  if (it == Decompressions().end() || sourceID == nullptr || dataDescription == nullptr ||
      *dataDescription == nullptr ||
      GetHandleSize(dataDescription) < Size(sizeof(ImageDescription)))
    return paramErr;
  DecompressionSequence& seq = *it->second;
  for (const DataSource& s : seq.sources)
    if (s.type == sourceType && s.input == sourceInputNumber) {
      CodecError() = ErrorText("sequence {}: data source {} input {} made twice", seqID,
                               TagText(sourceType), sourceInputNumber);
      return paramErr;
    }
  DataSource source;
  source.id = gNextDataSource++;
  source.type = sourceType;
  source.input = sourceInputNumber;
  std::memcpy(&source.desc, *dataDescription, sizeof source.desc);
  seq.sources.push_back(source);
  *sourceID = source.id;
  return noErr;
}

OSErr CDSequenceSetSourceData(ImageSequenceDataSource sourceID, void* data, SInt32 dataSize) {
  if (dataSize < 0) return paramErr;
  for (auto& entry : Decompressions())
    for (DataSource& s : entry.second->sources)
      if (s.id == sourceID) {
        s.data = static_cast<const UInt8*>(data);
        s.dataSize = data != nullptr ? dataSize : 0;
        return noErr;
      }
  return paramErr;
}

OSErr CDSequenceSetTimeBase(ImageSequence seqID, TimeBase base) {
  auto it = Decompressions().find(seqID);
  if (it == Decompressions().end()) return paramErr;
  it->second->base = base;
  return noErr;
}
