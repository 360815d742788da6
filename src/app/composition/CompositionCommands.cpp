#include "app/composition/CompositionCommands.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "app/clipui/CompDialogs.h"
#include "app/composition/CompositionContext.h"
#include "app/composition/CompositionWindows.h"
#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/Hints.h"
#include "app/shell/KeyState.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/tools/ToolOptions.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "clip/Clip.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/CompSettings.h"
#include "comp/EffectActions.h"
#include "comp/LayerStream.h"
#include "comp/NodeGraph.h"
#include "effects/CompCustomUI.h"
#include "effects/EffectKinds.h"
#include "effects/EffectNodeKinds.h"
#include "platform/classlib/LException.h"
#include "timeline/LayerCommands.h"
#include "timeline/TimelineTable.h"
#include "track/ClipTrackers.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/comp/CompView.h"
#include "viewers/comp/CompViewState.h"

namespace {

// A dropped clip becomes a layer over the frame source the open project presents for it.
ClipFrameSource* FindLayerClip(const ObjectID& id) {
  Project* project = CurrentProject();
  return project ? project->GetClipSources().FindClip(id) : nullptr;
}

// The composition shown by the frontmost view when that view is a composition window's.
CorvaxCompGraph* FrontComposition() {
  const auto* view = dynamic_cast<const CompView*>(ClipView::GetFrontmost());
  return view != nullptr ? view->GetComposition() : nullptr;
}

// The composition of the window in front and the layers selected there: the timeline's rows, or
// the composition window's layers. False when neither window is in front.
bool FrontLayerSelection(CorvaxCompGraph*& composition, std::vector<CompLayer*>& selected) {
  selected.clear();
  if (FrontTimelineSelection(composition, selected)) return composition != nullptr;
  selected.clear();
  composition = FrontComposition();
  if (composition == nullptr) return false;
  selected = composition->GetNodeGraph().GetSelectedLayers();
  return true;
}

// A made composition into the project as one undo step, its settings remembered for the next
// one, its window opened.
CorvaxCompGraph& AddAndOpenComposition(Project& project,
                                       std::unique_ptr<CorvaxCompGraph> composition) {
  CompSettings made;
  made.CopyFrom(*composition);
  SetDefaultCompSettings(made);
  CorvaxCompGraph& added = *composition;
  project.AddComposition(composition.release());
  if (ProjectDoc* doc = ProjectDocument()) doc->PostAction(new AddCompAction(added));
  // Its timeline comes with it, at its first place beside the bin; the composition window, just
  // made, stays the one in front.
  project.GetRootBin().OpenCompositionWindows(added);
  return added;
}

// The window of the clip the layer shows; the rotospline palette lists the layer, so the clip
// window's canvas edits the layer's rotosplines.
void OpenLayerClipWindow(NodeGraph& graph, CompLayer& layer,
                         const std::function<void(NodeGraph&, CompLayer&)>& showLayerRotosplines) {
  Project* project = CurrentProject();
  ClipFrameSource* source = layer.GetInputNode().GetClip();
  Clip* clip =
      project != nullptr && source != nullptr ? project->FindClip(source->GetClipID()) : nullptr;
  if (clip == nullptr) return;
  if (showLayerRotosplines) showLayerRotosplines(graph, layer);
  project->GetRootBin().OpenClip(ClipRef(clip), false);
}

// A composition window that closes leaves its state with the project, beside the other
// compositions' states.
void KeepCompViewState(const CompViewState& state) {
  ProjectDoc* doc = ProjectDocument();
  if (doc == nullptr) return;
  doc->SetCompositionViewState(MergeCompViewState(doc->GetCompositionViewState(), state));
}

Handle SavedCompViewStates() {
  ProjectDoc* doc = ProjectDocument();
  return doc != nullptr ? doc->GetCompositionViewState() : nullptr;
}

// A save stores the open windows' states in the project, and the windows know it.
Handle StoreOpenCompViewStates(Handle stored) {
  Handle merged = MergeOpenCompViewStates(stored);
  HoldOpenCompViewStates();
  return merged;
}

}  // namespace

void InstallCompositionServices(const CompositionContext& context) {
  // The graph, parameter and clip finders come with the open project; the timeline's clips are
  // found through what the application lends.
}

void LendCompositionProjectHooks(ProjectDocHooks& hooks) {
  hooks.windows.openComposition = [](CorvaxCompGraph& composition) {
    if (CompViewDoc* doc = OpenCompWindow(composition, ProjectDocument()))
      if (LWindow* window = doc->GetWindow())
        if (LHintMouseTracker* hints = window->FindService<LHintMouseTracker>())
          InstallWindowHints(*hints, *window, kCompWindowID);
  };
  hooks.compositionViewStates = StoreOpenCompViewStates;
  LendCompositionWindowHooks(hooks);
}

std::shared_ptr<LayerDialogs> CompositionLayerDialogs(const CompositionContext& context) {
  auto dialogs = std::make_shared<LayerDialogs>();
  dialogs->openLayerClip = [show = context.showLayerRotosplines](NodeGraph& graph,
                                                                 CompLayer& layer) {
    OpenLayerClipWindow(graph, layer, show);
  };
  LendCompositionWindowDialogs(*dialogs, context);
  return dialogs;
}

std::shared_ptr<TimelineClipDrops> TimelineClipFinder() {
  return std::make_shared<TimelineClipDrops>(TimelineClipDrops{FindLayerClip});
}

std::shared_ptr<CompViewDocServices> CompositionViewServices(const CompositionContext& context) {
  auto services = std::make_shared<CompViewDocServices>(CompViewDocServices{
      [](const LCommander& from, SInt32 percent) {
        if (auto* options = from.FindService<ToolOptions>()) options->SetToolOpacity(percent);
      },
      context.nudgeSuperCloneSource, IsCapsLockOn, KeepCompViewState, SavedCompViewStates});
  services->clipFinder = FindLayerClip;
  services->overlayMaker = MakeCustomUIOverlay;
  return services;
}

CorvaxCompGraph* CurrentComposition() {
  Project* project = CurrentProject();
  if (project == nullptr) return nullptr;
  // The window in front takes the keys and menus: the target is in its document's chain.
  for (LCommander* c = LCommander::GetTarget(); c != nullptr; c = c->GetSuperCommander())
    if (auto* doc = dynamic_cast<CompViewDoc*>(c)) {
      CorvaxCompGraph& shown = doc->GetComposition();
      if (project->FindComposition(shown.GetObjectID()) == &shown) return &shown;
    }
  // A timeline in front stands for its composition (its commander is the project's document).
  CorvaxCompGraph* timeline = nullptr;
  std::vector<CompLayer*> selected;
  if (FrontTimelineSelection(timeline, selected) && timeline != nullptr &&
      project->FindComposition(timeline->GetObjectID()) == timeline)
    return timeline;
  const std::vector<ClipView*>& views = ClipView::GetViewList();
  for (auto view = views.rbegin(); view != views.rend(); ++view)
    if (const auto* comp = dynamic_cast<const CompView*>(*view))
      if (CorvaxCompGraph* shown = comp->GetComposition())
        if (project->FindComposition(shown->GetObjectID()) == shown) return shown;
  return project->GetFirstComposition();
}

CorvaxCompGraph* CommandComposition(void* ioParam) {
  Project* project = CurrentProject();
  if (ioParam != nullptr && project != nullptr) {
    // Compared, not followed: a parameter of another kind is never read as a composition.
    std::vector<CompBinItem*> items;
    project->GetRootBin().CollectCompItems(items);
    for (CompBinItem* item : items)
      if (item->GetComposition() == ioParam) return item->GetComposition();
  }
  return CurrentComposition();
}

bool ShowCompositionWindow() {
  CorvaxCompGraph* composition = CurrentComposition();
  ProjectDoc* doc = ProjectDocument();
  if (!composition || !doc) return false;
  // A composition whose window was closed when its project was saved opens it with its timeline;
  // a window closed since is only shown again, its timeline left as it is.
  ProjectBin& bin = doc->GetProject()->GetRootBin();
  if (FindCompViewDoc(*composition) == nullptr)
    bin.OpenCompositionWindows(*composition);
  else
    bin.OpenCompositionWindow(*composition);
  return true;
}

bool CanMakeNewComposition() { return ProjectDocument() != nullptr && CurrentProject() != nullptr; }

std::string FreeCompositionName(const Project& project, const std::string& name) {
  std::vector<CompBinItem*> items;
  project.GetRootBin().CollectCompItems(items);
  auto taken = [&items](const std::string& candidate) {
    for (CompBinItem* item : items)
      if (item->GetComposition() != nullptr && item->GetComposition()->GetName() == candidate)
        return true;
    return false;
  };
  if (!name.empty() && !taken(name)) return name;
  for (size_t n = 1;; ++n) {
    std::string numbered = "Composite " + std::to_string(n);
    if (!taken(numbered)) return numbered;
  }
}

bool MakeNewComposition(const CompositionContext& context) {
  if (!CanMakeNewComposition()) return false;
  Project& project = *CurrentProject();
  auto composition = std::make_unique<CorvaxCompGraph>();
  const CompSettings& remembered = GetDefaultCompSettings();
  // A record never filled from a composition holds no frame: the composition's defaults stand.
  if (remembered.mCopied) remembered.ApplyTo(*composition);
  // The remembered name is the last composition's: each window and bin row keeps a name of its
  // own.
  composition->SetName(FreeCompositionName(project, composition->GetName()));
  if (!RunCompSettingsDialog(*composition, context.SuperCommander())) return false;
  AddAndOpenComposition(project, std::move(composition));
  return true;
}

bool CanMakeCompositionFromClip(const ClipRef& clip) {
  // Only into a project without a composition yet.
  if (!CanMakeNewComposition() || CurrentProject()->GetFirstComposition() != nullptr ||
      !clip.HasClip())
    return false;
  return FindLayerClip(clip.GetClip()->GetObjectID()) != nullptr;
}

bool MakeCompositionFromClip(const ClipRef& ref) {
  if (!CanMakeCompositionFromClip(ref)) return false;
  Project& project = *CurrentProject();
  const Clip& clip = *ref.GetClip();
  auto composition = std::make_unique<CorvaxCompGraph>();
  composition->SetName(FreeCompositionName(project, std::string()));
  // A proxy that maps the clip makes the frames the layer reads that size.
  const bool proxied = clip.IsProxyActive() && clip.GetProxyMode() != kProxyNone;
  const Rect& frame = proxied ? clip.GetFrameBounds() : clip.GetFullFrameRect();
  composition->SetBounds(
      Rect{0, 0, SInt16(frame.bottom - frame.top), SInt16(frame.right - frame.left)});
  if (clip.GetFrameRate() > 0) composition->SetFrameRate(clip.GetFrameRate());
  composition->SetPixelAspect(clip.GetPixelAspect());
  const ClipFrameRange& range = clip.GetFrameRange();
  composition->SetDuration(range.empty ? 1 : std::max<SInt32>(range.last - range.first + 1, 1));
  CorvaxCompGraph& added = AddAndOpenComposition(project, std::move(composition));
  if (ClipFrameSource* source = FindLayerClip(clip.GetObjectID()))
    PostUndoAction(new AddLayerAction(&added.GetNodeGraph(), source, 0));
  return true;
}

bool RunNewLayerCommand(CorvaxCompGraph& composition) {
  static SInt32 counter = 0;
  Str255 name;
  StdStringToPStr("Layer " + std::to_string(++counter), name);
  static const UInt8 kTitle[] =
      "\x09"
      "New Layer";
  static const UInt8 kLabel[] =
      "\x0B"
      "Layer Name:";
  if (!RunGetStringDialog(kTitle, kLabel, name)) return false;
  return MakeNewLayer(composition, PStrToStdString(name));
}

bool MakeNewLayer(CorvaxCompGraph& composition, const std::string& name) {
  Project* project = composition.GetProject();
  if (project == nullptr) return false;
  const SInt32 first = 1, last = composition.GetDuration();
  if (first > last)
    ThrowLException(-1, "new layer: composition frames {} to {}, first after last", first, last);
  const ClipFrameRange range{false, first, last};
  SInt64 frameDuration = 0, timeScale = 0;
  composition.GetTimeBase(&frameDuration, &timeScale);
  // A layer to paint on over the others: nothing covers them until it is painted.
  const PreferredClipCompression preferred;
  auto clip = std::make_unique<Clip>(name, composition.GetBounds(), range, kPixelFormatBGRA,
                                     SInt32(frameDuration), SInt32(timeScale), 0,
                                     RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, 0, true, false,
                                     composition.GetPixelAspect(), false, &preferred);
  clip->SetLoadRange(range);
  clip->SetInOutRange(range);
  ClipRef made;
  made.SetClip(clip.get());
  if (!project->AddClip(made)) return false;
  Clip& added = *clip.release();
  PostUndoAction(new AddClipAction(added));
  NodeGraph& graph = composition.GetNodeGraph();
  if (ClipFrameSource* source = FindLayerClip(added.GetObjectID()))
    PostUndoAction(new AddLayerAction(&graph, source, -1));
  // The topmost selected layer is the one the tools work on.
  const std::vector<CompLayer*> selected = graph.GetSelectedLayers();
  if (!selected.empty()) graph.SetPaintLayer(selected.back());
  graph.MarkDirty();
  return true;
}

bool CanEditCompositeSettings() {
  return ProjectDocument() != nullptr && CurrentComposition() != nullptr;
}

bool EditCompositeSettings(const CompositionContext& context, CorvaxCompGraph* given) {
  if (!CanEditCompositeSettings()) return false;
  CorvaxCompGraph& composition = given != nullptr ? *given : *CurrentComposition();
  // Made first: it keeps the settings the dialog is about to change.
  auto action = std::make_unique<ChangeCompSettingsAction>(&composition.GetNodeGraph());
  if (!RunCompSettingsDialog(composition, context.SuperCommander())) return false;
  PostUndoAction(action.release());
  composition.GetNodeGraph().MarkDirty();
  return true;
}

ClipFrameSource* ChooseLayerClip(CorvaxCompGraph& composition, const CompositionContext& context) {
  ClipRef chosen;
  if (!RunChooseClipDialog(composition, chosen, context.SuperCommander())) return nullptr;
  Clip* clip = chosen.GetClipOrNull();
  return clip != nullptr ? FindLayerClip(clip->GetObjectID()) : nullptr;
}

bool CanReplaceSelectedLayers() {
  CorvaxCompGraph* composition = nullptr;
  std::vector<CompLayer*> selected;
  return FrontLayerSelection(composition, selected) && !selected.empty();
}

bool ReplaceSelectedLayers(const CompositionContext& context) {
  CorvaxCompGraph* composition = nullptr;
  std::vector<CompLayer*> selected;
  if (!FrontLayerSelection(composition, selected) || selected.empty()) return false;
  ClipFrameSource* clip = ChooseLayerClip(*composition, context);
  if (clip == nullptr) return false;
  std::vector<ObjectID> layers;
  for (CompLayer* layer : selected)
    if (layer->GetInputNode().GetClip() != clip) layers.push_back(layer->GetObjectID());
  if (layers.empty()) return false;
  NodeGraph& graph = composition->GetNodeGraph();
  PostUndoAction(new LayerInputClipChangeAction(&graph, layers, clip));
  graph.MarkDirty();
  if (CompViewDoc* doc = FindCompViewDoc(*composition))
    if (CompView* view = doc->GetCompView()) view->Refresh();
  return true;
}

// The layer an effect command acts on: of the layers selected in the window in front (the
// timeline's rows or the composition window's layers), the one last in the composition's list.
CompLayer* EffectTargetLayer(CorvaxCompGraph*& composition) {
  std::vector<CompLayer*> selected;
  if (!FrontLayerSelection(composition, selected) || selected.empty()) return nullptr;
  return selected.back();
}

bool CanApplyEffectCommand(CommandT command) {
  if (!GetEffectKinds().IsEffectCommand(command)) return false;
  CorvaxCompGraph* composition = nullptr;
  return EffectTargetLayer(composition) != nullptr;
}

bool ApplyEffectCommand(CommandT command, LastAppliedEffect& last) {
  if (!CanApplyEffectCommand(command)) return false;
  CorvaxCompGraph* composition = nullptr;
  CompLayer* layer = EffectTargetLayer(composition);
  if (layer == nullptr) return false;
  NodeGraph& graph = composition->GetNodeGraph();
  const auto* maker = dynamic_cast<const KindEffectNodeMaker*>(graph.GetEffectMaker());
  if (maker == nullptr) return false;
  std::unique_ptr<CompEffectNode> effect = maker->MakeForCommand(command);
  if (!effect) return false;
  auto action = std::make_unique<AddEffectAction>(&graph, layer->GetObjectID(), std::move(effect));
  PostUndoAction(action.get());
  action.release();
  GetEffectKinds().GetEffectMatchName(command, last.matchName);
  graph.MarkDirty();
  if (CompViewDoc* doc = FindCompViewDoc(*composition))
    if (CompView* view = doc->GetCompView()) view->Refresh();
  return true;
}

bool CanRepeatEffect(const LastAppliedEffect& last) {
  if (last.matchName.empty()) return false;
  const CommandT command = GetEffectKinds().FindEffectCommand(last.matchName);
  return command != 0 && CanApplyEffectCommand(command);
}

bool RepeatEffect(LastAppliedEffect& last) {
  if (!CanRepeatEffect(last)) return false;
  return ApplyEffectCommand(GetEffectKinds().FindEffectCommand(last.matchName), last);
}

std::string RepeatEffectItemText(const LastAppliedEffect& last) {
  const AEEffectKind* kind =
      last.matchName.empty() ? nullptr : GetEffectKinds().FindEffectKind(last.matchName);
  if (kind == nullptr) return "&Repeat Effect";
  return "&" + MenuTitleText(PStrToStdString(GetAppString(1019)) + kind->GetName());
}

bool IsTransferModeMenuCommand(CommandT command) { return TransferModeForCommand(command) != 0; }

bool FindTransferModeMenuStatus(CommandT command, bool& enabled, bool& checked) {
  CorvaxCompGraph* composition = nullptr;
  std::vector<CompLayer*> selected;
  FrontLayerSelection(composition, selected);
  return FindTransferModeCommandStatus(selected, command, enabled, checked);
}

namespace {

enum : CommandT {
  cmd_Stabilize = 8340,
  cmd_MatchMove = 8341,
  cmd_ActivatePaintLayer = 8342,
  cmd_AddTrackMatte = 8350,
  cmd_LayerLock = 8360,
  cmd_LayerFrameBlend = 8361,
  cmd_LayerMotionBlur = 8362,
  cmd_LayerHighQuality = 8363,
  cmd_EditAnchorPoint = 8365,
  cmd_EditPosition = 8366,
  cmd_EditScale = 8367,
  cmd_EditRotation = 8368,
  cmd_EditOpacity = 8369,
  cmd_Duplicate = 8430,
  cmd_ResolutionMenu = 8380,
  cmd_FullResolution = 8381,
  cmd_EighthResolution = 8384,
};

// The layer context menu's message that carries out a Layer menu item; 0 for none.
CommandT LayerMessageOfMenuCommand(CommandT command) {
  switch (command) {
    case cmd_Stabilize:
      return msg_StabilizeLayer;
    case cmd_MatchMove:
      return msg_MatchMoveLayer;
    case cmd_AddTrackMatte:
      return msg_AddTrackMatte;
    case cmd_LayerLock:
      return msg_LayerLock;
    case cmd_LayerFrameBlend:
      return msg_LayerFrameBlend;
    case cmd_LayerMotionBlur:
      return msg_LayerMotionBlur;
    case cmd_LayerHighQuality:
      return msg_LayerHighQuality;
    case cmd_EditAnchorPoint:
      return msg_EditAnchorPoint;
    case cmd_EditPosition:
      return msg_EditPosition;
    case cmd_EditScale:
      return msg_EditScale;
    case cmd_EditRotation:
      return msg_EditRotation;
    case cmd_EditOpacity:
      return msg_EditOpacity;
    default:
      return 0;
  }
}

}  // namespace

bool IsLayerMenuCommand(CommandT command) {
  return LayerMessageOfMenuCommand(command) != 0 || command == cmd_ActivatePaintLayer ||
         command == cmd_Duplicate ||
         (command >= cmd_ResolutionMenu && command <= cmd_EighthResolution);
}

bool FindLayerMenuStatus(const LCommander* chain, CommandT command, bool& enabled, bool& checked) {
  const LayerDialogs& dialogs = LayerDialogsOf(chain);
  enabled = checked = false;
  if (!IsLayerMenuCommand(command)) return false;
  CorvaxCompGraph* composition = nullptr;
  std::vector<CompLayer*> selected;
  if (!FrontLayerSelection(composition, selected)) return true;
  NodeGraph& graph = composition->GetNodeGraph();
  if (command == cmd_ResolutionMenu) {
    enabled = graph.GetLayerCount() > 0;
  } else if (command >= cmd_FullResolution) {
    enabled = true;
    checked = graph.GetResolutionExponent() == SInt32(command - cmd_FullResolution);
  } else if (CompLayer* layer = CurrentLayerOf(selected)) {
    enabled = command == cmd_ActivatePaintLayer || command == cmd_Duplicate ||
              IsLayerMessageCarriedOut(dialogs, LayerMessageOfMenuCommand(command));
    // A track moves a layer that shows a clip, and needs a tracker somewhere in the project.
    if (command == cmd_Stabilize || command == cmd_MatchMove)
      enabled = enabled && layer->GetInputNode().GetClip() != nullptr && GetTrackerCount() > 0;
    if (command == cmd_LayerLock) checked = layer->IsLocked();
    if (command == cmd_LayerFrameBlend) checked = layer->IsFrameBlend();
    if (command == cmd_LayerMotionBlur) checked = layer->GetGeometryNode().GetMotionBlur();
    if (command == cmd_LayerHighQuality) checked = layer->IsHighQuality();
  }
  return true;
}

SInt32 DuplicateItemString() {
  CorvaxCompGraph* composition = nullptr;
  std::vector<CompLayer*> selected;
  FrontLayerSelection(composition, selected);
  return DuplicatesEffects(selected) ? 912 : 904;
}

bool ApplyLayerMenuCommand(const LCommander* chain, CommandT command) {
  const LayerDialogs& dialogs = LayerDialogsOf(chain);
  CorvaxCompGraph* composition = nullptr;
  std::vector<CompLayer*> selected;
  if (!IsLayerMenuCommand(command) || !FrontLayerSelection(composition, selected)) return false;
  NodeGraph& graph = composition->GetNodeGraph();
  bool changed = false;
  // To the project's stack: after the Opacity dialog the target may still be the dialog's.
  auto post = [&](std::unique_ptr<UndoAction> action) {
    if (!action) return;
    changed = true;
    if (ProjectDoc* doc = ProjectDocument()) {
      doc->PostAction(action.release());
      return;
    }
    PostUndoAction(action.get());
    action.release();
  };
  if (command >= cmd_FullResolution && command <= cmd_EighthResolution) {
    const SInt32 exponent = SInt32(command - cmd_FullResolution);
    if (graph.GetResolutionExponent() != exponent)
      post(std::make_unique<ChangeResolutionAction>(&graph, exponent));
  } else if (command == cmd_Duplicate) {
    if (selected.empty()) return false;
    post(MakeDuplicateAction(graph, selected));
  } else if (command == cmd_ActivatePaintLayer) {
    CompLayer* layer = CurrentLayerOf(selected);
    if (layer == nullptr) return false;
    // Activating the paint layer again changes nothing and posts nothing.
    if (graph.GetPaintLayer() != layer)
      post(MakePaintLayerAction(&graph, layer->GetObjectID(), true));
  } else if (CompLayer* layer = CurrentLayerOf(selected)) {
    LayerMessageCommander carrier(graph, post, dialogs);
    carrier.ObeyCommand(LayerMessageOfMenuCommand(command), layer);
  } else {
    return false;
  }
  if (changed) graph.MarkDirty();
  if (CompViewDoc* doc = FindCompViewDoc(*composition))
    if (CompView* view = doc->GetCompView()) view->Refresh();
  return true;
}

bool ApplyTransferModeCommand(CommandT command) {
  const CompositeOp mode = TransferModeForCommand(command);
  CorvaxCompGraph* composition = nullptr;
  std::vector<CompLayer*> selected;
  if (mode == 0 || !FrontLayerSelection(composition, selected) || selected.empty()) return false;
  NodeGraph& graph = composition->GetNodeGraph();
  // The menu sets the current layer's mode, the one its check mark shows, not every selected one.
  std::unique_ptr<UndoAction> action =
      MakeLayersTransferModeAction(graph, {CurrentLayerOf(selected)}, mode);
  if (action) {
    PostUndoAction(action.get());
    action.release();
    graph.MarkDirty();
  }
  if (CompViewDoc* doc = FindCompViewDoc(*composition))
    if (CompView* view = doc->GetCompView()) view->Refresh();
  return true;
}

namespace {

CompView* ProjectCompositionView(const Project* project) {
  if (project == nullptr) return nullptr;
  const std::vector<ClipView*>& views = ClipView::GetViewList();
  for (auto at = views.rbegin(); at != views.rend(); ++at) {
    auto* view = dynamic_cast<CompView*>(*at);
    if (view == nullptr || !view->HasClip() || view->GetComposition() == nullptr) continue;
    if (project->FindComposition(view->GetComposition()->GetObjectID()) == view->GetComposition())
      return view;
  }
  return nullptr;
}

// One frame on or back, wrapping at the ends as a film's step does. The composition tells its
// windows.
void StepCompositionFrame(CorvaxCompGraph& composition, bool backward) {
  const SInt32 last = std::max(1, composition.GetDuration());
  SInt32 next = composition.GetCurrentFrame() + (backward ? -1 : 1);
  if (next < 1) next = last;
  if (next > last) next = 1;
  composition.SetCurrentFrame(next);
}

// Home and End: the first or last frame of the range Load Frames loads in the window's clip, or
// with Shift of its in/out range; -1 for an empty one, the frame unchanged.
void GoToRangeEnd(CompView& view, CorvaxCompGraph& composition, bool inOut, bool last) {
  Clip& clip = view.GetClip();
  const ClipFrameRange& range = inOut ? clip.GetInOutRange() : clip.GetLoadRange();
  if (range.empty)
    ThrowLException(kGenericError, "composition window: the {} range is empty",
                    inOut ? "in/out" : "loaded");
  composition.SetCurrentFrame(last ? range.last : range.first);
}

bool HandleProjectKey(const Project* project, const EventRecord& event) {
  const UInt8 character = UInt8(event.message & 0xFF);
  const bool control = (event.modifiers & cmdKey) != 0;
  const bool shift = (event.modifiers & shiftKey) != 0;
  const FilmKeyRoutes& routes = FilmKeyRoutesOf(ProjectDocument());
  if (character == '+' || character == '-' || character == '=') {
    if (routes.inOutKey != nullptr) routes.inOutKey(character);
    return true;
  }
  CompView* view = ProjectCompositionView(project);
  CorvaxCompGraph* composition = view != nullptr ? view->GetComposition() : nullptr;
  switch (character) {
    case 1:  // Home: taken even without a composition window
      if (control) return false;
      if (composition != nullptr) GoToRangeEnd(*view, *composition, shift, false);
      return true;
    case 4:  // End
      if (control || composition == nullptr) return false;
      GoToRangeEnd(*view, *composition, shift, true);
      return true;
    case 11:  // Page Up
    case 12:  // Page Down
      if (composition == nullptr) return false;
      StepCompositionFrame(*composition, (character == 11) != control);
      return true;
    case 'z':
    case 'Z':
      if (control || composition == nullptr) return false;
      StepCompositionFrame(*composition, true);
      return true;
    case 'x':
    case 'X':
      if (control || shift || composition == nullptr) return false;
      StepCompositionFrame(*composition, false);
      return true;
    case ' ':
      if (control || view == nullptr) return false;
      view->BecomeFrontmost();
      if (routes.playbackKey != nullptr) routes.playbackKey(shift);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TakeProjectKey(const Project* project, const EventRecord& event) {
  return HandleProjectKey(project, event);
}
