// The sliders of Brightness/Contrast, Hue/Saturation and Color Balance - RGB over the headless
// backend, with the program's own layouts: where a dragged thumb puts each value, the field and the
// slider following each other, and the preview following the values and the Preview box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/AppViewClasses.h"
#include "app/filmimage/AdjustmentSliders.h"
#include "app/shell/SmallDialogs.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UWindowLayers.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/ui/UITestSupport.h"
#include "ui/sliders/HorzSlider.h"
#include "ui/text/EditFields.h"

namespace {

class TopCommander : public LCommander {
 public:
  TopCommander() : LCommander(nullptr) {}
};

struct Dialog {
  const char* name;
  ResID view;
  const AdjustmentSlider* rows;
  size_t count;
  MessageT previewMessage;  // 0: no Preview box, the preview always on
};

const Dialog kBrightnessContrast{"Brightness/Contrast", 6003, kBrightnessContrastSliders, 2,
                                 kBrightnessContrastPreviewMessage};
const Dialog kHueSaturation{"Hue/Saturation", 5044, kHueSaturationSliders, 2, 0};
const Dialog kColorBalance{"Color Balance - RGB", 21008, kColorBalanceSliders, 3,
                           kColorBalancePreviewMessage};

std::string Text(const LPane& pane) {
  Str255 text;
  pane.GetDescriptor(text);
  return uitest::Text(text);
}

class AdjustmentSliderTest : public AppResourceTest {
 protected:
  void SetUp() override {
    SetDefaultViewBackend(&backend);
    RegisterAppViewClasses();
    UWindowLayers::SetInBackground(false);
    StDialogHandler::ClearQueuedMessages();
    LCommander::SwitchTarget(&top);
  }
  void TearDown() override {
    controls.reset();
    handler.reset();
    LCommander::SwitchTarget(nullptr);
    SetDefaultViewBackend(nullptr);
  }

  void Open(const Dialog& d) {
    controls.reset();
    handler = std::make_unique<StDialogHandler>(d.view, &top);
    shown.clear();
    restored = 0;
    controls = std::make_unique<AdjustmentSliders>(
        *handler->GetDialog(), d.rows, d.count, d.previewMessage != 0 ? kAdjustmentPreviewBox : 0,
        d.previewMessage, d.previewMessage != 0,
        AdjustmentSliders::Preview{[this](const std::vector<SInt32>& v) { shown.push_back(v); },
                                   [this] { ++restored; }});
  }
  LDialogBox& Box() { return *handler->GetDialog(); }
  template <typename Pane>
  Pane& Find(PaneIDT id) {
    auto* pane = dynamic_cast<Pane*>(Box().FindPaneByID(id));
    if (pane == nullptr) ADD_FAILURE() << "pane " << id << " missing";
    return *pane;
  }

  // A press on the thumb's tip, the mouse then moved `dh` pixels across in four steps and let go.
  void DragThumb(PaneIDT id, SInt16 dh) {
    auto& slider = Find<CXHorzSlider>(id);
    const Rect frame = slider.GetFrameRect();
    const Rect& thumb = slider.GetGeometry().thumb;
    const SInt16 tip = SInt16(frame.left + (thumb.left + thumb.right) / 2);
    const SInt16 v = SInt16(frame.top + (thumb.top + thumb.bottom) / 2);
    std::vector<uitest::ScriptedMouse::Sample> moves;
    for (int i = 1; i <= 4; ++i) moves.push_back({SInt16(tip + dh * i / 4), v, 0});
    uitest::ScriptedMouse mouse(std::move(moves));
    SMouseDownEvent press = uitest::Down(tip, v);
    slider.Click(press);
  }
  // The field takes the keyboard, its text is cleared and the keys typed. A Windows edit control
  // tells of each change once it is made (EN_UPDATE); the headless one does not, so this does.
  void Type(PaneIDT id, const std::string& keys) {
    auto& field = Find<LimitLEditField>(id);
    LCommander::SwitchTarget(&field);
    static const UInt8 kEmpty[1] = {0};
    field.SetDescriptor(kEmpty);
    for (char c : keys) {
      EventRecord event{};
      event.what = 3;
      event.message = UInt8(c);
      LCommander::DispatchKeyPress(event);
      field.UserChangedText();
    }
  }
  void ClickBox() { Find<LControl>(kAdjustmentPreviewBox).SimulateHotSpotClick(1); }

  HeadlessViewBackend backend;
  TopCommander top;
  std::unique_ptr<StDialogHandler> handler;
  std::unique_ptr<AdjustmentSliders> controls;
  std::vector<std::vector<SInt32>> shown;
  int restored = 0;
};

// Each dialog opens on its start values with its captions, the sliders and fields held
// to the row's range (in place of the layout's), the Preview box off and nothing previewed.
TEST_F(AdjustmentSliderTest, EachDialogOpensAtItsStartsWithItsRangesAndCaptions) {
  const struct {
    const Dialog* dialog;
    std::vector<std::string> captions;
  } cases[] = {
      {&kBrightnessContrast, {"Brightness:", "Contrast:"}},
      {&kHueSaturation, {"Saturation:", "Hue:"}},
      {&kColorBalance, {"R:", "G:", "B:"}},
  };
  for (const auto& c : cases) {
    const Dialog& d = *c.dialog;
    SCOPED_TRACE(d.name);
    Open(d);
    for (size_t i = 0; i < d.count; ++i) {
      const AdjustmentSlider& row = d.rows[i];
      auto& slider = Find<CXHorzSlider>(row.slider);
      auto& field = Find<LimitLEditField>(row.field);
      EXPECT_EQ(slider.GetMinValue(), row.minimum);
      EXPECT_EQ(slider.GetMaxValue(), row.maximum);
      EXPECT_EQ(slider.GetValue(), row.start);
      EXPECT_EQ(slider.GetLiveMessage(), row.message);
      EXPECT_EQ(field.GetMin(), row.minimum);
      EXPECT_EQ(field.GetMax(), row.maximum);
      EXPECT_EQ(Text(field), std::to_string(row.start));
      EXPECT_EQ(controls->Values()[i], row.start);
      const bool grey = d.previewMessage != 0;
      EXPECT_EQ(slider.GetBackColor().red == kAdjustmentSliderGrey, grey) << "row " << i;
      const PaneIDT caption = 'cap1' + PaneIDT(i);
      EXPECT_EQ(Text(Find<LPane>(caption)), c.captions[i]);
    }
    if (d.previewMessage != 0) {
      EXPECT_EQ(Find<LControl>(kAdjustmentPreviewBox).GetValue(), 0);
      EXPECT_EQ(Text(Find<LPane>(kAdjustmentPreviewBox)), "Preview");
    }
    EXPECT_EQ(controls->IsPreviewOn(), d.previewMessage == 0);
    EXPECT_TRUE(shown.empty()) << "previewed before anything changed";
  }
}

// A thumb dragged across: its left edge moves as the mouse does, from where its start value puts
// it (trunc((start - min) / (max - min) x travel), travel = width - 11), and the value is
// trunc(left / travel x (max - min) + min), held at the ends. The field shows it as it goes.
TEST_F(AdjustmentSliderTest, ADraggedThumbGivesItsPlacesValueAndTheFieldFollows) {
  const struct {
    const Dialog* dialog;
    size_t row;
    SInt16 dh;
    SInt32 value;
  } cases[] = {
      // 241 wide, 230 of travel, from 115.
      {&kBrightnessContrast, 0, 20, 44},     // 135 / 230 x 510 - 255 = 44.3
      {&kBrightnessContrast, 0, -50, -110},  // 65 / 230 x 510 - 255 = -110.9
      {&kBrightnessContrast, 0, 300, 255},
      {&kBrightnessContrast, 0, -300, -255},
      {&kBrightnessContrast, 1, 23, 25},    // 138 / 230 x 256 - 128 = 25.6
      {&kBrightnessContrast, 1, -23, -25},  // 92 / 230 x 256 - 128 = -25.6
      {&kHueSaturation, 0, -40, 65},        // 75 / 230 x 200 = 65.2
      {&kHueSaturation, 0, 200, 200},
      {&kHueSaturation, 1, 30, 46},    // 145 / 230 x 360 - 180 = 46.96
      {&kHueSaturation, 1, -30, -46},  // 85 / 230 x 360 - 180 = -46.96
      {&kHueSaturation, 1, -200, -180},
      // 200 wide, 189 of travel, from 94.
      {&kColorBalance, 0, 20, 26},    // 114 / 189 x 256 - 128 = 26.4
      {&kColorBalance, 1, -30, -41},  // 64 / 189 x 256 - 128 = -41.3
      {&kColorBalance, 2, 100, 128},
  };
  for (const auto& c : cases) {
    const Dialog& d = *c.dialog;
    SCOPED_TRACE(std::string(d.name) + " row " + std::to_string(c.row) + " by " +
                 std::to_string(c.dh));
    Open(d);
    const AdjustmentSlider& row = d.rows[c.row];
    DragThumb(row.slider, c.dh);
    EXPECT_EQ(Find<CXHorzSlider>(row.slider).GetValue(), c.value);
    EXPECT_EQ(controls->Values()[c.row], c.value);
    EXPECT_EQ(Text(Find<LimitLEditField>(row.field)), std::to_string(c.value));
    for (size_t i = 0; i < d.count; ++i) {
      if (i == c.row) continue;
      EXPECT_EQ(controls->Values()[i], d.rows[i].start) << "row " << i;
    }
  }
}

// A number typed moves the slider, held to the range; the field shows the bound it was held to.
TEST_F(AdjustmentSliderTest, ATypedNumberMovesTheSliderWithinItsRange) {
  const struct {
    const Dialog* dialog;
    size_t row;
    const char* keys;
    SInt32 value;
    const char* shown;
  } cases[] = {
      {&kBrightnessContrast, 0, "-40", -40, "-40"}, {&kBrightnessContrast, 1, "300", 128, "128"},
      {&kHueSaturation, 0, "50", 50, "50"},         {&kHueSaturation, 1, "-90", -90, "-90"},
      {&kColorBalance, 2, "300", 128, "128"},       {&kColorBalance, 1, "-999", -128, "-128"},
  };
  for (const auto& c : cases) {
    const Dialog& d = *c.dialog;
    SCOPED_TRACE(std::string(d.name) + " " + c.keys);
    Open(d);
    const AdjustmentSlider& row = d.rows[c.row];
    Type(row.field, c.keys);
    EXPECT_EQ(Find<CXHorzSlider>(row.slider).GetValue(), c.value);
    EXPECT_EQ(controls->Values()[c.row], c.value);
    EXPECT_EQ(Text(Find<LimitLEditField>(row.field)), c.shown);
  }
}

// Without a box every change previews at once, from the start values on.
TEST_F(AdjustmentSliderTest, HueSaturationPreviewsEveryChange) {
  Open(kHueSaturation);
  Type('edt2', "-90");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), (std::vector<SInt32>{100, -90}));
  const size_t typed = shown.size();
  DragThumb(3, -40);
  EXPECT_EQ(shown.back(), (std::vector<SInt32>{65, -90}));
  EXPECT_GT(shown.size(), typed);
  EXPECT_EQ(restored, 0);
}

// With the box off the values change and nothing is previewed; on, the current values show at
// once and every change after; off again, the unchanged frame comes back and changes stay unshown.
TEST_F(AdjustmentSliderTest, ThePreviewBoxSwitchesThePreview) {
  for (const Dialog* d : {&kBrightnessContrast, &kColorBalance}) {
    SCOPED_TRACE(d->name);
    Open(*d);
    DragThumb(d->rows[0].slider, 20);
    Type(d->rows[1].field, "-30");
    EXPECT_TRUE(shown.empty()) << "previewed with the box off";
    std::vector<SInt32> now = controls->Values();
    EXPECT_EQ(now[1], -30);

    ClickBox();
    EXPECT_TRUE(controls->IsPreviewOn());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], now);
    Type(d->rows[1].field, "12");
    now[1] = 12;
    EXPECT_EQ(shown.back(), now);
    const size_t before = shown.size();
    // The field telling of the same value again (as it does when it loses the keys): no preview.
    Find<LimitLEditField>(d->rows[1].field).UserChangedText();
    EXPECT_EQ(shown.size(), before);

    ClickBox();
    EXPECT_FALSE(controls->IsPreviewOn());
    EXPECT_EQ(restored, 1);
    DragThumb(d->rows[0].slider, -20);
    EXPECT_EQ(shown.size(), before) << "previewed with the box off again";
    EXPECT_EQ(controls->Values()[1], 12);
  }
}

// A layout whose pane is missing or of another class: LException -1, naming the pane.
TEST_F(AdjustmentSliderTest, APaneMissingOrOfAnotherClassThrowsMinusOne) {
  handler = std::make_unique<StDialogHandler>(6003, &top);
  // Hue/Saturation's sliders are panes 3 and 4: in this layout 3 is the Preview box.
  for (const Dialog* d : {&kHueSaturation, &kColorBalance}) {
    try {
      AdjustmentSliders wrong(*handler->GetDialog(), d->rows, d->count, 0, 0, false, {});
      ADD_FAILURE() << d->name << ": no exception";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), -1) << d->name;
      EXPECT_NE(std::string(e.what()).find("pane"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
