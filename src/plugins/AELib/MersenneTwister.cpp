/*
 * Hands out 32-bit random words from a state of 624 words renewed in place; Seed must come before
 * Next, since an all-zero state yields only zeros.
 */
#include "plugins/AELib/MersenneTwister.h"

#include "plugins/AELib/GlobalMgr.h"

namespace aelib {

void MersenneTwister::Seed(uint32_t s) {
  if (s == 0) s = TickCount();
  uint32_t x = s | 1;
  mState[0] = x;
  for (int k = 1; k < 624; ++k) mState[k] = x = x * 69069u;
  // Nothing left makes the first Next regenerate, so the seed words are not handed out themselves.
  mLeft = 0;
  mPosition = 0;
}

void MersenneTwister::Regenerate() {
  for (int k = 0; k < 624; ++k) {
    const uint32_t next = mState[(k + 1) % 624];
    const uint32_t y = (mState[k] & 0x80000000u) | (next & 0x7FFFFFFFu);
    mState[k] = mState[(k + 397) % 624] ^ (y >> 1) ^ ((next & 1u) ? 0x9908B0DFu : 0u);
  }
  // 623, not 624: the call to Next that got here takes the first word itself.
  mLeft = 623;
  mPosition = 0;
}

uint32_t MersenneTwister::Next() {
  if (--mLeft < 0) Regenerate();
  uint32_t y = mState[mPosition++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace aelib
