// The picture sliders as panes: values and thumb places both ways, clicks on the track and the
// thumb with their messages, the drawn track of the dialogs' slider, and the value views that keep
// a slider and a field in step.
#include <gtest/gtest.h>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Cursors.h"
#include "tests/ui/UITestSupport.h"
#include "ui/sliders/DualHorzSlider.h"
#include "ui/sliders/HorzSlider.h"
#include "ui/sliders/SliderValueView.h"
#include "ui/text/EditFields.h"

namespace {

using uitest::PStr;
using uitest::ScriptedMouse;

constexpr MessageT kLive = 'sld1', kRelease = 'rels';

// The colour palette's slider: 104 pixels less the 11-pixel pointer, 93 of travel.
class HorzSliderTest : public uitest::ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    slider = new CXHorzSlider(Info(10, 20, 104, 16, 'sld1'), kLive, 0, 255);
    slider->SetReleaseMessage(kRelease);
    slider->AddListener(&ear);
  }
  // A press at a local h, the mouse then at each local h, then released.
  void Drag(SInt16 h, std::vector<SInt16> moves, SInt16 v = 12) {
    const Rect frame = slider->GetFrameRect();
    std::vector<ScriptedMouse::Sample> samples;
    for (SInt16 m : moves) samples.push_back({SInt16(frame.left + m), SInt16(frame.top + v), 0});
    ScriptedMouse mouse(std::move(samples));
    SMouseDownEvent event = uitest::Down(SInt16(frame.left + h), SInt16(frame.top + v));
    slider->Click(event);
  }
  SInt16 Left() const { return slider->GetGeometry().thumb.left; }

  CXHorzSlider* slider = nullptr;  // the window deletes it
  uitest::Ear ear;
};

TEST_F(HorzSliderTest, ValuesPlaceTheThumbAndSetValueBroadcastsOnlyAChange) {
  const struct {
    SInt32 minimum, maximum, value;
    SInt16 left;    // trunc((v - min) / (max - min) x 93)
    SInt32 stored;  // clamped into the range
  } cases[] = {
      {0, 255, 255, 93, 255},
      {0, 255, 128, 46, 128},
      {0, 255, 300, 93, 255},
      {0, 255, -4, 0, 0},
      {-100, 100, -100, 0, -100},
      {-100, 100, 1, 46, 1},
      {-100, 100, 100, 93, 100},
      {-50, -10, -30, 46, -30},
      {5, 5, 5, 0, 5},  // an empty range: the thumb at the track's left, nothing divided by 0
  };
  for (const auto& c : cases) {
    slider->SetValueRange(-1000, 1000);
    slider->SetValue(-999);
    slider->SetValueRange(c.minimum, c.maximum);
    ear.heard.clear();
    slider->SetValue(c.value);
    EXPECT_EQ(slider->GetValue(), c.stored) << c.value;
    EXPECT_EQ(Left(), c.left) << c.minimum << ".." << c.maximum << " at " << c.value;
    EXPECT_EQ(ear.ValuesOf(kRelease), std::vector<SInt32>{c.stored}) << c.value;
    EXPECT_EQ(ear.Count(kLive), 0u) << "never the live message from SetValue";
    ear.heard.clear();
    slider->SetValue(c.stored);
    EXPECT_TRUE(ear.heard.empty()) << "the same value again: " << c.value;
  }
}

TEST_F(HorzSliderTest, ARangeKeepsTheValueAndStepsStayInside) {
  slider->SetValue(200);
  slider->SetValueRange(0, 100);
  EXPECT_EQ(slider->GetValue(), 200) << "the range alone leaves the value";
  EXPECT_EQ(Left(), 93) << "shown at the end it is held to";
  slider->SetValue(100);
  ear.heard.clear();
  slider->IncrementValue();
  EXPECT_EQ(slider->GetValue(), 100);
  slider->DecrementValue();
  EXPECT_EQ(slider->GetValue(), 99);
  EXPECT_EQ(ear.ValuesOf(kRelease), std::vector<SInt32>{99});
}

TEST_F(HorzSliderTest, AClickOnTheTrackCentresTheThumbThenDrags) {
  // Value 0: the thumb spans 0..10. A press at 60 centres it (left 55: 55 / 93 x 255 = 150),
  // the drag follows the relative motion, past the right end it pins at 255.
  Drag(60, {70, 400, 380});
  EXPECT_EQ(slider->GetValue(), 255);
  EXPECT_FALSE(slider->IsPressed());
  EXPECT_EQ(ear.ValuesOf(kLive), (std::vector<SInt32>{150, 178, 255}));
  EXPECT_EQ(ear.ValuesOf(kRelease), (std::vector<SInt32>{255, 255}))
      << "once when the drag ends, once when the click does";

  // Back left from the pinned end: it waits until the mouse is over the thumb's middle.
  ear.heard.clear();
  Drag(97, {120, 99, 97, 90});
  EXPECT_EQ(ear.ValuesOf(kLive), (std::vector<SInt32>{249, 230}));  // left 91, then 84
  EXPECT_EQ(Left(), 84);

  // Without the track jump a press off the thumb moves nothing: the release message only.
  SSliderInfo fixed;
  fixed.minimum = 0;
  fixed.maximum = 255;
  fixed.liveMessage = kLive;
  fixed.noTrackJump = true;
  auto* still = new CXHorzSlider(Info(10, 60, 104, 16), fixed);
  still->FinishCreate();
  still->AddListener(&ear);
  ear.heard.clear();
  const Rect frame = still->GetFrameRect();
  {
    ScriptedMouse mouse({{SInt16(frame.left + 80), SInt16(frame.top + 12), 0}});
    SMouseDownEvent event = uitest::Down(SInt16(frame.left + 60), SInt16(frame.top + 12));
    still->Click(event);
  }
  EXPECT_EQ(still->GetValue(), 0);
  ASSERT_EQ(ear.heard.size(), 1u);
  EXPECT_EQ(ear.heard[0].message, 0u) << "a release message of 0 still goes out";
}

// A slider that does not keep the cursor takes it off the screen for the drag and puts it back
// after; one that keeps it leaves it alone.
TEST_F(HorzSliderTest, TheCursorIsHiddenWhileTheThumbIsDraggedUnlessTheSliderKeepsIt) {
  struct Recording : CursorBackend {
    void ShowImage(SInt16, const CursorImage&) override {}
    void ShowStandard(SInt16) override {}
    void ShowVisible(bool visible) override { shown.push_back(visible); }
    std::vector<bool> shown;
  } backend;
  SetCursorBackend(&backend);
  struct Watch : LListener {
    void ListenToMessage(MessageT message, void*) override {
      if (message == kLive) visibleWhileLive.push_back(IsCursorVisible());
    }
    std::vector<bool> visibleWhileLive;
  } watch;
  for (const bool keeps : {false, true}) {
    SCOPED_TRACE(keeps ? "keeps the cursor" : "hides the cursor");
    SSliderInfo info;
    info.minimum = 0;
    info.maximum = 255;
    info.liveMessage = kLive;
    info.showCursor = keeps;
    auto* hiding = new CXHorzSlider(Info(10, 60, 104, 16), info);
    hiding->FinishCreate();
    hiding->AddListener(&watch);
    backend.shown.clear();
    watch.visibleWhileLive.clear();
    const Rect frame = hiding->GetFrameRect();
    {
      ScriptedMouse mouse({{SInt16(frame.left + 20), SInt16(frame.top + 12), 0},
                           {SInt16(frame.left + 40), SInt16(frame.top + 12), 0}});
      SMouseDownEvent event = uitest::Down(SInt16(frame.left + 5), SInt16(frame.top + 12));
      hiding->Click(event);
    }
    ASSERT_FALSE(watch.visibleWhileLive.empty());
    EXPECT_EQ(watch.visibleWhileLive, std::vector<bool>(watch.visibleWhileLive.size(), keeps));
    EXPECT_EQ(backend.shown, keeps ? std::vector<bool>{} : (std::vector<bool>{false, true}));
    EXPECT_TRUE(IsCursorVisible());
  }
  SetCursorBackend(nullptr);
}

TEST_F(HorzSliderTest, TheTrackIsABaselineWithTicksUntilAStripIsDrawn) {
  const Rect frame = slider->GetFrameRect();
  auto at = [&](SInt16 h, SInt16 v) {
    return PixelAt(SInt16(frame.left + h), SInt16(frame.top + v));
  };
  slider->SetValue(255);  // the thumb out of the ticks' way
  slider->Draw(nullptr);
  const UInt32 face = at(2, 2);
  EXPECT_EQ(at(5, 8), 0x000000u) << "the baseline from the thumb's middle at one end";
  EXPECT_EQ(at(98, 8), 0x000000u) << "to its middle at the other";
  EXPECT_EQ(at(4, 8), face);
  EXPECT_EQ(at(52, 5), 0x000000u) << "one short middle tick";
  EXPECT_EQ(at(52, 4), face);
  EXPECT_EQ(at(5, 4), face) << "no end ticks";
  EXPECT_EQ(at(98, 9), 0x000000u) << "the pointer's tip under the baseline";

  slider->SetTickStyle(1);
  slider->Draw(nullptr);
  for (SInt16 h : {5, 52, 98}) EXPECT_EQ(at(h, 2), 0x000000u) << "a tall tick at " << h;

  // A strip picture: red over the strip, the baseline and ticks gone.
  const Rect strip = slider->RampRect();
  PicHandle red = OpenPicture(&strip);
  const RGBColor r{65535, 0, 0};
  RGBForeColor(&r);
  PaintRect(&strip);
  ClosePicture();
  slider->DrawTrackPicture(red);
  KillPicture(red);
  slider->Draw(nullptr);
  EXPECT_EQ(at(20, 3), 0xFF0000u);
  EXPECT_NE(at(5, 8), 0x000000u) << "the baseline is gone";

  // Hidden, it draws nothing even when asked.
  slider->Hide();
  const RGBColor blue{0, 0, 65535};
  RGBForeColor(&blue);
  PaintRect(&frame);
  slider->Draw(nullptr);
  EXPECT_EQ(at(20, 3), 0x0000FFu);
}

TEST_F(HorzSliderTest, TheValueViewKeepsSliderAndFieldInStepThroughTheScale) {
  auto* view = new SliderValueView(Info(0, 100, 200, 30, 'svw1'));
  auto* field = new LControl(Info(120, 100, 40, 16, 'edt1'), 'edt1', 0, -1000, 1000);
  EXPECT_THROW(view->ListenToMessage(kLive, nullptr), LException) << "no slider or field yet";
  view->SetSlider(slider);
  view->SetEditField(field);
  view->SetRange(0, 200);
  view->SetScale(0.5f);
  slider->AddListener(view);
  field->AddListener(view);
  field->AddListener(&ear);

  // Dragged to 150 (left 55), the field shows 75 without broadcasting it.
  Drag(60, {});
  EXPECT_EQ(slider->GetValue(), 150);
  EXPECT_EQ(field->GetValue(), 75);
  EXPECT_EQ(ear.Count('edt1'), 0u);

  const struct {
    SInt32 typed, slider, shown;
  } typed[] = {
      {4, 8, 4},  // 4 / 0.5 + 0.5 = 8.5, truncated
      {7, 14, 7},
      {150, 200, 100},  // past the range: the bound, shown in the field's unit
      {-3, 0, 0},
  };
  for (const auto& c : typed) {
    ear.heard.clear();
    field->SetValue(c.typed);
    EXPECT_EQ(slider->GetValue(), c.slider) << c.typed;
    EXPECT_EQ(field->GetValue(), c.shown) << c.typed;
    EXPECT_EQ(ear.Count(kLive) + ear.Count(kRelease), 0u) << "the slider says nothing: " << c.typed;
  }

  // A scale of 1.0 adds no half: 7 shows 7.
  view->SetScale(1.0f);
  SInt32 seven = 7;
  view->ListenToMessage(kLive, &seven);
  EXPECT_EQ(field->GetValue(), 7);
  view->Reset();
  EXPECT_EQ(view->GetSlider(), nullptr);
  EXPECT_THROW(view->ListenToMessage(kLive, &seven), LException);
}

TEST_F(HorzSliderTest, TheGammaViewShowsPowersOfTenAndTakesTypedGammas) {
  slider->SetValueRange(0, 200);
  auto* view = new CGammaSliderValueView(Info(0, 100, 200, 30, 'gsvv'));
  auto* field = new CFloatEditField(
      SEditFieldArgs{Info(120, 100, 60, 16, 'edt2'), window, PStr("1.0"), 7}, PStr(""));
  SInt32 v = 100;
  view->ListenToMessage(kLive, &v);  // ignored: nothing set yet
  view->SetSlider(slider);
  view->SetFloatEditField(field);
  view->SetRange(0, 200);
  view->SetScale(0.01f);
  view->SetOffset(-100.0f);
  auto shown = [&] {
    float f = 0;
    field->GetFloatValue(f);
    return f;
  };
  for (const auto& [value, gamma] : {std::pair{0, 0.1f}, {100, 1.0f}, {200, 10.0f}}) {
    v = value;
    view->ListenToMessage(kLive, &v);
    EXPECT_NEAR(shown(), gamma, 0.0005f) << value;
  }
  const struct {
    const char* typed;
    SInt32 slider;
    float shown;
  } typed[] = {
      {"2.0", 130, 2.0f},   // log10 2 / 0.01 + 100 = 130.1
      {"0", 0, 0.0f},       // the minimum, the field as typed
      {"-3", 0, 0.1f},      // no logarithm: below the range, the minimum's gamma shown
      {"500", 200, 10.0f},  // past the range
  };
  for (const auto& c : typed) {
    field->SetDescriptor(PStr(c.typed));
    view->ListenToMessage('edt2', nullptr);
    EXPECT_EQ(slider->GetValue(), c.slider) << c.typed;
    EXPECT_NEAR(shown(), c.shown, 0.0005f) << c.typed;
  }
}

TEST_F(HorzSliderTest, TheThumbViewCouplesOneThumbOfADualSlider) {
  auto* dual = new DualHorzSlider(Info(0, 100, 267, 17), 0, 0, 255);
  dual->SetThumbMessage('out1', 1);
  dual->AddListener(&ear);
  auto* view = new CSliderValueViewN(Info(0, 130, 200, 30, 'svwN'));
  auto* field = new LControl(Info(120, 130, 40, 16, 'edt4'), 'edt4', 0, -1000, 1000);
  EXPECT_THROW(view->ListenToMessage('out1', nullptr), LException) << "nothing set yet";
  view->SetSlider(dual, 'out1', 1);
  view->SetEditField(field);
  view->SetRange(0, 255);
  dual->AddListener(view);
  field->AddListener(view);

  dual->SetThumbValue(40, 1);  // the thumb's message shows in the field
  EXPECT_EQ(field->GetValue(), 40);
  const struct {
    SInt32 typed, thumb, shown;
  } typed[] = {{200, 200, 200}, {300, 255, 255}, {-7, 0, 0}};
  for (const auto& c : typed) {
    ear.heard.clear();
    field->SetValue(c.typed);
    EXPECT_EQ(dual->GetThumbValue(1), c.thumb) << c.typed;
    EXPECT_EQ(field->GetValue(), c.shown) << c.typed;
    EXPECT_EQ(ear.ValuesOf('out1'), std::vector<SInt32>{c.thumb})
        << "the slider tells of the typed value once: " << c.typed;
  }
  EXPECT_EQ(dual->GetThumbValue(0), 0) << "the other thumb stays";
  view->Reset();
  EXPECT_THROW(view->ListenToMessage('out1', nullptr), LException);
}

}  // namespace
