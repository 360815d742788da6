// The operations that reshape a key's shells around picked colours, and the fine-tuning
// selection with its radius setters and readers.
#include <cmath>
#include <cstdio>

#include "plugins/Chromavel/KeyingEngine.h"

namespace chromavel {

namespace {

constexpr float kScaleLimit = 196605.0f;  // 3 x 65535

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double Length(const double a[3]) { return std::sqrt(Dot(a, a)); }

void Direction(int v, double out[3]) {
  const float* d = GetShellTables().directions[v];
  for (int i = 0; i < 3; ++i) out[i] = double(d[i]);
}

void Difference(const Pixel16& colour, const KeyingModel& model, double out[3]) {
  out[0] = double(colour.red) - double(model.backing[0]);
  out[1] = double(colour.green) - double(model.backing[1]);
  out[2] = double(colour.blue) - double(model.backing[2]);
}

// The grow and shrink families: one colour at a time, the radii moved for one seen by the next.
void MoveShell(int shell, const Pixel16* colours, int count, KeyingModel& model, bool grow) {
  float* radii = model.radii[shell];
  for (int i = 0; i < count; ++i) {
    const Pixel16& colour = colours[i];
    const uint8_t* k = FaceVertices(FindFace(colour, model));
    float r[3] = {radii[k[0]], radii[k[1]], radii[k[2]]};
    if (IsStrictlyInside(r, k, colour, model) == grow) continue;
    int32_t vertices[3];
    float weights[3];
    if (!ComputeAxisWeights(colour, vertices, weights, model)) continue;
    const bool moved = grow ? GrowRadiiToInclude(colour, k, weights, r, model)
                            : ShrinkRadiiToExclude(colour, k, weights, r, model);
    if (!moved) continue;
    for (int j = 0; j < 3; ++j)
      radii[k[j]] = grow ? std::fmax(radii[k[j]], r[j]) : std::fmin(radii[k[j]], r[j]);
  }
}

}  // namespace

void GrowShell(int shell, const Pixel16* colours, int count, KeyingModel& model) {
  MoveShell(shell, colours, count, model, true);
}
void ShrinkShell(int shell, const Pixel16* colours, int count, KeyingModel& model) {
  MoveShell(shell, colours, count, model, false);
}

bool IsStrictlyInside(const float radii[3], const uint8_t vertices[3], const Pixel16& colour,
                      const KeyingModel& model) {
  double p[3][3];
  for (int j = 0; j < 3; ++j) {
    Direction(vertices[j], p[j]);
    for (int i = 0; i < 3; ++i) p[j][i] *= double(radii[j]);
  }
  const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
  const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  double n[3];
  Cross(e2, e1, n);
  const float reach = float(Dot(n, p[0]));
  double d[3];
  Difference(colour, model, d);
  const double den = Dot(n, d);
  return den != 0.0 && double(reach) / den > 1.0;
}

bool GrowRadiiToInclude(const Pixel16& colour, const uint8_t vertices[3], const float weights[3],
                        float radii[3], const KeyingModel& model) {
  float a = kScaleLimit, step = kScaleLimit;
  for (;;) {
    step = step / 2.0f;
    float candidate[3];
    for (int k = 0; k < 3; ++k) candidate[k] = std::fmax(radii[k], a * weights[k]);
    if (IsStrictlyInside(candidate, vertices, colour, model))
      a = a - step;
    else
      a = a + step;
    if (a > kScaleLimit || a < 0.0f) return false;
    if (step <= 1.0f) {
      for (int k = 0; k < 3; ++k) radii[k] = std::fmax(radii[k], a * weights[k]);
      return true;
    }
  }
}

bool ShrinkRadiiToExclude(const Pixel16& colour, const uint8_t vertices[3], const float weights[3],
                          float radii[3], const KeyingModel& model) {
  auto candidates = [&](float a, float out[3]) {
    for (int k = 0; k < 3; ++k)
      out[k] = weights[k] > 0.0f ? std::fmin(radii[k], 65535.0f / (a * weights[k])) : radii[k];
  };
  float a = kScaleLimit, step = kScaleLimit;
  for (;;) {
    step = step / 2.0f;
    float candidate[3];
    candidates(a, candidate);
    if (IsStrictlyInside(candidate, vertices, colour, model))
      a = a + step;
    else
      a = a - step;
    if (a > kScaleLimit || a < 0.0f) return false;
    if (step <= 0.1f) {
      candidates(a, candidate);
      for (int k = 0; k < 3; ++k) radii[k] = candidate[k];
      return true;
    }
  }
}

bool ComputeAxisWeights(const Pixel16& colour, int32_t vertices[3], float weights[3],
                        const KeyingModel& model) {
  double d[3];
  Difference(colour, model, d);
  const double length = Length(d);
  if (!(length >= 1.0)) return false;
  const uint8_t* k = FaceVertices(FindFace(colour, model));
  for (int j = 0; j < 3; ++j) vertices[j] = k[j];
  double v0[3], v1[3], v2[3];
  Direction(k[0], v0);
  Direction(k[1], v1);
  Direction(k[2], v2);
  const double u[3] = {d[0] / length, d[1] / length, d[2] / length};
  double n1[3];
  Cross(v0, u, n1);
  if (Length(n1) < 0.0001) {
    weights[0] = 1.0f;
    weights[1] = weights[2] = 0.0f;
    return true;
  }
  const double edge[3] = {v1[0] - v2[0], v1[1] - v2[1], v1[2] - v2[2]};
  const double den1 = Dot(n1, edge);
  if (den1 > -0.0001 && den1 < 0.0001) {
    std::fputs("Error : Axis mis-definision (1)\n", stderr);
    return false;
  }
  const double s = Dot(n1, v1) / den1;
  if (s > 1.0 || s < 0.0) return false;
  // Q: the point of edge V1V2 in the plane of V0 and u.
  const double q[3] = {v1[0] - s * edge[0], v1[1] - s * edge[1], v1[2] - s * edge[2]};
  double n2[3];
  Cross(u, n1, n2);
  if (Length(n2) < 0.00001) {
    std::fputs("Error : Axis mis-definision (2)\n", stderr);
    return false;
  }
  const double toQ[3] = {v0[0] - q[0], v0[1] - q[1], v0[2] - q[2]};
  const double den2 = Dot(n2, toQ);
  if (den2 > -0.00001 && den2 < 0.00001) {
    std::fputs("Error : Axis mis-definision (3)\n", stderr);
    return false;
  }
  double t = Dot(n2, v0) / den2;
  t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
  weights[0] = float(1.0 - t);
  weights[1] = float(t * (1.0 - s));
  weights[2] = float(t * s);
  return true;
}

void EnforceShellOrder(int changedShell, KeyingModel& model) {
  float* inner = model.radii[kInnerShell];
  float* middle = model.radii[kMiddleShell];
  float* outer = model.radii[kOuterShell];
  for (int v = 0; v < kShellVertices; ++v) {
    switch (changedShell) {
      case kInnerShell:
        if (middle[v] < inner[v]) middle[v] = inner[v];
        if (outer[v] < middle[v]) outer[v] = middle[v];
        break;
      case kMiddleShell:
        if (middle[v] < inner[v]) inner[v] = middle[v];
        if (outer[v] < middle[v]) outer[v] = middle[v];
        break;
      case kOuterShell:
        if (outer[v] < middle[v]) middle[v] = outer[v];
        if (middle[v] < inner[v]) inner[v] = middle[v];
        break;
      default:
        break;
    }
  }
}

void FillShell(int32_t value, int shell, KeyingModel& model) {
  const int s = shell == 0 ? kInnerShell : shell == 1 ? kMiddleShell : kOuterShell;
  for (float& r : model.radii[s]) r = float(value);
}

// ---- The engine's sample list, operations and selection ---------------------------------

void KeyingEngine::SampleCommand(int command, const Pixel16& colour) {
  switch (command) {
    case kStartSamples:
      sampleList[0] = colour;
      sampleCount = 1;
      break;
    case kAddSample:
      if (sampleCount >= 0 && sampleCount < kMaxSamples) sampleList[sampleCount++] = colour;
      break;
    case kApplyOperation:
      if (operation == kFineTuning)
        SelectFineTuningColour();
      else
        ApplyKeyingOperation();
      break;
    default:
      break;
  }
}

void KeyingEngine::ComputeSampleMean() {
  const int count = sampleCount < 1 ? 1 : sampleCount > kMaxSamples ? kMaxSamples : sampleCount;
  uint32_t sum[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i) {
    sum[0] += sampleList[i].red;
    sum[1] += sampleList[i].green;
    sum[2] += sampleList[i].blue;
  }
  for (int i = 0; i < 3; ++i) sampleMean[i] = uint16_t(sum[i] / uint32_t(count));
}

void KeyingEngine::ApplyKeyingOperation() {
  if (sampleCount == 0) sampleCount = 1;
  ComputeSampleMean();
  const int count = sampleCount < 0 ? 0 : sampleCount > kMaxSamples ? kMaxSamples : sampleCount;
  KeyingModel& model = mainModel;
  switch (operation) {
    case kSelectBackground: {
      for (int i = 0; i < 3; ++i) model.backing[i] = float(sampleMean[i]);
      FillShell(2550, kInnerShell, model);
      FillShell(130560, kMiddleShell, model);
      FillShell(130560, kOuterShell, model);
      void* handle = nullptr;
      auto* probes = static_cast<Pixel16*>(
          AllocateEngineBlock(int32_t(kProbeColours * sizeof(Pixel16)), &handle));
      if (!probes) break;
      GenerateProbeColours(probes, model);
      ShrinkShell(kOuterShell, probes, kProbeColours, model);
      EnforceShellOrder(kOuterShell, model);
      FreeEngineBlock(handle);
      break;
    }
    case kCleanBackgroundNoise:
      GrowShell(kInnerShell, sampleList, count, model);
      EnforceShellOrder(kInnerShell, model);
      break;
    case kCleanForegroundNoise:
      ShrinkShell(kOuterShell, sampleList, count, model);
      EnforceShellOrder(kOuterShell, model);
      break;
    case kSpillSponge: {
      void* handle = nullptr;
      auto* corrected =
          static_cast<Pixel16*>(AllocateEngineBlock(int32_t(count * sizeof(Pixel16)), &handle));
      if (!corrected) break;
      CorrectSpillSamples(corrected, sampleList, count, model);
      GrowShell(kOuterShell, corrected, count, model);
      EnforceShellOrder(kOuterShell, model);
      FreeEngineBlock(handle);
      break;
    }
    case kMatteSponge:
      ShrinkShell(kMiddleShell, sampleList, count, model);
      EnforceShellOrder(kMiddleShell, model);
      break;
    case kMakeForegroundTransparent:
      GrowShell(kMiddleShell, sampleList, count, model);
      EnforceShellOrder(kMiddleShell, model);
      break;
    case kRestoreDetail:
      ShrinkShell(kInnerShell, sampleList, count, model);
      EnforceShellOrder(kInnerShell, model);
      break;
    default:
      break;
  }
}

void KeyingEngine::SelectFineTuningColour() {
  ComputeSampleMean();
  const Pixel16 mean{sampleMean[0], sampleMean[1], sampleMean[2], 0};
  int32_t vertices[3];
  float weights[3];
  if (!ComputeAxisWeights(mean, vertices, weights, mainModel)) return;
  for (int k = 0; k < 3; ++k) {
    selectionVertices[k] = vertices[k];
    selectionWeights[k] = weights[k];
    for (int s = 0; s < 3; ++s) selectionRadii[3 * s + k] = mainModel.radii[s][vertices[k]];
  }
  selectionPresent = 1;
}

void KeyingEngine::SetRadiusAtSelection(int shell, float x, KeyingModel& model) {
  const float* w = selectionWeights;
  const float* S = &selectionRadii[3 * shell];
  const float q = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
  if (q == 0.0f) return;
  const float a = (x - (w[0] * S[0] + w[1] * S[1] + w[2] * S[2])) / q;
  for (int k = 0; k < 3; ++k) {
    float& r = model.radii[shell][selectionVertices[k] % kShellVertices];
    r = S[k] + w[k] * a;
    if (r <= 1.0f) r = 1.0f;
  }
  EnforceShellOrder(shell, model);
}

int32_t KeyingEngine::RadiusAtSelection(int shell, const KeyingModel& model) const {
  if (!selectionPresent) return 0;
  float p[3];
  for (int k = 0; k < 3; ++k)
    p[k] = model.radii[shell][selectionVertices[k] % kShellVertices] * selectionWeights[k];
  return TruncToInt(double(p[2] + p[1] + p[0]));
}

void KeyingEngine::SetOuterRadiusAtSelection(float x, KeyingModel& model) {
  SetRadiusAtSelection(kOuterShell, x, model);
}
void KeyingEngine::SetMiddleRadiusAtSelection(float x, KeyingModel& model) {
  SetRadiusAtSelection(kMiddleShell, x, model);
}
void KeyingEngine::SetInnerRadiusAtSelection(float x, KeyingModel& model) {
  SetRadiusAtSelection(kInnerShell, x, model);
}
int32_t KeyingEngine::OuterRadiusAtSelection(const KeyingModel& model) const {
  return RadiusAtSelection(kOuterShell, model);
}
int32_t KeyingEngine::MiddleRadiusAtSelection(const KeyingModel& model) const {
  return RadiusAtSelection(kMiddleShell, model);
}
int32_t KeyingEngine::InnerRadiusAtSelection(const KeyingModel& model) const {
  return RadiusAtSelection(kInnerShell, model);
}

}  // namespace chromavel
