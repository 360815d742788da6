// MT19937 with the framework's seeding: the seed forced odd, each next word the previous times
// 69069. Seed 0 takes the tick count.
#pragma once

#include <cstdint>

namespace aelib {

class MersenneTwister {
 public:
  void Seed(uint32_t seed);
  uint32_t Next();

 private:
  void Regenerate();

  uint32_t mState[624] = {};
  int32_t mPosition = 0;
  int32_t mLeft = 0;
};

}  // namespace aelib
