// "Channel Blur": per-channel amounts, box and Gaussian worked rows, linking, scaling, the run
// order.
#include "tests/plugins/classic/ClassicTestSupport.h"

using namespace pftest;

namespace {

// Parameter indices as the host numbers them, counted from 1 because index 0 is the input layer.
enum { kType = 1, kLink, kRedH, kRedV, kGreenH, kGreenV, kBlueH, kBlueV, kAlphaH, kAlphaV, kBlend };
enum { kBox = 1, kGaussian = 2 };

// Alpha depends on the column alone, blue on the row alone, and red and green on both, so a pass
// run along the wrong axis or on the wrong channel changes the bytes. Values wrap at 256 in the
// larger frames.
void Patterned(TestWorld& w) {
  w.Generate([](int x, int y) {
    return Px(uint8_t(255 - 17 * x), uint8_t((x * 41 + y * 13) % 256), uint8_t(x * y * 7),
              uint8_t(30 + 19 * y));
  });
}

// One pixel 255 in the given byte, all else 0; the frame 11 x 7, the pixel at (5, 3).
void Impulse(TestWorld& w, int byte) {
  w.Fill(Px(0, 0, 0, 0));
  // The byte index counts from alpha, the first member of the pixel: 0 is alpha, 1 red, 2 green, 3
  // blue. ByteAt below reads with the same indices.
  uint8_t* p = &w.At(5, 3).alpha;
  p[byte] = 255;
}

int ByteAt(const TestWorld& w, int x, int y, int byte) { return (&w.At(x, y).alpha)[byte]; }

// Both ends are included, so 3 to 7 gives five values. They are widened to int so that a failed
// comparison prints numbers rather than characters.
std::vector<int> Row(const TestWorld& w, int y, int byte, int from, int to) {
  std::vector<int> out;
  for (int x = from; x <= to; ++x) out.push_back(ByteAt(w, x, y, byte));
  return out;
}

TEST(ChannelBlur, AllAmountsZeroLeaveTheInputInBothModes) {
  for (int type : {kBox, kGaussian}) {
    FilterHarness f(9, 7);
    Patterned(f.input);
    f.Set([=](TestHost& h) { h.SetPopup(kType, type); });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    EXPECT_EQ(f.output.Bytes(), f.input.Bytes()) << type;
  }
}

TEST(ChannelBlur, BoxAlphaRows) {
  struct Case {
    double amount;
    std::vector<int> row;  // alpha of row 3, columns 3 to 7
  };
  // The rows fit a window of amount - 1 pixels whose fraction is split between the two ends, with
  // quotients truncated. For 4.5 the weights are 0.25, 1, 1, 1, 0.25, total 3.5: 255 / 3.5 = 72.8
  // gives 72, and a quarter of that, 18.2, gives 18. For 2 the window is a single pixel, so the
  // impulse comes back whole.
  for (const Case& c : {Case{4, {0, 85, 85, 85, 0}}, Case{4.5, {18, 72, 72, 72, 18}},
                        Case{2, {0, 0, 255, 0, 0}}, Case{2.5, {0, 42, 170, 42, 0}}}) {
    FilterHarness f(11, 7);
    Impulse(f.input, 0);
    f.Set([=](TestHost& h) {
      h.SetPopup(kType, kBox);
      // Unlinking keeps the vertical amount at zero. With the link on, the horizontal amount would
      // spread the impulse into row 2 as well.
      h.SetCheckbox(kLink, false);
      h.SetFixed(kAlphaH, c.amount);
    });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    EXPECT_EQ(Row(f.output, 3, 0, 3, 7), c.row) << c.amount;
    EXPECT_EQ(Row(f.output, 2, 0, 3, 7), (std::vector<int>{0, 0, 0, 0, 0}))
        << "rows are not blurred";
    // Colour must not pick up anything from the alpha run.
    for (int b = 1; b < 4; ++b) EXPECT_EQ(Row(f.output, 3, b, 0, 10), std::vector<int>(11, 0));
  }
}

// The link is left at its default, on, so the single horizontal amount also drives the columns.
// Each pass truncates by itself: 255 / 3 = 85 along the row, then 85 / 3 = 28.3, stored as 28.
TEST(ChannelBlur, BoxAlphaLinkedGivesTheThreeByThreeBlock) {
  FilterHarness f(11, 7);
  Impulse(f.input, 0);
  f.Set([](TestHost& h) {
    h.SetPopup(kType, kBox);
    h.SetFixed(kAlphaH, 4);
  });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x)
      ASSERT_EQ(ByteAt(f.output, x, y, 0), std::abs(x - 5) <= 1 && std::abs(y - 3) <= 1 ? 28 : 0)
          << x << "," << y;
}

TEST(ChannelBlur, BoxAtTheFirstPixelOfARowDividesByTheWeightsLeft) {
  FilterHarness f(6, 1);
  f.input.Fill(Px(0, 0, 0, 0));
  f.input.At(0, 0).alpha = 255;
  f.Set([](TestHost& h) {
    h.SetPopup(kType, kBox);
    h.SetCheckbox(kLink, false);
    h.SetFixed(kAlphaH, 4);
  });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  // At column 0 one of the three weights falls outside the frame, so the sum is divided by the two
  // that remain: 255 / 2 = 127. Dividing by the full three would give 85 and darken the edge.
  // Column 1 has its whole window, and column 2 no longer reaches the impulse.
  EXPECT_EQ(Row(f.output, 0, 0, 0, 2), (std::vector<int>{127, 85, 0}));
}

TEST(ChannelBlur, GaussianRedRows) {
  struct Case {
    double amount;
    std::vector<int> row;  // red of row 3, columns 3 to 7
  };
  // The bytes fit weights of exp(-(2d / amount)^2) at distance d, divided by their sum and
  // truncated. For amount 2 the weights are 1, 0.368 and 0.018, with a total of 1.772 over both
  // sides: 143.9, 52.9 and 2.6 become 143, 52 and 2.
  for (const Case& c : {Case{2, {2, 52, 143, 52, 2}}, Case{1, {0, 4, 245, 4, 0}}}) {
    FilterHarness f(11, 7);
    Impulse(f.input, 1);
    f.Set([=](TestHost& h) {
      h.SetCheckbox(kLink, false);
      h.SetFixed(kRedH, c.amount);
    });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    EXPECT_EQ(Row(f.output, 3, 1, 3, 7), c.row) << c.amount;
    EXPECT_EQ(Row(f.output, 2, 1, 0, 10), std::vector<int>(11, 0)) << "other rows stay 0";
  }
}

TEST(ChannelBlur, GaussianAtTheRowStartRenormalisesTheKeptWeights) {
  FilterHarness f(9, 1);
  f.input.Fill(Px(0, 0, 0, 0));
  f.input.At(0, 0).red = 255;
  f.Set([](TestHost& h) {
    h.SetCheckbox(kLink, false);
    h.SetFixed(kRedH, 4);  // sigma 2
  });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  // Each output pixel has its own divisor. Column 0 keeps the centre and the right-hand side,
  // total 2.27, so 255 / 2.27 = 112. Column 1 gains one more weight, total 3.05, and takes 0.779
  // of 255 over it, which is 65.
  EXPECT_EQ(Row(f.output, 0, 1, 0, 4), (std::vector<int>{112, 65, 27, 7, 1}));
}

TEST(ChannelBlur, LinkAndPixelAspectScaleAsTheyShould) {
  struct Pair {
    std::function<void(TestHost&)> a, b;
  };
  const Pair pairs[] = {
      {[](TestHost& h) {
         h.SetFixed(kRedH, 10);
         // This vertical amount must be ignored: while linked, the vertical pass takes the
         // horizontal 10, as the unlinked partner spells out.
         h.SetFixed(kRedV, 40);
       },
       [](TestHost& h) {
         h.SetCheckbox(kLink, false);
         h.SetFixed(kRedH, 10);
         h.SetFixed(kRedV, 10);
       }},
      {[](TestHost& h) {
         h.SetCheckbox(kLink, false);
         h.SetFixed(kBlueH, 11);
         h.SetFixed(kBlueV, 3);
         // The aspect scales the horizontal amount alone: 11 * 10 / 11 = 10, while the vertical 3
         // stays as it is.
         h.SetPixelAspect(10, 11);
       },
       [](TestHost& h) {
         h.SetCheckbox(kLink, false);
         h.SetFixed(kBlueH, 10);
         h.SetFixed(kBlueV, 3);
       }},
  };
  for (const Pair& p : pairs)
    for (int type : {kBox, kGaussian}) {
      FilterHarness a(24, 20), b(24, 20);
      Patterned(a.input);
      Patterned(b.input);
      a.Set(p.a);
      b.Set(p.b);
      a.Set([=](TestHost& h) { h.SetPopup(kType, type); });
      b.Set([=](TestHost& h) { h.SetPopup(kType, type); });
      ASSERT_EQ(a.Render(), PF_Err_NONE);
      ASSERT_EQ(b.Render(), PF_Err_NONE);
      EXPECT_EQ(a.output.Bytes(), b.output.Bytes()) << type;
    }
}

TEST(ChannelBlur, TypeOutsideTheListIsGaussian) {
  FilterHarness a(10, 8), b(10, 8);
  Patterned(a.input);
  Patterned(b.input);
  a.Set([](TestHost& h) {
    h.SetPopup(kType, 5);
    h.SetFixed(kGreenH, 3);
  });
  // The type is not set here, so this test also relies on Gaussian being the default.
  b.Set([](TestHost& h) { h.SetFixed(kGreenH, 3); });
  ASSERT_EQ(a.Render(), PF_Err_NONE);
  ASSERT_EQ(b.Render(), PF_Err_NONE);
  EXPECT_EQ(a.output.Bytes(), b.output.Bytes());
}

TEST(ChannelBlur, CancelDuringTheRedRunLeavesLaterChannelsAsTheOutputHeldThem) {
  FilterHarness f(10, 6);
  Patterned(f.input);
  f.output.Fill(Px(1, 2, 3, 4));
  // Alpha: 6 rows and 10 columns; red: 6 rows, then 3 columns before the cancel.
  f.Set([](TestHost& h) {
    h.SetCheckbox(kLink, false);
    // Each line asks for a cancel before it is written. Call 26 is therefore the fourth red
    // column, and columns 0 to 2 are already done.
    h.CancelAtAbortCall(16 + 6 + 4);
  });
  EXPECT_EQ(f.Render(), PF_Interrupt_CANCEL);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      const PF_Pixel out = f.output.At(x, y), in = f.input.At(x, y);
      ASSERT_EQ(out.alpha, in.alpha) << "alpha ran (amount 0 copies it)";
      // From column 3 on, red still holds the fill value 2 although its row pass had finished, so
      // the row pass must not write its results into the output.
      ASSERT_EQ(out.red, x < 3 ? in.red : 2) << x;
      ASSERT_EQ(out.green, 3);
      ASSERT_EQ(out.blue, 4);
    }
}

}  // namespace
