#include "app/core/CompositionFamily.h"

#include "app/brushes/SuperClonePalette.h"
#include "app/clipcommands/ClipCommands.h"
#include "app/commands/CommandTable.h"
#include "app/composition/CompositionCommands.h"
#include "app/composition/CompositionPreview.h"
#include "app/composition/CompositionWindows.h"
#include "app/composition/RenderComposite.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/ProgramTracking.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "app/rotosplines/RotosplinePalette.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tracking/TrackingFamily.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "player/PlayerPane.h"

namespace {

// The arrows of a composition window under the super clone with its overlay shown move the
// source's offset; the palette shows the new offset.
bool NudgeSuperCloneSource(const FilmClass& canvas, float dx, float dy) {
  float h = 0, v = 0;
  if (!IsSuperCloneOverlayShown(canvas) || !GetSuperCloneOffset(h, v)) return false;
  SetSuperCloneOffset(h + dx, v + dy);
  return true;
}

// The menus are updated after a command, also one that failed.
struct StUpdateCommandStatus {
  ~StUpdateCommandStatus() { LCommander::SetUpdateCommandStatus(true); }
};

// Windows > Timeline: the composition's timeline, opened on first use, in front.
void ShowTimeline() {
  // A composition whose window was closed when its project was saved has no timeline until it
  // is first asked for.
  CorvaxCompGraph* composition = CurrentComposition();
  if (composition == nullptr || ProjectDocument() == nullptr) return;
  // Each composition its own timeline: the front composition window's is shown.
  if (!TimelineWindowExists(*composition)) OpenTimelineWindow(*composition);
  ShowTimelineWindow(*composition);
}

bool ProjectHasComposition() {
  return CurrentProject() != nullptr && CurrentProject()->GetFirstComposition() != nullptr;
}

}  // namespace

void RegisterCompositionCommands(CommandTable& table, CZoetropeApp& app) {
  table.Register(
      "composition",
      {cmd_NewComposite, cmd_MakeComposite, cmd_CompositeSettings, cmd_ReplaceLayer, cmd_PreviewWeb,
       cmd_PreviewDV, cmd_RenderComposite},
      [&app](CommandT command, void* ioParam) {
        StUpdateCommandStatus update;
        switch (command) {
          case cmd_NewComposite:
            MakeNewComposition(ProgramCompositionContext());
            break;
          case cmd_MakeComposite:
            // The bin names its selected row's clip; the menu means the clip window in front.
            MakeCompositionFromClip(ioParam != nullptr ? CommandClip(app, ioParam)
                                                       : FrontFilmClip());
            break;
          case cmd_CompositeSettings:
            EditCompositeSettings(ProgramCompositionContext(), CommandComposition(ioParam));
            break;
          case cmd_ReplaceLayer:
            ReplaceSelectedLayers(ProgramCompositionContext());
            break;
          case cmd_PreviewWeb:
          case cmd_PreviewDV: {
            CorvaxCompGraph* composition = CommandComposition(ioParam);
            if (composition != nullptr && (command == cmd_PreviewWeb || CanPreviewDV()))
              PreviewComposition(*composition, command == cmd_PreviewWeb ? kPreviewWeb : kPreviewDV,
                                 &app);
            break;
          }
          case cmd_RenderComposite:
            RunRenderCompositeCommand(CommandComposition(ioParam), &app);
            break;
          default:
            break;
        }
      },
      [](CommandT command, CommandStatus& status) {
        switch (command) {
          case cmd_NewComposite:
            status.enabled = CanMakeNewComposition();
            break;
          case cmd_MakeComposite:
            status.enabled = CanMakeCompositionFromClip(FrontFilmClip());
            break;
          case cmd_CompositeSettings:
            status.enabled = CanEditCompositeSettings();
            break;
          case cmd_ReplaceLayer:
            status.enabled = CanReplaceSelectedLayers();
            break;
          case cmd_PreviewWeb:
          case cmd_RenderComposite:
            status.enabled = CanRenderComposite();
            break;
          case cmd_PreviewDV:
            status.enabled = CanRenderComposite() && CanPreviewDV();
            break;
          default:
            break;
        }
      });
}

void RegisterCompositionWindowCommands(CommandTable& table) {
  table.Register(
      "composition windows",
      {cmd_ShowCompositeWindow, cmd_ShowTimelineWindow, cmd_ShowCurveEditor, cmd_ToggleTimeline,
       cmd_PreviewSelected},
      [](CommandT command, void*) {
        switch (command) {
          case cmd_ShowCompositeWindow:
            ShowCompositionWindow();
            BringCompositionWindowForward();
            LCommander::SetUpdateCommandStatus(true);
            return;
          case cmd_ShowTimelineWindow:
            ShowTimeline();
            LCommander::SetUpdateCommandStatus(true);
            return;
          case cmd_ShowCurveEditor:
            ShowCurveEditorWindow();
            return;
          case cmd_ToggleTimeline:
            if (TimelineWindowInFront()) {
              ShowCompositionWindow();
              BringCompositionWindowForward();
            } else {
              ShowTimeline();
            }
            LCommander::SetUpdateCommandStatus(true);
            return;
          default:
            if (PlayerPane* player = PlayerPane::GetPlayer()) player->TogglePlayback(true);
            return;
        }
      },
      [](CommandT command, CommandStatus& status) {
        switch (command) {
          case cmd_ShowCompositeWindow:
            status.enabled = ProjectHasComposition();
            status.usesMark = true;
            status.mark = CompositionWindowInFront() ? kCheckMarkChar : 0;
            return;
          case cmd_ShowTimelineWindow:
            status.enabled = ProjectHasComposition();
            status.usesMark = true;
            status.mark = TimelineWindowInFront() ? kCheckMarkChar : 0;
            return;
          case cmd_ShowCurveEditor:
            status.enabled = CanShowCurveEditor();
            status.usesMark = true;
            status.mark = CurveEditorWindowInFront() ? kCheckMarkChar : 0;
            return;
          case cmd_ToggleTimeline:
            status.enabled = ProjectHasComposition();
            PStrCopy(status.name, GetAppString(TimelineWindowInFront() ? 947 : 946));
            return;
          default:
            status.enabled = true;
            return;
        }
      });
}

CompositionContext ProgramCompositionContext() {
  CompositionContext context;
  context.superCommander = []() -> LCommander* { return GetZoetropeApp(); };
  context.showLayerRotosplines = [](NodeGraph& graph, CompLayer& layer) {
    if (PathListView* list = PathListView::GetInstance()) list->ShowLayer(&graph, &layer);
  };
  context.nudgeSuperCloneSource = NudgeSuperCloneSource;
  context.tracking = ProgramTrackingContext();
  return context;
}
