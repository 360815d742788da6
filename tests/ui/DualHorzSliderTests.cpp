// The levels dialog's slider as a pane: thumbs placed at values, dragged with the button held,
// their own messages, hidden thumbs, a listener holding the thumbs in order, and its drawing.
#include <gtest/gtest.h>

#include "tests/ui/UITestSupport.h"
#include "ui/sliders/DualHorzSlider.h"

namespace {

using uitest::ScriptedMouse;

constexpr MessageT kWhite = 'out2', kBlack = 'out1', kMiddle = 'mid_';

// The input slider of the dialog: 267 pixels, so 256 pixels of travel for 0..255.
class DualHorzSliderTest : public uitest::ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    slider = new DualHorzSlider(Info(10, 20, 267, 17), 0, 0, 255);
    slider->SetThumbMessage(kWhite, 0);
    slider->SetThumbMessage(kBlack, 1);
    slider->SetThumbMessage(kMiddle, 2);
    slider->AddListener(&ear);
  }
  // A press at a local point, the mouse then at each local h (same row), then released.
  void Drag(SInt16 h, SInt16 v, std::vector<SInt16> moves) {
    const Rect frame = slider->GetFrameRect();
    std::vector<ScriptedMouse::Sample> samples;
    for (SInt16 m : moves) samples.push_back({SInt16(frame.left + m), SInt16(frame.top + v), 0});
    ScriptedMouse mouse(std::move(samples));
    SMouseDownEvent event = uitest::Down(SInt16(frame.left + h), SInt16(frame.top + v));
    slider->Click(event);
  }

  DualHorzSlider* slider = nullptr;  // the window deletes it
  uitest::Ear ear;
};

TEST_F(DualHorzSliderTest, AValuePlacesTheThumbsTipAndIsKeptUnclamped) {
  EXPECT_EQ(slider->GetThumbValue(0), 0);
  EXPECT_EQ(slider->GetThumbValue(1), 255);
  const struct {
    double value;
    SInt16 tip;  // local: the thumb's left + 5
    SInt32 integer;
  } cases[] = {
      {0, 5, 0},       {255, 261, 255}, {128, 133, 128},
      {99.6, 104, 99}, {300, 261, 300},  // at the right end, the value as given
      {-5, 5, -5},
  };
  for (const auto& c : cases) {
    ear.heard.clear();
    const SInt32 before = slider->GetThumbValue(0);
    slider->SetThumbValue(c.value, 0);
    EXPECT_EQ(slider->TipOf(0), c.tip) << c.value;
    EXPECT_EQ(slider->GetThumbValue(0), c.integer) << c.value;
    EXPECT_EQ(ear.ValuesOf(kWhite),
              before == c.integer ? std::vector<SInt32>{} : std::vector<SInt32>{c.integer})
        << c.value;
    EXPECT_EQ(slider->GetThumbValue(1), 255) << "the other thumb moved";
  }
}

TEST_F(DualHorzSliderTest, TheThumbUnderThePressFollowsTheMouseAndSendsItsOwnMessage) {
  const struct {
    const char* what;
    SInt16 pressH;
    std::vector<SInt16> moves;
    bool middleShown;
    std::vector<SInt32> white, black, middle;  // what each message carried
  } cases[] = {
      // 50 and 100 pixels of 256 right: 49.8 and 99.6.
      {"black thumb right", 5, {55, 105}, false, {}, {49, 99}, {}},
      {"white thumb left", 261, {211}, false, {205}, {}, {}},
      // Pinned at the right end: no move, no message.
      {"white thumb past the end", 261, {280, 300}, false, {}, {}, {}},
      {"off the thumbs", 130, {150}, false, {}, {}, {}},
      // Thumb 2 sits at 100 (tip 105): hidden, it is not hit; shown, it is.
      {"hidden middle thumb", 105, {125}, false, {}, {}, {}},
      {"shown middle thumb", 105, {125}, true, {}, {}, {119}},
  };
  for (const auto& c : cases) {
    slider->SetThumbValue(0, 1);
    slider->SetThumbValue(255, 0);
    slider->SetThumbValue(100, 2);
    slider->SetThumbVisible(c.middleShown, 2);
    ear.heard.clear();
    Drag(c.pressH, 12, c.moves);
    EXPECT_EQ(ear.ValuesOf(kWhite), c.white) << c.what;
    EXPECT_EQ(ear.ValuesOf(kBlack), c.black) << c.what;
    EXPECT_EQ(ear.ValuesOf(kMiddle), c.middle) << c.what;
    EXPECT_FALSE(slider->IsPressed()) << c.what;
  }
}

// The dialog's rule, written as a listener: the black thumb is not let past the white one.
class HoldsBlackBelowWhite : public LListener {
 public:
  explicit HoldsBlackBelowWhite(DualHorzSlider& s) : mSlider(s) { s.AddListener(this); }
  void ListenToMessage(MessageT message, void*) override {
    if (message == kBlack && mSlider.GetThumbValue(1) > mSlider.GetThumbValue(0))
      mSlider.SetThumbValue(mSlider.GetThumbValue(0), 1);
  }

 private:
  DualHorzSlider& mSlider;
};

TEST_F(DualHorzSliderTest, AListenerHoldsTheDraggedThumbWithoutHearingItself) {
  slider->SetThumbValue(100, 0);
  slider->SetThumbValue(0, 1);
  HoldsBlackBelowWhite hold(*slider);
  ear.heard.clear();
  Drag(5, 12, {60, 150});
  EXPECT_EQ(slider->GetThumbValue(1), 100);
  EXPECT_EQ(slider->TipOf(1), slider->TipOf(0));
  // 54.8, then 144.4 held back to 100 by the listener, which sent nothing more.
  EXPECT_EQ(ear.ValuesOf(kBlack), (std::vector<SInt32>{54, 144}));
  // From the held place the thumb goes back with the mouse at once: 40 pixels left of 100 is
  // 60 of 256, 59.8.
  slider->SetThumbValue(0, 1);
  ear.heard.clear();
  Drag(5, 12, {60, 150, 110});
  EXPECT_EQ(ear.ValuesOf(kBlack), (std::vector<SInt32>{54, 144, 59}));
  EXPECT_EQ(slider->GetThumbValue(1), 59);
  EXPECT_EQ(slider->GetThumbValue(0), 100);
}

TEST_F(DualHorzSliderTest, DrawsTheThumbsUnderTheTrackAndTheRamp) {
  slider->SetThumbValue(128, 0);
  slider->SetThumbValue(40, 1);
  const Rect frame = slider->GetFrameRect();
  auto at = [&](SInt16 h, SInt16 v) {
    return PixelAt(SInt16(frame.left + h), SInt16(frame.top + v));
  };
  slider->Draw(nullptr);
  // The tips' column, on the thumbs' lower rows, is black; the hidden middle thumb is not drawn.
  EXPECT_EQ(at(slider->TipOf(0), 14), 0x000000u);
  EXPECT_EQ(at(slider->TipOf(1), 14), 0x000000u);
  EXPECT_NE(at(slider->TipOf(2) + 20, 14), 0x000000u);
  EXPECT_EQ(at(133, 4), 0x000000u);  // the middle tick
  slider->SetRampTrack(true);
  slider->Draw(nullptr);
  EXPECT_EQ(at(5, 3), 0x000000u);    // the ramp from black at the first tip's place
  EXPECT_EQ(at(261, 3), 0xFFFFFFu);  // to white at the last
  const UInt32 middle = at(133, 3);
  EXPECT_GT(middle & 0xFF, 0x70u);
  EXPECT_LT(middle & 0xFF, 0x90u);
}

}  // namespace
