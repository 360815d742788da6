// The element kinds: each kind's defaults and name, the default flare, the dispatcher, and the
// streak and polygon renderers (the profile renderers are in FlareGlows.cpp).
#include "plugins/Flarekit/Flare.h"

namespace flare {

namespace {

inline float Min1(float v) { return v > 1.0f ? 1.0f : v; }
inline float Max(float a, float b) { return a > b ? a : b; }

void SetColor(uint8_t* c, uint8_t r, uint8_t g, uint8_t b) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
}

const char* KindName(int16_t kind) {
  switch (kind) {
    case kGlowBall:
      return "GlowBall";
    case kSpikeBall:
      return "SpikeBall";
    case kStarFilter:
      return "StarFilter";
    case kPolySpread:
      return "PolySpread";
    case kCircleSpread:
      return "CircleSpread";
    case kEllipticalCaustic:
      return "Elliptical Caustic";
    case kStarCaustic:
      return "Star Caustic";
    case kFadedRing:
      return "FadedRing";
    case kStripe:
      return "Stripe";
    case kRandomFan:
      return "RandomFan";
    case kPolySpikeBall:
      return "PolySpikeBall";
    case kPhotonSpikeBall:
      return "PhotonSpikeBall";
    case kApertureReflection:
      return "Aperture Reflection";
    case kChromaHoop:
      return "Chroma Hoop";
    case kSinglePoly:
      return "Single Poly";
    case kDisc:
      return "Disc";
    case kEllipse:
      return "Ellipse";
    case kSparkle:
      return "Sparkle";
    case kChromaFan:
      return "ChromaFan";
    default:
      return nullptr;
  }
}

}  // namespace

// The element centre on the flare axis: p = 1 the light, 0 the image centre.
void AxisPoint(const FlareDrawContext& c, float p, float& x, float& y) {
  const float hx = float(c.width) * 0.5f, hy = float(c.height) * 0.5f;
  x = hx + (c.lightX - hx) * p;
  y = hy + (c.lightY - hy) * p;
}

void CopyName(const char* text, uint8_t* name) {
  int32_t n = 0;
  while (text[n] && n < 65) {
    name[1 + n] = uint8_t(text[n]);
    ++n;
  }
  name[0] = uint8_t(n);
  name[1 + n] = 0;
}

void InitFlareElement(int16_t kind, FlareElement* e) {
  e->brightness = 1.0f;
  e->size = 1.0f;
  e->angle = 15.0f;
  e->spread = 50.0f;
  e->position = 1.0f;
  e->auxLow = -1.0f;
  e->auxHigh = 1.0f;
  e->kind = kind;
  e->count = 20;
  e->auxCount = 8;
  e->sides = 5;
  e->paramA = 200;
  e->paramB = 1000;
  e->paramC = 300;
  e->anamorphic = 0;
  e->variant = 0;
  e->enabled = 1;
  for (int i = 0; i < 4; ++i) e->color[i] = e->color2[i] = 255;
  e->name[0] = 0;
  switch (kind) {
    case kGlowBall:
      e->angle = 20.0f, e->spread = 1.0f, e->paramC = 500;
      SetColor(e->color, 200, 140, 180);
      SetColor(e->color2, 130, 115, 150);
      break;
    case kSpikeBall:
      e->count = 75;
      break;
    case kStarFilter:
      e->brightness = 2.0f, e->angle = 5.0f, e->spread = 10.0f, e->count = 12, e->sides = 8;
      break;
    case kPolySpread:
      e->size = 0.4f, e->spread = 10.0f, e->position = 0.0f;
      break;
    case kCircleSpread:
      e->size = 0.25f, e->spread = 10.0f, e->position = 0.0f, e->paramB = 589;
      SetColor(e->color, 100, 255, 122);
      break;
    case kEllipticalCaustic:
      e->position = -0.8f;
      break;
    case kStarCaustic:
      e->position = -0.4f, e->sides = 32;
      SetColor(e->color, 20, 130, 100);
      break;
    case kFadedRing:
      e->position = -0.6f;
      break;
    case kStripe:
      e->brightness = 0.5f, e->size = 0.75f, e->angle = 0.0f, e->spread = 20.0f;
      e->auxCount = 1, e->variant = 1;
      SetColor(e->color, 25, 64, 255);
      SetColor(e->color2, 64, 128, 255);
      break;
    case kRandomFan:
      e->brightness = 0.25f, e->count = 8, e->paramA = 4;
      SetColor(e->color, 255, 240, 220);
      break;
    case kPolySpikeBall:
      e->brightness = 0.25f, e->size = 0.75f, e->count = 86, e->paramA = 0, e->paramB = 0;
      break;
    case kPhotonSpikeBall:
      e->brightness = 0.3f, e->size = 0.7f, e->spread = 10.0f, e->count = 6, e->auxCount = 1;
      e->variant = 1;
      SetColor(e->color, 127, 191, 255);
      break;
    case kApertureReflection:
      e->brightness = 0.5f, e->size = 0.36f, e->angle = 0.0f, e->count = 70, e->sides = 4;
      e->paramA = 350, e->paramB = 1400, e->paramC = 0, e->variant = 1;
      SetColor(e->color, 214, 142, 148);
      SetColor(e->color2, 191, 142, 135);
      break;
    case kChromaHoop:
      e->size = 0.25f, e->angle = 40.0f, e->spread = 12.0f, e->position = 0.25f;
      e->count = 12, e->sides = 8, e->paramA = 1750;
      break;
    case kSinglePoly:
      e->brightness = 0.5f, e->size = 0.5f, e->spread = 30.0f, e->position = -0.5f;
      e->count = 10;
      SetColor(e->color, 255, 200, 150);
      break;
    case kDisc:
      e->brightness = 1.2f, e->angle = 90.0f, e->spread = 5.0f, e->count = 1;
      e->paramA = 0, e->paramB = 0, e->paramC = 500;
      SetColor(e->color, 255, 194, 128);
      break;
    case kEllipse:
      e->brightness = 0.25f, e->angle = -90.0f, e->spread = 5.0f, e->position = -0.75f;
      e->count = 3, e->paramA = 250, e->paramB = 0, e->paramC = 50;
      SetColor(e->color, 127, 191, 255);
      break;
    case kChromaFan:
      e->angle = 0.0f, e->spread = 25.0f, e->count = 3, e->sides = 4, e->paramA = 500;
      e->paramB = 300, e->variant = 1;
      break;
    default:
      break;
  }
  if (const char* name = KindName(kind)) CopyName(name, e->name);
}

void BuildDefaultFlare(FlareLayout* layout) {
  layout->count = 3;
  FlareElement* e = layout->elements;
  InitFlareElement(kGlowBall, &e[0]);
  e[0].variant = 1;
  e[0].anamorphic = 1;
  InitFlareElement(kPolySpread, &e[1]);
  e[1].auxLow = -2.0f;
  e[1].auxHigh = 0.625f;
  e[1].count = 42;
  e[1].size = 0.37f;
  SetColor(e[1].color, 20, 30, 50);
  e[1].paramA = 291;
  e[1].paramB = 1458;
  e[1].paramC = 437;
  e[1].anamorphic = 1;
  InitFlareElement(kStarFilter, &e[2]);
  e[2].anamorphic = 1;
}

void DrawFlareElement(const FlareElement* e, FlareDrawContext* c) {
  switch (e->kind) {
    case kGlowBall:
      DrawGlowBall(e, c);
      break;
    case kSpikeBall:
      DrawSpikeBall(e, c);
      break;
    case kStarFilter:
      DrawStarFilter(e, c);
      break;
    case kPolySpread:
      DrawPolySpread(e, c);
      break;
    case kCircleSpread:
      DrawCircleSpread(e, c);
      break;
    case kEllipticalCaustic:
      DrawEllipticalCaustic(e, c);
      break;
    case kStarCaustic:
      DrawStarCaustic(e, c);
      break;
    case kFadedRing:
      DrawFadedRing(e, c);
      break;
    case kStripe:
      DrawStripe(e, c);
      break;
    case kRandomFan:
      DrawRandomFan(e, c);
      break;
    case kPolySpikeBall:
      DrawPolySpikeBall(e, c);
      break;
    case kPhotonSpikeBall:
      DrawPhotonSpikeBall(e, c);
      break;
    case kApertureReflection:
      DrawApertureReflection(e, c);
      break;
    case kChromaHoop:
      DrawChromaHoop(e, c);
      break;
    case kSinglePoly:
      DrawSinglePoly(e, c);
      break;
    case kDisc:
      DrawDisc(e, c);
      break;
    case kEllipse:
      DrawEllipse(e, c);
      break;
    case kSparkle:
      DrawSparkle(e, c);
      break;
    case kChromaFan:
      DrawChromaFan(e, c);
      break;
    default:
      break;
  }
}

void EndFlareElements(FlareDrawContext*) {}

// ---- Streak renderers -----------------------------------------------------------------------

void DrawChromaFan(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const float W = float(c.width);
  float cx, cy;
  AxisPoint(c, e->position, cx, cy);
  const float wf = (W * 0.003125f + 1.0f) * 0.5f;
  auto strength = [&](float lit, uint8_t col) {
    float v = wf * e->brightness * lit * float(col) / 255.0f * 0.1f;
    if (v < 0.0f) v = -v;
    return Min1(v);
  };
  const float red = strength(c.litRed, e->color[0]), green = strength(c.litGreen, e->color[1]),
              blue = strength(c.litBlue, e->color[2]);
  const float s = c.scale * e->size;
  const float a0 = float(-double(e->angle) * 0.017453292520882225);
  int32_t n = e->sides * 30;
  if (n < 1) n = 1;
  const float mid = float(n) * 0.5f;
  const float step = float(double(e->paramA) * 0.09000000009 * 0.017453292520882225 / n);
  const float gap = (float(e->paramB) - 1.0f) * 0.0005f * W * s;
  const float scatter = (float(e->paramC) + 50.0f) * 0.001f;
  if (e->count <= 0) return;
  const float seg = W * s * 0.15f / float(e->count);
  for (int32_t i = 0; i < n; ++i) {
    const float taper = e->variant ? (mid - FloatAbs(float(i) - mid)) / mid : 1.0f;
    const float theta = (float(i) - mid) * step + a0 + HashNoise(i) * step * scatter;
    const float st = SinF(theta), ct = CosF(theta);
    float dx = -seg * st, dy = seg * ct, ex = -gap * st, ey = gap * ct;
    if (e->anamorphic) dx *= 2.0f, ex *= 2.0f;
    const float ox = e->spread * 0.01f * dx, oy = e->spread * 0.01f * dy;
    for (int32_t j = 0; j < e->count; ++j) {
      const float fade = float(e->count - j) / float(e->count);
      const float px = ex + float(j) * dx, py = ey + float(j) * dy;
      const float qx = ex + float(j + 1) * dx, qy = ey + float(j + 1) * dy;
      const float r = red * taper * fade, g = green * taper * fade, b = blue * taper * fade;
      Streak(c, cx + px - ox, cy + py - oy, cx + qx - ox, cy + qy - oy, r, 0, 0, 2);
      Streak(c, cx - (px - ox), cy - (py - oy), cx - (qx - ox), cy - (qy - oy), r, 0, 0, 2);
      Streak(c, cx + px, cy + py, cx + qx, cy + qy, 0, g, 0, 2);
      Streak(c, cx - px, cy - py, cx - qx, cy - qy, 0, g, 0, 2);
      Streak(c, cx + px + ox, cy + py + oy, cx + qx + ox, cy + qy + oy, 0, 0, b, 2);
      Streak(c, cx - (px + ox), cy - (py + oy), cx - (qx + ox), cy - (qy + oy), 0, 0, b, 2);
    }
  }
}

void DrawSparkle(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi);
  const float s = c.scale * e->size;
  const float wf = W * 0.003125f;
  const float fr = e->brightness * c.litRed * float(e->color[0]) / 255.0f;
  const float fg = e->brightness * c.litGreen * float(e->color[1]) / 255.0f;
  const float fb = e->brightness * c.litBlue * float(e->color[2]) / 255.0f;
  const float amp = c.brightness;
  float cx, cy;
  AxisPoint(c, e->position, cx, cy);
  int32_t n = e->count * 100;
  if (n < 1) n = 1;
  const float base = float((20 * Wi) / 100) * s;
  const float phase = c.angleValue;
  for (int32_t i = 0; i < n; ++i) {
    const float a = float(i) * 0.125f;
    const float sn = SinF(a), cs = CosF(a);
    float len = -float(T(base + base * amp * HashNoise(i + 54)));
    if (!e->variant) {
      const float f = HashNoise(e->paramA + i) + (HashNoise(e->paramB + i) + 0.5f) * phase;
      len = len * (TriangleWave(f) + 0.2f);
    } else {
      float f = HashNoiseAbs(e->paramA + i) + (HashNoiseAbs(e->paramB + i) + 0.5f) * phase;
      f = FloatAbs(f);
      len = len * ((f - float(T(f))) + 0.2f);
    }
    float lx = len * sn;
    const float ly = len * cs;
    if (e->anamorphic) lx *= 2.0f;
    const float k0 = HashNoise(e->paramB + i);
    const float k = k0 * k0 * k0;
    const float I = FloatAbs((k * 0.04f + 0.001f) * 2.0f) * wf;
    const float r = I * fr * fr, g = I * fg * fg, b = I * fb * fb;
    Streak(c, cx - lx * 0.5f, cy + ly * 0.5f, cx - lx, cy + ly, r, g, b, 2);
    Streak(c, cx + lx * 0.5f, cy - ly * 0.5f, cx + lx, cy - ly, r, g, b, 2);
  }
}

void DrawStarFilter(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi);
  float Cx, Cy;
  AxisPoint(c, e->position, Cx, Cy);
  float k = (W * 0.003125f + 1.0f) * 0.5f;
  float step;
  int32_t n;
  if (e->variant) {
    k = k * (50.0f + e->spread) * 0.01f;
    step = 0.005f;
    n = e->sides * 4;
  } else {
    step = 0.02f;
    n = e->sides;
  }
  const float cR = k * e->brightness * c.litRed * float(e->color[0]) / 255.0f;
  const float cG = k * e->brightness * c.litGreen * float(e->color[1]) / 255.0f;
  const float cB = k * e->brightness * c.litBlue * float(e->color[2]) / 255.0f;
  const float g = k * c.brightness;
  const float Ls = c.scale * e->size;
  const int32_t m = e->count < 1 ? 1 : e->count;
  const float spacing = 6.2831853f / float(m);
  const float a0 = float(double(e->angle) * 0.002777777777777778 * 6.2831853);
  const float Dbase = float((7 * Wi) / 100) * Ls;
  const float D = Dbase + Dbase * g;
  float q = 0.0f, mid = 0.0f;
  if (e->variant && n > 0) {
    q = float(Wi / 20) / float(n) * (e->spread * 0.02f);
    mid = float(n) * 0.5f - 0.5f;
  }
  const float ex = e->anamorphic ? 2.0f : 1.0f;
  const float red = Min1(FloatAbs(cR * 0.01923077f)), green = Min1(FloatAbs(cG * 0.01923077f)),
              blue = Min1(FloatAbs(cB * 0.01923077f));
  for (int32_t r = 0; r < m; ++r) {
    for (int32_t j = 0; j < n; ++j) {
      const float a = float(j) * step + float(r) * spacing + a0;
      const float sn = SinF(a), cs = CosF(a);
      float dx = -D * sn;
      const float dy = D * cs;
      if (e->anamorphic) dx *= 2.0f;
      float sx = Cx, sy = Cy;
      if (e->variant) {
        const float o = (float(j) - mid) * q;
        sx = Cx - o * cs * ex;
        sy = Cy - o * sn;
      }
      Streak(c, sx, sy, Cx + dx, Cy + dy, red, green, blue, 1);
    }
  }
}

void DrawSpikeBall(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi);
  float Cx, Cy;
  AxisPoint(c, e->position, Cx, Cy);
  const float k = (W * 0.003125f + 1.0f) * 0.5f;
  const float cR = k * e->brightness * c.litRed * float(e->color[0]) / 255.0f;
  const float cG = k * e->brightness * c.litGreen * float(e->color[1]) / 255.0f;
  const float cB = k * e->brightness * c.litBlue * float(e->color[2]) / 255.0f;
  const float g = k * c.brightness;
  const float Ls = c.scale * e->size;
  int32_t n = int16_t(uint16_t(uint32_t(e->count * 4)));
  if (n < 1) n = 1;
  const int32_t s = e->paramA - 4;
  const int32_t t = T(e->angle * 0.017453f);
  const float Lb = float((20 * Wi) / 100) * Ls;
  const float A = c.angleValue;
  const float ex = e->anamorphic ? 0.5f : 1.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float u = HashNoise(i + 900) * A * 0.640874f;
    const float a = float(i + s) * 8.0f + float(t) + u;
    const float len = float(T(HashNoise(i + 54 + s) * (2.0f * Lb * g) + Lb));
    const float sn = SinF(a), cs = CosF(a);
    const float nz = HashNoise(i + s) * 0.04f + 0.01f;
    const float r = FloatAbs(nz * cR), gg = FloatAbs(nz * cG), b = FloatAbs(nz * cB);
    Streak(c, Cx, Cy, Cx + len * sn * ex, Cy - len * cs, r, gg, b, 1);
    Streak(c, Cx, Cy, Cx - len * sn * ex, Cy + len * cs, r, gg, b, 1);
  }
}

void DrawPhotonSpikeBall(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const float W = float(c.width);
  float Cx, Cy;
  AxisPoint(c, e->position, Cx, Cy);
  const float wR = float(e->color[0]) / 255.0f, wG = float(e->color[1]) / 255.0f,
              wB = float(e->color[2]) / 255.0f;
  const float b = c.brightness * e->brightness;
  const float Ls = c.scale * e->size;
  const float u = W * 0.0031249023468016626f;
  const int32_t s = e->paramA - 200;
  const float A = c.angleValue;
  for (int32_t i = 0; i < e->count; ++i) {
    const int16_t rays = int16_t(T(HashNoiseAbs(i + 400 + s) * 250.0f + 20.0f));
    const float v = HashNoiseAbs(i + 420);
    const float len = (250.0f * v * v + W * 0.0025f) * ((b + 0.05f) * u) * Ls;
    const float d = HashNoise(i + 400 + s) + A * HashNoise(i + 400) +
                    float(T(HashNoiseAbs(i + 845) * 7.7f + A * 4.1f)) / 3.0f;
    const float p = TriangleWave(HashNoiseAbs(i + 845) * 5.7f + A * 1.1f) * (b * 1.6f + 0.2f);
    DrawRayBurst(len, rays, p * p, Cx, Cy, d, c, wR, wG, wB);
  }
}

void DrawRandomFan(const FlareElement* e, FlareDrawContext* pc) {
  const float W = float(pc->width);
  float Cx, Cy;
  AxisPoint(*pc, e->position, Cx, Cy);
  const float k = (W * 0.003125f + 1.0f) * 0.5f;
  const float cR = k * e->brightness * pc->litRed * float(e->color[0]) / 255.0f;
  const float cG = k * e->brightness * pc->litGreen * float(e->color[1]) / 255.0f;
  const float cB = k * e->brightness * pc->litBlue * float(e->color[2]) / 255.0f;
  FlareDrawContext copy = *pc;
  copy.hueRed = cR;
  copy.hueGreen = cG;
  copy.hueBlue = cB;
  const float m = 2.0f * Max(cR, Max(cG, cB));
  const float Ls = pc->scale * e->size;
  const int32_t n = e->count < 1 ? 1 : e->count;
  const float a0 = e->angle - 15.0f;
  const int32_t s = e->paramA - 4;
  const float A = pc->angleValue;
  for (int32_t i = e->paramA; i < e->paramA + n; ++i) {
    const float t = HashNoise(i + 900) * A * 42.324f;
    const float dir = HashNoise(30 * i + s) * 180.0f + a0 + t;
    const float len = (HashNoiseAbs(i + 250) + 0.2f) * (W * 0.05f * Ls);
    const int16_t density = int16_t(T((HashNoiseAbs(i + 850) + 0.2f) * 80.0f));
    const float p = (HashNoiseAbs(i + 175) + 0.25f) * m;
    DrawRandomRays(copy, len, density, p, Cx, Cy, dir, 0.0f);
    DrawRandomRays(copy, len, density, p, Cx, Cy, dir + 180.0f, 0.0f);
  }
}

void DrawStripe(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi);
  float Cx, Cy;
  AxisPoint(c, e->position, Cx, Cy);
  const float B = c.brightness;
  const float d = B < 1.0f ? B * B : 1.0f;
  const float cR = d * e->brightness * c.litRed * float(e->color[0]) / 255.0f;
  const float cG = d * e->brightness * c.litGreen * float(e->color[1]) / 255.0f;
  const float cB = d * e->brightness * c.litBlue * float(e->color[2]) / 255.0f;
  const float Ls = c.scale * e->size;
  const float t = float(double(e->angle) * -0.017453292520882225);
  const float sn = SinF(t), cs = CosF(t);
  auto landX = [&](float X, float Y) { return Cx + X * cs - Y * sn; };
  auto landY = [&](float X, float Y) { return Cy + Y * cs + X * sn; };
  float Tk = e->spread * 0.1f * (W * 0.02f);
  if (Tk < 1.0f) Tk = 1.0f;
  const int16_t tw = T16(Tk);
  const float X = W * Ls;
  for (int32_t i = 0; float(i) < Tk; ++i) {
    const float q = TentWeight(int16_t(i), tw);
    const float Y = float(i) - Tk * 0.5f;
    Streak(c, landX(X, Y), landY(X, Y), landX(-X, Y), landY(-X, Y), Min1(cR * q), Min1(cG * q),
           Min1(cB * q), 2);
  }
  if (e->variant) {
    const float kR = d * e->brightness * c.litRed * float(e->color2[0]) / 255.0f;
    const float kG = d * e->brightness * c.litGreen * float(e->color2[1]) / 255.0f;
    const float kB = d * e->brightness * c.litBlue * float(e->color2[2]) / 255.0f;
    const float Xc = float(Wi / 3) * Ls * B;
    Streak(c, landX(Xc, -0.25f), landY(Xc, -0.25f), landX(-Xc, -0.25f), landY(-Xc, -0.25f), kR, kG,
           kB, 2);
    Streak(c, landX(Xc, 0.25f), landY(Xc, 0.25f), landX(-Xc, 0.25f), landY(-Xc, 0.25f), kR, kG, kB,
           2);
  }
}

void DrawChromaHoop(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const float W = float(c.width), H = float(c.height);
  const float Lx = c.lightX, Ly = c.lightY;
  float Cx, Cy;
  AxisPoint(c, e->position, Cx, Cy);
  const int32_t d = ApproxDistance(2 * T16(W * 0.5f - Lx), 2 * T16(H * 0.5f - Ly));
  float q = float(d) / (2.0f * W);
  if (q < 1.0f) q = q * q;
  const float cR = float(e->color[0]) / 255.0f * ((W * 0.003125f) * q * e->brightness * c.litRed);
  const float cG = float(e->color[1]) / 255.0f * ((W * 0.003125f) * q * e->brightness * c.litGreen);
  const float cB = float(e->color[2]) / 255.0f * ((W * 0.003125f) * q * e->brightness * c.litBlue);
  const float Ls = e->size * c.scale;
  const float ew = e->spread * 0.1f;
  const int32_t n = e->count * 25;
  if (n <= 0) return;
  float h = float(n) * 0.5f;
  if (h < 1.0f) h = 1.0f;
  const float vx = Cx - Lx, vy = Cy - Ly;
  const float st = float(double(e->paramA) * 0.0005 * 3.141592626891544 / n);
  const float hs = st * 0.5f;
  const float j = float(double(e->sides - 2) * 0.06666666666666667);
  const float k = (90.0f + e->angle) * 0.0016666667f;
  const float r = ew * k + (1.0f - k);
  auto draw = [&](float a, float I, float m) {
    const float mx = vx * m, my = vy * m;
    const float sa = SinF(a), ca = CosF(a);
    const float Px = Cx + mx * ca + my * sa, Py = Cy + my * ca - mx * sa;
    float ux = Px - Lx;
    const float uy = Py - Ly;
    if (e->anamorphic) ux *= 2.0f;
    Streak(c, Lx + ux, Ly + uy, Lx + ux * ew, Ly + uy * ew, 0, I * cG, 0, 2);
    Streak(c, Lx + ux / r, Ly + uy / r, Lx + ux * ew / r, Ly + uy * ew / r, I * cR, 0, 0, 2);
    Streak(c, Lx + ux * r, Ly + uy * r, Lx + ux * ew * r, Ly + uy * ew * r, 0, 0, I * cB, 2);
  };
  for (int32_t i = 0; i < n; ++i) {
    float f = 0.2f;
    if (float(i) > h) {
      const float z = float(n - i) / h;
      f = z * z * 0.2f;
    }
    const float t = 1.0f - FloatAbs(float(i - n)) / float(n);
    const float m = (1.0f - t * t) * Ls + 1.0f;
    const float I = (HashNoise(i) * j + 1.0f) * f;
    draw(float(i) * st + hs + HashNoise(2 * i + 1000) * hs * j, I, m);
    const float I2 = (HashNoise(i + 6000) * j + 1.0f) * f;
    draw(-(float(i) * st + hs + HashNoise(2 * i + 1001) * hs * j), I2, m);
  }
}

void DrawApertureReflection(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi), H = float(c.height);
  const float Lx = c.lightX, Ly = c.lightY;
  float Cx, Cy;
  AxisPoint(c, e->position, Cx, Cy);
  const float k = (W * 0.003125f + 1.0f) * 0.5f;
  const float mR = float(e->color[0]) / 255.0f * (k * e->brightness * c.litRed);
  const float mG = float(e->color[1]) / 255.0f * (k * e->brightness * c.litGreen);
  const float mB = float(e->color[2]) / 255.0f * (k * e->brightness * c.litBlue);
  const float sR = float(e->color2[0]) / 255.0f * (k * e->brightness * c.litRed);
  const float sG = float(e->color2[1]) / 255.0f * (k * e->brightness * c.litGreen);
  const float sB = float(e->color2[2]) / 255.0f * (k * e->brightness * c.litBlue);
  const float len = float(Wi / 4) * e->size;
  const float sp = float(e->count) * 0.05f;
  const float jt = (float(e->sides) - 3.0f) * 0.0625f;
  float R = (float(e->paramA) * 3.125e-05f + 0.05f) * W;
  if (R <= 0.0f) R = 0.01f;
  const float o = (float(e->paramB) - 1000.0f) * 0.000125f * W;
  struct Edge {
    float t, x, y, dir, jitter2;
  };
  const Edge edges[4] = {{FloatAbs(-o - Lx), 0.0f, Cy, -90.0f, 0.0f},
                         {FloatAbs(W + o - Lx), W, Cy, 90.0f, jt},
                         {FloatAbs(-o - Ly), Cx, 0.0f, 0.0f, jt},
                         {FloatAbs(H + o - Ly), Cx, H, 180.0f, jt}};
  for (const Edge& g : edges) {
    if (!(g.t < R)) continue;
    float cl = 1.0f - (g.t * g.t * g.t) / (R * R * R);
    if (cl < 0.0f) cl = 0.0f;
    const float z = 5.0f * e->spread * (cl * 0.5f + 0.5f);
    DrawRaySheaf(len, int16_t(T(z)), 1.0f, g.x, g.y, g.dir, c, mR * cl, mG * cl, mB * cl, jt, sp,
                 R);
    if (e->variant)
      DrawRaySheaf(len * 0.33333334f, int16_t(T(z * 0.5f)), 1.0f, g.x, g.y, g.dir, c, sR * cl,
                   sG * cl, sB * cl, g.jitter2, sp * 0.5f, R);
  }
}

// ---- Polygon renderers ----------------------------------------------------------------------

void DrawSinglePoly(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi), H = float(c.height);
  float cx, cy;
  AxisPoint(c, e->position, cx, cy);
  const float dx = W * 0.5f - cx, dy = H * 0.5f - cy;
  const float radius = float((5 * Wi) / 100) * c.scale * e->size;
  const float d = float(ApproxDistance(2 * T16(dx), 2 * T16(dy)));
  const float r = d / W;
  const float t = r > 0.5f ? 1.0f : r * 2.0f;
  const float k = float(e->count - 50) * 0.02f;
  float g;
  if (k < 0.0f) {
    const float a = -k;
    g = 1.0f - a + a * t;
  } else {
    g = 1.0f - k + k * (1.0f - t);
  }
  float v = c.brightness * e->brightness;
  if (e->variant) v = v * g;
  auto channel = [&](float lit, uint8_t col) {
    float x = lit * e->brightness * v * float(col);
    if (x > 255.0f) x = 255.0f;
    const int32_t b = T(x);
    return uint8_t(b < 0 ? 0 : b);
  };
  const uint8_t colour[4] = {channel(c.litRed, e->color[0]), channel(c.litGreen, e->color[1]),
                             channel(c.litBlue, e->color[2]), 255};
  DrawSoftPolygon(e->spread, e->sides, radius, e->angle, cx, cy, colour, c, e->anamorphic);
}

void DrawPolySpread(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi), H = float(c.height);
  const float M = W > H ? W : H;
  const float dM = M * 0.75f - M;
  const float eb = e->brightness;
  const float Cr = c.litRed * eb, Cg = c.litGreen * eb, Cb = c.litBlue * eb;
  const float B2 = c.brightness * eb;
  const float S = c.scale * e->size;
  const float lo = e->position - e->spread * 0.1f;
  const float hi = e->spread * 0.1f + e->position;
  const float range = hi - lo;
  const float hx = W * 0.5f, hy = H * 0.5f;
  const float ax = hx - c.lightX, ay = hy - c.lightY;
  const float D = float(ApproxDistance(2 * T16(ax), 2 * T16(ay)));
  float q = D / (2.0f * W);
  q = q > 0.5f ? 1.0f : q * 2.0f;
  const int32_t P = e->paramA, Q = e->paramB, R = e->paramC;
  for (int32_t i = 0; i < e->count; ++i) {
    if (!(HashNoiseAbs(i) * dM + M > D)) continue;
    const float a = HashNoise(P + i + 900);
    const float k = D / W;
    const float b = HashNoise(P + i + 600) * k;
    const float h = b * 0.5f;
    float t = a < 0.0f ? 1.0f + a : 1.0f - a;
    if (t > 0.5f) t = 0.5f;
    t = q * (t * 1.5f) + 0.25f;
    const float p = (h + (a + 1.0f)) * range + lo;
    const float x = ax * p + hx, y = ay * p + hy;
    const float aa = FloatAbs(a);
    const float radius =
        HashNoiseAbs(P + i + 920) * W * 5.0f * 0.01f * S + float((5 * Wi) / 100) * S * aa * aa;
    const float softness = HashNoiseAbs(P + i + 520) * 50.0f;
    const float hueR = HashNoiseAbs(((P + i + 7200 + R) % 8) + Q);
    const float hueG = HashNoiseAbs(((R * 3 + P + i + 7400) % 8) + Q);
    const float hueB = HashNoiseAbs(((R * 5 + P + i + 7500) % 8) + Q);
    const float w = 1.0f - HashNoiseAbs(((P + i + 920) % 8) + Q);
    auto channel = [](float v) {
      if (v > 255.0f) v = 255.0f;
      const int32_t b = T(v);
      return uint8_t(b < 0 ? 0 : b);
    };
    const uint8_t colour[4] = {channel(w * float(e->color[0]) * t * Cr * B2 * hueR),
                               channel(w * float(e->color[1]) * t * Cg * B2 * hueG),
                               channel(w * float(e->color[2]) * t * Cb * B2 * hueB), 255};
    DrawSoftPolygon(softness, e->sides, radius, e->angle, x, y, colour, c, e->anamorphic);
  }
}

void DrawPolySpikeBall(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  float Cx, Cy;
  AxisPoint(c, e->position, Cx, Cy);
  auto centre = [&](float lit, uint8_t col) {
    float v = lit * (e->brightness * 0.2f) * float(col);
    if (v > 255.0f) v = 255.0f;
    if (v < 0.0f) v = 0.0f;
    return uint8_t(T(v));
  };
  const uint8_t vR = centre(c.litRed, e->color[0]), vG = centre(c.litGreen, e->color[1]),
                vB = centre(c.litBlue, e->color[2]);
  const float Ls = c.scale * e->size;
  const float Rb = float((20 * Wi) / 100) * Ls;
  int32_t n = int16_t(uint16_t(uint32_t(e->count * 2 + 50)));
  if (n < 2) n = 2;
  const float a0 = float(double(e->angle) * -0.017453292520882225);
  float* block = static_cast<float*>(MemAllocZeroed(size_t(n) * 8));
  if (!block) return;
  float *xs = block, *ys = block + n;
  int32_t w = n / 18;
  if (w < 1) w = 1;
  const float h = float(w) * 6.2831853f / float(n);
  const float A = c.angleValue;
  const float ex = e->anamorphic ? 2.0f : 1.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float f = HashNoiseAbs(i + 100) * 0.8f + 0.2f;
    const float tw = TriangleWave((HashNoise(i + 765) + A + 4345.0f) * f) + 0.6f;
    const float a = (HashNoise(e->paramA + i) * 0.4f + float(i)) * h + a0;
    const float v = HashNoiseAbs(e->paramB + i + 58) + 0.3f;
    float r = Rb * v * v * tw;
    if (r < 5.0f) r = 5.0f;
    xs[i] = Cx + SinF(a) * r * ex;
    ys[i] = Cy + CosF(a) * r;
  }
  ScanPolygon poly;
  poly.vertices[0] = ScanVertex{Cx, Cy, {vR, vG, vB, e->color[3]}};
  poly.vertices[1] = ScanVertex{0, 0, {0, 0, 0, 0}};
  poly.vertices[2] = ScanVertex{0, 0, {0, 0, 0, 0}};
  auto triangle = [&](int32_t a, int32_t b) {
    poly.vertices[0].x = Cx;
    poly.vertices[0].y = Cy;
    poly.vertices[1].x = xs[a];
    poly.vertices[1].y = ys[a];
    poly.vertices[2].x = xs[b];
    poly.vertices[2].y = ys[b];
    SetRingEdges(poly, 3);
    PrepareScanPolygon(poly);
    FillScanPolygonShaded(poly, c);
  };
  for (int32_t i = 0; i + 1 < n; ++i) triangle(i, i + 1);
  triangle(0, n - 1);
  MemFree(block);
}

void DrawStarCausticShape(int16_t points, float radius, float angle, float x, float y,
                          const uint8_t* colour, const FlareDrawContext& c, uint8_t anamorphic) {
  if (points <= 0) return;
  if (radius < 3.0f) radius = 3.0f;
  const int32_t n = points;
  const float a = 6.2831853f / float(n);
  float* block = static_cast<float*>(MemAllocZeroed(size_t(4 * (n + 1)) * sizeof(float)));
  if (!block) return;
  float *ix = block, *iy = block + (n + 1), *ox = block + 2 * (n + 1), *oy = block + 3 * (n + 1);
  const float rad = float(double(angle) * 0.01745329237161969);
  const float sA = SinF(rad), cA = CosF(rad);
  const float g = anamorphic ? 2.0f : 1.0f;
  for (int32_t j = 0; j < n; ++j) {
    const float t = float(j) * a;
    const float s = SinF(t), cc = CosF(t);
    float u = radius * s * s * s, v = radius * cc;
    ox[j] = (v * sA + u * cA) * g + x;
    oy[j] = y - (v * cA - u * sA);
    u = s * (radius * 0.25f) * s * s;
    v = radius * cc * cc * cc * 0.04f;
    ix[j] = (v * sA + u * cA) * g + x;
    iy[j] = y - (v * cA - u * sA);
  }
  ix[n] = ix[0], iy[n] = iy[0], ox[n] = ox[0], oy[n] = oy[0];
  const uint8_t zero[4] = {0, 0, 0, 0};
  ScanPolygon poly;
  auto tri = [&](float x0, float y0, const uint8_t* c0, float x1, float y1, const uint8_t* c1,
                 float x2, float y2, const uint8_t* c2, bool shaded) {
    const float px[3] = {x0, x1, x2}, py[3] = {y0, y1, y2};
    const uint8_t* pcs[3] = {c0, c1, c2};
    for (int v = 0; v < 3; ++v) {
      poly.vertices[v].x = px[v];
      poly.vertices[v].y = py[v];
      for (int ch = 0; ch < 4; ++ch) poly.vertices[v].color[ch] = pcs[v][ch];
    }
    SetRingEdges(poly, 3);
    PrepareScanPolygon(poly);
    if (shaded)
      FillScanPolygonShaded(poly, c);
    else
      FillScanPolygonFlat(poly, c);
  };
  for (int32_t j = 0; j < n; ++j)
    tri(ix[j], iy[j], colour, ix[j + 1], iy[j + 1], colour, x, y, colour, false);
  for (int32_t j = 0; j < n; ++j)
    tri(ix[j], iy[j], colour, ox[j], oy[j], zero, ox[j + 1], oy[j + 1], zero, true);
  for (int32_t j = 0; j < n; ++j)
    tri(ox[j + 1], oy[j + 1], zero, ix[j + 1], iy[j + 1], colour, ix[j], iy[j], colour, true);
  MemFree(block);
}

void DrawStarCaustic(const FlareElement* e, FlareDrawContext* pc) {
  const FlareDrawContext& c = *pc;
  const int32_t Wi = c.width;
  const float W = float(Wi), H = float(c.height);
  const float x = (c.lightX - W * 0.5f) * e->position + W * 0.5f;
  const float y = (c.lightY - H * 0.5f) * e->position + H * 0.5f;
  const float ex = W * 0.5f - x, ey = H * 0.5f - y;
  const float D = float(ApproxDistance(2 * T16(ex), 2 * T16(ey)));
  float q = D / (2.0f * W);
  if (q > 1.0f) q = 1.0f;
  const float angle = float(PAtan2(ey, ex) * 57.2 + 90.0);
  const float radius = float((Wi * 10) / 100) * e->size * c.scale;
  auto channel = [&](uint8_t col, float lit) {
    float v = float(col) * lit * q * e->brightness;
    if (v > 255.0f) v = 255.0f;
    const int32_t b = T(v);
    return uint8_t(b < 0 ? 0 : b);
  };
  const uint8_t colour[4] = {channel(e->color[0], c.litRed), channel(e->color[1], c.litGreen),
                             channel(e->color[2], c.litBlue), 255};
  DrawStarCausticShape(e->sides, radius, angle, x, y, colour, c, e->anamorphic);
}

}  // namespace flare
