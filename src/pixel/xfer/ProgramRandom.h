// The program's own pseudo-random generator: the classic 32-bit linear congruence
// (state = state x 214013 + 2531011, draw = bits 16 to 30), one state per thread, starting at 1.
// It stands in for the C library's rand() so that Dissolve scatters the same pixels on every build;
// a caller that needs a repeatable scatter seeds it just before the call.
#pragma once

#include <cstdint>

void SeedProgramRandom(uint32_t seed);

// The next draw, 0 to 32767.
int32_t ProgramRandom();

// The calling thread's state, for loops that draw once per pixel without a call each time.
uint32_t& ProgramRandomState();

inline int32_t NextProgramRandom(uint32_t& state) {
  state = state * 214013u + 2531011u;  // unsigned: the wrap-around is the rule
  return int32_t((state >> 16) & 32767u);
}
