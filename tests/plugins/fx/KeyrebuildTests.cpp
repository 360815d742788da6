// "Key Rebuild": the checked-out layer's colours under an alpha from one channel of the input.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kChannel = 1, kInvert, kBlend };

struct Rebuild {
  FxHarness h{"Keyrebuild", 4, 3};
  TestWorld own{4, 3};
  Rebuild() {
    own.Fill(Px(200, 11, 22, 33));
    h.Set([this](TestHost& host) { host.SetLayerFrame(0, 0, &own); });
  }
};

TEST(Keyrebuild, Parameters) {
  FxHarness h("Keyrebuild", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(h.host.NamesText(0), "Alpha|Luminance|Brightness|Red|Green|Blue");
  EXPECT_EQ(d[0].u.pd.dephault, 2);
  EXPECT_EQ(h.host.NamesText(1), "Invert Control");
}

TEST(Keyrebuild, EachControlChannel) {
  struct Case {
    int channel;
    bool invert;
    PF_Pixel input;
    uint8_t alpha;  // over the layer's alpha 200
  } cases[] = {
      {1, false, Px(128, 0, 0, 0), 100},        // a = 128: 128 x 200 / 255
      {1, true, Px(128, 0, 0, 0), 100},         // 255 - 128 = 127: 99.6
      {2, false, Px(255, 255, 255, 255), 200},  // luminance 255 keeps the layer's alpha
      {2, false, Px(255, 30, 60, 90), 47},      // v = 255 x 180 / 765 = 60
      {3, false, Px(128, 10, 250, 30), 98},     // v = 250 x 128 / 255 rounded = 125
      {4, false, Px(255, 51, 0, 0), 40},        // v = 51
      {5, false, Px(255, 0, 51, 0), 40},
      {6, false, Px(255, 0, 0, 51), 40},
      {6, true, Px(255, 0, 0, 51), 160},
      {2, false, Px(0, 255, 255, 255), 0},  // 0 makes the pixel transparent, colours kept
  };
  for (const Case& c : cases) {
    Rebuild r;
    r.h.input.Fill(c.input);
    r.h.Set([&](TestHost& host) {
      host.SetPopup(kChannel, c.channel);
      host.SetCheckbox(kInvert, c.invert);
    });
    ASSERT_EQ(r.h.Render(), PF_Err_NONE);
    EXPECT_EQ(r.h.output.At(1, 1), Px(c.alpha, 11, 22, 33))
        << "channel " << c.channel << " invert " << c.invert;
  }
}

TEST(Keyrebuild, OnlyTheExtentHintIsWritten) {
  Rebuild r;
  r.h.input.Fill(Px(255, 255, 255, 255));
  r.h.output.Fill(Px(7, 7, 7, 7));
  r.h.output.World()->extent_hint = PF_Rect{0, 0, 2, 4};
  ASSERT_EQ(r.h.Render(), PF_Err_NONE);
  EXPECT_EQ(r.h.output.At(2, 1), Px(200, 11, 22, 33));
  EXPECT_EQ(r.h.output.At(2, 2), Px(7, 7, 7, 7));
}

TEST(Keyrebuild, AFullBlendCopiesTheInputWithoutACheckout) {
  Rebuild r;
  r.h.input.Fill(Px(90, 1, 2, 3));
  r.h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  ASSERT_EQ(r.h.Render(), PF_Err_NONE);
  EXPECT_EQ(r.h.output.Bytes(), r.h.input.Bytes());
}

TEST(Keyrebuild, ACancelStillChecksTheLayerBackIn) {
  FxHarness h("Keyrebuild", 4, 300);
  TestWorld own(4, 300);
  own.Fill(Px(255, 1, 1, 1));
  h.input.Fill(Px(255, 9, 9, 9));
  h.Set([&](TestHost& host) { host.SetLayerFrame(0, 0, &own); });
  h.host.CancelAtProgressCall(2);
  // Render checks that no world or handle beyond the global data is left.
  EXPECT_EQ(h.Render(), PF_Interrupt_CANCEL);
}

}  // namespace
