/*
 * Declares the parameter rows the corridor effects share, reads them back and composites
 * transformed copies of a world over the output. StartCopies lays the input down in the output and
 * returns the loop count, ReadCopies turns the host's fixed-point values into doubles, and
 * DrawCopy joins CorridorMode and CorridorMatrix into one host transform per copy. StartCopies has
 * to run first: the copies go over what it leaves in the output, and DrawCopy advances the
 * progress it sets up.
 */
#include "plugins/fx/Echocorridor/Corridor.h"

#include "plugins/AELib/AEPlugin.h"

#include <cstring>

namespace fx {

namespace {
constexpr const char* kModes =
    "Behind|In Front|Dissolve|Dancing Dissolve|Add|Multiply|Screen|Overlay|Soft Light|Hard Light|"
    "Darken|Lighten|Difference|Hue|Saturation|Color|Luminosity";
constexpr int32_t kDancingDissolve = 4;
constexpr int32_t kSeed = 42;
}  // namespace

void AddCorridorParams(aelib::ParamDefBuilder& b, int32_t first, int16_t blendPrecision) {
  b.AddFixedSlider(first, "Scale", 0.1, 0.1, 1, 100, 0.75, 2, 0);
  b.Commit();
  b.AddAngle(first + 1, "Rotation", 0);
  b.Commit();
  b.AddPoint(first + 2, "Offset", 50, 50, false);
  b.Commit();
  // The popup's value is the 1-based position in kModes, so the order and number of names there
  // must stay in step with CorridorMode.
  b.AddPopup(first + 3, "Transfer Mode", 17, 2, kModes);
  b.Commit();
  b.AddPercentSlider(first + 4, "Fade", 0, 1);
  b.Commit();
  b.AddPercentSlider(first + 5, "Blend with Original", 0, blendPrecision);
  b.Commit(PF_ParamFlag_COLLAPSE_TWIRLY);
}

PF_CompositeMode CorridorMode(int32_t item, int32_t currentTime, uint8_t opacity) {
  PF_CompositeMode m{};
  m.xfer = item <= 3 ? item : item - 1;
  m.rand_seed = item == kDancingDissolve ? currentTime : kSeed;
  m.opacity = opacity;
  m.rgb_only = 0;
  return m;
}

aelib::Matrix3x3 CorridorMatrix(int32_t i, double degrees, double s, double cx, double cy,
                                double ox, double oy) {
  const PF_ANSICallbacks& ansi = aelib::Utils()->ansi;
  const double theta = i * degrees * 3.14159265358979323846 / 180.0;
  const double c = ansi.cos(theta), n = ansi.sin(theta);
  const double dx = ox - cx, dy = oy - cy;
  // The translation cancels what the linear part does to the centre, then adds the pull to the
  // offset. With no turn, s = 0.5, cx = 100 and ox = 200 it is 100 - 50 + 50 = 100, and the centre
  // lands at 0.5 x 100 + 100 = 150, halfway to the offset.
  return aelib::Matrix3x3::Affine(s * c, s * n, -s * n, s * c,
                                  cx + s * (n * cy - c * cx) + (1.0 - s) * dx,
                                  cy + (1.0 - s) * dy - (s * c * cy + s * n * cx));
}

PF_Err DrawCorridorCopy(const PF_EffectWorld* source, const PF_CompositeMode& mode,
                        const aelib::Matrix3x3& m, PF_EffectWorld* destination) {
  PF_InData* in = aelib::InData();
  PF_FloatMatrix matrix;
  std::memcpy(matrix.mat, m.m, sizeof m.m);
  const PF_Rect whole{0, 0, int16_t(destination->height), int16_t(destination->width)};
  return in->utils->transform_world(in->effect_ref, in->quality, 1, 0, source, &mode, nullptr,
                                    &matrix, 1, 1, &whole, destination);
}

void CorridorEffect::KeepOriginal() {
  if (mParams[1]->u.sd.value <= 0) return mOutputBuffer.Fill(PF_Pixel{0, 0, 0, 0});
  AEPlugin::KeepOriginal();
}

int32_t CorridorEffect::StartCopies() {
  const int32_t repetitions = mParams[1]->u.sd.value;
  if (repetitions <= 0) {
    mOutputBuffer.Fill(PF_Pixel{0, 0, 0, 0});
    SkipBlend();
    return 0;
  }
  mOutputBuffer.CopyFrom(mInputBuffer.World());
  mProgress.Init(repetitions - 1);
  return repetitions;
}

CorridorEffect::Copies CorridorEffect::ReadCopies(int32_t first) const {
  Copies c;
  // These values are 16.16 fixed point: a scale of 0.75 arrives as 49152.
  c.scale = mParams[first]->u.fd.value / 65536.0;
  c.degrees = mParams[first + 1]->u.ad.value / 65536.0;
  c.ox = mParams[first + 2]->u.td.x_value / 65536.0;
  c.oy = mParams[first + 2]->u.td.y_value / 65536.0;
  c.item = mParams[first + 3]->u.pd.value;
  c.fade = mParams[first + 4]->u.fd.value / 65536.0;
  return c;
}

void CorridorEffect::DrawCopy(const PF_EffectWorld* source, const Copies& c, int32_t i, double s,
                              double opacity, double cx, double cy) {
  // The opacity is truncated, not rounded (191.25 becomes 191), and must already lie within 0..255
  // to fit the byte.
  const PF_CompositeMode mode =
      CorridorMode(c.item, aelib::InData()->current_time, uint8_t(int32_t(opacity)));
  aelib::ThrowIf(
      DrawCorridorCopy(source, mode, CorridorMatrix(i, c.degrees, s, cx, cy, c.ox, c.oy), mOutput));
  mProgress.Advance(1);
}

}  // namespace fx
