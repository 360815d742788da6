/*
 * Answers each window call with nothing done or with false, null or an empty list, and keeps no
 * state, so the calls can come in any order.
 */
#include "app/composition/CompositionWindows.h"

// Without a screen there is no window to open.
void InstallCompositionWindows(const CompositionContext&) {}
void LendCompositionWindowHooks(ProjectDocHooks&) {}
void LendCompositionWindowDialogs(LayerDialogs&, const CompositionContext&) {}
// Even after this call, TimelineWindowExists and ShowTimelineWindow answer false for the
// composition.
void OpenTimelineWindow(CorvaxCompGraph&) {}
bool TimelineWindowExists(const CorvaxCompGraph&) { return false; }
CorvaxCompGraph* FrontTimelineComposition() { return nullptr; }
// Neither reference is written, so what the caller passed in stays as it was.
bool FrontTimelineSelection(CorvaxCompGraph*&, std::vector<CompLayer*>&) { return false; }
bool TimelineWindowInFront() { return false; }
LPane* TimelineStripHintPane(LHintMouseTracker&, void*, SInt32, SInt32) { return nullptr; }
bool ShowTimelineWindow(CorvaxCompGraph&) { return false; }
void BringCompositionWindowForward() {}
void BringReadCompositionForward() {}
void ShowCompositionChange(CorvaxCompGraph&) {}
// Empty even when the composition's own graph has layers selected, which the windowed version
// would add.
std::vector<CompLayer*> SelectedLayersOf(CorvaxCompGraph&) { return {}; }
bool CompositionWindowInFront() { return false; }
bool CurveEditorWindowInFront() { return false; }
bool ShowCurveEditorWindow() { return false; }
bool CanShowCurveEditor() { return false; }
