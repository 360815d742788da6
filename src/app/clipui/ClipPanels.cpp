/*
 * Builds the panels that make a clip, change its alpha, rate, proxy and load range, or show facts
 * about it. A panel finds its controls in FinishCreateSelf and from then on keeps dependent
 * controls in step through ListenToMessage. Small panels for size, aspect and field order are read
 * and set by value; the larger ones built on them take their state from a clip in LoadFromClip and
 * hand it back in StoreSettings, mostly into a ClipParams record rather than the clip. Code that
 * sets a control usually silences it first, so that the change does not return as if the user had
 * made it. The pane classes are registered at the end, which has to happen before a view resource
 * naming them is built.
 */
#include "app/clipui/ClipPanels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/clipui/CompPanels.h"
#include "app/clipui/PanelSupport.h"
#include "app/clipui/ProxyCropDialog.h"
#include "base/Geometry.h"
#include "base/PStrings.h"
#include "graphics/GraphicPort.h"
#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "media/Cineon.h"
#include "media/FileTypes.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LMultiPanelView.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/ImageCompression.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "player/TimeLiner.h"
#include "ui/UIControls.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/color/ColorSwatch.h"
#include "ui/color/EyedropperGetColor.h"
#include "ui/text/EditFields.h"
#include "ui/text/FrameRateView.h"
#include "ui/text/RubText.h"

namespace {

// 1.0 as a 16.16 fixed-point number, the form in which the aspect caption reports its drag point.
constexpr SInt32 kFixedOne = 0x10000;
constexpr RGBColor kWhite{65535, 65535, 65535};

bool SameColor(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A typed period is input; every other key as the integer filter judges it.
EKeyStatus AspectKeyFilter(UInt16 character, UInt16 modifiers) {
  if ((character & 0xFF) == '.') return keyStatus_Input;
  return IntegerKeyFilter(character, modifiers);
}

// One row of the size popup. The row's place in the table decides its item number, so rows cannot
// be moved without moving the popup's items too.
struct SizePreset {
  const char* text;
  FrameSize size;  // -1 x -1: a separator
};
// Items count from 1 and separators count as items: "1280 x 720 HDTV" is row 11 and so item 12.
// "Other" is appended after these 15 rows and becomes item 16.
const SizePreset kFrameSizePresets[] = {
    {"320 x 240", {320, 240}},
    {"DV NTSC 360 x 240 quarter size", {360, 240}},
    {"DV PAL 360 x 288 quarter size", {360, 288}},
    {"NTSC 640 x 480", {640, 480}},
    {"NTSC 648 x 486", {648, 486}},
    {"DV 720 x 480", {720, 480}},
    {"D1 720 x 486", {720, 486}},
    {"D1 720 x 540 square pixels", {720, 540}},
    {"D1/DV PAL 720 x 576", {720, 576}},
    {"D1 768 x 576 square pixels", {768, 576}},
    {"-", {-1, -1}},
    {"1280 x 720 HDTV", {1280, 720}},
    {"1920 x 1080 HDTV", {1920, 1080}},
    {"2048 x 1536 Academy Film", {2048, 1536}},
    {"-", {-1, -1}},
};

// The doubles nearest the decimals written: 1.06667 is not 16/15.
constexpr double kAspectPresets[] = {1.0, 0.9, 1.2, 1.06667, 1.42222, 2.0, 0.948148, 1.8963};

// Stands in when no commander lends the service. The panel holds the object, so the remembered
// settings and the untitled counter last only as long as the panel and its copies of the pointer.
class DefaultNewClipServices : public NewClipServices {
 public:
  const ClipSettings& GetRememberedClipSettings() override { return mRemembered; }
  // The copy is marked as set whatever the caller's flag says, because FinishCreateSelf uses
  // remembered settings only when mSet is true.
  void SetRememberedClipSettings(const ClipSettings& s) override {
    mRemembered = s;
    mRemembered.mSet = true;
  }
  FrameSize GetDefaultNewClipSize() override { return {640, 480}; }
  std::string MakeUntitledName() override { return "Untitled-" + std::to_string(mCounter++); }

 private:
  ClipSettings mRemembered;
  SInt32 mCounter = 1;
};

// Creator for panels that need nothing but their pane info. Panels with other constructor
// arguments are given their own creators in RegisterClipPanelClasses.
template <class Panel>
LPane* MakePanel(const SViewRecord& r, const SViewContext& c) {
  return new Panel(r.PaneInfo(c.superView));
}

LPane* MakeSwatch(const SViewRecord& r, const SViewContext& c) {
  return new ColorSwatch(r, c.superView);
}

// Redrawn only when it changes, so that typing into a field does not make the icons flicker.
void ShowIcon(CColorIconPane& pane, SInt16 icon, bool shown) {
  if (pane.GetIconID() != icon) {
    pane.SetIconID(icon);
    pane.Refresh();
  }
  pane.SetVisible(shown);
}

}  // namespace

// Asks the commander first on every call, so a lent service wins even after the panel's own was
// made. The fallback is created on first need and then reused, which keeps its counter and
// remembered settings between calls.
NewClipServices& CNewClipSettingsView::Services() {
  if (mCommander != nullptr)
    if (NewClipServices* lent = mCommander->FindService<NewClipServices>()) return *lent;
  if (!mOwnServices) mOwnServices = std::make_shared<DefaultNewClipServices>();
  return *mOwnServices;
}

// --- Frame size --------------------------------------------------------------------------------

bool CSizeSettingsView::PresetSize(SInt32 item, FrameSize& out) {
  // Items are one-based. "Other", a separator or a number outside the table answers false and
  // leaves out as it was.
  if (item < 1 || item > SInt32(std::size(kFrameSizePresets))) return false;
  const FrameSize& preset = kFrameSizePresets[item - 1].size;
  if (preset.width < 0) return false;
  out = preset;
  return true;
}

// The inverse of PresetSize: 720 x 486 is row 6 and gives item 7. The width test skips separators,
// so a size of -1 x -1 cannot match one; an unlisted size gives kOtherItem.
SInt32 CSizeSettingsView::ItemForSize(const FrameSize& size) {
  for (SInt32 i = 0; i < SInt32(std::size(kFrameSizePresets)); ++i)
    if (kFrameSizePresets[i].size.width >= 0 && kFrameSizePresets[i].size.width == size.width &&
        kFrameSizePresets[i].size.height == size.height)
      return i + 1;
  return kOtherItem;
}

void CSizeSettingsView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  BuildInside(*this, kSizeViewPPob, "size view");
  mPopup = FindAs<LPopupButton>(*this, 'Size', "size view");
  mWidth = FindAs<BroadcastEditField>(*this, 'Wdth', "size view");
  mHeight = FindAs<BroadcastEditField>(*this, 'Hght', "size view");
  Str255 item;
  // Appended in table order, because PresetSize and ItemForSize turn item numbers into table rows
  // by subtracting or adding 1.
  for (const SizePreset& preset : kFrameSizePresets) {
    StdStringToPStr(preset.text, item);
    mPopup->AppendItem(item);
  }
  StdStringToPStr("Other", item);
  mPopup->AppendItem(item);
  mPopup->AddListener(this);
  mWidth->AddListener(this);
  mHeight->AddListener(this);
  auto* rubW = FindAs<RubText>(*this, 'RubW', "size view");
  auto* rubH = FindAs<RubText>(*this, 'RubH', "size view");
  rubW->SetLinkedPane(mWidth);
  // The caption sends the same code as its field, so a drag and a typed width go through the same
  // case in ListenToMessage.
  rubW->SetDragMessage('Wdth');
  rubH->SetLinkedPane(mHeight);
  rubH->SetDragMessage('Hght');
  rubW->AddListener(this);
  rubH->AddListener(this);
}

FrameSize CSizeSettingsView::GetSize() const {
  return {mWidth != nullptr ? mWidth->GetValue() : 0, mHeight != nullptr ? mHeight->GetValue() : 0};
}

// Both fields are set silently, then the width message is played by hand. The popup thus follows
// the finished pair, and listeners hear one msg_SizeChanged instead of one for each field with a
// half-changed size between them.
void CSizeSettingsView::SetSize(const FrameSize& size) {
  if (mWidth == nullptr || mHeight == nullptr || mPopup == nullptr) return;
  {
    StStopBroadcasting quietWidth(mWidth);
    StStopBroadcasting quietHeight(mHeight);
    StStopBroadcasting quietPopup(mPopup);
    mWidth->SetValue(size.width);
    mHeight->SetValue(size.height);
  }
  SInt32 width = size.width;
  ListenToMessage('Wdth', &width);
}

// Shows the popup item that fits the size without letting the popup answer. Otherwise its 'Size'
// message would write the preset back into the field being edited.
void CSizeSettingsView::Follow(const FrameSize& size) {
  {
    StStopBroadcasting quietPopup(mPopup);
    mPopup->SetValue(ItemForSize(size));
  }
  BroadcastMessage(msg_SizeChanged, nullptr);
}

// Every message handled here carries an SInt32, a popup item or a field value, so a null parameter
// is dropped before it is read.
void CSizeSettingsView::ListenToMessage(MessageT message, void* ioParam) {
  if (mWidth == nullptr || mHeight == nullptr || mPopup == nullptr || ioParam == nullptr) return;
  const SInt32 value = *static_cast<SInt32*>(ioParam);
  switch (message) {
    case 'Size': {
      FrameSize preset;
      // Choosing "Other" or a separator changes nothing: the fields keep their numbers and no size
      // message goes out.
      if (!PresetSize(value, preset)) return;
      {
        StStopBroadcasting quietWidth(mWidth);
        StStopBroadcasting quietHeight(mHeight);
        mWidth->SetValue(preset.width);
        mHeight->SetValue(preset.height);
      }
      BroadcastMessage(msg_SizeChanged, nullptr);
      return;
    }
    case 'Wdth':
      // The changed dimension comes from the message and the other from its field, so the pair
      // does not depend on whether the changed field already holds its new value.
      Follow({value, mHeight->GetValue()});
      return;
    case 'Hght':
      Follow({mWidth->GetValue(), value});
      return;
    default:
      return;
  }
}

// --- Pixel aspect ------------------------------------------------------------------------------

double CAspectRatioView::PresetAspect(SInt32 item) {
  // 0.0 means that the item is no preset; the caller checks the item's range first.
  return item >= 1 && item <= 8 ? kAspectPresets[item - 1] : 0.0;
}

// The comparison is exact. 0.9 gives item 2, while 0.9001 gives kOtherItem, so a near miss is
// never shown as a preset.
SInt32 CAspectRatioView::ItemForAspect(double aspect) {
  for (SInt32 item = 1; item <= 8; ++item)
    if (kAspectPresets[item - 1] == aspect) return item;
  return kOtherItem;
}

// Six decimals are enough to write every preset in full, such as 0.948148. A finer value is
// rounded, and since GetAspect reads the field, the rounded value is the one that counts: one
// third becomes 0.333333.
std::string CAspectRatioView::AspectText(double aspect) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", aspect);
  return buffer;
}

void CAspectRatioView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  BuildInside(*this, kAspectViewPPob, "aspect view");
  mPopup = FindAs<LPopupButton>(*this, 'RatP', "aspect view");
  mField = FindAs<BroadcastEditField>(*this, 'RatE', "aspect view");
  mCaption = FindAs<PointRubText>(*this, 'RAsp', "aspect view");
  mPopup->AddListener(this);
  mField->AddListener(this);
  mCaption->AddListener(this);
  mField->SetKeyFilter(AspectKeyFilter);
  // Dragging changes only the first component and never below 1.0.
  mCaption->SetLimits(kFixedOne, 0x7FFFFFFF, kFixedOne, kFixedOne);
  mCaption->SetLimitsOn(true);
}

void CAspectRatioView::ListenToMessage(MessageT message, void* ioParam) {
  if (mPopup == nullptr || mField == nullptr || mCaption == nullptr) return;
  switch (message) {
    case 'RAsp':
      // The caption's x is 16.16 fixed point: 0x18000 / 0x10000 gives 1.5. The caption is named as
      // the source so that it is not moved again during its own drag.
      if (ioParam != nullptr)
        SetAspectAndSource(double(static_cast<SFixedPoint*>(ioParam)->x) / kFixedOne, mCaption);
      return;
    case 'RatE':
      // The text is parsed afresh, since the aspect is a decimal number; the message's parameter
      // is not used.
      SetAspectAndSource(TextAsDouble(*mField), mField);
      return;
    case 'RatP': {
      const SInt32 item = ioParam != nullptr ? *static_cast<SInt32*>(ioParam) : 0;
      // "Other" has no aspect of its own, so choosing it leaves the field and the caption alone.
      if (item >= 1 && item <= 8) SetAspectAndSource(PresetAspect(item), mPopup);
      return;
    }
    default:
      return;
  }
}

// Brings the popup, field and caption to one aspect, except the one the change came from, so that
// typed text is not reformatted under the user. All three are silent until the method returns;
// without that, setting one would call back here through ListenToMessage. A source that is none of
// the three updates them all.
void CAspectRatioView::SetAspectAndSource(double aspect, LPane* source) {
  if (mPopup == nullptr || mField == nullptr || mCaption == nullptr) return;
  StStopBroadcasting quietField(mField);
  StStopBroadcasting quietPopup(mPopup);
  StStopBroadcasting quietCaption(mCaption);
  if (source != mPopup) mPopup->SetValue(ItemForAspect(aspect));
  if (source != mField) {
    SetText(*mField, AspectText(aspect));
    mField->Draw(nullptr);
  }
  if (source != mCaption) {
    // X2Fix gives 16.16: 1.5 becomes 0x18000. The second component stays at 1.0, so the point's x
    // alone is the ratio.
    const SFixedPoint point{X2Fix(aspect), kFixedOne};
    mCaption->SetPoint(&point);
  }
}

// The field's text is the only store of the aspect; nothing is cached. Callers must check the
// result, as CreateClip does, because the text can be anything the user typed.
double CAspectRatioView::GetAspect() const {
  return mField != nullptr ? TextAsDouble(*mField) : 0.0;
}

// --- Field dominance ---------------------------------------------------------------------------

void CFieldDominanceView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  BuildInside(*this, kFieldDominanceViewPPob, "field dominance view");
  mBox = FindAs<LCheckBox>(*this, '32Cb', "field dominance view");
  mPopup = FindAs<LPopupButton>(*this, 'FDom', "field dominance view");
  mBox->AddListener(this);
  mPopup->AddListener(this);
  // The popup means something only while the box is on, and GetValue reads the popup's enabled
  // state, so the two must agree from the start.
  mPopup->SetEnabled(mBox->GetValue() == 1);
}

void CFieldDominanceView::ListenToMessage(MessageT message, void*) {
  if (message == '32Cb' && mBox != nullptr && mPopup != nullptr)
    mPopup->SetEnabled(mBox->GetValue() == 1);
}

// Codes 2 and 3 name a field order and map to popup items 1 and 2. Any other code turns the box
// off and greys the popup, whose item stays as it was for when the box is turned on again.
void CFieldDominanceView::SetValue(SInt32 code) {
  if (mBox == nullptr || mPopup == nullptr) return;
  const bool ordered = code == 2 || code == 3;
  mBox->SetValue(ordered ? 1 : 0);
  mPopup->SetEnabled(ordered);
  if (ordered) mPopup->SetValue(code - 1);
  Refresh();
}

// A greyed popup means no field order, code 1. Otherwise the item is shifted back: SetValue(3)
// chose item 2, which reads as 3 again.
SInt32 CFieldDominanceView::GetValue() const {
  if (mPopup == nullptr || !mPopup->IsEnabled()) return 1;
  return mPopup->GetValue() + 1;
}

// --- Field render ------------------------------------------------------------------------------

void CFieldRenderView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  BuildInside(*this, kFieldRenderViewPPob, "field render view");
  mBox = FindAs<LCheckBox>(*this, 'Flds', "field render view");
  mUpper = FindAs<LRadioButton>(*this, 'Uppr', "field render view");
  mLower = FindAs<LRadioButton>(*this, 'Lowr', "field render view");
  mBox->AddListener(this);
  // The handler is called by hand, so that the two radios start enabled or greyed to suit the box
  // as the resource set it.
  ListenToMessage('32Cb', nullptr);
}

void CFieldRenderView::ListenToMessage(MessageT message, void*) {
  if (message != '32Cb' || mBox == nullptr) return;
  mUpper->SetEnabled(mBox->GetValue() == 1);
  mLower->SetEnabled(mBox->GetValue() == 1);
}

// Uses the same codes as CFieldDominanceView: 2 for upper, 3 for lower. Any other code only clears
// the box, and the radios keep their last choice.
void CFieldRenderView::SetValue(SInt32 code) {
  if (mBox == nullptr) return;
  mBox->SetValue(code == 2 || code == 3 ? 1 : 0);
  if (code == 2) mUpper->SetValue(1);
  if (code == 3) mLower->SetValue(1);
}

// The box decides first: while it is off the answer is 1 whatever the radios show. With the box
// on, 3 is the answer whenever the upper radio is not on.
SInt32 CFieldRenderView::GetValue() const {
  if (mBox == nullptr || mBox->GetValue() != 1) return 1;
  return mUpper->GetValue() == 1 ? 2 : 3;
}

// --- New clip ----------------------------------------------------------------------------------

void CNewClipSettingsView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  constexpr const char* kPanel = "new clip view";
  BuildInside(*this, kNewClipViewPPob, kPanel);
  mName = FindAs<BroadcastEditField>(*this, 'Name', kPanel);
  mDuration = FindAs<BroadcastEditField>(*this, 'Dura', kPanel);
  mAspect = FindAs<CAspectRatioView>(*this, 'AspR', kPanel);
  mRate = FindAs<CFrameRateView>(*this, 'FpsR', kPanel);
  mSize = FindAs<CSizeSettingsView>(*this, 'SizS', kPanel);
  mFields = FindAs<CFieldDominanceView>(*this, 'FdoM', kPanel);
  mSwatch = FindAs<ColorSwatch>(*this, 'Pick', kPanel);
  mWhite = FindAs<LRadioButton>(*this, 'BGWt', kPanel);
  mColor = FindAs<LRadioButton>(*this, 'BGCl', kPanel);
  mTransparent = FindAs<LRadioButton>(*this, 'AlpT', kPanel);
  mEyedropper = FindAs<LControl>(*this, 'EyeD', kPanel);
  auto* drag = FindAs<RubText>(*this, 'RubD', kPanel);
  drag->SetLinkedPane(mDuration);
  mWhite->AddListener(this);
  mColor->AddListener(this);
  mTransparent->AddListener(this);
  mEyedropper->AddListener(this);

  NewClipServices& services = Services();
  // Starting values for when nothing is remembered: 10 frames at 30000 / 1000 = 30 frames a
  // second, square pixels, no field order and a transparent background.
  SInt32 duration = 10;
  FrameSize size = services.GetDefaultNewClipSize();
  SInt32 frameDuration = 1000, timeScale = 30000, fieldCode = 1;
  double aspect = 1.0;
  bool transparent = true;
  RGBColor color{0, 0, 0};
  const ClipSettings& last = services.GetRememberedClipSettings();
  if (last.mSet) {
    // Both ends of a range belong to it, so frames 1 to 10 give 10 - 1 + 1 = 10. An empty range
    // shows 0, which CreateClip refuses until the user enters a length.
    duration = last.mFrameRange.empty ? 0 : last.mFrameRange.last - last.mFrameRange.first + 1;
    size = {last.mFrameRect.right - last.mFrameRect.left,
            last.mFrameRect.bottom - last.mFrameRect.top};
    frameDuration = last.mFrameDuration;
    timeScale = last.mTimeScale;
    aspect = last.mPixelAspect;
    fieldCode = last.mFieldDominance;
    color = last.mBackgroundColor;
    transparent = last.mTransparent;
  }
  SetText(*mName, services.MakeUntitledName());
  mDuration->SetValue(duration);
  mSize->SetSize(size);
  mRate->SetRateFromScale(frameDuration, timeScale);
  mAspect->SetAspect(aspect);
  mFields->SetValue(fieldCode);
  // Transparent is tested before the colour, because CreateClip remembers white for a transparent
  // clip and the white radio would otherwise come on. The swatch is set only for a colour that has
  // no radio of its own.
  if (transparent) {
    mTransparent->SetValue(1);
  } else if (SameColor(color, kWhite)) {
    mWhite->SetValue(1);
  } else {
    mColor->SetValue(1);
    mSwatch->SetColor(color);
  }
  // Run once after the radios are set, so that the swatch and eyedropper match the final choice.
  FollowBackground();
}

// The swatch and eyedropper serve only the free colour; with white or transparent chosen they are
// greyed and CreateClip ignores the swatch.
void CNewClipSettingsView::FollowBackground() {
  const bool colour = mColor->GetValue() == 1;
  mSwatch->SetEnabled(colour);
  mEyedropper->SetEnabled(colour);
}

void CNewClipSettingsView::ListenToMessage(MessageT message, void* ioParam) {
  // The controls are found one by one in FinishCreateSelf; a message that arrives before the
  // colour radio is known is ignored.
  if (mColor == nullptr) return;
  if (message == 'BGWt' || message == 'BGCl' || message == 'AlpT') FollowBackground();
  // The eyedropper's result comes back to this view as msg_EyedropperColor, handled on the next
  // line, rather than as a return value.
  if (message == 'EyeD') RunEyedropper(*this, *this);
  if (message == EyedropperGetColor::msg_EyedropperColor) TakeEyedropperColour(*mSwatch, ioParam);
}

// Reads and checks all input before anything is built. A refused value throws while out and the
// remembered settings are still untouched.
void CNewClipSettingsView::CreateClip(ClipRef& out, const NewClipCompression* compression) {
  const std::string name = Text(*mName);
  const FrameSize size = mSize->GetSize();
  const SInt32 duration = mDuration->GetValue();
  if (duration < 1)
    ThrowLException(-1, "new clip: duration {} frames, at least 1 allowed", duration);
  // Rect holds signed 16-bit coordinates, so 32767 is the largest side that survives the casts
  // below.
  if (size.width < 1 || size.height < 1 || size.width > 32767 || size.height > 32767)
    ThrowLException(-1, "new clip: frame size {} x {}, 1 to 32767 allowed", size.width,
                    size.height);
  // Rect takes top, left, bottom, right, so the height comes before the width: 640 x 480 becomes
  // {0, 0, 480, 640}.
  const Rect frame{0, 0, SInt16(size.height), SInt16(size.width)};
  // Frames count from 1 and the last one is included, so a duration of 10 is the range 1 to 10.
  const ClipFrameRange range{false, 1, duration};
  SInt32 frameDuration = 1000, timeScale = 30000;
  mRate->GetRate(frameDuration, timeScale);
  if (timeScale < 1)
    ThrowLException(-1, "new clip: frame rate {}, above 0 allowed", Text(*mRate->GetField()));
  const double aspect = mAspect->GetAspect();
  // Written as a negated comparison so that NaN is refused too; aspect <= 0.0 would let it
  // through.
  if (!(aspect > 0.0))
    ThrowLException(-1, "new clip: pixel aspect {}, above 0 allowed", Text(*mAspect->GetField()));
  const bool transparent = mTransparent->GetValue() == 1;
  // A transparent clip is filled with white at alpha 0, the other two choices with their colour at
  // alpha 65535.
  const RGBColor color = mWhite->GetValue() == 1 || transparent ? kWhite : mSwatch->GetColor();
  auto clip = std::make_unique<Clip>(name, frame, range, kPixelFormatBGRA, frameDuration, timeScale,
                                     mFields->GetValue(), color, UInt16(transparent ? 0 : 65535),
                                     transparent, false, aspect, false, compression);
  // Until here the unique_ptr frees the clip if something throws. After release() it no longer
  // owns the clip, which is then reached through out.
  out.SetClip(clip.release());
  // Taken from the finished clip, so the next New Clip panel starts with its size, length, rate
  // and aspect. The background colour is added by hand. Nothing is remembered when an earlier step
  // threw.
  ClipSettings remembered(out);
  remembered.mBackgroundColor = color;
  remembered.mSet = true;
  Services().SetRememberedClipSettings(remembered);
}

// --- Clip settings -----------------------------------------------------------------------------

void CClipSettingsView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  constexpr const char* kPanel = "clip settings view";
  BuildInside(*this, kClipSettingsViewPPob, kPanel);
  mPremultiply = FindAs<LRadioButton>(*this, 'AlpP', kPanel);
  mStraight = FindAs<LRadioButton>(*this, 'AlpS', kPanel);
  mSetAlpha = FindAs<LRadioButton>(*this, 'AlpI', kPanel);
  mSwatch = FindAs<ColorSwatch>(*this, 'PMcl', kPanel);
  mAspect = FindAs<CAspectRatioView>(*this, 'AspR', kPanel);
  mRate = FindAs<CFrameRateView>(*this, 'FpsR', kPanel);
  mFields = FindAs<CFieldDominanceView>(*this, 'FdoM', kPanel);
  mSetAlphaPopup = FindAs<LPopupButton>(*this, 'AlCo', kPanel);
  mTransparent = FindAs<LRadioButton>(*this, 'Tran', kPanel);
  mInvert = FindAs<LCheckBox>(*this, 'InvA', kPanel);
  mEyedropper = FindAs<LControl>(*this, 'EyeD', kPanel);
  mEyedropper->AddListener(this);
  // Registered while not listening: the first radio comes on without the radio handling, so the
  // dependent controls keep the resource's states until a radio is chosen.
  StopListening();
  // Straight alpha comes on only when the resource left all four radios off, so the group always
  // starts with a choice.
  const auto radios = {mStraight, mSetAlpha, mPremultiply, mTransparent};
  bool anyOn = false;
  for (LRadioButton* radio : radios) anyOn = anyOn || radio->GetValue() == 1;
  if (!anyOn) mStraight->SetValue(1);
  for (LRadioButton* radio : radios) AddRadio(radio);
  StartListening();
  // Assumed until LoadFromClip has looked at the footage; FollowRadio enables the invert box by
  // it.
  mIs32Bit = true;
}

void CClipSettingsView::LoadFromClip(const ClipRef& ref) {
  Clip& clip = *ref.GetClip();
  ClipParams s;
  clip.GetSettings(s);
  mRate->SetRateFromScale(clip.GetFrameDuration(), clip.GetTimeScale());
  mAspect->SetAspect(clip.GetPixelAspect());
  mInvert->SetValue(s.invertAlpha ? 1 : 0);
  mSwatch->SetColor(s.premultiplyColor);
  mFields->SetValue(clip.GetFieldDominance());
  // Must be known before a radio is turned on below, because the radio's message leads to
  // FollowRadio, which reads it. It is the footage's depth that counts here, not that of the
  // clip's own frames.
  mIs32Bit = PixelFormatDepth(clip.GetFootagePixelFormat()) == 32;
  mPremultiply->SetEnabled(mIs32Bit);
  mStraight->Enable();
  // Transparent has a radio of its own and takes precedence over straight and set alpha. For
  // premultiplied alpha the flag is not looked at.
  switch (clip.GetAlphaMode()) {
    case kAlphaSetTo:
      // Item 1 stands for full alpha and item 2 for none; StoreSettings turns them back into 65535
      // and 0.
      mSetAlphaPopup->SetValue(s.setAlphaValue != 0 ? 1 : 2);
      (s.transparent ? mTransparent : mSetAlpha)->SetValue(1);
      break;
    case kAlphaStraight:
      (s.transparent ? mTransparent : mStraight)->SetValue(1);
      break;
    case kAlphaPremultiply:
      mPremultiply->SetValue(1);
      break;
    default:
      break;
  }
}

void CClipSettingsView::ListenToMessage(MessageT message, void* ioParam) {
  // The group handles the message first, because FollowRadio asks it which radio is current.
  LRadioGroupView::ListenToMessage(message, ioParam);
  if (message == msg_RadioTurnedOn && mStraight != nullptr) FollowRadio();
  if (mSwatch == nullptr) return;
  if (message == 'EyeD') RunEyedropper(*this, *this);
  if (message == EyedropperGetColor::msg_EyedropperColor) TakeEyedropperColour(*mSwatch, ioParam);
}

void CClipSettingsView::FollowRadio() {
  const PaneIDT current = GetCurrentRadioID();
  // The premultiply colour belongs to premultiplied alpha.
  mSwatch->SetEnabled(current == 'AlpP');
  mEyedropper->SetEnabled(current == 'AlpP');
  mEyedropper->Refresh();
  mSetAlphaPopup->SetEnabled(current == 'AlpI');
  // Inverting needs an alpha channel in the footage, so straight and transparent enable the box
  // only at 32 bits. A set alpha has nothing to invert. Changing to 'AlpP' leaves the box enabled
  // or greyed as it was.
  if (current == 'AlpS' || current == 'Tran') {
    mInvert->SetEnabled(mIs32Bit);
  } else if (current == 'AlpI') {
    mInvert->Disable();
  }
}

// Writes the controls into the record and only reads the clip. Values that do not belong to the
// chosen radio, such as setAlphaValue under straight alpha, keep what the caller put into the
// record.
void CClipSettingsView::StoreSettings(const ClipRef& ref, ClipParams& s) {
  Clip& clip = *ref.GetClip();
  // Cleared first, since only the 'Tran' case sets it; otherwise a clip that was transparent would
  // stay so after another radio is chosen.
  s.transparent = false;
  switch (GetCurrentRadioID()) {
    case 'AlpP':
      s.alphaMode = kAlphaPremultiply;
      s.invertAlpha = mInvert->GetValue() != 0;
      break;
    case 'AlpI':
      s.alphaMode = kAlphaSetTo;
      s.setAlphaValue = mSetAlphaPopup->GetValue() == 1 ? 65535 : 0;
      break;
    case 'AlpS':
      s.alphaMode = kAlphaStraight;
      s.invertAlpha = mInvert->GetValue() != 0;
      break;
    case 'Tran':
      // Transparent is a flag on top of a mode. A set-alpha clip keeps its mode and any other
      // becomes straight, the two modes for which LoadFromClip shows the transparent radio.
      s.alphaMode = clip.GetAlphaMode() == kAlphaSetTo ? kAlphaSetTo : kAlphaStraight;
      s.transparent = true;
      s.invertAlpha = mInvert->GetValue() != 0;
      break;
    default:
      break;
  }
  s.premultiplyColor = mSwatch->GetColor();
  mRate->GetRate(s.frameDuration, s.timeScale);
  s.pixelAspect = mAspect->GetAspect();
  // Into the record only: the undo step takes the clip's settings before as its old state.
  const SInt32 field = mFields->GetValue();
  // Only 2 and 3 name a field order; everything else is stored as 1.
  s.fieldDominance = field == 2 || field == 3 ? field : 1;
}

// --- Clip info ---------------------------------------------------------------------------------

std::string CClipInfoView::FileSizeText(SInt64 bytes) {
  // Units are powers of 1024: 1536 gives "1.50 KB" and 1023 gives "1023 bytes". The unit is chosen
  // before rounding, so 1048575 shows as "1024.00 KB" and not as 1.00 MB.
  char buffer[64];
  if (bytes >= 1073741824)
    std::snprintf(buffer, sizeof buffer, "%.2f GB", double(bytes) / 1073741824.0);
  else if (bytes >= 1048576)
    std::snprintf(buffer, sizeof buffer, "%.2f MB", double(bytes) / 1048576.0);
  else if (bytes >= 1024)
    std::snprintf(buffer, sizeof buffer, "%.2f KB", double(bytes) / 1024.0);
  else
    std::snprintf(buffer, sizeof buffer, "%lld bytes", static_cast<long long>(bytes));
  return buffer;
}

// A codec is named only for footage whose type is the default entry of the I/O type list, and only
// if the name lookup succeeds. The name is a Pascal string: its length is in byte 0 and its text
// starts at byte 1.
std::string CClipInfoView::CompressionText(const Clip& clip) {
  const IOType* movie = GetIOTypeList().GetDefault();
  Str255 name;
  if (clip.HasFootage() && movie != nullptr && clip.GetFootageType() == movie->type &&
      GetCodecName(clip.GetCompressionSettings().mCodecType, name))
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
  return "N/A";
}

// The colour flag matters only at 4 and 8 bits, where a palette may be grey. An unlisted depth
// gives plain "Millions".
std::string CClipInfoView::ColorsText(SInt32 depth, bool color) {
  switch (depth) {
    case 1:
      return "Bitmap";
    case 4:
      return color ? "16 Colors" : "16 Grays";
    case 8:
      return color ? "256 Colors" : "256 Grays";
    case 16:
      return "Thousands";
    case 24:
      return "Millions (24-bit)";
    case 32:
      return "Millions (32-bit)";
    default:
      return "Millions";
  }
}

void CClipInfoView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  BuildInside(*this, kClipInfoViewPPob, "clip info view");
  // The group box only gives the well its place; the panel draws the well itself.
  mWell = FindAs<LPane>(*this, 1400, "clip info view");
  mWell->Hide();
  // As large as the well, height before width in Rect's order. It is made once and reused for
  // every thumbnail.
  GraphicPort::NewOffscreen(mThumbnail, Rect{0, 0, mWell->GetHeight(), mWell->GetWidth()},
                            kPixelFormatBGRA, 0, 0);
  {
    StLockPxls lock(mThumbnail, kLockWrite, kLockWait);
    // Cleared at once, because DrawSelf may copy it before any clip is loaded. Row bytes times
    // height covers the padding at the end of each row as well.
    std::memset(lock.GetBaseAddr(), 0, size_t(mThumbnail->GetRowBytes()) * mWell->GetHeight());
  }
  // Panes 1401 to 1405. Their order is fixed by LoadFromClip: compression, colours, frame size,
  // frame count, file size.
  for (PaneIDT i = 0; i < 5; ++i)
    mFacts[i] = FindAs<LStaticText>(*this, 1401 + i, "clip info view");
}

// Scales the frame into the offscreen picture once. DrawSelf then only copies that picture, so a
// redraw does not fetch the frame from the clip again.
void CClipInfoView::ShowThumbnail(const ClipRef& ref, SInt32 frame) {
  Clip& clip = *ref.GetClip();
  const Rect& bounds = clip.GetFrameBounds();
  Rect fitted;
  RectFitAspect(bounds, mThumbnail->Bounds(), fitted);
  GrPortPtr port = clip.GetFrame(frame);
  port->CopyTo(mThumbnail, port->Bounds(), fitted, kCopyModeCopy, nullptr, TransformBlitEngine);
  Refresh();
}

void CClipInfoView::DrawSelf() {
  if (mWell == nullptr) return;
  Rect r = mWell->GetFrameRect();
  StColorPenState saved;
  // Made offscreen and copied in one step, as the program's controls draw.
  StDrawOffscreen offscreen(r);
  PenNormal();
  RGBColor color;
  GetUIColor(39, color);
  RGBForeColor(&color);
  // QuickDraw draws the end pixel too, while a Rect's right and bottom lie outside it, hence the
  // offsets. The two strokes leave the top right and bottom left corner pixels to neither colour.
  MoveTo(r.left, SInt16(r.bottom - 2));
  MacLineTo(r.left, r.top);
  MacLineTo(SInt16(r.right - 2), r.top);
  GetUIColor(37, color);
  RGBForeColor(&color);
  MoveTo(SInt16(r.right - 1), SInt16(r.top + 1));
  MacLineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
  MacLineTo(SInt16(r.left + 1), SInt16(r.bottom - 1));
  MacInsetRect(&r, 1, 1);
  ForeColor(blackColor);
  MacFrameRect(&r);
  MacInsetRect(&r, 1, 1);
  // The bevel and the black frame take one pixel each on every side, so a well of 100 x 80 shows
  // the picture in 96 x 76.
  CopyToCurrentPort(mThumbnail, mThumbnail->Bounds(), r);
}

void CClipInfoView::LoadFromClip(const ClipRef& ref) {
  Clip& clip = *ref.GetClip();
  ShowThumbnail(ref, clip.GetCurrentFrame());
  const Rect& bounds = clip.GetFrameBounds();
  const ClipFrameRange& range = clip.GetFrameRange();
  const PixelFormat footage = clip.GetFootagePixelFormat();
  // Stays 0 when there is no footage or its file cannot be opened or measured; the panel then
  // shows "0 bytes" instead of failing.
  SInt64 bytes = 0;
  if (clip.HasFootage()) {
    SInt16 file = 0;
    const FSSpec spec = clip.GetFootageSpec();
    // Opened for reading only. The file is closed whether or not its length could be read, but
    // only if the open succeeded.
    if (FSpOpenDF(&spec, fsRdPerm, &file) == noErr) {
      SInt32 length = 0;
      if (GetEOF(file, &length) == noErr) bytes = length;
      FSClose(file);
    }
  }
  SetText(*mFacts[0], CompressionText(clip));
  SetText(*mFacts[1], ColorsText(PixelFormatDepth(footage), PixelFormatIsColor(footage)));
  SetText(*mFacts[2], std::to_string(bounds.right - bounds.left) + " x " +
                          std::to_string(bounds.bottom - bounds.top));
  SetText(*mFacts[3], std::to_string(range.empty ? 0 : range.last - range.first + 1));
  SetText(*mFacts[4], FileSizeText(bytes));
}

// --- Proxy settings ----------------------------------------------------------------------------

SInt32 CProxySettingsView::ScaleItem(SInt32 percent) {
  // Item numbers mirror the kScales table in ListenToMessage, so both must change together. A
  // percentage without an item of its own, such as 110, gives 7.
  switch (percent) {
    case 200:
      return 1;
    case 150:
      return 2;
    case 100:
      return 3;
    case 75:
      return 4;
    case 50:
      return 5;
    case 25:
      return 6;
    default:
      return 7;
  }
}

SInt16 CProxySettingsView::SourceIconFor(bool proxyOn) {
  return proxyOn ? kOriginalFileDisabledIcon : kOriginalFileIcon;
}

// The disabled icon tells that a proxy is set up but switched off. With no proxy mode the icon
// returned does not matter, because UpdateControls hides the pane.
SInt16 CProxySettingsView::ProxyIconFor(UInt32 mode, bool proxyOn) {
  switch (mode) {
    case kProxyCrop:
      return proxyOn ? kCropProxyIcon : kCropProxyDisabledIcon;
    case kProxyScale:
      return proxyOn ? kScaleProxyIcon : kScaleProxyDisabledIcon;
    case kProxyFile:
      return proxyOn ? kFileProxyIcon : kFileProxyDisabledIcon;
    default:
      return kOriginalFileIcon;
  }
}

void CProxySettingsView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  constexpr const char* kPanel = "proxy settings view";
  BuildInside(*this, kProxySettingsViewPPob, kPanel);
  mActive = FindAs<LCheckBox>(*this, 'UseP', kPanel);
  mPanels = FindAs<LMultiPanelView>(*this, 'Stng', kPanel);
  mSourceIcon = FindAs<CColorIconPane>(*this, 'SrcC', kPanel);
  mProxyIcon = FindAs<CColorIconPane>(*this, 'PrxC', kPanel);
  // Every sub-panel is made now, so that its panes can be found and kept.
  for (SInt32 i = 1; i <= mPanels->CountPanels(); ++i) mPanels->SwitchToPanel(i);
  mPosition = FindAs<LStaticText>(*this, 'Posi', kPanel);
  mSize = FindAs<LStaticText>(*this, 'Size', kPanel);
  mTarget = FindAs<LStaticText>(*this, 'TRes', kPanel);
  mFileName = FindAs<LStaticText>(*this, 'FNam', kPanel);
  mScalePopup = FindAs<LPopupButton>(*this, 'SPop', kPanel);
  mScaleField = FindAs<BroadcastEditField>(*this, 'STxt', kPanel);
  for (PaneIDT id : {'OFil', 'Crop', 'Scle'}) AddRadio(FindAs<LRadioButton>(*this, id, kPanel));
  if (GetCurrentRadio() == nullptr) SetCurrentRadioID('OFil');
  // The loop above leaves the last sub-panel showing; this brings up the one for the current radio
  // and sets the mode to match. While no clip is loaded, UpdateControls returns without touching
  // the controls.
  RadioClicked();
  for (PaneIDT id : {'SetC', 'STxt', 'SPop', 'SetF', 'UseP'})
    FindAs<LControl>(*this, id, kPanel)->AddListener(this);
}

void CProxySettingsView::LoadFromClip(const ClipRef& ref) {
  Clip& clip = *ref.GetClip();
  mClip = ref;
  ClipParams s;
  clip.GetSettings(s);
  // Without a proxy mode the flag is taken as off, whatever the clip has stored.
  const bool on = s.proxyMode == kProxyNone ? false : s.proxyActive;
  mMode = s.proxyMode;
  mCropRect = s.proxyCropRect;
  mScale = s.proxyScale;
  mSubstituteFile = s.proxyFootageSpec;
  mSubstituteType = s.proxyFootageType;
  // A crop without width or height is replaced by the whole frame, so the panel and the crop
  // dialog start from a usable rectangle. It reaches the record only if crop is the chosen mode at
  // StoreSettings.
  if (mCropRect.bottom <= mCropRect.top || mCropRect.right <= mCropRect.left)
    mCropRect = clip.GetFrameBounds();
  // None of the three lines serves a file proxy: its mode is kept by the second assignment to
  // mMode below.
  if (mMode == kProxyCrop) SetCurrentRadioID('Crop');
  if (mMode == kProxyScale) SetCurrentRadioID('Scle');
  if (mMode == kProxyNone) SetCurrentRadioID('OFil');
  // Choosing a mode's radio switches the proxy on; the clip's own flag holds.
  mMode = s.proxyMode;
  mProxyOn = on;
  UpdateControls(nullptr);
}

// A handled message ends with msg_ProxyChanged, so that the panel's listeners can follow the new
// proxy. Messages passed on by the default case do not send it.
void CProxySettingsView::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case 'STxt':
      if (ioParam != nullptr) SetScalePercent(*static_cast<SInt32*>(ioParam));
      break;
    case 'SPop': {
      // In the popup's item order, the inverse of ScaleItem. Any item beyond the sixth leaves the
      // scale as it is.
      constexpr float kScales[] = {2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.25f};
      const SInt32 item = ioParam != nullptr ? *static_cast<SInt32*>(ioParam) : 0;
      if (item >= 1 && item <= 6) mScale = kScales[item - 1];
      UpdateControls(mScalePopup);
      break;
    }
    case msg_RadioTurnedOn:
      // The group must settle which radio is current before RadioClicked asks for it.
      LRadioGroupView::ListenToMessage(message, ioParam);
      RadioClicked();
      break;
    case 'UseP':
      mProxyOn = mActive->GetValue() != 0;
      UpdateControls(mActive);
      break;
    case 'SetC':
      if (mClip.HasClip())
        RunProxyCropDialog(mClip, mCropRect, dynamic_cast<LCommander*>(GetWindow()));
      // Shows the position and size of mCropRect after the crop dialog has ended.
      UpdateControls(nullptr);
      break;
    default:
      // 'SetF' stays greyed until the substitute-file flow exists.
      LRadioGroupView::ListenToMessage(message, ioParam);
      return;
  }
  BroadcastMessage(msg_ProxyChanged, this);
}

// Turns the current radio into a mode, its sub-panel and the proxy flag. Choosing any proxy
// switches it on, and the original file switches it off; LoadFromClip relies on restoring the flag
// afterwards.
void CProxySettingsView::RadioClicked() {
  if (mPanels == nullptr) return;
  switch (GetCurrentRadioID()) {
    case 'Crop':
      mMode = kProxyCrop;
      mProxyOn = true;
      break;
    case 'Scle':
      mMode = kProxyScale;
      mProxyOn = true;
      break;
    case 'File':
      mMode = kProxyFile;
      mProxyOn = true;
      break;
    default:
      mMode = kProxyNone;
      mProxyOn = false;
      break;
  }
  mPanels->SwitchToPanel(PanelForMode(mMode));
  UpdateControls(nullptr);
  BroadcastMessage(msg_ProxyChanged, this);
}

// Keeps the scale within 1 to 1600 percent. Typing 2000 sets mScale to 16.0 at once and notes 1600
// in mClampedPercent, but the field goes on showing 2000 until CommitTypedScale may rewrite it. 0
// in mClampedPercent means that nothing waits to be corrected.
void CProxySettingsView::SetScalePercent(SInt32 percent) {
  const SInt32 clamped = percent < 1 ? 1 : (percent > 1600 ? 1600 : percent);
  mScale = float(clamped * 0.01);
  mClampedPercent = clamped != percent ? clamped : 0;
  UpdateControls(mScaleField);
  CommitTypedScale();
}

void CProxySettingsView::CommitTypedScale() {
  // Not while typed into: the field tells its value before each key reaches it, so a rewrite
  // would land under the key.
  if (mClampedPercent == 0 || mScaleField == nullptr || LCommander::GetTarget() == mScaleField)
    return;
  // Silenced, so that the corrected number does not come back as typing through 'STxt'.
  StStopBroadcasting quiet(mScaleField);
  mScaleField->SetValue(mClampedPercent);
  mClampedPercent = 0;
  Beep(*this);
}

// Shows the panel's own state in all its controls. The control named in except is where the change
// came from and is not rewritten, which matters most for a field being typed into. It does nothing
// until a clip is loaded, because the target size needs the clip's full frame.
void CProxySettingsView::UpdateControls(LPane* except) {
  if (!mClip.HasClip() || mActive == nullptr) return;
  const Rect& full = mClip.GetClip()->GetFullFrameRect();
  // Setting the checkbox would otherwise arrive here as 'UseP' and start another update. Listening
  // resumes on the last line, so a return added in between would leave the panel deaf.
  StopListening();
  SetText(*mPosition, std::to_string(mCropRect.left) + " x " + std::to_string(mCropRect.top));
  SetText(*mSize, std::to_string(mCropRect.right - mCropRect.left) + " x " +
                      std::to_string(mCropRect.bottom - mCropRect.top));
  // Each side is truncated on its own: 720 x 486 at 0.75 is 540 x 364.5 and shows as "540 x 364".
  SetText(*mTarget,
          std::to_string(SInt32(std::trunc((full.right - full.left) * double(mScale)))) + " x " +
              std::to_string(SInt32(std::trunc((full.bottom - full.top) * double(mScale)))));
  SetText(*mFileName, PStrToStdString(mSubstituteFile.name));
  if (except != mActive) {
    mActive->SetValue(mProxyOn ? 1 : 0);
    // The active box can be used only when there is a proxy to switch on.
    mActive->SetEnabled(mMode != kProxyNone);
  }
  const SInt32 percent = SInt32(std::trunc(double(mScale) * 100));
  if (except != mScaleField) {
    // StopListening covers only what this panel hears; this keeps the field quiet towards any
    // other listener too.
    StStopBroadcasting quiet(mScaleField);
    mScaleField->SetValue(percent);
  }
  {
    StStopBroadcasting quiet(mScalePopup);
    mScalePopup->SetValue(ScaleItem(percent));
  }
  ShowIcon(*mSourceIcon, SourceIconFor(mProxyOn), true);
  ShowIcon(*mProxyIcon, ProxyIconFor(mMode, mProxyOn), mMode != kProxyNone);
  StartListening();
}

// Only the values of the chosen mode are written. A crop changed before switching to scale is not
// stored, and the record keeps its old crop. Mode and flag are always written.
void CProxySettingsView::StoreSettings(const ClipRef&, ClipParams& s) const {
  switch (mMode) {
    case kProxyCrop:
      s.proxyCropRect = mCropRect;
      break;
    case kProxyScale:
      s.proxyScale = mScale;
      break;
    case kProxyFile:
      s.proxyFootageSpec = mSubstituteFile;
      s.proxyFootageType = mSubstituteType;
      break;
    default:
      break;
  }
  s.proxyMode = mMode;
  s.proxyActive = mProxyOn;
}

// --- Clip range --------------------------------------------------------------------------------

void CClipRangeView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  constexpr const char* kPanel = "clip range view";
  BuildInside(*this, kClipRangeViewPPob, kPanel);
  mLiner = FindAs<CLoadTimeLiner>(*this, 'LTMl', kPanel);
  mInField = FindAs<BroadcastEditField>(*this, 'ITxt', kPanel);
  mOutField = FindAs<BroadcastEditField>(*this, 'OTxt', kPanel);
  mCount = FindAs<LStaticText>(*this, 'LdCt', kPanel);
  mTotal = FindAs<LStaticText>(*this, 'NumF', kPanel);
  mRam = FindAs<LStaticText>(*this, 'RamL', kPanel);
  mDurudIvoze = FindAs<LCheckBox>(*this, 'Disk', kPanel);
  mLiner->AddListener(this);
  mInField->AddListener(this);
  mOutField->AddListener(this);
}

// Both ends are loaded, so in 5 and out 14 give 14 - 5 + 1 = 10 frames.
void CClipRangeView::ShowCount() { SetText(*mCount, std::to_string(mOut - mIn + 1)); }

void CClipRangeView::ShowRangeOnLiner() {
  mLiner->SetRange(mIn, mOut);
  mLiner->Refresh();
}

void CClipRangeView::LoadFromClip(const ClipRef& ref) {
  Clip& clip = *ref.GetClip();
  const ClipFrameRange frames = clip.GetFrameRange();
  const ClipFrameRange load = clip.GetLoadRange();
  // The panel cannot show an empty range: its limits and its count both need a first and a last
  // frame. If both ranges are empty, the message names the frame range.
  if (frames.empty || load.empty)
    ThrowLException(-1, "clip range: an empty {} range", frames.empty ? "frame" : "load");
  mFirst = frames.first;
  mLast = frames.last;
  mIn = load.first;
  mOut = load.last;
  // The limits go in before the range, so that the bar already knows the clip's extent when it is
  // given in and out. The load limit is the clip's whole length, which allows every frame to be
  // chosen.
  mLiner->SetLimits(mFirst, mLast);
  mLiner->SetLoadLimit(mLast - mFirst + 1);
  ShowRangeOnLiner();
  {
    StStopBroadcasting quietIn(mInField);
    StStopBroadcasting quietOut(mOutField);
    mInField->SetValue(mIn);
    mOutField->SetValue(mOut);
  }
  ShowCount();
  SetText(*mTotal, std::to_string(mLast - mFirst + 1));
  mDurudIvoze->SetValue(clip.IsDurudIvoze() ? 1 : 0);
  UpdateRamLoadable(ref, clip.GetFrameBounds());
}

void CClipRangeView::ListenToMessage(MessageT message, void* ioParam) {
  if (ioParam == nullptr || mInField == nullptr) return;
  // The bar's messages carry a TimeLinerRange, the fields' an SInt32. The bar's cases must return
  // before the parameter is read as a number below.
  switch (message) {
    case msg_TimeBarStartDrag:
    case msg_TimeBarRangeDrag:
    case msg_TimeBarEndDrag:
    case msg_TimeBarStartUp:
    case msg_TimeBarRangeUp:
    case msg_TimeBarEndUp: {
      const auto& range = *static_cast<const TimeLinerRange*>(ioParam);
      // A reversed range is ignored and the last good one stays, which keeps mIn <= mOut.
      if (range.last < range.first) return;
      mIn = range.first;
      mOut = range.last;
      {
        // Fields set from the bar are not typing: they send nothing and need no commit.
        StStopBroadcasting quietIn(mInField);
        StStopBroadcasting quietOut(mOutField);
        mInField->SetValue(mIn);
        mOutField->SetValue(mOut);
      }
      ShowCount();
      // Told only when the mouse is released, not at each step of the drag, and only for drags
      // that can move the in frame; a drag of the end leaves it alone.
      if (message == msg_TimeBarStartUp || message == msg_TimeBarRangeUp) {
        SInt32 in = mIn;
        BroadcastMessage(msg_RangeInChanged, &in);
      }
      return;
    }
    default:
      break;
  }
  const SInt32 value = *static_cast<SInt32*>(ioParam);
  // Typed values are held to mFirst <= mIn <= mOut <= mLast. With frames 1 to 100 and out at 50,
  // typing 80 sets mIn to 50 while the field still shows 80.
  if (message == 'ITxt') {
    // The field keeps what is typed until the commit; the range follows at once.
    mIn = value < mFirst ? mFirst : (value > mOut ? mOut : value);
    ShowCount();
    {
      // The bar is moved to follow the field and must not report that as a drag of its own.
      StStopBroadcasting quiet(mLiner);
      ShowRangeOnLiner();
    }
    SInt32 in = mIn;
    BroadcastMessage(msg_RangeInChanged, &in);
  } else if (message == 'OTxt') {
    mOut = value < mIn ? mIn : (value > mLast ? mLast : value);
    ShowCount();
    StStopBroadcasting quiet(mLiner);
    ShowRangeOnLiner();
  }
}

// Replaces what was typed by the in frame really in use and beeps to tell the user. When both
// already agree it does nothing, so it may be called repeatedly.
void CClipRangeView::CommitInField() {
  if (mInField->GetValue() == mIn) return;
  StStopBroadcasting quiet(mInField);
  mInField->SetValue(mIn);
  Beep(*this);
}

void CClipRangeView::CommitOutField() {
  if (mOutField->GetValue() == mOut) return;
  StStopBroadcasting quiet(mOutField);
  mOutField->SetValue(mOut);
  Beep(*this);
}

// Load range, current frame and in/out range go straight to the clip; only the disk checkbox goes
// into the record. The fields are committed first, so that they show the frames really used.
void CClipRangeView::StoreSettings(const ClipRef& ref, ClipParams& s) {
  Clip& clip = *ref.GetClip();
  CommitInField();
  CommitOutField();
  if (mIn > mOut) ThrowLException(-1, "clip range: in frame {} after out frame {}", mIn, mOut);
  const ClipFrameRange range{false, mIn, mOut};
  clip.SetLoadRange(range);
  // The clip is asked what it accepted: an empty answer means that the frames were not taken. The
  // check comes before the current frame and in/out range are touched.
  if (clip.GetLoadRange().empty)
    ThrowLException(-1, "clip range: frames {} to {} outside the clip", mIn, mOut);
  clip.SetCurrentFrame(range.first);
  clip.SetInOutRange(range);
  s.durudIvoze = mDurudIvoze->GetValue() != 0;
}

// Shows how many frames fit the memory budget at the given frame size, which lets a caller pass a
// proxy's smaller size. The count is never shown below 1.
void CClipRangeView::UpdateRamLoadable(const ClipRef& ref, const Rect& frame) {
  Clip& clip = *ref.GetClip();
  SInt32 n = FramesThatFitInBudget(clip.GetFullFrameRect(), frame,
                                   PixelFormatDepth(clip.GetPixelFormat()));
  if (n < 1) n = 1;
  SetText(*mRam, std::to_string(n));
}

// --- Cineon button ------------------------------------------------------------------------------

namespace {

CineonSetupDialog& SetupDialog() {
  // Made at the first call, so a dialog can be installed from start-up code in any order. It is
  // empty until then, and a click on the button has no effect.
  static CineonSetupDialog dialog;
  return dialog;
}

}  // namespace

void SetCineonSetupDialog(CineonSetupDialog dialog) { SetupDialog() = std::move(dialog); }

void CCineonButtonView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  constexpr const char* kPanel = "Cineon button view";
  BuildInside(*this, kCineonButtonViewPPob, kPanel);
  mButton = FindAs<LControl>(*this, msg_CineonButton, kPanel);
  mButton->AddListener(this);
  mEdited = false;
}

// The clip is kept because the button's click comes later and needs it. The button works only for
// footage of the Cineon type.
void CCineonButtonView::LoadFromClip(const ClipRef& ref) {
  mClip = ref;
  const Clip& clip = *ref.GetClip();
  if (clip.GetFootageType() == kCineonFileType)
    mButton->Enable();
  else
    mButton->Disable();
}

void CCineonButtonView::ListenToMessage(MessageT message, void*) {
  if (message != msg_CineonButton) return;
  Clip& clip = *mClip.GetClip();
  ClipImportInfo info;
  clip.FillImportInfo(info);  // throws for an empty frame or load range
  // A cancelled run leaves the panel's copy as the last confirmed one.
  CineonSettings edited = mEdited ? mSettings : info.cineonInfo;
  const CineonSetupDialog& dialog = SetupDialog();
  if (!dialog || !dialog(clip.GetFootageSpec(), edited, dynamic_cast<LCommander*>(GetWindow())))
    return;
  mSettings = edited;
  mEdited = true;
}

void CCineonButtonView::StoreSettings(const ClipRef& ref, ClipParams& settings) const {
  // Until a run of the dialog is confirmed, the record keeps the Cineon settings it came with.
  if (!mEdited) return;
  ref.GetClip();  // 'nilP' for an empty reference
  settings.cineonInfo = mSettings;
}

// Ties each class_ID to its creator, so that building a view from its resource can make these
// panes. It has to run before the first clip dialog is made.
void RegisterClipPanelClasses() {
  URegistrar::RegisterPaneClass(CSizeSettingsView::class_ID, MakePanel<CSizeSettingsView>);
  URegistrar::RegisterPaneClass(CAspectRatioView::class_ID, MakePanel<CAspectRatioView>);
  URegistrar::RegisterPaneClass(CFieldDominanceView::class_ID, MakePanel<CFieldDominanceView>);
  URegistrar::RegisterPaneClass(CFieldRenderView::class_ID, MakePanel<CFieldRenderView>);
  // This panel also needs its super commander, through which Services looks for a lent
  // NewClipServices, so the general creator does not do.
  URegistrar::RegisterPaneClass(
      CNewClipSettingsView::class_ID, [](const SViewRecord& r, const SViewContext& c) -> LPane* {
        return new CNewClipSettingsView(r.PaneInfo(c.superView), c.superCommander);
      });
  URegistrar::RegisterPaneClass(CClipSettingsView::class_ID, MakePanel<CClipSettingsView>);
  URegistrar::RegisterPaneClass(CClipInfoView::class_ID, MakePanel<CClipInfoView>);
  URegistrar::RegisterPaneClass(CProxySettingsView::class_ID, MakePanel<CProxySettingsView>);
  URegistrar::RegisterPaneClass(CClipRangeView::class_ID, MakePanel<CClipRangeView>);
  URegistrar::RegisterPaneClass(CCineonButtonView::class_ID, MakePanel<CCineonButtonView>);
  URegistrar::RegisterPaneClass(CLoadTimeLiner::class_ID, MakePanel<CLoadTimeLiner>);
  URegistrar::RegisterPaneClass(CropPreviewView::class_ID, MakePanel<CropPreviewView>);
  URegistrar::RegisterPaneClass(ColorSwatch::class_ID, MakeSwatch);
  RegisterCompPanelClasses();
}
