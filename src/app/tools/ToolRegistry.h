// The tool registry: the one place that knows the current palette tool and turns a mouse-down on
// the paint canvas into that tool's click handler. It owns one Tool per id of the tool table
// (paint/tools/ToolTable.h), applies the tools' click gestures (mode masks) before the handler
// runs, keeps the tools palette's buttons in step with the current tool, and runs the pre-click
// check of every painting tool.
//
//   canvas mouse-down -> ToolRegistry::Click -> gestures -> Tool::HandleClick -> Tool::Click
//   palette button    -> application message -> ToolRegistry::ToolChanged
//   tool key          -> ToolRegistry::SelectTool -> the button pressed -> ToolChanged
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "paint/tools/CanvasCursor.h"
#include "paint/tools/ToolTable.h"
#include "platform/classlib/LPane.h"
#include "viewers/clip/ClipView.h"

class FilmClass;
class LCommander;
class Tablet;

class Tool {
 public:
  Tool(ToolId id, SInt32 modeMask) : mToolId(id), mModeMask(modeMask) {}
  virtual ~Tool() = default;
  virtual void Click(FilmClass& canvas, const SMouseDownEvent& event) = 0;

  ToolId GetToolId() const { return mToolId; }
  SInt32 GetModeMask() const { return mModeMask; }
  // The click inside the selection-suppressing guard when the mode mask asks for it.
  void HandleClick(FilmClass& canvas, const SMouseDownEvent& event);
  // An Alt-click named the canvas as the one to paint from (Restore Film keeps it).
  virtual void NameSourceCanvas(const FilmClass& /*canvas*/) {}

 private:
  ToolId mToolId;
  SInt32 mModeMask;
};

// The selection tools' clicks (rectangle, lasso, magic wand) belong to the canvas's selection
// code.
using SelectionToolClick = void (*)(FilmClass& canvas, ToolId tool, const SMouseDownEvent& event);

// What the registry and its tools ask of the program around a canvas; the application lends it up
// its commander chain, where each canvas finds it. Unset entries (or none lent) answer "no" and
// do nothing.
struct ToolRegistryServices {
  bool (*controlKeyDown)() = nullptr;
  bool (*altKeyDown)() = nullptr;
  // Presses the tool's palette button (which broadcasts its value message); false when the
  // palette has no such button.
  bool (*pressToolButton)(ToolId id) = nullptr;
  // Ctrl+Alt with a brush tool: the brush defined by a drag.
  void (*defineBrushByDrag)(FilmClass& canvas, const SMouseDownEvent& event) = nullptr;
  // The rest of the keys the canvas cursor follows.
  bool (*shiftKeyDown)() = nullptr;
  bool (*spaceKeyDown)() = nullptr;
  bool (*capsLockOn)() = nullptr;
  // The Pen's rotospline mode, what the canvas has of rotosplines and what of them lies under
  // the point (the canvas's local coordinates); unset: Move Point, none.
  void (*penState)(const FilmClass& canvas, Point local, CanvasCursorQuery* query) = nullptr;
  // The "Cursor matches brush" preference: the brush tools' outline stands for their cursor.
  bool (*brushOutlineCursor)() = nullptr;
  // Until set the selection tools do nothing.
  SelectionToolClick selectionClick = nullptr;
};
// What the canvas's commander chain lends (none: every entry unset).
const ToolRegistryServices& ToolServicesOf(const FilmClass& canvas);
// Alt as the canvas's services read it (false without them): the clone tool's source click.
bool IsToolAltKeyDown(const FilmClass& canvas);
// The pen tablet lent up the commander chain of the pane's window (the canvas's, the scratch
// pad's); null without one.
Tablet* TabletOf(const LPane& pane);

class ToolRegistry {
 public:
  static ToolRegistry& Get();

  // Every tool of the table, each under its id; the registry keeps them for the run, so a second
  // call only puts them back under their ids.
  void CreateTools();
  // Stores the tool under its id, replacing an earlier one (which is kept alive: tools live for
  // the run). 'nilP' for null.
  void AddTool(Tool* tool);
  Tool* FindTool(ToolId id) const;
  void Clear();
  // The canvas Restore Film paints from: the one an Alt-click on a canvas named last.
  void NameCloneSourceCanvas(const FilmClass& canvas);

  ToolId GetCurrentTool() const { return mCurrentTool; }
  void SetCurrentTool(ToolId id) { mCurrentTool = id; }
  // The tool current before a temporary switch while one is in progress, else -1.
  ToolId GetAlternateTool() const;
  bool IsCurveTool() const { return mCurrentTool == kToolCurve; }
  bool IsPaintTool() const { return IsPixelTool(mCurrentTool); }
  // The tool the canvas uses while the tablet's pen is upside down (its eraser end): the eraser
  // until a tool is chosen with that end on the tablet.
  ToolId GetEraserEndTool() const { return mEraserEndTool; }

  // The canvas's mouse-down: false only when no tool is registered under the id used (override,
  // unless -1, else the current tool).
  bool Click(FilmClass& canvas, const SMouseDownEvent& event, ToolId override = kNoTool);
  // The cursor over the canvas at a port point: the tool's (override, unless -1, else the current
  // tool's), or what the keys held make of it (paint/tools/CanvasCursor.h).
  void AdjustCursor(FilmClass& canvas, Point portPoint, const EventRecord& event,
                    ToolId override = kNoTool);
  // A tool button broadcast its value: the tool becomes current and the options follow; chosen
  // with the pen's eraser end on the tablet, that end now paints with it.
  void ToolChanged(ToolId id, Tablet* tablet);
  // From code (keys, commands): presses the tool's palette button that `from`'s commander chain
  // lends, or, without one (or with `from` null), changes the tool directly.
  void SelectTool(ToolId id, const LCommander* from);

 private:
  friend class StTemporaryTool;
  std::map<ToolId, Tool*> mTools;
  std::vector<std::unique_ptr<Tool>> mOwned;
  ToolId mCurrentTool = kToolArrow;
  ToolId mSavedTool = kNoTool;
  SInt32 mDepth = 0;
  ToolId mEraserEndTool = kToolErase;
};

// Brackets one canvas click during which the canvas may switch tools for that click only; the
// outer guard puts the tool back, nested guards change nothing.
class StTemporaryTool {
 public:
  explicit StTemporaryTool(bool* nestedOut = nullptr);
  ~StTemporaryTool();
  StTemporaryTool(const StTemporaryTool&) = delete;
  StTemporaryTool& operator=(const StTemporaryTool&) = delete;

 private:
  bool mNested;
};

// The tablet is open and its newest packet has the pen upside down (false without one).
bool IsStylusEraserInUse(Tablet* tablet);

// The pre-click check of every painting tool: the canvas shows a clip whose frame can be painted.
// A clip too shallow to paint shows the deep-image alert.
bool CheckPaintTarget(FilmClass& canvas);
// The same question asked without a word to the user: the canvas's frame can be painted.
bool IsPaintTargetReady(FilmClass& canvas);

// The registry as the canvases' click dispatch, cursor and tool test, in the hooks lent to them.
void InstallCanvasToolDispatch(FilmClass::CanvasHooks& hooks);
