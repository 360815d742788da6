/*
 * Keeps a popup, a text field and a draggable caption agreeing on one frame rate. A broadcast from
 * a control enters ListenToMessage, which turns it into a rate and passes it to SetRate with that
 * control as the source; SetRate rounds the rate and writes it to the other two. No number is
 * stored: GetRate reads the rate back from the field's text. Until FinishCreateSelf has found the
 * panes, SetRate does nothing and GetRate gives 0.
 */
#include "ui/text/FrameRateView.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"

namespace {

constexpr double kPresetRates[] = {24.0, 25.0, 29.97, 30.0};
constexpr SInt32 kFixedOne = 0x10000;

template <class T>
T* FindAs(LView& view, PaneIDT id) {
  auto* pane = dynamic_cast<T*>(view.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(-1, "frame-rate view: pane '{}' missing or of another class",
                    std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
  return pane;
}

// The Pascal string's length byte allows at most 255 characters, so 256 bytes hold them and the
// terminator strtod needs. Text with no leading number gives 0.
double TextAsDouble(const LPane& pane) {
  Str255 text;
  pane.GetDescriptor(text);
  char buffer[256];
  std::memcpy(buffer, text + 1, text[0]);
  buffer[text[0]] = 0;
  return std::strtod(buffer, nullptr);
}

// Cuts off the fraction, so 29.97 gives 1964113 (from 1964113.92). Rates of 32768 and up would not
// fit and are held at the largest value.
SInt32 FixedFromDouble(double value) {
  const double fixed = value * kFixedOne;
  if (fixed >= 2147483647.0) return 0x7FFFFFFF;
  return SInt32(std::trunc(fixed));
}

}  // namespace

CFrameRateView::CFrameRateView(const SPaneInfo& info) : LView(info) {}

double CFrameRateView::PresetRate(SInt32 item) {
  return item >= 1 && item <= 4 ? kPresetRates[item - 1] : 0.0;
}

// Compares exactly, which works because SetRate rounds to thousandths first: 29.97 finds item 3,
// while 23.976 gives item 5.
SInt32 CFrameRateView::ItemForRate(double rate) {
  for (SInt32 item = 1; item <= 4; ++item)
    if (kPresetRates[item - 1] == rate) return item;
  return kFrameRateOtherItem;
}

void CFrameRateView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  LCommander* commander = GetWindow();
  if (UReanimator::ReadObjects(kFrameRateViewPPob, this, commander) == nullptr)
    ThrowLException('nilP', "frame-rate view: view hierarchy {} not made", kFrameRateViewPPob);
  mPopup = FindAs<LPopupButton>(*this, kFrameRatePopupID);
  mField = FindAs<BroadcastEditField>(*this, kFrameRateFieldID);
  mCaption = FindAs<PointRubText>(*this, kFrameRateCaptionID);
  mPopup->AddListener(this);
  mField->AddListener(this);
  mCaption->AddListener(this);
  // Equal y limits leave only horizontal drags with an effect, and CursorForLimits then picks the
  // two-way cursor. The x minimum stops a drag at 1 frame per second.
  mCaption->SetLimits(kFixedOne, 0x7FFFFFFF, kFixedOne, kFixedOne);
  mCaption->SetLimitsOn(true);
  mField->SetKeyFilter(FloatKeyFilter);
}

void CFrameRateView::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case kFrameRateFieldID:
      if (mField != nullptr) {
        // Set here and not in SetRate, so a rate that the owner sets does not count as the user's
        // choice.
        mRateChosen = true;
        SetRate(TextAsDouble(*mField), mField);
      }
      break;
    case kFrameRatePopupID: {
      const SInt32 item = ioParam != nullptr ? *static_cast<SInt32*>(ioParam) : 0;
      // The "Other" item has no rate of its own, so choosing it changes nothing.
      if (item >= 1 && item <= 4) {
        mRateChosen = true;
        SetRate(PresetRate(item), mPopup);
      }
      break;
    }
    case kFrameRateCaptionID:
      if (ioParam != nullptr) {
        mRateChosen = true;
        SetRate(double(static_cast<SFixedPoint*>(ioParam)->x) / kFixedOne, mCaption);
      }
      break;
    default:
      break;
  }
}

void CFrameRateView::GetRate(SInt32& outScale, SInt32& outValue) const {
  outScale = 1000;
  outValue = mField != nullptr ? SInt32(std::trunc(TextAsDouble(*mField) * 1000 + 0.5)) : 0;
}

void CFrameRateView::SetRateFromScale(SInt32 scale, SInt32 value) {
  SetRate(double(value) / double(scale));
}

void CFrameRateView::SetRate(double rate, LPane* source) {
  if (mPopup == nullptr || mField == nullptr || mCaption == nullptr) return;
  // Without these, the changes below could come back through ListenToMessage and be taken for the
  // user's.
  StStopBroadcasting quietField(mField);
  StStopBroadcasting quietPopup(mPopup);
  StStopBroadcasting quietCaption(mCaption);
  double thousandths = rate * 1000;
  // Half a thousandth away from zero before truncating rounds negative rates the same way as
  // positive ones.
  thousandths += thousandths > 0 ? 0.5 : -0.5;
  rate = std::trunc(thousandths) * 0.001;
  if (source != mPopup) mPopup->SetValue(ItemForRate(rate));
  if (source != mField) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.2f", rate);
    Str255 text;
    text[0] = UInt8(length);
    std::memcpy(text + 1, buffer, size_t(length));
    mField->SetDescriptor(text);
    mField->Draw(nullptr);
  }
  if (source != mCaption) {
    const SFixedPoint point{FixedFromDouble(rate), kFixedOne};
    mCaption->SetPoint(&point);
  }
}
