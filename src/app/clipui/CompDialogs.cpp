#include "app/clipui/CompDialogs.h"

#include <algorithm>
#include <vector>

#include "app/clipui/CompPanels.h"
#include "app/clipui/PanelSupport.h"
#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "comp/CompGraph.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/buttons/SimpleControls.h"

namespace {

template <class T>
T& Find(LDialogBox& dialog, PaneIDT id, const char* name) {
  auto* pane = dynamic_cast<T*>(dialog.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(-1, "{} dialog: pane {} missing or of another class", name, id);
  return *pane;
}

constexpr const char* kSettingsName = "Composite Settings";

// Folds or unfolds one section: its panel, its height, what lies below it (the motion blur
// section under the options, the buttons) and the window.
void FoldCompSection(LDialogBox& dialog, CompSettingsMemory& sections, bool motionBlur, bool fold) {
  const SInt16 by = motionBlur ? kMotionBlurFold : kCompOptionsFold;
  const SInt16 d = fold ? SInt16(-by) : by;
  auto& section = Find<LView>(dialog, motionBlur ? 'MSet' : 'OSet', kSettingsName);
  LPane& panel = Find<LPane>(dialog, motionBlur ? 'MblR' : 'Copt', kSettingsName);
  if (fold)
    panel.Hide();
  else
    panel.Show();
  section.ResizeFrameBy(0, d);
  if (!motionBlur) Find<LView>(dialog, 'MSet', kSettingsName).MoveBy(0, d);
  for (PaneIDT button : {PaneIDT(128), PaneIDT(129), PaneIDT('Orvn')})
    Find<LPane>(dialog, button, kSettingsName).MoveBy(0, d);
  dialog.ResizeWindowTo(dialog.GetWidth(), SInt16(dialog.GetHeight() + d));
  // Moving panes draws nothing: the whole face again, or the picture and the buttons stay
  // behind in pieces at their old places.
  dialog.Refresh();
  sections.folded[motionBlur ? 1 : 0] = fold;
}

void SayRefused(const std::string& words) {
  Str255 text;
  StdStringToPStr(std::string("Composite Settings: ") + words, text);
  ShowWarningBox(text);
}

}  // namespace

bool RunCompSettingsDialog(CompGraph& composition, LCommander* superCommander) {
  StDialogHandler handler(kCompSettingsDialogID, superCommander);
  LDialogBox& dialog = *handler.GetDialog();
  // The sections as the run left them, lent up the chain; without them, folded as at first.
  CompSettingsMemory own;
  CompSettingsMemory* lent =
      superCommander != nullptr ? superCommander->FindService<CompSettingsMemory>() : nullptr;
  CompSettingsMemory& sections = lent != nullptr ? *lent : own;
  auto& settings = Find<CNewCompSettingsView>(dialog, 'Comp', kSettingsName);
  auto& options = Find<CCompOptionsView>(dialog, 'Copt', kSettingsName);
  auto& blur = Find<CMotionBlurView>(dialog, 'MblR', kSettingsName);
  LControl* triangles[2] = {&Find<LControl>(dialog, 'TriO', kSettingsName),
                            &Find<LControl>(dialog, 'TriM', kSettingsName)};
  Find<LView>(dialog, 'OSet', kSettingsName);
  Find<LView>(dialog, 'MSet', kSettingsName);
  ShowDecorativePicture(Find<LPicture>(dialog, 'Orvn', kSettingsName), kCompSettingsPictureID);
  settings.LoadFromGraph(composition);
  options.LoadFromGraph(composition);
  blur.LoadFromGraph(composition, sections.shutter);
  for (bool motionBlur : {false, true}) {
    if (!sections.folded[motionBlur ? 1 : 0]) continue;
    LControl& triangle = *triangles[motionBlur ? 1 : 0];
    StStopBroadcasting quiet(&triangle);
    triangle.SetValue(0);
    FoldCompSection(dialog, sections, motionBlur, true);
  }
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    // The sections follow their boxes every round: a box's message may be the one of a round the
    // handler did not keep.
    for (bool motionBlur : {false, true}) {
      const bool fold = triangles[motionBlur ? 1 : 0]->GetValue() == 0;
      if (fold != sections.folded[motionBlur ? 1 : 0])
        FoldCompSection(dialog, sections, motionBlur, fold);
    }
    if (message != msg_OK) continue;
    const std::string refused = settings.CheckValues();
    if (refused.empty()) break;
    SayRefused(refused);
  }
  blur.StoreToGraph(composition, sections.shutter);
  options.StoreToGraph(composition);
  settings.StoreToGraph(composition);
  composition.BroadcastMessage(msg_CompSettingsChanged, nullptr);
  return true;
}

bool RunChooseClipDialog(CompGraph& composition, ClipRef& out, LCommander* superCommander) {
  Project* project = composition.GetProject();
  if (project == nullptr) ThrowLException(kNilPointerError, "Replace Layer: no project");
  StDialogHandler handler(kReplaceLayerDialogID, superCommander);
  std::vector<ClipBinItem*> items;
  project->GetRootBin().CollectClipItems(items);
  out = ClipRef();
  auto& popup = Find<LPopupButton>(*handler.GetDialog(), 'CliP', "Replace Layer");
  for (ClipBinItem* item : items) {
    Clip* clip = item->GetClipRef().GetClipOrNull();
    if (clip == nullptr)
      ThrowLException(kNilPointerError, "Replace Layer: a clip item has no clip");
    Str255 name;
    StdStringToPStr(clip->GetName().substr(0, 255), name);
    popup.AppendItem(name);
  }
  MessageT message;
  do {
    message = handler.DoDialog();
  } while (message != msg_OK && message != msg_Cancel);
  if (message == msg_Cancel) return false;
  const SInt32 chosen = popup.GetValue();
  // Nothing to choose: OK cannot give a clip, so it answers as Cancel does.
  if (chosen < 1 || chosen > SInt32(items.size())) return false;
  out = items[size_t(chosen - 1)]->GetClipRef();
  return true;
}
