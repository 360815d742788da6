// The windows a project's compositions show in: a composition window each and one timeline, of
// the composition it was last asked for. The timeline opens when a project file read says a
// composition's window was open, or when it is asked for (Windows > Timeline); it is hidden rather
// than closed, and goes with the project document or its composition.
#pragma once

#include "platform/toolbox/MacTypes.h"

class CorvaxCompGraph;
class LPane;

void InstallCompositionWindows();

// A timeline for the composition, replacing any other.
void OpenTimelineWindow(CorvaxCompGraph& composition);
bool TimelineWindowExists();
// The composition the timeline shows; null without a timeline.
CorvaxCompGraph* TimelineComposition();
// The timeline's strip draws its buttons itself: the hinted pane that stands for the button under
// a client point of `window` (the timeline's HWND), one pane per tool tip; null elsewhere. The
// hint tracker's finder for windows without panes.
LPane* TimelineStripHintPane(void* window, SInt32 x, SInt32 y);
// The timeline is the document window in front.
bool TimelineWindowInFront();
// Shows the timeline and brings it in front; false when there is none.
bool ShowTimelineWindow();
// The current composition's open window in front of the timeline.
void BringCompositionWindowForward();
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
