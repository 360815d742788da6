#include "viewers/clip/SubWindowFile.h"

#include <cmath>

#include "platform/classlib/LException.h"

namespace {

SInt16 Edge(float v) {
  // Truncated toward zero, then held to the field's range (a NaN reads as 0).
  if (!(v == v)) return 0;
  const double t = std::trunc(double(v));
  if (t < -32768.0) return -32768;
  if (t > 32767.0) return 32767;
  return SInt16(t);
}

SInt16 ReadLE16(const UInt8* p) { return SInt16(UInt16(p[0] | (p[1] << 8))); }
void WriteLE16(UInt8* p, SInt16 v) {
  p[0] = UInt8(UInt16(v) & 0xFF);
  p[1] = UInt8(UInt16(v) >> 8);
}

}  // namespace

SubWindowRecord SubWindowRecordFromCrop(float left, float top, float right, float bottom) {
  SubWindowRecord r;
  r.top = Edge(top);
  r.left = Edge(left);
  r.bottom = Edge(bottom);
  r.right = Edge(right);
  return r;
}

std::array<UInt8, kSubWindowFileSize> WriteSubWindowRecord(const SubWindowRecord& record) {
  std::array<UInt8, kSubWindowFileSize> b{};
  const UInt32 v = UInt32(record.version);
  for (int i = 0; i < 4; ++i) b[size_t(i)] = UInt8(v >> (8 * i));
  WriteLE16(&b[4], record.top);
  WriteLE16(&b[6], record.left);
  WriteLE16(&b[8], record.bottom);
  WriteLE16(&b[10], record.right);
  return b;
}

bool ReadSubWindowRecord(const UInt8* bytes, size_t size, SubWindowRecord& out) {
  if (size != kSubWindowFileSize)
    ThrowLException(paramErr, "sub-window file: {} bytes, {} needed", size, kSubWindowFileSize);
  const SInt32 version = SInt32(UInt32(bytes[0]) | UInt32(bytes[1]) << 8 | UInt32(bytes[2]) << 16 |
                                UInt32(bytes[3]) << 24);
  out = SubWindowRecord{};
  out.version = version;
  if (version != kSubWindowImagePixelsVersion && version != kSubWindowVersion) return false;
  out.top = ReadLE16(bytes + 4);
  out.left = ReadLE16(bytes + 6);
  out.bottom = ReadLE16(bytes + 8);
  out.right = ReadLE16(bytes + 10);
  if (out.right < out.left)
    ThrowLException(paramErr, "sub-window file: right {} left of left {}", out.right, out.left);
  if (out.bottom < out.top)
    ThrowLException(paramErr, "sub-window file: bottom {} above top {}", out.bottom, out.top);
  return true;
}

void CropFromSubWindowRecord(const SubWindowRecord& record, float scale, float out[4]) {
  float divisor = 1.0f;
  if (record.version == kSubWindowImagePixelsVersion) {
    if (!(scale > 0.0f))
      ThrowLException(paramErr, "sub-window file: scale {}, above 0 needed", double(scale));
    divisor = scale;
  }
  out[0] = float(record.left) / divisor;
  out[1] = float(record.top) / divisor;
  out[2] = float(record.right) / divisor;
  out[3] = float(record.bottom) / divisor;
}
