/*
 * Moves a composition's values into dialog controls and back, converting units on the way: time
 * bases to frame rates, shutter times to degrees, slider positions to fractions. FinishCreateSelf
 * must run first, because it fills the pane pointers that the other methods use; then
 * LoadFromGraph shows the values, and StoreToGraph or the getters read the controls again. In
 * between, ListenToMessage keeps dependent controls in step, by correcting, suggesting or
 * disabling. Loading silences a control where its own message would trigger such a correction.
 */
#include "app/clipui/CompPanels.h"

#include <algorithm>
#include <cmath>

#include "app/clipui/ClipPanels.h"
#include "app/clipui/PanelSupport.h"
#include "clip/Clip.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "ui/color/ColorSwatch.h"
#include "ui/color/EyedropperGetColor.h"
#include "ui/text/EditFields.h"
#include "ui/text/FrameRateView.h"
#include "ui/text/RubText.h"

namespace {

// The largest SInt16: StoreToGraph narrows both edges to SInt16 for the Rect, so a larger edge
// would not fit.
constexpr SInt32 kMaxFrameEdge = 32767;

// One template makes the creator function for each panel class. The panel gets its superview
// through PaneInfo, so it is placed in the hierarchy by its constructor.
template <class Panel>
LPane* MakePanel(const SViewRecord& r, const SViewContext& c) {
  return new Panel(r.PaneInfo(c.superView));
}

// The remembered shutter of the run, in degrees; -1 until one was applied.

}  // namespace

// --- Settings: name, duration, size, rate, aspect -------------------------------------------

void CNewCompSettingsView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  constexpr const char* kPanel = "composite settings view";
  // The lookups below search inside this view, so the hierarchy has to be built before them.
  BuildInside(*this, kCompSettingsViewPPob, kPanel);
  mName = FindAs<BroadcastEditField>(*this, 'Name', kPanel);
  mDuration = FindAs<BroadcastEditField>(*this, 'Dura', kPanel);
  mAspect = FindAs<CAspectRatioView>(*this, 'AspR', kPanel);
  mRate = FindAs<CFrameRateView>(*this, 'FpsR', kPanel);
  mSize = FindAs<CSizeSettingsView>(*this, 'SizS', kPanel);
  FindAs<RubText>(*this, 'RubD', kPanel)->SetLinkedPane(mDuration);
  // Listening starts after the last lookup, so no message from these two can meet a pointer that
  // is still null.
  mDuration->AddListener(this);
  mSize->AddListener(this);
}

// Two senders matter: the duration field, whose value is clamped, and the size panel, whose new
// size brings a matching aspect and rate.
void CNewCompSettingsView::ListenToMessage(MessageT message, void*) {
  if (mDuration == nullptr) return;
  if (message == 'Dura') {
    if (Text(*mDuration).empty()) return;  // being retyped
    const SInt32 frames = mDuration->GetValue();
    // 12000 becomes 9999 and 0 becomes 1; a value already in range is left alone, without a beep.
    const SInt32 kept = std::clamp(frames, kMinCompDuration, kMaxCompDuration);
    if (kept != frames) {
      // Without this, setting the corrected value could send 'Dura' again and re-enter this
      // method.
      StStopBroadcasting quiet(mDuration);
      mDuration->SetValue(kept);
      Beep(*mDuration);
    }
  } else if (message == msg_SizeChanged) {
    const FrameSize size = mSize->GetSize();
    double aspect = 1.0;
    SInt64 frameDuration = 1000, timeScale = 30000;
    GuessPixelAspectAndRate(size.width, size.height, &aspect, &frameDuration, &timeScale);
    // The aspect follows every size message, even over one entered by hand; only the rate below is
    // protected once chosen.
    mAspect->SetAspect(aspect);
    // The size's usual rate is a suggestion: a rate the user set in the dialog is the rate kept.
    if (!mRate->IsRateChosen()) mRate->SetRateFromScale(SInt32(frameDuration), SInt32(timeScale));
  }
}

void CNewCompSettingsView::LoadFromGraph(const CompGraph& composition) {
  SetText(*mName, composition.GetName());
  {
    // A composition's duration outside 1 to 9999 must not be clamped with a beep on opening. It is
    // shown as it is, and CheckValues refuses it on OK.
    StStopBroadcasting quiet(mDuration);
    mDuration->SetValue(composition.GetDuration());
  }
  const Rect& b = composition.GetBounds();
  // Reversed bounds give 0 instead of a negative edge, which CheckValues then refuses.
  const FrameSize size{std::max(0, b.right - b.left), std::max(0, b.bottom - b.top)};
  {
    // The composition's own aspect and rate, not the ones its size would suggest.
    StStopBroadcasting quiet(mSize);
    mSize->SetSize(size);
  }
  SInt64 frameDuration = 1000, timeScale = 30000;
  composition.GetTimeBase(&frameDuration, &timeScale);
  // The view counts in thousandths of a frame a second.
  const SInt32 thousandths =
      SInt32(std::llround(double(timeScale) * 1000.0 / double(frameDuration)));
  // A frame duration of 1000 makes the scale the rate in thousandths: 30000/1000 gives 30000 (30
  // fps), 30000/1001 gives 29970 (29.97 fps).
  mRate->SetRateFromScale(1000, thousandths);
  mAspect->SetAspect(composition.GetPixelAspect());
}

// Reports the first problem found, in the order duration, size, rate, aspect, so several bad
// values are told one at a time.
std::string CNewCompSettingsView::CheckValues() const {
  // ListenToMessage leaves an empty field alone while it is retyped, so it can still be empty on
  // OK; it counts as 0 and is refused.
  const SInt32 frames = Text(*mDuration).empty() ? 0 : mDuration->GetValue();
  if (frames < kMinCompDuration || frames > kMaxCompDuration)
    return "duration " + std::to_string(frames) + " frames, " + std::to_string(kMinCompDuration) +
           " to " + std::to_string(kMaxCompDuration) + " allowed";
  const FrameSize size = mSize->GetSize();
  if (size.width < 1 || size.height < 1 || size.width > kMaxFrameEdge ||
      size.height > kMaxFrameEdge)
    return "frame size " + std::to_string(size.width) + " x " + std::to_string(size.height) +
           ", 1 to " + std::to_string(kMaxFrameEdge) + " allowed";
  // The scale starts at 0, so a rate that GetRate does not fill in is refused and not taken for a
  // default.
  SInt32 frameDuration = 1000, timeScale = 0;
  mRate->GetRate(frameDuration, timeScale);
  if (frameDuration < 1 || timeScale < 1)
    return "frame rate " + Text(*mRate->GetField()) + ", above 0 allowed";
  const double aspect = mAspect->GetAspect();
  // Written as a negation so that NaN, which fails every comparison, is refused too; isfinite
  // catches infinity.
  if (!(aspect > 0.0) || !std::isfinite(aspect))
    return "pixel aspect " + Text(*mAspect->GetField()) + ", above 0 allowed";
  return {};
}

void CNewCompSettingsView::StoreToGraph(CompGraph& composition) const {
  // Checked again before the first setter, so that a caller that skipped CheckValues cannot leave
  // the composition half changed.
  const std::string refused = CheckValues();
  if (!refused.empty()) ThrowLException(-1, "Composite Settings: {}", refused);
  NodeGraph& graph = composition.GetNodeGraph();
  composition.SetName(Text(*mName));
  const FrameSize size = mSize->GetSize();
  // Rect takes top, left, bottom, right, hence height before width. The origin always becomes 0,
  // 0, and the casts fit because CheckValues limits both edges to 32767.
  composition.SetBounds(Rect{0, 0, SInt16(size.height), SInt16(size.width)});
  SInt32 frameDuration = 1000, timeScale = 30000;
  mRate->GetRate(frameDuration, timeScale);
  // Must be read before SetTimeBase: afterwards the same time could fall on another frame number.
  const SInt32 currentFrame = graph.TimeToFrame(graph.GetCurrentTime());
  composition.SetTimeBase(frameDuration, timeScale);
  composition.SetPixelAspect(mAspect->GetAspect());
  // Also sets the upper end of the clamp below, one past the last frame: with 100 frames, a
  // current frame of 250 becomes 101.
  const SInt32 frames = mDuration->GetValue();
  composition.SetDuration(frames);
  // The frame number, not the time, is what the user sees; it stays inside the new duration.
  graph.SetCurrentTime(graph.FrameToTime(std::clamp(currentFrame, 1, frames + 1)));
  graph.MarkDirty();
}

// --- Options: field rendering and background ------------------------------------------------

void CCompOptionsView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  constexpr const char* kPanel = "composite options view";
  BuildInside(*this, kCompOptionsViewPPob, kPanel);
  mFields = FindAs<CFieldRenderView>(*this, 'FldR', kPanel);
  mSwatch = FindAs<ColorSwatch>(*this, 'Pick', kPanel);
  mColor = FindAs<LRadioButton>(*this, 'BGCl', kPanel);
  mTransparent = FindAs<LRadioButton>(*this, 'BGTr', kPanel);
  mEyedropper = FindAs<LControl>(*this, 'EyeD', kPanel);
  mColor->AddListener(this);
  mTransparent->AddListener(this);
  mEyedropper->AddListener(this);
}

// The swatch and the eyedropper are usable together, unless Transparent is on.
void CCompOptionsView::FollowBackground() {
  const bool colour = mTransparent->GetValue() != 1;
  mSwatch->SetEnabled(colour);
  mEyedropper->SetEnabled(colour);
}

void CCompOptionsView::ListenToMessage(MessageT message, void* ioParam) {
  if (mColor == nullptr) return;
  if (message == 'BGCl' || message == 'BGTr') FollowBackground();
  // The picker broadcasts 'EDNC' (not 'CEDN', which nothing sends).
  if (message == 'EyeD') RunEyedropper(*this, *this);
  if (message == EyedropperGetColor::msg_EyedropperColor) TakeEyedropperColour(*mSwatch, ioParam);
}

void CCompOptionsView::LoadFromGraph(const CompGraph& composition) {
  const NodeGraph& graph = composition.GetNodeGraph();
  mFields->SetValue(composition.GetFieldRendering());
  mSwatch->SetColor(graph.GetBackgroundColor());
  (graph.IsBackgroundTransparent() ? mTransparent : mColor)->SetValue(1);
  // Called directly, so the swatch is right even if the radio button already had its value and
  // sent nothing.
  FollowBackground();
}

void CCompOptionsView::StoreToGraph(CompGraph& composition) const {
  NodeGraph& graph = composition.GetNodeGraph();
  composition.SetFieldRendering(mFields->GetValue());
  // The colour is stored even when the background is transparent, so it is there again when the
  // user switches back to a colour.
  graph.SetBackgroundColor(mSwatch->GetColor());
  graph.SetBackgroundFlag(mTransparent->GetValue() == 1);
  graph.MarkDirty();
}

// --- Motion blur: mode, quality, shutter in degrees -----------------------------------------

void CMotionBlurView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  constexpr const char* kPanel = "motion blur view";
  BuildInside(*this, kMotionBlurViewPPob, kPanel);
  mNormal = FindAs<LRadioButton>(*this, 'Norm', kPanel);
  mFlow = FindAs<LRadioButton>(*this, 'Flow', kPanel);
  mQuality = FindAs<LScrollBar>(*this, 'Qual', kPanel);
  mStart = FindAs<LimitLEditField>(*this, 'OffE', kPanel);
  mAmount = FindAs<LimitLEditField>(*this, 'DurE', kPanel);
  mStart->SetLimits(0, 360);
  mAmount->SetLimits(0, 360);
  auto* startDrag = FindAs<RubText>(*this, 'OffR', kPanel);
  auto* amountDrag = FindAs<RubText>(*this, 'DurR', kPanel);
  startDrag->SetLinkedPane(mStart);
  amountDrag->SetLinkedPane(mAmount);
}

void CMotionBlurView::LoadFromGraph(const CompGraph& composition, const MotionBlurShutter& last) {
  (composition.GetMotionBlurMode() == 0 ? mNormal : mFlow)->SetValue(1);
  // Quality is a fraction spread over maximum + 1 steps. With a maximum of 10, 0.5 gives
  // floor(5.5) = 5, and 1.0 gives 11, cut to 10. A position stored as position / maximum therefore
  // loads as the same position.
  const SInt32 maximum = mQuality->GetMaxValue();
  mQuality->SetValue(std::min(
      maximum, SInt32(std::floor(composition.GetMotionBlurQuality() * double(maximum + 1)))));
  SInt64 frameDuration = 1000, timeScale = 30000;
  composition.GetTimeBase(&frameDuration, &timeScale);
  // Degrees of a frame, truncated: an offset of 0 opens the shutter 360 degrees into the frame.
  const SInt64 start = composition.GetShutterOffset() * 360 / frameDuration + 360;
  // With a frame duration of 1000, an offset of -500 shows as -180 + 360 = 180 degrees and a
  // duration of 250 as 90.
  const SInt64 amount = composition.GetShutterDuration() * 360 / frameDuration;
  // 0 degrees is a valid remembered value, so the test is for negative, not for zero; start and
  // amount are tested separately.
  mStart->SetValue(last.start >= 0 ? last.start : SInt32(start));
  mAmount->SetValue(last.amount >= 0 ? last.amount : SInt32(amount));
}

void CMotionBlurView::StoreToGraph(CompGraph& composition, MotionBlurShutter& last) const {
  composition.SetMotionBlurMode(mNormal->GetValue() == 1 ? 0 : 1);
  // At least 1, so that a slider without a range does not divide by zero.
  const SInt32 maximum = std::max<SInt32>(1, mQuality->GetMaxValue());
  composition.SetMotionBlurQuality(double(mQuality->GetValue()) / double(maximum));
  SInt64 frameDuration = 1000, timeScale = 30000;
  composition.GetTimeBase(&frameDuration, &timeScale);
  const SInt32 start = std::clamp<SInt32>(mStart->GetValue(), 0, 360);
  const SInt32 amount = std::clamp<SInt32>(mAmount->GetValue(), 0, 360);
  // The reverse of LoadFromGraph: start 180 and amount 90 at a frame duration of 1000 give -500
  // and 250. Multiplying before dividing, in 64 bits, keeps the fraction of a frame that dividing
  // first would lose.
  composition.SetShutter(SInt64(start - 360) * frameDuration / 360,
                         SInt64(amount) * frameDuration / 360);
  // The clamped degrees are remembered, so the next LoadFromGraph shows these and not values
  // recomputed from truncated times.
  last.start = start;
  last.amount = amount;
}

// --- Render options: fields, motion blur, channels, alpha ------------------------------------

void CRenderCompOptionsView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  constexpr const char* kPanel = "render options view";
  BuildInside(*this, kRenderOptionsViewPPob, kPanel);
  mFields = FindAs<CFieldRenderView>(*this, 'FldR', kPanel);
  mBlur = FindAs<LCheckBox>(*this, 'MbcK', kPanel);
  mChannels = FindAs<LPopupButton>(*this, 'ChaN', kPanel);
  mStraight = FindAs<LRadioButton>(*this, 'StrA', kPanel);
  mPremultiplied = FindAs<LRadioButton>(*this, 'PreA', kPanel);
  mSwatch = FindAs<ColorSwatch>(*this, 'Pick', kPanel);
  mEyedropper = FindAs<LControl>(*this, 'EyeD', kPanel);
  mChannels->AddListener(this);
  mStraight->AddListener(this);
  mPremultiplied->AddListener(this);
  mEyedropper->AddListener(this);
  // No message has come yet, so the enabled states are set from the hierarchy's initial values.
  FollowChoices();
}

void CRenderCompOptionsView::FollowChoices() {
  const bool alpha = mChannels->GetValue() <= 1;
  mStraight->SetEnabled(alpha);
  mPremultiplied->SetEnabled(alpha);
  // The matte colour needs both an alpha and a choice other than Straight, so a change of either
  // control has to come through here.
  mSwatch->SetEnabled(alpha && mStraight->GetValue() != 1);
  mEyedropper->SetEnabled(alpha && mStraight->GetValue() != 1);
}

void CRenderCompOptionsView::ListenToMessage(MessageT message, void* ioParam) {
  if (mSwatch == nullptr) return;
  if (message == 'ChaN' || message == 'StrA' || message == 'PreA') FollowChoices();
  if (message == 'EyeD') RunEyedropper(*this, *this);
  if (message == EyedropperGetColor::msg_EyedropperColor) TakeEyedropperColour(*mSwatch, ioParam);
}

void CRenderCompOptionsView::LoadFromGraph(const CompGraph& composition) {
  const NodeGraph& graph = composition.GetNodeGraph();
  mFields->SetValue(composition.GetFieldRendering());
  // One blurring layer is enough to check the box. Nothing here unchecks it, so without such a
  // layer it keeps the value it had.
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
    if (graph.GetLayer(i).GetGeometryNode().GetMotionBlur()) mBlur->SetValue(1);
  mSwatch->SetColor(graph.IsBackgroundTransparent() ? RGBColor{0, 0, 0}
                                                    : graph.GetBackgroundColor());
  FollowChoices();
}

void CRenderCompOptionsView::StoreToGraph(CompGraph& composition) const {
  composition.SetFieldRendering(mFields->GetValue());
  // The fields change the picture: an open composition window renders it anew.
  composition.BroadcastMessage(msg_CompSettingsChanged, nullptr);
}

bool CRenderCompOptionsView::GetMotionBlur() const { return mBlur->GetValue() == 1; }

// Maps the 1-based popup item to a channel code: item 4 reads kCodes[3], which is 2. Items outside
// 1 to 7, such as 0 for no choice, give 0. The table must follow the order of the popup's items.
SInt32 CRenderCompOptionsView::ChannelCodeForItem(SInt32 item) {
  constexpr SInt32 kCodes[] = {0, 1, 0, 2, 3, 4, 5};
  return item >= 1 && item <= 7 ? kCodes[item - 1] : 0;
}

SInt32 CRenderCompOptionsView::GetChannelCode() const {
  return ChannelCodeForItem(mChannels->GetValue());
}

// Tells the state of the radio button alone, even while FollowChoices has it disabled; the channel
// code says whether there is an alpha.
bool CRenderCompOptionsView::IsPremultiplied() const { return mStraight->GetValue() != 1; }

RGBColor CRenderCompOptionsView::GetMatteColor() const { return mSwatch->GetColor(); }

// Has to run before a view hierarchy containing one of these panels is read, since the reader
// finds the creators by class ID.
void RegisterCompPanelClasses() {
  URegistrar::RegisterPaneClass(CNewCompSettingsView::class_ID, MakePanel<CNewCompSettingsView>);
  URegistrar::RegisterPaneClass(CCompOptionsView::class_ID, MakePanel<CCompOptionsView>);
  URegistrar::RegisterPaneClass(CMotionBlurView::class_ID, MakePanel<CMotionBlurView>);
  URegistrar::RegisterPaneClass(CRenderCompOptionsView::class_ID,
                                MakePanel<CRenderCompOptionsView>);
}
