// The channel routines' vector rows shared between the SSE2 build of ChannelBuffer.cpp and
// ChannelPyramid.cpp and their AVX2 twins in ChannelRowsAvx2.cpp, chosen at run time by cpuid.
// Every row set gives the same bytes; gChannelRowCap limits them for the tests that prove it.
#pragma once

#include <cstdint>

namespace aelib {

enum class ChannelRowSet { kReference, kSse2, kAvx2 };
extern ChannelRowSet gChannelRowCap;

// The widest row set this build and processor run within the cap.
ChannelRowSet ChannelRows();

// One step of the tent down many columns in 16-bit lanes (see TentColumns in ChannelBuffer.cpp):
// the state of each lane in U, D and t, the bytes of rows a, b, c, the quotient into out (none
// while the step is before the first row).
struct NarrowTent {
  int16_t weight;  // A << (16 - S): (b A) >> (i + S) is the high half of b weight, shifted by i
  int32_t i;
  int16_t cap;  // t limited to where the quotient reaches 256
  bool fraction;
  // The quotient (t << T) / N as (t mh + (t ml >> 16)) >> 7 where that is exact for every t up to
  // cap, else from the float reciprocal plus bias.
  bool integer;
  uint16_t mh, ml;
  float inverse, bias;
};

// Lanes done from 0, in steps of 16.
int32_t NarrowTentAvx2(const NarrowTent& k, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                       uint8_t* out, int16_t* U, int16_t* D, int16_t* t, int32_t lanes);

}  // namespace aelib
