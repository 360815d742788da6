/*
 * Builds the controls that a view hierarchy names. Each class id is tied to a creator that takes
 * one view record with its context and returns a new pane. The creators differ in how they spread
 * the record's general fields (text, message, value, the extras) over a constructor's arguments.
 * Two templates serve classes whose constructors have the same shape; the others have a function
 * of their own. RegisterControlClasses must run before a hierarchy using these ids is read, since
 * the ids are the only link to the creators.
 */
#include "ui/UIClasses.h"

#include <cstring>

#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "ui/buttons/BevelButton.h"
#include "ui/buttons/DirectActionPopup.h"
#include "ui/buttons/MultiModeButton.h"
#include "ui/buttons/PatternButton.h"
#include "ui/buttons/PictureButtons.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/curves/CurveView3.h"
#include "ui/text/AnimationTimeView.h"
#include "ui/text/Captions.h"
#include "ui/text/EditFields.h"
#include "ui/text/FrameRateView.h"
#include "ui/text/OptionTitleView.h"
#include "ui/text/RubText.h"

namespace {

// For classes that read the record themselves: T needs a constructor taking the record and the
// superview. The commander in the context is not passed on, so a control that needs it has to have
// its own creator.
template <class T>
LPane* MakeFromRecord(const SViewRecord& r, const SViewContext& c) {
  return new T(r, c.superView);
}

// For captions, whose constructor takes the pane's placement and the text and sees nothing else of
// the record.
template <class T>
LPane* MakeCaptionOf(const SViewRecord& r, const SViewContext& c) {
  return new T(r.PaneInfo(c.superView), r.text);
}

// The edit fields also get the superCommander, which links them into the chain of command that
// keys and the target travel through.
LPane* MakeBroadcastField(const SViewRecord& r, const SViewContext& c) {
  return new BroadcastEditField(SEditFieldArgs::FromRecord(r, c.superView, c.superCommander));
}

// The record's minValue and maxValue become the field's limits, in that order.
LPane* MakeLimitField(const SViewRecord& r, const SViewContext& c) {
  return new LimitLEditField(SEditFieldArgs::FromRecord(r, c.superView, c.superCommander),
                             r.minValue, r.maxValue);
}

LPane* MakeValidatedField(const SViewRecord& r, const SViewContext& c) {
  return new ValidatedEditField(SEditFieldArgs::FromRecord(r, c.superView, c.superCommander));
}

// The format text follows the initial text, after a '|'.
LPane* MakeTextField(const SViewRecord& r, const SViewContext& c) {
  return new CEditText(SEditFieldArgs::FromRecord(r, c.superView, c.superCommander));
}

// Splits the record's text at the first '|' into the initial text and the format. "10|0.0" gives
// "10" and "0.0"; without a '|' the whole text is the initial text and the format stays empty. A
// further '|' belongs to the format.
LPane* MakeFloatField(const SViewRecord& r, const SViewContext& c) {
  // Pascal strings: byte 0 is the length. Both start at 0 and ++text[0] grows the length and gives
  // the next index in one step, so neither can outgrow the source's 255 characters.
  Str255 text = {0}, format = {0};
  int at = 1;
  for (; at <= r.text[0] && r.text[at] != '|'; ++at) text[++text[0]] = r.text[at];
  // The ++at steps over the '|'. When there was none, at is already past the end and the loop does
  // not run.
  for (++at; at <= r.text[0]; ++at) format[++format[0]] = r.text[at];
  // The record is const and FromRecord takes its text from a record, so a copy carries the
  // shortened text. The length byte is copied along, hence the + 1; old characters behind it no
  // longer count.
  SViewRecord record = r;
  std::memcpy(record.text, text, size_t(text[0]) + 1);
  return new CFloatEditField(SEditFieldArgs::FromRecord(record, c.superView, c.superCommander),
                             format);
}

LPane* MakeFrameRateView(const SViewRecord& r, const SViewContext& c) {
  return new CFrameRateView(r.PaneInfo(c.superView));
}

// A 0 in value, extra1 or extra2 means that the icon is absent and becomes kNoIcon, so icon id 0
// cannot be asked for. Other values are narrowed to 16 bits.
LPane* MakeToggle(const SViewRecord& r, const SViewContext& c) {
  auto* toggle = new CColorIconToggleButton(
      r.PaneInfo(c.superView), r.message, r.value != 0 ? SInt16(r.value) : kNoIcon,
      r.extra1 != 0 ? SInt16(r.extra1) : kNoIcon, r.extra2 != 0 ? SInt16(r.extra2) : kNoIcon);
  return toggle;
}

LPane* MakeToolGroup(const SViewRecord& r, const SViewContext& c) {
  return new CToolGroupView(r.PaneInfo(c.superView));
}

LPane* MakeTimeStrip(const SViewRecord& r, const SViewContext& c) {
  return new AnimationTimeView(r.PaneInfo(c.superView));
}

// The constructor takes no text, so the title is set in a second step before the button is handed
// back.
LPane* MakeBevelButton(const SViewRecord& r, const SViewContext& c) {
  auto* button = new CBevelButton(r.PaneInfo(c.superView), r.message, r.value);
  button->SetTitle(r.text);
  return button;
}

// Starts with kNoIcon for both icons; the record's value and extras are not used.
LPane* MakeIconPopup(const SViewRecord& r, const SViewContext& c) {
  return new CColorIconPopupButton(r.PaneInfo(c.superView), r.message, kNoIcon, kNoIcon);
}

// Text, extra1 and value all go to the constructor, extra1 narrowed to 16 bits and value at full
// width.
LPane* MakePicturePopup(const SViewRecord& r, const SViewContext& c) {
  return new CPicturePopupButton(r.PaneInfo(c.superView), r.message, r.text, SInt16(r.extra1),
                                 r.value);
}

// Passes the value on as it is: a 0 is not turned into kNoIcon here, as it is for the toggle.
LPane* MakeIconPane(const SViewRecord& r, const SViewContext& c) {
  return new CColorIconPane(r.PaneInfo(c.superView), SInt16(r.value));
}

LPane* MakePicture(const SViewRecord& r, const SViewContext& c) {
  return new LPicture(r.PaneInfo(c.superView), SInt16(r.value));
}

LPane* MakeSeparator(const SViewRecord& r, const SViewContext& c) {
  return new LSeparatorLine(r.PaneInfo(c.superView));
}

}  // namespace

// A new control needs one line here, with a template creator if its constructor fits one of the
// two shapes. The direct action popup, the multi-mode button and the curve views are registered by
// functions of their own, so they have no creator above.
void RegisterControlClasses() {
  RegisterDirectActionPopupClass();
  URegistrar::RegisterPaneClass(RubText::class_ID, MakeFromRecord<RubText>);
  URegistrar::RegisterPaneClass(PatternButton::class_ID, MakeFromRecord<PatternButton>);
  URegistrar::RegisterPaneClass(PointRubText::class_ID, MakeFromRecord<PointRubText>);
  URegistrar::RegisterPaneClass(OptionTitleView::class_ID, MakeFromRecord<OptionTitleView>);
  URegistrar::RegisterPaneClass(ClickCaption::class_ID, MakeCaptionOf<ClickCaption>);
  URegistrar::RegisterPaneClass(FastCaption::class_ID, MakeCaptionOf<FastCaption>);
  URegistrar::RegisterPaneClass(MovingCaption::class_ID, MakeCaptionOf<MovingCaption>);
  URegistrar::RegisterPaneClass(BroadcastEditField::class_ID, MakeBroadcastField);
  URegistrar::RegisterPaneClass(LimitLEditField::class_ID, MakeLimitField);
  URegistrar::RegisterPaneClass(ValidatedEditField::class_ID, MakeValidatedField);
  URegistrar::RegisterPaneClass(CFloatEditField::class_ID, MakeFloatField);
  URegistrar::RegisterPaneClass(CEditText::class_ID, MakeTextField);
  URegistrar::RegisterPaneClass(CFrameRateView::class_ID, MakeFrameRateView);
  URegistrar::RegisterPaneClass(CColorIconButton::class_ID, MakeFromRecord<CColorIconButton>);
  URegistrar::RegisterPaneClass(CColorIconToggleButton::class_ID, MakeToggle);
  URegistrar::RegisterPaneClass(CColorIconPane::class_ID, MakeIconPane);
  URegistrar::RegisterPaneClass(LPicture::class_ID, MakePicture);
  URegistrar::RegisterPaneClass(LSeparatorLine::class_ID, MakeSeparator);
  URegistrar::RegisterPaneClass(CColorIconPopupButton::class_ID, MakeIconPopup);
  URegistrar::RegisterPaneClass(CPicturePopupButton::class_ID, MakePicturePopup);
  URegistrar::RegisterPaneClass(CButton::class_ID, MakeFromRecord<CButton>);
  URegistrar::RegisterPaneClass(TGroupButton::class_ID, MakeFromRecord<TGroupButton>);
  URegistrar::RegisterPaneClass(CToolGroupView::class_ID, MakeToolGroup);
  URegistrar::RegisterPaneClass(AnimationTimeView::class_ID, MakeTimeStrip);
  URegistrar::RegisterPaneClass(CBevelButton::class_ID, MakeBevelButton);
  RegisterMultiModeButton();
  RegisterCurveViewClasses();
}
