// The views that keep a slider and a number field in step, both ways, without echoing: the slider's
// live message sets the field (its broadcasting stopped), the field's message (its pane id) sets
// the slider (its broadcasting stopped), so a listener hears each change once, from where it was
// made. The owner finds the view, the slider and the field by pane id, hands them over with the
// range (and a scale where the field shows another unit), and adds the view as a listener to both.
//
//   SliderValueView        an integer field; field = slider x scale
//     CFloatSliderValueView  a decimal field: (slider + offset) x scale
//       CGammaSliderValueView  10 to the power of that (the levels gamma: 0, 100, 200 show 0.1,
//                              1.0, 10.0 with scale 0.01 and offset -100)
//   CSliderValueViewN      one thumb of a dual-thumb slider and an integer field
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"
#include "ui/sliders/SliderGeometry.h"

class SliderPPob;
class LControl;
class CFloatEditField;
class DualHorzSlider;

class SliderValueView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'SVew';
  explicit SliderValueView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  virtual void SetSlider(SliderPPob* slider) { mSlider = slider; }
  virtual void SetEditField(LControl* field) { mEditField = field; }
  // The slider values a typed number may give.
  virtual void SetRange(SInt32 minimum, SInt32 maximum);
  virtual float GetScale() const { return mScale; }
  virtual void SetScale(float scale);
  // Inert again: both pointers cleared, range 0..100, no scale.
  virtual void Reset();
  // The slider's live message and the field's pane id; LException 'nilP' while the slider or the
  // field is missing.
  void ListenToMessage(MessageT message, void* param) override;

  SliderPPob* GetSlider() const { return mSlider; }
  LControl* GetEditField() const { return mEditField; }

 protected:
  SliderScale Scale() const { return SliderScale{mScaleSet, double(mScale), mRangeMin, mRangeMax}; }
  // Sets the slider's value with its broadcasting stopped, and redraws it.
  void SetSliderQuietly(SInt32 value);

  SliderPPob* mSlider = nullptr;
  LControl* mEditField = nullptr;
  SInt32 mRangeMin = 0;
  SInt32 mRangeMax = 100;
  float mScale = 1.0f;
  bool mScaleSet = false;
};

class CFloatSliderValueView : public SliderValueView {
 public:
  static constexpr ClassIDT class_ID = 'FSVv';
  explicit CFloatSliderValueView(const SPaneInfo& info) : SliderValueView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  virtual void SetFloatEditField(CFloatEditField* field) { mFloatField = field; }
  virtual void SetOffset(float offset) { mOffset = offset; }
  virtual float GetOffset() const { return mOffset; }
  // Ignores everything while the slider or both fields are missing. An integer field, when set,
  // takes precedence over the decimal one.
  void ListenToMessage(MessageT message, void* param) override;

 protected:
  virtual bool IsGamma() const { return false; }
  SliderFloatMapping Mapping() const {
    return SliderFloatMapping{IsGamma(), double(mScale), mOffset, mRangeMin, mRangeMax};
  }

  CFloatEditField* mFloatField = nullptr;
  float mOffset = 0.0f;
};

class CGammaSliderValueView : public CFloatSliderValueView {
 public:
  static constexpr ClassIDT class_ID = 'GSVV';
  explicit CGammaSliderValueView(const SPaneInfo& info) : CFloatSliderValueView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

 protected:
  bool IsGamma() const override { return true; }
};

class CSliderValueViewN : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'SVwN';
  explicit CSliderValueViewN(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  virtual void SetSlider(DualHorzSlider* slider, MessageT message, SInt32 thumb);
  // Also records the field's pane id, the message it broadcasts.
  virtual void SetEditField(LControl* field);
  virtual void SetRange(SInt32 minimum, SInt32 maximum);
  // Pointers and messages cleared, range 0..100; the thumb stays.
  virtual void Reset();
  // LException 'nilP' while the slider or the field is missing.
  void ListenToMessage(MessageT message, void* param) override;

 private:
  DualHorzSlider* mSlider = nullptr;
  MessageT mSliderMessage = 0;
  LControl* mEditField = nullptr;
  MessageT mFieldMessage = 0;
  SInt32 mRangeMin = 0;
  SInt32 mRangeMax = 100;
  SInt32 mThumbIndex = 0;
};

// Registers 'SVew', 'FSVv', 'GSVV' and 'SVwN' with the view reader.
void RegisterSliderValueViewClasses();
