/*
 * Builds the current frame's particles by replaying the steps of a window no longer than one
 * lifetime, keeping nothing between renders. SimulateParticles sizes the window, has FillRecord
 * sample a record per step, estimates the births to size the output, then walks the steps and
 * calls Spawn for each birth. Spawn reseeds the shared generator and carries its particle to the
 * window's end before the next is born. The order of the random draws and the slot numbers are
 * therefore part of the result.
 */
#include "plugins/fx/Cinderveil/ParticleSimulation.h"

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/MersenneTwister.h"
#include "plugins/AELib/Shaping.h"
#include "plugins/AELib/SmartPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cinderveil {

using namespace aelib;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The 34 parameters plus a second coordinate for each of the two points. Simulation reads slots by
// bare number, so a parameter inserted in the list shifts those after it: kProducer fills 6 and 7,
// which puts kGravity at 8.
constexpr int32_t kSlots = 36;
constexpr int64_t kStepsPerAbortPoll = 1 << 16;

// The 34 sampled parameters in the order of the step record's slots (the two points fill two
// slots each).
constexpr int32_t kSampled[] = {kBirthRate,
                                kVelocity,
                                kVelocityVariation,
                                kSpread,
                                kDirection,
                                kProducerWidth,
                                kProducer,
                                kGravity,
                                kAirResistance,
                                kBrownian,
                                kRimFeather,
                                kExtraTransparency,
                                kFadeIn,
                                kFadeOut,
                                kBirthRadius,
                                kBirthRadiusVariation,
                                kDeathRadius,
                                kDeathRadiusVariation,
                                kRadiusAgeBias,
                                kMapColorBlend,
                                kInfluencer,
                                kInfluence,
                                kSpiralDecay,
                                Shape::kDetail,
                                Shape::kScale,
                                Shape::kBias,
                                Shape::kGain,
                                Shape::kBlackClip,
                                Shape::kWhiteClip,
                                kBirthAspect,
                                kDeathAspect,
                                kVelocityStretching,
                                kRotation,
                                kMutationRate};
static_assert(sizeof kSampled / sizeof kSampled[0] == 34, "34 sampled parameters");

// Converts 16.16 fixed point: 98304 gives 1.5.
double Fixed(PF_Fixed v) { return v / 65536.0; }

// One step's values, converted as the record's slots hold them.
void FillRecord(double* r, int32_t time, const SimulationInput& in) {
  PF_InData* d = InData();
  int32_t slot = 0;
  for (int32_t index : kSampled) {
    PF_ParamDef def{};
    ThrowIf(d->inter.checkout_param(d->effect_ref, index, time, d->local_time_step, d->time_scale,
                                    &def));
    double a = 0, b = 0;
    switch (index) {
      case kProducer:
      case kInfluencer:
        a = Fixed(def.u.td.x_value) * in.W;
        b = Fixed(def.u.td.y_value) * in.H;
        break;
      case kProducerWidth:
        a = def.u.sd.value * in.v;
        break;
      case kDirection:
        a = Fixed(def.u.ad.value);
        break;
      case kRotation:
        a = def.u.bd.value != 0 ? 1 : 0;
        break;
      default:
        a = Fixed(def.u.fd.value);
        break;
    }
    // What is needed of def is already in a and b, as it is not read after being handed back.
    ThrowIf(d->inter.checkin_param(d->effect_ref, &def));
    switch (index) {
      case kVelocity:
      case kGravity:
        // Lengths carry in.v to follow the render's size: a velocity of 1 is 100 pixels a second
        // at in.v 1 and 50 at 0.5.
        a *= in.v * 100;
        break;
      case kSpread:
        a /= 360;
        break;
      case kAirResistance:
        a *= 0.1;
        break;
      case kBrownian:
        a *= in.v * 5;
        break;
      case kBirthRadius:
      case kDeathRadius:
        a *= in.v;
        break;
      case Shape::kScale:
        // Close to (2^(10a) - 1) / 1024 before the division by in.v: 0 gives 0, 0.5 about 31/1024
        // and 1 about 1023/1024.
        a = (std::exp(6.93147181 * a) - 1) * 0.0009765625 / in.v;
        break;
      case Shape::kBlackClip:
        if (a > 0.95) a = 0.95;
        break;
      case Shape::kWhiteClip:
        if (a < 0.05) a = 0.05;
        break;
      default:
        break;
    }
    r[slot++] = a;
    if (index == kProducer || index == kInfluencer) r[slot++] = b;
  }
}

struct Simulation {
  const SimulationInput& in;
  const double* records;  // N + 1 of kSlots
  int32_t N;
  double dt;
  Particle* out;
  int32_t capacity;
  int32_t n = 0;
  double maxR = 0;
  MersenneTwister mt;

  const double* Record(int32_t k) const { return records + size_t(k) * kSlots; }
  uint32_t Draw() { return mt.Next(); }
  // Ranges over [0, 2), so U() - 1 is a signed choice in [-1, 1).
  double U() { return Draw() / 2147483648.0; }

  // Births a particle in step i, tau seconds before that step ends at ts. The caller must have
  // checked n against capacity, as nothing here does.
  void Spawn(int32_t i, double ts, double tau) {
    const double* R = Record(i + 1);
    // The seed comes from the birth time in microseconds, not from the frame being rendered: a
    // birth at 0.5 s gives 500000 before the XOR.
    mt.Seed(uint32_t(int32_t((ts - tau) * 1000000 + 0.5)) ^ 0xaf04b5f2u);
    Particle p{};
    p.identity = int32_t(Draw());
    const double delta = R[4] * kPi / 180;
    const double theta = Draw() * 2 * kPi / 4294967296.0;
    // At direction 0, 1 - u is the cosine of the angle off the beam (0, -1, 0) and q its sine. A
    // spread of 180 makes R[3] 0.5, so u stays below 1 and the angle below 90 degrees.
    const double u = U() * R[3];
    const double q = std::sqrt(u) * std::sqrt(2 - u);
    const double sd = std::sin(delta), cd = std::cos(delta);
    const double st = std::sin(theta), ct = std::cos(theta);
    double vx = q * st * cd + (1 - u * st * st) * sd;
    double vy = -(1 - u) * cd + q * st * sd;
    double vz = q * ct * cd - u * st * ct * sd;
    // A variation of 0.3 scales the speed by 0.7 to 1.3. At 0.01 or less no number is drawn, which
    // shifts the draws that follow.
    if (R[2] > 0.01) {
      const double k = 1 + R[2] * (U() - 1);
      vx *= k, vy *= k, vz *= k;
    }
    vx *= R[1], vy *= R[1], vz *= R[1];
    const int32_t r = N - 1 - i;
    const double L = in.lifetime;
    // Time since birth over the lifetime: with N 50, i 39, dt 0.04, tau 0.01 and L 2, r is 10 and
    // the age 0.41 / 2 = 0.205.
    const double age = L > 0.01 ? (r * dt + tau) / L : 0;
    // Makes growth and shrinkage mirror each other and keeps the factor positive: g of 1 doubles
    // the radius, g of -1 halves it.
    auto factor = [](double g) { return g > 0 ? 1 + g : 1 / (1 - g); };
    const double fb = factor((U() - 1) * R[16] * 4);
    const double fd = factor((U() - 1) * R[18] * 4);
    const double rb = fb * R[15], rd = fd * R[17];
    const double radius = rb + (rd - rb) * BiasSchlick(age, R[19]);
    maxR = std::max(maxR, radius);
    p.radius = float(radius);
    p.age = float(age);
    p.rimFeather = float(R[11]);
    p.extraTransparency = float(R[12]);
    // The fades become fractions of the lifetime, the unit of age. A zero lifetime cannot get
    // here, since it leaves no whole step to simulate.
    p.fadeIn = float(R[13] / L);
    p.fadeOut = float(R[14] / L);
    p.detail = float(R[25]);
    p.noiseScale = float(R[26]);
    p.bias = float(R[27]);
    p.gain = float(R[28]);
    p.blackClip = float(R[29]);
    p.whiteClip = float(R[30]);
    p.mapColourBlend = float(R[20]);
    p.birthAspect = float(R[31]);
    p.deathAspect = float(R[32]);
    p.velocityStretching = float(R[33]);
    p.rotation = R[34] != 0 ? 1 : 0;
    p.mutation = float(L * R[35]);

    // Across the beam on the producer, a segment of 2 wp centred on the producer point.
    const double f = double(std::llabs(int64_t(p.identity)) % 10000) * 0.0001;
    // f comes from the identity, so no extra number is drawn. The offset runs along (cd, sd), at
    // right angles to the beam's (sd, -cd); identity 2500 gives f 0.25, half of R[5] from the
    // centre.
    double x = R[6] + R[5] * cd * (1 - 2 * f), y = R[7] + R[5] * sd * (1 - 2 * f), z = 0;
    double px = x, py = y, pz = z;
    double phi = 0.2 * R[24];
    double sphi = std::fabs(phi) > 0.01 ? std::sin(phi * kPi / 2) : 0;
    double cphi = std::cos(phi * kPi / 2);
    const double v2 = in.v * in.v;
    // The birth step lasts only tau and the later ones dt, each under the record of its own end.
    for (int32_t j = i; j < N; ++j) {
      const double* S = Record(j + 1);
      const double h = j == i ? tau : dt;
      // Saved before the influencer can shift the position, so the stored pair spans everything
      // the last step did.
      px = x, py = y, pz = z;
      const double I = S[23];
      if ((I > 0.01 || I < -0.01) && in.influence >= 1 && in.influence <= 5) {
        const double dx = S[21] - x, dy = S[22] - y, dz = -z;
        // The sine and cosine are recomputed only when the sampled decay changes. A decay of 5
        // makes phi 1, a quarter turn, which leaves a straight pull; 0 leaves pure circling.
        if (0.2 * S[24] != phi) {
          phi = 0.2 * S[24];
          sphi = std::sin(phi * kPi / 2);
          cphi = std::cos(phi * kPi / 2);
        }
        // Kind 1 changes the velocity; the others move the position directly, 2 and 3 in the x-z
        // plane, 4 and 5 in x-y. The offsets dx, dy and dz were taken beforehand, so the second
        // coordinate's update does not see the first one's.
        switch (in.influence) {
          case 1: {
            const double K = 10000 * I;
            // The floor of 1 keeps the division from blowing up near the influencer. Beyond in.v
            // pixels the pull falls off as one over the distance.
            const double g = std::max(1.0, (dx * dx + dy * dy + dz * dz) / v2);
            vx += dx * K * h / g, vy += dy * K * h / g, vz += dz * K * h / g;
            break;
          }
          case 2: {
            const double K = 5 * I;
            x += (dx * sphi - dz * cphi) * K * h;
            z += (dz * sphi + dx * cphi) * K * h;
            break;
          }
          case 3: {
            const double K = 5000 * I;
            const double g = std::max(1.0, (dz * dz + dx * dx) / v2);
            x += (dx * sphi - dz * cphi) * K * h / g;
            z += (dz * sphi + dx * cphi) * K * h / g;
            break;
          }
          case 4: {
            const double K = 5 * I;
            x += (dx * sphi - dy * cphi) * K * h;
            y += (dy * sphi + dx * cphi) * K * h;
            break;
          }
          default: {
            const double K = 5000 * I;
            const double g = std::max(1.0, (dx * dx + dy * dy) / v2);
            x += (dx * sphi - dy * cphi) * K * h / g;
            y += (dy * sphi + dx * cphi) * K * h / g;
            break;
          }
        }
      }
      vy += S[8] * h;
      const double A = S[9];
      if (A >= 0.001) {
        // With A 0.1 and h 0.04, D is 0.12 and a speed of 10 becomes 8.8 - 0.0012. A result of the
        // opposite sign is set to 0, so strong drag stops a component instead of reversing it.
        const double D = A * h * 30, e = 1 - D, c = D * 0.01;
        for (double* w : {&vx, &vy, &vz}) {
          const double old = *w;
          double nv = e * old - c;
          if (old * nv < 0) nv = 0;
          *w = nv;
        }
      }
      const double Bm = S[10];
      if (Bm >= 0.001) {
        // The kick is per step, not scaled by h, and takes three draws each time.
        vx += (U() - 1) * Bm;
        vy += (U() - 1) * Bm;
        vz += (U() - 1) * Bm;
      }
      // Moving last lets this step's gravity, drag and kicks count at once.
      x += vx * h, y += vy * h, z += vz * h;
    }
    p.x = float(x), p.y = float(y), p.z = float(z);
    p.px = float(px), p.py = float(py), p.pz = float(pz);
    out[n++] = p;
  }
};

}  // namespace

Particles SimulateParticles(const SimulationInput& in) {
  PF_InData* d = InData();
  Particles result;
  const double ts = double(d->time_scale) * (in.slow ? 10 : 1);
  const int32_t step = std::abs(d->local_time_step);
  if (step == 0 || ts <= 0) return result;
  const int32_t F = d->current_time / step;
  const double dt = step / ts;
  // The offset only lengthens the window; the sampled frames still end at F, so the window may
  // begin before time zero.
  const double T = d->current_time / ts + in.offset * (in.slow ? 0.1 : 1);
  if (T < 0) return result;
  const double w = std::min(T, in.lifetime);
  // Whole steps only: at 25 frames a second, a lifetime of 2 and T of 4 give 50 steps, and records
  // for frames F - 50 to F.
  const int32_t N = int32_t(w / dt);
  if (N < 1) return result;

  // A particle born at step i is stepped N - i times: the abort is asked every so many steps,
  // as a long lifetime at a high rate runs to minutes.
  AbortPoll poll(kStepsPerAbortPoll);
  SmartPtr records(PF_HandleSize(N + 1) * kSlots * sizeof(double));
  double* R = static_cast<double*>(records.Get());
  for (int32_t k = 0; k <= N; ++k) {
    FillRecord(R + size_t(k) * kSlots, (F - N + k) * d->local_time_step, in);
    poll.Done(kSlots);
  }
  double B = 0;
  for (int32_t k = 1; k <= N; ++k) B += R[size_t(k) * kSlots];
  // A count past what memory can hold is the out-of-memory it would become, not an overflow.
  const double wanted = B * w / N;
  // Written as a negation so that NaN is refused too.
  if (!(wanted < 1e7)) Throw(kErrOutOfMemory);
  const int32_t estimate = int32_t(wanted);
  if (estimate <= 0) return result;

  // The ten spare places take births beyond the truncated estimate; the loops below stop at
  // capacity in any case.
  PF_Handle h = AllocLockedHandle(PF_HandleSize(estimate + 10) * sizeof(Particle));
  Simulation sim{in, R, N, dt, static_cast<Particle*>(*h), estimate + 10, 0, 0, {}};
  // Starts the count of births at the phase a steady rate would have reached since time zero, so
  // birth times do not slide with the window. With rate 30, dt 0.04 and F - N 3, 3.6 leaves 0.6;
  // the first step makes it 1.8, a birth 0.8 / 30 s before 0.16, which is 4 / 30 s.
  const double p0 = R[kSlots] * (F - N) * dt;
  double a = p0 - std::floor(p0);
  for (int32_t i = 0; i < N && sim.n < sim.capacity; ++i) {
    const double rate = R[size_t(i + 1) * kSlots];
    const double tStep = (F - N + 1 + i) * dt;
    a += dt * rate;
    // Before each step a is below 1, so what remains after a birth over rate is less than dt. A
    // zero rate cannot lift a to 1, so the division never meets it.
    while (a >= 1 && sim.n < sim.capacity) {
      a -= 1;
      sim.Spawn(i, tStep, a / rate);
      poll.Done(N - i);
    }
  }
  result.handle = h;
  result.count = sim.n;
  // A largest radius of 3.2 rounds up to 4 and gives 9: four pixels either side of a centre one.
  result.sprite = int32_t(std::ceil(sim.maxR) + 0.5) * 2 + 1;
  return result;
}

}  // namespace cinderveil
