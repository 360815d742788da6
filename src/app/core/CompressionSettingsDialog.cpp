#include "app/core/CompressionSettingsDialog.h"

#include "app/core/CZoetropeApp.h"
#include "app/core/SmallDialogs.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"

namespace {

// The pop-ups' items in order (the dialog resource lists the same names).
constexpr CodecType kCompressors[] = {kRawCodecType, kAnimationCodecType, kPhotoJpegCodecType};
constexpr CodecQ kQualities[] = {codecMinQuality,  codecLowQuality, codecNormalQuality,
                                 codecHighQuality, codecMaxQuality, codecLosslessQuality};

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

bool RunCompressionSettingsDialog(ExportCompression& settings, LCommander* superCommander) {
  StKeepTarget keep;
  StDialogHandler handler(
      kCompressionSettingsDialogID,
      superCommander != nullptr ? superCommander : static_cast<LCommander*>(GetZoetropeApp()));
  LDialogBox& dialog = *handler.GetDialog();
  // Opened from inside the system's save dialog, which the program's window layers do not know.
  RaiseAboveSystemDialogs(dialog);
  auto& compressor = FindDialogPane<LPopupButton>(dialog, 'CmpP');
  auto& quality = FindDialogPane<LPopupButton>(dialog, 'QalP');
  compressor.SetValue(ItemOf(kCompressors, settings.codecType));
  // The quality a settings record holds need not be one of the items: the nearest below.
  SInt32 q = 1;
  for (size_t i = 0; i < std::size(kQualities); ++i)
    if (kQualities[i] <= settings.spatialQuality) q = SInt32(i + 1);
  quality.SetValue(q);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) break;
  }
  const SInt32 c = compressor.GetValue(), k = quality.GetValue();
  if (c >= 1 && c <= SInt32(std::size(kCompressors))) settings.codecType = kCompressors[c - 1];
  if (k >= 1 && k <= SInt32(std::size(kQualities))) settings.spatialQuality = kQualities[k - 1];
  // Photo - JPEG holds no alpha and the raw codec's best form is 32 bits: the depths they write.
  settings.depth = settings.codecType == kPhotoJpegCodecType ? 24 : 32;
  return true;
}
