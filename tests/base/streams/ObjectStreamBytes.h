// Object-stream bytes for the tests that write project files field by field: big-endian fields in
// the order they are appended, an object's frame ('ohbg' .. 'endo') round its fields, and the
// time range record.
#pragma once

#include <cstring>
#include <string>

#include "platform/toolbox/MacTypes.h"

struct Bytes {
  std::string b;
  Bytes& u8(unsigned v) {
    b += char(v & 0xFF);
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v >> 8).u8(v); }
  Bytes& u32(UInt32 v) { return u16(v >> 16).u16(v & 0xFFFF); }
  Bytes& f32(float f) {
    UInt32 v;
    std::memcpy(&v, &f, 4);
    return u32(v);
  }
  Bytes& f64(double d) {
    UInt64 v;
    std::memcpy(&v, &d, 8);
    return u32(UInt32(v >> 32)).u32(UInt32(v));
  }
  Bytes& tag(const char* t) {
    b.append(t, 4);
    return *this;
  }
  Bytes& str(const std::string& s) {
    u32(UInt32(s.size()));
    b += s;
    return *this;
  }
  Bytes& pstr(const std::string& s) {
    u8(unsigned(s.size()));
    b += s;
    return *this;
  }
  Bytes& rect(int top, int left, int bottom, int right) {
    return u16(top).u16(left).u16(bottom).u16(right);
  }
  Bytes& add(const Bytes& o) {
    b += o.b;
    return *this;
  }
};

inline Bytes Frame(const char* tag, UInt32 version, const Bytes& fields) {
  Bytes body;
  body.tag("begn").u32(version).add(fields).tag("endo");
  Bytes out;
  out.tag("ohbg").u32(0).tag(tag).u32(UInt32(body.b.size())).tag("ohen").add(body);
  return out;
}

inline Bytes TimeRange(int low, int high) {
  return Frame("TimR", 2, Bytes().u8(0).u32(low).u32(high));
}
