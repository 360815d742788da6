// The panels of the Composite Settings dialog. Like the clip panels each loads its own view
// hierarchy into itself when it is made, is filled once from a composition (LoadFromGraph) and
// writes into it once, on OK (StoreToGraph); nothing they show reaches the composition before.
//
//   CNewCompSettingsView 'CmpV'  name, duration, size, rate, pixel aspect (24058)
//   CCompOptionsView     'CcoV'  field rendering, background colour or transparent (24072)
//   CMotionBlurView      'CmbV'  blur mode, quality, shutter start and amount in degrees (24070)
//   CRenderCompOptionsView 'CROV' the Render Composite dialog's options: field rendering, motion
//                                blur, channels, straight or premultiplied alpha (24074)
//
// A view hierarchy that cannot be made throws 'nilP'; a pane missing from it or of another class
// throws -1 naming the panel and the pane.
#pragma once

#include <string>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

class CompGraph;
class LRadioButton;
class LScrollBar;
class LCheckBox;
class LControl;
class LPopupButton;
class BroadcastEditField;
class LimitLEditField;
class CAspectRatioView;
class CFrameRateView;
class CFieldRenderView;
class CSizeSettingsView;
class ColorSwatch;

constexpr ResID kCompSettingsViewPPob = 24058;
constexpr ResID kCompOptionsViewPPob = 24072;
constexpr ResID kMotionBlurViewPPob = 24070;
constexpr ResID kRenderOptionsViewPPob = 24074;

// The durations the duration field keeps.
constexpr SInt32 kMinCompDuration = 1, kMaxCompDuration = 9999;

class CNewCompSettingsView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CmpV';
  explicit CNewCompSettingsView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  // A typed duration outside 1 to 9999 is put back inside with a beep (an empty field is left to
  // the user); a size chosen gives the aspect and rate that go with it.
  void ListenToMessage(MessageT message, void* ioParam) override;

  void LoadFromGraph(const CompGraph& composition);
  // What StoreToGraph would refuse, in words ("duration 0 frames, 1 to 9999 allowed"); empty
  // when every value can be taken.
  std::string CheckValues() const;
  // Name, frame, rate, aspect and duration, in that order; the current frame survives a change
  // of rate and stays within the new duration. Refused values throw -1 with CheckValues' words
  // before anything changed.
  void StoreToGraph(CompGraph& composition) const;

 private:
  BroadcastEditField* mName = nullptr;
  BroadcastEditField* mDuration = nullptr;
  CAspectRatioView* mAspect = nullptr;
  CFrameRateView* mRate = nullptr;
  CSizeSettingsView* mSize = nullptr;
};

class CCompOptionsView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CcoV';
  explicit CCompOptionsView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  // "Transparent" disables the colour swatch, "Color" enables it.
  void ListenToMessage(MessageT message, void* ioParam) override;

  void LoadFromGraph(const CompGraph& composition);
  void StoreToGraph(CompGraph& composition) const;

 private:
  void FollowBackground();
  CFieldRenderView* mFields = nullptr;
  ColorSwatch* mSwatch = nullptr;
  LRadioButton* mColor = nullptr;
  LRadioButton* mTransparent = nullptr;
  LControl* mEyedropper = nullptr;
};

// The motion blur shutter last applied, in degrees of a frame; -1 before any was.
struct MotionBlurShutter {
  SInt32 start = -1;
  SInt32 amount = -1;
};

class CMotionBlurView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CmbV';
  explicit CMotionBlurView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT, void*) override {}

  // The shutter fields show the one last applied (for every composition); before that the
  // composition's shutter in degrees of a frame (offset 0 shows 360).
  void LoadFromGraph(const CompGraph& composition, const MotionBlurShutter& last);
  // Mode, quality (slider position / maximum), shutter; the two degree values become `last`.
  void StoreToGraph(CompGraph& composition, MotionBlurShutter& last) const;

 private:
  LRadioButton* mNormal = nullptr;
  LRadioButton* mFlow = nullptr;
  LScrollBar* mQuality = nullptr;
  LimitLEditField* mStart = nullptr;
  LimitLEditField* mAmount = nullptr;
};

class CRenderCompOptionsView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CROV';
  explicit CRenderCompOptionsView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  // A channel choice other than "RGBA" has no alpha to choose for; "Straight" needs no colour.
  void ListenToMessage(MessageT message, void* ioParam) override;

  // Field rendering; motion blur checked when a layer blurs; the matte colour is the background
  // (black for a transparent one). Each dialog starts with "RGBA" and "Premultiplied".
  void LoadFromGraph(const CompGraph& composition);
  // The field rendering chosen becomes the composition's.
  void StoreToGraph(CompGraph& composition) const;

  bool GetMotionBlur() const;
  // 0 RGBA, 1 RGB, 2 alpha, 3 red, 4 green, 5 blue (the separator counts as RGBA).
  SInt32 GetChannelCode() const;
  bool IsPremultiplied() const;
  RGBColor GetMatteColor() const;
  static SInt32 ChannelCodeForItem(SInt32 item);

 private:
  void FollowChoices();
  CFieldRenderView* mFields = nullptr;
  LCheckBox* mBlur = nullptr;
  LPopupButton* mChannels = nullptr;
  LRadioButton* mStraight = nullptr;
  LRadioButton* mPremultiplied = nullptr;
  ColorSwatch* mSwatch = nullptr;
  LControl* mEyedropper = nullptr;
};

// Registers the panels with the view reader.
void RegisterCompPanelClasses();
