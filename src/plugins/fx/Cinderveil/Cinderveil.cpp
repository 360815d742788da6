// "Cinder Veil": a particle system over the layer. The simulation (ParticleSimulation) gives the
// live particles; each is drawn back to front as a soft disc of fractal noise coloured from a
// birth and a death gradient, into a scratch layer composited onto the layer with one of the 21
// transfer modes. At "Better" quality a particle is drawn into a sprite first and placed through a
// matrix (stretched along its motion, turned, motion-blurred by the host when the shutter is open).
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/NoiseRows.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/AELib/Point2D.h"
#include "plugins/AELib/Shaping.h"
#include "plugins/AELib/SmartPtr.h"
#include "plugins/AELib/UIDraw.h"
#include "plugins/HuegradeControl/GradientEffect.h"
#include "plugins/fx/Cinderveil/DiscShade.h"
#include "plugins/fx/Cinderveil/ParticleSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace aelib;
using namespace cinderveil;

// Render loads the two gradients from the sequence data, runs the simulation, sorts pointers to
// its particles by depth and draws them into a scratch world, as points in Draft or through
// ShadeParticles otherwise, then composites that world onto the output. ShadeParticles works noise
// row by row for the columns a disc covers and writes either straight to the scratch world or to a
// sprite that a matrix places. The event handlers edit the same gradients and write them back to
// the sequence data. The gradients are file-level state, so both paths must reload them before
// use.
constexpr const char* kUnit = "Cinderveil";
constexpr PF_HandleSize kSequenceBytes = 8304;

// These are positions in the ParamsSetup list, used to index mParams, not the numbers given there
// as first arguments: kPreserve is 3 but its checkbox carries 50, and the blend slider is at 50
// but carries 49. Adding or moving a control shifts the entries after it, and the explicit values
// must follow.
enum {
  kQuality = 1,
  kCompositeMode,
  kPreserve,
  kSlowTime,
  kTimeOffset,
  kParticleTopic,
  kColorTopic = 23,
  kColorMode,
  kBirthGrade,
  kDeathGrade,
  kCloudTopic = 32,
  kAppearance,
  kFlowTopic = 45,
  kInfluenceType,
  kBlendParam = 50,
  kParamCount
};
// Popup values count from 1, so these enums start there too.
enum { kDraft = 1, kFaster, kBetter };
enum { kBirthToDeath = 1, kDeathToBirth, kAgeBlend, kImageBlend };

// One pair serves all instances of the effect in this module; between calls it holds whatever the
// last call loaded or edited.
HuegradeControl gBirth, gDeath;
// The discs' distance table and its reach (ShadeParticles).
std::vector<double> gDistance;
// -1 means no table yet: any reach of 0 or more is then larger and forces a build.
int32_t gDistanceReach = -1;
// The order in which the gradients are read from and written to the sequence data; changing it
// would swap them in stored data.
HuegradeControl* const gGrades[] = {&gBirth, &gDeath};
bool gLoaded = false;

double Fixed(PF_Fixed v) { return v / 65536.0; }

// Disposes of the particles' handle on every way out of the render.
struct HandleGuard {
  PF_Handle h;
  ~HandleGuard() {
    if (h) Utils()->host_dispose_handle(h);
  }
};
// w is the 16.16 weight of q: p = 100, q = 200 and w = 16384 give 125. It is not clamped here, so
// a w outside 0 to 65536 extrapolates and the cast keeps only the low byte.
uint8_t Mix(uint8_t p, uint8_t q, int64_t w) { return uint8_t((p * (65536 - w) + q * w) / 65536); }
PF_Pixel MixPixel(PF_Pixel p, PF_Pixel q, int64_t w) {
  return PF_Pixel{Mix(p.alpha, q.alpha, w), Mix(p.red, q.red, w), Mix(p.green, q.green, w),
                  Mix(p.blue, q.blue, w)};
}
int32_t Index(double x) { return ColourIndex(x); }

// A particle's colours: those of its pixels of shaped noise value v. In the age blend one colour
// whose alpha v scales; else the colour of Index(v), one of 256, kept in a table.
struct ParticleColours {
  PF_Pixel table[256];
  PF_Pixel aged{};
  bool byAge = false;

  ParticleColours(const Particle& p, int32_t mode, const PF_Pixel* birth, const PF_Pixel* death) {
    switch (mode) {
      case kBirthToDeath:
      case kDeathToBirth: {
        // w is the share of the gradient the particle moves towards; it comes from the age, with
        // mapColourBlend bending how soon the change happens.
        const int64_t w = int32_t(BiasSchlick(p.age, 1 - double(p.mapColourBlend)) * 65536);
        const PF_Pixel* from = mode == kBirthToDeath ? birth : death;
        const PF_Pixel* to = mode == kBirthToDeath ? death : birth;
        if (w >= 0 && w <= 65536) {
          // Mix's sum is then at most 255 x 65536 and not negative: in 32 bits, its quotient a
          // shift (the 32-bit build does 64-bit products by calls).
          const uint32_t a = uint32_t(65536 - w), b = uint32_t(w);
          auto mix = [&](uint8_t x, uint8_t y) { return uint8_t((x * a + y * b) >> 16); };
          for (int32_t i = 0; i < 256; ++i) {
            const PF_Pixel f = from[i], t = to[i];
            table[i] = PF_Pixel{mix(f.alpha, t.alpha), mix(f.red, t.red), mix(f.green, t.green),
                                mix(f.blue, t.blue)};
          }
        } else {
          for (int32_t i = 0; i < 256; ++i) table[i] = MixPixel(from[i], to[i], w);
        }
        break;
      }
      case kAgeBlend: {
        // The gradients are read backwards in age: a particle at age 0.25 takes the entries for
        // 0.75. Its colour is then the same over the whole disc.
        const int32_t i = Index(1 - double(p.age));
        aged = MixPixel(birth[i], death[i], int32_t(double(p.mapColourBlend) * 65536));
        byAge = true;
        break;
      }
      // The image blend draws the noise value itself as grey, with alpha equal to it; Render
      // colours the finished scratch world afterwards.
      default:
        for (int32_t i = 0; i < 256; ++i)
          table[i] = PF_Pixel{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
    }
  }
  PF_Pixel At(double value) const {
    if (!byAge) return table[Index(value)];
    PF_Pixel c = aged;
    c.alpha = uint8_t(ClampedTrunc(c.alpha * value, 0, 255));
    return c;
  }
};

class Cinderveil : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlendParam; }

  void ParamsSetup() override {
    DeclareParams({
        Popup(kQuality, "Quality *", 3, "Draft|Faster|Better").Default(3),
        Popup(kCompositeMode, "Composite Mode *", 21,
              "Replace|Behind|In Front|Dissolve|Add|Multiply|Screen|Overlay|Soft Light|Hard "
              "Light|Darken|Lighten|Difference|Hue|Saturation|Color|Luminosity|Stencil "
              "Alpha|Stencil Luma|Silhouette Alpha|Silhouette Luma"),
        Checkbox(50, "Preserve Transparency *", "Transparency Preserved"),
        Checkbox(3, "Slow Time 10x *", "Time Slowed"),
        FixedSlider(4, "Time Offset *")
            .Range(-10, 10)
            .Valid(-10000, 10000)
            .Precision(1)
            .Collapsed(),
        Topic(5, "Particle Controls"),
        Point(6, "Producer").At(50, 75),
        FixedSlider(7, "Gravity *").Range(-10, 10).Valid(-10000, 10000).Precision(2).Collapsed(),
        FixedSlider(8, "Beam Spread Angle").Range(0, 360).Precision(2).Collapsed(),
        Slider(9, "Producer Width").Range(0, 100).Valid(0, 10000).Collapsed(),
        Angle(10, "Beam Direction").Collapsed(),
        FixedSlider(11, "Velocity")
            .Range(0, 10)
            .Valid(0, 10000)
            .Default(1)
            .Precision(2)
            .Collapsed(),
        Percent(12, "Velocity Variation").Precision(2).Collapsed(),
        FixedSlider(15, "Birth Rate")
            .Range(0, 100)
            .Valid(0, 1000)
            .Default(10)
            .Precision(2)
            .Collapsed(),
        FixedSlider(16, "Lifetime *")
            .Range(0, 100)
            .Valid(0, 10000)
            .Default(10)
            .Precision(2)
            .Collapsed(),
        FixedSlider(17, "Birth Radius")
            .Range(0, 100)
            .Valid(0, 10000)
            .Default(40)
            .Precision(2)
            .Collapsed(),
        Percent(18, "Birth Radius Variation").Collapsed(),
        FixedSlider(19, "Death Radius")
            .Range(0, 100)
            .Valid(0, 10000)
            .Default(70)
            .Precision(2)
            .Collapsed(),
        Percent(20, "Death Radius Variation").Collapsed(),
        Percent(21, "Radius Age Bias").Default(0.5).Collapsed(),
        FixedSlider(22, "Air Resistance *").Range(0, 1).Valid(0, 1000).Precision(2).Collapsed(),
        FixedSlider(23, "Brownian Motion *").Range(0, 1).Valid(0, 1000).Precision(2).Collapsed(),
        Topic(24, "Color Controls"),
        Popup(25, "Color Mode *", 4,
              "Birth -> Death|Death -> Birth|Age Color Blend|Image Color Blend"),
        GradientRow(26, "Birth Hue Grade").Collapsed(),
        GradientRow(27, "Death Hue Grade").Collapsed(),
        Percent(28, "Map Color Blend").Default(0.5).Collapsed(),
        Percent(29, "Rim Feather").Default(0.5).Collapsed(),
        Percent(30, "Extra Transparency").Default(0.75).Collapsed(),
        FixedSlider(31, "Fade In Time").Range(0, 10).Valid(0, 10000).Precision(2).Collapsed(),
        FixedSlider(32, "Fade Out Time").Range(0, 10).Valid(0, 10000).Precision(2).Collapsed(),
        Topic(33, "Cloud Controls"),
        Popup(34, "Appearance *", 3, "Clouds|Filaments|Billows"),
        FixedSlider(35, "Birth Aspect").Range(-5, 5).Precision(2).Collapsed(),
        FixedSlider(36, "Death Aspect").Range(-5, 5).Precision(2).Collapsed(),
        Percent(37, "Detail").Default(0.25).Precision(1).Collapsed(),
        FixedSlider(38, "Scale").Range(0.01, 1).Default(0.5).Precision(2).Collapsed(),
        FixedSlider(39, "Bias").Range(0, 1).Default(0.5).Precision(2).Collapsed(),
        FixedSlider(40, "Gain").Range(0, 1).Default(0.5).Precision(2).Collapsed(),
        FixedSlider(41, "Black Clip").Range(0, 1).Precision(2).Collapsed(),
        FixedSlider(42, "White Clip").Range(0, 1).Default(1).Precision(2).Collapsed(),
        Percent(43, "Mutation Rate").Default(0.1).Precision(1).Collapsed(),
        Percent(13, "Velocity Stretching").Precision(1).Collapsed(),
        Checkbox(14, "Particle Rotation", "Rotation Enabled"),
        Topic(44, "Flow Controls"),
        Popup(45, "Influence Type *", 5, "Gravity|Helix|Whirlwind|Spiral|Slipstream"),
        Point(46, "Influencer *").At(50, 10),
        FixedSlider(47, "Influence *").Range(-1, 1).Valid(-1000, 1000).Precision(2).Collapsed(),
        FixedSlider(48, "Spiral Decay *").Range(-1, 1).Valid(-10, 10).Precision(2).Collapsed(),
        BlendWithOriginal(49, "Blend With Original *"),
    });
  }

  // A false return means there is nothing to fill in, and the gradients already stored are kept.
  // Otherwise both start as the fire gradient and are written at once.
  void SequenceSetup() override {
    if (!ReplaceStaleSequenceData(kSequenceBytes)) return;
    gBirth.SetFireGradient();
    gDeath.SetFireGradient();
    WriteSequence();
  }

  // The gradients are loaded before the base class handles the event, because Event works on the
  // globals and asserts gLoaded.
  void HandleEvent() override {
    gLoaded = InData()->sequence_data != nullptr;
    if (gLoaded) ReadGradients(InData()->sequence_data, gGrades, 2, kUnit);
    AEPlugin::HandleEvent();
  }
  void OnDraw() override { Event(); }
  void OnClick() override { Event(); }
  void OnDrag() override { Event(); }

  void Render() override {
    // The globals may still hold another instance's gradients, so they are reloaded for each
    // render.
    ReadGradients(InData()->sequence_data, gGrades, 2, kUnit);
    PF_InData* in = InData();
    const int32_t composite = mParams[kCompositeMode]->u.pd.value;
    const bool preserve = mParams[kPreserve]->u.bd.value != 0;
    const int32_t quality = mParams[kQuality]->u.pd.value;
    const int32_t colourMode = mParams[kColorMode]->u.pd.value;
    mAppearance = mParams[kAppearance]->u.pd.value;
    mProgress.Init(8);
    PF_EffectWorld* input = mInputBuffer.World();
    // Replace without the transparency kept writes every output pixel from the scratch world at
    // the end; the other modes draw over (or inside) the input.
    if (composite != 1 || preserve) mOutputBuffer.CopyFrom(input);

    const double dx = double(in->downsample_x.num) / in->downsample_x.den;
    const double dy = double(in->downsample_y.num) / in->downsample_y.den;
    // The smaller of the two resolution factors serves both axes: a half by a quarter gives 0.25.
    mV = std::min(dx, dy);
    SimulationInput sim{mV,
                        Fixed(mParams[kLifetime]->u.fd.value),
                        mParams[kInfluenceType]->u.pd.value,
                        mParams[kSlowTime]->u.bd.value != 0,
                        Fixed(mParams[kTimeOffset]->u.fd.value),
                        mWidth,
                        mHeight};
    const Particles particles = SimulateParticles(sim);
    // Held from here on, so an exception in the drawing below still disposes of the particles.
    const HandleGuard held{particles.handle};

    FrameBuffer scratch;
    scratch.Allocate(mWidth, mHeight);  // a new world starts transparent black
    mBirthLut = gBirth.GetLut();
    mDeathLut = gDeath.GetLut();
    // With no particles the scratch world stays transparent but is still composited, so the chosen
    // mode takes effect on an empty layer.
    if (particles.count > 0) {
      const Particle* all = static_cast<const Particle*>(*particles.handle);
      // Pointers are sorted instead of the particles; they point into the handle's memory and are
      // valid only while held keeps it.
      std::vector<const Particle*> order(size_t(particles.count));
      for (int32_t k = 0; k < particles.count; ++k) order[size_t(k)] = all + k;
      mProgress.Advance(1);
      // Back to front; particles within 0.00001 of each other's depth keep their birth order.
      std::stable_sort(order.begin(), order.end(), [](const Particle* p, const Particle* q) {
        // Smaller z comes first, so particles with a larger z are drawn later, on top.
        return double(p->z) - double(q->z) < -0.00001;
      });
      mProgress.Advance(1);
      // Both drawing methods advance the progress once a particle, including those they skip.
      mProgress.Rebase(particles.count);
      if (quality == kDraft)
        PlotParticlePoints(scratch, order);
      else
        ShadeParticles(scratch, order, particles.sprite, quality == kBetter, colourMode);
    }
    if (colourMode == kImageBlend) {
      // The slider's 16.16 value is already the weight MixPixel takes. Since the lookup runs on
      // the finished scratch world, overlapping discs blend as noise values first and are coloured
      // once, with the red channel as index.
      const int64_t m = mParams[kMapColorBlend]->u.fd.value;
      PF_Pixel table[256];
      for (int32_t i = 0; i < 256; ++i) table[i] = MixPixel(mBirthLut[i], mDeathLut[i], m);
      ChannelBuffer red(scratch.World(), kChannelRed, false);
      scratch.MapChannel(red, table, true);
    }
    // The popup counts from 1 and the transfer modes from 0: "Replace" is 1 and becomes 0, "In
    // Front" is 3 and becomes 2.
    mOutputBuffer.CompositeInside(scratch.World(), PF_XferMode(composite - 1), preserve, 255);
    scratch.Release();
  }

 private:
  // Draft ignores radius, colour mode and noise: a particle is one opaque white pixel, its
  // position truncated to whole pixels.
  void PlotParticlePoints(FrameBuffer& scratch, const std::vector<const Particle*>& order) {
    for (const Particle* p : order) {
      mProgress.Advance(1);
      scratch.PlotPixel(int32_t(p->x), int32_t(p->y), PF_Pixel{255, 255, 255, 255}, kPlotReplace);
    }
  }

  // The particles are drawn in the order given. S is the side of the sprite world, used only when
  // better is set; otherwise shaded pixels go straight to the scratch world. Buffers are declared
  // outside the particle loop so that their capacity is reused.
  void ShadeParticles(FrameBuffer& scratch, const std::vector<const Particle*>& order, int32_t S,
                      bool better, int32_t colourMode) {
    FrameBuffer sprite;
    sprite.Allocate(S, S);
    const double ln2 = std::log(2.0);
    const int32_t W = mWidth, H = mHeight;
    const NoiseTables& tables = Noise();
    // The distance of every offset from a disc's centre, hypot(dx, dy) for |dx|, |dy| <= L, kept
    // from render to render (a table of up to twice the reach serves), not worked once a
    // particle's pixel.
    int32_t L = 0;
    for (const Particle* pp : order)
      if (pp->radius > 0) L = std::max(L, int32_t(std::ceil(pp->radius) + 0.5));
    // A table more than twice as large as needed is rebuilt too, so one render with huge discs
    // does not hold its memory for good. With L = 40, a reach of 70 is kept and one of 90 is
    // replaced.
    if (gDistanceReach < L || gDistanceReach > 2 * L) {
      const int32_t side = 2 * L + 1;
      gDistance.assign(size_t(side) * size_t(side), 0.0);
      for (int32_t dy = -L; dy <= L; ++dy)
        for (int32_t dx = -L; dx <= L; ++dx)
          gDistance[size_t(dy + L) * size_t(side) + size_t(dx + L)] =
              std::hypot(double(dx), double(dy));
      gDistanceReach = L;
    }
    // From here L is the table's reach, not the largest radius: row stride and centre offset must
    // match how the table was filled.
    L = gDistanceReach;
    const int32_t side = 2 * L + 1;
    const std::vector<double>& distance = gDistance;
    std::vector<NoiseAxis> rows, z;
    std::vector<int32_t> cells;
    std::vector<double> r0, r1, sx, sum, fr, amp;
    std::vector<PF_Pixel> shaded;
    std::vector<uint8_t> keep;
    std::vector<std::vector<int32_t>> runs;
    // The sprite's top-left square the last particle drew in; only that is cleared for the next.
    int32_t drawn = S;
    // The sprite is transformed as a whole, so pixels left by the previous particle would show up
    // in this one. Starting with drawn = S forces one full clear; later a disc with n = 27 costs
    // 27 rows of 27 pixels, and a skipped particle, which leaves drawn at 0, costs nothing.
    for (const Particle* pp : order) {
      mProgress.Advance(1);
      const Particle& p = *pp;
      if (drawn == S)
        sprite.Clear();
      else
        for (int32_t i = 0; i < drawn; ++i) std::memset(sprite.Row(i), 0, size_t(drawn) * 4);
      drawn = 0;
      const double r = p.radius;
      // A particle without a radius has no disc (and its noise spacing 100 v / r has no value).
      if (!(r > 0)) continue;
      const int32_t l = int32_t(std::ceil(r) + 0.5);
      const int32_t X = int32_t(p.x), Y = int32_t(p.y);
      if (X - l > W || X + l < 0 || Y - l > H || Y + l < 0) continue;
      // The noise step from pixel to pixel shrinks as the radius grows, so the pattern scales with
      // the disc: at full resolution a radius of 50 steps by 2 and one of 100 by 1.
      const double d = 100 * mV / r;
      const double sn = p.noiseScale;
      const double inner = r * (1 - double(p.rimFeather));
      const double black = p.blackClip, white = p.whiteClip;
      const double kB = 1 / (1 - black), kW = 1 / white;
      const double decay = 0.75 * double(p.detail);
      // The offsets depend on the identity alone, so a particle keeps its own patch of noise from
      // frame to frame.
      const double o1 = std::fmod(double(p.identity) * 2346502, 1000);
      const double o2 = std::fmod(o1 * 4562924.345, 1000);
      // This shift pins the pattern to the disc's centre: at column l the position is l d + (r -
      // l) d = r d, which is 100 mV for any radius. Without it the noise would jump whenever l
      // steps to the next whole number.
      const double c0 = (r - l) * d;
      const double X0 = o1 + c0, Y0 = o2 + c0;
      // Ageing moves the particle along the noise's third axis, which makes the pattern change; a
      // mutation of 0 keeps it still.
      const double zN = double(p.mutation) * double(p.age) * 1000 + 131.2834;
      // Each octave doubles the noise step per pixel, and the count stops before that step reaches
      // 1, where detail would only alias. A first step of 0.1 allows 3 octaves, at 0.1, 0.2 and
      // 0.4; there is at least one.
      const int32_t octaves = std::max(1, -int32_t(std::log(d * sn) / ln2));
      // A gain of 0.5 gives a contrast of 1, 0 gives 0.25 and 1 gives 4.
      const double contrast = std::pow(2.0, 4 * double(p.gain)) * 0.25;
      const double et = p.extraTransparency, age = p.age;
      const double biasTerm = (double(p.bias) - 0.5) * 1.2;
      // The fades are shares of the particle's life and multiply where they overlap: age 0.1 with
      // fadeIn 0.2 gives 0.5. The strict tests keep a fade of 0 from dividing by zero.
      double M = 1;
      if (age < p.fadeIn) M = age / double(p.fadeIn);
      if (1 - age < p.fadeOut) M *= (1 - age) / double(p.fadeOut);
      // The octaves the sum takes (it stops once the amplitude falls below 0.05), each one's
      // frequency and amplitude; the noise's x term of every column and y term of every row, as
      // the sum steps nx and ny from j d + X0 and i d + Y0; the z term of each.
      const int32_t n = 2 * l + 1;
      drawn = std::min(n, S);
      fr.clear(), amp.clear(), z.clear();
      // With detail 0.25 the amplitudes run 1, 0.1875, 0.035, so two octaves are taken; with
      // detail 1 the decay is 0.75 and up to eleven are.
      for (double f = sn, a = 1;;) {
        fr.push_back(f), amp.push_back(a), z.push_back(MakeNoiseAxis(zN * f));
        f *= 2;
        a *= decay;
        if (int32_t(fr.size()) == octaves || a < 0.05) break;
      }
      const int32_t count = int32_t(fr.size());
      const size_t cs = size_t(count) * size_t(n);
      rows.resize(cs), cells.resize(cs), r0.resize(cs), r1.resize(cs), sx.resize(cs);
      sum.resize(size_t(n)), shaded.resize(size_t(n)), keep.resize(size_t(n));
      if (runs.size() < size_t(count)) runs.resize(size_t(count));
      // The disc's box is square, so one index serves as column for the x terms and as row for the
      // y terms. The offsets added per octave keep the octaves' lattices from lining up at one
      // point. Entries are stored octave by octave, n to each.
      for (int32_t j = 0; j < n; ++j) {
        double nx = j * d + X0, ny = j * d + Y0;
        for (int32_t o = 0; o < count; ++o) {
          nx += 234.345;
          ny += 36.56;
          const size_t at = size_t(o) * size_t(n) + size_t(j);
          const NoiseAxis a = MakeNoiseAxis(nx * fr[o]);
          cells[at] = a.i0, r0[at] = a.r0, r1[at] = a.r1, sx[at] = a.s;
          rows[at] = MakeNoiseAxis(ny * fr[o]);
        }
      }
      // A run is a stretch of columns in the same noise cell, stored as its exclusive end, so
      // NoiseRun can take the cell once per stretch. The final n closes the last run.
      for (int32_t o = 0; o < count; ++o) {
        runs[o].clear();
        const int32_t* c = cells.data() + size_t(o) * size_t(n);
        for (int32_t j = 1; j < n; ++j)
          if (c[j] != c[j - 1]) runs[o].push_back(j);
        runs[o].push_back(n);
      }
      const ParticleColours colours(p, colourMode, mBirthLut, mDeathLut);
      const DiscShade shade{
          inner,    r,  black, kB,          white,         kW,           biasTerm,
          contrast, et, M,     mAppearance, colours.table, colours.aged, colours.byAge};
      const auto rim = [&](double dist, double& e) { return shade.Rim(dist, e); };
      for (int32_t i = 0; i <= 2 * l; ++i) {
        // The table is centred on (L, L) and the box on (l, l): with L = 40 and l = 13, row 0 of
        // the box begins at row 27, column 27 of the table.
        const double* dist = distance.data() + size_t(i - l + L) * size_t(side) + size_t(L - l);
        // The columns of this row the disc draws: the noise is worked for those alone.
        double e;
        // The range is narrowed from both ends until the rim test accepts a column; e only
        // receives a value not needed here. Columns in between may still be dropped through keep.
        int32_t first = 0, last = 2 * l;
        while (first <= last && !rim(dist[first], e)) ++first;
        while (last >= first && !rim(dist[last], e)) --last;
        if (first > last) continue;
        for (int32_t o = 0; o < count; ++o) {
          const size_t base = size_t(o) * size_t(n);
          const NoiseAxis& y = rows[base + size_t(i)];
          const int32_t* c = cells.data() + base;
          int32_t j = 0;
          for (const int32_t e : runs[o]) {
            // The run is cut to the visible columns: a run of 5 to 12 with first = 8 gives 8 to
            // 12, the end excluded. The neighbouring cell wraps from 255 to 0. sum is not cleared
            // between rows; o == 0 marks the octave that starts it afresh.
            const int32_t from = std::max(j, first), to = std::min(e, last + 1);
            if (from < to)
              NoiseRun(tables, c[from], (c[from] + 1) & 255, y, z[o], r0.data() + base + from,
                       r1.data() + base + from, sx.data() + base + from, amp[o], false, o == 0,
                       to - from, sum.data() + from);
            j = e;
          }
        }
        shade.Row(dist, sum.data(), first, last, shaded.data(), keep.data());
        // The sprite holds every particle's box; PlotPixel's replace is then a plain store.
        PF_Pixel* const spriteRow = better && n <= S ? sprite.Row(i) : nullptr;
        // Better writes at sprite coordinates, with column l as the centre. Faster adds the
        // particle's position and truncates, so with l = 13 and x = 50.6 column 0 lands on pixel
        // 37, and overlapping discs blend as they are drawn.
        for (int32_t j = first; j <= last; ++j) {
          if (!keep[size_t(j)]) continue;
          const PF_Pixel colour = shaded[size_t(j)];
          if (spriteRow)
            spriteRow[j] = colour;
          else if (better)
            sprite.PlotPixel(j, i, colour, kPlotReplace);
          else
            scratch.PlotPixel(int32_t(j + double(p.x) - l), int32_t(i + double(p.y) - l), colour,
                              kPlotOver);
        }
      }
      if (!better) continue;
      const double aspect =
          double(p.birthAspect) + (double(p.deathAspect) - double(p.birthAspect)) * age;
      // A positive aspect widens the disc and a negative one heightens it: 2 gives a width of 3,
      // -2 a height of 3. Within 0.01 of zero it stays round. This sx hides the vector of the same
      // name.
      double sx = aspect > 0.01 ? 1 + aspect : 1;
      const double sy = aspect < -0.01 ? 1 - aspect : 1;
      const Segment2D motion(p.x, p.y, p.px, p.py);
      const double len = motion.Length();
      const double angle = std::atan2(double(p.py) - p.y, double(p.px) - p.x);
      // The stretch grows with the motion's length: 10 pixels at a velocityStretching of 0.1
      // double the width.
      sx *= 1 + len * double(p.velocityStretching);
      // The order matters: the disc's centre goes to the origin first, so that scaling and turning
      // happen about it, and the move to the particle's position comes last.
      Matrix3x3 m = Matrix3x3::Identity().Translate(-l, -l).Scale(sx, sy);
      if (p.rotation) m = m.Rotate(-angle);
      m = m.Translate(p.x, p.y);
      // m2 is the placement at the other end of the shutter's opening; it differs from m by a
      // shift alone, and an angle of 0 makes the two equal.
      const double sa = InData()->shutter_angle / 65536.0;
      const Matrix3x3 m2 = m.Translate((double(p.px) - p.x) * sa, (double(p.py) - p.y) * sa);
      scratch.TransformFrom(sprite.World(), PF_Xfer_IN_FRONT, m, m2, 255);
    }
    sprite.Release();
  }

  void WriteSequence() { OutData()->flat_sdata_size = WriteGradients(gGrades, 2); }

  // Serves draw, click and drag alike. The row index of the event is also the index into mParams.
  // A topic row only has its header drawn; for the rest each gradient row is asked in turn, and an
  // event neither takes ends here without touching the sequence data.
  void Event() {
    auto* e = static_cast<PF_EventExtra*>(Module().extra);
    FrameworkAssert(gLoaded, __LINE__, kUnit);
    if ((*e->contextH)->w_type != PF_Window_EFFECT) return;
    const int32_t row = e->effect_win.index;
    if (e->e_type == PF_Event_DRAW && e->effect_win.area == PF_EA_PARAM_TITLE &&
        (row == kParticleTopic || row == kColorTopic || row == kCloudTopic || row == kFlowTopic)) {
      DrawTopicHeader(*mParams[row]);
      return;
    }
    bool changed = false;
    if (!GradientRowEvent(e, kBirthGrade, gBirth, changed) &&
        !GradientRowEvent(e, kDeathGrade, gDeath, changed))
      return;
    if (e->e_type != PF_Event_DRAW) {
      // An edited gradient is reported through the blend slider: the row's own flag is cleared and
      // the slider's is set in its place.
      mParams[row]->uu.change_flags = changed ? PF_ChangeFlag_CHANGED_VALUE : 0;
      if (mParams[row]->uu.change_flags) {
        mParams[row]->uu.change_flags = 0;
        mParams[kBlendParam]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
      }
    }
    WriteSequence();
  }

  double mV = 1;
  int32_t mAppearance = 1;
  // Both tables belong to the global gradients; Render sets the pointers before ShadeParticles
  // reads them.
  const PF_Pixel* mBirthLut = nullptr;
  const PF_Pixel* mDeathLut = nullptr;
};

}  // namespace

// The variant that passes extra on is needed here, because Event reads the event record from it.
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Cinderveil>, cmd, in_data, out_data, params, output, extra);
}
