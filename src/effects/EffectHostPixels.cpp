// The host's callbacks that hand their work to the program's pixel engines: copy through the
// transform blit, transfer_rect through the transfer-mode compositor, transform_world and the
// bilinear sampler through the resampling engine, convolve through the convolution engine; the
// box-filtered area sampler and the callback-address lookup. The engines get surfaces over the
// worlds' pixels with their bounds at (0, 0), as the host's ports of those worlds would be.
#include "effects/EffectHost.h"

#include "pixel/common/PixelMath.h"
#include "pixel/common/RowBands.h"
#include "pixel/convolve/Convolve.h"
#include "pixel/resample/ResampleBlit.h"
#include "pixel/resample/ResampleSamplers.h"
#include "pixel/warp/TransformBlit.h"
#include "pixel/xfer/ProgramRandom.h"
#include "pixel/xfer/TransferModeComposite.h"
#include "platform/classlib/LException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The fewest rows a band of the convolution's copying and clearing is given.
constexpr int32_t kMinCopyRows = 32;

// A world whose pixels the engines may address: 16-bit sizes, row bytes covering a row.
bool HasPixels(const PF_EffectWorld* w) {
  return w && w->data && w->width >= 0 && w->height >= 0 && w->width <= 32767 &&
         w->height <= 32767 && w->rowbytes >= w->width * 4;
}
bool IsEmpty(const PF_EffectWorld* w) { return w->width == 0 || w->height == 0; }

Rect BoundsOf(const PF_EffectWorld* w) { return Rect{0, 0, int16_t(w->height), int16_t(w->width)}; }
Rect RectOf(const PF_Rect& r) { return Rect{r.top, r.left, r.bottom, r.right}; }

XferSurface XferOf(const PF_EffectWorld* w) {
  XferSurface s;
  s.mBaseAddr = reinterpret_cast<uint8_t*>(w->data);
  s.mRowBytes = w->rowbytes;
  s.mPixelFormat = kPixelFormatArgb32;
  s.mPixelSize = 32;
  s.mBounds = BoundsOf(w);
  return s;
}

ResampleSurface ResampleOf(const PF_EffectWorld* w) {
  return ResampleSurface{w->data, w->rowbytes, kResampleFormatARGB, 32, BoundsOf(w)};
}

TransformSurface TransformOf(const PF_EffectWorld* w) {
  return TransformSurface{w->data, w->rowbytes, kTransformFormatARGB, 32, BoundsOf(w)};
}

// The interface's transfer modes 0 to 22, in order, as the engines' operation codes.
constexpr CompositeOp kModeOps[] = {kCompositeOpCopy,
                                    kCompositeOpBehind,
                                    kCompositeOpNormal,
                                    kCompositeOpDissolve,
                                    kCompositeOpAdd,
                                    kCompositeOpMultiply,
                                    kCompositeOpScreen,
                                    kCompositeOpOverlay,
                                    kCompositeOpSoftLight,
                                    kCompositeOpHardLight,
                                    kCompositeOpDarken,
                                    kCompositeOpLighten,
                                    kCompositeOpDifference,
                                    kCompositeOpHue,
                                    kCompositeOpSaturation,
                                    kCompositeOpColor,
                                    kCompositeOpLuminance,
                                    kCompositeOpStencilAlpha,
                                    kCompositeOpStencilLuma,
                                    kCompositeOpSilhouetteAlpha,
                                    kCompositeOpSilhouetteLuma,
                                    kCompositeOpLuminescentPremult,
                                    kCompositeOpAlphaAdd};
constexpr int kModeCount = int(sizeof kModeOps / sizeof kModeOps[0]);

// The reading position of a sampler for one axis, or false for transparent black.
bool EdgePosition(int64_t& v, int64_t size, PF_SampleEdgeBehav behave) {
  if (v >= 0 && v < size) return true;
  if (behave == PF_SampleEdge_STRAIGHT) {
    v = v < 0 ? 0 : size - 65536;
    return true;
  }
  if (behave == PF_SampleEdge_WRAP) {
    v %= size;
    if (v < 0) v += size;
    return true;
  }
  return false;
}

int64_t Clamp64(int64_t v, int64_t hi) { return std::max<int64_t>(0, std::min(v, hi)); }

// One axis of the box: first whole cell, end cell, and the partial weights before and at the end.
struct BoxAxis {
  int64_t first, end;
  float before, after;
};

BoxAxis MakeBoxAxis(int64_t lo, int64_t hi) {
  BoxAxis a{(lo + 65535) >> 16, hi >> 16, 0.0f, 0.0f};
  if (a.end < a.first) {
    // Inside one cell: that cell alone, weighted by the box's extent.
    const float span = float(hi - lo) / 65536.0f;
    a.after = span > 1.0f ? 0.0f : span;
  } else {
    if (lo & 0xFFFF) a.before = 1.0f - float(lo & 0xFFFF) / 65536.0f;
    a.after = float(hi & 0xFFFF) / 65536.0f;
  }
  return a;
}

}  // namespace

void EffectHost::SetQuality(PF_Quality quality) {
  mInData.quality = quality;
  const bool high = quality == PF_Quality_HI;
  mUtils.subpixel_sample = high ? SubpixelSampleHQ : SubpixelSample;
  mUtils.area_sample = high ? AreaSampleHQ : SubpixelSample;
}

PF_Err PF_CALL EffectHost::Copy(PF_EffectRef, PF_EffectWorld* src, PF_EffectWorld* dst,
                                PF_Rect* srcRect, PF_Rect* dstRect) {
  if (!HasPixels(src) || !HasPixels(dst)) return PF_Err_INVALID_CALLBACK;
  if (IsEmpty(src) || IsEmpty(dst)) return PF_Err_NONE;
  const TransformSurface s = TransformOf(src), d = TransformOf(dst);
  const Rect sr = srcRect ? RectOf(*srcRect) : s.mBounds;
  const Rect dr = dstRect ? RectOf(*dstRect) : d.mBounds;
  try {
    TransformBlit(&s, &d, &sr, &dr, 0, kCompositeOpCopy);
  } catch (...) {
    return PF_Err_INVALID_CALLBACK;
  }
  return PF_Err_NONE;
}

PF_Err PF_CALL EffectHost::TransferRect(PF_EffectRef, PF_Quality, PF_ModeFlags, PF_Field,
                                        const PF_Rect* srcRect, const PF_EffectWorld* src,
                                        const PF_CompositeMode* mode, const PF_MaskWorld* mask,
                                        int32_t destX, int32_t destY, PF_EffectWorld* dst) {
  if (!HasPixels(src) || !HasPixels(dst) || !mode) return PF_Err_INVALID_CALLBACK;
  if (mask && !HasPixels(&mask->mask)) return PF_Err_INVALID_CALLBACK;
  if (mode->xfer < 0 || mode->xfer >= kModeCount || IsEmpty(src) || IsEmpty(dst))
    return PF_Err_NONE;
  const CompositeOp op = kModeOps[mode->xfer];
  const float opacity = float(mode->opacity) * (1.0f / 255.0f);
  // The source rectangle (clipped to the source; null for all of it) lands with its top-left at
  // (destX, destY) of the destination.
  const Rect whole = BoundsOf(src);
  const Rect from = srcRect ? RectOf(*srcRect) : whole;
  const int top = std::max<int>(from.top, 0), left = std::max<int>(from.left, 0);
  const int bottom = std::min<int>(from.bottom, whole.bottom);
  const int right = std::min<int>(from.right, whole.right);
  if (bottom <= top || right <= left) return PF_Err_NONE;
  const int64_t placedTop = int64_t(destY) + (top - from.top);
  const int64_t placedLeft = int64_t(destX) + (left - from.left);
  // The part of the destination the placed rectangle covers.
  const int64_t aTop = std::max<int64_t>(placedTop, 0), aLeft = std::max<int64_t>(placedLeft, 0);
  const int64_t aBottom = std::min<int64_t>(placedTop + (bottom - top), dst->height);
  const int64_t aRight = std::min<int64_t>(placedLeft + (right - left), dst->width);
  if (aBottom <= aTop || aRight <= aLeft) return PF_Err_NONE;
  XferSurface s = XferOf(src);
  s.mBaseAddr = reinterpret_cast<uint8_t*>(src->data) + intptr_t(top) * src->rowbytes + left * 4;
  s.mBounds = Rect{int16_t(placedTop), int16_t(placedLeft), int16_t(placedTop + (bottom - top)),
                   int16_t(placedLeft + (right - left))};
  const Rect area{int16_t(aTop), int16_t(aLeft), int16_t(aBottom), int16_t(aRight)};
  XferSurface d = XferOf(dst);
  // With a mask, the composite goes into a copy of the covered part, which then replaces the
  // destination by the mask's alpha (0 outside the mask).
  const int w = int(aRight - aLeft), h = int(aBottom - aTop);
  std::vector<uint8_t> copy;
  if (mask) {
    copy.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      std::memcpy(
          copy.data() + size_t(y) * size_t(w) * 4,
          reinterpret_cast<uint8_t*>(dst->data) + intptr_t(aTop + y) * dst->rowbytes + aLeft * 4,
          size_t(w) * 4);
    d.mBaseAddr = copy.data();
    d.mRowBytes = w * 4;
    d.mBounds = area;
  }
  try {
    if (op == kCompositeOpDissolve) SeedProgramRandom(uint32_t(mode->rand_seed));
    TransferModeCompositeSurfaces(&s, &d, opacity, area, nullptr, 0, false, nullptr, op);
  } catch (...) {
    return PF_Err_INVALID_CALLBACK;
  }
  if (mask) {
    const PF_EffectWorld& m = mask->mask;
    for (int y = 0; y < h; ++y) {
      uint8_t* out =
          reinterpret_cast<uint8_t*>(dst->data) + intptr_t(aTop + y) * dst->rowbytes + aLeft * 4;
      const uint8_t* done = copy.data() + size_t(y) * size_t(w) * 4;
      const int64_t my = aTop + y - mask->offset.v;
      for (int x = 0; x < w; ++x) {
        const int64_t mx = aLeft + x - mask->offset.h;
        const uint32_t a = my >= 0 && my < m.height && mx >= 0 && mx < m.width
                               ? reinterpret_cast<const uint8_t*>(
                                     m.data)[intptr_t(my) * m.rowbytes + intptr_t(mx) * 4]
                               : 0;
        for (int c = 0; c < 4; ++c)
          out[x * 4 + c] = uint8_t(pixel::Mix(done[x * 4 + c], out[x * 4 + c], a));
      }
    }
  }
  return PF_Err_NONE;
}

PF_Err PF_CALL EffectHost::TransformWorld(PF_EffectRef, PF_Quality quality, PF_ModeFlags, PF_Field,
                                          const PF_EffectWorld* src, const PF_CompositeMode* mode,
                                          const PF_MaskWorld*, const PF_FloatMatrix* matrices,
                                          int32_t count, uint8_t src2dst, const PF_Rect* destRect,
                                          PF_EffectWorld* dst) {
  if (!HasPixels(src) || !HasPixels(dst) || !mode || count < 0 || (count > 0 && !matrices))
    return PF_Err_INVALID_CALLBACK;
  if (IsEmpty(src) || IsEmpty(dst)) return PF_Err_NONE;
  try {
    // The plug-in's matrices act on row vectors, the engine's on columns: transposed, and inverted
    // when they map source to destination, as the engine maps destination to source.
    std::vector<Matrix3x3d> engine(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
      Matrix3x3d m;
      for (int r = 0; r < 3; ++r)
        m[r].Set(matrices[k].mat[0][r], matrices[k].mat[1][r], matrices[k].mat[2][r]);
      if (src2dst)
        m.Invert(engine[size_t(k)]);
      else
        engine[size_t(k)] = m;
    }
    // An unknown mode renders as Dissolve.
    CompositeOp op =
        mode->xfer >= 0 && mode->xfer < kModeCount ? kModeOps[mode->xfer] : kCompositeOpDissolve;
    if (op == kCompositeOpDissolve) SeedProgramRandom(uint32_t(mode->rand_seed));
    const Rect clip = destRect ? RectOf(*destRect) : BoundsOf(dst);
    ResampleBlit(ResampleOf(src), ResampleOf(dst), quality == PF_Quality_HI ? 1 : 0, engine.data(),
                 uint32_t(count), &clip, mode->opacity, 0, 0, 0, nullptr, 0, 0.0, op);
  } catch (...) {
    return PF_Err_INVALID_CALLBACK;
  }
  return PF_Err_NONE;
}

PF_Err PF_CALL EffectHost::SubpixelSampleHQ(PF_EffectRef, PF_Fixed x, PF_Fixed y,
                                            const PF_SampPB* params, PF_Pixel* dst) {
  if (!params || !HasPixels(params->src) || IsEmpty(params->src) || !dst)
    return PF_Err_INVALID_CALLBACK;
  const PF_EffectWorld* w = params->src;
  const int64_t W = int64_t(w->width) * 65536, H = int64_t(w->height) * 65536;
  int64_t u = x, v = y;
  if (!EdgePosition(u, W, params->samp_behave) || !EdgePosition(v, H, params->samp_behave)) {
    *dst = PF_Pixel{0, 0, 0, 0};
    return PF_Err_NONE;
  }
  using Sampler = resample::SampleBilinear<resample::Pixel32<resample::Argb32>>;
  const resample::LongRect bounds{0, 0, int32_t(W), int32_t(H)};
  const resample::Pixel32<resample::Argb32> outside{};
  const resample::Pixel32<resample::Argb32> p = Sampler::Sample(
      resample::FixedPoint{int32_t(u), int32_t(v)}, bounds, w->data, w->rowbytes, outside);
  *dst = PF_Pixel{p.b[0], p.b[1], p.b[2], p.b[3]};
  return PF_Err_NONE;
}

PF_Err PF_CALL EffectHost::AreaSampleHQ(PF_EffectRef, PF_Fixed x, PF_Fixed y,
                                        const PF_SampPB* params, PF_Pixel* dst) {
  if (!params || !HasPixels(params->src) || IsEmpty(params->src) || !dst)
    return PF_Err_INVALID_CALLBACK;
  if (x < 0 || y < 0 || params->x_radius < 0 || params->y_radius < 0) return PF_Err_NONE;
  const PF_EffectWorld* w = params->src;
  const int64_t lastX = int64_t(w->width - 1) * 65536, lastY = int64_t(w->height - 1) * 65536;
  // A box past the right or bottom edge stops at the start of the last column or row.
  const int64_t L = Clamp64(int64_t(x) - params->x_radius, lastX),
                R = Clamp64(int64_t(x) + params->x_radius, lastX);
  const int64_t T = Clamp64(int64_t(y) - params->y_radius, lastY),
                B = Clamp64(int64_t(y) + params->y_radius, lastY);
  if (L == R && T == B) return PF_Err_NONE;
  const BoxAxis h = MakeBoxAxis(L, R), vert = MakeBoxAxis(T, B);
  float sum[4] = {0, 0, 0, 0}, total = 0;
  auto add = [&](int64_t c, int64_t r, float weight) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(w->data) + r * w->rowbytes + c * 4;
    for (int i = 0; i < 4; ++i) sum[i] += weight * float(p[i]);
    total += weight;
  };
  // Rows: the partial one above (when it exists), the whole ones, the partial one at the end; the
  // same for columns; each pixel weighs the product of its row's and its column's weight.
  auto eachRow = [&](auto&& fn) {
    if (vert.before != 0.0f && vert.first > 0) fn(vert.first - 1, vert.before);
    for (int64_t r = vert.first; r < vert.end; ++r) fn(r, 1.0f);
    if (vert.after != 0.0f) fn(vert.end, vert.after);
  };
  eachRow([&](int64_t r, float wr) {
    if (h.before != 0.0f && h.first > 0) add(h.first - 1, r, wr * h.before);
    for (int64_t c = h.first; c < h.end; ++c) add(c, r, wr);
    if (h.after != 0.0f) add(h.end, r, wr * h.after);
  });
  // A box of no width or no height covers nothing; the pixel is left as it was.
  if (!(total > 0.0f)) return PF_Err_NONE;
  uint8_t out[4];
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(std::min(sum[i] / total + 0.5f, 255.0f));
  *dst = PF_Pixel{out[0], out[1], out[2], out[3]};
  return PF_Err_NONE;
}

PF_Err PF_CALL EffectHost::GetCallbackAddr(PF_EffectRef ref, PF_Quality quality, PF_ModeFlags,
                                           int32_t which, void** fn) {
  EffectHost* host = From(ref);
  if (!host || !fn) return PF_Err_INVALID_CALLBACK;
  const PF_UtilCallbacks& u = host->mUtils;
  const bool high = quality == PF_Quality_HI;
  auto store = [fn](auto entry) {
    *fn = reinterpret_cast<void*>(entry);
    return PF_Err_NONE;
  };
  // A negative id is its positive twin.
  const int64_t id = which < 0 ? -int64_t(which) : int64_t(which);
  switch (id) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 26:
    case 27:
      return store(&Unsupported);
    case 2:
      return store(high ? &SubpixelSampleHQ : &SubpixelSample);
    case 3:
      return store(high ? &AreaSampleHQ : &SubpixelSample);
    case 7:
      return store(u.blend);
    case 8:
      return store(u.convolve);
    case 9:
      return store(u.copy);
    case 10:
      return store(u.fill);
    case 11:
      return store(u.gaussian_kernel);
    case 12:
      return store(u.iterate);
    case 13:
      return store(u.premultiply);
    case 14:
      return store(u.premultiply_color);
    case 15:
      return store(u.colorCB.RGBtoHLS);
    case 16:
      return store(u.colorCB.HLStoRGB);
    case 17:
      return store(u.colorCB.RGBtoYIQ);
    case 18:
      return store(u.colorCB.YIQtoRGB);
    case 19:
      return store(u.colorCB.Luminance);
    case 20:
      return store(u.colorCB.Hue);
    case 21:
      return store(u.colorCB.Lightness);
    case 22:
      return store(u.colorCB.Saturation);
    case 23:
      return store(u.new_world);
    case 24:
      return store(u.get_world_port);
    case 25:
      return store(u.dispose_world);
    case 28:
      return store(u.transfer_rect);
    case 29:
      return store(u.transform_world);
    default:
      return PF_Err_INVALID_CALLBACK;
  }
}

namespace {

// A double argument as the 16-bit integer the kernel builder takes, truncated toward zero.
int16_t TruncatedShort(double v) {
  if (!(v == v)) return 0;  // NaN
  return int16_t(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

// Builds the host's one kernel: a Gaussian of the radius (the builder clamps it to 100); the
// diameter and kernel out arguments are not written, as plug-ins of this kind never read them.
PF_Err PF_CALL EffectHost::GaussianKernel(PF_EffectRef ref, double radius, int32_t,
                                          double multiplier, int32_t*, void*) {
  EffectHost* host = ref ? From(ref) : CurrentEffectHost();
  if (!host) return PF_Err_INVALID_CALLBACK;
  const int16_t r = TruncatedShort(radius);
  convolve::BuildGaussianKernel(host->mKernel, r, r, 0, TruncatedShort(multiplier), 0,
                                convolve::kGaussian);
  return PF_Err_NONE;
}

// The source into the destination, then the host's Gaussian over all four bytes of the
// destination, as the image operations' Gaussian convolves a port in place. The area, flags and
// kernel arguments are not read. 515 before any gaussian_kernel (no kernel to convolve with), for
// worlds without pixels or of different sizes.
PF_Err PF_CALL EffectHost::Convolve(PF_EffectRef ref, PF_EffectWorld* src, const PF_Rect*, int32_t,
                                    int32_t, void*, void*, void*, void*, PF_EffectWorld* dst) {
  EffectHost* host = ref ? From(ref) : CurrentEffectHost();
  if (!host || host->mKernel.kind != convolve::kGaussian) return PF_Err_INVALID_CALLBACK;
  if (!HasPixels(src) || !HasPixels(dst)) return PF_Err_INVALID_CALLBACK;
  if (src->width != dst->width || src->height != dst->height) return PF_Err_INVALID_CALLBACK;
  if (IsEmpty(dst)) return PF_Err_NONE;
  const size_t rowLength = size_t(dst->width) * 4;
  auto* to = static_cast<uint8_t*>(static_cast<void*>(dst->data));
  // The rows copied and the scratch cleared on the program's row workers: on one thread they
  // were much of a small blur's time.
  auto& workers = pixel::RowBands::Get();
  if (src->data != dst->data) {
    const auto* from = static_cast<const uint8_t*>(static_cast<const void*>(src->data));
    workers.Run(dst->height, kMinCopyRows, [&](int32_t first, int32_t last) {
      for (int32_t y = first; y < last; ++y)
        std::memmove(to + intptr_t(y) * dst->rowbytes, from + intptr_t(y) * src->rowbytes,
                     rowLength);
    });
  }
  convolve::ChannelPick pick;
  if (!convolve::PickChannels(32, convolve::kChannelRgba, nullptr, pick))
    return PF_Err_INVALID_CALLBACK;
  std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[rowLength * size_t(dst->height)]);
  if (!scratch) return PF_Err_OUT_OF_MEMORY;
  workers.Run(dst->height, kMinCopyRows, [&](int32_t first, int32_t last) {
    std::memset(scratch.get() + size_t(first) * rowLength, 0, size_t(last - first) * rowLength);
  });
  const convolve::Plane port{to, dst->rowbytes, dst->width, dst->height, 32};
  const convolve::Plane work{scratch.get(), ptrdiff_t(rowLength), dst->width, dst->height, 32};
  return convolve::ConvolveGaussian(port, work, host->mKernel, pick) ? PF_Err_NONE
                                                                     : PF_Err_INVALID_CALLBACK;
}
