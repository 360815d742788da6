// The vector rows of the two user modes whose rule is a frame of its own (PixelRule): Dissolve and
// Alpha Add, one template over the lane types of pixel/common/Lanes.h each, so their SSE2, AVX2
// and AVX-512 rows come from the same text. Each does whole registers and returns the pixels done;
// the caller's narrower rows and the scalar rule finish the row.
//
// Everything here has internal linkage (see Lanes.h).
#pragma once

#include <cstdint>

#include "pixel/common/Lanes.h"
#include "pixel/xfer/BasicModes.h"
#include "pixel/xfer/StencilModes.h"
#include "pixel/xfer/XferWideRows.h"

namespace xfer {
namespace wide {
namespace {

using pixel::lanes::LaneMaskV;

// Alpha Add: colours weighted by m = Mul255(sA', k) and by the destination alpha, added and
// clamped; the stored alphas added and clamped. m = 255 takes the source with alpha 255, m = 0
// keeps the destination, so a register of either needs no widening.
template <class V, class Src, class Dst>
int32_t AlphaAddRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  using R = Reg<V>;
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  const Ops<V> o;
  const R lowBytes = V::Set32(0xFF), k = V::Set16(p.k), c255 = V::Set16(255);
  const R alphaBytes = V::Set32(0xFFu << (8 * Dst::kA));
  const R alphaLanes = LaneMaskV<V, Dst::kA>();
  int32_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    const R sw = V::Load(s + 4 * x);
    const R sA = AlphaBytes<V, Src::kA>(sw, lowBytes);
    const R m = o.Mul(p.invert ? o.InvLanes(sA) : sA, k);  // one per 32-bit lane
    if (V::Equal(m, V::Zero())) continue;
    const R sd = kSwap ? V::ReverseBytes(sw) : sw;  // the source in the destination's order
    const R whole = V::Or(sd, alphaBytes);
    if (V::Equal(m, o.c255x32)) {
      V::Store(d + 4 * x, whole);
      continue;
    }
    const R dw = V::Load(d + 4 * x);
    R m0, m1, dA0, dA1;
    V::SpreadLow(m, m0, m1);
    V::template SpreadByte<Dst::kA>(dw, dA0, dA1);
    const R s0 = V::Lo8(sd), s1 = V::Hi8(sd), d0 = V::Lo8(dw), d1 = V::Hi8(dw);
    const R r0 = V::Min16(V::Add16(V::Select(alphaLanes, s0, o.Mul(s0, m0)),
                                   V::Select(alphaLanes, d0, o.Mul(d0, dA0))),
                          c255);
    const R r1 = V::Min16(V::Add16(V::Select(alphaLanes, s1, o.Mul(s1, m1)),
                                   V::Select(alphaLanes, d1, o.Mul(d1, dA1))),
                          c255);
    const R sum = V::PackBytes(r0, r1);
    V::Store(d + 4 * x, V::SelectZero32(m, dw, V::Select(V::Eq32(m, o.c255x32), whole, sum)));
  }
  return x;
}

// Dissolve: the generator's draws of a register's pixels at once, lane j holding the state j + 1
// steps on, every lane stepped by kPixels draws a register (state x A^n + C (A^(n-1) + ... + 1),
// the same wrap-around). The draw v gives r = v x 255 / 32768 truncated, exact in double as the
// rule works it (v 255 < 2^23), so (v 255) >> 15 here. The state left for the rows after is the
// one the scalar rule would leave.
template <class V, class Src, class Dst>
int32_t DissolveRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  using R = Reg<V>;
  constexpr int kN = V::kPixels;
  constexpr uint32_t kA = 214013u, kC = 2531011u;
  if (width < kN) return 0;
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  uint32_t& state = *p.random;
  uint32_t lanes[kN];
  uint32_t stepA = 1, stepC = 0;
  for (int j = 0; j < kN; ++j) {
    stepA *= kA;
    stepC = stepC * kA + kC;
    lanes[j] = state * stepA + stepC;
  }
  const Ops<V> o;
  R states = V::Load(reinterpret_cast<const uint8_t*>(lanes));
  const R multiplier = V::Set32(stepA), increment = V::Set32(stepC);
  const R lowBytes = V::Set32(0xFF), k = V::Set16(p.k), drawBits = V::Set32(32767);
  const R colourBytes = V::Set32(~(0xFFu << (8 * Dst::kA)));
  int32_t x = 0;
  for (; x + kN <= width; x += kN) {
    const R v = V::And(V::template Srl32<16>(states), drawBits);
    const R r = V::template Srl32<15>(V::Sub32(V::template Sll32<8>(v), v));
    states = V::Add32(V::MulLo32(states, multiplier), increment);
    state = state * stepA + stepC;
    const R sw = V::Load(s + 4 * x);
    const R sA = AlphaBytes<V, Src::kA>(sw, lowBytes);
    const R a = o.Mul(p.invert ? o.InvLanes(sA) : sA, k);
    const R fire = V::Gt32(a, r);
    if (V::Equal(fire, V::Zero())) continue;
    const R dw = V::Load(d + 4 * x);
    const R dA = AlphaBytes<V, Dst::kA>(dw, lowBytes);
    const R alpha = V::Add32(sA, o.Mul(dA, o.InvLanes(sA)));
    const R sd = kSwap ? V::ReverseBytes(sw) : sw;
    const R fired = V::Or(V::And(sd, colourBytes), V::template Sll32<8 * Dst::kA>(alpha));
    V::Store(d + 4 * x, V::Select(fire, fired, dw));
  }
  return x;
}

}  // namespace
}  // namespace wide
}  // namespace xfer
