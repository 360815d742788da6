/*
 * Runs the modal Composite dialog: fills its controls from a record, reads them back after each
 * message and rebuilds four small previews when something they depend on has changed. readControls
 * turns the controls into a record, current adds the two chosen clips and the Preview box, and
 * update draws from that. The previews go through the same record's Composite call at thumbnail
 * size. The caller's record and clip pointers are written on OK alone.
 */
#include "app/filmimage/CompositeDialog.h"

#include <algorithm>
#include <cstring>

#include "app/filmimage/DifferenceMatteDialog.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/PStrings.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/color/ColorSwatch.h"
#include "ui/text/RubText.h"
#include "viewers/GWorldView.h"
#include "viewers/clip/ClipView.h"

using imageops::CompositeRecord;

namespace {

constexpr ResID kCompositeDialogID = 5502;
constexpr SInt16 kPreviewWidth = 60, kPreviewHeight = 49;

template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "composite dialog: pane {} missing", id);
  return *pane;
}

SInt32 FieldInteger(LEditText& field) {
  Str255 text;
  field.GetDescriptor(text);
  return ParseFieldInteger(text);
}

RGBColor BackgroundColour(const FilmImageContext& context) {
  RGBColor colour{0xFFFF, 0xFFFF, 0xFFFF};
  // The callback may have written to colour before returning false, so white is built afresh
  // below.
  if (context.backColour && context.backColour(colour)) return colour;
  return RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

GrPortPtr CurrentFrame(FilmClass& view) {
  Clip& clip = view.GetClip();
  GrPortPtr frame = clip.GetFrame(clip.GetCurrentFrame());
  if (!frame) ThrowLException(kNilPointerError, "composite dialog: the current frame has no port");
  return frame;
}

GrPortPtr NewPreview(PixelFormat format) {
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{0, 0, kPreviewHeight, kPreviewWidth}, format, 0, 0);
  return port;
}

bool SameColour(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
// backColor is left out: it comes from the context and not from a control, so a change in it alone
// starts no rebuild.
bool SameRecord(const CompositeRecord& a, const CompositeRecord& b) {
  return a.mode == b.mode && a.matteSource == b.matteSource &&
         a.opacityPercent == b.opacityPercent && a.compKind == b.compKind &&
         a.matteOn == b.matteOn && a.matteInvert == b.matteInvert &&
         a.destination == b.destination && SameColour(a.modeColor, b.modeColor) &&
         SameColour(a.compColor, b.compColor);
}

// The item of a clip pop-up naming view, or of the canvas when view is not among the clips.
SInt32 ItemOf(const std::vector<FilmClass*>& views, const FilmClass* view,
              const FilmClass& canvas) {
  // Looks for view first and for the canvas second. With clips {A, B, canvas}, B gives item 2 and
  // a closed clip gives 3; if neither is listed the result is 1, or 0 for an empty list. The
  // pointers are compared and not followed, so view may name a clip that is gone.
  for (const FilmClass* wanted : {view, &canvas})
    for (size_t i = 0; i < views.size(); ++i)
      if (views[i] == wanted) return SInt32(i + 1);
  return views.empty() ? 0 : 1;
}

}  // namespace

bool RunCompositeDialog(FilmClass& canvas, CompositeRecord& record, FilmClass*& matteView,
                        FilmClass*& compView, const FilmImageContext& context) {
  if (!canvas.HasClip()) ThrowLException(kNilPointerError, "composite dialog: no clip");
  // Declared before the handler, so it is destroyed after the handler when the function returns or
  // throws.
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kCompositeDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& preview = FindPane<LCheckBox>(dialog, 'PrCk');
  auto& mode = FindPane<LPopupButton>(dialog, 'Mode');
  auto& matteClips = FindPane<LPopupButton>(dialog, 'MTsc');
  auto& compClips = FindPane<LPopupButton>(dialog, 'BGsc');
  auto& clipRadio = FindPane<LRadioButton>(dialog, 'clip');
  auto& colourRadio = FindPane<LRadioButton>(dialog, 'colr');
  auto& opacityCaption = FindPane<RubText>(dialog, 'OPrb');
  auto& opacity = FindPane<LEditText>(dialog, 'OPva');
  auto& modeColour = FindPane<ColorSwatch>(dialog, 'MTcl');
  auto& compColour = FindPane<ColorSwatch>(dialog, 'BGcl');
  auto& matteOn = FindPane<LCheckBox>(dialog, 'MTon');
  auto& invert = FindPane<LCheckBox>(dialog, 'invt');
  auto& destination = FindPane<LPopupButton>(dialog, 'Dest');
  // In the order of previews and shown below: source, matte, comp-against, destination. The final
  // loop of update pairs them by index.
  GWorldView* views[4] = {
      &FindPane<GWorldView>(dialog, 'SoPr'), &FindPane<GWorldView>(dialog, 'MaPr'),
      &FindPane<GWorldView>(dialog, 'CoPr'), &FindPane<GWorldView>(dialog, 'DePr')};
  opacityCaption.SetLinkedPane(&opacity);

  // Both clip pop-ups list the open clips by window title; the matte and the comp-against start
  // on the clips chosen last time, or on the frontmost clip.
  const std::vector<FilmClass*> clips = DifferencePlateViews();
  for (LPopupButton* popup : {&matteClips, &compClips})
    for (FilmClass* view : clips) {
      Str255 name;
      // A clip without a window still gets an item, with an empty name, so that item n stays
      // clips[n - 1].
      name[0] = 0;
      if (LWindow* window = view->GetWindow()) window->GetDescriptor(name);
      popup->AppendItem(name);
    }
  matteClips.SetValue(ItemOf(clips, matteView, canvas));
  compClips.SetValue(ItemOf(clips, compView, canvas));
  // Turns a 1-based pop-up item into its clip; item 0 or one past the list gives null.
  const auto chosen = [&](LPopupButton& popup) -> FilmClass* {
    const SInt32 item = popup.GetValue();
    return item >= 1 && item <= SInt32(clips.size()) ? clips[size_t(item - 1)] : nullptr;
  };

  // Stored values are forced into the controls' ranges, so a record with opacity 150 opens at 100.
  mode.SetValue(std::clamp<SInt32>(record.mode, 1, 11));
  opacity.SetValue(std::clamp<SInt32>(record.opacityPercent, 0, 100));
  (record.compKind == imageops::kCompAgainstColor ? colourRadio : clipRadio).SetValue(1);
  modeColour.SetColor(record.modeColor);
  compColour.SetColor(record.compColor);
  matteOn.SetValue(record.matteOn ? 1 : 0);
  invert.SetValue(record.matteInvert ? 1 : 0);
  // The record counts destinations from 0 and the pop-up from 1: a stored 2 selects item 3, and
  // readControls takes the 1 off again.
  destination.SetValue(std::clamp<SInt32>(record.destination + 1, 1, 4));
  preview.SetValue(1);

  const auto readControls = [&] {
    // Starts from the caller's record, so members without a control here keep their values.
    CompositeRecord r = record;
    const SInt32 matteItem = matteClips.GetValue();
    // Items 0 and 1 are kept and every later item becomes 3, so item 5 is stored as 3. Which clip
    // that was travels separately, in matteView.
    r.matteSource = matteItem < 2 ? matteItem : 3;
    r.opacityPercent = std::clamp<SInt32>(FieldInteger(opacity), 0, 100);
    r.modeColor = modeColour.GetColor();
    r.compColor = compColour.GetColor();
    r.mode = mode.GetValue();
    r.destination = std::max<SInt32>(destination.GetValue() - 1, 0);
    r.matteInvert = invert.GetValue() != 0;
    r.matteOn = matteOn.GetValue() != 0;
    // The colour radio decides first. Without it a chosen clip is composed against, and with no
    // clip chosen the kind is none.
    r.compKind = colourRadio.GetValue() != 0    ? imageops::kCompAgainstColor
                 : chosen(compClips) != nullptr ? imageops::kCompAgainstClip
                                                : imageops::kCompAgainstNone;
    r.backColor = BackgroundColour(context);
    return r;
  };

  GrPortPtr previews[4];  // source, matte (8-bit), comp-against, destination
  GrPortPtr shown[4];     // what the panes show: the matte as grey 'BGRA'
  const Rect area{0, 0, kPreviewHeight, kPreviewWidth};
  const auto update = [&](const CompositeRecord& r) {
    // With Preview off the panes are emptied and no frame is fetched; the ports stay allocated for
    // the next time it is turned on.
    if (preview.GetValue() == 0) {
      for (GWorldView* view : views) {
        view->SetMainImage(GrPortPtr());
        view->Refresh();
      }
      return;
    }
    // Made once, at the first rebuild with Preview on, and reused. Entries 1 and 2 of previews are
    // replaced at each rebuild by the ports CompositeInputsOf returns.
    if (!previews[0]) {
      previews[0] = NewPreview(kPixelFormatBGRA);
      previews[3] = NewPreview(kPixelFormatBGRA);
      shown[1] = NewPreview(kPixelFormatBGRA);
    }
    const GrPortPtr frame = CurrentFrame(canvas);
    CopyGrPortRect(frame, previews[0], frame->Bounds(), area);
    // The chosen clips' current frames; no comp-against clip chosen composes against the
    // frontmost clip itself.
    FilmClass* matteClip = chosen(matteClips);
    FilmClass* compClip = chosen(compClips);
    // The matte clip's frame is fetched only with the matte on, so a clip whose frame has no port
    // does not throw here while the matte is off.
    const GrPortPtr matteFrame = r.matteOn && matteClip ? CurrentFrame(*matteClip) : GrPortPtr();
    const GrPortPtr compFrame = compClip ? CurrentFrame(*compClip) : GrPortPtr();
    imageops::CompositeInputs inputs =
        imageops::CompositeInputsOf(r, frame, matteFrame, compFrame, area);
    previews[1] = inputs.matte;
    previews[2] = inputs.comp;
    if (r.matteOn) {
      StLockPxls from(previews[1], kLockRead, kLockWait), to(shown[1], kLockWrite, kLockWait);
      for (SInt32 y = 0; y < kPreviewHeight; ++y) {
        // Rows are found through each port's own row bytes, since the 8-bit matte and the 32-bit
        // copy differ in stride.
        const UInt8* m = reinterpret_cast<const UInt8*>(from.GetBaseAddr()) +
                         ptrdiff_t(y) * previews[1]->GetRowBytes();
        UInt8* d =
            reinterpret_cast<UInt8*>(to.GetBaseAddr()) + ptrdiff_t(y) * shown[1]->GetRowBytes();
        // Drawn white where the mode applies: inverted unless Invert is on.
        for (SInt32 x = 0; x < kPreviewWidth; ++x, d += 4) {
          // A matte byte of 200 is drawn as 55 with Invert on and as 200 with it off.
          const UInt8 v = r.matteInvert ? UInt8(255 - m[x]) : m[x];
          d[0] = d[1] = d[2] = v, d[3] = 255;
        }
      }
    } else {
      FillGrPort(shown[1], kWhiteColor);
      Str255 none;
      PStrFromCStr(none, "(None)");
      shown[1]->RGBForeColor(kBlackColor);
      shown[1]->TextFont(0);
      shown[1]->TextSize(12);
      const SInt32 width = shown[1]->StringWidth(none);
      // Centres the caption: a text 36 wide starts at (60 - 36) / 2 = 12, with its baseline at (49
      // + 12) / 2 = 30.
      shown[1]->MoveTo(SInt16((kPreviewWidth - width) / 2), SInt16((kPreviewHeight + 12) / 2));
      shown[1]->DrawString(none);
    }
    // Composite is handed a copy, so the port in the source pane is not the one it works with. The
    // destination port is first filled with the comp-against picture, which the call then composes
    // onto.
    const GrPortPtr source = NewPreview(kPixelFormatBGRA);
    CopyGrPort(previews[0], source);
    CopyGrPort(previews[2], previews[3]);
    r.Composite(source, r.matteOn ? previews[1] : GrPortPtr(), previews[3], nullptr, nullptr,
                nullptr, 0, imageops::CompositeWeight(r.opacityPercent), true);
    shown[0] = previews[0], shown[2] = previews[2], shown[3] = previews[3];
    for (int i = 0; i < 4; ++i) {
      views[i]->SetMainImage(shown[i]);
      views[i]->Refresh();
    }
  };

  // What a rebuild depends on: the controls' values and the two clips chosen.
  struct Shown {
    CompositeRecord record;
    FilmClass *matte, *comp;
    bool preview;
  };
  const auto current = [&] {
    // Reads everything a rebuild depends on in one go, so that the comparison and the drawing use
    // the same state.
    return Shown{readControls(), chosen(matteClips), chosen(compClips), preview.GetValue() != 0};
  };
  // Taken from the filled controls, so the first comparison in the loop is against what update has
  // just drawn.
  Shown last = current();
  update(last.record);
  opacity.SelectAll();
  LCommander::SwitchTarget(&opacity);
  for (;;) {
    const MessageT message = handler.DoDialog();
    // Returns before anything is stored, so the record and both clips stay as they came in.
    if (message == msg_Cancel) return false;
    const Shown now = current();
    if (message == msg_OK) {
      record = now.record;
      matteView = now.matte;
      compView = now.comp;
      return true;
    }
    // The clips are compared beside the record because matteSource is 3 for every item from 2 up:
    // going from item 2 to item 3 leaves the record equal and changes just the pointer.
    if (!SameRecord(now.record, last.record) || now.matte != last.matte || now.comp != last.comp ||
        now.preview != last.preview) {
      last = now;
      update(now.record);
    }
  }
}
