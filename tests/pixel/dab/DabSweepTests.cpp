// Fast rows against the reference rows, byte for byte: dabs of every width from 1 to past two steps
// of the widest rows, at every misalignment of the frames, under whole, fractional and rotated
// placements, over frames, buffers and tips whose bytes are rich in 0 and 255 (so every shortcut is
// met, or in runs of 0 and 255 as a soft tip and a stroke give) and with canary bytes after every
// row. Every mode runs under the two stores most strokes use, and every store under Normal and a
// mode with a vector form and one without; the seed is in every failure.
#include <string>

#include "pixel/dab/DabLoop.h"

#include "tests/pixel/dab/DabSweepSupport.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

// kOffset places the tip by whole offsets a pixel beside the matrix's rectangle, so that tip
// positions fall left of and above the tip.
enum class Placement { kWhole, kOffset, kFraction, kRotated };

constexpr int kMaxTip = 2 * 16 + 1;
constexpr int kFrameW = kMaxTip + 6, kFrameH = 5;

struct Scenario {
  DabLoopFn (*family)(BrushBlendMode);
  BrushBlendMode mode;
  PixelStore store;
  uint32_t protectMask;  // the paint channel, for the paint alpha it sets
  bool alphaCompositing;
};

// One dab twice over the same pixels, fast and reference, compared byte for byte. stroke (with
// runs) gives the buffer the paint colour under its runs of alpha, as a stroke's buffer holds it
// once a dab has passed: whole registers of the colour, opaque or clear. fresh makes its pixels of
// alpha 0 all zero, as a stroke's buffer is before a dab reaches them, beside ones of the colour.
// near puts a colour a level off in one byte (another stroke's) into every fourth pixel of the
// stroke, among the pixels of the colour.
::testing::AssertionResult FastEqualsReference(const Scenario& s, int tipWidth, int offset,
                                               Placement placement, bool masked, bool runs,
                                               bool stroke, uint32_t seed, DabRowSet widest,
                                               bool fresh = false, bool near = false) {
  SweepRandom rng(seed);
  Runs tipRuns(rng), bufferRuns(rng), baseRuns(rng), destRuns(rng), maskRuns(rng);
  const auto pixel = [&](Runs& alpha) {
    PixelBGRA8 p = rng.Pixel();
    if (runs) p.a = alpha.Next();
    return p;
  };
  const Rect frame = MakeRect(0, 0, kFrameW, kFrameH);
  DabScene fast(frame, MakeRect(0, 0, tipWidth, 3), 19, offset);
  DabScene reference(frame, MakeRect(0, 0, tipWidth, 3), 19, offset);
  for (int y = 0; y < kFrameH; ++y)
    for (int x = 0; x < kFrameW; ++x) {
      const PixelBGRA8 d = pixel(destRuns), o = pixel(baseRuns), b = pixel(bufferRuns);
      const uint8_t m = runs ? maskRuns.Next() : rng.Byte();
      for (DabScene* sc : {&fast, &reference}) {
        sc->dest.Set(x, y, d), sc->base.Set(x, y, o), sc->buffer.Set(x, y, b);
        sc->mask.At(x, y)[0] = m;
      }
    }
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < tipWidth; ++x) {
      const uint8_t c = runs ? tipRuns.Next() : rng.Byte();
      fast.tip.At(x, y)[0] = reference.tip.At(x, y)[0] = c;
    }
  const uint32_t pick = rng.Next();
  uint8_t table[256];
  for (uint8_t& t : table) t = rng.Byte();
  for (DabScene* sc : {&fast, &reference}) {
    DabRecord& r = sc->record;
    r.dodgeTable = table;
    // Dodge/burn paints a stroke without undo over the frame itself.
    if (s.family == &DodgeBurnDabLoopFor && (pick & 32) != 0) r.basePort = r.destPort;
    sc->colour = {uint16_t(pick * 31), uint16_t(pick >> 7), uint16_t(pick >> 16)};
    r.blendMode = s.mode;
    r.protectMask = s.protectMask;
    r.alphaCompositing = s.alphaCompositing;
    r.opacity = (pick & 3) == 0 ? 1.0 : double((pick >> 8) & 255) / 255.0;
    r.invertCoverage = (pick & 4) != 0;
    r.preserveTransparency = (pick & 16) != 0;
    if (masked) sc->UseMask();
    switch (placement) {
      case Placement::kWhole:
        r.dabMatrix = Translation(2, 1);
        r.tipOffset[0] = -2, r.tipOffset[1] = -1;
        r.useDabMatrix = (pick & 8) != 0;
        break;
      case Placement::kOffset:
        r.dabMatrix = Translation(2, 1);
        r.tipOffset[0] = -3, r.tipOffset[1] = -2;
        break;
      case Placement::kFraction:
        r.dabMatrix = Translation(2.25, 0.75);
        r.useDabMatrix = true;
        break;
      case Placement::kRotated: {
        Matrix3x3d m;
        m.SetRows(Vector3d{}.Set(0.8, -0.6, 3.0), Vector3d{}.Set(0.6, 0.8, 0.0),
                  Vector3d{}.Set(0, 0, 1));
        r.dabMatrix = m;
        r.useDabMatrix = true;
        break;
      }
    }
    // The store under test, as a dispatcher would have chosen it.
    r.storeKind = s.store;
    r.storePixel = PixelStoreFunction(s.store);
    if (stroke)
      for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) {
          PixelBGRA8 b = sc->buffer.Get(x, y);
          b.b = uint8_t(sc->colour.blue >> 8), b.g = uint8_t(sc->colour.green >> 8);
          b.r = uint8_t(sc->colour.red >> 8);
          if (fresh && b.a == 0) b = PixelBGRA8{0, 0, 0, 0};
          if (near && (x + 2 * y) % 4 == 0) {
            uint8_t* const bytes[] = {&b.b, &b.g, &b.r};
            *bytes[(x + y) % 3] ^= 1;
          }
          sc->buffer.Set(x, y, b);
        }
  }
  SetDabRowSet(widest);
  s.family(s.mode)(fast.record);
  SetDabRowSet(DabRowSet::kReference);
  s.family(s.mode)(reference.record);
  SetDabRowSet(DabRowSet::kAvx512);

  const std::string where = std::string(s.family == &PencilDabLoopFor      ? "pencil "
                                        : s.family == &DodgeBurnDabLoopFor ? "dodge/burn "
                                                                           : "colour ") +
                            BrushBlendModeName(s.mode) + "/" + PixelStoreName(s.store) + " at " +
                            RowSetName(widest) +
                            (fresh    ? ", fresh stroke"
                             : near   ? ", near stroke"
                             : stroke ? ", stroke"
                             : runs   ? ", runs"
                                      : ", mixed") +
                            ", seed " + std::to_string(seed);
  for (DabScene* sc : {&fast, &reference})
    if (!sc->dest.CanariesIntact() || !sc->buffer.CanariesIntact())
      return ::testing::AssertionFailure() << where << ": wrote past a row";
  for (int y = 0; y < kFrameH; ++y)
    for (int x = 0; x < kFrameW; ++x) {
      if (fast.dest.Get(x, y) != reference.dest.Get(x, y))
        return ::testing::AssertionFailure()
               << where << ": frame pixel " << x << "," << y << ": fast " << fast.dest.Get(x, y)
               << ", reference " << reference.dest.Get(x, y);
      if (fast.buffer.Get(x, y) != reference.buffer.Get(x, y))
        return ::testing::AssertionFailure()
               << where << ": buffer pixel " << x << "," << y << ": fast " << fast.buffer.Get(x, y)
               << ", reference " << reference.buffer.Get(x, y);
    }
  return ::testing::AssertionSuccess();
}

void Sweep(const Scenario& s) {
  uint32_t seed = 0xDAB00000u + uint32_t(s.mode) * 7919u + uint32_t(s.store) * 104729u;
  for (DabRowSet widest : WideRowSets())
    for (int width = 1; width <= kMaxTip; ++width)
      for (int offset : {0, 4, 8, 12})
        for (Placement p :
             {Placement::kWhole, Placement::kOffset, Placement::kFraction, Placement::kRotated}) {
          const bool masked = (width + offset) % 3 == 0;
          for (bool runs : {false, true})
            ASSERT_TRUE(
                FastEqualsReference(s, width, offset, p, masked, runs, false, ++seed, widest));
          // Dodge/burn paints the frame's own colours, never one held in the buffer.
          if (s.family != &DodgeBurnDabLoopFor) {
            ASSERT_TRUE(FastEqualsReference(s, width, offset, p, masked, true, true,
                                            seed ^ 0x5000000u, widest));
            ASSERT_TRUE(FastEqualsReference(s, width, offset, p, masked, true, true,
                                            seed ^ 0x6000000u, widest, true));
            if (p == Placement::kWhole) {
              ASSERT_TRUE(FastEqualsReference(s, width, offset, p, masked, true, true,
                                              seed ^ 0x7000000u, widest, false, true));
            }
          }
        }
}

constexpr uint32_t kRgbMask = 0x000000FF;

TEST(DabSweep, EveryModeUnderTheCommonStores) {
#define DAB_MODE(value, name)                                             \
  Sweep({&ColorDabLoopFor, value, PixelStore::kOverRgb, kRgbMask, true}); \
  Sweep({&ColorDabLoopFor, value, PixelStore::kMixRgb, kRgbMask, false});
#include "pixel/dab/DabModes.inc"
}

// The pencil shares the paint, blend and store rows; its own are the coverage and the RGBA paint
// alpha that preserveTransparency brings.
TEST(DabSweep, PencilUnderEveryModeAndEveryStore) {
#define DAB_MODE(value, name) Sweep({&PencilDabLoopFor, value, PixelStore::kOverRgb, 0, true});
#include "pixel/dab/DabModes.inc"
  int i = 0;
#define DAB_STORE(name)                                                                            \
  Sweep({&PencilDabLoopFor, i % 2 ? kBrushNormal : kBrushMultiply, PixelStore::k##name, 0, true}); \
  ++i;
#include "pixel/dab/PixelStores.inc"
}

// Dodge/burn runs the colour dab's rows with the table's colours and its own alpha from the table;
// the reference runs it pixel by pixel.
TEST(DabSweep, DodgeBurnUnderEveryModeAndEveryStore) {
#define DAB_MODE(value, name) Sweep({&DodgeBurnDabLoopFor, value, PixelStore::kMixRgba, 0, false});
#include "pixel/dab/DabModes.inc"
  const uint32_t masks[] = {kRgbMask, 0, 0xFFFFFF00};
  int i = 0;
#define DAB_STORE(name)                                                                       \
  Sweep({&DodgeBurnDabLoopFor, kBrushNormal, PixelStore::k##name, masks[i % 3], i % 2 == 1}); \
  ++i;
#include "pixel/dab/PixelStores.inc"
}

TEST(DabSweep, EveryStoreUnderModesWithAndWithoutVectors) {
  const uint32_t masks[] = {kRgbMask, 0, 0xFFFFFF00, 0xFFFF00FF};
  int i = 0;
#define DAB_STORE(name)                                                               \
  for (BrushBlendMode mode : {kBrushNormal, kBrushOverlay, kBrushHue})                \
    Sweep({&ColorDabLoopFor, mode, PixelStore::k##name, masks[i % 4], (i & 1) != 0}); \
  ++i;
#include "pixel/dab/PixelStores.inc"
}

// A row wider than the loops' chunk of pixels: each chunk takes its own coverage, and the rows
// past the first chunk start mid-row. Whole and fractional placements, the buffer in runs of the
// paint colour as a stroke leaves it, the colour and pencil loops under Normal (the fused row,
// which walks a chunk's rows in one call): every row, and one field's rows under a mask, whose
// bytes each chunk takes from its own columns.
TEST(DabSweep, RowsWiderThanAChunk) {
  constexpr int kWide = 2 * kDabChunk + 37, kRows = 3;
  for (DabRowSet widest : WideRowSets())
    for (DabLoopFn (*family)(BrushBlendMode) : {&ColorDabLoopFor, &PencilDabLoopFor})
      for (PixelStore store : {PixelStore::kOverRgb, PixelStore::kMixRgb, PixelStore::kOverRed})
        for (double shift : {0.0, 0.25})
          for (int32_t fieldMode : {0, 1}) {
            const uint32_t seed = 0xC4A1u + uint32_t(store) * 31u + (shift != 0.0 ? 7u : 0u) +
                                  uint32_t(fieldMode) * 1009u;
            SweepRandom rng(seed);
            Runs runs(rng);
            SweepRandom maskRng(seed ^ 0x3A5Cu);
            Runs maskRuns(maskRng);
            const Rect frame = MakeRect(0, 0, kWide + 4, kRows + 2);
            DabScene fast(frame, MakeRect(0, 0, kWide, kRows), 19, 4);
            DabScene reference(frame, MakeRect(0, 0, kWide, kRows), 19, 4);
            const uint8_t cb = uint8_t(fast.colour.blue >> 8), cg = uint8_t(fast.colour.green >> 8),
                          cr = uint8_t(fast.colour.red >> 8);
            for (int y = 0; y < kRows + 2; ++y)
              for (int x = 0; x < kWide + 4; ++x) {
                const PixelBGRA8 d = rng.Pixel(), o = rng.Pixel();
                const PixelBGRA8 b = {cb, cg, cr, runs.Next()};
                const uint8_t m = maskRuns.Next();
                for (DabScene* sc : {&fast, &reference})
                  sc->dest.Set(x, y, d), sc->base.Set(x, y, o), sc->buffer.Set(x, y, b),
                      sc->mask.At(x, y)[0] = m;
              }
            for (int y = 0; y < kRows; ++y)
              for (int x = 0; x < kWide; ++x)
                fast.tip.At(x, y)[0] = reference.tip.At(x, y)[0] = runs.Next();
            for (DabScene* sc : {&fast, &reference}) {
              sc->record.fieldMode = fieldMode;
              if (fieldMode != 0) sc->UseMask();
              sc->record.dabMatrix = Translation(1 + shift, 1);
              sc->record.useDabMatrix = true;
              sc->record.alphaCompositing = store != PixelStore::kMixRgb;
              sc->record.storeKind = store;
              sc->record.storePixel = PixelStoreFunction(store);
            }
            SetDabRowSet(widest);
            family(kBrushNormal)(fast.record);
            SetDabRowSet(DabRowSet::kReference);
            family(kBrushNormal)(reference.record);
            SetDabRowSet(DabRowSet::kAvx512);
            const std::string where =
                std::string(family == &PencilDabLoopFor ? "pencil " : "colour ") +
                PixelStoreName(store) + " at " + RowSetName(widest) + ", shift " +
                std::to_string(shift) + ", field mode " + std::to_string(fieldMode) + ", seed " +
                std::to_string(seed);
            ASSERT_TRUE(fast.dest.CanariesIntact() && fast.buffer.CanariesIntact()) << where;
            for (int y = 0; y < kRows + 2; ++y)
              for (int x = 0; x < kWide + 4; ++x) {
                ASSERT_EQ(fast.dest.Get(x, y), reference.dest.Get(x, y))
                    << where << ": frame pixel " << x << "," << y;
                ASSERT_EQ(fast.buffer.Get(x, y), reference.buffer.Get(x, y))
                    << where << ": buffer pixel " << x << "," << y;
              }
          }
}

}  // namespace
}  // namespace dab
