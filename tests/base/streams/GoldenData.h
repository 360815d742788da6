// The committed golden files of the object-stream format (tests/data/streams, made by
// make_golden.py from the layout alone).
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/classlib/LException.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"

inline std::vector<uint8_t> GoldenBytes(const std::string& name) {
  std::ifstream in(std::string(VISTREL_STREAMS_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline Handle HandleWith(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) BlockMoveData(bytes.data(), *h, Size(bytes.size()));
  return h;
}

inline std::vector<uint8_t> HandleBytes(Handle h) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

inline void PutBE32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  bytes[at] = uint8_t(v >> 24);
  bytes[at + 1] = uint8_t(v >> 16);
  bytes[at + 2] = uint8_t(v >> 8);
  bytes[at + 3] = uint8_t(v);
}

// The LException code a call throws, or 0 when it does not throw one.
template <class F>
SInt32 ErrorCodeOf(F&& f) {
  try {
    f();
  } catch (const LException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

// The code and the words of the LException a call throws; {0, ""} when it throws none.
struct ThrownError {
  SInt32 code = 0;
  std::string why;
};
template <class F>
ThrownError ErrorOf(F&& f) {
  try {
    f();
  } catch (const LException& e) {
    return ThrownError{e.GetErrorCode(), e.what()};
  }
  return ThrownError{};
}
