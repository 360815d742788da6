// The player palette's controls on their own: the play slider's thumb on the palette's 149-pixel
// frame and its messages, the FPS menu's rates and the range captions' numbers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/toolbox/SystemColors.h"
#include "player/PlaySlider.h"
#include "player/PlayerPane.h"
#include "ui/UIControls.h"

namespace {

TEST(PlaySlider, ThumbPlacesOnThePalettesFrame) {
  // 149 x 16 with the 7 x 13 thumb: 142 pixels of travel, the thumb on rows 2 to 14.
  SliderGeometry g = PlaySliderGeometry(149, 16);
  EXPECT_EQ(g.travel, 142);
  EXPECT_EQ(g.thumb.top, 2);
  EXPECT_EQ(g.thumb.bottom, 15);
  g.minimum = 0;
  g.maximum = 99;
  struct Case {
    SInt32 value, left;
  } cases[] = {{0, 0}, {99, 142}, {50, 71}, {1, 1}, {98, 140}, {29, 41}};
  for (const Case& c : cases) {
    g.PlaceThumb(c.value);
    EXPECT_EQ(g.thumb.left, c.left) << c.value;
    EXPECT_EQ(g.thumb.right - g.thumb.left, 7) << c.value;
  }
  // Reading back truncates: the thumb at 71 reads 49 (71 / 142 x 99 = 49.5).
  g.PlaceThumb(50);
  EXPECT_EQ(g.ValueAtThumb(), 49);
}

struct Heard : LListener {
  std::vector<std::pair<MessageT, SInt32>> messages;
  void ListenToMessage(MessageT message, void* ioParam) override {
    messages.push_back({message, ioParam ? *static_cast<SInt32*>(ioParam) : -1});
  }
};

// The operations shared with the other sliders keep their values; a missing label picture is
// the resource error, not a crash.
TEST(PlaySlider, KeepsTheSharedSliderSettingsAndRefusesAMissingLabel) {
  SPaneInfo info;
  info.width = 149;
  info.height = 16;
  CPlaySlider slider(info);
  EXPECT_EQ(slider.GetTickOffset() >> 16, 8u) << "the built slider's tick offset";
  RGBColor face;
  GetUIColor(kUIColorButtonFace, face);
  EXPECT_EQ(slider.GetTrackColor().red, face.red);
  EXPECT_EQ(slider.GetTickStyle(), 0);
  slider.SetTickOffset(0x00050003);
  EXPECT_EQ(slider.GetTickOffset(), 0x00050003u);
  EXPECT_NE(slider.LoadLabelPicture(32000), noErr);
}

TEST(PlaySlider, SetValueClampsAndTellsOnlyChanges) {
  SPaneInfo info;
  info.width = 149;
  info.height = 16;
  CPlaySlider slider(info);
  slider.SetValueMessage(561);
  Heard heard;
  slider.AddListener(&heard);
  slider.SetMinMax(0, 29);  // no message for a new range
  slider.SetValue(12);
  slider.SetValue(12);   // unchanged: nothing
  slider.SetValue(400);  // held to the maximum
  slider.StopBroadcasting();
  slider.SetValue(3);  // the player's own updates: silent
  slider.StartBroadcasting();
  slider.SetMinMax(0, 2);  // the value is held to the new range, silently
  const std::vector<std::pair<MessageT, SInt32>> want = {{561, 12}, {561, 29}};
  EXPECT_EQ(heard.messages, want);
  EXPECT_EQ(slider.GetValue(), 2);
  EXPECT_EQ(slider.GetGeometry().thumb.left, 142);
}

TEST(PlayerPane, RateMenuItemsAndRangeCaptions) {
  struct Case {
    SInt32 item;
    bool known;
    double rate;
  } cases[] = {{1, true, 0},  {2, true, 30},   {3, true, 29.97}, {4, true, 25},
               {5, true, 24}, {6, true, 12.5}, {0, false, -1},   {7, false, -1}};
  for (const Case& c : cases) {
    double rate = -1;
    EXPECT_EQ(RateOfMenuItem(c.item, 12.5, rate), c.known) << c.item;
    EXPECT_DOUBLE_EQ(rate, c.rate) << c.item;
  }
  EXPECT_EQ(RangeCaptionNumber(9999), 9999);
  EXPECT_EQ(RangeCaptionNumber(10000), 0);
  EXPECT_EQ(RangeCaptionNumber(12345), 2345);
  EXPECT_EQ(RangeCaptionNumber(0), 0);
}

}  // namespace
