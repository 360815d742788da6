/*
 * Carries changes between a slider and its field through ListenToMessage, which tells the
 * direction by the message: the slider's message writes the field, and the field's pane id reads
 * the field, bounds the number and sets the slider. The pair must be set before messages arrive;
 * SliderValueView and CSliderValueViewN throw otherwise, while CFloatSliderValueView ignores the
 * message. Scaling is delegated to SliderScale and SliderFloatMapping, built from the current
 * members for each message, so a new range or scale counts from the next one. CSliderValueViewN
 * applies no scale and bounds the value itself.
 */
#include "ui/sliders/SliderValueView.h"

#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "ui/UIControls.h"
#include "ui/sliders/DualHorzSlider.h"
#include "ui/sliders/HorzSlider.h"
#include "ui/text/EditFields.h"

namespace {

// Drawn at once when it is on the screen: the other of the pair follows a drag as it goes.
void Redraw(LPane& pane) {
  if (!pane.IsVisible() || pane.GetWindow() == nullptr) return;
  StFocusPane focus(pane);
  pane.Draw(nullptr);
}

// Sets the field without its message going out; otherwise the field's pane id would come back to
// ListenToMessage and set the slider again in the middle of a drag.
void SetQuietly(LControl& field, SInt32 value) {
  const bool was = field.IsBroadcasting();
  field.StopBroadcasting();
  field.SetValue(value);
  // Restored only when it was on, so a field its owner had silenced stays silent.
  if (was) field.StartBroadcasting();
}

}  // namespace

// ---- SliderValueView

void SliderValueView::SetRange(SInt32 minimum, SInt32 maximum) {
  mRangeMin = minimum;
  mRangeMax = maximum;
}

void SliderValueView::SetScale(float scale) {
  mScale = scale;
  mScaleSet = true;
}

// After this a SliderValueView throws on its next message other than msg_BroadcasterDied, so a new
// pair must be set before either control broadcasts to it again.
void SliderValueView::Reset() {
  mSlider = nullptr;
  mEditField = nullptr;
  mRangeMin = 0;
  mRangeMax = 100;
  mScale = 1.0f;
  mScaleSet = false;
}

// Needs mSlider set; ListenToMessage checks that before calling. The broadcasting state is put
// back as it was found, not simply switched on.
void SliderValueView::SetSliderQuietly(SInt32 value) {
  const bool was = mSlider->IsBroadcasting();
  mSlider->StopBroadcasting();
  mSlider->SetValue(value);
  if (was) mSlider->StartBroadcasting();
  Redraw(*mSlider);
}

void SliderValueView::ListenToMessage(MessageT message, void* param) {
  // Tested before the pointers, so the death of a broadcaster passes quietly even when the pair is
  // not set.
  if (message == msg_BroadcasterDied) return;
  if (mSlider == nullptr || mEditField == nullptr)
    ThrowLException(kNilPointerError, "slider value view {}: message {} before its {} is set",
                    SInt32(GetPaneID()), SInt32(message), mSlider == nullptr ? "slider" : "field");
  // A live message of 0 means the slider sends none, so 0 must not match here; it can still match
  // a field whose pane id is 0.
  if (message == mSlider->GetLiveMessage() && message != 0) {
    if (param == nullptr) return;
    SetQuietly(*mEditField, Scale().FieldValue(*static_cast<const SInt32*>(param)));
    Redraw(*mEditField);
  } else if (message == MessageT(mEditField->GetPaneID())) {
    // The field carries no value in its message, so the number is read from it. With scale 0.5 and
    // range 0..100, a typed 60 is shown as 50 and the slider goes to 100.
    SInt32 value = 0, fix = 0;
    if (Scale().SliderValue(mEditField->GetValue(), value, fix)) {
      mEditField->SetValue(fix);
      Redraw(*mEditField);
    }
    SetSliderQuietly(value);
  }
}

// ---- CFloatSliderValueView and CGammaSliderValueView

void CFloatSliderValueView::ListenToMessage(MessageT message, void* param) {
  if (message == msg_BroadcasterDied) return;
  if (mSlider == nullptr || (mEditField == nullptr && mFloatField == nullptr)) return;
  // Only the scale itself counts here: one of exactly 1.0 is none, whether set or not.
  const SliderScale integer{mScale != 1.0f, double(mScale), mRangeMin, mRangeMax};
  if (message == mSlider->GetLiveMessage() && message != 0) {
    if (param == nullptr) return;
    const SInt32 v = *static_cast<const SInt32*>(param);
    // The same order of preference is used when reading back: the integer field goes through the
    // integer scale without offset or gamma, the decimal field through Mapping().
    if (mEditField != nullptr) {
      mEditField->SetValue(integer.FieldValue(v));
      Redraw(*mEditField);
    } else {
      mFloatField->SetFloatValue(Mapping().FieldValue(v));
      Redraw(*mFloatField);
    }
  } else if (mFloatField != nullptr && message == MessageT(mFloatField->GetPaneID())) {
    SInt32 value = 0;
    if (mEditField != nullptr) {
      SInt32 fix = 0;
      if (integer.SliderValue(mEditField->GetValue(), value, fix)) {
        // Uses FieldValue and not fix, so the field shows the same rounding as during a drag:
        // bound 25 at scale 0.5 shows 13, where fix would be 12.
        mEditField->SetValue(integer.FieldValue(value));
        Redraw(*mEditField);
      }
    } else {
      float typed = 0.0f, fix = 0.0f;
      mFloatField->GetFloatValue(typed);
      if (Mapping().SliderValue(typed, value, fix)) {
        mFloatField->SetFloatValue(fix);
        Redraw(*mFloatField);
      }
    }
    // Runs for bounded and unbounded input alike, since SliderValue fills value in both cases.
    SetSliderQuietly(value);
  }
}

// ---- CSliderValueViewN

void CSliderValueViewN::SetSlider(DualHorzSlider* slider, MessageT message, SInt32 thumb) {
  mSlider = slider;
  mSliderMessage = message;
  mThumbIndex = thumb;
}

void CSliderValueViewN::SetEditField(LControl* field) {
  mEditField = field;
  // The id is copied here, so a pane id changed later is not noticed until the field is set again.
  mFieldMessage = field != nullptr ? MessageT(field->GetPaneID()) : 0;
}

void CSliderValueViewN::SetRange(SInt32 minimum, SInt32 maximum) {
  mRangeMin = minimum;
  mRangeMax = maximum;
}

void CSliderValueViewN::Reset() {
  mSlider = nullptr;
  mSliderMessage = 0;
  mEditField = nullptr;
  mFieldMessage = 0;
  mRangeMin = 0;
  mRangeMax = 100;
}

void CSliderValueViewN::ListenToMessage(MessageT message, void* param) {
  if (message == msg_BroadcasterDied) return;
  if (mSlider == nullptr || mEditField == nullptr)
    ThrowLException(kNilPointerError, "slider value view {}: message {} before its {} is set",
                    SInt32(GetPaneID()), SInt32(message), mSlider == nullptr ? "slider" : "field");
  if (message == mSliderMessage && message != 0) {
    if (param == nullptr) return;
    mEditField->SetValue(*static_cast<const SInt32*>(param));
    Redraw(*mEditField);
  } else if (message == mFieldMessage && message != 0) {
    mSlider->StopBroadcasting();
    SInt32 value = mEditField->GetValue();
    if (value > mRangeMax || value < mRangeMin) {
      // Out of range, the nearer bound replaces the number in the field too: with range 0..100, a
      // typed 130 shows 100 and the thumb gets 100.
      value = value > mRangeMax ? mRangeMax : mRangeMin;
      mEditField->SetValue(value);
    }
    mSlider->StartBroadcasting();
    // The slider tells its listeners of the typed value, as its thumb's message.
    mSlider->SetThumbValue(value, int(mThumbIndex));
    Redraw(*mSlider);
  }
}

// ---- registration

namespace {
// Takes only the pane data from the record; slider, field, range and scale keep their defaults
// until the owner calls the setters. T needs a constructor taking an SPaneInfo.
template <class T>
LPane* MakeView(const SViewRecord& record, const SViewContext& context) {
  return new T(record.PaneInfo(context.superView));
}
}  // namespace

void RegisterSliderValueViewClasses() {
  // The id and the template argument must name the same class, since the id chooses which type is
  // built for a record.
  URegistrar::RegisterPaneClass(SliderValueView::class_ID, MakeView<SliderValueView>);
  URegistrar::RegisterPaneClass(CFloatSliderValueView::class_ID, MakeView<CFloatSliderValueView>);
  URegistrar::RegisterPaneClass(CGammaSliderValueView::class_ID, MakeView<CGammaSliderValueView>);
  URegistrar::RegisterPaneClass(CSliderValueViewN::class_ID, MakeView<CSliderValueViewN>);
}
