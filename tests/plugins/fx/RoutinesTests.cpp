// The routines only some effects use: resampling and pyramids of channels, matte compositing,
// shifted mixes, row fades, the fixed-point HSV and the geometry.
#include "plugins/AELib/AEPopupMenu.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ColorHSV.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"
#include "plugins/AELib/Point2D.h"
#include "plugins/AELib/UIDraw.h"
#include "plugins/AELib/WireStrip.h"
#include "tests/plugins/fx/ProbeEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace pftest;
using aelib::ChannelBuffer;
using aelib::FrameBuffer;

namespace {

// The 3 x 3 smoothing against its nine taps, and a row of pyramid samples, each at its own scale
// (0, between levels, past the last), against the samples one by one: the same bytes.
TEST_F(ProbeTest, SmoothingAndRowSamplesMatchTheirReferences) {
  int smoothDiffer = -1, rowDiffer = -1;
  ASSERT_EQ(RenderWith([&](Probe&) {
              uint32_t r = 0x9E3779B9u;
              auto next = [&] {
                r ^= r << 13, r ^= r >> 17, r ^= r << 5;
                return r;
              };
              ChannelBuffer noise(37, 23);
              for (int i = 0; i < 37 * 23; ++i) noise.Data()[i] = uint8_t(next());
              ChannelBuffer s(37, 23);
              s.Smooth3x3(noise);
              smoothDiffer = 0;
              auto at = [&](int x, int y) {
                return int(noise.At(std::clamp(x, 0, 36), std::clamp(y, 0, 22)));
              };
              for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x) {
                  const int sum = at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1) +
                                  2 * at(x - 1, y) + 4 * at(x, y) + 2 * at(x + 1, y) +
                                  at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1);
                  smoothDiffer += s.At(x, y) != (sum >> 4);
                }
              const aelib::ChannelPyramid p(noise);
              std::vector<PF_Fixed> scales(37);
              std::vector<uint8_t> row(37);
              rowDiffer = 0;
              for (int y = 0; y < 23; ++y) {
                for (PF_Fixed& v : scales) v = PF_Fixed(next() % (80u << 16));
                scales[0] = 0;
                scales[1] = 65536;
                p.SampleRow(y, scales.data(), 37, row.data());
                for (int x = 0; x < 37; ++x)
                  rowDiffer += row[size_t(x)] != p.Sample(x, y, scales[size_t(x)]);
              }
            }),
            PF_Err_NONE);
  EXPECT_EQ(smoothDiffer, 0);
  EXPECT_EQ(rowDiffer, 0);
}

// The pyramid's levels against a build by the rule (the 2 x 2 box, then the nine-tap smoothing
// where a level is 3 x 3 or more), each read through the scale that selects it alone; and rows of
// samples against the samples one by one, over sizes whose levels end on odd columns and rows,
// with scales that stay on one level for runs (a ramp), change at every pixel (noise), fall
// at and below 0, or hold over a row or runs of pixels.
TEST_F(ProbeTest, PyramidLevelsAndRowsMatchTheRule) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{203, 77}, {64, 64}, {517, 9}, {3, 300}};
  int levelDiffer = -1, rowDiffer = -1, checked = 0;
  ASSERT_EQ(
      RenderWith([&](Probe&) {
        levelDiffer = rowDiffer = 0;
        uint32_t r = 0x2545F491u;
        auto next = [&] {
          r ^= r << 13, r ^= r >> 17, r ^= r << 5;
          return r;
        };
        for (const Size& size : sizes) {
          ChannelBuffer source(size.w, size.h);
          for (int i = 0; i < size.w * size.h; ++i)
            source.Data()[i] = uint8_t(i % 7 == 0 ? next() : (i * 13 / 5) & 255);
          const aelib::ChannelPyramid p(source);
          // The levels by the rule, and a level's byte at a full-size position.
          std::vector<std::vector<uint8_t>> levels;
          std::vector<int> widths, heights;
          std::vector<uint8_t> below(source.Data(), source.Data() + size.w * size.h);
          int bw = size.w, bh = size.h;
          for (int k = 1; k < p.Count(); ++k) {
            const int w = k == 1 ? bw : (bw + 1) / 2, h = k == 1 ? bh : (bh + 1) / 2;
            std::vector<uint8_t> l(size_t(w * h));
            for (int j = 0; j < h; ++j)
              for (int i = 0; i < w; ++i) {
                if (k == 1) {
                  l[size_t(j * w + i)] = below[size_t(j * bw + i)];
                  continue;
                }
                const int x1 = std::min(2 * i + 1, bw - 1), y1 = std::min(2 * j + 1, bh - 1);
                l[size_t(j * w + i)] =
                    uint8_t((below[size_t(2 * j * bw + 2 * i)] + below[size_t(2 * j * bw + x1)] +
                             below[size_t(y1 * bw + 2 * i)] + below[size_t(y1 * bw + x1)]) >>
                            2);
              }
            if (w >= 3 && h >= 3) {
              std::vector<uint8_t> smooth(l.size());
              auto at = [&](int x, int y) {
                return int(l[size_t(std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1))]);
              };
              for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                  smooth[size_t(y * w + x)] =
                      uint8_t((at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1) +
                               2 * at(x - 1, y) + 4 * at(x, y) + 2 * at(x + 1, y) +
                               at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) >>
                              4);
              l = smooth;
            }
            levels.push_back(l);
            widths.push_back(w), heights.push_back(h);
            below = l, bw = w, bh = h;
          }
          for (int k = 1; k < p.Count(); ++k) {
            const std::vector<uint8_t>& l = levels[size_t(k - 1)];
            const int w = widths[size_t(k - 1)], h = heights[size_t(k - 1)];
            const int e = k >= 2 ? k - 1 : 0;
            for (int y = 0; y < size.h; ++y)
              for (int x = 0; x < size.w; ++x) {
                int want;
                if (e == 0) {
                  want = l[size_t(y * w + x)];
                } else {
                  const int hf = 1 << (e - 1);
                  const int lx = std::max(0, x - hf), ly = std::max(0, y - hf);
                  const int cx = std::min(lx >> e, w - 1), cy = std::min(ly >> e, h - 1);
                  const int wx = ((lx - (cx << e)) << 16) / (1 << e);
                  const int wy = ((ly - (cy << e)) << 16) / (1 << e);
                  const int nx = std::min(cx + 1, w - 1), ny = std::min(cy + 1, h - 1);
                  auto lerp = [](int a, int b, int f) { return (a + (((b - a) * f) >> 16)) & 255; };
                  want = lerp(lerp(l[size_t(cy * w + cx)], l[size_t(cy * w + nx)], wx),
                              lerp(l[size_t(ny * w + cx)], l[size_t(ny * w + nx)], wx), wy);
                }
                levelDiffer += p.Sample(x, y, PF_Fixed(65536) << (k - 1)) != want;
                ++checked;
              }
          }
          std::vector<PF_Fixed> scales(size_t(size.w));
          std::vector<uint8_t> row(size_t(size.w));
          for (int y = 0; y < size.h; ++y) {
            for (int x = 0; x < size.w; ++x) {
              PF_Fixed& v = scales[size_t(x)];
              switch (y % 4) {
                case 0:  // a ramp across the levels
                  v = PF_Fixed(int64_t(x) * (600 << 16) / size.w) - (3 << 16);
                  break;
                case 1:
                  v = PF_Fixed(next() % (600u << 16));
                  break;
                case 2:  // runs at the levels' edges, a whole level's weight, past the last
                  v = PF_Fixed(65536) << ((x / 11) % 12);
                  v += (x % 3) - 1;
                  break;
                default:
                  v = x % 5 == 0 ? -PF_Fixed(next() % 65536) : PF_Fixed(x) << 12;
                  break;
              }
            }
            p.SampleRow(y, scales.data(), size.w, row.data());
            for (int x = 0; x < size.w; ++x)
              rowDiffer += row[size_t(x)] != p.Sample(x, y, scales[size_t(x)]);
          }
          // Scales held over whole groups of pixels, whose weights the row reuses: one scale
          // for a row (seeded, or a level's own, which weighs the next one whole), or runs of
          // sixteen that step between levels.
          for (int y = 0; y < size.h; ++y) {
            const PF_Fixed held =
                y % 4 == 2 ? PF_Fixed(65536) << ((y / 4) % 11) : PF_Fixed(next() % (600u << 16));
            for (int x = 0; x < size.w; ++x)
              scales[size_t(x)] =
                  y % 2 == 0 ? held : (PF_Fixed(65536) << ((x / 16 + y) % 11)) + (x / 32) % 2;
            p.SampleRow(y, scales.data(), size.w, row.data());
            for (int x = 0; x < size.w; ++x)
              rowDiffer += row[size_t(x)] != p.Sample(x, y, scales[size_t(x)]);
          }
        }
      }),
      PF_Err_NONE);
  EXPECT_GT(checked, 0);
  EXPECT_EQ(levelDiffer, 0);
  EXPECT_EQ(rowDiffer, 0);
}

TEST_F(ProbeTest, SmoothingSamplingAndPyramid) {
  std::vector<uint8_t> smoothed;
  uint8_t exact = 0, half = 0, level0 = 0, level1 = 0, pyramidSmoothed = 0;
  std::vector<uint8_t> copied, original;
  ASSERT_EQ(RenderWith([&](Probe&) {
              ChannelBuffer line(7, 5);
              line.Clear();
              for (int y = 0; y < 5; ++y) line.At(3, y) = 255;
              ChannelBuffer s(7, 5);
              s.Smooth3x3(line);
              smoothed.assign(s.Data() + 14, s.Data() + 21);  // row 2
              ChannelBuffer ramp(2, 1);
              ramp.At(0, 0) = 0;
              ramp.At(1, 0) = 255;
              exact = ramp.SampleBilinear(1 << 16, 0, true);
              half = ramp.SampleBilinear(1 << 15, 0, true);
              ChannelBuffer t(7, 5);
              t.TransformFrom(line, aelib::Matrix3x3::Identity(), false, 1, false);
              copied.assign(t.Data(), t.Data() + 35);
              original.assign(line.Data(), line.Data() + 35);
              aelib::ChannelPyramid p(line);
              level0 = p.Sample(3, 2, 0);
              level1 = p.Sample(4, 2, 65536);
              pyramidSmoothed = s.At(4, 2);
            }),
            PF_Err_NONE);
  EXPECT_EQ(smoothed, (std::vector<uint8_t>{0, 0, 63, 127, 63, 0, 0}));
  EXPECT_EQ(exact, 255);
  EXPECT_EQ(half, 127);
  EXPECT_EQ(copied, original);
  EXPECT_EQ(level0, 255);
  EXPECT_EQ(level1, pyramidSmoothed);
  // A singular matrix inverted: its code ends the command as it is.
  EXPECT_EQ(RenderWith([&](Probe&) {
              ChannelBuffer a(2, 2), b(2, 2);
              b.TransformFrom(a, aelib::Matrix3x3::Affine(0, 0, 0, 0, 1, 1), true, 2, true);
            }),
            1000);
}

TEST_F(ProbeTest, MatteCompositingByMode) {
  struct Case {
    int32_t mode;
    uint8_t colourAlpha;
    PF_Pixel before, after;
  };
  const PF_Pixel p = Px(200, 10, 20, 30);
  const Case cases[] = {
      {5, 255, p, p},                   // Mask with full coverage keeps alpha
      {6, 255, p, Px(0, 10, 20, 30)},   // Stencil clears it
      {1, 128, p, Px(128, 250, 0, 0)},  // coverage (256 x 128) >> 8
      {4, 255, Px(0, 1, 2, 3), Px(0, 1, 2, 3)},
      {3, 255, Px(255, 1, 2, 3), Px(255, 1, 2, 3)},
      {2, 255, Px(0, 1, 2, 3), Px(255, 250, 0, 0)},
      {9, 255, p, p},
  };
  for (const Case& c : cases) {
    TestWorld w(3, 3);
    w.Fill(c.before);
    ASSERT_EQ(RenderWith([&](Probe&) {
                ChannelBuffer m(2, 2);
                m.Fill(255);
                FrameBuffer f(*w.World());
                f.CompositeChannel(m, Px(c.colourAlpha, 250, 0, 0), 1, 1, c.mode);
              }),
              PF_Err_NONE);
    EXPECT_EQ(w.At(2, 2), c.after) << "mode " << c.mode;
    // Outside the matte the coverage is 0.
    const bool cleared = c.mode == 1 || (c.mode == 4 && c.before.alpha);
    const PF_Pixel outside = cleared       ? Px(0, 0, 0, 0)
                             : c.mode == 5 ? Px(0, c.before.red, c.before.green, c.before.blue)
                                           : c.before;
    EXPECT_EQ(w.At(0, 0), outside) << "mode " << c.mode << " outside the matte";
  }
}

TEST_F(ProbeTest, ShiftedMixesFadesAndOffsets) {
  TestWorld source(4, 3), mixed(4, 3), faded(1, 30), shifted(8, 2), dark(2, 1);
  source.Fill(Px(255, 100, 0, 0));
  mixed.Fill(Px(255, 0, 0, 200));
  faded.Fill(Px(255, 1, 1, 1));
  dark.Fill(Px(77, 90, 200, 3));
  ASSERT_EQ(RenderWith([&](Probe&) {
              FrameBuffer m(*mixed.World());
              m.BlendFromOffset(source.World(), 65536, 1, 0);
              FrameBuffer f(*faded.World());
              f.FadeRows(10, 20);
              FrameBuffer s(*shifted.World());
              s.CopyFromOffset(source.World(), 5, 0);
              FrameBuffer d(*dark.World());
              d.AddToRGB(-65536);
            }),
            PF_Err_NONE);
  EXPECT_EQ(mixed.At(0, 0), Px(0, 0, 0, 0));  // the shifted source alone: nothing there
  EXPECT_EQ(mixed.At(1, 0), Px(255, 100, 0, 0));
  EXPECT_EQ(faded.At(0, 10).alpha, 255);
  EXPECT_EQ(faded.At(0, 15).alpha, 127);
  EXPECT_EQ(faded.At(0, 20).alpha, 0);
  EXPECT_EQ(faded.At(0, 25).alpha, 255);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(shifted.At(x, 1), Px(0, 0, 0, 0)) << x;
  EXPECT_EQ(shifted.At(5, 1), Px(255, 100, 0, 0));
  EXPECT_EQ(dark.At(1, 0), Px(77, 0, 0, 0));
}

TEST(ColorHSV, FixedPointConversions) {
  const aelib::HSVFixed green = aelib::RGBToHSVFixed(Px(255, 0, 255, 0));
  EXPECT_EQ(green.hue, 120 * 65536);
  EXPECT_EQ(green.saturation, 65536);
  EXPECT_EQ(green.value, 65535);
  const aelib::HSVFixed black = aelib::RGBToHSVFixed(Px(255, 0, 0, 0));
  EXPECT_EQ(black.hue | black.saturation | black.value, 0);
  PF_Pixel a = Px(9, 0, 0, 0), b = Px(9, 0, 0, 0);
  aelib::HSVFixedToRGB(aelib::HSVFixed{0, 40000, 60000}, a);
  aelib::HSVFixedToRGB(aelib::HSVFixed{360 * 65536, 40000, 60000}, b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.alpha, 9);
  PF_Pixel grey = Px(1, 0, 0, 0);
  aelib::HSVFixedToRGB(aelib::HSVFixed{0, 0, 32768}, grey);
  EXPECT_EQ(grey, Px(1, 127, 127, 127));
}

TEST(Geometry, PointsAndSegments) {
  const aelib::Segment2D s = aelib::Segment2D::FromFixed(0, 0, 10 << 16, 0);
  EXPECT_DOUBLE_EQ(s.Length(), 10);
  EXPECT_DOUBLE_EQ(s.DistanceToLine(3, -4), 4);
  EXPECT_DOUBLE_EQ(s.DistanceToLineFixed(7 << 16, 2 << 16), 2);
  EXPECT_DOUBLE_EQ(s.Midpoint().x, 5);
  const aelib::Point2D p{1, 0};
  const aelib::Point2D q = p.Transformed(aelib::Matrix3x3::Identity().Rotate(std::acos(-1.0) / 2));
  EXPECT_NEAR(q.x, 0, 1e-12);
  EXPECT_NEAR(q.y, -1, 1e-12);
  EXPECT_DOUBLE_EQ(p.DistanceTo(aelib::Point2D{4, 4}), 5);
  const aelib::Point2D up{0, 1}, origin{0, 0};
  EXPECT_DOUBLE_EQ(up.AngleFrom(origin), std::acos(-1.0) / 2);
}

}  // namespace

namespace {

TEST(WireStrip, FrameMembershipWeightsAndProjection) {
  aelib::WireStrip w;
  w.Build(0, 0, 10, 0, 2);
  EXPECT_DOUBLE_EQ(w.Axis().ox, 0);
  EXPECT_DOUBLE_EQ(w.Axis().oy, 2);
  EXPECT_DOUBLE_EQ(w.Length(), 10);
  EXPECT_DOUBLE_EQ(w.Width(), 5);
  EXPECT_TRUE(w.Inside(5, 0));
  EXPECT_FALSE(w.Inside(5, 3));
  EXPECT_DOUBLE_EQ(w.Weight(5, 0, 2), 1);
  EXPECT_DOUBLE_EQ(w.Weight(1, 0, 2), 0.5);  // one pixel inside the start edge
  EXPECT_DOUBLE_EQ(w.Weight(11, 0, 2), 0);
  int32_t a = 0, b = 0;
  EXPECT_DOUBLE_EQ(w.Project(5, 2, a, b), 1);  // on side A
  EXPECT_EQ(a, aelib::PackPoint(5, 2));
  EXPECT_EQ(b, aelib::PackPoint(5, -3));
  const PF_Rect r = w.Bounds();
  EXPECT_EQ(r.top, -3);
  EXPECT_EQ(r.bottom, 2);
  EXPECT_EQ(r.right, 10);
  EXPECT_TRUE(w.NearEdge(5, 2, 0.5));
  EXPECT_FALSE(w.NearEdge(5, 0, 0.5));
  w.SetLength(-4);
  EXPECT_DOUBLE_EQ(w.Length(), 0);
  EXPECT_DOUBLE_EQ(w.Axis().ox, 5);

  aelib::WireStrip point;
  point.Build(3, 3, 3, 3, 0);
  EXPECT_DOUBLE_EQ(point.Axis().dx, 1);
  EXPECT_DOUBLE_EQ(point.Length(), 0);
  EXPECT_TRUE(point.Inside(3, 3));
  EXPECT_FALSE(point.Inside(4, 3));
}

}  // namespace

namespace {

TEST_F(ProbeTest, PopupMenuRecordThroughTheStreamsAndItsButton) {
  aelib::AEPopupMenu menu, back;
  aelib::SetPString(menu.label, "Presets");
  aelib::SetPString(menu.current, "An item whose name runs past thirty-two characters");
  menu.area = PF_Rect{10, 20, 30, 300};
  menu.button_width = 50;
  int32_t length = 0;
  PF_Rect wide{}, narrow{}, rest{};
  ASSERT_EQ(RenderWith([&](Probe&) {
              aelib::HandleWriteStream w(aelib::Utils()->host_new_handle(64));
              menu.Write(w);
              length = w.Length();
              PF_Handle h = w.Detach();
              aelib::HandleReadStream r(h);
              back.Read(r);
              aelib::Utils()->host_dispose_handle(h);
              menu.Draw();
              wide = menu.button;
              menu.area.right = int16_t(wide.left + 40);  // narrower than the button
              menu.Draw();
              narrow = menu.button;
              menu.button_width = 0;
              menu.area.right = 300;
              menu.Draw();
              rest = menu.button;
            }),
            PF_Err_NONE);
  // Padding: one byte before the rectangles, two before the longs.
  EXPECT_EQ(length, 256 + 33 + 1 + 24 + 2 + 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back.label + 1)), "Presets");
  EXPECT_EQ(back.current[0], 32);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back.current + 1)),
            "An item whose name runs past thi");
  EXPECT_EQ(back.area.right, 300);
  EXPECT_EQ(back.button_width, 50);
  EXPECT_EQ(wide.right - wide.left, 60);
  EXPECT_EQ(narrow.right, wide.left + 40);
  EXPECT_EQ(rest.right, 300);
  // The label's measured width and 3 (the font decides the width; the button starts 2 past it).
  EXPECT_EQ(menu.label_width, wide.left - menu.area.left + 1);
}

TEST(CustomColors, SlotsFillInOrderAndRunOut) {
  aelib::CustomColors c;
  EXPECT_EQ(c.SetColor(0x123456), 0);
  EXPECT_EQ(c.SetColor(0x654321), 1);
  EXPECT_EQ(c.SetColor(0x123456), 0);
  for (uint32_t k = 2; k < 16; ++k) EXPECT_EQ(c.SetColor(0x1000 + k), int32_t(k));
  EXPECT_EQ(c.SetColor(0xABCDEF), 16);
  EXPECT_EQ(c.result, 0xABCDEFu);
}

}  // namespace
