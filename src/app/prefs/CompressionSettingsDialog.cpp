#include "app/prefs/CompressionSettingsDialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/text/EditFields.h"

namespace {

// The pop-ups' items in order (the dialog resource lists the same names).
constexpr CodecType kCompressors[] = {
    kRawCodecType,   kAnimationCodecType, kProRes422CodecType, kProRes4444CodecType,
    kDnxhrCodecType, kPngCodecType,       kPhotoJpegCodecType};
constexpr CodecQ kQualities[] = {codecMinQuality,  codecLowQuality, codecNormalQuality,
                                 codecHighQuality, codecMaxQuality, codecLosslessQuality};
// Temporal quality 0 (the least) writes every frame whole: "None".
constexpr CodecQ kTemporalQualities[] = {codecMinQuality, codecLowQuality, codecNormalQuality,
                                         codecHighQuality, codecMaxQuality};
constexpr float kMostFramesPerSecond = 1000;

// The 1-based item of the nearest value at or below `value` in an ascending list (the first item
// when all lie above): a settings record need not hold one of the items.
template <size_t N>
SInt32 ItemAtOrBelow(const CodecQ (&list)[N], CodecQ value) {
  SInt32 item = 1;
  for (size_t i = 0; i < N; ++i)
    if (list[i] <= value) item = SInt32(i + 1);
  return item;
}

template <typename Pane>
Pane& FindDialogPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(kGenericError, "compression settings: pane {} missing", id);
  return *pane;
}

// The 1-based item of the value in the list; the first item for a value it does not hold.
template <typename T, size_t N>
SInt32 ItemOf(const T (&list)[N], T value) {
  for (size_t i = 0; i < N; ++i)
    if (list[i] == value) return SInt32(i + 1);
  return 1;
}

}  // namespace

#ifndef _WIN32
void RaiseAboveSystemDialogs(LWindow&) {}
#endif

bool RunStandardCompressionDialog(SCSpatialSettings& spatial, SCTemporalSettings& temporal,
                                  LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kCompressionSettingsDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  // Opened from inside the system's save dialog, which the program's window layers do not know.
  RaiseAboveSystemDialogs(dialog);
  auto& compressor = FindDialogPane<LPopupButton>(dialog, 'CmpP');
  auto& quality = FindDialogPane<LPopupButton>(dialog, 'QalP');
  auto& temporalQuality = FindDialogPane<LPopupButton>(dialog, 'TmpP');
  auto& rate = FindDialogPane<CFloatEditField>(dialog, 'FPS ');
  compressor.SetValue(ItemOf(kCompressors, spatial.codecType));
  quality.SetValue(ItemAtOrBelow(kQualities, spatial.spatialQuality));
  temporalQuality.SetValue(ItemAtOrBelow(kTemporalQualities, temporal.temporalQuality));
  const float shownRate = float(temporal.frameRate / 65536.0);
  rate.SetFloatValue(shownRate);
  float chosenRate = shownRate;
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message != msg_OK) continue;
    rate.GetFloatValue(chosenRate);
    if (chosenRate > 0 && chosenRate <= kMostFramesPerSecond) break;
    // A movie needs a rate it can time its frames by: the field goes back to the one it had.
    rate.SetFloatValue(shownRate);
    rate.SelectAll();
  }
  const SInt32 c = compressor.GetValue(), k = quality.GetValue(), t = temporalQuality.GetValue();
  if (c >= 1 && c <= SInt32(std::size(kCompressors))) spatial.codecType = kCompressors[c - 1];
  if (k >= 1 && k <= SInt32(std::size(kQualities))) spatial.spatialQuality = kQualities[k - 1];
  if (t >= 1 && t <= SInt32(std::size(kTemporalQualities)))
    temporal.temporalQuality = kTemporalQualities[t - 1];
  // The field shows three decimals: an untouched field keeps the exact rate (29.97 is not
  // 1964113/65536 in three decimals).
  if (std::fabs(chosenRate - shownRate) >= 0.0005f)
    temporal.frameRate = Fixed(std::lround(double(chosenRate) * 65536));
  // Photo - JPEG, ProRes 422 and DNxHR hold no alpha; the others' best form is 32 bits: the
  // depths they write.
  const CodecType c24[] = {kPhotoJpegCodecType, kProRes422CodecType, kDnxhrCodecType};
  spatial.depth =
      std::find(std::begin(c24), std::end(c24), spatial.codecType) != std::end(c24) ? 24 : 32;
  return true;
}

// Step by step as QuickTime's standard compression component is driven: prime it with the
// record's spatial and temporal settings, run its dialog, read both back. Every result but the
// dialog's Cancel is reported; a failed reading of the spatial settings changes nothing.
bool RunCompressionSettingsDialog(QTSettings& settings, SInt16 /*flag*/) {
  ComponentInstance ci = nullptr;
  if (OpenADefaultComponent(StandardCompressionType, StandardCompressionSubType, &ci) != noErr ||
      ci == nullptr)
    return false;
  struct Closer {
    ComponentInstance ci;
    ~Closer() { CloseComponent(ci); }
  } closer{ci};
  SCSpatialSettings spatial{settings.mCodecType, anyCodec, settings.mDepth,
                            CodecQ(settings.mSpatialQuality)};
  SCTemporalSettings temporal{CodecQ(settings.mTemporalQuality), settings.mFramesPerSecond,
                              settings.mKeyFrameInterval};
  ReportOSErr(SCSetInfo(ci, scSpatialSettingsType, &spatial));
  ReportOSErr(SCSetInfo(ci, scTemporalSettingsType, &temporal));
  const OSErr asked = SCRequestSequenceSettings(ci);
  if (asked == 1) return false;
  ReportOSErr(asked);
  const OSErr gotSpatial = SCGetInfo(ci, scSpatialSettingsType, &spatial);
  ReportOSErr(gotSpatial);
  if (gotSpatial != noErr) return false;
  settings.mCodecType = spatial.codecType;
  settings.mCodec = 0;  // the component is run-time state, never a number
  settings.mDepth = spatial.depth;
  settings.mSpatialQuality = SInt32(spatial.spatialQuality);
  const OSErr gotTemporal = SCGetInfo(ci, scTemporalSettingsType, &temporal);
  ReportOSErr(gotTemporal);
  if (gotTemporal == noErr) {
    settings.mTemporalQuality = SInt32(temporal.temporalQuality);
    settings.mFramesPerSecond = temporal.frameRate;
    settings.mKeyFrameInterval = temporal.keyFrameRate;
  }
  return true;
}

bool RunCompressionSettingsDialog(ExportCompression& compression) {
  QTSettings settings = QTSettingsOf(compression);
  if (!RunCompressionSettingsDialog(settings, 0)) return false;
  compression = ExportCompressionOf(settings);
  return true;
}

void InstallStandardCompressionDialog() {
  SetStdCompressionDialog([](SCSpatialSettings& spatial, SCTemporalSettings& temporal) {
    return RunStandardCompressionDialog(spatial, temporal);
  });
}
