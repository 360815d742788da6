/*
 * Helpers the film dialogs share: one turns button messages into preview zooms and the switch
 * between processed and untouched picture, the other reads a field's text as a number.
 */
#include "app/filmimage/FilmDialogPanes.h"

#include "platform/classlib/LControl.h"
#include "viewers/GWorldView.h"

namespace filmimage {

void FollowPreviewButtons(GWorldView& preview, MessageT message) {
  switch (message) {
    case 'ZMin':
      preview.SetSecondImageShown(false);
      preview.ZoomIn();
      break;
    case 'ZOut':
      preview.SetSecondImageShown(false);
      preview.ZoomOut();
      break;
    case 'Full':
      preview.SetSecondImageShown(!preview.IsSecondImageShown());
      break;
    default:
      break;
  }
}

SInt32 FieldValue(const LEditText& field) {
  Str255 text;
  field.GetDescriptor(text);
  return ParseFieldInteger(text);
}

}  // namespace filmimage
