/*
 * Fills the panel from LiveRenderSettings and VideoMirrorState, then holds edits in the panes and
 * in two compression copies until SaveToProgram writes them back. The size and rate panels turn a
 * message from one control into updates of the others, with broadcasting stopped so that no update
 * returns as a new message. FinishCreateSelf must run first, since it finds the panes that later
 * methods use without a null test. The web frame rate lives both in the rate panel and, as 16.16
 * fixed point, in the web compression, and is carried across around the compression dialog and on
 * saving.
 */
#include "app/prefs/RenderSettingsPrefs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/shell/PrefsSettings.h"
#include "base/PStrings.h"
#include "media/SaveJob.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/VideoOutput.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"

namespace {

// One in 16.16 fixed point: a rate of 12.5 is held as 12.5 * 65536 = 819200.
constexpr SInt32 kFixedOne = 0x10000;
// The most a side of the web preview may have, and the most frames a second.
constexpr SInt32 kMostWebSide = 4096;
constexpr SInt32 kMostWebRateThousandths = 1000 * 1000;

// Items 1 to 6 of the size pop-up; the separator is -1 x -1.
constexpr FrameSize kWebSizes[] = {{120, 90},  {160, 120}, {180, 120},
                                   {320, 240}, {400, 300}, {-1, -1}};
// Whole numbers, which a rate rounded to hundredths can equal exactly; WebItemForRate compares
// with == and relies on that.
constexpr double kWebRates[] = {5, 6, 8, 10, 12, 15};

// The hardware DV codecs the image compression manager may list.
constexpr CodecType kHardwareDVCodecs[] = {'dtNT', 'dtPA', 'dtnt', 'dtpa'};

// The popup's items replaced by a ';' list ('-' a separator), without a message.
void SetPopupItems(LPopupButton& popup, const char* items) {
  StStopBroadcasting quiet(&popup);
  popup.RemoveAllItems();
  std::string all = items;
  size_t start = 0;
  for (;;) {
    // For "5;6;8" the first cut is at 1, giving "5" and a new start of 2. The last item has no ';'
    // after it, so npos takes the rest of the string and ends the loop. An empty list still
    // appends one empty item.
    const size_t cut = all.find(';', start);
    Str255 text;
    StdStringToPStr(all.substr(start, cut == std::string::npos ? cut : cut - start), text);
    popup.AppendItem(text);
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  // The maximum follows the new item count before item 1 is chosen. Whatever was chosen before is
  // lost, so a caller sets its own value afterwards.
  popup.SetMaxValue(popup.CountItems());
  popup.SetValue(1);
}

// A Str255 holds its length in byte 0 and at most 255 characters, so 256 bytes leave room for the
// terminator strtod needs. Empty text or text that starts with no number gives 0.
double TextAsDouble(const LPane& pane) {
  Str255 text;
  pane.GetDescriptor(text);
  char buffer[256];
  std::memcpy(buffer, text + 1, text[0]);
  buffer[text[0]] = 0;
  return std::strtod(buffer, nullptr);
}

// dynamic_cast gives null for a null pointer as well as for a pane of another class, so one test
// covers both. The message spells the ID from its highest byte down, so 'RzSz' reads as RzSz.
template <typename Pane>
Pane* FindPanelPane(LView& view, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(view.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(kGenericError, "render settings: pane '{}' missing or of another class",
                    std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
  return pane;
}

void EnableIf(LPane& pane, bool on) {
  if (on)
    pane.Enable();
  else
    pane.Disable();
}

}  // namespace

// --- Web frame size -----------------------------------------------------------------------------

const char* CWebSizeSettingsView::PresetItems() {
  return "120 x 90;160 x 120;180 x 120;320 x 240;400 x 300;-;Other";
}

// Item 4 gives 320 x 240. Item 6 is in the table but is refused by its negative width, and 7
// ("Other") lies past the end. `out` is left untouched on false.
bool CWebSizeSettingsView::WebPresetSize(SInt32 item, FrameSize& out) {
  if (item < 1 || item > SInt32(std::size(kWebSizes)) || kWebSizes[item - 1].width < 0)
    return false;
  out = kWebSizes[item - 1];
  return true;
}

// Both sides must match: 320 x 240 is item 4, while 320 x 200 falls through to "Other".
SInt32 CWebSizeSettingsView::WebItemForSize(const FrameSize& size) {
  for (SInt32 item = 1; item <= SInt32(std::size(kWebSizes)); ++item)
    if (kWebSizes[item - 1].width == size.width && kWebSizes[item - 1].height == size.height)
      return item;
  return kOtherItem;
}

void CWebSizeSettingsView::ListenToMessage(MessageT message, void* ioParam) {
  LPopupButton* popup = GetPopup();
  BroadcastEditField* width = GetWidthField();
  BroadcastEditField* height = GetHeightField();
  // Tested before the null checks, so the base class gets the other messages even when a pane or
  // the parameter is null.
  if (message != 'Size' && message != 'Wdth' && message != 'Hght')
    return CSizeSettingsView::ListenToMessage(message, ioParam);
  if (popup == nullptr || width == nullptr || height == nullptr || ioParam == nullptr) return;
  const SInt32 value = *static_cast<SInt32*>(ioParam);
  if (message == 'Size') {
    FrameSize preset;
    // The separator and "Other" stand for no size, so choosing them leaves the typed width and
    // height alone.
    if (!WebPresetSize(value, preset)) return;
    // Both fields are quiet before either changes. A 'Wdth' message sent between the two calls
    // would be judged with the old height and could move the pop-up to "Other".
    StStopBroadcasting quietWidth(width);
    StStopBroadcasting quietHeight(height);
    width->SetValue(preset.width);
    height->SetValue(preset.height);
    return;
  }
  // The edited side comes from the message, the other from its field. With a height of 240, a
  // width of 320 selects item 4 and a width of 321 selects item 7.
  const FrameSize now = message == 'Wdth' ? FrameSize{value, height->GetValue()}
                                          : FrameSize{width->GetValue(), value};
  StStopBroadcasting quietPopup(popup);
  popup->SetValue(WebItemForSize(now));
}

// --- Web frame rate -----------------------------------------------------------------------------

const char* CWebFrameRateView::PresetItems() { return "5;6;8;10;12;15;Other"; }

// 0 means "no preset"; ListenToMessage tests for a rate above 0 before it uses the result.
double CWebFrameRateView::WebPresetRate(SInt32 item) {
  return item >= 1 && item <= SInt32(std::size(kWebRates)) ? kWebRates[item - 1] : 0.0;
}

// An exact comparison, meant for a rate already rounded by SetFrameRate: 12 is item 5, 12.5 is
// "Other".
SInt32 CWebFrameRateView::WebItemForRate(double rate) {
  for (SInt32 item = 1; item <= SInt32(std::size(kWebRates)); ++item)
    if (kWebRates[item - 1] == rate) return item;
  return kOtherItem;
}

void CWebFrameRateView::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case kFrameRateFieldID:
      // The rate is read from the field's text, not from ioParam. Passing the field as source
      // keeps SetFrameRate from rewriting what is being typed.
      if (GetField() != nullptr) SetFrameRate(TextAsDouble(*GetField()), GetField());
      return;
    case kFrameRatePopupID: {
      const SInt32 item = ioParam != nullptr ? *static_cast<SInt32*>(ioParam) : 0;
      // "Other" gives 0 here and changes nothing, so the field keeps its rate.
      if (WebPresetRate(item) > 0) SetFrameRate(WebPresetRate(item), GetPopup());
      return;
    }
    case kFrameRateCaptionID:
      // The caption reports its rate as the x of a point in 16.16 fixed point: 819200 becomes
      // 12.5.
      if (ioParam != nullptr)
        SetFrameRate(double(static_cast<SFixedPoint*>(ioParam)->x) / kFixedOne, GetCaption());
      return;
    default:
      return CFrameRateView::ListenToMessage(message, ioParam);
  }
}

void CWebFrameRateView::SetFrameRate(double rate, LPane* source) {
  LPopupButton* popup = GetPopup();
  BroadcastEditField* field = GetField();
  PointRubText* caption = GetCaption();
  if (popup == nullptr || field == nullptr || caption == nullptr) return;
  StStopBroadcasting quietField(field);
  StStopBroadcasting quietPopup(popup);
  StStopBroadcasting quietCaption(caption);
  // std::round rounds half away from zero.
  rate = std::round(rate * 100) * 0.01;
  // The source keeps its own form: a typed 12.346 stays in the field while the pop-up and the
  // caption work from 12.35.
  if (source != popup) popup->SetValue(WebItemForRate(rate));
  if (source != field) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.2f", rate);
    Str255 text;
    text[0] = UInt8(std::clamp(length, 0, 255));
    std::memcpy(text + 1, buffer, text[0]);
    field->SetDescriptor(text);
    field->Draw(nullptr);
  }
  if (source != caption) {
    const double fixed = rate * kFixedOne;
    // Converting a double too large for SInt32 is undefined, so rates from 32768 up are held at
    // the largest value. Below that the fraction is cut: 12.35 * 65536 = 809369.6 becomes 809369.
    const SFixedPoint point{fixed >= 2147483647.0 ? 0x7FFFFFFF : SInt32(std::trunc(fixed)),
                            kFixedOne};
    caption->SetPoint(&point);
  }
}

// --- The panel ----------------------------------------------------------------------------------

void RenderSettingsPrefs::FinishCreateSelf() {
  // These lookups throw on failure, so once they are done the seven pointers are not null and the
  // rest of the class uses them directly.
  mWebSettings = FindPanelPane<LPushButton>(*this, msg_WebSettings);
  mDVSettings = FindPanelPane<LPushButton>(*this, msg_DVSettings);
  mStreamingFormat = FindPanelPane<LPopupButton>(*this, 'Wpop');
  mHardware = FindPanelPane<LPopupButton>(*this, msg_HardwarePopup);
  mWebSize = FindPanelPane<CWebSizeSettingsView>(*this, 'RzSz');
  mWebRate = FindPanelPane<CWebFrameRateView>(*this, 'FPSv');
  mLivePaint = FindPanelPane<LCheckBox>(*this, 'VpLp');
  mWebSettings->AddListener(this);
  mDVSettings->AddListener(this);
  mHardware->AddListener(this);
  // The web presets are shorter than the clip sizes: the pop-up gives the room back.
  if (LPopupButton* sizes = mWebSize->GetPopup()) {
    sizes->ResizeFrameBy(-40, 0);
    SetPopupItems(*sizes, CWebSizeSettingsView::PresetItems());
  }
  if (LPopupButton* rates = mWebRate->GetPopup())
    SetPopupItems(*rates, CWebFrameRateView::PresetItems());
  // Loading comes last because SetPopupItems puts a pop-up back on item 1; filled earlier, the
  // stored size and rate would lose their items.
  FillPanes();
}

void RenderSettingsPrefs::FillPanes() {
  const RenderSettings& r = LiveRenderSettings();
  // Runs before the live-paint box is loaded, since it decides whether that box is enabled, and
  // the box takes the stored value only when it is.
  FillHardwareOutputs();
  mDVCompression = r.dvCompression;
  {
    StStopBroadcasting quiet(mStreamingFormat);
    SetPopupItems(*mStreamingFormat, "QuickTime");
  }
  mStreamingFormat->Enable();
  mWebSettings->Enable();
  mWebCompression = r.webCompression;
  mWebSize->SetSize({r.webMovieBounds.right - r.webMovieBounds.left,
                     r.webMovieBounds.bottom - r.webMovieBounds.top});
  // The rate is value over scale, so a stored scale of 0 or less is replaced by 1 as the divisor.
  mWebRate->SetRateFromScale(r.webRateScale > 0 ? r.webRateScale : 1, r.webRateValue);
  if (mLivePaint->IsEnabled()) SetBox('VpLp', r.videoMirrorLivePaint);
}

// The fallback is static so that the returned reference stays valid after the call.
const CompressionSettingsDialog& RenderSettingsPrefs::Dialog() const {
  static const CompressionSettingsDialog kNone;
  const LWindow* window = GetWindow();
  const auto* lent = window != nullptr ? window->FindService<CompressionSettingsDialog>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}

void RenderSettingsPrefs::ListenToMessage(MessageT message, void*) {
  switch (message) {
    case msg_WebSettings: {
      SInt32 scale = 0, value = 0;
      mWebRate->GetRate(scale, value);
      // The dialog opens with the rate now shown in the panel. The product is taken in 64 bits
      // because value * 65536 passes SInt32 from 32768 up: value 12500 over scale 1000 gives
      // 819200.
      if (scale > 0) mWebCompression.mFramesPerSecond = SInt32(SInt64(value) * 65536 / scale);
      ExportCompression edited = ExportCompressionOf(mWebCompression);
      // The dialog works on `edited`, and the panel's copy is replaced only when it returns true.
      // The live settings wait for SaveToProgram.
      if (RunCompressionSettings(Dialog(), edited)) mWebCompression = QTSettingsOf(edited);
      const double rate = double(mWebCompression.mFramesPerSecond) / 65536.0;
      // The way back, in thousandths rounded to the nearest: 819200 / 65536 = 12.5 becomes 12500
      // over 1000.
      mWebRate->SetRateFromScale(1000, SInt32(std::trunc(rate * 1000 + 0.5)));
      return;
    }
    case msg_DVSettings: {
      ExportCompression edited = ExportCompressionOf(mDVCompression);
      if (RunCompressionSettings(Dialog(), edited)) mDVCompression = QTSettingsOf(edited);
      return;
    }
    case msg_HardwarePopup:
      // Item 1 is "None", which has no output for live painting to reach.
      EnableIf(*mLivePaint, mHardware->GetValue() != 1);
      return;
    default:
      return;
  }
}

void RenderSettingsPrefs::SaveToProgram() {
  RenderSettings& r = LiveRenderSettings();
  const SInt32 item = mHardware->GetValue();
  // Pop-up items count from 1 and mOutputs from 0, so item 3 is mOutputs[2] and item 1 the default
  // output of "None".
  if (item >= 1 && size_t(item) <= mOutputs.size()) {
    SetVideoMirrorOutput(mOutputs[size_t(item) - 1]);
    // The stored words come from VideoMirrorState after the switch, not from the list entry.
    LiveGeneralSettings().videoOutput = VideoMirrorState().ToWords();
  }
  r.dvCompression = mDVCompression;
  // A rate the field cannot give (empty, 0, beyond a thousand frames a second) keeps the stored
  // one: the preview needs a rate to time its frames by.
  SInt32 scale = 0, value = 0;
  mWebRate->GetRate(scale, value);
  // The scale is tested first because it divides. Value 12500 over scale 1000 gives 12500
  // thousandths and is accepted.
  if (scale > 0 && value >= 1 && SInt64(value) * 1000 / scale <= kMostWebRateThousandths) {
    r.webRateScale = scale;
    r.webRateValue = value;
  }
  // Computed from the stored pair, not from the local one, so that a refused rate leaves the
  // compression in step with the rate that was kept.
  mWebCompression.mFramesPerSecond = SInt32(SInt64(r.webRateValue) * 65536 / r.webRateScale);
  r.webSettingsKind = 1;
  r.webCompression = mWebCompression;
  const FrameSize size = mWebSize->GetSize();
  // A Rect is top, left, bottom, right, so the height comes first: 320 x 240 is stored as {0, 0,
  // 240, 320}. The clamp also keeps both sides within SInt16.
  r.webMovieBounds = Rect{0, 0, SInt16(std::clamp<SInt32>(size.height, 1, kMostWebSide)),
                          SInt16(std::clamp<SInt32>(size.width, 1, kMostWebSide))};
  r.videoMirrorLivePaint = mLivePaint->GetValue() == 1;
  SetVideoMirrorLivePaint(r.videoMirrorLivePaint);
}

// "Hardware codec:": "None", each hardware DV codec, then each display mode of each video output
// as long as the menu holds fewer than 100 items; the current output chosen. Without any of them
// the pop-up, the DV "Settings..." and the live-paint box are disabled.
void RenderSettingsPrefs::FillHardwareOutputs() {
  LPopupButton& popup = *mHardware;
  const VideoMirrorOutput current = VideoMirrorState();
  StStopBroadcasting quiet(&popup);
  popup.RemoveAllItems();
  // Starts with the entry for "None". From here on each AppendItem is paired with a push_back;
  // breaking the pairing would make SaveToProgram pick the wrong output.
  mOutputs.assign(1, VideoMirrorOutput{});
  Str255 text;
  StdStringToPStr("None", text);
  popup.AppendItem(text);
  SInt32 chosen = 1;
  CodecNameSpecList* codecs = nullptr;
  if (GetCodecNameList(&codecs, 1) == noErr && codecs != nullptr) {
    for (SInt16 i = 0; i < codecs->count && popup.CountItems() < kMostHardwareItems; ++i) {
      const CodecNameSpec& codec = codecs->list[i];
      if (std::find(std::begin(kHardwareDVCodecs), std::end(kHardwareDVCodecs), codec.cType) ==
          std::end(kHardwareDVCodecs))
        continue;
      popup.AppendItem(codec.typeName);
      const VideoMirrorOutput entry{kVideoMirrorCodecKind, codec.cType, 0, nullptr, 0};
      mOutputs.push_back(entry);
      if (entry.kind == current.kind && entry.typeCode == current.typeCode)
        chosen = popup.CountItems();
    }
    DisposeCodecNameList(codecs);
  }
  // The Component Manager takes zero fields as "any", so the search visits video outputs of
  // whatever subtype and manufacturer.
  const ComponentDescription want{QTVideoOutputComponentType, 0, 0, 0, 0};
  for (Component c = FindNextComponent(nullptr, &want); c != nullptr;
       c = FindNextComponent(c, &want)) {
    ComponentDescription cd{};
    GetComponentInfo(c, &cd, nullptr, nullptr, nullptr);
    ComponentInstance output = nullptr;
    QTAtomContainer modes = nullptr;
    // A component that will not open is passed over; there is no instance to close.
    if (OpenAComponent(c, &output) != noErr) continue;
    if (QTVideoOutputGetDisplayModeList(output, &modes) == noErr) {
      // QTGetAtomDataPtr returns a pointer into the container, so it stays locked until the names
      // have been copied into `shown`.
      QTLockContainer(modes);
      const SInt16 count =
          QTCountChildrenOfType(modes, kParentAtomIsContainer, kQTVODisplayModeItem);
      for (SInt16 i = 1; i <= count && popup.CountItems() < kMostHardwareItems; ++i) {
        QTAtomID id = 0;
        const QTAtom mode =
            QTFindChildByIndex(modes, kParentAtomIsContainer, kQTVODisplayModeItem, i, &id);
        SInt32 size = 0;
        Ptr name = nullptr;
        std::string shown;
        // A mode without a readable name still gets an item, with empty text, and its entry in
        // mOutputs. A name is cut at 255 bytes, the most a Str255 holds.
        if (QTGetAtomDataPtr(modes, QTFindChildByID(modes, mode, kQTVOName, 1, nullptr), &size,
                             &name) == noErr &&
            name != nullptr)
          shown.assign(name, size_t(std::clamp<SInt32>(size, 0, 255)));
        StdStringToPStr(shown, text);
        popup.AppendItem(text);
        const VideoMirrorOutput entry{kVideoMirrorOutputKind, cd.componentSubType,
                                      cd.componentManufacturer, nullptr, UInt32(id)};
        mOutputs.push_back(entry);
        if (entry.SameChoice(current)) chosen = popup.CountItems();
      }
      QTUnlockContainer(modes);
      QTDisposeAtomContainer(modes);
    }
    CloseComponent(output);
  }
  popup.SetMaxValue(popup.CountItems());
  const bool any = popup.CountItems() > 1;
  // `chosen` is still 1 when the current output was not found, which shows "None".
  if (any) popup.SetValue(chosen);
  EnableIf(popup, any);
  EnableIf(*mDVSettings, any);
  EnableIf(*mLivePaint, any);
}

namespace {

// One template yields a plain creation function for each class, which is what RegisterPaneClass is
// handed.
template <class Pane>
LPane* MakePane(const SViewRecord& r, const SViewContext& c) {
  return new Pane(r.PaneInfo(c.superView));
}

}  // namespace

// A view resource names its panes by class ID, so this has to run before a resource using these
// three is read.
void RegisterRenderSettingsPrefsClasses() {
  URegistrar::RegisterPaneClass(RenderSettingsPrefs::class_ID, MakePane<RenderSettingsPrefs>);
  URegistrar::RegisterPaneClass(CWebSizeSettingsView::class_ID, MakePane<CWebSizeSettingsView>);
  URegistrar::RegisterPaneClass(CWebFrameRateView::class_ID, MakePane<CWebFrameRateView>);
}
