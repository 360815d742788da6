// Reads arbitrary bytes as an OMF file through the container reader and the importer's open, and
// as stored picture samples of each codec with a size taken from the first bytes: every count,
// offset and size is hostile.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "media/InputOMF.h"
#include "platform/omf/Bento.h"
#include "platform/omf/OmfCodecs.h"
#include "platform/toolbox/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      std::string(P_tmpdir) + "/vistrel-omf-fuzz-" + std::to_string(getpid()) + ".omf";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  OmfContent content;
  ErrorText why;
  if (ReadOmfContainer(path.c_str(), content, why)) {
    if (content.mobs.size() > 1000000) __builtin_trap();
    for (const OmfMob& mob : content.mobs)
      for (const OmfTrack& track : mob.tracks)
        if (track.media >= SInt32(content.media.size())) __builtin_trap();
    // Every sample left in the file lies in it and reads back whole.
    for (const OmfPictureMedia& media : content.media)
      for (size_t k = 0; k < media.stored.size(); ++k) {
        UInt64 total = 0;
        for (const OmfExtent& e : media.stored[k].extents) {
          if (e.offset > size || e.length > size - e.offset) __builtin_trap();
          total += e.length;
        }
        std::vector<UInt8> bytes;
        if (total != media.stored[k].size) __builtin_trap();
        if (k < 3 && (!LoadOmfSample(media, k, bytes, why) || bytes.size() != total))
          __builtin_trap();
      }
  }
  if (size >= kBentoLabelBytes) {
    BentoLabel label;
    if (ReadBentoLabel(data + size - kBentoLabelBytes, kBentoLabelBytes, size, label, why) &&
        UInt64(label.tocOffset) + label.tocSize > size - kBentoLabelBytes)
      __builtin_trap();
  }
  FSSpec spec;
  FSMakeFSSpecFromPath(path.c_str(), &spec);
  const OMFFootageInfo info = ProbeOMFFile(spec);
  if (info.error == 0 && (info.displayHeight < 1 || info.sampleCount < 1)) __builtin_trap();
  std::remove(path.c_str());

  if (size < 3) return 0;
  OmfPictureMedia media;
  media.fieldWidth = 1 + data[0] % 64;
  media.fieldHeight = 1 + data[1] % 64;
  media.frameLayout = 1 + data[2] % 4;
  media.horizontalSubsampling = 1 + data[2] / 4 % 3;
  media.componentOrder = std::string(reinterpret_cast<const char*>(data), size < 6 ? size : 6);
  const std::vector<UInt8> sample(data + 3, data + size);
  for (OmfCodec codec : {OmfCodec::kRGBA, OmfCodec::kCDCI, OmfCodec::kJPEG}) {
    media.codec = codec;
    std::vector<UInt8> rgba;
    if (DecodeOmfSample(media, sample, rgba, why) &&
        rgba.size() != size_t(media.fieldWidth) * media.fieldHeight * media.FieldCount() * 4)
      __builtin_trap();
  }
  return 0;
}
