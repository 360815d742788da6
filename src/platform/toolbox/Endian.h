// Big-endian reads and writes of unaligned bytes. Outside bytes are read field by field through
// these, never by copying into a struct.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t ReadBE16(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return uint16_t((b[0] << 8) | b[1]);
}
inline uint32_t ReadBE32(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline uint32_t ReadBE24(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | uint32_t(b[2]);
}
inline uint64_t ReadBE64(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return (uint64_t(ReadBE32(b)) << 32) | ReadBE32(b + 4);
}
inline void WriteBE16(void* p, uint16_t v) {
  uint8_t* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v >> 8);
  b[1] = uint8_t(v);
}
inline void WriteBE32(void* p, uint32_t v) {
  uint8_t* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v >> 24);
  b[1] = uint8_t(v >> 16);
  b[2] = uint8_t(v >> 8);
  b[3] = uint8_t(v);
}
inline void WriteBE24(void* p, uint32_t v) {
  uint8_t* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v >> 16);
  b[1] = uint8_t(v >> 8);
  b[2] = uint8_t(v);
}
inline void WriteBE64(void* p, uint64_t v) {
  WriteBE32(p, uint32_t(v >> 32));
  WriteBE32(static_cast<uint8_t*>(p) + 4, uint32_t(v));
}
inline float ReadBEFloat(const void* p) {
  uint32_t u = ReadBE32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline void WriteBEFloat(void* p, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  WriteBE32(p, u);
}
inline double ReadBEDouble(const void* p) {
  uint64_t u = ReadBE64(p);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
inline void WriteBEDouble(void* p, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  WriteBE64(p, u);
}

// In-place reversal of a field in a record, for the resource byte-order filters.
inline void Swap16At(void* p) {
  uint8_t* b = static_cast<uint8_t*>(p);
  uint8_t t = b[0];
  b[0] = b[1];
  b[1] = t;
}
inline void Swap32At(void* p) {
  uint8_t* b = static_cast<uint8_t*>(p);
  uint8_t t0 = b[0], t1 = b[1];
  b[0] = b[3];
  b[1] = b[2];
  b[2] = t1;
  b[3] = t0;
}

constexpr bool kHostIsLittleEndian = true;  // x86 and x86-64: every build of the program
