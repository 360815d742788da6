#include "app/filmimage/DirtRemovalDialog.h"

#include <algorithm>
#include <iterator>

#include "app/filmimage/FilmCanvasAdapter.h"
#include "app/filmimage/FilmDialogPanes.h"
#include "base/CursorIDs.h"
#include "graphics/PortUtilities.h"
#include "imageops/filters/PanePreviews.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Cursors.h"
#include "ui/color/ColorSwatch.h"
#include "ui/text/RubText.h"
#include "viewers/GWorldView.h"

using filmimage::FieldValue;
using filmimage::FindPane;
using filmimage::FollowPreviewButtons;

namespace {

// The eyedropper of the dirt dialog: waits for the button to go down anywhere on the screen, then,
// while it is held, shows the colour under the pointer in the fields and the swatch.
void PickDirtColourFromScreen(LDialogBox& dialog, LEditText* const fields[3], ColorSwatch& swatch) {
  // Re-asserted each turn: the window under the pointer would put its own cursor back.
  SetCursorID(kCursorEyedropper);
  MouseSource& mouse = GetMouseSource();
  // The release of the click on the eyedropper button may still be waiting: it is not this one.
  mouse.DiscardClicks();
  while (!mouse.StillDown()) {
    SetCursorID(kCursorEyedropper);
    mouse.Pause();
  }
  bool first = true;
  Point last{0, 0};
  do {
    SetCursorID(kCursorEyedropper);
    const Point at = mouse.GetMouse(&dialog);
    if (first || at.h != last.h || at.v != last.v) {
      first = false;
      last = at;
      RGBColor picked = swatch.GetColor();
      {
        // The screen is read through the dialog's port, in its coordinates.
        StFocusPane focus(swatch);
        GetScreenPixel(at.h, at.v, &picked);
      }
      const UInt16 bytes[3] = {UInt16(picked.red >> 8), UInt16(picked.green >> 8),
                               UInt16(picked.blue >> 8)};
      for (int i = 0; i < 3; ++i) fields[i]->SetValue(bytes[i]);
      swatch.SetColor(
          RGBColor{UInt16(bytes[0] * 257), UInt16(bytes[1] * 257), UInt16(bytes[2] * 257)});
      // No events are taken until the button goes up: the swatch is drawn now.
      StFocusPane focus(swatch);
      swatch.Draw(nullptr);
    }
    mouse.Pause();
  } while (mouse.StillDown());
  // The picking click belongs to the eyedropper, not to the window it was made over.
  mouse.DiscardClicks();
}

}  // namespace

bool RunDirtRemovalDialog(FilmClass& canvas, SInt32& tolerance, SInt32& radius,
                          imageops::DirtColour& colour, bool& previous,
                          const FilmImageContext& context) {
  Clip& clip = canvas.GetClip();
  const SInt32 current = clip.GetCurrentFrame();
  const GrPortPtr source = clip.GetFrame(current);
  if (!source) ThrowLException(kNilPointerError, "dirt dialog: the current frame has no port");
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(5504, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& preview = FindPane<GWorldView>(dialog, 'PVew');
  FindPane<LControl>(dialog, 'ZMin');
  FindPane<LControl>(dialog, 'ZOut');
  FindPane<LControl>(dialog, 'Full');
  auto& method = FindPane<LRadioButton>(dialog, 'Prev');
  auto& blend = FindPane<LRadioButton>(dialog, 'Seam');
  auto& swatch = FindPane<ColorSwatch>(dialog, 'Colr');
  FindPane<LPane>(dialog, 'EyeD');
  struct Field {
    LEditText* pane;
    SInt32 maximum;
    SInt32* value;
  };
  SInt32 rgb[3] = {colour.red, colour.green, colour.blue};
  Field fields[] = {{&FindPane<LEditText>(dialog, 'TolV'), 100, &tolerance},
                    {&FindPane<LEditText>(dialog, 'RadV'), 30, &radius},
                    {&FindPane<LEditText>(dialog, 'RedV'), 255, &rgb[0]},
                    {&FindPane<LEditText>(dialog, 'GrnV'), 255, &rgb[1]},
                    {&FindPane<LEditText>(dialog, 'BluV'), 255, &rgb[2]}};
  // The repair reads the frame's layout: the work port is one of the clip's own frame ports.
  GrPortPtr work = clip.NewFramePort(0);
  if (!work) ThrowLException(kNilPointerError, "dirt dialog: no work port");
  FilmClassCanvas film(canvas, context);
  preview.SetMainImage(work);
  preview.SetSecondImage(source);
  previous = false;  // the dialog always opens on Blend
  blend.SetValue(1);
  const auto recompute = [&] {
    swatch.SetColor(RGBColor{UInt16(rgb[0] * 257), UInt16(rgb[1] * 257), UInt16(rgb[2] * 257)});
    const imageops::DirtColour c{UInt16(rgb[0]), UInt16(rgb[1]), UInt16(rgb[2])};
    imageops::PreviewDirtRemoval(preview, film, source, radius, tolerance, c, previous);
  };
  for (Field& f : fields) {
    *f.value = std::clamp<SInt32>(*f.value, 0, f.maximum);
    f.pane->SetValue(*f.value);
  }
  const PaneIDT captions[] = {'TolC', 'RadC', 'RedC', 'GrnC', 'BluC'};
  for (size_t i = 0; i < std::size(captions); ++i)
    FindPane<RubText>(dialog, captions[i]).SetLinkedPane(fields[i].pane);
  recompute();
  fields[0].pane->SelectAll();
  LCommander::SwitchTarget(fields[0].pane);
  for (;;) {
    const MessageT message = handler.DoDialog();
    FollowPreviewButtons(preview, message);
    LEditText* const colourFields[3] = {fields[2].pane, fields[3].pane, fields[4].pane};
    // The cursor from before comes back at the end of the pick.
    if (message == 'EyeD')
      context.KeepCursorAround([&] { PickDirtColourFromScreen(dialog, colourFields, swatch); });
    if (message == 'Colr') {
      const RGBColor& picked = swatch.GetColor();
      colourFields[0]->SetValue(picked.red >> 8);
      colourFields[1]->SetValue(picked.green >> 8);
      colourFields[2]->SetValue(picked.blue >> 8);
    }
    // Values typed reach the caller's settings as they are read, Cancel or not.
    bool changed = (method.GetValue() != 0) != previous;
    previous = method.GetValue() != 0;
    for (Field& f : fields) {
      const SInt32 typed = std::clamp(FieldValue(*f.pane), SInt32(0), f.maximum);
      if (typed != *f.value) *f.value = typed, changed = true;
    }
    if (changed) {
      preview.SetSecondImageShown(false);
      recompute();
    }
    if (message == msg_Cancel) return false;
    if (message == msg_OK) {
      colour = imageops::DirtColour{UInt16(rgb[0]), UInt16(rgb[1]), UInt16(rgb[2])};
      return true;
    }
  }
}
