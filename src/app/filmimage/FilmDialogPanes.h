// The panes the film image dialogs share the reading of: a pane found by id or a worded
// failure, the preview pane's zoom and "Full" buttons, a field's number.
#pragma once

#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LPane.h"
#include "ui/text/EditFields.h"
#include "ui/text/FieldNumbers.h"

class GWorldView;
class LEditText;

namespace filmimage {

template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "filter dialog: pane {} missing", id);
  return *pane;
}

// The preview pane's buttons of the filter dialogs: zoom in and out, and "Full", which turns the
// pane between the processed copy and the untouched frame; a zoom shows the processed copy.
void FollowPreviewButtons(GWorldView& preview, MessageT message);

SInt32 FieldValue(const LEditText& field);

}  // namespace filmimage
