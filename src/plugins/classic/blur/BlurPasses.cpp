#include "BlurPasses.h"

#include <algorithm>

namespace classic {
namespace {

// A line of a pass: position p of the line is at base + p * step.
struct Line {
  const uint8_t* src;
  uint8_t* dst;
  intptr_t srcStep, dstStep;
  const uint8_t* Src(int p) const { return src + intptr_t(p) * srcStep; }
  uint8_t* Dst(int p) const { return dst + intptr_t(p) * dstStep; }
};

// Calls fn(line, S, E, B0, B1) for each line of the area, polling abort before each.
template <typename Fn>
void ForEachLine(PassDirection direction, const uint8_t* src, uint8_t* dst, int32_t srcRowbytes,
                 int32_t dstRowbytes, const PF_Rect& bounds, const PF_Rect& area, FilterStatus& status, Fn fn) {
  if (direction == PassDirection::kHorizontal) {
    for (int y = area.top; y < area.bottom; ++y) {
      if (CheckAbort(status)) return;
      fn(Line{src + intptr_t(y) * srcRowbytes, dst + intptr_t(y) * dstRowbytes, 4, 4}, area.left, area.right,
         bounds.left, bounds.right);
    }
  } else {
    for (int x = area.left; x < area.right; ++x) {
      if (CheckAbort(status)) return;
      fn(Line{src + intptr_t(x) * 4, dst + intptr_t(x) * 4, srcRowbytes, dstRowbytes}, area.top, area.bottom,
         bounds.top, bounds.bottom);
    }
  }
}

// The window geometry of a box pass: W capped at twice the bounds plus one, g its whole part,
// h and o the reach ahead and behind.
struct BoxGeometry {
  float width;
  int g, h, o;
};

BoxGeometry BoxGeometryFor(float width, int B0, int B1) {
  const float cap = float(2 * (B1 - B0) + 1);
  if (width > cap) width = cap;
  BoxGeometry geometry;
  geometry.width = width;
  geometry.g = int(gInData->utils->ansi.floor(width));
  geometry.h = geometry.g / 2;
  geometry.o = geometry.g - geometry.h - 1;
  return geometry;
}

// The line procedure shared by both box passes; Acc supplies Add, Promote, Trail and Emit.
template <typename Acc>
void BoxLine(Acc& acc, const BoxGeometry& geo, int S, int E, int B0, int B1) {
  const int g = geo.g, h = geo.h, o = geo.o;
  const int L = std::max(S - o, B0);
  const int R = std::min(E + h, B1);
  acc.Reset();
  for (int x = L; x < std::min(S + h, R); ++x) acc.Add(x);
  int j = S;
  if (g < R - L) {
    // Bounded by the area as well: a narrow area must not be written beyond its end.
    for (; j - o < L && j < E; ++j) {
      acc.Add(j + h);
      acc.Emit(j);
      acc.Promote();
    }
    for (; j + h < R; ++j) {
      acc.Add(j + h);
      acc.Emit(j);
      acc.Promote();
      acc.Trail(j + h - g + 1);
    }
  } else {
    for (; j + h < R; ++j) {
      acc.Add(j + h);
      acc.Emit(j);
      acc.Promote();
    }
    for (; j - o < L && j < E; ++j) {
      acc.Promote();
      acc.Emit(j);
    }
  }
  for (; j < E; ++j) {
    acc.Promote();
    acc.Emit(j);
    acc.Trail(j + h - g + 1);
  }
}

// Integer running sums on bytes; weights A and 256 - A in 1/256.
struct ByteBoxAccumulator {
  const Line& line;
  unsigned mask;
  uint32_t A;
  uint32_t N[4], D;
  bool leadPending, trailStarted;
  uint8_t lead[4], trail[4];

  void Reset() {
    N[0] = N[1] = N[2] = N[3] = 0;
    D = 0;
    leadPending = trailStarted = false;
  }
  void Add(int x) {
    const uint8_t* v = line.Src(x);
    Promote();
    for (int b = 0; b < 4; ++b)
      if (mask & (1u << b)) {
        N[b] += A * v[b];
        lead[b] = v[b];
      }
    D += A;
    leadPending = true;
  }
  void Promote() {
    if (!leadPending) return;
    for (int b = 0; b < 4; ++b)
      if (mask & (1u << b)) N[b] += (256 - A) * lead[b];
    D += 256 - A;
    leadPending = false;
  }
  void Trail(int x) {
    const uint8_t* t = line.Src(x);
    for (int b = 0; b < 4; ++b)
      if (mask & (1u << b)) {
        if (trailStarted) N[b] -= A * trail[b] + (256 - A) * t[b];
        else N[b] -= (256 - A) * t[b];
        trail[b] = t[b];
      }
    if (trailStarted) D -= 256;
    else D -= 256 - A;
    trailStarted = true;
  }
  void Emit(int j) {
    const uint8_t* s = line.Src(j);
    uint8_t* d = line.Dst(j);
    for (int b = 0; b < 4; ++b) {
      if (mask & (1u << b)) d[b] = D != 0 ? uint8_t(N[b] / D) : 0;
      else d[b] = s[b];
    }
  }
};

struct Triple {
  PF_Fixed v[3];
};

Triple ToYIQ(const uint8_t* pixel) {
  Triple t;
  gInData->utils->colorCB.RGBtoYIQ(gInData->effect_ref, reinterpret_cast<PF_Pixel*>(const_cast<uint8_t*>(pixel)),
                                   t.v);
  return t;
}

void FromYIQ(Triple t, uint8_t* pixel) {
  gInData->utils->colorCB.YIQtoRGB(gInData->effect_ref, t.v, reinterpret_cast<PF_Pixel*>(pixel));
}

// Single-precision running sums on YIQ triples; weights f and 1 - f, every update computed in
// double and stored in single precision.
struct YIQBoxAccumulator {
  const Line& line;
  unsigned components;
  float f;
  float sum[3], weight;
  bool leadPending, trailStarted;
  Triple lead, trail;

  static void Update(float& acc, double delta) { acc = float(double(acc) + delta); }

  void Reset() {
    sum[0] = sum[1] = sum[2] = 0.0f;
    weight = 0.0f;
    leadPending = trailStarted = false;
  }
  void Add(int x) {
    Promote();
    lead = ToYIQ(line.Src(x));
    for (int k = 0; k < 3; ++k) Update(sum[k], double(f) * lead.v[k]);
    Update(weight, f);
    leadPending = true;
  }
  void Promote() {
    if (!leadPending) return;
    const float inner = 1.0f - f;
    for (int k = 0; k < 3; ++k) Update(sum[k], double(inner) * lead.v[k]);
    Update(weight, inner);
    leadPending = false;
  }
  void Trail(int x) {
    const float inner = 1.0f - f;
    if (trailStarted)
      for (int k = 0; k < 3; ++k) Update(sum[k], -double(f) * trail.v[k]);
    trail = ToYIQ(line.Src(x));
    for (int k = 0; k < 3; ++k) Update(sum[k], -double(inner) * trail.v[k]);
    Update(weight, trailStarted ? -1.0 : -double(inner));
    trailStarted = true;
  }
  void Emit(int j) {
    const uint8_t* s = line.Src(j);
    uint8_t* d = line.Dst(j);
    Triple t = ToYIQ(s);
    for (int k = 0; k < 3; ++k)
      if ((components & (1u << k)) && weight != 0.0f) t.v[k] = PF_Fixed(double(sum[k]) / double(weight));
    FromYIQ(t, d);
    d[kAlpha] = s[kAlpha];
  }
};

}  // namespace

void BoxBlurPass(unsigned mask, PassDirection direction, const uint8_t* src, uint8_t* dst, float width,
                 int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& bounds, const PF_Rect& area,
                 FilterStatus& status) {
  ForEachLine(direction, src, dst, srcRowbytes, dstRowbytes, bounds, area, status,
              [&](const Line& line, int S, int E, int B0, int B1) {
                const BoxGeometry geo = BoxGeometryFor(width, B0, B1);
                const float half = geo.width * 0.5f;
                const uint32_t A = uint32_t((double(half) - gInData->utils->ansi.floor(half)) * 256.0);
                ByteBoxAccumulator acc{line, mask, A, {}, 0, false, false, {}, {}};
                BoxLine(acc, geo, S, E, B0, B1);
              });
}

void BoxBlurPassYIQ(unsigned components, PassDirection direction, const uint8_t* src, uint8_t* dst, float width,
                    int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& bounds, const PF_Rect& area,
                    FilterStatus& status) {
  ForEachLine(direction, src, dst, srcRowbytes, dstRowbytes, bounds, area, status,
              [&](const Line& line, int S, int E, int B0, int B1) {
                const BoxGeometry geo = BoxGeometryFor(width, B0, B1);
                const float half = geo.width * 0.5f;
                const float f = float(double(half) - gInData->utils->ansi.floor(half));
                YIQBoxAccumulator acc{line, components, f, {}, 0.0f, false, false, {}, {}};
                BoxLine(acc, geo, S, E, B0, B1);
              });
}

bool ObtainYIQLineBuffers(YIQLineBuffers& buffers, PassDirection direction, const PF_Rect& bounds,
                          const PF_Rect& area, const BlurKernel& kernel) {
  const bool horizontal = direction == PassDirection::kHorizontal;
  const int S = horizontal ? area.left : area.top, E = horizontal ? area.right : area.bottom;
  const int B0 = horizontal ? bounds.left : bounds.top, B1 = horizontal ? bounds.right : bounds.bottom;
  const int inputCount = std::max(0, std::min(E + kernel.radius, B1) - std::max(S - kernel.radius, B0));
  const int outputCount = std::max(0, E - S);
  PF_UtilCallbacks* utils = gInData->utils;
  buffers.input_handle = utils->host_new_handle(PF_HandleSize(std::max(inputCount, 1)) * 12);
  if (buffers.input_handle) buffers.input = static_cast<PF_Fixed*>(utils->host_lock_handle(buffers.input_handle));
  if (buffers.input) {
    buffers.output_handle = utils->host_new_handle(PF_HandleSize(std::max(outputCount, 1)) * 12);
    if (buffers.output_handle)
      buffers.output = static_cast<PF_Fixed*>(utils->host_lock_handle(buffers.output_handle));
  }
  if (buffers.input && buffers.output) return true;
  ReleaseYIQLineBuffers(buffers);
  return false;
}

void ReleaseYIQLineBuffers(YIQLineBuffers& buffers) {
  PF_UtilCallbacks* utils = gInData->utils;
  if (buffers.input_handle) {
    if (buffers.input) utils->host_unlock_handle(buffers.input_handle);
    utils->host_dispose_handle(buffers.input_handle);
  }
  if (buffers.output_handle) {
    if (buffers.output) utils->host_unlock_handle(buffers.output_handle);
    utils->host_dispose_handle(buffers.output_handle);
  }
  buffers = YIQLineBuffers();
}

void GaussianBlurPassYIQ(unsigned components, PassDirection direction, const uint8_t* src, uint8_t* dst,
                         int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& bounds, const PF_Rect& area,
                         const BlurKernel& kernel, YIQLineBuffers& buffers, FilterStatus& status) {
  const float* w = kernel.weights;
  const int n = kernel.length, c = kernel.radius;
  ForEachLine(direction, src, dst, srcRowbytes, dstRowbytes, bounds, area, status,
              [&](const Line& line, int S, int E, int B0, int B1) {
                const int first = std::max(S - c, B0);
                const int last = std::min(E + c, B1);
                for (int p = first; p < last; ++p) {
                  const Triple t = ToYIQ(line.Src(p));
                  for (int k = 0; k < 3; ++k) buffers.input[3 * (p - first) + k] = t.v[k];
                }
                for (int j = S; j < E; ++j) {
                  PF_Fixed* out = buffers.output + 3 * (j - S);
                  const int t0 = std::max(0, B0 - (j - c)), t1 = std::min(n, B1 - (j - c));
                  for (int k = 0; k < 3; ++k) {
                    // Area positions lie within the bounds, so the centre is in the buffer.
                    const bool inside = j >= first && j < last;
                    out[k] = inside ? buffers.input[3 * (j - first) + k] : 0;
                    if (!(components & (1u << k))) continue;
                    double sum = 0.0, kept = 0.0;
                    for (int t = t0; t < t1; ++t) {
                      sum += double(w[t]) * buffers.input[3 * (j - c + t - first) + k];
                      kept += w[t];
                    }
                    if (t0 == 0 && t1 == n) out[k] = PF_Fixed(sum);
                    else if (kept > 0.0) out[k] = PF_Fixed(sum / kept);
                  }
                }
                for (int j = S; j < E; ++j) {
                  Triple t;
                  for (int k = 0; k < 3; ++k) t.v[k] = buffers.output[3 * (j - S) + k];
                  uint8_t* d = line.Dst(j);
                  FromYIQ(t, d);
                  // The colour-space passes keep the source's alpha, as the box passes do.
                  d[kAlpha] = line.Src(j)[kAlpha];
                }
              });
}

}  // namespace classic
