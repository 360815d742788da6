#include "app/filmimage/HistogramDialog.h"

#include <cstdio>

#include "app/filmimage/FilmDialogPanes.h"
#include "base/PStrings.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/color/ColorPaletteViews.h"
#include "ui/color/ColorSwatch.h"
#include "viewers/HistogramPane.h"
#include "viewers/clip/ClipView.h"

using filmimage::FindPane;

namespace {

enum : MessageT { msg_HistogramChannel = 6004 };
enum : ResID { kHistogramDialogID = 6004, kHistogramPictureID = 23208 };

// The open Histogram dialog, for its popup's listener (one at a time: the dialog is modal).
LDialogBox* gHistogramDialog = nullptr;

void ShowCaptionNumber(LPane& caption, SInt64 value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  Str255 p;
  PStrFromCStr(p, text);
  caption.SetDescriptor(p);
}

void ShowCaptionDecimal(LPane& caption, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", double(value));
  Str255 p;
  PStrFromCStr(p, text);
  caption.SetDescriptor(p);
}

void ShowHistogramChannelStatistics(LDialogBox& dialog, SInt32 channel) {
  auto& mean = FindPane<LCaption>(dialog, 'mean');
  auto& deviation = FindPane<LCaption>(dialog, 'stdd');
  auto& median = FindPane<LCaption>(dialog, 'mdn_');
  auto& pixels = FindPane<LCaption>(dialog, 'pxls');
  auto& pane = FindPane<HistogramPane>(dialog, 'HiPn');
  if (const colour::HistogramChannel* h = pane.GetChannelHistogram(channel)) {
    ShowCaptionDecimal(mean, h->mean);
    ShowCaptionDecimal(deviation, h->deviation);
    ShowCaptionNumber(median, h->median);
    ShowCaptionNumber(pixels, h->total);
  }
  pane.SetChannel(channel);
  pane.Refresh();
}

// The gradient under the bars runs from black to the channel's colour.
RGBColor HistogramChannelColor(SInt32 channel) {
  switch (channel) {
    case HistogramPane::kRed:
      return RGBColor{65535, 0, 0};
    case HistogramPane::kGreen:
      return RGBColor{0, 65535, 0};
    case HistogramPane::kBlue:
      return RGBColor{0, 0, 65535};
    default:
      return RGBColor{65535, 65535, 65535};
  }
}

class ListenToMessageFromHistogramDialog : public LListener {
 public:
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message != msg_HistogramChannel || gHistogramDialog == nullptr || ioParam == nullptr)
      return;
    LDialogBox& dialog = *gHistogramDialog;
    const SInt32 channel = *static_cast<SInt32*>(ioParam);
    ShowHistogramChannelStatistics(dialog, channel);
    for (PaneIDT id : {'lvl_', '%%%%', 'cnt_'})
      ShowCaptionNumber(FindPane<LCaption>(dialog, id), 0);
    FindPane<CGradientSwatch>(dialog, 'GClr')
        .SetColors(RGBColor{0, 0, 0}, HistogramChannelColor(channel), true);
  }
};

}  // namespace

void RunHistogramDialog(FilmClass& canvas, const FilmImageContext& context) {
  Clip& clip = canvas.GetClip();
  const GrPortPtr frame = clip.GetFrame(clip.GetCurrentFrame());
  if (!frame) ThrowLException(kNilPointerError, "histogram: the current frame has no port");
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kHistogramDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  gHistogramDialog = &dialog;
  ListenToMessageFromHistogramDialog listener;
  FindPane<LPopupButton>(dialog, 'POP3').AddListener(&listener);
  // The illustration, unless the display preference hides the dialogs' pictures.
  auto& picture = FindPane<LPicture>(dialog, 'Orvn');
  picture.SetPictureID(kHistogramPictureID);
  if (context.ShowsPicture())
    picture.Show();
  else
    picture.Hide();
  auto& pane = FindPane<HistogramPane>(dialog, 'HiPn');
  pane.SetReadouts(&FindPane<LCaption>(dialog, 'lvl_'), &FindPane<LCaption>(dialog, '%%%%'),
                   &FindPane<LCaption>(dialog, 'cnt_'));
  pane.ComputeHistogram(frame);
  ShowHistogramChannelStatistics(dialog, HistogramPane::kLuminance);
  FindPane<CGradientSwatch>(dialog, 'GClr')
      .SetColors(RGBColor{0, 0, 0}, RGBColor{65535, 65535, 65535}, false);
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) return;
  }
}
