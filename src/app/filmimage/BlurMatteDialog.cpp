/*
 * Runs the modal loop that edits a matte blur's radius and tolerance, with a preview recomputed
 * when the radius changes. Work happens on local copies of both values, and the caller's
 * references are written on OK alone. The preview pane holds the current frame as second image and
 * an offscreen port of the same size and format as main image.
 */
#include "app/filmimage/BlurMatteDialog.h"

#include <algorithm>

#include "app/filmimage/FilmCanvasAdapter.h"
#include "app/filmimage/FilmDialogPanes.h"
#include "base/AppStrings.h"
#include "imageops/filters/PanePreviews.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/text/RubText.h"
#include "viewers/GWorldView.h"

using filmimage::FieldValue;
using filmimage::FindPane;
using filmimage::FollowPreviewButtons;

bool RunBlurMatteDialog(bool white, FilmClass& canvas, SInt32& tolerance, SInt32& radius,
                        const FilmImageContext& context) {
  constexpr SInt32 kMinimum = 0, kMaximum = 50;
  Clip& clip = canvas.GetClip();
  const GrPortPtr source = clip.GetFrame(clip.GetCurrentFrame());
  if (!source) ThrowLException(kNilPointerError, "matte dialog: the current frame has no port");
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(21016, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& preview = FindPane<GWorldView>(dialog, 'PVew');
  auto& radiusField = FindPane<LEditText>(dialog, 'RadV');
  auto& toleranceField = FindPane<LEditText>(dialog, 'TolV');
  FindPane<LControl>(dialog, 'ZMin');
  FindPane<LControl>(dialog, 'ZOut');
  FindPane<LControl>(dialog, 'Full');
  FindPane<RubText>(dialog, 'Rad ').SetLinkedPane(&radiusField);
  FindPane<RubText>(dialog, 'Tol ').SetLinkedPane(&toleranceField);
  GrPortPtr work;
  GraphicPort::NewOffscreen(work, source->Bounds(), source->GetPixelFormat(), 0, 0);
  preview.SetMainImage(work);
  preview.SetSecondImage(source);
  FilmClassCanvas film(canvas, context);
  // Values from outside 0..50 are pulled in before they reach the fields: a stored radius of 80
  // opens as 50.
  SInt32 r = std::clamp(radius, kMinimum, kMaximum), t = std::clamp(tolerance, kMinimum, kMaximum);
  // Captures r by reference, so each call uses the radius last read.
  const auto recompute = [&] {
    imageops::PreviewMatteBlur(
        preview, film, white ? imageops::kPreviewBlurWhite : imageops::kPreviewBlurBlack, r);
  };
  Str255 title;
  GetAppStringCopy(white ? 30 : 31, title);  // "Blur White", "Blur Black"
  dialog.SetDescriptor(title);
  radiusField.SetValue(r);
  toleranceField.SetValue(t);
  recompute();
  radiusField.SelectAll();
  LCommander::SwitchTarget(&radiusField);
  for (;;) {
    const MessageT message = handler.DoDialog();
    // Leaves before the fields are read, so the caller's values stay as they were.
    if (message == msg_Cancel) return false;
    FollowPreviewButtons(preview, message);
    // The fields are read after every message other than Cancel. Typing 70 counts as 50, while the
    // field keeps its text.
    const SInt32 typedRadius = std::clamp(FieldValue(radiusField), kMinimum, kMaximum);
    t = std::clamp(FieldValue(toleranceField), kMinimum, kMaximum);
    // Tolerance is no input of the preview, so a change in it alone costs no recompute.
    if (typedRadius != r) {
      r = typedRadius;
      recompute();
    }
    if (message == msg_OK) {
      radius = r;
      tolerance = t;
      return true;
    }
  }
}
