// The mode button's cycle, its silent setting and its labels, on a button made from a view
// record without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/classlib/UReanimator.h"
#include "ui/buttons/MultiModeButton.h"

namespace {

class Heard : public LListener {
 public:
  void ListenToMessage(MessageT message, void* ioParam) override {
    modes.push_back(message == 'mode' ? *static_cast<SInt32*>(ioParam) : -1);
  }
  std::vector<SInt32> modes;
};

SViewRecord Record(SInt32 minimum, SInt32 maximum, const char* labels) {
  SViewRecord r;
  r.classID = MultiModeButton::class_ID;
  r.width = 36;
  r.height = 16;
  r.flags = viewFlag_Visible | viewFlag_Enabled;
  r.minValue = minimum;
  r.maxValue = maximum;
  r.message = 'mode';
  r.text[0] = UInt8(std::strlen(labels));
  std::memcpy(r.text + 1, labels, r.text[0]);
  return r;
}

TEST(MultiModeButton, ClicksCycleBelowTheMaximumAndBroadcastEachMode) {
  struct Case {
    SInt32 minimum, maximum;
    std::vector<SInt32> clicks;  // the mode after each click, from the first mode
  } cases[] = {
      {0, 6, {1, 2, 3, 4, 5, 0, 1}},  // 6 only from the program
      {0, 2, {1, 0, 1}},
      {2, 4, {3, 2, 3}},  // wraps to 0, clamped up to the minimum
      {0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    MultiModeButton button(Record(c.minimum, c.maximum, "a;b;c"), nullptr);
    EXPECT_EQ(button.GetMode(), c.minimum);
    Heard heard;
    button.AddListener(&heard);
    for (SInt32 mode : c.clicks) {
      button.SimulateHotSpotClick(1);
      EXPECT_EQ(button.GetMode(), mode) << c.minimum << ".." << c.maximum;
    }
    EXPECT_EQ(heard.modes, c.clicks);
  }
}

TEST(MultiModeButton, SetModeClampsWithoutABroadcastAndAModeAtTheLimitTakesNoClicks) {
  MultiModeButton button(Record(0, 30, ""), nullptr);
  Heard heard;
  button.AddListener(&heard);
  button.SetMode(40);
  EXPECT_EQ(button.GetMode(), 30);
  button.SetMode(-3);
  EXPECT_EQ(button.GetMode(), 0);
  button.SetMode(MultiModeButton::kModeLimit);
  button.SimulateHotSpotClick(1);
  EXPECT_EQ(button.GetMode(), MultiModeButton::kModeLimit);
  EXPECT_TRUE(heard.modes.empty());
  // Below the limit the cycle closes at the limit, not at the maximum.
  button.SetMode(MultiModeButton::kModeLimit - 1);
  button.SimulateHotSpotClick(1);
  EXPECT_EQ(button.GetMode(), 0);
}

TEST(MultiModeButton, LabelsComeFromTheTextOneAMode) {
  MultiModeButton button(Record(0, 3, "RGB;;Blue"), nullptr);
  EXPECT_EQ(button.GetLabel(0), "RGB");
  EXPECT_EQ(button.GetLabel(1), "");
  EXPECT_EQ(button.GetLabel(2), "Blue");
  EXPECT_EQ(button.GetLabel(3), "") << "past the labels";
  EXPECT_EQ(button.GetLabel(-1), "");
}

}  // namespace
