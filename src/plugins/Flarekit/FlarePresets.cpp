// The three built-in flares the "Flare Type" popup chooses, and the stored (big-endian) form of
// the sequence block.
#include "plugins/Flarekit/Flare.h"

namespace flare {

namespace {

// Takes the next slot, counts it and has InitFlareElement set it up for the kind, so a builder
// writes just the fields that differ from that start. On entry count must be below
// kMaxFlareElements. The reference is to the layout's own element, so there is nothing to copy
// back.
FlareElement& Append(FlareLayout* layout, int16_t kind) {
  FlareElement& e = layout->elements[layout->count++];
  InitFlareElement(kind, &e);
  return e;
}

void Rgb(uint8_t* c, uint8_t r, uint8_t g, uint8_t b) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
}

// Appends one element; a pair is made by two calls that share paramA and the colour. Brightness
// isn't set here and stays as InitFlareElement left it.
void PolySpreadPair(FlareLayout* l, float size, float spread, float position, int16_t count,
                    int16_t paramA, uint8_t r, uint8_t g, uint8_t b) {
  FlareElement& e = Append(l, kPolySpread);
  e.size = size;
  e.spread = spread;
  e.position = position;
  e.count = count;
  e.paramA = paramA;
  e.paramB = 666;
  e.paramC = 200;
  Rgb(e.color, r, g, b);
}

// Seven elements. In both colour pairs at the end the first row has the higher count and smaller
// size (30 at 0.37, 19 at 0.57) and the second has 5 at a larger size.
void BuildWarmSunFlare(FlareLayout* l) {
  FlareElement& glow = Append(l, kGlowBall);
  glow.size = 1.22f;
  glow.paramC = 300;
  glow.anamorphic = 0;
  glow.variant = 0;
  Rgb(glow.color, 148, 79, 41);
  Rgb(glow.color2, 120, 100, 80);
  FlareElement& spikes = Append(l, kSpikeBall);
  spikes.brightness = 0.5f;
  spikes.count = 80;
  Append(l, kRandomFan);
  // The kind's spread (10) and position (0) stay where a row leaves them.
  PolySpreadPair(l, 0.37f, 10.0f, 0.0f, 30, 158, 148, 90, 16);
  PolySpreadPair(l, 0.9f, 2.5f, 0.5f, 5, 158, 148, 90, 16);
  PolySpreadPair(l, 0.57f, 21.89f, 0.0f, 19, 400, 179, 16, 74);
  PolySpreadPair(l, 1.25f, 2.2f, 0.37f, 5, 400, 179, 16, 74);
}

// Red is fixed at 255 and the caller picks green and blue. color2[2] isn't written, so it keeps
// its value from InitFlareElement.
void Stripe(FlareLayout* l, float brightness, float size, float spread, float angle, uint8_t g,
            uint8_t b) {
  FlareElement& e = Append(l, kStripe);
  e.brightness = brightness;
  e.size = size;
  e.spread = spread;
  e.angle = angle;
  Rgb(e.color, 255, g, b);
  e.color2[0] = 255;
  e.color2[1] = 255;
}

// Twelve elements. Where a block sets just color[1] and color[2], as for the disc, red is whatever
// InitFlareElement gives, so changing the defaults there changes this preset too.
void BuildBlimpFlare(FlareLayout* l) {
  FlareElement& glow = Append(l, kGlowBall);
  glow.size = 0.387213f;
  glow.angle = 25.0f;
  glow.paramC = 300;
  Rgb(glow.color, 227, 141, 84);
  FlareElement& disc = Append(l, kDisc);
  disc.brightness = 3.330907f;
  disc.paramB = 52;
  disc.paramC = 147;
  disc.color[1] = 99;
  disc.color[2] = 66;
  FlareElement& star = Append(l, kStarFilter);
  star.brightness = 5.0f;
  star.size = 2.993308f;
  star.spread = 0.1f;
  star.angle = 54.000004f;
  star.count = 4;
  star.sides = 6;
  // The angles 29.368418 and -60.63158 are 90 degrees apart, so the four stripes cross at right
  // angles. Each angle has a dimmer, larger stripe and a brighter, smaller, paler one, so turning
  // one arm means editing two calls.
  Stripe(l, 0.524343f, 0.439335f, 16.383158f, 29.368418f, 145, 43);
  Stripe(l, 0.829549f, 0.247814f, 10.605264f, 29.368418f, 225, 186);
  Stripe(l, 0.524343f, 0.439335f, 16.383158f, -60.63158f, 145, 43);
  Stripe(l, 0.829549f, 0.247814f, 10.605264f, -60.63158f, 225, 186);
  // The same index in the three arrays describes one fan; a third fan needs an entry in each array
  // and a higher loop bound.
  const float fanBrightness[2] = {0.41307f, 0.265582f};
  const float fanAngle[2] = {36.947365f, 69.1579f};
  const int16_t fanParamA[2] = {568, 421};
  for (int i = 0; i < 2; ++i) {
    FlareElement& fan = Append(l, kRandomFan);
    fan.brightness = fanBrightness[i];
    fan.size = 3.445709f;
    fan.angle = fanAngle[i];
    fan.count = 1;
    fan.paramA = fanParamA[i];
    fan.color[1] = 181;
    fan.color[2] = 135;
  }
  FlareElement& hoop = Append(l, kChromaHoop);
  hoop.position = 1.2f;
  hoop.brightness = 1.008691f;
  hoop.spread = 17.696316f;
  hoop.angle = -64.42105f;
  hoop.count = 7;
  hoop.paramA = 652;
  FlareElement& p1 = Append(l, kSinglePoly);
  p1.position = 2.08421f;
  p1.brightness = 0.44348f;
  p1.size = 0.6f;
  p1.spread = 35.817898f;
  p1.angle = 33.0f;
  p1.sides = 4;
  p1.anamorphic = 1;
  p1.color[1] = 143;
  p1.color[2] = 163;
  FlareElement& p2 = Append(l, kSinglePoly);
  p2.position = -1.010526f;
  p2.brightness = 0.369529f;
  p2.size = 1.742382f;
  p2.spread = 27.676315f;
  p2.angle = 33.157898f;
  p2.sides = 4;
  p2.anamorphic = 1;
  p2.color[1] = 163;
  p2.color[2] = 71;
}

// Six elements, and each of them sets anamorphic to 1; clearing it on one alone would give the
// flare mixed proportions.
void BuildBasicLens(FlareLayout* l) {
  FlareElement& glow = Append(l, kGlowBall);
  glow.brightness = 1.622281f;
  glow.spread = 0.625263f;
  glow.angle = 17.052628f;
  glow.paramC = 300;
  glow.anamorphic = 1;
  glow.variant = 1;
  FlareElement& poly = Append(l, kPolySpread);
  poly.brightness = 0.746612f;
  poly.size = 0.37f;
  poly.count = 42;
  poly.paramA = 473;
  poly.paramB = 978;
  poly.paramC = 437;
  poly.anamorphic = 1;
  Rgb(poly.color, 20, 30, 50);
  FlareElement& star = Append(l, kStarFilter);
  star.brightness = 0.962247f;
  star.spread = 0.1f;
  star.angle = 11.368425f;
  star.count = 10;
  star.anamorphic = 1;
  FlareElement& circles = Append(l, kCircleSpread);
  circles.position = -0.347368f;
  circles.brightness = 1.104897f;
  circles.size = 0.28582f;
  circles.count = 24;
  circles.paramA = 273;
  circles.paramB = 926;
  circles.paramC = 547;
  circles.anamorphic = 1;
  Rgb(circles.color, 77, 169, 194);
  FlareElement& ring = Append(l, kFadedRing);
  ring.brightness = 0.277608f;
  ring.size = 0.691258f;
  ring.anamorphic = 1;
  FlareElement& spikes = Append(l, kSpikeBall);
  spikes.brightness = 0.355568f;
  spikes.size = 0.655967f;
  spikes.count = 300;
  spikes.anamorphic = 1;
}

}  // namespace

void BuildPresetFlare(FlareLayout* layout, int16_t flareType) {
  // Resetting the count makes Append start again at the first slot, over whatever the layout held.
  // A type outside 1 to 3 leaves it at 0, an empty flare.
  layout->count = 0;
  switch (flareType) {
    case 1:
      BuildWarmSunFlare(layout);
      break;
    case 2:
      BuildBlimpFlare(layout);
      break;
    case 3:
      BuildBasicLens(layout);
      break;
    default:
      break;
  }
}

// ---- Stored form --------------------------------------------------------------------------

void SwapBytes32(void* field) {
  // Works byte by byte, so the field may have any alignment. Bytes 00 00 00 0C become 0C 00 00 00,
  // and a second call restores them, which is why both conversions can use it.
  uint8_t* b = static_cast<uint8_t*>(field);
  uint8_t t = b[0];
  b[0] = b[3];
  b[3] = t;
  t = b[1];
  b[1] = b[2];
  b[2] = t;
}

void SwapBytes16(void* field) {
  uint8_t* b = static_cast<uint8_t*>(field);
  const uint8_t t = b[0];
  b[0] = b[1];
  b[1] = t;
}

namespace {

// The records a conversion visits: the stored count, held to the room in the block.
int32_t RecordsToVisit(int32_t count) {
  // Bounds the loops only: a negative count visits nothing, and the count field in the block isn't
  // changed.
  return count < 0 ? 0 : count > kMaxFlareElements ? kMaxFlareElements : count;
}

void SwapNumbers(uint8_t* record) {
  // Seven 4-byte numbers fill bytes 0 to 27 and seven 2-byte numbers bytes 28 to 41. What follows
  // isn't reversed, so a number added to the record must be added here with its offset.
  for (int f = 0; f < 7; ++f) SwapBytes32(record + 4 * f);
  for (int f = 0; f < 7; ++f) SwapBytes16(record + 28 + 2 * f);
}

bool IsBigEndianHost() {
  const uint16_t probe = 1;
  return *reinterpret_cast<const uint8_t*>(&probe) == 0;
}

}  // namespace

// Both conversions reverse bytes, which on a big-endian processor would be wrong: there the
// native form is the stored form and only the name's count byte changes.
void FlareLayoutToStored(FlareSequenceData* block) {
  uint8_t* base = reinterpret_cast<uint8_t*>(block);
  const bool swap = !IsBigEndianHost();
  if (swap) SwapBytes32(base);
  // The count has to be read before the bytes at offset 4 are reversed. Afterwards, on a
  // little-endian host, 12 would read as 201326592 and every slot would be converted.
  const int32_t count = RecordsToVisit(block->layout.count);
  if (swap) SwapBytes32(base + 4);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* record = base + 8 + 120 * i;
    if (swap) SwapNumbers(record);
    // Counts the non-zero bytes from 53 on, 67 at most, then writes the count over the first of
    // them. That byte is counted too: four bytes and a zero give 4. Its old value isn't stored;
    // the way back puts 112 there.
    int32_t n = 0;
    while (53 + n < 120 && record[53 + n] != 0) ++n;
    record[53] = uint8_t(n);
  }
}

void FlareLayoutFromStored(FlareSequenceData* block) {
  uint8_t* base = reinterpret_cast<uint8_t*>(block);
  const bool swap = !IsBigEndianHost();
  if (swap) {
    // The opposite order to FlareLayoutToStored: here the count is usable only once its bytes are
    // in native order.
    SwapBytes32(base);
    SwapBytes32(base + 4);
  }
  const int32_t count = RecordsToVisit(block->layout.count);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* record = base + 8 + 120 * i;
    if (swap) SwapNumbers(record);
    int32_t c = record[53];
    // A count past the record's room ends the name at the record's last byte.
    if (c > 65) c = 65;
    // At the limit of 65 the zero lands on 54 + 65 = 119, the last byte of the 120-byte record.
    record[54 + c] = 0;
    record[53] = 112;
  }
}

}  // namespace flare
