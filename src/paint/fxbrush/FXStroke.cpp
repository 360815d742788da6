// Stroke input and ribbon geometry: the queue smooths and resamples the input path with a cubic
// B-spline, the renderer turns each resampled point into the next ribbon segment.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXEngineState.h"
#include "paint/fxbrush/FXGrain.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Maps 0 to 1 onto 0 to 65536 and clamps outside it: 0.25 gives 16384, and 1 or more gives exactly
// 65536.
int32_t Fixed16(float v) {
  if (!(v > 0)) return 0;  // NaN too
  return v >= 1 ? 65536 : int32_t(double(v) * 65536.0);
}

// x 256, truncated. Wild input saturates at +-4M pixels, which leaves the ribbon's edges and
// differences room in 32 bits.
int32_t Fixed8(float v) {
  constexpr double kLimit = 1 << 30;
  const double f = double(v) * 256.0;
  // NaN fails both limit tests below and would reach the integer conversion, which is undefined
  // for it.
  if (!(f == f)) return 0;
  return f >= kLimit ? int32_t(kLimit) : f <= -kLimit ? -int32_t(kLimit) : int32_t(f);
}

// Path lengths stop here: the target then runs past them, a step (under 2^16) below overflow.
constexpr int32_t kMaxLength = INT32_MAX - (1 << 20);

// a + ((t >> 8) * (b - a) >> 8), the engine's blend of two fixed-point end values.
int32_t Blend(int32_t a, int32_t b, int32_t t) { return a + (((t >> 8) * (b - a)) >> 8); }

int32_t Percent16(double percent) { return int32_t(percent * 655.36); }

// Brush size at a point in 1/256 pixel, never under 64 (a quarter pixel). With end sizes 10 and 20
// and a factor of 32768, the blend goes from 2560 to 2560 + (128 * 2560 >> 8) = 3840, which is 15
// pixels.
int32_t SizeAt(const FXBrush& brush, const FXPathPoint& p) {
  const int32_t a = int32_t(brush.ends[0].size * 256), b = int32_t(brush.ends[1].size * 256);
  const int32_t size = Blend(a, b, FXResponseFactor(brush.dynamics[kFXParamSize], p));
  return size < 64 ? 64 : size;
}

// Half the size less half a pixel, or a quarter of the size below 2 pixels. The two rules meet at
// 512, where both give 128, so the width has no jump; size 0 gives 0, which the end caps rely on.
int32_t HalfWidth(int32_t size) { return size < 512 ? size / 4 : size / 2 - 128; }

int32_t SpeedIndex(int32_t distance, double elapsed) {
  const double pps = elapsed > 0 ? distance / elapsed : double(distance) * 1000.0;
  const double index = pps / 4;
  return index >= 255 ? 255 : int32_t(index);
}

}  // namespace

// Keeps one chunk for the next stroke and frees the others. The step and the last time are not
// reset here: QueueFXPoint stores the time with the first point, and SetStep must run before the
// first resampling.
void ResetFXPointQueue(FXPointQueue& q) {
  if (q.chunks.empty()) {
    try {
      q.chunks.emplace_back(new FXPathPoint[FXPointQueue::kChunkPoints]);
    } catch (const std::bad_alloc&) {
      throw CxMemoryException{};
    }
  }
  q.chunks.resize(1);
  q.count = 0;
  q.readIndex = 0;
  q.target = 0;
  q.speedIndex = 0;
}

// The index must be below the queue's capacity. Points live in fixed chunks, so queueing more does
// not move those already stored.
FXPathPoint& FXQueuedPoint(FXPointQueue& q, int32_t index) {
  return q.chunks[size_t(index) / FXPointQueue::kChunkPoints]
                 [size_t(index) % FXPointQueue::kChunkPoints];
}

// Appends a point with its path length so far and a smoothed speed. Throws CxMemoryException when
// the queue cannot grow, before the point is stored or counted.
void QueueFXPoint(FXPointQueue& q, int32_t x, int32_t y, int32_t pressure, int32_t tilt,
                  double time) {
  if (q.count == INT32_MAX) throw CxMemoryException{};
  if (q.count == int32_t(q.chunks.size()) * FXPointQueue::kChunkPoints) {
    try {
      q.chunks.emplace_back(new FXPathPoint[FXPointQueue::kChunkPoints]);
    } catch (const std::bad_alloc&) {
      throw CxMemoryException{};
    }
  }
  FXPathPoint p;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  p.tilt = tilt;
  const int32_t n = q.count;
  if (n > 0) {
    const FXPathPoint& prev = FXQueuedPoint(q, n - 1);
    // 64-bit: saturated input points can lie the whole i32 range apart.
    const int64_t dx = int64_t(x) - prev.x, dy = int64_t(y) - prev.y;
    // The distance is the longer of the two axis distances, not the diagonal: dx 768 and dy 1024
    // add 1024. It is cut to what is left below kMaxLength, so the running length cannot overflow.
    const int32_t d = int32_t(std::min<int64_t>(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy),
                                                kMaxLength - prev.length));
    int32_t index = SpeedIndex(d >> 8, time - q.lastTime);
    // The first measured index becomes the base and the second is averaged into it. From then on
    // an index may move by at most speedSlew from the one before: with a base of 40 and a slew of
    // 8, a measured 90 becomes 48. This keeps uneven input timing from making the speed jump.
    if (n == 1) {
      q.speedIndex = index;
    } else if (n == 2) {
      q.speedIndex = (index + q.speedIndex) / 2;
    } else {
      if (index > q.speedIndex + q.speedSlew) index = q.speedIndex + q.speedSlew;
      if (index < q.speedIndex - q.speedSlew) index = q.speedIndex - q.speedSlew;
      q.speedIndex = index;
    }
    p.speed = q.speedTable[index];
    p.length = prev.length + d;
    // The first points have no speed of their own: they take the first measured one.
    if (n <= 2)
      for (int32_t i = 0; i < n; ++i) FXQueuedPoint(q, i).speed = p.speed;
  }
  FXQueuedPoint(q, n) = p;
  q.lastTime = time;
  q.count = n + 1;
}

// Gives the next point at path length q.target, or false until enough input is queued. A segment
// needs the point after its end too, so nothing comes out before the third point; at the path's
// start the first point stands in for its missing predecessor.
bool NextFXResampledPoint(FXPointQueue& q, FXPathPoint* out) {
  int32_t i = q.readIndex;
  if (i > q.count - 3) return false;
  const FXPathPoint* p[4] = {&FXQueuedPoint(q, i == 0 ? 0 : i - 1), &FXQueuedPoint(q, i),
                             &FXQueuedPoint(q, i + 1), &FXQueuedPoint(q, i + 2)};
  // Walks to the segment whose end reaches the target. Running out of points returns without
  // storing the index, so the next call repeats the walk with whatever has been queued since.
  while (p[2]->length < q.target) {
    ++i;
    if (i > q.count - 3) return false;
    p[0] = p[1];
    p[1] = p[2];
    p[2] = p[3];
    p[3] = &FXQueuedPoint(q, i + 2);
  }
  q.readIndex = i;
  const int64_t span = int64_t(p[2]->length) - p[1]->length;
  // Position within the segment in 256ths: target 1536 between lengths 1024 and 2048 gives 512 *
  // 256 / 1024 = 128. Repeated points make a span of 0, which takes position 0. Both 0 and 256 can
  // occur, so the spline table needs an entry for each.
  int64_t t = span == 0 ? 0 : (int64_t(q.target) - p[1]->length) * 256 / span;
  t = t < 0 ? 0 : t > 256 ? 256 : t;
  const FXSplineWeights& w = q.spline[t];
  double x = 0, y = 0, speed = 0, pressure = 0, tilt = 0, dx = 0, dy = 0;
  for (int k = 0; k < 4; ++k) {
    x += w.b[k] * p[k]->x;
    y += w.b[k] * p[k]->y;
    speed += w.b[k] * p[k]->speed;
    pressure += w.b[k] * p[k]->pressure;
    tilt += w.b[k] * p[k]->tilt;
    dx += w.d[k] * p[k]->x;
    dy += w.d[k] * p[k]->y;
  }
  out->x = int32_t(x);
  out->y = int32_t(y);
  out->speed = int32_t(speed);
  out->pressure = int32_t(pressure);
  out->tilt = int32_t(tilt);
  // The derivative weights give the curve's tangent, stored with 32768 for half a turn. Coinciding
  // points give direction 0.
  out->direction = int32_t(std::atan2(dy, dx) * 32768.0 / kPi);
  out->length = q.target;
  q.target += q.step;  // lengths stop at kMaxLength, so this passes them without overflowing
  return true;
}

// Turns a dynamics source into the blend factor between the brush's two ends. An unknown source
// gives 0, which keeps the value of the first end.
int32_t FXResponseFactor(int32_t source, const FXPathPoint& p) {
  switch (source) {
    case kFXSourceSpeed:
      return p.speed;
    case kFXSourceDirection: {
      // Left and right of the zero direction count the same: a quarter turn either way, 16384,
      // gives 32768. The turn limit in RenderFXPathPoint can leave a direction beyond half a turn,
      // hence the cap.
      const int64_t f = 2 * int64_t(p.direction < 0 ? -int64_t(p.direction) : p.direction);
      return f > 65536 ? 65536 : int32_t(f);
    }
    case kFXSourcePressure:
      return p.pressure;
    case kFXSourceTilt:
      return p.tilt;
    default:
      return 0;
  }
}

// Puts the whole history and both edges on the first point, so the shifting in RenderFXPathPoint
// has valid values from its first call. The current size must be set here because SetStep reads it
// before anything is rendered.
void BeginFXRenderer(FXStrokeRenderer& r, const FXPathPoint& first, const FXBrush& brush,
                     int32_t mode) {
  for (FXPathPoint& h : r.history) h = first;
  for (int k = 0; k < 3; ++k) {
    r.edge1[k][0] = r.edge2[k][0] = first.x;
    r.edge1[k][1] = r.edge2[k][1] = first.y;
  }
  r.spinPhase = 0;
  r.pointCount = 0;
  r.patternU[0] = r.patternU[1] = 0;
  r.origin = first;
  r.constraintDirection = 0;
  r.constraintAngle = 0;
  r.mode = mode;
  r.currentSize = SizeAt(brush, first);
}

// Shifts the new point in and builds the segment from the previous point to it. History and edges
// hold three points, so each segment also knows the one before it. BeginFXRenderer must have run
// first.
void RenderFXPathPoint(FXStrokeRenderer& r, const FXBrush& brush, const FXPathPoint& point,
                       bool closing, uint8_t endCap) {
  r.history[0] = r.history[1];
  r.history[1] = r.history[2];
  r.history[2] = point;
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 2; ++c) {
      r.edge1[k][c] = r.edge1[k + 1][c];
      r.edge2[k][c] = r.edge2[k + 1][c];
    }
  ++r.pointCount;
  // The first point has nothing to connect to and is only recorded.
  if (r.pointCount < 2) return;
  const bool second = r.pointCount == 2;
  // References into the history: the constrained position and the limited direction set below are
  // what the next call sees as the previous point.
  FXPathPoint& cur = r.history[2];
  FXPathPoint& prev = r.history[1];

  // A constrained stroke stays on one line through its origin, with the direction fixed at the
  // second point. Mode 1 takes that direction as it is; the other mode rounds it to 45 degrees,
  // which is 8192: 5000 + 4096 = 9096 becomes 8192, while 3000 becomes 0.
  if (r.mode != 0) {
    if (second) {
      r.constraintDirection =
          r.mode == 1 ? cur.direction : int32_t(uint32_t(cur.direction + 4096) & ~0x1FFFu);
      r.constraintAngle = r.constraintDirection * kPi / 32768.0;
    }
    const double ca = std::cos(r.constraintAngle), sa = std::sin(r.constraintAngle);
    // Projects the point onto the line and drops the sideways part: at direction 0, an offset of
    // (300, 40) becomes (300, 0).
    const int32_t p = int32_t((cur.x - r.origin.x) * ca + (cur.y - r.origin.y) * sa);
    cur.x = r.origin.x + int32_t(p * ca);
    cur.y = r.origin.y + int32_t(p * sa);
    cur.direction = r.constraintDirection;
  }

  // Sizes come after the constraint, since direction can drive the size. The current size is taken
  // before the caps set a size to 0, as the step and the spacing still need the real one.
  int32_t sizes[3];
  for (int k = 0; k < 3; ++k) sizes[k] = SizeAt(brush, r.history[k]);
  r.currentSize = sizes[2];

  FXSegment& s = r.segment;
  s = FXSegment{};
  const bool border = brush.borderOn && brush.borderWidth != 0;
  // Caps taper the ribbon to nothing. At the start the row before the first point gets size 0; at
  // the close the new point is moved onto the previous one with size 0, so both edges meet there.
  if (second && endCap) {
    sizes[0] = 0;
    s.startCap = border;
  } else if (closing && !second && endCap) {
    cur = prev;
    sizes[2] = 0;
    s.endCap = border;
  }
  int32_t half[3];
  for (int k = 0; k < 3; ++k) half[k] = HalfWidth(sizes[k]);

  const FXBrushEnd& A = brush.ends[0];
  const FXBrushEnd& B = brush.ends[1];
  const FXPathPoint* at[2] = {&prev, &cur};
  // Values are worked out at both ends of the segment, index 0 for the previous point and 1 for
  // the new one. Amounts of 0 and 100 percent with a factor of 32768 give 32768.
  for (int k = 0; k < 2; ++k) {
    s.effect1[k] = Blend(Percent16(A.effectAmount[0]), Percent16(B.effectAmount[0]),
                         FXResponseFactor(brush.dynamics[kFXParamEffect1], *at[k]));
    s.effect2[k] = Blend(Percent16(A.effectAmount[1]), Percent16(B.effectAmount[1]),
                         FXResponseFactor(brush.dynamics[kFXParamEffect2], *at[k]));
  }
  s.diffuse1 = brush.effectType[0] == kFXEffectDiffuse;
  s.bleed1 = brush.effectType[0] == kFXEffectBleed;
  s.diffuse2 = brush.effectType[1] == kFXEffectDiffuse;
  s.bleed2 = brush.effectType[1] == kFXEffectBleed;

  double a;
  if (brush.tracked) {
    a = cur.direction * kPi / 32768.0;
    if (r.pointCount >= 3) {
      const double before = prev.direction * kPi / 32768.0;
      const double turn = std::sin(a - before);
      // At most 30 degrees a point; a reversal (sine near 0) passes.
      if (turn > 0.5 || turn < -0.5) {
        a = turn > 0.5 ? before + 0.523599 : before - 0.523599;
        // Stores the limited direction, so the next point's limit starts from the angle actually
        // drawn and a sharp corner is spread over several points.
        cur.direction = int32_t(a / (2 * kPi) * 65536.0);
      }
    }
  } else {
    a = brush.angle * kPi / 180.0;
  }
  // A quarter turn back puts the edges across the path: for direction 0, edge1 lies at smaller y
  // and edge2 at larger y.
  a -= kPi / 2;

  const int32_t* amounts[2] = {s.effect1, s.effect2};
  for (int fx = 0; fx < 2; ++fx) {
    const int32_t e = amounts[fx][0];
    if (brush.effectType[fx] == kFXEffectSpin && e != 0) {
      // Turns by the phase first and advances it afterwards, so the first spun point is not
      // turned. A full amount of 65536 adds 32768, half a turn a point, and the mask wraps at a
      // full turn.
      a += r.spinPhase * kPi / 32768.0;
      r.spinPhase = (r.spinPhase + e / 2) & 0xFFFF;
    }
  }

  const double ca = std::cos(a), sa = std::sin(a);
  const int32_t h = half[2];
  const int32_t dx = int32_t(h * ca), dy = int32_t(h * sa);
  int32_t shake = 0;
  bool shaking = false;
  for (int fx = 0; fx < 2 && !shaking; ++fx) {
    const int32_t e = amounts[fx][0];
    if (brush.effectType[fx] == kFXEffectShake && e != 0) {
      const int32_t rnd = int32_t(FXEngine().random.Next() % 256) - 128;
      // A random share of the half width, from -128 to 127 in 128ths, scaled by the amount. With
      // rnd 64, full amount and h 1152 the shake is 576: the edges lie at h + 576 and h - 576, so
      // the ribbon moves sideways but keeps its width. Only the first active shake effect counts.
      shake = ((rnd * e) >> 16) * h >> 7;
      shaking = true;
    }
  }
  if (shaking) {
    r.edge1[2][0] = cur.x + int32_t((h + shake) * ca);
    r.edge1[2][1] = cur.y + int32_t((h + shake) * sa);
    r.edge2[2][0] = cur.x - int32_t((h - shake) * ca);
    r.edge2[2][1] = cur.y - int32_t((h - shake) * sa);
  } else {
    r.edge1[2][0] = cur.x + dx;
    r.edge1[2][1] = cur.y + dy;
    r.edge2[2][0] = cur.x - dx;
    r.edge2[2][1] = cur.y - dy;
  }
  // The first point was recorded without edges and now borrows this point's offsets. With a cap
  // the row before it collapses to the centre; otherwise it repeats the same edge.
  if (second) {
    r.edge1[1][0] = prev.x + dx;
    r.edge1[1][1] = prev.y + dy;
    r.edge2[1][0] = prev.x - dx;
    r.edge2[1][1] = prev.y - dy;
    for (int c = 0; c < 2; ++c) {
      const int32_t centre = c == 0 ? prev.x : prev.y;
      r.edge1[0][c] = endCap ? centre : r.edge1[1][c];
      r.edge2[0][c] = endCap ? centre : r.edge2[1][c];
    }
  }

  // Spacing is a percentage of a quarter of the size: size 2560 gives q 640, and 50 percent gives
  // 320. U is interpolated when either end's spacing is below q, V when the size in pixels exceeds
  // the first pattern's height.
  const int32_t q = r.currentSize / 4;
  const int32_t spacingA = int32_t(A.spacing * q * 0.01), spacingB = int32_t(B.spacing * q * 0.01);
  for (int k = 0; k < 2; ++k)
    s.spacing[k] =
        Blend(spacingA, spacingB, FXResponseFactor(brush.dynamics[kFXParamSpacing], *at[k]));
  s.interpolateU = std::min(s.spacing[0], s.spacing[1]) < q;
  s.interpolateV = r.currentSize / 256 > A.pattern.Height();
  s.interpolate = s.interpolateU || s.interpolateV;

  for (int k = 0; k < 2; ++k)
    s.opacity[k] = Blend(Percent16(A.opacity), Percent16(B.opacity),
                         FXResponseFactor(brush.dynamics[kFXParamOpacity], *at[k]));

  if (brush.featherType != kFXFeatherNone) {
    auto to255 = [](double f) {
      const int32_t v = int32_t(f * 2.55);
      return v < 0 ? 0 : v > 255 ? 255 : v;
    };
    const int32_t fA = to255(A.feather), fB = to255(B.feather);
    for (int k = 0; k < 2; ++k) {
      const int32_t t = FXResponseFactor(brush.dynamics[kFXParamFeather], *at[k]);
      // A row number times 256, with the low byte cleared so that it stays a whole row. Feathers
      // 10 and 20 with a factor of 32768 give 2560 + 1280 = 3840, row 15.
      s.featherRow[k] = (fA * 256 + ((t * (fB - fA)) >> 8)) & ~0xFF;
    }
    s.featherStart = endCap && second;
    s.featherEnd = endCap && closing;
  }

  for (int k = 0; k < 2; ++k) {
    s.patternFactor[k] = FXResponseFactor(brush.dynamics[kFXParamPattern], *at[k]);
    s.colorFactor[k] = FXResponseFactor(brush.dynamics[kFXParamColor], *at[k]);
  }

  // One line for each quarter pixel of the largest half width, plus one: 1152 gives 19. The plus
  // one keeps a line even when every width is 0.
  s.lineCount = (std::max(half[0], std::max(half[1], half[2])) >> 6) + 1;
  if (border) {
    s.borderBand = int32_t(A.pattern.Height() * 128 * brush.borderWidth * 0.01);
    // Reaches its cap of 65536 at a border width of 50 percent; 25 percent gives 32768.
    const double fraction = brush.borderWidth * 0.01 * 131072;
    s.borderFraction = fraction >= 65536 ? 65536 : int32_t(fraction);
  }
  s.borderColor = brush.borderColor;
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 2; ++c) {
      s.edge1[k][c] = r.edge1[k][c];
      s.edge2[k][c] = r.edge2[k][c];
    }

  FXEngineState& e = FXEngine();
  // A sink takes the finished segment in place of the canvas, so nothing is drawn while one is
  // set.
  if (e.segmentSink)
    e.segmentSink(s, e.segmentContext);
  else
    RenderFXSegment(r, brush, s, r.currentSize, e.canvas);
}

namespace {

// Returns a copy, so a caller can change its speed or direction without touching the queued point.
FXPathPoint QueueInput(FXPointQueue& q, const FXInputPoint& p, double time) {
  QueueFXPoint(q, Fixed8(p.x), Fixed8(p.y), Fixed16(p.pressure), Fixed16(p.tilt), time);
  return FXQueuedPoint(q, q.count - 1);
}

int32_t CallerDirection(const FXInputPoint& p) { return int32_t(p.direction * 32768.0 / kPi); }

// A quarter of the current size, but at least 2 pixels: size 2560 gives 640. Callers repeat this
// after each rendered point because the size follows the dynamics. The target has already moved on
// by then, so a new step shows one point later.
void SetStep(FXEngineState& e) { e.queue->step = std::max(512, e.renderer->currentSize / 4); }

void UpdateStrokeRect(FXEngineState& e) {
  const FXRect& u = e.canvas.UpdateRect();
  FXRect& s = e.strokeRect;
  // An empty rect is skipped, not merged: its zero corners would stretch the result to the canvas
  // origin.
  if (s.IsEmpty()) {
    s = u;
  } else if (!u.IsEmpty()) {
    s.left = std::min(s.left, u.left);
    s.top = std::min(s.top, u.top);
    s.right = std::max(s.right, u.right);
    s.bottom = std::max(s.bottom, u.bottom);
  }
}

void Render(FXEngineState& e, const FXPathPoint& p, bool closing, uint8_t endCap) {
  RenderFXPathPoint(*e.renderer, *e.brush, p, closing, endCap);
}

// The renderer must begin first, since SetStep reads the size it sets.
void BeginCommon(FXEngineState& e, const FXPathPoint& first, int32_t mode) {
  BeginFXRenderer(*e.renderer, first, *e.brush, mode);
  e.strokeRect = FXRect{};
  e.canvas.UpdateRect() = FXRect{};
  SetStep(e);
}

// Renders every resampled point now available, each with the caller's speed.
void RenderAvailable(FXEngineState& e, int32_t speed) {
  FXPathPoint p;
  while (NextFXResampledPoint(*e.queue, &p)) {
    // Untimed points are all queued at time 0, so the speed measured from the queue means nothing
    // here.
    p.speed = speed;
    Render(e, p, false, e.endCap);
    UpdateStrokeRect(e);
    SetStep(e);
  }
}

// Stops every exception at the engine's boundary; whatever the cause, the caller gets
// kFXResultNoMemory.
template <typename F>
int32_t Guarded(F&& f) {
  try {
    f(FXEngine());
  } catch (...) {
    return kFXResultNoMemory;
  }
  return kFXResultOk;
}

}  // namespace

// Only queues the point and prepares the renderer. The first resampled point, at length 0, becomes
// the first one rendered. Modes other than 1 and 2 mean no constraint.
int32_t FXEngineBeginTimedStroke(const FXInputPoint* first, int32_t mode, double time) {
  return Guarded([&](FXEngineState& e) {
    ResetFXPointQueue(*e.queue);
    const FXPathPoint p = QueueInput(*e.queue, *first, time);
    BeginCommon(e, p, mode == 1 || mode == 2 ? mode : 0);
  });
}

// One added point renders at most one resampled point. A fast movement therefore leaves points
// waiting, which later calls of FXEngineRenderPending or the stroke's end take up.
int32_t FXEngineAddTimedPoint(const FXInputPoint* point, double time) {
  const int32_t result = Guarded([&](FXEngineState& e) { QueueInput(*e.queue, *point, time); });
  return result != kFXResultOk ? result : FXEngineRenderPending();
}

int32_t FXEngineRenderPending() {
  return Guarded([&](FXEngineState& e) {
    FXPathPoint p;
    if (!NextFXResampledPoint(*e.queue, &p)) return;
    Render(e, p, false, 1);
    UpdateStrokeRect(e);
    SetStep(e);
  });
}

int32_t FXEngineEndTimedStroke() {
  return Guarded([&](FXEngineState& e) {
    FXPathPoint p;
    // Catches up with everything the one-point calls left waiting.
    while (NextFXResampledPoint(*e.queue, &p)) {
      Render(e, p, false, 1);
      SetStep(e);
    }
    if (e.queue->count > 0) {
      FXPathPoint last = FXQueuedPoint(*e.queue, e.queue->count - 1);
      // The resampled path stops a segment short of the last input point, which a release during
      // a fast movement makes long: the ribbon goes on to it, as an untimed stroke's does, heading
      // from where it stands. A stroke with nothing rendered yet keeps drawing nothing.
      const FXPathPoint& at = e.renderer->history[2];
      if (e.renderer->pointCount > 0 && (last.x != at.x || last.y != at.y)) {
        last.direction =
            int32_t(std::atan2(double(last.y) - at.y, double(last.x) - at.x) * 32768.0 / kPi);
        Render(e, last, false, 1);
      }
      // Closes at the last point with a cap. The queue is emptied afterwards, so a second end
      // finds no points and draws nothing.
      Render(e, last, true, 1);
    }
    UpdateStrokeRect(e);
    ResetFXPointQueue(*e.queue);
  });
}

int32_t FXEngineBeginStroke(const FXInputPoint* first, uint8_t endCap) {
  return Guarded([&](FXEngineState& e) {
    e.endCap = endCap;
    ResetFXPointQueue(*e.queue);
    FXPathPoint p = QueueInput(*e.queue, *first, 0);
    p.speed = Fixed16(first->speed);
    p.direction = CallerDirection(*first);
    BeginCommon(e, p, 0);
    // Records the first point in the renderer; no segment appears until another point follows.
    Render(e, p, false, e.endCap);
  });
}

// May render no point or many, depending on how far the path has grown past the target.
int32_t FXEngineAddPoint(const FXInputPoint* point) {
  return Guarded([&](FXEngineState& e) {
    QueueInput(*e.queue, *point, 0);
    RenderAvailable(e, Fixed16(point->speed));
  });
}

int32_t FXEngineEndStroke(const FXInputPoint* last, uint8_t endCap) {
  return Guarded([&](FXEngineState& e) {
    e.endCap = endCap;
    QueueInput(*e.queue, *last, 0);
    RenderAvailable(e, Fixed16(last->speed));
    if (e.queue->count > 0) {
      FXPathPoint p = FXQueuedPoint(*e.queue, e.queue->count - 1);
      p.speed = Fixed16(last->speed);
      p.direction = CallerDirection(*last);
      // The first call carries the ribbon to the last input point, which resampling does not
      // reach; the second closes it there. Direction and speed come from the caller, as this point
      // did not pass through the spline.
      Render(e, p, false, e.endCap);
      Render(e, p, true, e.endCap);
    }
    UpdateStrokeRect(e);
    ResetFXPointQueue(*e.queue);
  });
}
