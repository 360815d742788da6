// The particle system of "Cinder Veil", simulated afresh at every render: the animatable
// parameters are sampled at every frame step of the last lifetime's worth of time, particles are
// born at the rate "Birth Rate" prescribes, and each one draws its random choices from a
// generator seeded by its birth time, so the same particle looks and moves the same way in every
// frame and frames can be rendered in any order.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/NoiseShapeRows.h"

#include <cstdint>

namespace cinderveil {

// The parameter indices the simulation samples.
enum Param : int32_t {
  kProducer = 7,
  kGravity,
  kSpread,
  kProducerWidth,
  kDirection,
  kVelocity,
  kVelocityVariation,
  kBirthRate,
  kLifetime,
  kBirthRadius,
  kBirthRadiusVariation,
  kDeathRadius,
  kDeathRadiusVariation,
  kRadiusAgeBias,
  kAirResistance,
  kBrownian,
  kMapColorBlend = 27,
  kRimFeather,
  kExtraTransparency,
  kFadeIn,
  kFadeOut,
  kBirthAspect = 34,
  kDeathAspect,
  kNoiseFirst
};
using Shape = aelib::NoiseShapeRows<kNoiseFirst>;
enum : int32_t {
  kMutationRate = Shape::kEnd,
  kVelocityStretching,
  kRotation,
  kInfluencer = 47,
  kInfluence,
  kSpiralDecay,
};

struct Particle {
  float x, y, z;
  float px, py, pz;  // at the start of the last simulated step
  float radius;
  int32_t identity;  // the particle's first random number
  float age;         // a fraction of the lifetime
  float rimFeather, extraTransparency, fadeIn, fadeOut;
  float detail, noiseScale, bias, gain, blackClip, whiteClip;
  float mapColourBlend, birthAspect, deathAspect, velocityStretching;
  uint8_t rotation;
  float mutation;
};

struct SimulationInput {
  double v;           // the render's downsampling factor
  double lifetime;    // seconds
  int32_t influence;  // 1 to 5
  bool slow;          // "Slow Time 10x *"
  double offset;      // "Time Offset *", seconds
  int32_t W, H;       // the output's size
};

struct Particles {
  PF_Handle handle = nullptr;  // the caller's, disposed after drawing; null with no particles
  int32_t count = 0;
  int32_t sprite = 0;  // an odd size that holds the largest particle
};

// Checks the parameters out through the host at every step; a host error is thrown after the
// step records are released.
Particles SimulateParticles(const SimulationInput& in);

}  // namespace cinderveil
