// The clone-style and smudge loops' fast rows against their pixel-by-pixel reference, byte for
// byte, at every row set this processor runs: dabs of every width from 1 to past two steps of the
// widest rows, aligned and misaligned frames, under whole, offset, fractional and rotated
// tip placements and whole, fractional and rotated sample placements (the sample reaching only
// part of the dab, across negative coordinates, where the truncating rules differ from floor),
// in both sample layouts, over bytes rich in 0 and 255 or in runs of them, with opacities 0, 1 and
// between, masks, fields, the sample's alpha as a weight, and the base being the frame the dab
// writes (a stroke without undo, the smudge's field copy) or a sample that is that frame (which
// the fast rows must hand to the reference). Canary bytes follow every row; the seed is in every
// failure.
#include <string>

#include "tests/pixel/dab/DabSweepSupport.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

enum class Loop { kSourceBgra, kSourceArgb, kSmudge };

const char* LoopName(Loop loop) {
  return loop == Loop::kSourceBgra   ? "clone-style BGRA "
         : loop == Loop::kSourceArgb ? "clone-style ARGB "
                                     : "smudge ";
}

DabLoopFn LoopFor(Loop loop, BrushBlendMode mode) {
  return loop == Loop::kSmudge ? SmudgeDabLoopFor(mode, true)
                               : SourceDabLoopFor(mode, loop == Loop::kSourceBgra);
}

struct Case {
  Loop loop;
  BrushBlendMode mode;
  PixelStore store;
  uint32_t protectMask;  // the paint channel, for the alpha rules it sets
  bool alphaCompositing;
};

enum class Placement { kWhole, kOffset, kFraction, kRotated };

constexpr int kMaxTip = 2 * 16 + 1;
constexpr int kFrameW = kMaxTip + 6, kFrameH = 6;

// A dab scene with the sampled loops' two ports more: the sample, and the smudge's working copy
// (the frames' row bytes, which address all of them).
struct SampledScene : DabScene {
  SampledScene(Rect frame, Rect tipBounds, Rect sampleBounds, int32_t slack, int32_t offset)
      : DabScene(frame, tipBounds, slack, offset),
        sample(sampleBounds, 4, 11, offset),
        work(frame, 4, 0, offset, 4 * (frame.right - frame.left) + slack) {}
  TestSurface sample, work;
};

::testing::AssertionResult FastEqualsReference(const Case& c, int tipWidth, int offset,
                                               Placement placement, bool runs, uint32_t seed,
                                               DabRowSet widest) {
  SweepRandom rng(seed);
  Runs tipRuns(rng), alphaRuns(rng), maskRuns(rng);
  const auto pixel = [&] {
    PixelBGRA8 p = rng.Pixel();
    if (runs) p.a = alphaRuns.Next();
    return p;
  };
  const uint32_t pick = rng.Next();
  const Rect frame = MakeRect(0, 0, kFrameW, kFrameH), tip = MakeRect(0, 0, tipWidth, 3);
  // The sample starts left of and above the frame's origin and ends short of its right side.
  const Rect sampleBounds = MakeRect(-5, -2, kFrameW - 7, kFrameH);
  SampledScene fast(frame, tip, sampleBounds, 19, offset);
  SampledScene reference(frame, tip, sampleBounds, 19, offset);
  for (int y = 0; y < kFrameH; ++y)
    for (int x = 0; x < kFrameW; ++x) {
      const PixelBGRA8 d = pixel(), o = pixel(), b = pixel(), w = pixel();
      const uint8_t m = runs ? maskRuns.Next() : rng.Byte();
      for (SampledScene* sc : {&fast, &reference}) {
        sc->dest.Set(x, y, d), sc->base.Set(x, y, o), sc->buffer.Set(x, y, b);
        sc->work.Set(x, y, w), sc->mask.At(x, y)[0] = m;
      }
    }
  for (int y = sampleBounds.top; y < sampleBounds.bottom; ++y)
    for (int x = sampleBounds.left; x < sampleBounds.right; ++x) {
      const PixelBGRA8 p = pixel();
      fast.sample.Set(x, y, p), reference.sample.Set(x, y, p);
    }
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < tipWidth; ++x) {
      const uint8_t v = runs ? tipRuns.Next() : rng.Byte();
      fast.tip.At(x, y)[0] = reference.tip.At(x, y)[0] = v;
    }

  const bool smudge = c.loop == Loop::kSmudge;
  for (SampledScene* sc : {&fast, &reference}) {
    DabRecord& r = sc->record;
    sc->colour = {uint16_t(pick * 31), uint16_t(pick >> 7), uint16_t(pick >> 16)};
    r.blendMode = c.mode;
    r.protectMask = c.protectMask;
    r.alphaCompositing = c.alphaCompositing;
    const uint32_t opacity = (pick >> 8) & 3;
    r.opacity = opacity == 0 ? 1.0 : opacity == 1 ? 0.0 : double((pick >> 10) & 255) / 255.0;
    r.invertCoverage = (pick & 4) != 0;
    r.preserveTransparency = (pick & 16) != 0;
    r.paintsAlpha = (pick & 32) != 0;
    r.sampleFlag = (pick & 64) != 0;
    if ((pick & 128) != 0) sc->UseMask();
    // Fields: the smudge loop paints one (mostly), the clone-style loops any.
    const uint32_t field = (pick >> 18) % 3;
    r.fieldMode = smudge ? (field == 0 ? 1 : int32_t(field)) : int32_t(field);
    if ((pick >> 20) % 5 == 0) r.fieldMode = 0;
    r.samplePort = sc->sample.Surface();
    r.samplePort.mPixelFormat = c.loop == Loop::kSourceArgb ? 32 : kDabPixelFormatBgra;
    r.workPort = sc->work.Surface();
    // Ports that are one frame, as strokes without undo and the smudge's field copy give.
    switch ((pick >> 21) % 6) {
      case 0:
        r.basePort = r.destPort;
        break;
      case 1:
        r.basePort = r.workPort;
        break;
      case 2:
        // A sample that is the frame the dab writes (a clone within the frame it paints).
        r.samplePort = smudge ? r.workPort : r.destPort;
        r.samplePort.mPixelFormat = c.loop == Loop::kSourceArgb ? 32 : kDabPixelFormatBgra;
        break;
      default:
        break;
    }
    switch ((pick >> 24) % 4) {
      case 0:
      case 1: {
        // Whole shifts, some putting frame pixels at negative sample positions.
        const int dx = int((pick >> 26) % 9) - 4, dy = int((pick >> 30) % 3) - 1;
        r.sampleMatrix = Translation(dx, dy);
        break;
      }
      case 2:
        r.sampleMatrix = Translation(1.5, -0.75);
        break;
      default: {
        Matrix3x3d m;
        m.SetRows(Vector3d{}.Set(0.9, 0.3, -2.0), Vector3d{}.Set(-0.3, 0.9, 0.5),
                  Vector3d{}.Set(0, 0, 1));
        r.sampleMatrix = m;
        break;
      }
    }
    switch (placement) {
      case Placement::kWhole:
        r.dabMatrix = Translation(2, 1);
        break;
      case Placement::kOffset:
        r.dabMatrix = Translation(-1, -2);
        break;
      case Placement::kFraction:
        r.dabMatrix = Translation(2.25, 0.75);
        break;
      case Placement::kRotated: {
        Matrix3x3d m;
        m.SetRows(Vector3d{}.Set(0.8, -0.6, 3.0), Vector3d{}.Set(0.6, 0.8, 0.0),
                  Vector3d{}.Set(0, 0, 1));
        r.dabMatrix = m;
        break;
      }
    }
    r.storeKind = c.store;
    r.storePixel = PixelStoreFunction(c.store);
  }
  SetDabRowSet(widest);
  LoopFor(c.loop, c.mode)(fast.record);
  SetDabRowSet(DabRowSet::kReference);
  LoopFor(c.loop, c.mode)(reference.record);
  SetDabRowSet(DabRowSet::kAvx512);

  const std::string where = std::string(LoopName(c.loop)) + BrushBlendModeName(c.mode) + "/" +
                            PixelStoreName(c.store) + " at " + RowSetName(widest) +
                            (runs ? ", runs" : ", mixed") + ", seed " + std::to_string(seed);
  for (SampledScene* sc : {&fast, &reference})
    if (!sc->dest.CanariesIntact() || !sc->buffer.CanariesIntact() || !sc->work.CanariesIntact() ||
        !sc->sample.CanariesIntact())
      return ::testing::AssertionFailure() << where << ": wrote past a row";
  struct Frame {
    const char* name;
    TestSurface SampledScene::*surface;
  };
  for (const Frame& f :
       {Frame{"frame", &SampledScene::dest}, Frame{"buffer", &SampledScene::buffer},
        Frame{"working", &SampledScene::work}})
    for (int y = 0; y < kFrameH; ++y)
      for (int x = 0; x < kFrameW; ++x) {
        const PixelBGRA8 a = (fast.*f.surface).Get(x, y), b = (reference.*f.surface).Get(x, y);
        if (a != b)
          return ::testing::AssertionFailure() << where << ": " << f.name << " pixel " << x << ","
                                               << y << ": fast " << a << ", reference " << b;
      }
  return ::testing::AssertionSuccess();
}

void Sweep(const Case& c) {
  uint32_t seed = 0x5A3D0000u + uint32_t(c.loop) * 15485863u + uint32_t(c.mode) * 7919u +
                  uint32_t(c.store) * 104729u + c.protectMask % 65521u;
  for (DabRowSet widest : WideRowSets())
    for (int width = 1; width <= kMaxTip; ++width)
      for (int offset : {0, 12})  // aligned, and three pixels off
        for (Placement p :
             {Placement::kWhole, Placement::kOffset, Placement::kFraction, Placement::kRotated})
          for (bool runs : {false, true})
            ASSERT_TRUE(FastEqualsReference(c, width, offset, p, runs, ++seed, widest));
}

constexpr uint32_t kRgbMask = 0x000000FF, kRgbaMask = 0, kAlphaMask = 0xFFFFFF00;

// Every mode of each loop under the two stores most strokes use, in RGB and RGBA.
TEST(SampledDabSweep, CloneStyleBgraUnderEveryMode) {
#define DAB_MODE(value, name)                                              \
  Sweep({Loop::kSourceBgra, value, PixelStore::kOverRgb, kRgbMask, true}); \
  Sweep({Loop::kSourceBgra, value, PixelStore::kMixRgba, kRgbaMask, false});
#include "pixel/dab/DabModes.inc"
}

TEST(SampledDabSweep, CloneStyleArgbUnderEveryMode) {
#define DAB_MODE(value, name)                                              \
  Sweep({Loop::kSourceArgb, value, PixelStore::kOverRgb, kRgbMask, true}); \
  Sweep({Loop::kSourceArgb, value, PixelStore::kMixRgba, kRgbaMask, false});
#include "pixel/dab/DabModes.inc"
}

TEST(SampledDabSweep, SmudgeUnderEveryMode) {
#define DAB_MODE(value, name)                                           \
  Sweep({Loop::kSmudge, value, PixelStore::kOverRgb, kRgbaMask, true}); \
  Sweep({Loop::kSmudge, value, PixelStore::kMixRgb, kRgbMask, false});
#include "pixel/dab/DabModes.inc"
}

// Every store of each loop, under Normal and a mode with a vector form and the channels that
// change the alpha rules (the Alpha channel paints the grey level in the 'BGRA' clone).
TEST(SampledDabSweep, EveryLoopUnderEveryStore) {
  const uint32_t masks[] = {kRgbMask, kRgbaMask, kAlphaMask, 0xFFFF00FF};
  int i = 0;
#define DAB_STORE(name)                                                                  \
  for (Loop loop : {Loop::kSourceBgra, Loop::kSourceArgb, Loop::kSmudge})                \
    Sweep({loop, i % 2 ? kBrushNormal : kBrushScreen, PixelStore::k##name, masks[i % 4], \
           (i & 2) != 0});                                                               \
  ++i;
#include "pixel/dab/PixelStores.inc"
}

}  // namespace
}  // namespace dab
