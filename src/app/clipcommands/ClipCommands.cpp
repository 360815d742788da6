/*
 * Runs each clip command from finding its clip to recording the undo step. Commands first resolve
 * a clip, from the parameter through the project's bin or from the front document, and an empty
 * ClipRef ends them with false. The dialogs run next, and only an accepted one leads to a change.
 * Both routes that make a clip follow one order: own it in a unique_ptr, make a project if none is
 * open, add the clip, give up ownership, then post the undo action.
 */
#include "app/clipcommands/ClipCommands.h"

#include <memory>
#include <vector>

#include "app/clipui/ClipDialogs.h"
#include "app/clipui/ClipPanels.h"
#include "app/clipui/PanelSupport.h"
#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/AppState.h"
#include "app/shell/ImportDialog.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "media/FileTypes.h"
#include "platform/classlib/LException.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/FilmDoc.h"

namespace {

// Holds no state of its own, so separate instances answer alike: every method reads or writes the
// application's preferences.
class PreferencesNewClip : public NewClipServices {
 public:
  const ClipSettings& GetRememberedClipSettings() override { return GetDefaultClipSettings(); }
  void SetRememberedClipSettings(const ClipSettings& settings) override {
    ClipSettings copy = settings;
    // The stored record has mSet true whatever the caller passed; the caller's own settings are
    // left as they were.
    copy.mSet = true;
    SetDefaultClipSettings(copy);
  }
  FrameSize GetDefaultNewClipSize() override {
    const Point size = LiveGeneralSettings().defaultNewSize;
    // Point keeps v before h, while this result takes the horizontal size first, so the two are
    // named rather than copied in order.
    return {size.h, size.v};
  }
  // The method hides the free function of the same name inside the class, so the call below needs
  // its leading colons to reach the one that fills a Str255.
  std::string MakeUntitledName() override {
    Str255 name;
    ::MakeUntitledName(name);
    return PStrToStdString(name);
  }
};

}  // namespace

std::shared_ptr<NewClipServices> MakeNewClipServices() {
  return std::make_shared<PreferencesNewClip>();
}

bool RunNewClipCommand(LCommander& app) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  ClipRef made;
  if (!RunNewClipDialog(made, &app)) return false;
  // Owns the new clip until the project accepts it: if AddClip refuses or anything before it
  // throws, the clip is deleted here.
  std::unique_ptr<Clip> clip(made.GetClip());
  const ClipFrameRange whole = clip->GetFrameRange();
  // Both the load range and the in/out range start as the whole clip.
  clip->SetLoadRange(whole);
  clip->SetInOutRange(whole);
  // The pointer is not kept, since the next line reaches the new document through
  // ProjectDocument().
  if (ProjectDocument() == nullptr) new ProjectDoc(&app);
  if (!ProjectDocument()->GetProject()->AddClip(made)) return false;
  // Released only after AddClip returned true; releasing earlier would leak a refused clip. The
  // action is then built for a clip that is already in the project.
  Clip& added = *clip.release();
  PostUndoAction(new AddClipAction(added));
  return true;
}

ClipRef SelectedClip(LCommander& app) {
  // The clip window the user works in; with the bin in front, the bin's newest clip as before.
  // A composition window's clip is the composition's output, not footage these commands change.
  const FrontDocumentView front = FrontDocumentViewInFront();
  if (auto* doc = dynamic_cast<ClipDoc*>(front.document)) {
    // A clip document that is not a FilmDoc ends the search with no clip rather than falling back
    // to the bin. A FilmDoc whose ClipRef is empty does go on to the bin.
    if (dynamic_cast<FilmDoc*>(doc) == nullptr) return ClipRef();
    if (doc->GetClipRef().HasClip()) return doc->GetClipRef();
  }
  ProjectDoc* project = ProjectDocument();
  if (project == nullptr || project->GetProject() == nullptr) return ClipRef();
  std::vector<ClipBinItem*> items;
  project->GetProject()->GetRootBin().CollectClipItems(items);
  // Walks the collected items backwards and skips those without a clip: of A, B and an empty C, B
  // is returned.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if ((*it)->GetClipRef().HasClip()) return (*it)->GetClipRef();
  return ClipRef();
}

ClipRef CommandClip(LCommander& app, const void* ioParam) {
  if (ioParam == nullptr) return SelectedClip(app);
  // A named clip that is no longer the project's names none: not some other clip.
  ProjectDoc* project = ProjectDocument();
  const Clip* given = static_cast<const ClipRef*>(ioParam)->GetClipOrNull();
  // A null given must stop here, or it would match the first bin item whose own reference is
  // empty.
  if (given == nullptr || project == nullptr || project->GetProject() == nullptr) return ClipRef();
  std::vector<ClipBinItem*> items;
  project->GetProject()->GetRootBin().CollectClipItems(items);
  // Compares clip addresses and returns the bin item's reference, not the caller's, so membership
  // in the project is what makes the result valid.
  for (ClipBinItem* item : items)
    if (item->GetClipRef().GetClipOrNull() == given) return item->GetClipRef();
  return ClipRef();
}

bool RunClipSettingsCommand(LCommander& app, CommandT command, const void* ioParam) {
  const ClipRef clip = CommandClip(app, ioParam);
  if (!clip.HasClip()) return false;
  // The clip is resolved before this line, so the choice rests on the front document as it was
  // when the command arrived.
  StKeepTarget keep(SwitchTargetToFrontDocument);
  switch (command) {
    case cmd_ClipProxySettings:
    case cmd_ClipProxySettingsAlt:
      return RunClipProxySettingsDialog(clip, &app);
    case cmd_LoadFrames:
    case cmd_LoadFramesAlt:
      if (!RunClipSettingsDialog(clip, &app)) return false;
      // The range is read after the dialog has returned, so it is the one OK left on the clip, not
      // the one from before.
      clip.GetClip()->LoadFrames(clip.GetClip()->GetLoadRange());
      return true;
    default:
      return RunEditClipSettingsDialog(clip, &app);
  }
}

ClipRef FrontFilmClip() {
  // The cast gives null both for no document and for one of another class, and either way the
  // result is an empty ClipRef.
  auto* doc = dynamic_cast<FilmDoc*>(FrontDocumentViewInFront().document);
  return doc != nullptr && doc->GetClipRef().HasClip() ? doc->GetClipRef() : ClipRef();
}

bool RunReplaceFootageCommand(LCommander& app, const void* ioParam) {
  // Without a parameter this asks FrontFilmClip, not SelectedClip, so the command does not fall
  // back to a clip in the bin when no film window is in front.
  const ClipRef clip = ioParam != nullptr ? CommandClip(app, ioParam) : FrontFilmClip();
  if (!clip.HasClip()) return false;
  std::vector<ImportChoice> chosen;
  {
    // The inner block ends keep's life before the file is examined, an alert is shown or the
    // action is posted.
    StKeepTarget keep(SwitchTargetToFrontDocument);
    SInt16 count = 0;
    const OSType* types = GetIOTypeList().GetTypeList(kIORead, count);
    if (!RunImportDialog(types, count, false, 0, chosen, "Replace Footage") || chosen.empty())
      return false;
  }
  // Only the first choice counts, even if the dialog returned several.
  const FSSpec& file = chosen[0].file;
  // As Import Footage reads it: the format chosen in the dialog, else the one the file's name
  // and kind give.
  const IOType* row =
      chosen[0].row != nullptr ? chosen[0].row : GetIOTypeList().FindTypeForFile(file);
  const OSType type = row != nullptr ? row->type : FindFootageTypeForFile(file);
  // A type of 0 means that neither the dialog nor the file gave a format. A project file is
  // recognised but cannot serve as footage, so it gets the same message.
  if (type == 0 || type == kProjectFileType) {
    Str255 name, message;
    SpecGetLeafName(file, name);
    StdStringToPStr("Error, could not open " + PStrToStdString(name) + ".", message);
    ShowAlertOnce(message);
    return false;
  }
  // The stack performs it; when that fails it keeps nothing and the action is still ours.
  auto action = std::make_unique<ReplaceFootageAction>(*clip.GetClip(), file, type);
  PostUndoAction(action.get());
  action.release();
  return true;
}

bool RunRevertClipCommand(LCommander& app, const void* ioParam) {
  const ClipRef clip = CommandClip(app, ioParam);
  ProjectDoc* doc = ProjectDocument();
  if (!clip.HasClip() || doc == nullptr) return false;
  // Looks the item up by the clip's object ID, because the revert is carried out by the bin item,
  // not by the clip.
  ClipBinItem* item = doc->GetProject()->GetRootBin().FindClipItem(clip.GetClip()->GetObjectID());
  // An item with no file specified has nothing to read again, so the command ends before DoRevert.
  if (item == nullptr || !item->IsFileSpecified()) return false;
  StKeepTarget keep(SwitchTargetToFrontDocument);
  return item->DoRevert();
}

SInt16 MakeClipFromFrames(LCommander* app, const ClipRef& source, FilmClass*& outCanvas,
                          const Rect& frameBounds, PixelFormat format, SInt32 firstFrame,
                          SInt32 frameCount) {
  // Cleared first, so that a refusal or an exception leaves the caller with null and not an old
  // canvas.
  outCanvas = nullptr;
  const Clip& from = *source.GetClip();
  // A count below 1 throws instead of returning -1, since the inclusive range below would end
  // before it starts.
  if (frameCount < 1)
    ThrowLException(-1, "new clip from frames: {} frames, at least 1 needed", frameCount);
  // The last frame is inclusive: 24 frames from frame 10 give 10 to 33.
  const ClipFrameRange range{false, firstFrame, firstFrame + frameCount - 1};
  // The name New Clip would give, from the services lent up the chain (the preferences').
  PreferencesNewClip preferences;
  // A null app, or a chain that lends no service, falls back to the local preferences object, so a
  // name is made either way.
  NewClipServices* lent = app != nullptr ? app->FindService<NewClipServices>() : nullptr;
  const std::string name = (lent != nullptr ? *lent : preferences).MakeUntitledName();
  const PreferredClipCompression preferred;
  auto clip = std::make_unique<Clip>(name, frameBounds, range, format, from.GetFrameDuration(),
                                     from.GetTimeScale(), from.GetFieldDominance(),
                                     RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF, false, false,
                                     from.GetPixelAspect(), false, &preferred);
  clip->SetLoadRange(range);
  clip->SetInOutRange(range);
  ClipRef made;
  made.SetClip(clip.get());
  if (ProjectDocument() == nullptr) new ProjectDoc(app);
  if (!ProjectDocument()->GetProject()->AddClip(made)) return -1;
  Clip& added = *clip.release();
  PostUndoAction(new AddClipAction(added));
  auto* doc = dynamic_cast<FilmDoc*>(OpenClipWindow(made, ProjectDocument()));
  outCanvas = doc != nullptr ? doc->GetFilmClass() : nullptr;
  // A -1 from here differs from the one above: the clip is already in the project and its undo
  // step is posted, only the canvas is lacking.
  return outCanvas != nullptr ? 0 : -1;
}
