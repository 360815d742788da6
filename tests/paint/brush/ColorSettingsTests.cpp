/*
 * Checks how a pair of colours is stored and announced, and how eyedropper samples are filtered.
 * Recorder is attached to a ColorSettings and logs each broadcast, so the tests can compare the
 * exact messages sent as well as the colours left behind.
 */
#include "paint/brush/ColorSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records each message with the eyedropper flag as listeners see it.
class Recorder : public LListener {
 public:
  // The flag must be read during the broadcast, as it is cleared again before SetEyedropperColor
  // returns. The cast relies on the broadcast passing the ColorSettings itself as param.
  void ListenToMessage(MessageT message, void* param) override {
    messages.push_back(message);
    flags.push_back(static_cast<ColorSettings*>(param)->IsFromEyedropper());
  }
  std::vector<MessageT> messages;
  std::vector<bool> flags;
};

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF}, kBlack = {0, 0, 0};

TEST(ColorSettings, StartsWhiteOnBlack) {
  ColorSettings s;
  EXPECT_TRUE(ColorSettings::SameColor(*s.GetFirstColor(), kWhite));
  EXPECT_TRUE(ColorSettings::SameColor(*s.GetSecondColor(), kBlack));
  EXPECT_FALSE(s.IsFromEyedropper());
}

TEST(ColorSettings, OnlyAChangedHighByteIsAChange) {
  ColorSettings s;
  Recorder r;
  s.AddListener(&r);
  s.SetColorsQuietly(RGBColor{0x1234, 0x1234, 0x1234}, kBlack);
  // Each high byte is still 0x12, so the call sends nothing and does not store the new low bytes
  // either.
  s.SetFirstColor(RGBColor{0x12FF, 0x12FF, 0x12FF});
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(s.GetFirstColor()->red, 0x1234);
  // One differing high byte, green's 0x13, is enough to store the whole colour.
  s.SetFirstColor(RGBColor{0x12FF, 0x1300, 0x12FF});
  s.SetSecondColor(RGBColor{0x00FF, 0, 0});  // same high bytes as black
  s.SetSecondColor(RGBColor{0x0100, 0, 0});
  EXPECT_EQ(r.messages, (std::vector<MessageT>{msg_FirstColorChanged, msg_SecondColorChanged}));
  EXPECT_EQ(s.GetFirstColor()->green, 0x1300);
}

// Both colours change, yet listeners get one combined message instead of one per colour.
TEST(ColorSettings, SwapBroadcastsOnce) {
  ColorSettings s;
  s.SetColorsQuietly(kWhite, kBlack);
  Recorder r;
  s.AddListener(&r);
  s.SwapColors();
  EXPECT_EQ(r.messages, (std::vector<MessageT>{msg_ColorsChanged}));
  EXPECT_EQ(s.GetFirstColor()->red, 0);
  EXPECT_EQ(s.GetSecondColor()->red, 0xFFFF);
  s.SetColors(kBlack, kWhite);  // unchanged: nothing
  EXPECT_EQ(r.messages.size(), 1u);
}

TEST(ColorSettings, EyedropperSetsOneColourFlaggedDuringTheBroadcast) {
  const RGBColor red = {0xFFFF, 0, 0};
  struct Case {
    bool shift;
    MessageT message;
  } cases[] = {{false, msg_FirstColorChanged}, {true, msg_SecondColorChanged}};
  for (const Case& c : cases) {
    ColorSettings s;
    s.SetColorsQuietly(kWhite, kBlack);
    Recorder r;
    s.AddListener(&r);
    // Red differs from both white and black in a high byte, so either choice of shift causes a
    // broadcast.
    SetEyedropperColor(s, red, c.shift);
    EXPECT_EQ(r.messages, (std::vector<MessageT>{c.message}));
    EXPECT_EQ(r.flags, (std::vector<bool>{true}));
    EXPECT_FALSE(s.IsFromEyedropper());  // cleared right after
    // The colour not picked must stay as it was: green is 0xFFFF in the white first colour and 0
    // in the black second.
    EXPECT_EQ((c.shift ? s.GetFirstColor() : s.GetSecondColor())->green, c.shift ? 0xFFFF : 0);
  }
}

TEST(ColorSettings, DialogEyedropperPassesAgreeingSamples) {
  const RGBColor red = {0xFFFF, 0, 0}, blue = {0, 0, 0xFFFF};
  EyedropperSampler e;
  EXPECT_TRUE(e.First(red));  // a click without movement passes once
  EXPECT_TRUE(e.Next(red));
  // A sample passes only if it matches the one before. The rejected blue still becomes the sample
  // to match, so the next blue passes.
  EXPECT_FALSE(e.Next(blue));  // the first sample on blue
  EXPECT_TRUE(e.Next(blue));
  EXPECT_TRUE(e.Next(blue));
  EXPECT_EQ(e.Current().blue, 0xFFFF);
}

}  // namespace
