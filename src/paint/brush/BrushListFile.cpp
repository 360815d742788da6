#include "paint/brush/BrushListFile.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/classlib/LException.h"

namespace {

void PutLE16(UInt8* p, UInt16 v) {
  p[0] = UInt8(v);
  p[1] = UInt8(v >> 8);
}
UInt16 GetLE16(const UInt8* p) { return UInt16(p[0] | (p[1] << 8)); }
UInt16 GetBE16(const UInt8* p) { return UInt16((p[0] << 8) | p[1]); }

void PutBE32(std::vector<UInt8>& out, SInt32 v) {
  const UInt32 u = UInt32(v);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(UInt8(u >> shift));
}

// The record fields in image order, as 16-bit slots: (offset, field).
template <typename R, typename F>
void ForEachField(R& r, F f) {
  f(0, r.kind);
  f(2, r.spacing);
  f(4, r.size);
  f(6, r.reservedA);
  f(8, r.reservedB);
  f(10, r.hardness);
  f(14, r.bounds.top);
  f(16, r.bounds.left);
  f(18, r.bounds.bottom);
  f(20, r.bounds.right);
  f(22, r.reservedC);
  f(32, r.customA.v);
  f(34, r.customA.h);
}

class ListReader {
 public:
  ListReader(const UInt8* bytes, size_t size) : mBytes(bytes), mSize(size) {}

  size_t Left() const { return mSize - mAt; }
  void SetLittleEndian() { mLittle = true; }

  SInt32 Int32(const char* field) {
    Need(4, field);
    const UInt8* p = mBytes + mAt;
    mAt += 4;
    const UInt32 u =
        mLittle ? UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24
                : UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
    return SInt32(u);
  }
  // A length-prefixed block; the length is checked against the bytes left before anything is
  // allocated.
  const UInt8* Block(SInt32 length, const char* field) {
    if (length < 0 || size_t(length) > Left())
      ThrowLException(eofErr, "brush list: {} length {}, {} bytes left", field, length, Left());
    const UInt8* p = mBytes + mAt;
    mAt += size_t(length);
    return p;
  }

 private:
  void Need(size_t n, const char* field) {
    if (Left() < n)
      ThrowLException(eofErr, "brush list: {} cut off, {} of 4 bytes there", field, Left());
  }

  const UInt8* mBytes;
  size_t mSize;
  size_t mAt = 0;
  bool mLittle = false;
};

}  // namespace

void EncodeBrushRecordImage(const BrushRecord& record, UInt8* out) {
  std::memset(out, 0, kBrushRecordImageSize);
  ForEachField(record, [&](size_t at, auto v) { PutLE16(out + at, UInt16(v)); });
  out[12] = record.style;
  PutLE16(out + 36, UInt16(record.customB.v));
  PutLE16(out + 38, UInt16(record.customB.h));
}

BrushRecord DecodeBrushRecordImage(const UInt8* image) {
  BrushRecord r;
  ForEachField(r, [&](size_t at, auto& v) {
    v = std::remove_reference_t<decltype(v)>(GetLE16(image + at));
  });
  r.style = image[12];
  r.customB.v = SInt16(GetLE16(image + 36));
  r.customB.h = SInt16(GetLE16(image + 38));
  return r;
}

BrushRecord DecodeBrshResource(const UInt8* bytes, size_t size) {
  if (size < kBrshResourceSize)
    ThrowLException(eofErr, "brush resource: {} bytes, {} needed", size, kBrshResourceSize);
  BrushRecord r;
  ForEachField(r, [&](size_t at, auto& v) {
    v = std::remove_reference_t<decltype(v)>(GetBE16(bytes + at));
  });
  r.style = bytes[12];
  r.customB = Point{0, 0};
  return r;
}

std::vector<UInt8> WriteBrushList(const std::vector<StoredBrush>& brushes) {
  std::vector<UInt8> out;
  PutBE32(out, kBrushListVersion);
  PutBE32(out, SInt32(brushes.size()));
  for (const StoredBrush& b : brushes) {
    PutBE32(out, SInt32(b.picture.size()));
    out.insert(out.end(), b.picture.begin(), b.picture.end());
    PutBE32(out, SInt32(kBrushRecordImageSize));
    UInt8 image[kBrushRecordImageSize];
    EncodeBrushRecordImage(b.record, image);
    out.insert(out.end(), image, image + kBrushRecordImageSize);
  }
  return out;
}

SInt16 ReadBrushList(const UInt8* bytes, size_t size,
                     const std::function<void(StoredBrush&&)>& sink) {
  ListReader in(bytes, size);
  const SInt32 version = in.Int32("version");
  if (version == 0x01000000) {
    in.SetLittleEndian();
  } else if (UInt32(version) > UInt32(kBrushListVersion)) {
    return paramErr;
  }
  const SInt32 count = in.Int32("brush count");
  // The smallest brush is two lengths and a record image.
  constexpr size_t kLeastBrush = 8 + kBrushRecordImageSize;
  if (count > 0 && size_t(count) > in.Left() / kLeastBrush)
    ThrowLException(eofErr, "brush list: brush count {}, the {} bytes left hold at most {}", count,
                    in.Left(), in.Left() / kLeastBrush);
  if (count > kMaxBrushListCount)
    ThrowLException(eofErr, "brush list: brush count {}, at most {} allowed", count,
                    kMaxBrushListCount);
  for (SInt32 i = 0; i < count; ++i) {
    StoredBrush b;
    const SInt32 pictureLength = in.Int32("picture length");
    const UInt8* picture = in.Block(pictureLength, "picture");
    b.picture.assign(picture, picture + pictureLength);
    const SInt32 recordLength = in.Int32("record length");
    if (recordLength != SInt32(kBrushRecordImageSize))
      ThrowLException(eofErr, "brush list: record length {}, {} expected", recordLength,
                      kBrushRecordImageSize);
    b.record = DecodeBrushRecordImage(in.Block(recordLength, "record"));
    sink(std::move(b));
  }
  return noErr;
}
