#include "platform/omf/OmfCodecs.h"

#include <cstring>

#include "platform/movie/Codecs.h"

namespace {

struct CodecRow {
  const char* description;
  bool decodes;
  OmfCodec codec;
};

// The codecs a session may register; only the picture codecs the importer reads decode.
constexpr CodecRow kCodecs[] = {
    {"Avid JPEG Codec (Compressed ONLY)", false, OmfCodec::kJPEG},
    {"Avid JFIF Codec (Compressed ONLY)", false, OmfCodec::kJPEG},
    {"TIFF Codec (1.5 Compatability)", false, OmfCodec::kRGBA},
    {"RGBA Codec", true, OmfCodec::kRGBA},
    {"JPEG Codec (Compressed ONLY)", true, OmfCodec::kJPEG},
    {"CDCI Codec (Uncompressed ONLY)", true, OmfCodec::kCDCI},
    {"AIFC Codec", false, OmfCodec::kRGBA},
    {"Avid AVR Codec", false, OmfCodec::kJPEG},
};

UInt8 Clamp8(SInt32 v) {
  if (v < 0) return 0;
  v = (v + 128) >> 8;
  return UInt8(v > 255 ? 255 : v);
}

// Video-range BT.601 in integers, so every build rounds alike.
void YCbCrToRGBA(SInt32 y, SInt32 cb, SInt32 cr, UInt8* out) {
  const SInt32 c = 298 * (y - 16), d = cb - 128, e = cr - 128;
  out[0] = Clamp8(c + 409 * e);
  out[1] = Clamp8(c - 100 * d - 208 * e);
  out[2] = Clamp8(c + 516 * d);
  out[3] = 0xFF;
}

bool DecodeRGBA(const OmfPictureMedia& m, const std::vector<UInt8>& sample, size_t pixels,
                std::vector<UInt8>& rgba, ErrorText& why) {
  const std::string& order = m.componentOrder;
  const size_t n = order.size();
  if (n < 1 || n > 4 || order.find_first_not_of("RGBA") != std::string::npos) {
    why =
        ErrorText("RGBA media: component order \"{}\", some of R, G, B, A expected", order.c_str());
    return false;
  }
  if (sample.size() < pixels * n) {
    why = ErrorText("RGBA media: sample of {} bytes, {} expected", sample.size(), pixels * n);
    return false;
  }
  rgba.assign(pixels * 4, 0);
  size_t at[4] = {n, n, n, n};  // n: the component is not stored
  for (size_t k = 0; k < n; ++k) at[std::strchr("RGBA", order[k]) - "RGBA"] = k;
  for (size_t p = 0; p < pixels; ++p) {
    const UInt8* s = sample.data() + p * n;
    UInt8* d = rgba.data() + p * 4;
    for (size_t c = 0; c < 4; ++c) d[c] = at[c] < n ? s[at[c]] : (c == 3 ? 0xFF : 0);
  }
  return true;
}

bool DecodeCDCI(const OmfPictureMedia& m, const std::vector<UInt8>& sample, size_t rows,
                std::vector<UInt8>& rgba, ErrorText& why) {
  const size_t width = size_t(m.fieldWidth);
  const SInt32 sub = m.horizontalSubsampling;
  if (sub != 1 && sub != 2) {
    why = ErrorText("CDCI media: horizontal subsampling {}, 1 or 2 read", sub);
    return false;
  }
  if (sub == 2 && width % 2 != 0) {
    why = ErrorText("CDCI media: field width {} with 4:2:2 subsampling, an even one needed",
                    m.fieldWidth);
    return false;
  }
  const size_t rowBytes = width * (sub == 2 ? 2 : 3);
  if (sample.size() < rowBytes * rows) {
    why = ErrorText("CDCI media: sample of {} bytes, {} expected", sample.size(), rowBytes * rows);
    return false;
  }
  rgba.assign(width * rows * 4, 0);
  for (size_t v = 0; v < rows; ++v) {
    const UInt8* s = sample.data() + v * rowBytes;
    UInt8* d = rgba.data() + v * width * 4;
    if (sub == 2) {
      for (size_t x = 0; x < width; x += 2, s += 4, d += 8) {
        YCbCrToRGBA(s[1], s[0], s[2], d);
        YCbCrToRGBA(s[3], s[0], s[2], d + 4);
      }
    } else {
      for (size_t x = 0; x < width; ++x, s += 3, d += 4) YCbCrToRGBA(s[1], s[0], s[2], d);
    }
  }
  return true;
}

bool DecodeJPEG(const OmfPictureMedia& m, const std::vector<UInt8>& sample, size_t rows,
                std::vector<UInt8>& rgba, ErrorText& why) {
  SInt32 width = 0, height = 0;
  bool grey = false;
  ErrorText inner;
  if (!ReadJpegHeader(sample.data(), sample.size(), width, height, grey, inner)) {
    why = ErrorText("JPEG media: {}", inner.c_str());
    return false;
  }
  if (width != m.fieldWidth || UInt64(height) != rows) {
    why = ErrorText("JPEG media: image of {} x {} pixels, {} x {} expected", width, height,
                    m.fieldWidth, UInt64(rows));
    return false;
  }
  std::vector<UInt8> argb(size_t(width) * rows * 4);
  rgba.assign(argb.size(), 0);
  const CodecFrame frame{argb.data(), size_t(width) * 4, width, height, 24};
  if (!kJpegCodec.decode(sample.data(), sample.size(), frame, inner)) {
    why = ErrorText("JPEG media: {}", inner.c_str());
    return false;
  }
  for (size_t p = 0; p < argb.size(); p += 4) {
    rgba[p] = argb[p + 1];
    rgba[p + 1] = argb[p + 2];
    rgba[p + 2] = argb[p + 3];
    rgba[p + 3] = 0xFF;
  }
  return true;
}

}  // namespace

bool OmfCodecForDescription(const char* description, bool& decodes, OmfCodec& codec) {
  for (const CodecRow& row : kCodecs)
    if (std::strcmp(row.description, description) == 0) {
      decodes = row.decodes;
      codec = row.codec;
      return true;
    }
  return false;
}

bool DecodeOmfSample(const OmfPictureMedia& media, const std::vector<UInt8>& sample,
                     std::vector<UInt8>& rgba, ErrorText& why) {
  const size_t rows = size_t(media.fieldHeight) * size_t(media.FieldCount());
  rgba.clear();
  switch (media.codec) {
    case OmfCodec::kRGBA:
      return DecodeRGBA(media, sample, size_t(media.fieldWidth) * rows, rgba, why);
    case OmfCodec::kCDCI:
      return DecodeCDCI(media, sample, rows, rgba, why);
    case OmfCodec::kJPEG:
      return DecodeJPEG(media, sample, rows, rgba, why);
  }
  return false;
}
