#include "plugins/Chromavel/KeyingModel.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace chromavel {

int32_t TruncToInt(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(v);
}

uint16_t ClampChannel(double v) {
  const int32_t i = TruncToInt(v);
  return uint16_t(i < 0 ? 0 : i > 65535 ? 65535 : i);
}

namespace {

ShellTables gTables;
bool gTablesBuilt = false;

struct Edge {
  int first, second;
};
struct Face {
  int a, b, c, label;
};

// One subdivision pass on the flat octahedron: every edge gets its midpoint, every face four.
void Subdivide(std::vector<double>& vx, std::vector<Edge>& edges, std::vector<Face>& faces,
               int shift) {
  std::vector<int> mid(edges.size());
  for (size_t k = 0; k < edges.size(); ++k) {
    const Edge& e = edges[k];
    mid[k] = int(vx.size() / 3);
    for (int i = 0; i < 3; ++i) {
      const double f = vx[size_t(e.first) * 3 + size_t(i)];
      const double s = vx[size_t(e.second) * 3 + size_t(i)];
      vx.push_back(s + (f - s) * 0.5);
    }
  }
  std::vector<Edge> next;
  for (size_t k = 0; k < edges.size(); ++k) {
    next.push_back({edges[k].first, mid[k]});
    next.push_back({mid[k], edges[k].second});
  }
  std::vector<Face> nextFaces;
  const int step = 1 << shift;
  for (const Face& f : faces) {
    const Edge& a = edges[size_t(f.a)];
    const Edge& c = edges[size_t(f.c)];
    const int ma = mid[size_t(f.a)], mb = mid[size_t(f.b)], mc = mid[size_t(f.c)];
    const int aFirst = 2 * f.a, aSecond = 2 * f.a + 1;
    const int bFirst = 2 * f.b, bSecond = 2 * f.b + 1;
    const int cFirst = 2 * f.c, cSecond = 2 * f.c + 1;
    const int j = int(next.size());
    if (a.first == c.first) {
      next.push_back({mc, mb});
      next.push_back({ma, mc});
      next.push_back({ma, mb});
      nextFaces.push_back({j, j + 1, j + 2, f.label + 3 * step});
      nextFaces.push_back({aFirst, j + 1, cFirst, f.label});
      nextFaces.push_back({aSecond, bFirst, j + 2, f.label + step});
      nextFaces.push_back({j, bSecond, cSecond, f.label + 2 * step});
    } else {
      next.push_back({mb, mc});
      next.push_back({mc, ma});
      next.push_back({mb, ma});
      nextFaces.push_back({j, j + 1, j + 2, f.label + 3 * step});
      nextFaces.push_back({aSecond, j + 1, cSecond, f.label});
      nextFaces.push_back({aFirst, bSecond, j + 2, f.label + step});
      nextFaces.push_back({j, bFirst, cFirst, f.label + 2 * step});
    }
  }
  edges.swap(next);
  faces.swap(nextFaces);
}

}  // namespace

const ShellTables& GetShellTables() {
  if (!gTablesBuilt) BuildShellDirections();
  return gTables;
}

void BuildShellDirections() {
  std::vector<double> vx = {1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 0, 0, 0, -1, 0, 0, 0, -1};
  std::vector<Edge> edges = {{1, 0}, {1, 5}, {1, 3}, {1, 2}, {0, 5}, {5, 3},
                             {3, 2}, {2, 0}, {0, 4}, {5, 4}, {3, 4}, {2, 4}};
  std::vector<Face> faces = {{0, 4, 1, 3}, {1, 5, 2, 2},  {2, 6, 3, 6},   {3, 7, 0, 7},
                             {9, 4, 8, 1}, {10, 5, 9, 0}, {11, 6, 10, 4}, {8, 7, 11, 5}};
  Subdivide(vx, edges, faces, 3);
  Subdivide(vx, edges, faces, 5);
  ShellTables t{};
  for (const Face& f : faces) {
    t.faces[f.label][0] = uint8_t(edges[size_t(f.a)].first);
    t.faces[f.label][1] = uint8_t(edges[size_t(f.b)].first);
    t.faces[f.label][2] = uint8_t(edges[size_t(f.c)].second);
  }
  for (int v = 0; v < kShellVertices; ++v) {
    const double* p = &vx[size_t(v) * 3];
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int i = 0; i < 3; ++i) t.directions[v][i] = float(p[i] / length);
  }
  gTables = t;
  gTablesBuilt = true;
}

void InitKeyingModel(KeyingModel& model) {
  model.backing[0] = model.backing[1] = model.backing[2] = 0.0f;
  model.modeFlags = 0;
  model.reservedFloat = 0.0f;
  model.reservedInteger = 5;
  std::memset(model.firstText, 0, sizeof model.firstText);
  std::memset(model.secondText, 0, sizeof model.secondText);
  model.reservedColour[0] = model.reservedColour[1] = model.reservedColour[2] = 0;
  for (auto& shell : model.radii)
    for (float& r : shell) r = 0.0f;
  static const float kFloats[12] = {0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  for (int i = 0; i < 24; ++i) model.reservedFloats[i] = kFloats[i % 12];
  static const int32_t kInts[12] = {-1, -1, -1, -1, -1, -1, 999999, 999999, -1, -1, -1, -1};
  std::memcpy(model.reservedInts, kInts, sizeof kInts);
}

const uint8_t* FaceVertices(int label) { return GetShellTables().faces[label & 127]; }

int FindFace(const Pixel16& colour, const KeyingModel& model) {
  const int32_t dR = TruncToInt(float(colour.red) - model.backing[0]);
  const int32_t dG = TruncToInt(float(colour.green) - model.backing[1]);
  const int32_t dB = TruncToInt(float(colour.blue) - model.backing[2]);
  const int octant = (dR > 0 ? 1 : 0) + (dG > 0 ? 2 : 0) + (dB > 0 ? 4 : 0);
  // In 64 bits: three times a sum of two differences passes 32 bits for a damaged backing.
  const int64_t X = dR < 0 ? -int64_t(dR) : dR;
  const int64_t Y = dG < 0 ? -int64_t(dG) : dG;
  const int64_t Z = dB < 0 ? -int64_t(dB) : dB;
  const int64_t S = X + Z;
  int64_t A, B, C, D;
  if (octant == 0 || octant == 3 || octant == 5 || octant == 6) {
    A = X, B = Y + Z, C = Z, D = X + Y;
  } else {
    A = Z, B = X + Y, C = X, D = Y + Z;
  }
  int code;
  if (Y > S)
    code = 3 * S < Y ? 0 : B < 3 * A ? 32 : D < 3 * C ? 64 : 96;
  else if (A > B)
    code = S < 3 * Y ? 8 : 3 * B < A ? 40 : D < 3 * C ? 72 : 104;
  else if (C > D)
    code = S < 3 * Y ? 16 : B < 3 * A ? 48 : 3 * D < C ? 80 : 112;
  else
    code = S > 3 * Y ? 24 : B > 3 * A ? 56 : D > 3 * C ? 88 : 120;
  return octant + code;
}

int ComputeShellPlanes(KeyingModel& model) {
  const ShellTables& t = GetShellTables();
  for (int shell = 0; shell < 3; ++shell) {
    int source = shell;
    if (model.modeFlags & kModeMiddleEverywhere)
      source = kMiddleShell;
    else if ((model.modeFlags & kModeMiddleAsOuter) && shell == kOuterShell)
      source = kMiddleShell;
    const float* radii = model.radii[source];
    for (int f = 0; f < kShellFaces; ++f) {
      // Corners relative to the backing colour: P - backing = radius x direction.
      double p[3][3];
      for (int k = 0; k < 3; ++k) {
        const int v = t.faces[f][k];
        for (int i = 0; i < 3; ++i) p[k][i] = double(radii[v]) * double(t.directions[v][i]);
      }
      const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double n[3] = {e2[1] * e1[2] - e2[2] * e1[1], e2[2] * e1[0] - e2[0] * e1[2],
                           e2[0] * e1[1] - e2[1] * e1[0]};
      const double reach = n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2];
      const double centre = n[0] * double(model.backing[0]) + n[1] * double(model.backing[1]) +
                            n[2] * double(model.backing[2]);
      float* plane = model.planes[shell][f];
      plane[0] = float(n[0]);
      plane[1] = float(n[1]);
      plane[2] = float(n[2]);
      plane[3] = float(-(centre + reach));
      model.planeReach[shell][f] = float(reach);
      model.planeCentreDot[shell][f] = float(centre);
    }
  }
  return 1;
}

bool IsNearBackingColour(const Pixel16& colour, const KeyingModel& model) {
  const uint16_t c[3] = {colour.red, colour.green, colour.blue};
  for (int i = 0; i < 3; ++i) {
    const int64_t d = TruncToInt(float(c[i]) - model.backing[i]);
    if ((d < 0 ? -d : d) >= 5) return false;
  }
  return true;
}

namespace {

// Where the ray from the backing colour through the colour (d, relative to the backing) crosses
// one shell's plane of a face, in units of d.
double Crossing(const double d[3], int shell, int label, const KeyingModel& model) {
  const float* n = model.planes[shell][label];
  // n . (colour - backing): the plane's n . colour less its centre dot, without the
  // cancellation of two products of the backing's size.
  const double den = double(n[0]) * d[0] + double(n[1]) * d[1] + double(n[2]) * d[2];
  return den == 0.0 ? 0.0 : double(model.planeReach[shell][label]) / den;
}

}  // namespace

Crossings ShellCrossings(const Pixel16& colour, int label, const KeyingModel& model) {
  const double d[3] = {double(colour.red) - double(model.backing[0]),
                       double(colour.green) - double(model.backing[1]),
                       double(colour.blue) - double(model.backing[2])};
  return Crossings{Crossing(d, kInnerShell, label, model), Crossing(d, kOuterShell, label, model),
                   Crossing(d, kMiddleShell, label, model)};
}

void ClassifyPixel(const Pixel16& in, Pixel16& out, const KeyingModel& model) {
  if (IsNearBackingColour(in, model)) {
    out = Pixel16{0, 0, 0, 0};
    return;
  }
  const int label = FindFace(in, model);
  // The crossings as ShellCrossings gives them, each only once it decides: the screen's colours
  // end at the inner shell, the foreground's at the outer.
  const double d[3] = {double(in.red) - double(model.backing[0]),
                       double(in.green) - double(model.backing[1]),
                       double(in.blue) - double(model.backing[2])};
  const double inner = Crossing(d, kInnerShell, label, model);
  if (inner >= 1.0) {
    out = Pixel16{0, 0, 0, 0};
    return;
  }
  const double outer = Crossing(d, kOuterShell, label, model);
  if (outer <= 1.0) {
    out = Pixel16{in.red, in.green, in.blue, 65535};
    return;
  }
  const double middle = Crossing(d, kMiddleShell, label, model);
  const double k = middle > 1.0 ? (1.0 - inner) / (middle - inner) : 1.0;
  const uint16_t c[3] = {in.red, in.green, in.blue};
  uint16_t o[3];
  for (int i = 0; i < 3; ++i) {
    const double b = double(model.backing[i]);
    o[i] = ClampChannel(b + (double(c[i]) - b) * outer);
  }
  out = Pixel16{o[0], o[1], o[2], ClampChannel(k * 65535.0)};
}

int ClassifySpan(const Pixel16* in, Pixel16* out, int count, const KeyingModel& model) {
  for (int i = 0; i < count; ++i) ClassifyPixel(in[i], out[i], model);
  return 0;
}

}  // namespace chromavel
