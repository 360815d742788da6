#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "app/composition/CompositionCommands.h"
#include "app/composition/CompositionContext.h"
#include "app/composition/CompositionWindows.h"
#include "app/composition/CurveEditorWindows.h"
#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/Hints.h"
#include "app/shell/SmallDialogs.h"
#include "app/tracking/ApplyTrackerDataDialogs.h"
#include "app/tracking/ApplyTrackerDialog.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "comp/CompGraph.h"
#include "win32/NativeWindows_win32.h"

#include "timeline/CurveCaption.h"
#include "timeline/LayerCommands.h"
#include "timeline/TimelineContextMenu.h"
#include "timeline/TimelineWindow_win32.h"
#include "track/ClipTrackers.h"
#include "track/MultiTrackers.h"
#include "viewers/comp/CompView.h"
#include "win32/WindowProcs_win32.h"

// After the Windows headers, as the composition's own: the parameters' GetCurrentTime, which
// <windows.h> renames, must be renamed alike in the effect node's bases.
#include "effects/CompEffectNode.h"

namespace {

// The timeline of each composition that has one. Each follows its own composition's time.
struct CompositionTimeline : LListener {
  explicit CompositionTimeline(CorvaxCompGraph& shown) : composition(&shown) {
    shown.AddListener(this);
  }
  ~CompositionTimeline() override { composition->RemoveListener(this); }
  // A time the composition moved by itself: a followed clip's frame, the player stepping or
  // playing the composition's window.
  void ListenToMessage(MessageT message, void*) override {
    if (message == msg_CompTimeChanged && window != nullptr) window->Sync();
  }
  CorvaxCompGraph* composition;
  std::unique_ptr<TimelineWindow> window;
};
// In the order they were opened: a project read opens them in the project's order.
std::vector<std::unique_ptr<CompositionTimeline>> gTimelines;
// The composition whose parameters the curve editor shows (its time base is that one's).
CorvaxCompGraph* gCurveEditorComposition = nullptr;

void ViewParameterCurves(KeyframedParameter& parameter);

TimelineWindow* FindTimeline(const CorvaxCompGraph& composition) {
  for (const auto& t : gTimelines)
    if (t->composition == &composition && t->window != nullptr && IsWindow(t->window->GetWindow()))
      return t->window.get();
  return nullptr;
}

CompositionTimeline* FindTimelineOfWindow(HWND window) {
  if (window == nullptr) return nullptr;
  for (const auto& t : gTimelines)
    if (t->window != nullptr && t->window->GetWindow() == window) return t.get();
  return nullptr;
}

void RemoveTimeline(const CorvaxCompGraph& composition) {
  gTimelines.erase(std::remove_if(gTimelines.begin(), gTimelines.end(),
                                  [&](const auto& t) { return t->composition == &composition; }),
                   gTimelines.end());
}

// The frame's active document window, shown; null without one.
HWND FrontDocumentWindow() {
  if (gMDIClientWindow == nullptr) return nullptr;
  const HWND active = reinterpret_cast<HWND>(SendMessageA(gMDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  return active != nullptr && IsWindowVisible(active) ? active : nullptr;
}

// The timeline that is the frame's active document; null when another window is.
CompositionTimeline* FrontTimelineEntry() { return FindTimelineOfWindow(FrontDocumentWindow()); }

// In the lower part of the frame, wide enough for the outline and a time strip.
constexpr int kLeft = 20, kTop = 440, kWidth = 1000, kHeight = 300;

// On a frame smaller than the one the place was chosen for, the window is kept inside the
// frame's client, its close box included.
void FitInClient(HWND window) {
  if (gMDIClientWindow == nullptr) return;
  RECT client{}, r{};
  GetClientRect(gMDIClientWindow, &client);
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, gMDIClientWindow, reinterpret_cast<POINT*>(&r), 2);
  const int width = std::min<int>(r.right - r.left, client.right);
  const int height = std::min<int>(r.bottom - r.top, client.bottom);
  const int left = std::clamp<int>(r.left, 0, client.right - width);
  const int top = std::clamp<int>(r.top, 0, client.bottom - height);
  if (left != r.left || top != r.top || width != r.right - r.left || height != r.bottom - r.top)
    MoveWindow(window, left, top, width, height, TRUE);
}

// Each further timeline a little higher and to the right of the one before, so every one's title
// bar shows.
constexpr int kCascadeStep = 24;

// A new timeline's client area, beside the bin window: two frame widths right of the bin's client
// area, their bottoms level (where a bin window would be by default when there is none).
constexpr int kFirstWidth = 400, kFirstHeight = 288, kDefaultBinWidth = 280;

HWND ProjectBinWindow() {
  ProjectDoc* doc = ProjectDocument();
  if (doc == nullptr || gMDIClientWindow == nullptr) return nullptr;
  for (HWND w = GetWindow(gMDIClientWindow, GW_CHILD); w != nullptr;
       w = GetWindow(w, GW_HWNDNEXT)) {
    char title[256] = {};
    GetWindowTextA(w, title, sizeof title);
    if (IsWindowVisible(w) && doc->GetBinWindowTitle() == title) return w;
  }
  return nullptr;
}

void PlaceBesideBin(HWND window, int offset) {
  if (gMDIClientWindow == nullptr) return;
  const int frame = GetSystemMetrics(SM_CYFRAME);
  RECT area{};
  GetClientRect(gMDIClientWindow, &area);
  int left = 3 * frame + kDefaultBinWidth, bottom = area.bottom - frame;
  if (HWND bin = ProjectBinWindow(); bin != nullptr && !IsIconic(bin) && !IsZoomed(bin)) {
    RECT b{};
    GetClientRect(bin, &b);
    MapWindowPoints(bin, gMDIClientWindow, reinterpret_cast<POINT*>(&b), 2);
    left = b.right + 2 * frame;
    bottom = b.bottom;
  }
  RECT outer{left + offset, bottom - offset - kFirstHeight, left + offset + kFirstWidth,
             bottom - offset};
  AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrA(window, GWL_EXSTYLE)));
  MoveWindow(window, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
             TRUE);
}

// A timeline for the composition, in place of one it had; the other compositions keep theirs.
void OpenTimeline(CorvaxCompGraph& composition) {
  RemoveTimeline(composition);
  const int offset = kCascadeStep * int(gTimelines.size() % 8);
  auto entry = std::make_unique<CompositionTimeline>(composition);
  entry->window = std::make_unique<TimelineWindow>(
      composition.GetNodeGraph(), "Timeline: " + composition.GetName(), kLeft + offset,
      kTop + offset, kWidth, kHeight,
      [](UndoAction* action) {
        if (ProjectDoc* doc = ProjectDocument())
          doc->PostAction(action);
        else
          delete action;
      },
      // The composition window and the curve editor show what the timeline changed.
      [composition = &composition] {
        if (CompViewDoc* doc = FindCompViewDoc(*composition))
          if (CompView* view = doc->GetCompView()) view->Refresh();
        if (gCurveEditorComposition == composition) RefreshCurveEditor();
      },
      gMDIClientWindow);
  TimelineWindow& timeline = *entry->window;
  timeline.SetSuperCommander([]() -> LCommander* { return ProjectDocument(); });
  timeline.SetNewLayerCommand([composition = &composition] { RunNewLayerCommand(*composition); });
  // A click or key hides the strip's tool tip, as it hides a pane's (a tip showing then is the
  // strip's: the pointer is in the timeline).
  timeline.SetPressListener([] {
    LCommander* document = ProjectDocument();
    LHintMouseTracker* hints =
        document != nullptr ? document->FindService<LHintMouseTracker>() : nullptr;
    if (LHintAttachment* hint = hints != nullptr ? hints->GetCurrentHint() : nullptr)
      hint->Execute(msg_HintClick, nullptr);
  });
  FitInClient(timeline.GetWindow());
  // A new timeline shows the names and switches only, at its first size beside the bin; a project
  // read puts it back as it was saved. Narrowed once it fits, it widens back within the frame.
  timeline.SetExpanded(false);
  PlaceBesideBin(timeline.GetWindow(), offset);
  FitInClient(timeline.GetWindow());
  gTimelines.push_back(std::move(entry));
}

// The composition's timeline shown behind its window (opened at its first place when it has
// none), the composition window brought in front of it: to the class library that window is in
// front already.
void ShowTimelineBehindWindow(CorvaxCompGraph& composition) {
  if (TimelineWindow* timeline = FindTimeline(composition))
    ShowWindow(timeline->GetWindow(), SW_SHOWNOACTIVATE);
  else
    OpenTimeline(composition);
  CompViewDoc* doc = FindCompViewDoc(composition);
  const HWND window =
      doc != nullptr && doc->GetWindow() != nullptr ? NativeWindowOf(*doc->GetWindow()) : nullptr;
  if (window != nullptr && gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

bool CompositionWindowIsOpen(const CorvaxCompGraph& composition);

// A project file keeps one timeline's state: that of the first composition, in the project's
// order, whose window is open. A read opens the timelines in that order, so its first is the
// same composition's.
TimelineWindow* TimelineToSave() {
  ProjectDoc* doc = ProjectDocument();
  if (doc == nullptr) return nullptr;
  std::vector<CompBinItem*> items;
  doc->GetProject()->GetRootBin().CollectCompItems(items);
  for (CompBinItem* item : items)
    if (CorvaxCompGraph* composition = item->GetComposition())
      if (CompositionWindowIsOpen(*composition)) return FindTimeline(*composition);
  return nullptr;
}

// The timeline's state for a save: while the window exists, its place in the frame's client, its
// time column's shown frames and its current frame.
bool CaptureTimelineState(TimelineWindowState& out) {
  TimelineWindow* timeline = TimelineToSave();
  if (timeline == nullptr) return false;
  const HWND window = timeline->GetWindow();
  RECT r{};
  GetWindowRect(window, &r);
  if (const HWND parent = GetParent(window))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  out = TimelineWindowState(Rect{SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)},
                            IsZoomed(window) != FALSE, IsWindowVisible(window) != FALSE);
  out.SetExpanded(timeline->IsExpanded());
  SInt32 h = 0, v = 0, first = 0, last = 0;
  timeline->GetLayerAreaCentre(&h, &v);
  out.SetCentre(h, v);
  timeline->GetVisibleSpan(&first, &last);
  out.SetSpan(first, last);
  out.SetCurrentFrame(timeline->GetTable().GetCurrentFrame());
  return true;
}

// A project read puts the timeline back where and as it was: its place and size (its top-left
// corner kept on the screen), zoomed or hidden as it was, the same frames in its time column.
void ApplyTimelineState(const TimelineWindowState& state) {
  if (gTimelines.empty()) return;
  TimelineWindow* timeline = FindTimeline(*gTimelines.front()->composition);
  if (timeline == nullptr) return;
  const HWND window = timeline->GetWindow();
  // The layout first: it changes the window's width, which the bounds then set as saved.
  timeline->SetExpanded(state.IsExpanded());
  const Rect& b = state.GetBounds();
  const int width = b.right - b.left, height = b.bottom - b.top;
  if (width > 0 && height > 0) {
    POINT origin{0, 0};
    if (HWND parent = GetParent(window)) ClientToScreen(parent, &origin);
    constexpr int kCornerRoom = 40;
    const int left = std::max<int>(
        0, std::min<int>(b.left, GetSystemMetrics(SM_CXSCREEN) - origin.x - kCornerRoom));
    const int top = std::max<int>(
        0, std::min<int>(b.top, GetSystemMetrics(SM_CYSCREEN) - origin.y - kCornerRoom));
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    FitInClient(window);
  }
  if (state.HasSpan()) timeline->SetVisibleSpan(state.GetSpanStart(), state.GetSpanEnd());
  if (state.GetZoomed() != 0 && gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
  if (!state.GetVisible()) ShowWindow(window, SW_HIDE);
}

// What a save records as a composition's window being open: its timeline or its view.
bool CompositionWindowIsOpen(const CorvaxCompGraph& composition) {
  if (const TimelineWindow* timeline = FindTimeline(composition))
    if (IsWindowVisible(timeline->GetWindow())) return true;
  // A closed composition window is only hidden.
  const CompViewDoc* doc = FindCompViewDoc(composition);
  return doc != nullptr && doc->GetWindow() != nullptr && doc->GetWindow()->IsVisible();
}

void CloseTimeline() {
  CloseCurveEditor();
  gCurveEditorComposition = nullptr;
  gTimelines.clear();
}

// What an edit in one of the composition's windows asks of the others: the timeline's rows and
// the composition window's image follow.
void CompositionChanged(CorvaxCompGraph& composition) {
  if (TimelineWindow* timeline = FindTimeline(composition)) {
    timeline->Sync();  // which refreshes the composition window too
    return;
  }
  if (CompViewDoc* doc = FindCompViewDoc(composition))
    if (CompView* view = doc->GetCompView()) view->Refresh();
}

void AppendKeyed(const CompNode& node, std::vector<KeyframedParameter*>& out) {
  for (SInt32 i = 0; i < node.GetParameterCount(); ++i)
    if (auto* p = dynamic_cast<KeyframedParameter*>(&node.GetParameter(i)))
      if (p->GetKeyframeCount() > 0) out.push_back(p);
}

// The parameters the curve editor is asked to show; empty without a layer.
std::vector<KeyframedParameter*> CurveEditorParameters(CorvaxCompGraph& composition) {
  std::vector<KeyframedParameter*> shown;
  NodeGraph& graph = composition.GetNodeGraph();
  if (graph.GetLayerCount() == 0) return shown;
  CompLayer* layer = nullptr;
  if (TimelineWindow* timeline = FindTimeline(composition)) {
    CLayerTimelineTable& table = timeline->GetTable();
    std::vector<CRowItem*> rows;
    table.GetSelectedItems(rows, CParameterItem::kKind);
    for (CRowItem* row : rows) shown.push_back(&static_cast<CParameterItem*>(row)->GetParameter());
    if (!shown.empty()) return shown;
    layer = table.GetTopmostSelectedLayer();
  }
  // The top layer is the last in the list.
  if (layer == nullptr) layer = &graph.GetLayer(graph.GetLayerCount() - 1);
  AppendKeyed(layer->GetGeometryNode(), shown);
  AppendKeyed(layer->GetCombineNode(), shown);
  if (shown.empty()) shown.push_back(&layer->GetCombineNode().GetOpacityParameter());
  return shown;
}

// Before the composition goes: its window's document (which owns the window) and its timeline.
void CloseWindowsOf(CorvaxCompGraph& composition) {
  delete FindCompViewDoc(composition);
  RemoveTimeline(composition);
  if (gCurveEditorComposition == &composition) {
    CloseCurveEditor();
    gCurveEditorComposition = nullptr;
  }
}

}  // namespace

// The timeline is in front when it is the frame's active document.
bool FrontTimelineSelection(CorvaxCompGraph*& composition, std::vector<CompLayer*>& selected) {
  CompositionTimeline* front = FrontTimelineEntry();
  if (front == nullptr) return false;
  composition = front->composition;
  selected = front->window->GetTable().GetSelectedLayers();
  return true;
}

void LendCompositionWindowHooks(ProjectDocHooks& hooks) {
  hooks.windows.closeComposition = &CloseWindowsOf;
  hooks.windows.showTimeline = &ShowTimelineBehindWindow;
  hooks.undone = [] {
    for (const auto& t : gTimelines)
      if (t->window != nullptr) t->window->FollowUndo();
  };
  hooks.timelineState = &CaptureTimelineState;
  hooks.applyTimelineState = &ApplyTimelineState;
  // A project saved with the curve editor open opens it again, over its composition's curves.
  hooks.curveEditorState = &CaptureCurveEditorState;
  hooks.reopenCurveEditor = [](const ProjectWindowState& state) {
    if (ShowCurveEditorWindow()) PlaceCurveEditor(state.GetBounds());
  };
  hooks.openComposition = &OpenTimeline;
  hooks.compositionIsOpen = &CompositionWindowIsOpen;
  hooks.closeCompositions = &CloseTimeline;
}

void LendCompositionWindowDialogs(LayerDialogs& dialogs, const CompositionContext& context) {
  dialogs.trackerIntegrators = TrackerIntegratorDialogsOf(context.tracking);
  // The layer context menu's value dialogs: 4 decimals, as the composition's commands give.
  dialogs.fixedValue = [](const std::string& name, Fixed minimum, Fixed maximum, Fixed& value,
                          bool percent) {
    Str255 title;
    StdStringToPStr(name, title);
    return RunFixedValueDialog(title, minimum, maximum, value, 4, percent);
  };
  dialogs.integerValue = [](const std::string& name, SInt32 minimum, SInt32 maximum,
                            SInt32& value) {
    Str255 title;
    StdStringToPStr(name, title);
    return RunIntegerValueDialog(title, minimum, maximum, value);
  };
  dialogs.angleValue = [](const std::string& name, Fixed& value) {
    Str255 title;
    StdStringToPStr(name, title);
    return RunAngleValueDialog(title, value, 4);
  };
  dialogs.pointValue = [](const Parameter& parameter, const DialogFrames& frames,
                          Point2D<float>& value) {
    return RunPointValueDialog(parameter, frames, value);
  };
  dialogs.scaleValue = [](Parameter& parameter, const DialogFrames& frames, Point2D<float> minimum,
                          Point2D<float> maximum, Point2D<float>& value) {
    return RunLockedPairValueDialog(parameter, frames, minimum, maximum, value);
  };
  dialogs.applyTracker = [tracking = context.tracking](AppliedTrackerSettings& settings,
                                                       UInt32 mode) {
    return RunApplyTrackerDialog(settings, mode, false, tracking);
  };
  dialogs.curveViewer = &ViewParameterCurves;
  dialogs.layerClip = [context](NodeGraph& graph) -> ClipFrameSource* {
    auto* composition = dynamic_cast<CorvaxCompGraph*>(graph.GetComposition());
    return composition != nullptr ? ChooseLayerClip(*composition, context) : nullptr;
  };
}

void InstallCompositionWindows(const CompositionContext& context) {
  // A tracker dragged from the palette is found again in the project's clip by its place.
  TimelineWindow::SetTrackerFinder([](const ObjectID& clipID, SInt32 index) {
    const Project* project = CurrentProject();
    const Clip* clip = project != nullptr ? project->FindClip(clipID) : nullptr;
    const MultiTrackers* set = clip != nullptr ? FindClipTrackers(*clip) : nullptr;
    return set != nullptr && set->FetchItemAt(index) != nullptr;
  });
}

void OpenTimelineWindow(CorvaxCompGraph& composition) { OpenTimeline(composition); }

LPane* TimelineStripHintPane(LHintMouseTracker& hints, void* window, SInt32 x, SInt32 y) {
  // A pane per tool tip stands for the buttons that show it, so the hint tracker follows them as
  // it follows a palette's.
  static std::map<SInt32, std::unique_ptr<LPane>> panes;
  const CompositionTimeline* timeline = FindTimelineOfWindow(static_cast<HWND>(window));
  if (timeline == nullptr) return nullptr;
  const SInt32 hint = timeline->window->HintAt(x, y);
  if (hint == 0) return nullptr;
  std::unique_ptr<LPane>& pane = panes[hint];
  if (pane == nullptr) {
    SPaneInfo info;
    info.paneID = PaneIDT(hint);
    pane = std::make_unique<LPane>(info);
  }
  // A pane kept from an earlier run's hints takes one of these.
  if (hints.GetPaneHint(pane.get()) == nullptr) AttachHint(hints, pane.get(), GetAppString(hint));
  return pane.get();
}

bool TimelineWindowExists(const CorvaxCompGraph& composition) {
  return FindTimeline(composition) != nullptr;
}

bool TimelineWindowInFront() { return FrontTimelineEntry() != nullptr; }

bool CompositionWindowInFront() {
  CorvaxCompGraph* composition = CurrentComposition();
  CompViewDoc* doc = composition ? FindCompViewDoc(*composition) : nullptr;
  if (doc == nullptr || doc->GetWindow() == nullptr) return false;
  const HWND front = FrontDocumentWindow();
  return front != nullptr && front == NativeWindowOf(*doc->GetWindow());
}

bool CurveEditorWindowInFront() {
  const HWND front = FrontDocumentWindow();
  return front != nullptr && front == static_cast<HWND>(CurveEditorNativeWindow());
}

CorvaxCompGraph* FrontTimelineComposition() {
  const CompositionTimeline* front = FrontTimelineEntry();
  return front != nullptr ? front->composition : nullptr;
}

void ShowCompositionChange(CorvaxCompGraph& composition) { CompositionChanged(composition); }

std::vector<CompLayer*> SelectedLayersOf(CorvaxCompGraph& composition) {
  std::vector<CompLayer*> selected;
  if (TimelineWindow* timeline = FindTimeline(composition))
    selected = timeline->GetTable().GetSelectedLayers();
  for (CompLayer* layer : composition.GetNodeGraph().GetSelectedLayers())
    if (std::find(selected.begin(), selected.end(), layer) == selected.end())
      selected.push_back(layer);
  return selected;
}

void BringCompositionWindowForward() {
  CorvaxCompGraph* composition = CurrentComposition();
  CompViewDoc* doc = composition ? FindCompViewDoc(*composition) : nullptr;
  if (doc == nullptr || doc->GetWindow() == nullptr || gMDIClientWindow == nullptr) return;
  // The class library does not know the timeline: to it the composition window is in front
  // already, so it is brought forward here.
  const HWND window = NativeWindowOf(*doc->GetWindow());
  if (window != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

void BringReadCompositionForward() {
  ProjectDoc* doc = ProjectDocument();
  if (doc == nullptr || gMDIClientWindow == nullptr) return;
  std::vector<CompBinItem*> items;
  doc->GetProject()->GetRootBin().CollectCompItems(items);
  std::vector<std::pair<HWND, CorvaxCompGraph*>> shown;
  for (CompBinItem* item : items) {
    CorvaxCompGraph* composition = item->GetComposition();
    CompViewDoc* view = composition != nullptr ? FindCompViewDoc(*composition) : nullptr;
    const HWND window = view != nullptr && view->GetWindow() != nullptr
                            ? NativeWindowOf(*view->GetWindow())
                            : nullptr;
    if (window != nullptr && IsWindowVisible(window)) shown.emplace_back(window, composition);
  }
  // The one the read left highest, so that the order the read gave its windows stays.
  for (HWND child = GetWindow(gMDIClientWindow, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    for (const auto& [window, composition] : shown) {
      if (window != child) continue;
      // Its timeline above the windows made after it (the bin's), then the composition window
      // above both; a timeline the file says was hidden stays hidden.
      if (TimelineWindow* timeline = FindTimeline(*composition))
        if (IsWindowVisible(timeline->GetWindow()))
          SetWindowPos(timeline->GetWindow(), HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
      return;
    }
  }
}

bool CanShowCurveEditor() {
  CorvaxCompGraph* composition = CurrentComposition();
  return composition != nullptr && ProjectDocument() != nullptr &&
         composition->GetNodeGraph().GetLayerCount() > 0;
}

namespace {

// The composition's curves in the editor, another composition's curves replaced.
void ShowCurves(CorvaxCompGraph& composition, const std::vector<KeyframedParameter*>& parameters) {
  // One editor, over one composition's time: another composition's curves start it afresh.
  if (gCurveEditorComposition != &composition) CloseCurveEditor();
  gCurveEditorComposition = &composition;
  NodeGraph* graph = &composition.GetNodeGraph();
  // The marker follows the composition's time as it plays or steps; the time axis shows its
  // frames when the editor takes it, before the parameters' fit.
  FollowCurveEditorComposition(&composition, graph->FrameToTime(1).GetSeconds(),
                               graph->FrameToTime(composition.GetDuration()).GetSeconds());
  ShowCurveEditor(
      parameters, [composition = &composition] { CompositionChanged(*composition); },
      [graph](double seconds) {
        Time t = graph->GetCurrentTime();
        t.SetSeconds(seconds);
        return long(graph->TimeToFrame(t));
      },
      [graph](long frame) { return graph->FrameToTime(SInt32(frame)).GetSeconds(); },
      [composition = &composition](const KeyframedParameter& parameter) {
        return CurveCaptionText(composition->GetNodeGraph(), composition->GetName(), parameter,
                                [](const CompNode& node) {
                                  const auto* effect = dynamic_cast<const CompEffectNode*>(&node);
                                  return effect ? effect->GetDisplayName() : std::string();
                                });
      });
  // The marker shows the composition's time; a marker drag moves it, which the timeline and the
  // composition window then show.
  SetCurveEditorTime([graph] { return graph->GetCurrentTime().GetSeconds(); },
                     [graph, composition = &composition](double seconds) {
                       Time t = graph->GetCurrentTime();
                       t.SetSeconds(seconds);
                       graph->SetCurrentTime(t);
                       CompositionChanged(*composition);
                     },
                     [graph, composition = &composition](double* first, double* last) {
                       *first = graph->FrameToTime(1).GetSeconds();
                       *last = graph->FrameToTime(composition->GetDuration()).GetSeconds();
                     });
  // A parameter row dragged from the timeline is found again among this composition's layers;
  // another composition's (or one gone since the drag began) is refused.
  SetCurveEditorParameterFinder([composition = &composition](const ObjectID& id) {
    return dynamic_cast<KeyframedParameter*>(composition->GetNodeGraph().FindParameterByID(id));
  });
  // Sync fits the time axis to the frames the composition's timeline shows.
  SetCurveEditorTimelineSpan([composition = &composition](double* first, double* last) {
    TimelineWindow* timeline = FindTimeline(*composition);
    if (timeline == nullptr) return false;
    const CLayerTimelineTable& table = timeline->GetTable();
    const NodeGraph& graph = composition->GetNodeGraph();
    *first = graph.FrameToTime(table.GetStart()).GetSeconds();
    *last = graph.FrameToTime(table.GetEnd()).GetSeconds();
    return true;
  });
}

// A timeline parameter's "View In Curve Editor": the editor as Windows > Curve Editor opens it,
// with the parameter among its curves.
void ViewParameterCurves(KeyframedParameter& parameter) {
  // The composition whose timeline holds the parameter's row.
  CorvaxCompGraph* composition = nullptr;
  for (const auto& t : gTimelines)
    if (t->composition->GetNodeGraph().FindParameterByID(parameter.GetObjectID()) == &parameter)
      composition = t->composition;
  if (composition == nullptr) return;
  std::vector<KeyframedParameter*> parameters = CurveEditorParameters(*composition);
  if (std::find(parameters.begin(), parameters.end(), &parameter) == parameters.end())
    parameters.push_back(&parameter);
  ShowCurves(*composition, parameters);
}

}  // namespace

bool ShowCurveEditorWindow() {
  if (!CanShowCurveEditor()) return false;
  CorvaxCompGraph& composition = *CurrentComposition();
  const std::vector<KeyframedParameter*> parameters = CurveEditorParameters(composition);
  if (parameters.empty()) return false;
  ShowCurves(composition, parameters);
  return true;
}

bool ShowTimelineWindow(CorvaxCompGraph& composition) {
  TimelineWindow* timeline = FindTimeline(composition);
  if (timeline == nullptr) return false;
  const HWND window = timeline->GetWindow();
  ShowWindow(window, SW_SHOW);
  if (gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  SetFocus(window);
  return true;
}
