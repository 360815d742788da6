// The keyer's model of a key: a backing colour and three nested star-shaped shells around it in
// RGB space (0 to 65535 a channel), each one radius along each of 66 fixed directions, flat over
// the 128 faces of a twice-subdivided octahedron. A pixel is classified by where the ray from the
// backing colour through its colour crosses the shells:
//   inside the inner shell          transparent (0, 0, 0, 0)
//   between inner and middle shell  alpha rising from 0 on the inner to 65535 on the middle, the
//                                   colour moved onto the outer shell along the ray
//   inside the outer shell          opaque, its colour moved onto the outer shell (spill removed)
//   outside the outer shell         unchanged and opaque.
// Everything is computed relative to the backing colour, so the plane tests never subtract two
// large dot products; the results are the same on every build (plain IEEE operations, no
// contraction, no C library functions).
#pragma once

#include <cstdint>

namespace chromavel {

// Red, green, blue and a fourth word that keying ignores (alpha in spans).
struct Pixel16 {
  uint16_t red, green, blue, alpha;
};

constexpr int kShellVertices = 66;
constexpr int kShellFaces = 128;
enum Shell { kInnerShell = 0, kMiddleShell = 1, kOuterShell = 2 };

enum : uint32_t {
  kModeMiddleEverywhere = 0x80,  // every shell built from the middle radii: a hard matte
  kModeMiddleAsOuter = 0x100,    // the outer shell built from the middle radii
};

// One complete key, 2674 32-bit words.
struct KeyingModel {
  float backing[3];  // red, green, blue
  uint32_t modeFlags;
  float reservedFloat;
  int32_t reservedInteger;
  char firstText[256];
  char secondText[256];
  uint16_t reservedColour[4];
  float radii[3][kShellVertices];  // inner, middle, outer
  // Caches of ComputeShellPlanes, per shell and face label.
  float planeReach[3][kShellFaces];      // n . (P0 - backing)
  float planeCentreDot[3][kShellFaces];  // n . backing
  float planes[3][kShellFaces][4];       // normal x, y, z, offset d
  float reservedFloats[24];
  int32_t reservedInts[12];
};
static_assert(sizeof(KeyingModel) == 2674 * 4, "the model is 2674 words");

struct ShellTables {
  float directions[kShellVertices][3];  // unit vectors
  uint8_t faces[kShellFaces][3];        // vertex indices per face label
};

// The process-wide tables; BuildShellDirections fills them (idempotent).
const ShellTables& GetShellTables();
void BuildShellDirections();

void InitKeyingModel(KeyingModel& model);
const uint8_t* FaceVertices(int label);
int FindFace(const Pixel16& colour, const KeyingModel& model);
int ComputeShellPlanes(KeyingModel& model);
bool IsNearBackingColour(const Pixel16& colour, const KeyingModel& model);
struct Crossings {
  double inner, outer, middle;
};
Crossings ShellCrossings(const Pixel16& colour, int label, const KeyingModel& model);
void ClassifyPixel(const Pixel16& in, Pixel16& out, const KeyingModel& model);
int ClassifySpan(const Pixel16* in, Pixel16* out, int count, const KeyingModel& model);

// Float to integer, truncated toward zero; NaN gives 0 and values beyond the range its end, so
// a damaged record can never make a conversion undefined.
int32_t TruncToInt(double v);
uint16_t ClampChannel(double v);  // truncated, then held to 0 .. 65535

}  // namespace chromavel
