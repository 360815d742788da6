// The profile renderers: each builds its element's radial profile and sweeps it round the
// element centre as a disc, an ellipse or a caustic.
#include "plugins/Flarekit/Flare.h"

namespace flare {

namespace {

inline float Max(float a, float b) { return a > b ? a : b; }

// The off-centre factor of a point: twice its distance from the image centre over twice the
// width, and the direction to the centre.
float OffCentre(const FlareDrawContext& c, float x, float y, float& ox, float& oy) {
  ox = float(c.width) * 0.5f - x;
  oy = float(c.height) * 0.5f - y;
  // Both offsets are doubled before the integer conversion so that half pixels survive. At width
  // 1000, a point 250 to the left gives d = 500 and 500 / 2000 = 0.25; a point 250 above the
  // centre gives 0.25 too, since the height plays no part in the divisor.
  const int32_t d = ApproxDistance(2 * T16(ox), 2 * T16(oy));
  return float(d) / (2.0f * float(c.width));
}

// Far off-centre positions (a light well outside the frame) would give the ellipse sweeps a
// flattening at or below zero and the caustic a modulation above one; both are held to what the
// sweeps take.
// An element's centre on the flare's axis, how far off the frame's centre it stands (q, a
// fraction of the width) and the angle of the way back to the centre (g).
struct AxisPlace {
  float x, y, q, g;
};
AxisPlace PlaceOnAxis(const FlareDrawContext& c, float position) {
  AxisPlace p;
  AxisPoint(c, position, p.x, p.y);
  float ox, oy;
  p.q = OffCentre(c, p.x, p.y, ox, oy);
  p.g = Atan2F(oy, ox);
  return p;
}

// The sweeps below pass (3 - q) / 3, which is 1 at the centre, 0.9 at q = 0.3 and meets this floor
// at q = 2.85.
inline float SafeAspect(float a) { return a < 0.05f ? 0.05f : a; }
inline float SafeModulation(float m) { return m > 1.0f ? 1.0f : m < 0.0f ? 0.0f : m; }

}  // namespace

// Layers one profile from wide coloured glows to narrow grey ones, blurring between groups, then
// sweeps it once. The layer flag is 0 for the first glow and 1 for those added later. The
// element's own brightness enters only through the optional ring; the context's brightness B acts
// through the radii.
void DrawGlowBall(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi);
  const float fR = c.litRed, fG = c.litGreen, fB = c.litBlue, B = c.brightness, S = c.scale;
  float Cx, Cy;
  AxisPoint(c, e->position, Cx, Cy);
  const float L = S * e->size;
  // The radius grows in proportion to B up to 1 and with its square above: for W = 1000 and L = 1,
  // B = 0.5 gives 250 and B = 1.5 gives 500 * 1.5 * 1.5 = 1125.
  float r = L * (W * 0.5f) * B;
  if (B > 1.0f) r = r * B;
  // Rmax follows the largest radius laid down so far. Blurs and the final sweep reach 1.3 times
  // that, so a new layer must raise it before the next blur or risk losing its outer part.
  float Rmax = r;
  ProfileGlow(r, T16(fR * fR * float(e->color[0])), T16(fG * fG * float(e->color[1])),
              T16(fB * fB * float(e->color[2])), 0, c);
  BlurProfile(T16(W * 0.025f), Rmax * 1.3f, c);
  BlurProfile(T16(W * 0.025f), Rmax * 1.3f, c);
  const int16_t c2r = T16(float(e->color2[0]) * fR * 0.25f),
                c2g = T16(float(e->color2[1]) * fG * 0.25f),
                c2b = T16(float(e->color2[2]) * fB * 0.25f);
  const float r2 = W * L * 0.3f;
  Rmax = Max(Rmax, r2);
  ProfileGlow(r2, c2r, c2g, c2b, 1, c);
  ProfileGlow(W * L * 0.2f, c2r, c2g, c2b, 1, c);
  ProfileGlow(W * L * 0.1f, c2r, c2g, c2b, 1, c);
  BlurProfile(T16(W * 0.025f), Rmax * 1.3f, c);
  const float grey[3][2] = {{0.25f, 64.0f}, {0.15f, 64.0f}, {0.06f, 280.0f}};
  for (const auto& gl : grey) {
    const float rg = L * (W * gl[0]) * (B + 0.04f);
    Rmax = Max(Rmax, rg);
    const int16_t amount = int16_t(gl[1]);
    ProfileGlow(rg, amount, amount, amount, 1, c);
  }
  BlurProfile(T16(W * 0.005f), Rmax * 1.3f, c);
  const float hot = (B + 0.04f) * 0.05f + 0.05f;
  ProfileGlow(hot, 280, 280, 280, 1, c);
  Rmax = Max(Rmax, hot);
  Rmax = Rmax * 1.3f;
  // Here the angle field sets the ring's radius: 25 gives t = 1 and, at S = 1, a tenth of the
  // width. The sign is dropped, and the 0.01 floor keeps an angle of 0 from giving a radius of 0.
  if (e->variant) {
    float t = FloatAbs(e->angle * 0.04f);
    if (t < 0.01f) t = 0.01f;
    const float rr = S * t * W * 0.1f;
    Rmax = Max(Rmax, rr);
    ProfileRing(rr, T16(45.0f * fR * e->brightness), T16(6.0f * fG * e->brightness),
                T16(fB * e->brightness), 1, T16(float(Wi / 50) * e->spread), c);
  }
  if (e->paramC != 300) ApplyProfileCurve(e->paramC, 300, c);
  if (e->anamorphic)
    DrawProfileDiscWide(Cx, Cy, Rmax, c);
  else
    DrawProfileDisc(Cx, Cy, Rmax, c);
}

namespace {

// The band profile the Disc and the Ellipse share; gives the element centre and outer radius.
float BandProfile(const FlareElement* e, const FlareDrawContext& c, float& cx, float& cy) {
  const float W = float(c.width);
  AxisPoint(c, e->position, cx, cy);
  // The band's parts are fractions of u: thousandths for rise, flat and fall, hundredths of count
  // - 1 for the inner radius, so a count of 1 starts at the centre. With u = 500, paramA 100,
  // paramB 200, paramC 100 and count 11, they are 50, 100, 50 and 50, and R is 250.
  const float u = c.scale * e->size * W * 0.5f;
  const float rise = float(e->paramA) * 0.001f * u, flat = float(e->paramB) * 0.001f * u,
              fall = float(e->paramC) * 0.001f * u, inner = (float(e->count) - 1.0f) * 0.01f * u;
  float R = inner + rise + flat + fall;
  const float soft = W * e->spread * 0.001953125f;
  const int16_t red = T16(float(e->color[0]) * (c.litRed * e->brightness));
  const int16_t green = T16(float(e->color[1]) * (c.litGreen * e->brightness));
  const int16_t blue = T16(float(e->color[2]) * (c.litBlue * e->brightness));
  ProfileBand(rise, flat, fall, inner, red, green, blue, 0, c, T16(180.0f + e->angle), 90);
  if (e->variant) {
    // R grows before the blurs because they carry light past the band's edge; the caller sweeps
    // out to the same enlarged radius.
    R = R * 1.3f;
    BlurProfile(T16(soft), R, c);
    BlurProfile(T16(soft), R, c);
  }
  return R;
}

}  // namespace

void DrawDisc(const FlareElement* e, FlareDrawContext* pc) {
  float cx, cy;
  // BandProfile sets cx and cy and leaves the profile for the sweep to pick up, so no other
  // profile may be built between the two calls.
  const float R = BandProfile(e, *pc, cx, cy);
  if (e->anamorphic)
    DrawProfileDiscWide(cx, cy, R, *pc);
  else
    DrawProfileDisc(cx, cy, R, *pc);
}

void DrawEllipse(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  float cx, cy;
  const float R = BandProfile(e, c, cx, cy);
  float dx, dy;
  const float ratio = OffCentre(c, cx, cy, dx, dy);
  const float phi = Atan2F(dy, dx);
  // The aspect falls as the element leaves the centre. The factor 57.2 turns radians into degrees
  // and the added 90 sets the angle square to phi; 2 * ratio is 0 for an element at the centre.
  DrawProfileEllipseFaded(c, cx, cy, R, SafeAspect((1.0f - ratio + 2.0f) * 0.33333334f),
                          phi * 57.2f + 90.0f, 2.0f * ratio, 0.0f, e->anamorphic);
}

void DrawCircleSpread(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi), H = float(c.height);
  const float m = W > H ? W : H;
  // v is minus a quarter of the longer side, so the loop's test holds the light's doubled distance
  // d against a limit that noise lowers from m. With m = 1000 and d = 900, a circle stays while
  // its noise is below 0.4.
  const float v = m * 0.75f - m;
  const float gR = c.litRed * e->brightness * c.brightness * float(e->color[0]);
  const float gG = c.litGreen * e->brightness * c.brightness * float(e->color[1]);
  const float gB = c.litBlue * e->brightness * c.brightness * float(e->color[2]);
  const float Ls = c.scale * e->size;
  const int32_t s = e->paramA;
  const float lo = e->position - e->spread * 0.1f;
  const float span = (e->spread * 0.1f + e->position) - lo;
  const float d = float(ApproxDistance(2 * T16(W * 0.5f - c.lightX), 2 * T16(H * 0.5f - c.lightY)));
  for (int32_t i = 0; i < e->count; ++i) {
    if (!(HashNoiseAbs(i) * v + m > d)) continue;
    float a = HashNoise(s + i + 900);
    // t runs along the axis through the light: -1 is the light itself, 0 the frame's centre, 1 the
    // mirrored point. With position 1 and spread 2, lo is 0.8 and span 0.4, so the a term covers
    // 0.8 to 1.6; the other noise adds jitter that grows with d.
    const float t = ((HashNoise(s + i + 600) * (d / W) * 0.5f) + (a + 1.0f)) * span + lo;
    const float x = W * 0.5f + (W * 0.5f - c.lightX) * t;
    const float y = H * 0.5f + (H * 0.5f - c.lightY) * t;
    a = FloatAbs(a);
    const float r =
        HashNoiseAbs(s + i + 920) * W * 3.0f * 0.01f * Ls + float((3 * Wi) / 100) * Ls * a * a;
    const float edge = HashNoiseAbs(s + i + 520) * (float((10 * Wi) / 100) * a * a) + 8.0f;
    const int32_t B = e->paramB, C = e->paramC;
    // The remainder picks among eight noise seeds, so while the sums are not negative the colours
    // repeat every eight circles. paramC shifts the three channels against each other.
    const float pW = HashNoiseAbs(((s + i + 920) % 8) + B);
    const float pR = HashNoiseAbs(((s + i + 7200 + C) % 8) + B);
    const float pG = HashNoiseAbs(((3 * C + s + i + 7400) % 8) + B);
    const float pB = HashNoiseAbs(((5 * C + s + i + 7500) % 8) + B);
    auto ch = [](float x) { return x > 255.0f ? 255.0f : x; };
    const float cR = ch((1.0f - pW) * gR * pR), cG = ch((1.0f - pW) * gG * pG),
                cB = ch((1.0f - pW) * gB * pB);
    ProfileFadedDisc(r, T16(cR), T16(cG), T16(cB), 0, T16(edge), c);
    if (e->anamorphic)
      DrawProfileDiscWide(x, y, r, c);
    else
      DrawProfileDisc(x, y, r, c);
  }
}

void DrawFadedRing(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi);
  const AxisPlace at = PlaceOnAxis(c, e->position);
  const float Cx = at.x, Cy = at.y, q = at.q, g = at.g;
  const float Ls = c.scale * e->size;
  const float gR = c.litRed * e->brightness, gG = c.litGreen * e->brightness,
              gB = c.litBlue * e->brightness;
  const float v = q * 0.5f + 0.5f;
  const float R0 = W * 0.25f * Ls;
  const int16_t wA = T16(float(Wi / 30) * Ls), wB = T16(float(Wi / 15) * Ls);
  ProfileRing(R0, T16(170.0f * gR * v), T16(50.0f * gG * v), T16(5.0f * gB * v), 0, wA, c);
  ProfileRing(R0 * 0.98f, T16(50.0f * gR * v), T16(50.0f * gG * v), T16(5.0f * gB * v), 1, wA, c);
  ProfileRing(R0 * 0.98f, T16(5.0f * gR * v), T16(10.0f * gG * v), T16(60.0f * gB * v), 1, wB, c);
  BlurProfile(T16(float(Wi / 130) * Ls), R0 * 1.2f, c);
  DrawProfileEllipseFaded(c, Cx, Cy, R0, SafeAspect(((1.0f - q) + 2.0f) * 0.33333334f),
                          g * 57.2f + 90.0f, 2.0f * q, 0.0f, e->anamorphic);
}

// Draws two shapes from one element, a small caustic and then a wide ellipse. The caustic must be
// swept before the second profile is begun, as the profile is built anew for the ellipse.
void DrawEllipticalCaustic(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi);
  const AxisPlace at = PlaceOnAxis(c, e->position);
  const float Cx = at.x, Cy = at.y, q = at.q, g = at.g;
  float Ls = c.scale * e->size;
  const float cR = e->brightness * c.litRed * float(e->color[0]) / 255.0f;
  const float cG = e->brightness * c.litGreen * float(e->color[1]) / 255.0f;
  const float cB = e->brightness * c.litBlue * float(e->color[2]) / 255.0f;

  const float rc = (W * 0.025f + W * 0.025f * q) * Ls;
  // Each colour carries the factor q, so the caustic is dark at the frame's centre and gains
  // strength outwards.
  ProfileRimDisc(70.0f, T16(249.0f * q * cR), T16(132.0f * q * cG), T16(40.0f * q * cB), c);
  ProfileFadedDisc(120.0f, T16(50.0f * q * cR), T16(44.0f * q * cG), T16(144.0f * q * cB), 1, 250,
                   c);
  BlurProfile(T16(float(Wi / 20) * Ls), float(Wi / 2) * Ls, c);
  BlurProfile(T16(float(Wi / 20) * Ls), float(Wi / 2) * Ls, c);
  DrawProfileCaustic(c, Cx, Cy, rc, q * 1.5f, q * 0.55f, g * -57.2f + 90.0f,
                     SafeModulation(q * 0.7f), q, e->anamorphic);

  const float v = q * 0.5f + 0.5f;
  const float re = W * 0.125f * Ls;
  ProfileRimDisc(re, T16(20.0f * cR * v), T16(20.0f * cG * v), T16(32.0f * cB * v), c);
  ProfileFadedDisc(re, T16(30.0f * cR * v), T16(30.0f * cG * v), T16(43.0f * cB * v), 1,
                   T16(re * 0.05f), c);
  // The cap comes after re is set, so it limits the ring's thickness and the last blur but not the
  // ellipse's size. At W = 1000 and Ls = 5, re is 625 and the ring 33 * 3 = 99 wide.
  if (Ls > 3.0f) Ls = 3.0f;
  ProfileRing(re, T16(20.0f * cR * v), T16(16.0f * cG * v), T16(50.0f * cB * v), 1,
              T16(float(Wi / 30) * Ls), c);
  BlurProfile(T16(float(Wi / 130) * Ls), re * 1.2f, c);
  DrawProfileEllipse(c, Cx, Cy, re, SafeAspect(((1.0f - q) + 2.0f) * 0.33333334f),
                     g * 57.2f + 90.0f, e->anamorphic);
}

}  // namespace flare
