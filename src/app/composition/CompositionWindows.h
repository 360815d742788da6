// The windows a project's compositions show in: a composition window and a timeline each. A
// composition's timeline opens with the composition New Composite or Make Composite makes, with
// one an undo or redo brings back, with a composition window opened for the first time (Windows >
// Composite, a bin row's double click), when a project file read says its window was open, or when
// it is asked for (Windows > Timeline with its window in front); it is hidden rather than closed,
// and goes with the project document or its composition. A project file keeps the state of one
// timeline: the first composition's, in the project's order, whose window is open.
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

struct CompositionContext;
class CompLayer;
class CorvaxCompGraph;
class LHintMouseTracker;
class LPane;

// The context's super commander above the dialogs a timeline opens, its tracking context under
// the tracker dialogs of the layer context menu.
void InstallCompositionWindows(const CompositionContext& context);
// The project document's composition window hooks: the timelines open with their compositions,
// say whether they are open, follow an undo, keep their state and the curve editor's in the
// project and close with the document; a composition's windows close before it goes.
struct ProjectDocHooks;
void LendCompositionWindowHooks(ProjectDocHooks& hooks);
// The layer and key commands' dialogs a timeline and a composition window run (the value
// dialogs, Replace Layer's, Apply Tracker's, the curve editor's viewer); the context's tracking
// context under the tracker dialogs. Without a screen: none.
struct LayerDialogs;
void LendCompositionWindowDialogs(LayerDialogs& dialogs, const CompositionContext& context);

// A timeline for the composition, replacing the one it had; other compositions keep theirs.
void OpenTimelineWindow(CorvaxCompGraph& composition);
bool TimelineWindowExists(const CorvaxCompGraph& composition);
// The composition of the timeline in front; null when no timeline is the front document.
CorvaxCompGraph* FrontTimelineComposition();
// True, with its composition and the layers its rows have selected (composition order), when a
// timeline is the front document; false otherwise.
bool FrontTimelineSelection(CorvaxCompGraph*& composition, std::vector<CompLayer*>& selected);
// A timeline's strip draws its buttons itself: the hinted pane that stands for the button under
// a client point of `window` (a timeline's HWND), one pane per tool tip; null elsewhere. The
// hint tracker's finder for windows without panes.
LPane* TimelineStripHintPane(LHintMouseTracker& hints, void* window, SInt32 x, SInt32 y);
// A timeline is the document window in front.
bool TimelineWindowInFront();
// Shows the composition's timeline and brings it in front; false when it has none.
bool ShowTimelineWindow(CorvaxCompGraph& composition);
// The current composition's open window in front of the timeline.
void BringCompositionWindowForward();
// Once a project read has opened its compositions' windows and then its bin window: of the
// compositions whose windows show, the one the read left highest comes in front with its timeline
// behind it and the bin behind both, as a new composition's windows open.
void BringReadCompositionForward();
// After an edit of the composition made outside its windows (the effect controls): its timeline
// rows and its window's picture follow.
void ShowCompositionChange(CorvaxCompGraph& composition);
// The layers selected in the composition's timeline rows, then the others selected in its
// window; none without a screen.
std::vector<CompLayer*> SelectedLayersOf(CorvaxCompGraph& composition);
// The frame's active document window is the current composition's window, or the curve editor
// (what Windows > Composite and Curve Editor check).
bool CompositionWindowInFront();
bool CurveEditorWindowInFront();

// The curve editor shows what the timeline has selected of the project's composition: its
// selected parameters' rows, else the keyed parameters of its topmost selected layer (of its top
// layer when none is selected), else that layer's opacity. Made on first use, then shown again in
// front with those parameters added; it goes with the project document. False when the project
// has no composition with a layer.
bool ShowCurveEditorWindow();
bool CanShowCurveEditor();
