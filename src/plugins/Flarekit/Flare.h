// The lens-flare generator's records and routines: the element record and list, the stored
// sequence block, the drawing context, and the drawing primitives every element renderer adds its
// light through. Everything that draws is integer or single-precision code built from the basic
// IEEE operations and the portable functions below (no C library trig or log), so a frame comes
// out byte for byte the same on every build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flare {

// ---- The element record and list (stored form: big-endian, see FlareStore.cpp) -------------

enum FlareElementKind : int16_t {
  kGlowBall = 0,
  kSpikeBall = 1,
  kStarFilter = 2,
  kPolySpread = 3,
  kCircleSpread = 4,
  kEllipticalCaustic = 5,
  kStarCaustic = 6,
  kFadedRing = 9,
  kStripe = 10,
  kRandomFan = 11,
  kPolySpikeBall = 12,
  kPhotonSpikeBall = 13,
  kApertureReflection = 14,
  kChromaHoop = 15,
  kSinglePoly = 16,
  kDisc = 17,
  kEllipse = 18,
  kSparkle = 19,
  kChromaFan = 20,
  kLastKind = 20
};

struct FlareElement {
  float brightness, size, angle, spread, position, auxLow, auxHigh;
  int16_t kind, count, auxCount, sides, paramA, paramB, paramC;
  uint8_t anamorphic, variant, enabled;
  uint8_t color[4];   // red, green, blue, fourth
  uint8_t color2[4];  // same layout
  uint8_t name[67];   // length byte, characters, zero
};
static_assert(sizeof(FlareElement) == 120, "the element record is 120 packed bytes");
static_assert(offsetof(FlareElement, kind) == 28, "element layout");
static_assert(offsetof(FlareElement, anamorphic) == 42, "element layout");
static_assert(offsetof(FlareElement, color) == 45, "element layout");
static_assert(offsetof(FlareElement, name) == 53, "element layout");

constexpr int32_t kMaxFlareElements = 100;

struct FlareLayout {
  int32_t count;
  FlareElement elements[kMaxFlareElements];
};
static_assert(sizeof(FlareLayout) == 12004, "the element list");

constexpr uint32_t kFlareDataVersion = 0x10002;

struct FlareSequenceData {
  uint32_t version;
  FlareLayout layout;
};
static_assert(sizeof(FlareSequenceData) == 12008, "the sequence block");
constexpr int32_t kSequenceDataSize = 12008;

// ---- The drawing context ----------------------------------------------------------------

struct FlareDrawContext {
  float litRed, litGreen, litBlue;
  float brightness;
  float hueRed, hueGreen, hueBlue;
  float lightX, lightY;
  float scale;
  float angleValue;
  uint8_t *profileRed, *profileGreen, *profileBlue, *profileScratch;
  const uint8_t* screenTable;
  uint8_t* pixels;  // the target byte of pixel (clipLeft, clipTop)
  int32_t profileLength;
  int32_t rowBytes;
  int16_t height, width;
  int16_t bytesPerPixel;
  int16_t clipTop, clipBottom;
  int16_t clipLeft, clipRight;
};

// ---- Numeric helpers --------------------------------------------------------------------

// Truncation toward zero; out-of-range values saturate and NaN gives 0, so that no conversion is
// undefined and every build agrees.
inline int32_t T(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}
inline int32_t T(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}
inline int32_t TruncToInt(float v) { return T(v); }
// A truncated value kept to its low 16 bits, signed.
inline int16_t T16(float v) { return int16_t(uint16_t(uint32_t(T(v)))); }
inline float FloatAbs(float x) { return x > 0.0f ? x : -x; }
inline int32_t MulShort(int16_t a, int16_t b) { return int32_t(a) * int32_t(b); }

// Portable sine, cosine, arc tangent and natural logarithm: argument reduction and series in
// double using only + - * / and sqrt, rounded once at the end.
double PSin(double x);
double PCos(double x);
double PAtan2(double y, double x);
double PLog(double x);
inline float SinF(float x) { return float(PSin(x)); }
inline float CosF(float x) { return float(PCos(x)); }
inline float Atan2F(float y, float x) { return float(PAtan2(y, x)); }

float HashNoise(int32_t n);
inline float HashNoiseAbs(int32_t n) { return FloatAbs(HashNoise(n)); }
float SmoothNoise(float x);
float TriangleWave(float x);
float TentWeight(int16_t pos, int16_t width);
int16_t ApproxDistance(int32_t dx, int32_t dy);  // both taken as signed 16-bit
uint16_t DistanceTableEntry(int i);              // 0..256

void* MemAlloc(size_t bytes);
void* MemAllocZeroed(size_t bytes);
void MemFree(void* block);
void MemCopy(const void* source, void* destination, size_t bytes);

// ---- Adding light -------------------------------------------------------------------------

void BuildScreenTable(uint8_t* table);  // 65,536 bytes

inline void AddLight(const FlareDrawContext& c, int32_t col, int32_t row, int32_t r, int32_t g,
                     int32_t b) {
  uint8_t* p = c.pixels + intptr_t(col - c.clipLeft) * c.bytesPerPixel +
               intptr_t(row - c.clipTop) * c.rowBytes + (c.bytesPerPixel == 4 ? 1 : 0);
  p[0] = c.screenTable[p[0] * 256 + r];
  p[1] = c.screenTable[p[1] * 256 + g];
  p[2] = c.screenTable[p[2] * 256 + b];
}
inline bool InClip(const FlareDrawContext& c, int32_t col, int32_t row) {
  return col >= c.clipLeft && col < c.clipRight && row >= c.clipTop && row < c.clipBottom;
}

struct SoftLine {
  float x0, y0, x1, y1;
  float red, width, green, blue;
  int16_t fadeMode;
};
void DrawSoftLine(const SoftLine& line, const FlareDrawContext& ctx);
// One 1.8-pixel streak.
void Streak(const FlareDrawContext& ctx, float x0, float y0, float x1, float y1, float r, float g,
            float b, int16_t fadeMode);

// ---- Radial profiles --------------------------------------------------------------------

uint16_t CurveTableEntry(int k);  // 0..4096
int32_t FindCurveIndex(int32_t idx, int16_t p, int16_t q);
int32_t CurveLevel(int32_t v, int16_t p, int16_t q);

void ProfileSoftDisc(float x, int16_t r, int16_t g, int16_t b, uint8_t add,
                     const FlareDrawContext& c);
void ProfileFadedDisc(float x, int16_t r, int16_t g, int16_t b, uint8_t add, int16_t fall,
                      const FlareDrawContext& c);
void ProfileRing(float x, int16_t r, int16_t g, int16_t b, uint8_t add, int16_t halfWidth,
                 const FlareDrawContext& c);
void ProfileRimDisc(float x, int16_t r, int16_t g, int16_t b, const FlareDrawContext& c);
void ProfileGlow(float x, int16_t r, int16_t g, int16_t b, uint8_t add, const FlareDrawContext& c);
void ProfileBand(float rise, float flat, float fall, float inner, int16_t r, int16_t g, int16_t b,
                 uint8_t add, const FlareDrawContext& c, int16_t p, int16_t q);
void BlurProfile(int16_t halfWidth, float reach, const FlareDrawContext& c);
void ApplyProfileCurve(int16_t p, int16_t q, const FlareDrawContext& c);

void DrawProfileDisc(float x, float y, float radius, const FlareDrawContext& c);
void DrawProfileDiscWide(float x, float y, float radius, const FlareDrawContext& c);
void DrawProfileEllipse(const FlareDrawContext& c, float x, float y, float radius, float aspect,
                        float angle, uint8_t anamorphic);
void DrawProfileEllipseFaded(const FlareDrawContext& c, float x, float y, float radius,
                             float aspect, float angle, float fade, float fadeStart,
                             uint8_t anamorphic);
void DrawProfileCaustic(const FlareDrawContext& c, float x, float y, float radius, float bend,
                        float bow, float angle, float modulation, float pinch, uint8_t anamorphic);

// ---- Ray fans ---------------------------------------------------------------------------

void DrawRaySheaf(float len, int16_t n, float strength, float x, float y, float dir,
                  const FlareDrawContext& ctx, float wr, float wg, float wb, float jitter,
                  float spacingFactor, float spacingScale);
void DrawRayBurst(float len, int16_t n, float strength, float x, float y, float turns,
                  const FlareDrawContext& ctx, float wr, float wg, float wb);
void DrawRandomRays(const FlareDrawContext& ctx, float len, int16_t density, float strength,
                    float x, float y, float dir, float phase);

// ---- Polygons ---------------------------------------------------------------------------

constexpr int kMaxScanVertices = 72;

struct ScanVertex {
  float x, y;
  uint8_t color[4];
};

struct ScanPolygon {
  int16_t count;
  ScanVertex vertices[kMaxScanVertices];
  int16_t edgeFrom[kMaxScanVertices];
  int16_t edgeTo[kMaxScanVertices];
  int16_t xMin, xMax, yMin, yMax;
};

// Edges i to i + 1 and the last back to 0, for count vertices (at most kMaxScanVertices).
void SetRingEdges(ScanPolygon& p, int16_t count);
void PrepareScanPolygon(ScanPolygon& p);
bool ScanPolygonSpan(const ScanPolygon& p, float y, float& xLeft, float& xRight);
bool ScanPolygonShadedSpan(const ScanPolygon& p, float y, float& xLeft, float& xRight,
                           uint8_t* colourLeft, uint8_t* colourRight);
void FillScanPolygonFlat(const ScanPolygon& p, const FlareDrawContext& c);
void FillScanPolygonShaded(const ScanPolygon& p, const FlareDrawContext& c);
void DrawSoftPolygon(float softness, int16_t sides, float radius, float angle, float x, float y,
                     const uint8_t* colour, const FlareDrawContext& c, uint8_t anamorphic);

// ---- Elements ---------------------------------------------------------------------------

// The point of the flare axis with parameter p: 1 the light source, 0 the image centre.
void AxisPoint(const FlareDrawContext& c, float p, float& x, float& y);
void CopyName(const char* text, uint8_t* name);
void InitFlareElement(int16_t kind, FlareElement* e);
void BuildDefaultFlare(FlareLayout* layout);
void DrawFlareElement(const FlareElement* e, FlareDrawContext* c);
void EndFlareElements(FlareDrawContext* c);

void BuildPresetFlare(FlareLayout* layout, int16_t flareType);

// The stored form: both directions convert in place and stay inside the block whatever it holds.
void FlareLayoutToStored(FlareSequenceData* block);
void FlareLayoutFromStored(FlareSequenceData* block);
void SwapBytes32(void* field);
void SwapBytes16(void* field);

// The renderers, one per kind.
void DrawGlowBall(const FlareElement* e, FlareDrawContext* c);
void DrawSpikeBall(const FlareElement* e, FlareDrawContext* c);
void DrawStarFilter(const FlareElement* e, FlareDrawContext* c);
void DrawPolySpread(const FlareElement* e, FlareDrawContext* c);
void DrawCircleSpread(const FlareElement* e, FlareDrawContext* c);
void DrawEllipticalCaustic(const FlareElement* e, FlareDrawContext* c);
void DrawStarCaustic(const FlareElement* e, FlareDrawContext* c);
void DrawFadedRing(const FlareElement* e, FlareDrawContext* c);
void DrawStripe(const FlareElement* e, FlareDrawContext* c);
void DrawRandomFan(const FlareElement* e, FlareDrawContext* c);
void DrawPolySpikeBall(const FlareElement* e, FlareDrawContext* c);
void DrawPhotonSpikeBall(const FlareElement* e, FlareDrawContext* c);
void DrawApertureReflection(const FlareElement* e, FlareDrawContext* c);
void DrawChromaHoop(const FlareElement* e, FlareDrawContext* c);
void DrawSinglePoly(const FlareElement* e, FlareDrawContext* c);
void DrawDisc(const FlareElement* e, FlareDrawContext* c);
void DrawEllipse(const FlareElement* e, FlareDrawContext* c);
void DrawSparkle(const FlareElement* e, FlareDrawContext* c);
void DrawChromaFan(const FlareElement* e, FlareDrawContext* c);
void DrawStarCausticShape(int16_t points, float radius, float angle, float x, float y,
                          const uint8_t* colour, const FlareDrawContext& c, uint8_t anamorphic);

}  // namespace flare
