// The test host's engine-backed callbacks, called as a plug-in calls them: from inside its entry,
// through the utility table of the in-data block it was handed. Where an expected value is not a
// worked number it is the engine's own result for the operation code and matrices the callback
// must pass on, so a wrong mode map, transposition or inversion shows as a different picture.
#include "pixel/common/PixelMath.h"
#include "tests/plugins/host/TestHost.h"

#include "pixel/resample/ResampleBlit.h"
#include "pixel/xfer/ProgramRandom.h"
#include "pixel/xfer/TransferModeComposite.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace pftest;

namespace {

// A plug-in of the test's own: on RENDER it runs the test's body with the blocks it was given.
std::function<PF_Err(PF_InData*, PF_EffectWorld*)> gRender;

PF_Err PF_CALL ProbeEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData*, PF_ParamList,
                          PF_EffectWorld* output, void*) {
  return cmd == PF_Cmd_RENDER && gRender ? gRender(in_data, output) : PF_Err_NONE;
}

PF_Err RenderWith(TestHost& host, TestWorld& output,
                  std::function<PF_Err(PF_InData*, PF_EffectWorld*)> body) {
  gRender = std::move(body);
  const PF_Err err = host.Call(ProbeEntry, PF_Cmd_RENDER, output.World());
  gRender = nullptr;
  return err;
}

bool operator==(const PF_Pixel& a, const PF_Pixel& b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Pixels that tell the modes apart: alphas and colours vary over the frame.
void Pattern(TestWorld& w, int salt) {
  w.Generate([salt](int x, int y) {
    const int i = x + 7 * y + salt;
    return PF_Pixel{uint8_t(i * 53 % 256 | (i % 3 == 0 ? 255 : 0)), uint8_t(i * 37 % 256),
                    uint8_t(i * 91 % 256), uint8_t(i * 17 % 256)};
  });
}

XferSurface XferOf(TestWorld& w) {
  XferSurface s;
  s.mBaseAddr = reinterpret_cast<uint8_t*>(w.World()->data);
  s.mRowBytes = w.World()->rowbytes;
  s.mPixelFormat = kPixelFormatArgb32;
  s.mBounds = Rect{0, 0, int16_t(w.Height()), int16_t(w.Width())};
  return s;
}

ResampleSurface ResampleOf(TestWorld& w) {
  return ResampleSurface{w.World()->data, w.World()->rowbytes, kResampleFormatARGB, 32,
                         Rect{0, 0, int16_t(w.Height()), int16_t(w.Width())}};
}

PF_FloatMatrix Matrix(double m00, double m01, double m10, double m11, double tx, double ty) {
  return PF_FloatMatrix{{{m00, m01, 0.0}, {m10, m11, 0.0}, {tx, ty, 1.0}}};
}

Matrix3x3d EngineMatrix(double m00, double m01, double m02, double m10, double m11, double m12) {
  Matrix3x3d m;
  m[0].Set(m00, m01, m02);
  m[1].Set(m10, m11, m12);
  m[2].Set(0.0, 0.0, 1.0);
  return m;
}

// ---- transfer_rect ---------------------------------------------------------------------------

TEST(TestHostEngines, TransferRectRunsEachModeAsItsCompositeOp) {
  struct Case {
    PF_XferMode mode;
    CompositeOp op;
  };
  const Case cases[] = {{PF_Xfer_COPY, 201},
                        {PF_Xfer_BEHIND, 3},
                        {PF_Xfer_IN_FRONT, 1},
                        {PF_Xfer_DISSOLVE, 2},
                        {PF_Xfer_ADD, 5},
                        {PF_Xfer_MULTIPLY, 6},
                        {PF_Xfer_SCREEN, 7},
                        {PF_Xfer_OVERLAY, 8},
                        {PF_Xfer_SOFT_LIGHT, 9},
                        {PF_Xfer_HARD_LIGHT, 10},
                        {PF_Xfer_DARKEN, 15},
                        {PF_Xfer_LIGHTEN, 16},
                        {PF_Xfer_DIFFERENCE, 17},
                        {PF_Xfer_HUE, 20},
                        {PF_Xfer_SATURATION, 21},
                        {PF_Xfer_COLOR, 22},
                        {PF_Xfer_LUMINOSITY, 23},
                        {PF_Xfer_MULTIPLY_ALPHA, 25},
                        {PF_Xfer_MULTIPLY_ALPHA_LUMA, 26},
                        {PF_Xfer_MULTIPLY_NOT_ALPHA, 27},
                        {PF_Xfer_MULTIPLY_NOT_ALPHA_LUMA, 28},
                        {PF_Xfer_ADDITIVE_PREMUL, 31},
                        {PF_Xfer_ALPHA_ADD, 30}};
  for (const Case& c : cases) {
    for (uint8_t opacity : {uint8_t(255), uint8_t(128)}) {
      TestHost host(6, 5);
      TestWorld src(6, 5), dst(6, 5), expected(6, 5);
      Pattern(src, 1);
      Pattern(dst, 4);
      Pattern(expected, 4);
      const PF_CompositeMode mode{c.mode, 777, opacity, 0, 0};
      ASSERT_EQ(RenderWith(host, dst,
                           [&](PF_InData* in, PF_EffectWorld* out) {
                             return in->utils->transfer_rect(in->effect_ref, in->quality, 1, 0,
                                                             nullptr, src.World(), &mode, nullptr,
                                                             0, 0, out);
                           }),
                PF_Err_NONE);
      const XferSurface s = XferOf(src);
      XferSurface e = XferOf(expected);
      SeedProgramRandom(777);
      TransferModeCompositeSurfaces(&s, &e, float(opacity) * (1.0f / 255.0f), e.mBounds, nullptr, 0,
                                    false, nullptr, c.op);
      EXPECT_EQ(dst.Bytes(), expected.Bytes()) << "mode " << c.mode << " opacity " << int(opacity);
    }
  }
}

TEST(TestHostEngines, TransferRectWorkedCases) {
  const PF_Pixel red{255, 200, 0, 0}, blue{255, 0, 0, 200}, clear{0, 0, 0, 0};
  struct Case {
    const char* what;
    PF_XferMode mode;
    PF_Pixel source, destination, expected;
  };
  const Case cases[] = {
      {"in front, opaque source", PF_Xfer_IN_FRONT, red, blue, red},
      {"in front, clear source", PF_Xfer_IN_FRONT, clear, blue, blue},
      {"behind an opaque destination", PF_Xfer_BEHIND, red, blue, blue},
      {"behind a clear destination", PF_Xfer_BEHIND, red, clear, red},
      {"copy of a clear source", PF_Xfer_COPY, clear, blue, clear},
      {"mode 23 does nothing", 23, red, blue, blue},
      {"a negative mode does nothing", -1, red, blue, blue},
  };
  for (const Case& c : cases) {
    TestHost host(3, 2);
    TestWorld src(3, 2), dst(3, 2);
    src.Fill(c.source);
    dst.Fill(c.destination);
    const PF_CompositeMode mode{c.mode, 0, 255, 0, 0};
    EXPECT_EQ(RenderWith(host, dst,
                         [&](PF_InData* in, PF_EffectWorld* out) {
                           return in->utils->transfer_rect(in->effect_ref, in->quality, 1, 0,
                                                           nullptr, src.World(), &mode, nullptr, 0,
                                                           0, out);
                         }),
              PF_Err_NONE)
        << c.what;
    EXPECT_TRUE(dst.At(0, 0) == c.expected && dst.At(2, 1) == c.expected) << c.what;
  }
}

TEST(TestHostEngines, TransferRectPlacesItsRectangleAtThePointAndRefusesMissingWorlds) {
  TestHost host(4, 3);
  TestWorld src(2, 2), dst(4, 3);
  const PF_Pixel green{255, 0, 180, 0}, grey{255, 90, 90, 90};
  src.Fill(green);
  dst.Fill(grey);
  const PF_CompositeMode mode{PF_Xfer_COPY, 0, 255, 0, 0};
  const PF_Rect oneByOne{0, 0, 1, 1};
  TestWorld empty;
  ASSERT_EQ(
      RenderWith(host, dst,
                 [&](PF_InData* in, PF_EffectWorld* out) {
                   // The source's top-left pixel alone lands at (2, 1).
                   const PF_Err err =
                       in->utils->transfer_rect(in->effect_ref, in->quality, 1, 0, &oneByOne,
                                                src.World(), &mode, nullptr, 2, 1, out);
                   EXPECT_EQ(in->utils->transfer_rect(in->effect_ref, in->quality, 1, 0, nullptr,
                                                      empty.World(), &mode, nullptr, 0, 0, out),
                             PF_Err_INVALID_CALLBACK);
                   EXPECT_EQ(in->utils->transfer_rect(in->effect_ref, in->quality, 1, 0, nullptr,
                                                      src.World(), nullptr, nullptr, 0, 0, out),
                             PF_Err_INVALID_CALLBACK);
                   return err;
                 }),
      PF_Err_NONE);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_TRUE(dst.At(x, y) == (x == 2 && y == 1 ? green : grey)) << x << "," << y;
}

TEST(TestHostEngines, TransferRectClipsAtTheEdgesAndHonoursTheMask) {
  TestHost host(4, 3);
  TestWorld src(3, 3), dst(4, 3), mask(4, 3);
  src.Generate([](int x, int y) { return PF_Pixel{255, uint8_t(10 * (x + 1)), uint8_t(y), 0}; });
  const PF_Pixel grey{255, 90, 90, 90};
  dst.Fill(grey);
  // The mask lets the left column through fully and the next one at 51 of 255.
  mask.Generate([](int x, int) {
    return PF_Pixel{uint8_t(x == 0 ? 255 : x == 1 ? 51 : 0), 0, 0, 0};
  });
  const PF_CompositeMode mode{PF_Xfer_COPY, 0, 255, 0, 0};
  ASSERT_EQ(RenderWith(host, dst,
                       [&](PF_InData* in, PF_EffectWorld* out) {
                         // Source columns 1 and 2 placed at x -1: only column 2 lands, at x 0.
                         const PF_Rect right{0, 1, 3, 3};
                         return in->utils->transfer_rect(in->effect_ref, in->quality, 1, 0, &right,
                                                         src.World(), &mode, nullptr, -1, 0, out);
                       }),
            PF_Err_NONE);
  EXPECT_EQ(dst.At(0, 1).red, 30);
  EXPECT_TRUE(dst.At(1, 1) == grey);
  dst.Fill(grey);
  PF_MaskWorld m{};
  m.mask = *mask.World();
  ASSERT_EQ(RenderWith(host, dst,
                       [&](PF_InData* in, PF_EffectWorld* out) {
                         return in->utils->transfer_rect(in->effect_ref, in->quality, 1, 0, nullptr,
                                                         src.World(), &mode, &m, 0, 0, out);
                       }),
            PF_Err_NONE);
  EXPECT_EQ(dst.At(0, 2).red, 10);
  EXPECT_EQ(dst.At(1, 2).red, pixel::Mix(20, 90, 51));
  EXPECT_TRUE(dst.At(2, 2) == grey);
  EXPECT_TRUE(dst.At(3, 2) == grey);
}

// ---- transform_world -------------------------------------------------------------------------

struct TransformCase {
  const char* what;
  PF_Quality quality;
  std::vector<PF_FloatMatrix> matrices;
  bool src2dst;
  PF_XferMode mode;
  uint8_t opacity;
  // What the engine must be handed: destination-to-source matrices in column form, and the op.
  std::vector<Matrix3x3d> engine;
  CompositeOp op;
};

TEST(TestHostEngines, TransformWorldHandsTheEngineTransposedAndInvertedMatrices) {
  const TransformCase cases[] = {
      {"identity as given",
       PF_Quality_LO,
       {Matrix(1, 0, 0, 1, 0, 0)},
       false,
       PF_Xfer_COPY,
       255,
       {EngineMatrix(1, 0, 0, 0, 1, 0)},
       201},
      {"scale 2 source to destination: the engine gets 1/2",
       PF_Quality_LO,
       {Matrix(2, 0, 0, 2, 0, 0)},
       true,
       PF_Xfer_COPY,
       255,
       {EngineMatrix(0.5, 0, 0, 0, 0.5, 0)},
       201},
      {"translation sits in the third row",
       PF_Quality_LO,
       {Matrix(1, 0, 0, 1, 1.5, -1)},
       true,
       PF_Xfer_IN_FRONT,
       255,
       {EngineMatrix(1, 0, -1.5, 0, 1, 1)},
       1},
      {"a shear is transposed",
       PF_Quality_HI,
       {Matrix(1, 0.25, 0.5, 1, 0, 0)},
       false,
       PF_Xfer_COPY,
       255,
       {EngineMatrix(1, 0.5, 0, 0.25, 1, 0)},
       201},
      {"bilinear at high quality",
       PF_Quality_HI,
       {Matrix(1, 0, 0, 1, 0.5, 0.25)},
       false,
       PF_Xfer_MULTIPLY,
       200,
       {EngineMatrix(1, 0, 0.5, 0, 1, 0.25)},
       6},
      {"two matrices blur between them",
       PF_Quality_HI,
       {Matrix(1, 0, 0, 1, 0, 0), Matrix(1, 0, 0, 1, 2, 0)},
       true,
       PF_Xfer_SCREEN,
       255,
       {EngineMatrix(1, 0, 0, 0, 1, 0), EngineMatrix(1, 0, -2, 0, 1, 0)},
       7},
      {"dissolve is seeded",
       PF_Quality_LO,
       {Matrix(1, 0, 0, 1, 0, 0)},
       false,
       PF_Xfer_DISSOLVE,
       128,
       {EngineMatrix(1, 0, 0, 0, 1, 0)},
       2},
      {"an unknown mode is dissolve",
       PF_Quality_LO,
       {Matrix(1, 0, 0, 1, 0, 0)},
       false,
       40,
       128,
       {EngineMatrix(1, 0, 0, 0, 1, 0)},
       2},
  };
  for (const TransformCase& c : cases) {
    TestHost host(7, 6);
    TestWorld src(7, 6), dst(7, 6), expected(7, 6);
    Pattern(src, 2);
    Pattern(dst, 9);
    Pattern(expected, 9);
    const PF_CompositeMode mode{c.mode, 4242, c.opacity, 0, 0};
    const PF_Rect area{1, 1, 5, 6};
    ASSERT_EQ(RenderWith(host, dst,
                         [&](PF_InData* in, PF_EffectWorld* out) {
                           return in->utils->transform_world(
                               in->effect_ref, c.quality, 1, 0, src.World(), &mode, nullptr,
                               c.matrices.data(), int32_t(c.matrices.size()), c.src2dst, &area,
                               out);
                         }),
              PF_Err_NONE)
        << c.what;
    SeedProgramRandom(4242);
    const Rect clip{1, 1, 5, 6};
    ResampleBlit(ResampleOf(src), ResampleOf(expected), c.quality == PF_Quality_HI ? 1 : 0,
                 c.engine.data(), uint32_t(c.engine.size()), &clip, c.opacity, 0, 0, 0, nullptr, 0,
                 0.0, c.op);
    EXPECT_EQ(dst.Bytes(), expected.Bytes()) << c.what;
    EXPECT_TRUE(dst.At(0, 0) == expected.At(0, 0) && dst.At(6, 5) == expected.At(6, 5))
        << "outside the rectangle";
  }
}

TEST(TestHostEngines, TransformWorldWorkedCasesAndRefusals) {
  TestHost host(4, 2);
  TestWorld src(4, 2), dst(4, 2);
  src.Generate([](int x, int y) { return PF_Pixel{255, uint8_t(10 + 10 * x), uint8_t(y), 0}; });
  const PF_CompositeMode copy{PF_Xfer_COPY, 0, 255, 0, 0};
  const PF_FloatMatrix identity = Matrix(1, 0, 0, 1, 0, 0), twice = Matrix(2, 0, 0, 2, 0, 0),
                       singular = Matrix(1, 2, 2, 4, 0, 0);
  auto call = [&](const PF_FloatMatrix* m, int32_t count, bool src2dst) {
    return RenderWith(host, dst, [&](PF_InData* in, PF_EffectWorld* out) {
      return in->utils->transform_world(in->effect_ref, PF_Quality_LO, 1, 0, src.World(), &copy,
                                        nullptr, m, count, src2dst, nullptr, out);
    });
  };
  ASSERT_EQ(call(&identity, 1, false), PF_Err_NONE);
  EXPECT_EQ(dst.Bytes(), src.Bytes()) << "the identity copies";

  ASSERT_EQ(call(&twice, 1, true), PF_Err_NONE);
  // Destination column x reads source column x / 2, a half going to the lower pixel.
  const int column[] = {0, 0, 1, 1};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 1).red, src.At(column[x], 0).red) << x;

  dst.Fill(PF_Pixel{1, 2, 3, 4});
  const std::vector<uint8_t> before = dst.Bytes();
  EXPECT_EQ(call(&singular, 1, true), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(call(&identity, -1, false), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(call(nullptr, 1, false), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(dst.Bytes(), before) << "a refused call draws nothing";
}

// ---- copy ------------------------------------------------------------------------------------

TEST(TestHostEngines, CopyMapsRectanglesThroughTheTransformBlit) {
  TestHost host(4, 2);
  TestWorld src(2, 1), dst(4, 2);
  src.Generate([](int x, int) { return PF_Pixel{255, uint8_t(100 + x), 0, 0}; });
  TestWorld empty;
  ASSERT_EQ(RenderWith(host, dst,
                       [&](PF_InData* in, PF_EffectWorld* out) {
                         EXPECT_EQ(
                             in->utils->copy(in->effect_ref, empty.World(), out, nullptr, nullptr),
                             PF_Err_INVALID_CALLBACK);
                         return in->utils->copy(in->effect_ref, src.World(), out, nullptr, nullptr);
                       }),
            PF_Err_NONE);
  // The whole 2 x 1 source onto the whole 4 x 2 destination: each pixel twice across and down.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, y).red, 100 + x / 2) << x << "," << y;

  PF_Rect from{0, 1, 1, 2}, to{1, 3, 2, 4};
  ASSERT_EQ(RenderWith(host, dst,
                       [&](PF_InData* in, PF_EffectWorld* out) {
                         return in->utils->copy(in->effect_ref, src.World(), out, &from, &to);
                       }),
            PF_Err_NONE);
  EXPECT_EQ(dst.At(3, 1).red, 101);
  EXPECT_EQ(dst.At(0, 1).red, 100) << "outside the destination rectangle nothing changes";
}

// ---- the high-quality samplers -----------------------------------------------------------------

constexpr PF_Fixed kOne = 65536;

// Four columns, red 0, 40, 80, 200, on two identical rows.
void Columns(TestWorld& w) {
  const uint8_t red[] = {0, 40, 80, 200};
  w.Generate([&](int x, int) { return PF_Pixel{255, red[x], uint8_t(60 + x), 7}; });
}

TEST(TestHostEngines, HighQualitySubpixelSampleIsBilinearWithEachEdgeRule) {
  const PF_Pixel clear{0, 0, 0, 0};
  struct Case {
    PF_SampleEdgeBehav edge;
    PF_Fixed x, y;
    int column;   // the pixel read, or -1 for transparent black
    uint8_t red;  // checked when column is -2: a blend
  };
  const Case cases[] = {
      {PF_SampleEdge_ZERO, 2 * kOne, 0, 2, 0},
      {PF_SampleEdge_ZERO, -kOne, 0, -1, 0},
      {PF_SampleEdge_ZERO, 4 * kOne, 0, -1, 0},
      {PF_SampleEdge_ZERO, 0, 2 * kOne, -1, 0},
      {PF_SampleEdge_STRAIGHT, -kOne, 0, 0, 0},
      {PF_SampleEdge_STRAIGHT, 9 * kOne, 5 * kOne, 3, 0},
      {PF_SampleEdge_WRAP, -2 * kOne, 0, 2, 0},  // -W/2 samples W/2
      {PF_SampleEdge_WRAP, 5 * kOne, -kOne, 1, 0},
      {7, -kOne, 0, -1, 0},                       // another edge value: outside is transparent
      {PF_SampleEdge_ZERO, kOne / 2, 0, -2, 20},  // halfway between 0 and 40
      {PF_SampleEdge_ZERO, kOne + kOne / 4, kOne / 2, -2,
       50},  // three quarters of 40, a quarter of 80
  };
  TestHost host(4, 2);
  host.SetQuality(PF_Quality_HI);
  TestWorld src(4, 2), out(4, 2);
  Columns(src);
  for (const Case& c : cases) {
    const PF_SampPB pb{0, 0, 0, src.World(), c.edge, {}};
    PF_Pixel got{9, 9, 9, 9};
    ASSERT_EQ(RenderWith(host, out,
                         [&](PF_InData* in, PF_EffectWorld*) {
                           return in->utils->subpixel_sample(in->effect_ref, c.x, c.y, &pb, &got);
                         }),
              PF_Err_NONE);
    if (c.column == -1)
      EXPECT_TRUE(got == clear) << c.x << "," << c.y;
    else if (c.column >= 0)
      EXPECT_TRUE(got == src.At(c.column, 0)) << c.x << "," << c.y;
    else
      EXPECT_EQ(got.red, c.red) << c.x << "," << c.y;
  }
}

TEST(TestHostEngines, HighQualityAreaSampleWeighsTheBoxAndItsPartialEdges) {
  struct Case {
    const char* what;
    PF_Fixed x, xr, y, yr;
    int red;  // -1: the pixel is left as it was
  };
  const Case cases[] = {
      {"one whole column", kOne + kOne / 2, kOne / 2, kOne, kOne / 2, 40},
      {"three quarters of columns 0 and 1", kOne, 3 * kOne / 4, kOne, kOne / 2, 20},
      {"half of column 1 from its left edge", kOne + kOne / 4, kOne / 4, kOne, kOne / 2, 40},
      {"inside one column", kOne + kOne / 2, kOne / 4, kOne, kOne / 2, 40},
      {"past the right edge: the last column does not count", 3 * kOne + kOne / 2, kOne, kOne,
       kOne / 2, 80},
      {"columns 1 and 2 whole", 2 * kOne, kOne, kOne, kOne / 2, 60},
      {"both radii 0", kOne, 0, kOne, 0, -1},
      {"a negative position", -kOne, kOne, kOne, kOne, -1},
      {"a negative radius", kOne, -kOne, kOne, kOne, -1},
  };
  TestHost host(4, 2);
  host.SetQuality(PF_Quality_HI);
  TestWorld src(4, 2), out(4, 2);
  Columns(src);
  for (const Case& c : cases) {
    const PF_SampPB pb{c.xr, c.yr, 0, src.World(), PF_SampleEdge_ZERO, {}};
    PF_Pixel got{9, 9, 9, 9};
    ASSERT_EQ(RenderWith(host, out,
                         [&](PF_InData* in, PF_EffectWorld*) {
                           return in->utils->area_sample(in->effect_ref, c.x, c.y, &pb, &got);
                         }),
              PF_Err_NONE)
        << c.what;
    if (c.red < 0) {
      EXPECT_TRUE(got == (PF_Pixel{9, 9, 9, 9})) << c.what;
    } else {
      EXPECT_EQ(got.red, c.red) << c.what;
      EXPECT_EQ(got.alpha, 255) << c.what;
      EXPECT_EQ(got.blue, 7) << c.what;
    }
  }
}

TEST(TestHostEngines, QualityChoosesTheSamplers) {
  TestHost host(4, 2);
  TestWorld input(4, 2), other(4, 2), out(4, 2);
  Columns(input);
  other.Fill(PF_Pixel{255, 1, 2, 3});
  host.BuildParams(input);
  const PF_SampPB pb{0, 0, 0, other.World(), PF_SampleEdge_ZERO, {}};
  auto sample = [&] {
    PF_Pixel got{};
    RenderWith(host, out, [&](PF_InData* in, PF_EffectWorld*) {
      return in->utils->subpixel_sample(in->effect_ref, kOne + kOne / 2, 0, &pb, &got);
    });
    return got;
  };
  EXPECT_TRUE(sample() == input.At(1, 0)) << "a new host: the draft sampler reads the input layer";
  host.SetQuality(PF_Quality_HI);
  EXPECT_EQ(host.InData().quality, PF_Quality_HI);
  EXPECT_TRUE(sample() == other.At(0, 0)) << "high quality reads the sampling block's world";
  host.SetQuality(PF_Quality_LO);
  EXPECT_EQ(host.InData().quality, PF_Quality_LO);
  EXPECT_TRUE(sample() == input.At(1, 0));
}

// ---- get_callback_addr -------------------------------------------------------------------------

TEST(TestHostEngines, GetCallbackAddrLooksEntriesUpByTheAbsoluteId) {
  TestHost host;
  const PF_UtilCallbacks& u = host.Utils();
  host.SetQuality(PF_Quality_HI);
  void* const highSubpixel = reinterpret_cast<void*>(u.subpixel_sample);
  void* const highArea = reinterpret_cast<void*>(u.area_sample);
  host.SetQuality(PF_Quality_LO);
  void* const lowSubpixel = reinterpret_cast<void*>(u.subpixel_sample);
  struct Case {
    int32_t id;
    PF_Quality quality;
    void* expected;
  };
  const Case cases[] = {
      {12, PF_Quality_LO, reinterpret_cast<void*>(u.iterate)},
      {-12, PF_Quality_LO, reinterpret_cast<void*>(u.iterate)},
      {7, PF_Quality_LO, reinterpret_cast<void*>(u.blend)},
      {14, PF_Quality_LO, reinterpret_cast<void*>(u.premultiply_color)},
      {2, PF_Quality_HI, highSubpixel},
      {2, PF_Quality_LO, lowSubpixel},
      {-3, PF_Quality_HI, highArea},
      {3, PF_Quality_LO, lowSubpixel},
      {15, PF_Quality_LO, reinterpret_cast<void*>(u.colorCB.RGBtoHLS)},
      {22, PF_Quality_LO, reinterpret_cast<void*>(u.colorCB.Saturation)},
      {23, PF_Quality_LO, reinterpret_cast<void*>(u.new_world)},
      {25, PF_Quality_LO, reinterpret_cast<void*>(u.dispose_world)},
      {28, PF_Quality_LO, reinterpret_cast<void*>(u.transfer_rect)},
      {29, PF_Quality_HI, reinterpret_cast<void*>(u.transform_world)},
  };
  for (const Case& c : cases) {
    void* fn = nullptr;
    EXPECT_EQ(u.get_callback_addr(host.InData().effect_ref, c.quality, 0, c.id, &fn), PF_Err_NONE)
        << c.id;
    EXPECT_EQ(fn, c.expected) << c.id;
  }
  for (int32_t id : {1, -5, 26, 27}) {
    void* fn = nullptr;
    ASSERT_EQ(u.get_callback_addr(host.InData().effect_ref, PF_Quality_LO, 0, id, &fn), PF_Err_NONE)
        << id;
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(reinterpret_cast<PF_ReservedFunc>(fn)(), PF_Err_INVALID_CALLBACK) << id;
  }
  int marker = 0;
  for (int32_t id : {0, 30, -30, INT_MIN, INT_MAX}) {
    void* fn = &marker;
    EXPECT_EQ(u.get_callback_addr(host.InData().effect_ref, PF_Quality_LO, 0, id, &fn),
              PF_Err_INVALID_CALLBACK)
        << id;
    EXPECT_EQ(fn, &marker) << "nothing stored for " << id;
  }
}

}  // namespace
