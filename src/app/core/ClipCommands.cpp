#include "app/core/ClipCommands.h"

#include <vector>

#include "app/base/PStrings.h"
#include "app/core/AppState.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/PrefsSettings.h"
#include "app/core/SmallDialogs.h"
#include "app/core/WindowServices.h"
#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/undo/UndoCommander.h"
#include "clip/ui/ClipDialogs.h"
#include "clip/ui/ClipPanels.h"
#include "viewers/clip/ClipWindow.h"

namespace {

class PrefsNewClipServices : public NewClipServices {
 public:
  const ClipSettings& GetRememberedClipSettings() override { return GetDefaultClipSettings(); }
  void SetRememberedClipSettings(const ClipSettings& settings) override {
    ClipSettings copy = settings;
    copy.mSet = true;
    SetDefaultClipSettings(copy);
  }
  FrameSize GetDefaultNewClipSize() override {
    const Point size = LiveGeneralSettings().defaultNewSize;
    return {size.h, size.v};
  }
  std::string MakeUntitledName() override {
    Str255 name;
    ::MakeUntitledName(name);
    return PStrToStdString(name);
  }
};

}  // namespace

void InstallNewClipServices() {
  static PrefsNewClipServices services;
  SetNewClipServices(&services);
}

bool RunNewClipCommand(CZoetropeApp& app) {
  StKeepTarget keep;
  ClipRef made;
  if (!RunNewClipDialog(made, &app)) return false;
  std::unique_ptr<Clip> clip(made.GetClip());
  const ClipFrameRange whole = clip->GetFrameRange();
  clip->SetLoadRange(whole);
  clip->SetInOutRange(whole);
  if (ProjectDocument() == nullptr) new ProjectDoc(&app);
  if (!ProjectDocument()->GetProject()->AddClip(made)) return false;
  Clip& added = *clip.release();
  PostUndoAction(new AddClipAction(added));
  return true;
}

ClipRef SelectedClip(CZoetropeApp& app) {
  const FrontDocumentView front = GetFrontDocumentView();
  if (auto* doc = dynamic_cast<ClipDoc*>(front.document))
    if (doc->GetClipRef().HasClip()) return doc->GetClipRef();
  ProjectDoc* project = ProjectDocument();
  if (project == nullptr || project->GetProject() == nullptr) return ClipRef();
  std::vector<ClipBinItem*> items;
  project->GetProject()->GetRootBin().CollectClipItems(items);
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if ((*it)->GetClipRef().HasClip()) return (*it)->GetClipRef();
  return ClipRef();
}

bool RunClipSettingsCommand(CZoetropeApp& app, CommandT command) {
  const ClipRef clip = SelectedClip(app);
  if (!clip.HasClip()) return false;
  StKeepTarget keep;
  switch (command) {
    case cmd_ClipProxySettings:
    case cmd_ClipProxySettingsAlt:
      return RunClipProxySettingsDialog(clip, &app);
    case cmd_LoadFrames:
    case cmd_LoadFramesAlt:
      if (!RunClipSettingsDialog(clip, &app)) return false;
      clip.GetClip()->LoadFrames(clip.GetClip()->GetLoadRange());
      return true;
    default:
      return RunEditClipSettingsDialog(clip, &app);
  }
}
