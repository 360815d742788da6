#include "pixel/xfer/ProgramRandom.h"

uint32_t& ProgramRandomState() {
  static thread_local uint32_t state = 1;
  return state;
}

void SeedProgramRandom(uint32_t seed) { ProgramRandomState() = seed; }

int32_t ProgramRandom() { return NextProgramRandom(ProgramRandomState()); }
