#include "app/filmimage/FilterRadiusDialog.h"

#include <string>

#include "app/filmimage/FilmDialogPanes.h"
#include "base/PStrings.h"
#include "imageops/filters/PanePreviews.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/sliders/HorzSlider.h"
#include "ui/sliders/SliderValueView.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"
#include "viewers/GWorldView.h"
#include "viewers/clip/ClipView.h"

using filmimage::FieldValue;
using filmimage::FindPane;
using filmimage::FollowPreviewButtons;

bool RunFilterRadiusDialog(ResID viewID, imageops::FilterDialogRecord& record, FilmClass& canvas,
                           const FilmImageContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(viewID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& preview = FindPane<GWorldView>(dialog, 'PVew');
  auto& horizontal = FindPane<LEditText>(dialog, 'Horz');
  auto& vertical = FindPane<LEditText>(dialog, 'Vert');
  auto& verticalCaption = FindPane<RubText>(dialog, 'VrtR');
  // Dragging a caption changes its field; the loop reads the fields at every turn.
  FindPane<RubText>(dialog, 'HorR').SetLinkedPane(&horizontal);
  verticalCaption.SetLinkedPane(&vertical);
  auto& constrain = FindPane<LCheckBox>(dialog, 'Cnst');
  auto& lock = FindPane<CColorIconPane>(dialog, 'Lock');
  auto& channel = FindPane<LPopupButton>(dialog, 'Chan');
  auto& strengthCaption = FindPane<LPane>(dialog, 'StrC');
  auto& strengthView = FindPane<SliderValueView>(dialog, 'svw1');
  auto& strengthSlider = FindPane<CXHorzSlider>(dialog, 'sld1');
  auto& strength = FindPane<LimitLEditField>(dialog, 'edt1');
  // The slider and the field follow each other; the field's value is the strength.
  strengthView.SetSlider(&strengthSlider);
  strengthView.SetEditField(&strength);
  // From 0, so that a field emptied to be retyped is not rewritten under the caret (the slider
  // holds itself at 1); the strength counts once the field is in range.
  strengthView.SetRange(0, 10);
  strengthSlider.AddListener(&strengthView);
  strength.AddListener(&strengthView);

  // The preview filters a copy of the current frame; the frame itself is shown while "Full" is
  // off in the pane.
  Clip& clip = canvas.GetClip();
  const GrPortPtr source = clip.GetFrame(clip.GetCurrentFrame());
  if (!source) ThrowLException(kNilPointerError, "filter dialog: the current frame has no port");
  GrPortPtr work;
  GraphicPort::NewOffscreen(work, source->Bounds(), source->GetPixelFormat(), 0, 0);
  preview.SetMainImage(work);
  preview.SetSecondImage(source);

  FindPane<LControl>(dialog, 'ZMin');
  FindPane<LControl>(dialog, 'ZOut');
  FindPane<LControl>(dialog, 'Full');

  imageops::FilterDialogRecord edit = record;
  // A new preview shows the filtered copy again, wherever "Full" had turned the pane; only the
  // part shown is filtered, so a zoom or a drag computes it again.
  // The convolutions keep to the selection (the rank filters change whole frames): so does
  // their preview.
  const GrPortPtr selection = record.kind == 4 ? canvas.GetSelection().GetMask() : GrPortPtr();
  const auto recompute = [&] { imageops::PreviewFilter(preview, edit, source, false, selection); };
  const auto followConstrain = [&] {
    lock.SetIconID(edit.constrain ? 15021 : 15022);  // "Lock on", "Lock off"
    lock.Refresh();
    if (edit.constrain) {
      vertical.Disable();
      verticalCaption.Disable();
      vertical.SetValue(FieldValue(horizontal));
    } else {
      vertical.Enable();
      verticalCaption.Enable();
    }
  };

  Str255 title;
  PStrFromCStr(title, edit.title.c_str());
  dialog.SetDescriptor(title);
  horizontal.SetValue(edit.horizontal);
  vertical.SetValue(edit.vertical);
  constrain.SetValue(edit.constrain ? 1 : 0);
  channel.SetValue(imageops::PopupItemFromChannel(edit.channel));
  if (edit.showStrength) {
    strengthSlider.SetValue(edit.strength);
    strength.SetValue(edit.strength);
  } else {
    strengthCaption.Hide();
    strengthView.Hide();
  }
  followConstrain();
  recompute();
  horizontal.SelectAll();
  LCommander::SwitchTarget(&horizontal);

  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    FollowPreviewButtons(preview, message);
    bool again = preview.TakeSourceChanged() || message == 'ZMin' || message == 'ZOut';
    if (message == 'Cnst') {
      edit.constrain = constrain.GetValue() != 0;
      followConstrain();
    }
    if (edit.constrain && FieldValue(vertical) != FieldValue(horizontal))
      vertical.SetValue(FieldValue(horizontal));
    // The field's value counts once in range.
    const SInt32 typedStrength = edit.showStrength ? FieldValue(strength) : edit.strength;
    if (imageops::ReadFilterRadiusFields(edit, channel.GetValue(), FieldValue(horizontal),
                                         FieldValue(vertical), typedStrength))
      again = true;
    if (again) recompute();
    if (message == msg_OK) {
      record = edit;
      return true;
    }
  }
}
