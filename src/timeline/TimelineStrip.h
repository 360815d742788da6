// The timeline window's button strip: the view options' popup, the composition's render switches
// with their overrides and Expand/Contract View at the top left, and the New Layer and Delete
// Layer buttons at the bottom left.
// Where each button sits, what it shows, whether it takes clicks and the step it posts live here;
// the window draws them and hands the presses on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/undo/UndoAction.h"
#include "comp/NodeGraph.h"
#include "platform/toolbox/MacTypes.h"

class CLayerTimelineTable;

enum class StripButton : OSType {
  kViewOptions = 'TlVw',
  kQuality = 'GloQ',
  kQualityOverride = 'GQOv',
  kMotionBlur = 'GloM',
  kMotionBlurOverride = 'GMOv',
  kFrameBlend = 'GloF',
  kFrameBlendOverride = 'GFOv',
  kExpandView = 'ZWin',
  kNewLayer = 'NewL',
  kDeleteLayer = 'DelL',
};

struct StripButtonPlace {
  StripButton button;
  SInt16 left, top, width, height;
  SInt32 hint;  // the message string of its tool tip; 0 for none
};

// The buttons of a window whose client is `height` pixels high, with the table's names and
// switches columns `timeLeft` wide together; the top ones `topShift` pixels right of their first
// place (they follow the right edge while the window is contracted).
std::vector<StripButtonPlace> StripButtonPlaces(SInt16 timeLeft, SInt16 height,
                                                SInt16 topShift = 0);
// The button under the point, or false.
bool StripButtonAt(SInt16 timeLeft, SInt16 height, SInt16 h, SInt16 v, StripButton* out,
                   SInt16 topShift = 0);
// How far the top buttons have moved with the names column: it grows and shrinks with the window
// only while the window is contracted.
SInt16 StripTopShift(const CLayerTimelineTable& table);

// The window's two layouts, the Expand/Contract View toggle's value: expanded shows the time
// column with the ruler over it and the span slider under it; contracted the names and switches
// only, the window narrower by the time column's width, which is kept for expanding again.
// Contracting makes the names column the one that takes the window's width changes; expanding
// gives them back to the time column. Each returns the window's width change, the table's frame
// already changed by it.
constexpr SInt16 kLeastNamesWidth = 250, kLeastTimeWidth = 96;
SInt16 ContractTimeColumn(CLayerTimelineTable& table);
// Expanding where the window can grow by only `room` pixels (the frame's edge): the names column
// first gives back what it took while contracted, down to its first width, so the time column
// keeps its own; what still does not fit comes off the time column, which keeps at least
// kLeastTimeWidth (the names narrowing for it down to kLeastNamesWidth).
SInt16 ExpandTimeColumn(CLayerTimelineTable& table, SInt16 room = 0x7FFF);
// The divider between the names and the time column, dragged: the names column `names` wide as
// far as kLeastNamesWidth (the layer's switches clear of its thumbnail) and kLeastTimeWidth left
// for the time column, which takes the rest of the table. Answers the names column's width.
SInt16 MoveTimeDivider(CLayerTimelineTable& table, SInt16 names);
// The narrowest the view may become: the new table's names and switches columns contracted (the
// rows have no scroll bar beside them), the names column and 125 pixels expanded.
SInt16 MinimumViewWidth(const CLayerTimelineTable& table, bool expanded);

// The switch a toggle mirrors; false for the layer button.
bool StripSwitchOf(StripButton button, NodeGraph::RenderSwitch* out);
// A toggle's value (its switch); false for the layer button.
bool IsStripButtonOn(const NodeGraph& graph, StripButton button);
// The composition's switches take clicks only while their override is on; the rest always do.
bool IsStripButtonEnabled(const NodeGraph& graph, StripButton button);

// The step a click on a toggle posts: its switch turned over. Null for a disabled toggle and for
// the layer button.
std::unique_ptr<UndoAction> StripToggleAction(NodeGraph& graph, StripButton button);
// The view options' popup: 1 "Expand All", 2 "Contract All", a separator (empty), 4 "Expand
// Mattes", 5 "Expand Effects", 6 "Expand Properties".
const std::vector<std::string>& ViewOptionItems();
// An item's rows opened or closed: every layer row opened or closed; or, for the last three, each
// open layer's group of that kind opened and its other groups closed, every layer (opened first)
// with `everyLayer` (Shift held). The separator and other numbers do nothing.
void DoViewOption(CLayerTimelineTable& table, SInt32 item, bool everyLayer);

// Delete Layer: the selected layers deleted as one step; null when none is selected.
std::unique_ptr<UndoAction> DeleteSelectedLayersAction(const CLayerTimelineTable& table);
