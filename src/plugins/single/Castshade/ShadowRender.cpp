#include "plugins/single/Castshade/ShadowRender.h"

#include <vector>

namespace shadow {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint8_t* PixelAt(const PF_EffectWorld& w, int32_t x, int32_t y) {
  return reinterpret_cast<uint8_t*>(w.data) + intptr_t(y) * w.rowbytes + intptr_t(x) * 4;
}

double Ratio(const PF_RationalScale& r) { return r.den ? double(r.num) / double(r.den) : 1.0; }

// The tent's constants for one softness: see SoftenShadowAlpha.
struct Tent {
  int32_t R;  // integer radius, the softness rounded up
  int32_t P;  // fraction bits of e
  int32_t e;  // the part of the last tap outside the radius, in 2^-P
  int32_t k;  // floor(log2 R): keeps the running sums small
  int32_t Q;  // fraction bits of the normaliser
  int64_t t;  // the weight sum N / 2^k in 2^-Q
};

Tent TentOf(PF_InData* in_data, PF_Fixed softness) {
  Tent tent{};
  const double S = softness / 65536.0;
  tent.R = (softness + 0xFFFF) >> 16;
  const double g = in_data->utils->ansi.ceil(S) - S;
  tent.P = softness >= 0x8000 ? 10 : 14;
  tent.e = int32_t(g * double(1 << tent.P));
  tent.k = 0;
  for (int32_t r = tent.R; r > 1 && tent.k < 20; r >>= 1) ++tent.k;
  const double N = double(tent.R + 1) * double(tent.R + 1) - double(2 * tent.R + 1) * g;
  tent.Q = tent.R <= 2 ? 10 : tent.R <= 10 ? 8 : 4;
  tent.t = int64_t(N / double(int64_t(1) << tent.k) * double(1 << tent.Q));
  if (tent.t < 1) tent.t = 1;
  return tent;
}

// One line of alpha samples p[0 .. n-1], the ends replicated outward. The weight of the sample at
// distance i is S + 1 - |i| for |i| <= R: the second running sums U (the rising half) and V (the
// falling half) give the tent without a multiply per tap, and e takes back the fraction of the
// outermost taps that lies beyond S.
void TentLine(const Tent& tent, const int32_t* p, int32_t n, int32_t* out) {
  auto at = [p, n](int32_t i) { return p[i < 0 ? 0 : i >= n ? n - 1 : i]; };
  const int32_t R = tent.R, k = tent.k, kp = tent.k + tent.P;
  int64_t U = int64_t(p[0]) * (R + 1), V = int64_t(p[0]) * R;
  int64_t acc = (int64_t(p[0]) * tent.t) >> tent.Q;
  for (int32_t x = -R; x < n; ++x) {
    const int64_t A = at(x - 1);
    U -= A;
    V += A;
    const int64_t B = at(x + R);
    U += B;
    acc += (U >> k) - ((B * tent.e) >> kp) - (V >> k);
    const int64_t C = at(x - R - 1);
    V -= C;
    acc += (C * tent.e) >> kp;
    if (acc < 0) acc = 0;
    if (x >= 0) {
      const int64_t v = (acc << tent.Q) / tent.t;
      out[x] = int32_t(v > 255 ? 255 : v);
    }
  }
}

}  // namespace

ShadowGeometry GeometryOf(PF_InData* in_data, const ShadowSettings& s) {
  const PF_ANSICallbacks& m = in_data->utils->ansi;
  ShadowGeometry g;
  g.sx = Ratio(in_data->downsample_x);
  g.sy = Ratio(in_data->downsample_y);
  // Direction 0 moves the shadow up, 90 degrees right (y grows downward).
  const double theta = s.direction / 65536.0 * kPi / 180.0 - kPi / 2.0;
  const double distance = s.distance / 65536.0, softness = s.softness / 65536.0;
  g.dx = m.cos(theta) * distance * g.sx;
  g.dy = m.sin(theta) * distance * g.sy;
  g.bx = softness * g.sx;
  g.by = softness * g.sy;
  return g;
}

void ExpandShadowFrame(PF_InData* in_data, PF_OutData* out_data, const ShadowSettings& s,
                       int32_t width, int32_t height) {
  const PF_ANSICallbacks& m = in_data->utils->ansi;
  const ShadowGeometry g = GeometryOf(in_data, s);
  auto min = [](double a, double b) { return a < b ? a : b; };
  auto max = [](double a, double b) { return a > b ? a : b; };
  const double left = m.floor(min(0.0, g.dx - g.bx)), top = m.floor(min(0.0, g.dy - g.by));
  const double right = m.ceil(max(width, width + g.dx + g.bx)),
               bottom = m.ceil(max(height, height + g.dy + g.by));
  out_data->width = int32_t(right - left);
  out_data->height = int32_t(bottom - top);
  out_data->origin.h = int16_t(int32_t(-left));
  out_data->origin.v = int16_t(int32_t(-top));
}

PF_Err SoftenShadowAlpha(PF_InData* in_data, PF_EffectWorld* world, PF_EffectWorld* temp,
                         PF_Fixed softness) {
  if (softness < 0x1999) softness = 0;
  const Tent tent = TentOf(in_data, softness);
  const int32_t w = world->width < temp->width ? world->width : temp->width;
  const int32_t h = world->height < temp->height ? world->height : temp->height;
  std::vector<int32_t> line(size_t(w > h ? w : h)), out(line.size());
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) line[size_t(x)] = PixelAt(*world, x, y)[0];
    TentLine(tent, line.data(), w, out.data());
    for (int32_t x = 0; x < w; ++x) PixelAt(*temp, x, y)[0] = uint8_t(out[size_t(x)]);
    if (const PF_Err err = in_data->inter.abort(in_data->effect_ref)) return err;
  }
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t y = 0; y < h; ++y) line[size_t(y)] = PixelAt(*temp, x, y)[0];
    TentLine(tent, line.data(), h, out.data());
    for (int32_t y = 0; y < h; ++y) PixelAt(*world, x, y)[0] = uint8_t(out[size_t(y)]);
    if (const PF_Err err = in_data->inter.abort(in_data->effect_ref)) return err;
  }
  return PF_Err_NONE;
}

PF_Err RenderShadow(PF_InData* in_data, const PF_EffectWorld* input, PF_EffectWorld* output,
                    const ShadowSettings& s) {
  const ShadowGeometry g = GeometryOf(in_data, s);
  const int32_t o = s.opacity / 256;  // 256 at 100 percent
  const int32_t offx = int32_t((g.dx + in_data->output_origin_x) * 256.0);
  const int32_t offy = int32_t((g.dy + in_data->output_origin_y) * 256.0);
  const int32_t iw = input->width, ih = input->height;
  auto alpha = [&](int32_t i, int32_t j) -> int32_t {
    return i >= 0 && i < iw && j >= 0 && j < ih ? PixelAt(*input, i, j)[0] : 0;
  };

  // The shadow: the input's alpha at (x, y) - offset, bilinear in 1/256 pixel.
  for (int32_t y = 0; y < output->height; ++y) {
    for (int32_t x = 0; x < output->width; ++x) {
      const int32_t px = 256 * x - offx, py = 256 * y - offy;
      const int32_t ix = px >> 8, iy = py >> 8, fx = px & 255, fy = py & 255;
      auto rowValue = [&](int32_t j) -> int32_t {
        if (j < 0 || j >= ih) return 0;
        const int32_t a0 = alpha(ix, j);
        if (ix + 1 >= 0 && ix + 1 < iw) return a0 + (((alpha(ix + 1, j) - a0) * fx) >> 8);
        return a0 - ((a0 * fx) >> 8);
      };
      const int32_t top = rowValue(iy), bot = rowValue(iy + 1);
      const int32_t v = top + (((bot - top) * fy) >> 8);
      uint8_t* d = PixelAt(*output, x, y);
      d[0] = d[1] = d[2] = d[3] = 0;
      if (v != 0) d[0] = uint8_t(o < 256 ? (v * o) >> 8 : v);
    }
    if (const PF_Err err = in_data->inter.abort(in_data->effect_ref)) return err;
  }

  PF_Fixed softness = s.softness;
  if (g.sx < 1.0 || g.sy < 1.0) softness = PF_Fixed(softness * (g.sx < g.sy ? g.sx : g.sy));
  if (softness > 0) {
    PF_EffectWorld temp{};
    if (in_data->utils->new_world(in_data->effect_ref, output->width, output->height, 0, &temp) ==
            PF_Err_NONE &&
        temp.data) {
      const PF_Err err = SoftenShadowAlpha(in_data, output, &temp, softness);
      in_data->utils->dispose_world(in_data->effect_ref, &temp);
      if (err) return err;
    }
  }

  for (int32_t y = 0; y < output->height; ++y) {
    for (int32_t x = 0; x < output->width; ++x) {
      uint8_t* d = PixelAt(*output, x, y);
      if (d[0]) d[1] = s.color.red, d[2] = s.color.green, d[3] = s.color.blue;
    }
  }

  // The layer over the shadow, at the origin the frame set-up reported.
  const int32_t ox = in_data->output_origin_x, oy = in_data->output_origin_y;
  for (int32_t y = 0; y < ih; ++y) {
    const int32_t dy = y + oy;
    if (dy >= 0 && dy < output->height) {
      for (int32_t x = 0; x < iw; ++x) {
        const int32_t dx = x + ox;
        if (dx < 0 || dx >= output->width) continue;
        const uint8_t* sp = PixelAt(*input, x, y);
        uint8_t* d = PixelAt(*output, dx, dy);
        const int32_t sa = sp[0];
        if (sa == 0) continue;
        if (sa == 255 || d[0] == 0) {
          d[0] = sp[0], d[1] = sp[1], d[2] = sp[2], d[3] = sp[3];
          continue;
        }
        int32_t m = sa;
        if (d[0] < 255) {
          const int32_t a2 = sa + (((256 - sa) * d[0]) >> 8);
          d[0] = uint8_t(a2 > 255 ? 255 : a2);
          m = (sa * 256) / a2;
        }
        for (int c = 1; c < 4; ++c) d[c] = uint8_t(d[c] + (((sp[c] - d[c]) * m) >> 8));
      }
    }
    if (const PF_Err err = in_data->inter.abort(in_data->effect_ref)) return err;
  }
  return PF_Err_NONE;
}

}  // namespace shadow
