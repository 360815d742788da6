// Helpers for engine tests that run through real ports: copies of a port's rows, random fills,
// paging a port out on demand, and new offscreen ports at a place in the plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "graphics/GraphicPort.h"
#include "graphics/StLockPxls.h"

namespace port_test {

// One port's pixel rows, padding included, as its lock shows them.
struct PortBytes {
  std::vector<uint8_t> bytes;
  int32_t rowBytes = 0;
};

inline PortBytes Snapshot(const GrPortPtr& p) {
  StLockPxls lock(p, kLockRead, kLockWait);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(lock.GetBaseAddr());
  PortBytes out;
  out.rowBytes = p->GetRowBytes();
  out.bytes.assign(base, base + size_t(out.rowBytes) * size_t(p->GetHeight()));
  return out;
}

inline void FillRandom(const GrPortPtr& p, uint32_t seed) {
  std::mt19937 gen(seed);
  StLockPxls lock(p, kLockWrite, kLockWait);
  uint8_t* base = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
  const size_t n = size_t(p->GetRowBytes()) * size_t(p->GetHeight());
  for (size_t i = 0; i < n; ++i) base[i] = uint8_t(gen());
}

// Pushes a port's pixels to the page file; false for ports too small to page out.
inline bool PageOutNow(const GrPortPtr& p) {
  WorldRecord* record = p->PageOut();
  if (record == nullptr) return false;
  record->Dispose();
  delete record;
  return true;
}

inline GrPortPtr NewPortAt(Rect bounds, PixelFormat format) {
  GrPortPtr p;
  GraphicPort::NewOffscreen(p, bounds, format, 0, 1);
  return p;
}

}  // namespace port_test
