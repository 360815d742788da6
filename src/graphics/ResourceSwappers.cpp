#include "graphics/ResourceSwappers.h"

#include <array>
#include <cstring>

#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// One numeric field of a record: its byte offset and width. Records are packed to 2-byte
// boundaries, so 32-bit fields may start at offsets such as 10 or 250.
struct Field {
  UInt16 offset;
  UInt8 bytes;
};

constexpr Field F16(UInt16 offset) { return {offset, 2}; }
constexpr Field F32(UInt16 offset) { return {offset, 4}; }

constexpr Field kWRpf[] = {F32(0), F32(4), F32(8), F32(12), F32(16), F32(20), F32(24)};
constexpr Field kThreeLongs[] = {F32(0), F32(4), F32(8)};  // 'BTpf', 'PTpf', 'ETpf'
constexpr Field kRSpf[] = {F32(0), F32(4)};
// The first six bytes are one-byte flags.
constexpr Field kGPpf[] = {F16(6), F16(8), F32(10), F16(14), F16(16), F16(18), F16(20), F32(22)};
// Bytes 12-13 and 24-31 are filled by the brush code at run time and stay as they are.
constexpr Field kBrsh[] = {F16(0),  F16(2),  F16(4),  F16(6),  F16(8),  F16(10), F16(14),
                           F16(16), F16(18), F16(20), F16(22), F16(32), F16(34)};
constexpr Field kGTpf[] = {F16(0), F16(2), F16(4), F16(6), F16(8), F16(10), F32(12)};
constexpr Field kOneLong[] = {F32(0)};  // 'TrPr' (a float), 'HCpf'

constexpr UInt16 kOPpfTail[] = {250, 254, 262, 268, 272, 276, 280, 288, 292, 296, 300,
                                306, 310, 318, 322, 326, 330, 334, 340, 344, 352, 356,
                                360, 364, 368, 372, 380, 396, 400, 404, 408, 412, 428,
                                432, 436, 440, 446, 452, 456, 464, 468, 478};

// The tool-options record: a long at 0, three runs of twenty longs from 8 (8 to 244), then the
// scattered longs of the tail.
constexpr size_t kOPpfCount = 1 + 60 + sizeof kOPpfTail / sizeof kOPpfTail[0];
constexpr std::array<Field, kOPpfCount> MakeOPpf() {
  std::array<Field, kOPpfCount> fields{};
  size_t n = 0;
  fields[n++] = F32(0);
  for (UInt16 offset = 8; offset <= 244; offset += 4) fields[n++] = F32(offset);
  for (UInt16 offset : kOPpfTail) fields[n++] = F32(offset);
  return fields;
}
constexpr std::array<Field, kOPpfCount> kOPpf = MakeOPpf();
static_assert(kOPpf[60].offset == 244 && kOPpf[61].offset == 250, "OPpf runs end at 244");

enum class Shape {
  Fields,  // a fixed list of fields
  Counted  // a 16-bit count, then that many 32-bit values
};

struct Layout {
  ResType type;
  Shape shape;
  const Field* fields;
  size_t count;
};

template <size_t N>
constexpr Layout FieldsOf(ResType type, const Field (&fields)[N]) {
  return {type, Shape::Fields, fields, N};
}

constexpr Layout kLayouts[kResourceSwapperCount] = {
    {'Mcmd', Shape::Counted, nullptr, 0},
    {'RidL', Shape::Counted, nullptr, 0},
    {'DSpf', Shape::Fields, nullptr, 0},
    FieldsOf('WRpf', kWRpf),
    FieldsOf('BTpf', kThreeLongs),
    FieldsOf('PTpf', kThreeLongs),
    FieldsOf('ETpf', kThreeLongs),
    FieldsOf('RSpf', kRSpf),
    FieldsOf('GPpf', kGPpf),
    FieldsOf('Brsh', kBrsh),
    {'OPpf', Shape::Fields, kOPpf.data(), kOPpf.size()},
    FieldsOf('GTpf', kGTpf),
    FieldsOf('TrPr', kOneLong),
    FieldsOf('HCpf', kOneLong),
};

void SwapField(char* record, Size size, size_t offset, size_t bytes) {
  // A record shorter than its layout keeps the bytes it has: only fields that fit are reversed,
  // so a truncated resource can never make the filter write past its block.
  if (offset + bytes > size_t(size)) return;
  if (bytes == 2)
    Swap16At(record + offset);
  else
    Swap32At(record + offset);
}

OSErr ApplyLayout(const Layout& layout, Handle h) {
  if (h == nullptr || *h == nullptr) return noErr;
  Size size = GetHandleSize(h);
  if (size <= 0) return noErr;
  char* record = *h;
  if (layout.shape == Shape::Counted) {
    if (size < 2) return noErr;
    // The count is reversed first and then read, so it is native in either direction.
    Swap16At(record);
    SInt16 count;
    std::memcpy(&count, record, 2);
    for (SInt32 i = 0; i < count; ++i) SwapField(record, size, 2 + size_t(i) * 4, 4);
    return noErr;
  }
  for (size_t i = 0; i < layout.count; ++i) {
    SwapField(record, size, layout.fields[i].offset, layout.fields[i].bytes);
  }
  return noErr;
}

template <size_t I>
OSErr Filter(Handle h) {
  return ApplyLayout(kLayouts[I], h);
}

}  // namespace

const ResourceSwapperEntry kResourceSwappers[kResourceSwapperCount] = {
    {kLayouts[0].type, Filter<0>},   {kLayouts[1].type, Filter<1>},
    {kLayouts[2].type, Filter<2>},   {kLayouts[3].type, Filter<3>},
    {kLayouts[4].type, Filter<4>},   {kLayouts[5].type, Filter<5>},
    {kLayouts[6].type, Filter<6>},   {kLayouts[7].type, Filter<7>},
    {kLayouts[8].type, Filter<8>},   {kLayouts[9].type, Filter<9>},
    {kLayouts[10].type, Filter<10>}, {kLayouts[11].type, Filter<11>},
    {kLayouts[12].type, Filter<12>}, {kLayouts[13].type, Filter<13>},
};

void RegisterResourceSwappers() {
  for (const ResourceSwapperEntry& entry : kResourceSwappers) {
    RegisterResourceSwapper(entry.type, entry.swapper);
  }
}
