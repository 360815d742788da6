// Worked values of every operation: {op, source, destination, opacity, invert, expected} rows,
// each run in all four format pairs through both the fast and the reference rows.
#include <string>

#include "tests/pixel/xfer/XferTestSupport.h"

namespace {

// Field order matters because Row fills this aggregate by position: op, source, destination,
// opacity, invert, expected, weights. A field added in the middle shifts the later values of the
// initialiser in Row.
struct WorkedValue {
  CompositeOp op;
  Argb src, dst;
  float opacity;
  bool invert;
  Argb expected;
  Argb weights;  // by channel name; laid out in the source's byte order for each pair
};

// Google Test finds this function by argument-dependent lookup, so it has to stay in the same
// namespace as WorkedValue. Without it a failing row would be reported as a dump of the object's
// bytes.
void PrintTo(const WorkedValue& w, std::ostream* os) {
  *os << CompositeOpName(w.op) << " of " << w.src << " over " << w.dst << " at " << w.opacity
      << (w.invert ? " inverted" : "") << " gives " << w.expected;
}

// Argb lists alpha first, then red, green and blue, so the first argument is the alpha and the
// second fills the three colours.
Argb Grey(uint8_t a, uint8_t v) { return {a, v, v, v}; }

constexpr float kHalf = 0.5f;  // opacity byte 127
// The default for rows of operations that take no weights. For the matte operations it is a case
// of its own: the weighted sum of the source channels is then 0.
constexpr Argb kNoWeights = {0, 0, 0, 0};

// The expected pixel comes before invert and the weights, unlike in WorkedValue, so that the two
// rarely used arguments can be left out. The result is a vector of one, which lets Append take
// single rows and whole groups alike.
std::vector<WorkedValue> Row(CompositeOp op, Argb s, Argb d, float o, Argb e, bool invert = false,
                             Argb w = kNoWeights) {
  return {{op, s, d, o, invert, e, w}};
}

// The two vectors must be different objects: inserting a vector's own range into itself is
// undefined.
void Append(std::vector<WorkedValue>& to, const std::vector<WorkedValue>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// One-channel tables: s and d in all three colour channels, both opaque, opacity 1.
struct ChannelCase {
  // One result per operation, in the order of the ops array passed along with the table. A table
  // that lists fewer than four results has the rest set to 0, and the column count keeps those
  // zeros from becoming test rows.
  uint8_t s, d, out[4];
};

// Turns each case into one row per operation. With the Light ops, {200, 0, {200, 0, 0, 145}}
// becomes four rows, the last being Hard Light of opaque grey 200 over opaque grey 0, giving 145.
// The caller passes n because the table arrives here as a pointer, which no longer knows its size.
void AppendChannelTable(std::vector<WorkedValue>& to, const CompositeOp (&ops)[4],
                        const ChannelCase* cases, size_t n, int columns) {
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < columns; ++c)
      Append(to, Row(ops[c], Grey(255, cases[i].s), Grey(255, cases[i].d), 1.0f,
                     Grey(255, cases[i].out[c])));
}

// In the first Normal row both alphas are 128: 128 + 128 - 64 = 192. The colours join
// premultiplied, 200 giving 100 and 100 giving 50, of which 127/255 or 25 stays visible; 125 * 255
// / 192 is then 166.
std::vector<WorkedValue> BasicModes() {
  std::vector<WorkedValue> v;
  // Normal.
  Append(v, Row(kCompositeOpNormal, Grey(128, 200), Grey(128, 100), 1.0f, Grey(192, 166)));
  // The inversion acts on the source alpha before blending: an opaque source becomes transparent
  // and leaves the destination as it is.
  Append(v, Row(kCompositeOpNormal, {255, 1, 2, 3}, {77, 9, 8, 7}, 1.0f, {77, 9, 8, 7}, true));
  // The opposite case: alpha 0 inverts to 255, so the colour bytes stored under a transparent
  // pixel do show and must not be dropped early.
  Append(v, Row(kCompositeOpNormal, {0, 1, 2, 3}, {77, 9, 8, 7}, 1.0f, {255, 1, 2, 3}, true));
  // Over a transparent destination the source colour comes back unchanged at any source alpha; the
  // 99s must not leak into the result.
  Append(v, Row(kCompositeOpNormal, {128, 10, 20, 30}, {0, 99, 99, 99}, 1.0f, {128, 10, 20, 30}));
  Append(v, Row(kCompositeOpNormal, {255, 10, 20, 30}, {0, 99, 99, 99}, 1.0f, {255, 10, 20, 30}));
  Append(v, Row(kCompositeOpNormal, {0, 10, 20, 30}, {40, 99, 99, 99}, 1.0f, {40, 99, 99, 99}));
  // Behind.
  Append(v, Row(kCompositeOpBehind, Grey(255, 200), Grey(255, 100), 1.0f, Grey(255, 100)));
  // An opaque destination hides the source completely, so lowering the opacity makes no difference
  // to the row before.
  Append(v, Row(kCompositeOpBehind, Grey(255, 200), Grey(255, 100), kHalf, Grey(255, 100)));
  // The source counts with what the destination leaves uncovered, 255 - 128 = 127. The two alphas
  // then join as in Normal, 127 + 128 - 64 = 191, so the result stays short of opaque although the
  // source is opaque.
  Append(v, Row(kCompositeOpBehind, Grey(255, 200), Grey(128, 100), 1.0f, Grey(191, 167)));
  Append(v, Row(kCompositeOpBehind, {255, 10, 20, 30}, {0, 99, 99, 99}, 1.0f, {255, 10, 20, 30}));
  // Add: the opacity reaches only the alpha; over transparency the colour is divided back.
  Append(v, Row(kCompositeOpAdd, {255, 100, 0, 20}, {255, 200, 50, 10}, 0.0f, {255, 255, 50, 30}));
  // Alpha is 128 * 127 / 255 = 64. The colour is not faded: 100 at alpha 128 is 50 premultiplied,
  // and 50 * 255 / 64 = 199.2 is rounded up to 200.
  Append(v, Row(kCompositeOpAdd, Grey(128, 100), Grey(0, 0), kHalf, Grey(64, 200)));
  // 100 + 200 exceeds a byte and stops at 255 instead of wrapping to 44.
  Append(v, Row(kCompositeOpAdd, {255, 100, 0, 0}, {255, 200, 50, 0}, 1.0f, {255, 255, 50, 0}));
  // Multiply.
  Append(v, Row(kCompositeOpMultiply, {255, 255, 128, 0}, {255, 10, 200, 77}, 1.0f,
                {255, 10, 100, 0}));
  return v;
}

// The cases sit at the switch points of these modes. Overlay multiplies for destinations below 128
// and screens from 128 on: source 100 gives 2 * 100 * 127 / 255 = 100 over 127, but 255 - 2 * 155
// * 127 / 255 = 101 over 128. Hard Light makes the same choice by the source, hence the rows with
// source 127 and 128.
std::vector<WorkedValue> LightModes() {
  static const ChannelCase cases[] = {
      {0, 0, {0, 0, 0, 0}},
      {0, 128, {128, 2, 64, 0}},
      {255, 128, {255, 254, 192, 255}},
      {0, 255, {255, 255, 255, 0}},
      {200, 0, {200, 0, 0, 145}},
      {100, 127, {177, 100, 113, 100}},
      {100, 128, {178, 101, 114, 100}},
      {127, 200, {227, 200, 199, 199}},
      {128, 200, {228, 200, 201, 200}},
      {64, 64, {112, 32, 40, 32}},
      {192, 64, {208, 96, 88, 161}},
      {128, 128, {192, 128, 128, 128}},
  };
  // The order here has to match the four results of each case above; changing one without the
  // other pairs results with the wrong operation.
  static const CompositeOp ops[4] = {kCompositeOpScreen, kCompositeOpOverlay, kCompositeOpSoftLight,
                                     kCompositeOpHardLight};
  std::vector<WorkedValue> v;
  AppendChannelTable(v, ops, cases, sizeof cases / sizeof cases[0], 4);
  // The straight frame around a blend: the clamp of a premultiplied result equal to its alpha,
  // and a blend faded by the destination alpha.
  Append(v, Row(kCompositeOpScreen, Grey(255, 255), Grey(128, 255), kHalf, Grey(191, 255)));
  // Both alphas are partial here: opacity byte 127 over destination alpha 128 gives 127 + 128 - 64
  // = 191. Three different channels also reveal a mix-up of colour bytes, which grey rows cannot.
  Append(v, Row(kCompositeOpScreen, {255, 200, 100, 50}, {128, 40, 80, 120}, kHalf,
                {191, 150, 109, 105}));
  return v;
}

std::vector<WorkedValue> DodgeBurnModes() {
  // Results are Color Dodge, then Color Burn. Dodge divides the destination by 255 - s: 64 over 64
  // gives 64 * 255 / 191 = 85. Burn divides the inverted destination by s: 127 over 200 gives 255
  // - 55 * 255 / 127 = 145. The corners cover division by zero: a black destination stays black
  // under a white source in Dodge, and a white one stays white under a black source in Burn.
  static const ChannelCase cases[] = {
      {0, 0, {0, 0}},       {0, 128, {128, 0}},     {0, 254, {254, 0}},     {0, 255, {255, 255}},
      {255, 0, {0, 0}},     {255, 128, {255, 128}}, {255, 254, {255, 254}}, {1, 1, {1, 0}},
      {1, 254, {255, 0}},   {64, 64, {85, 0}},      {100, 127, {209, 0}},   {127, 200, {255, 145}},
      {128, 128, {255, 1}}, {192, 64, {255, 1}},    {254, 0, {0, 0}},       {254, 254, {255, 254}},
  };
  // The two zeros merely fill the array to the size AppendChannelTable expects; the column count
  // of 2 stops before them.
  static const CompositeOp ops[4] = {kCompositeOpColorDodge, kCompositeOpColorBurn, 0, 0};
  std::vector<WorkedValue> v;
  AppendChannelTable(v, ops, cases, sizeof cases / sizeof cases[0], 2);
  // Opacity 0 does not switch Color Dodge off: the colour is still 50 * 255 / 155 = 82, where a
  // faded blend would leave 50.
  Append(v, Row(kCompositeOpColorDodge, Grey(255, 100), Grey(255, 50), 0.0f, Grey(255, 82)));
  // The destination's 50 counts as 0 because its alpha is 0. What remains is the unfaded source
  // colour divided by the faded alpha: 100 * 255 / 127 = 201.
  Append(v, Row(kCompositeOpColorDodge, Grey(255, 100), Grey(0, 50), kHalf, Grey(127, 201)));
  Append(v, Row(kCompositeOpColorDodge, Grey(0, 100), Grey(0, 50), 1.0f, Grey(0, 0)));
  // With a result alpha of 0 the division back to straight colour has no divisor: a zero channel
  // stays 0 and a non-zero one becomes 255, the same rule the un-premultiply cases at the end
  // check.
  Append(v, Row(kCompositeOpColorDodge, {128, 100, 0, 255}, Grey(0, 50), 0.0f, {0, 255, 0, 255}));
  // The destination is premultiplied before the dodge. Red 60 at alpha 128 is 30, and 30 * 255 /
  // (255 - 200) = 139; green 255 becomes 128, and 128 * 255 / 245 = 133.
  Append(v, Row(kCompositeOpColorDodge, {255, 200, 10, 0}, {128, 60, 255, 0}, 1.0f,
                {255, 139, 133, 0}));
  // Color Burn keeps the straight frame's shortcuts.
  Append(v, Row(kCompositeOpColorBurn, Grey(0, 100), Grey(200, 50), 1.0f, Grey(200, 50)));
  // A transparent destination hands back the source whole, alpha 90 included.
  Append(v, Row(kCompositeOpColorBurn, Grey(90, 100), Grey(0, 50), 1.0f, Grey(90, 100)));
  return v;
}

std::vector<WorkedValue> ComparisonModes() {
  const Argb white = Grey(255, 255), black = Grey(255, 0), mid = Grey(255, 128);
  const Argb colour = {255, 77, 160, 240};
  std::vector<WorkedValue> v;
  Append(v, Row(kCompositeOpDarken, white, mid, 1.0f, mid));
  Append(v, Row(kCompositeOpDarken, black, colour, 1.0f, black));
  Append(v, Row(kCompositeOpDarken, colour, colour, 1.0f, colour));
  // Each channel is compared by itself, so the result mixes both pixels: red and green come from
  // different sides, and the equal blue stays 90.
  Append(v, Row(kCompositeOpDarken, {255, 200, 50, 90}, {255, 100, 150, 90}, 1.0f,
                {255, 100, 50, 90}));
  Append(v, Row(kCompositeOpLighten, {255, 200, 50, 90}, {255, 100, 150, 90}, 1.0f,
                {255, 200, 150, 90}));
  Append(v, Row(kCompositeOpLighten, black, mid, 1.0f, mid));
  Append(v, Row(kCompositeOpLighten, white, colour, 1.0f, white));
  // Difference is symmetric: this row and the next swap the pixels and both give 255 - 128 = 127.
  Append(v, Row(kCompositeOpDifference, white, mid, 1.0f, Grey(255, 127)));
  Append(v, Row(kCompositeOpDifference, mid, white, 1.0f, Grey(255, 127)));
  Append(v, Row(kCompositeOpDifference, black, colour, 1.0f, colour));
  Append(v, Row(kCompositeOpDifference, colour, colour, 1.0f, black));
  // Exclusion is s + d - 2sd/255. A white source inverts the destination, here 200 to 55 and 3 to
  // 252, and a black source leaves it alone.
  Append(v, Row(kCompositeOpExclusion, white, {255, 200, 100, 3}, 1.0f, {255, 55, 155, 252}));
  Append(v, Row(kCompositeOpExclusion, black, {255, 200, 100, 3}, 1.0f, {255, 200, 100, 3}));
  Append(v, Row(kCompositeOpExclusion, mid, mid, 1.0f, mid));
  // 64 + 64 - 2 * 16 = 96.
  Append(v, Row(kCompositeOpExclusion, Grey(255, 64), Grey(255, 64), 1.0f, Grey(255, 96)));
  // The blend, black, counts with the destination alpha of 128 and the plain source with the
  // remaining 127, so white contributes 127.
  Append(v, Row(kCompositeOpDarken, white, Grey(128, 0), 1.0f, Grey(255, 127)));
  Append(v, Row(kCompositeOpDifference, white, Grey(128, 0), 1.0f, white));
  // Difference passes through premultiplied bytes and so loses precision even over nothing: 101 at
  // alpha 128 becomes 51, and 51 * 255 / 128 rounds up to 102.
  Append(v,
         Row(kCompositeOpDifference, {128, 200, 255, 101}, Grey(0, 0), 1.0f, {128, 200, 255, 102}));
  // The same loss at alpha 3, where a channel can hold just 0 to 3: 200 becomes 2 and returns as
  // 170, 101 becomes 1 and returns as 85.
  Append(v, Row(kCompositeOpDifference, {3, 200, 255, 101}, Grey(0, 0), 1.0f, {3, 170, 255, 85}));
  Append(v, Row(kCompositeOpDifference, Grey(0, 200), Grey(128, 100), 1.0f, Grey(128, 100)));
  // Unlike Difference above, these three return the source bytes exactly over a transparent
  // destination, even at alpha 1, where a premultiplied round trip would ruin the colours.
  for (CompositeOp op : {kCompositeOpDarken, kCompositeOpLighten, kCompositeOpExclusion})
    for (uint8_t a : {1, 77, 254, 255})
      Append(v, Row(op, {a, 10, 200, 30}, {0, 90, 90, 90}, 1.0f, {a, 10, 200, 30}));
  return v;
}

// The results follow a hue, lightness and saturation model in which lightness is the mean of the
// highest and lowest channel: d has (40 + 120) / 2 = 80, which is why Color with a grey source
// gives grey 80. Results such as {255, 1, 1} for lightness 128 come from the same rule, as (255 +
// 1) / 2 = 128.
std::vector<WorkedValue> ComponentModes() {
  const Argb s = {255, 200, 100, 50}, d = {255, 40, 80, 120}, grey = Grey(255, 128);
  const Argb white = Grey(255, 255), black = Grey(255, 0), red = {255, 255, 0, 0};
  std::vector<WorkedValue> v;
  Append(v, Row(kCompositeOpHue, s, d, 1.0f, {255, 120, 66, 39}));
  // Grey has no hue and is treated as red, so the result is a red with the lightness and
  // saturation of d.
  Append(v, Row(kCompositeOpHue, grey, d, 1.0f, {255, 120, 39, 39}));
  // A destination without saturation stays grey whatever hue it is given.
  Append(v, Row(kCompositeOpHue, s, Grey(255, 90), 1.0f, Grey(255, 90)));
  Append(v, Row(kCompositeOpHue, {255, 0, 0, 255}, s, 1.0f, {255, 49, 49, 200}));
  Append(v, Row(kCompositeOpHue, {255, 255, 255, 0}, {255, 0, 0, 255}, 1.0f, {255, 255, 255, 0}));
  Append(v, Row(kCompositeOpHue, {255, 0, 255, 0}, red, 1.0f, {255, 0, 255, 0}));
  Append(v, Row(kCompositeOpSaturation, s, d, 1.0f, {255, 31, 80, 128}));
  Append(v, Row(kCompositeOpSaturation, grey, d, 1.0f, Grey(255, 80)));
  // The hue comes from the destination, and grey again reads as red; the source supplies full
  // saturation.
  Append(v, Row(kCompositeOpSaturation, red, grey, 1.0f, {255, 255, 1, 1}));
  Append(v, Row(kCompositeOpColor, s, d, 1.0f, {255, 128, 64, 31}));
  Append(v, Row(kCompositeOpColor, grey, d, 1.0f, Grey(255, 80)));
  Append(v, Row(kCompositeOpColor, red, white, 1.0f, white));
  Append(v, Row(kCompositeOpColor, red, black, 1.0f, black));
  Append(v, Row(kCompositeOpColor, red, grey, 1.0f, {255, 255, 1, 1}));
  Append(v, Row(kCompositeOpColor, {255, 0, 0, 255}, Grey(255, 64), 1.0f, {255, 0, 0, 128}));
  // Lightness 125 from s with the saturation of d, one half: the highest channel is 125 * 1.5 =
  // 187 and the lowest 125 * 0.5 = 62.
  Append(v, Row(kCompositeOpLuminance, s, d, 1.0f, {255, 62, 125, 187}));
  Append(v, Row(kCompositeOpLuminance, Grey(255, 100), d, 1.0f, {255, 49, 100, 150}));
  Append(v, Row(kCompositeOpLuminance, grey, red, 1.0f, {255, 255, 1, 1}));
  Append(v, Row(kCompositeOpLuminance, white, d, 1.0f, white));
  Append(v, Row(kCompositeOpLuminance, black, d, 1.0f, black));
  // The destination alpha weighs the opaque Hue result against the plain source: red is 120 * 128
  // / 255 + 200 * 127 / 255 = 160.
  Append(v, Row(kCompositeOpHue, s, {128, 40, 80, 120}, 1.0f, {255, 160, 83, 45}));
  // Here the source alpha weighs the result against the destination: red goes about half way from
  // 40 to 120, to 80.
  Append(v, Row(kCompositeOpHue, {128, 200, 100, 50}, d, 1.0f, {255, 80, 73, 80}));
  for (CompositeOp op :
       {kCompositeOpHue, kCompositeOpSaturation, kCompositeOpColor, kCompositeOpLuminance})
    Append(v, Row(op, s, {0, 40, 80, 120}, 1.0f, s));
  return v;
}

// Stencils and silhouettes scale the destination alpha and leave its colours 1, 2, 3 alone, while
// Alpha Add and Luminescent Premult change the colours as well.
std::vector<WorkedValue> StencilModes() {
  const Argb d = {200, 1, 2, 3};
  std::vector<WorkedValue> v;
  Append(v, Row(kCompositeOpStencilAlpha, {128, 0, 0, 0}, d, 1.0f, {100, 1, 2, 3}));
  // Source alpha and opacity combine first, 128 * 127 / 255 = 64, and then scale the destination:
  // 200 * 64 / 255 = 50.
  Append(v, Row(kCompositeOpStencilAlpha, {128, 0, 0, 0}, d, kHalf, {50, 1, 2, 3}));
  Append(v, Row(kCompositeOpSilhouetteAlpha, {128, 0, 0, 0}, d, 1.0f, {100, 1, 2, 3}));
  // Pure red counts as about half, in line with the mean of highest and lowest channel. A luma
  // weighted by colour, near 77 for red, would give 60 instead of 100.
  Append(v, Row(kCompositeOpStencilLuma, {255, 255, 0, 0}, d, 1.0f, {100, 1, 2, 3}));
  Append(v, Row(kCompositeOpStencilLuma, Grey(255, 255), d, 1.0f, {200, 1, 2, 3}));
  Append(v, Row(kCompositeOpStencilLuma, Grey(255, 255), d, 1.0f, {0, 1, 2, 3}, true));
  Append(v, Row(kCompositeOpSilhouetteLuma, {255, 255, 0, 0}, d, 1.0f, {100, 1, 2, 3}));
  // Alphas add up to 255 and so do the premultiplied colours: green is 50 * 100 / 255 + 100 * 155
  // / 255 = 20 + 61 = 81.
  Append(v, Row(kCompositeOpAlphaAdd, {100, 200, 50, 0}, {155, 0, 100, 255}, 1.0f,
                {255, 78, 81, 155}));
  Append(v, Row(kCompositeOpAlphaAdd, {255, 10, 20, 30}, {200, 100, 100, 100}, 1.0f,
                {255, 10, 20, 30}));
  Append(v, Row(kCompositeOpAlphaAdd, {255, 10, 20, 30}, {200, 100, 100, 100}, 0.0f,
                {200, 100, 100, 100}));
  // m = 254 adds the premultiplied destination; m = 255 replaces it: the result jumps.
  Append(v, Row(kCompositeOpAlphaAdd, {254, 100, 50, 0}, {200, 100, 100, 100}, 1.0f,
                {255, 178, 128, 78}));
  Append(v, Row(kCompositeOpAlphaAdd, {255, 100, 50, 0}, {200, 100, 100, 100}, 1.0f,
                {255, 100, 50, 0}));
  Append(v, Row(kCompositeOpLuminescentPremult, {128, 255, 0, 64}, {0, 9, 9, 9}, 1.0f,
                {128, 255, 0, 128}));
  // The source colour counts as already premultiplied and is added as it stands: red is 100 + 200
  // * 127 / 255 = 200.
  Append(v, Row(kCompositeOpLuminescentPremult, {128, 100, 0, 64}, {255, 200, 100, 0}, 1.0f,
                {255, 200, 50, 64}));
  // Alpha is 64 + 128 - 32 = 160. Red is 60 plus 100 * 191 / 255 = 75, and 135 * 255 / 160 rounds
  // up to 216.
  Append(v, Row(kCompositeOpLuminescentPremult, {64, 60, 30, 0}, {128, 200, 100, 50}, 1.0f,
                {160, 216, 107, 30}));
  // Opacity 0: stencils clear the alpha, silhouettes keep it, 30 and 31 keep the pixel.
  Append(v, Row(kCompositeOpStencilAlpha, Grey(255, 9), d, 0.0f, {0, 1, 2, 3}));
  Append(v, Row(kCompositeOpStencilLuma, Grey(255, 9), d, 0.0f, {0, 1, 2, 3}));
  Append(v, Row(kCompositeOpSilhouetteAlpha, Grey(255, 9), d, 0.0f, d));
  Append(v, Row(kCompositeOpSilhouetteLuma, Grey(255, 9), d, 0.0f, d));
  Append(v, Row(kCompositeOpLuminescentPremult, Grey(255, 9), d, 0.0f, d));
  // Inverted, a transparent source counts as opaque.
  Append(v, Row(kCompositeOpAlphaAdd, {0, 10, 20, 30}, d, 1.0f, {255, 10, 20, 30}, true));
  Append(v, Row(kCompositeOpStencilAlpha, {0, 10, 20, 30}, d, 1.0f, d, true));
  // The stored source alpha is what Alpha Add adds, whatever scales m.
  Append(v, Row(kCompositeOpAlphaAdd, {200, 10, 20, 30}, {100, 0, 0, 0}, kHalf, {255, 4, 8, 12}));
  // 31 over transparency: the colour divided by m, clamped where it reaches m.
  Append(v, Row(kCompositeOpLuminescentPremult, {100, 50, 100, 200}, {0, 0, 0, 0}, 1.0f,
                {100, 128, 255, 255}));
  return v;
}

std::vector<WorkedValue> MatteOps() {
  // Weights for alpha, red, green and blue: 255 picks one channel whole. The luma weights add up
  // to 253, so white yields 253 and not 255.
  const Argb red = {0, 255, 0, 0}, alpha = {255, 0, 0, 0}, luma = {0, 78, 155, 20};
  const Argb m200 = {200, 1, 2, 3}, m100 = {100, 1, 2, 3};
  std::vector<WorkedValue> v;
  // A matte operation changes the destination alpha and nothing else, so the expected colours are
  // copied from d and a case names just the resulting alpha. In the last case two weights of 255
  // on white sum to 510, whose low byte is 254.
  auto matte = [&](CompositeOp op, Argb s, Argb d, uint8_t out, bool inv, Argb w) {
    Append(v, Row(op, s, d, 1.0f, {out, d.r, d.g, d.b}, inv, w));
  };
  matte(kCompositeOpChannelsToMatte, {10, 20, 30, 40}, m200, 20, false, red);
  matte(kCompositeOpChannelsToMatte, {10, 20, 30, 40}, m200, 10, false, alpha);
  matte(kCompositeOpChannelsToMatte, {10, 20, 30, 40}, m200, 40, false, {0, 0, 0, 255});
  matte(kCompositeOpChannelsToMatte, Grey(255, 255), m200, 253, false, luma);
  matte(kCompositeOpChannelsToMatte, Grey(255, 0), m200, 0, false, luma);
  matte(kCompositeOpChannelsToMatte, {255, 255, 0, 0}, m200, 78, false, luma);
  // All weights 0: e = 0.
  matte(kCompositeOpChannelsToMatte, Grey(255, 255), m200, 0, false, kNoWeights);
  matte(kCompositeOpChannelsToMatte, Grey(255, 255), m200, 255, true, kNoWeights);
  // With a combined value of 0 the five operations part ways: add, subtract and difference keep
  // 200, while 0 - 200 stops at 0 and the product is 0.
  matte(kCompositeOpAddMatte, Grey(255, 255), m200, 200, false, kNoWeights);
  matte(kCompositeOpSubtractMatte, Grey(255, 255), m200, 200, false, kNoWeights);
  matte(kCompositeOpDifferenceMatte, Grey(255, 255), m200, 200, false, kNoWeights);
  matte(kCompositeOpSubtractFromMatte, Grey(255, 255), m200, 0, false, kNoWeights);
  matte(kCompositeOpMultiplyMatte, Grey(255, 255), m200, 0, false, kNoWeights);
  // e taken from the red byte.
  matte(kCompositeOpAddMatte, {9, 100, 0, 0}, m200, 255, false, red);
  // Destination minus source value, 100 - 200, stops at 0; the next row subtracts the other way
  // round and gives 100. The source alpha of 9 has weight 0 and must not show up.
  matte(kCompositeOpSubtractMatte, {9, 200, 0, 0}, m100, 0, false, red);
  matte(kCompositeOpSubtractFromMatte, {9, 200, 0, 0}, m100, 100, false, red);
  matte(kCompositeOpDifferenceMatte, {9, 200, 0, 0}, m100, 100, false, red);
  matte(kCompositeOpDifferenceMatte, {9, 100, 0, 0}, {200, 1, 2, 3}, 100, false, red);
  matte(kCompositeOpMultiplyMatte, {9, 255, 0, 0}, {77, 1, 2, 3}, 77, false, red);
  matte(kCompositeOpMultiplyMatte, {9, 77, 0, 0}, {255, 1, 2, 3}, 77, false, red);
  matte(kCompositeOpMultiplyMatte, {9, 128, 0, 0}, {128, 1, 2, 3}, 64, false, red);
  // The inversion applies to the combined value.
  matte(kCompositeOpAddMatte, {9, 100, 0, 0}, m200, 0, true, red);
  matte(kCompositeOpChannelsToMatteInternal, {10, 20, 30, 40}, m200, 20, false, red);
  // Weights summing above 255 wrap to the low byte.
  matte(kCompositeOpChannelsToMatte, Grey(255, 255), m200, 254, false, {255, 255, 0, 0});
  return v;
}

// These operations differ in which alpha they keep and in what the opacity means, so most sources
// and destinations here have different alphas to tell the two apart.
std::vector<WorkedValue> InternalOps() {
  const Argb s = {200, 10, 20, 30}, d = {90, 1, 2, 3}, red = {0, 255, 0, 0};
  std::vector<WorkedValue> v;
  Append(v, Row(kCompositeOpOpaqueFade, s, {0, 1, 2, 3}, 0.0f, {0, 1, 2, 3}));
  // The source alpha of 10 is ignored: the opacity alone covers the transparent destination and
  // becomes the result alpha, 128.
  Append(v, Row(kCompositeOpOpaqueFade, {10, 200, 100, 50}, {0, 1, 2, 3}, OpacityFor(128),
                {128, 200, 100, 50}));
  Append(v, Row(kCompositeOpOpaqueFade, {10, 200, 0, 0}, Grey(255, 0), OpacityFor(128),
                {255, 100, 0, 0}));
  Append(v, Row(kCompositeOpOpaqueFade, {0, 200, 0, 0}, Grey(255, 0), OpacityFor(128),
                {255, 100, 0, 0}));
  Append(v, Row(kCompositeOpOpaqueFade, {0, 200, 0, 0}, Grey(255, 0), 1.0f, {255, 200, 0, 0}));
  Append(v,
         Row(kCompositeOpOpaqueFade, Grey(9, 255), Grey(255, 255), OpacityFor(77), Grey(255, 255)));
  // Copy ignores the opacity, while Copy Faded below scales the alpha with it and keeps the
  // colours: 200 * 127 / 255 = 100.
  Append(v, Row(kCompositeOpCopy, s, d, 0.3f, s));
  Append(v, Row(kCompositeOpCopyFaded, s, d, 0.0f, {0, 10, 20, 30}));
  Append(v, Row(kCompositeOpCopyFaded, s, d, 1.0f, s));
  Append(v, Row(kCompositeOpCopyFaded, s, d, kHalf, {100, 10, 20, 30}));
  Append(v, Row(kCompositeOpMixKeepAlpha, {0, 10, 20, 30}, d, 1.0f, d));
  // The source alpha mixes the colours, 255 * 128 / 255 = 128 over black, and is then stored as
  // the result alpha in place of the destination's 255.
  Append(v, Row(kCompositeOpMixKeepAlpha, {128, 255, 0, 0}, Grey(255, 0), 1.0f, {128, 128, 0, 0}));
  Append(v, Row(kCompositeOpMixKeepAlpha, {255, 10, 20, 30}, d, 0.0f, {255, 10, 20, 30}));
  // The weights are used as a colour here, not as factors: the source supplies just its alpha,
  // which mixes this red over the destination.
  Append(v, Row(kCompositeOpTintMix, {255, 10, 20, 30}, d, 1.0f, {255, 255, 0, 0}, false, red));
  Append(v, Row(kCompositeOpTintMix, {0, 10, 20, 30}, d, 1.0f, d, false, red));
  Append(v, Row(kCompositeOpRedMixAsGrey, {255, 77, 88, 99}, d, 1.0f, Grey(255, 77)));
  Append(v, Row(kCompositeOpGreenMixAsGrey, {255, 77, 88, 99}, d, 1.0f, Grey(255, 88)));
  Append(v, Row(kCompositeOpBlueMixAsGrey, {255, 77, 88, 99}, d, 1.0f, Grey(255, 99)));
  // Of the destination its red byte, 0, is used; taking green or blue, both 255, would give 255
  // instead of 128.
  Append(v,
         Row(kCompositeOpRedMixAsGrey, {128, 255, 0, 0}, {50, 0, 255, 255}, 1.0f, Grey(128, 128)));
  Append(v, Row(kCompositeOpRedMixAsGrey, {0, 255, 0, 0}, d, 1.0f, d));
  Append(v, Row(kCompositeOpTint, s, d, 0.0f, s, false, red));
  Append(v, Row(kCompositeOpTint, Grey(255, 0), d, kHalf, {255, 127, 0, 0}, false, red));
  // The tint's share is opacity times source alpha, 127 * 128 / 255 = 64, and the source alpha
  // itself is kept.
  Append(v, Row(kCompositeOpTint, Grey(128, 0), d, kHalf, {128, 64, 0, 0}, false, red));
  Append(v, Row(kCompositeOpTint, Grey(255, 0), d, 1.0f, {255, 255, 0, 0}, false, red));
  Append(v, Row(kCompositeOpTint, Grey(128, 0), d, 1.0f, {128, 128, 0, 0}, false, red));
  Append(v, Row(kCompositeOpTint, {0, 10, 20, 30}, d, 1.0f, {0, 10, 20, 30}, false, red));
  Append(v, Row(kCompositeOpAlphaAsGrey, s, d, 1.0f, {200, 200, 200, 200}));
  Append(v, Row(kCompositeOpInverseAlphaAsGrey, s, d, 1.0f, {200, 55, 55, 55}));
  Append(v, Row(kCompositeOpRedAsGrey, s, d, 1.0f, {200, 10, 10, 10}));
  Append(v, Row(kCompositeOpGreenAsGrey, s, d, 1.0f, {200, 20, 20, 20}));
  Append(v, Row(kCompositeOpBlueAsGrey, s, d, 1.0f, {200, 30, 30, 30}));
  Append(v, Row(kCompositeOpClearAlpha, s, d, 1.0f, {0, 10, 20, 30}));
  Append(v, Row(kCompositeOpInvertAlpha, s, d, 1.0f, {55, 10, 20, 30}));
  // The two shares add up to 255: at opacity byte 127 the source counts 127 and the destination
  // 128, so white over nothing gives 127 and the reverse 128. Opacity 0.999 becomes byte 254, not
  // 255, which leaves the destination a share of 1.
  for (CompositeOp op : {kCompositeOpCrossFade, kCompositeOpCrossFadeAll}) {
    Append(v, Row(op, Grey(255, 255), Grey(0, 0), kHalf, Grey(127, 127)));
    Append(v, Row(op, Grey(0, 0), Grey(255, 255), kHalf, Grey(128, 128)));
    Append(v, Row(op, Grey(255, 255), Grey(0, 0), 0.999f, Grey(254, 254)));
    Append(v, Row(op, Grey(0, 0), Grey(255, 255), 0.999f, Grey(1, 1)));
    Append(v, Row(op, s, d, 1.0f, s));
    Append(v, Row(op, s, d, 0.0f, d));
    // The bytes are mixed as stored, without regard to alpha: red is 10 * 127 / 255 + 200 * 128 /
    // 255 = 105 although the source is transparent.
    Append(v, Row(op, {0, 10, 20, 30}, {200, 200, 200, 200}, kHalf, {100, 105, 110, 115}));
  }
  return v;
}

// The order of the groups and of the rows in them sets the index in each test name, so a row added
// in the middle renumbers the tests after it.
std::vector<WorkedValue> AllWorkedValues() {
  std::vector<WorkedValue> v;
  for (const auto& part : {BasicModes(), LightModes(), DodgeBurnModes(), ComparisonModes(),
                           ComponentModes(), StencilModes(), MatteOps(), InternalOps()})
    Append(v, part);
  return v;
}

class XferWorkedValue : public ::testing::TestWithParam<WorkedValue> {};

// Each row runs twice through all pairs of source and destination format, so one wrong value can
// fail several times; the trace text tells which rows and formats were in use.
TEST_P(XferWorkedValue, GivesTheValueInEveryFormatPair) {
  const WorkedValue& w = GetParam();
  for (bool reference : {false, true}) {
    // This switch outlives the call, so it is put back after the loops for the tests that follow.
    // The check inside is an EXPECT, which carries on after a failure; an ASSERT would return
    // early and skip the reset.
    SetXferReferenceRowsOnly(reference);
    for (OSType sf : kFormats) {
      for (OSType df : kFormats) {
        SCOPED_TRACE(std::string(FormatName(sf)) + ">" + FormatName(df) +
                     (reference ? " reference" : " fast"));
        EXPECT_EQ(CompositeRow(w.op, w.src, w.dst, w.opacity, w.invert, w.weights, sf, df),
                  w.expected)
            << CompositeOpName(w.op) << " of " << w.src << " over " << w.dst << " at " << w.opacity;
      }
    }
  }
  SetXferReferenceRowsOnly(false);
}

// Google Test requires unique names made of letters, digits and underscores. Many rows share an
// operation, and the index keeps their names apart.
std::string WorkedValueName(const ::testing::TestParamInfo<WorkedValue>& info) {
  return std::string(CompositeOpName(info.param.op)) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(AllOps, XferWorkedValue, ::testing::ValuesIn(AllWorkedValues()),
                         WorkedValueName);

// Un-premultiply functions, on pixels in both byte orders.
struct UnpremultiplyCase {
  // The colours are listed red, green, blue; the test itself arranges them for each byte order.
  uint8_t a, c[3], out[3];
};

// Quotients round up: 150 * 255 / 200 = 191.25 gives 192. A colour above its alpha, such as 200 at
// 128, stops at 255, and with alpha 0 a zero colour stays 0 while others become 255.
TEST(XferUnpremultiply, DividesEachColourByteByTheAlpha) {
  const UnpremultiplyCase cases[] = {
      {0, {0, 1, 200}, {0, 255, 255}},        {255, {0, 77, 255}, {0, 77, 255}},
      {128, {64, 127, 128}, {128, 254, 255}}, {200, {100, 150, 199}, {128, 192, 254}},
      {1, {0, 1, 9}, {0, 255, 255}},          {128, {200, 0, 255}, {255, 0, 255}},
  };
  for (const auto& c : cases) {
    // ARGB: byte 0 alpha, then red, green, blue.
    const uint32_t argb =
        uint32_t(c.a) | uint32_t(c.c[0]) << 8 | uint32_t(c.c[1]) << 16 | uint32_t(c.c[2]) << 24;
    // The casts come before the shifts because a byte is promoted to int, and a value of 128 or
    // more shifted left by 24 does not fit in a signed int.
    const uint32_t argbOut = uint32_t(c.a) | uint32_t(c.out[0]) << 8 | uint32_t(c.out[1]) << 16 |
                             uint32_t(c.out[2]) << 24;
    EXPECT_EQ(UnpremultiplyARGB(argb), argbOut) << "alpha " << int(c.a);
    // BGRA: blue, green, red, then alpha in byte 3.
    const uint32_t bgra =
        uint32_t(c.c[2]) | uint32_t(c.c[1]) << 8 | uint32_t(c.c[0]) << 16 | uint32_t(c.a) << 24;
    const uint32_t bgraOut = uint32_t(c.out[2]) | uint32_t(c.out[1]) << 8 |
                             uint32_t(c.out[0]) << 16 | uint32_t(c.a) << 24;
    EXPECT_EQ(UnpremultiplyBGRA(bgra), bgraOut) << "alpha " << int(c.a);
  }
}

}  // namespace
