// The rotospline palette: the list of the rotosplines of the layer selected in the front
// composition window, one row per curve in the set's order (eye and lock toggles, the name shown
// inverted while selected and framed green while current), its New and Delete buttons, and its
// "Path" menu (duplicate, rotospline files saved and loaded through the file dialogs, the matte
// options), its Stroke, Preview and Render buttons. Set edits are posted as undo steps to the
// project document first.
#pragma once

#include <string>
#include <vector>

#include "base/streams/ObjectID.h"
#include "imageops/mattes/RotosplineMattes.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/classlib/LView.h"
#include "roto/RotosplineFile.h"

struct RotosplineContext;
class CompLayer;
class FilmClass;
class MultiCurves;
class LPopupButton;
class NodeGraph;

enum : MessageT { msg_RotoPathMenu = 503810 };
// To the application: the rotosplines saved as the Path menu's "Save All Paths..." does.
enum : MessageT { msg_SavePaths = 30 };
// Items of the "Path" menu.
enum : SInt32 {
  kPathMenuPreviewOptions = 1,
  kPathMenuMotionBlur = 2,
  kPathMenuMergeWithAlpha = 4,
  kPathMenuInvertAll = 5,
  kPathMenuHandles = 7,
  kPathMenuRubberbanding = 8,
  kPathMenuDuplicate = 10,
  kPathMenuSaveSingle = 12,
  kPathMenuSaveAll = 13,
  kPathMenuLoadAll = 14,
  kPathMenuAppendAll = 15,
};

// Where Render puts the matte.
enum : SInt32 { kRotoRenderToNewClip = 0, kRotoRenderToDisk = 1, kRotoRenderToAlpha = 2 };

// The buttons under the list: the chosen curves stroked, filled, made the clip window's selection
// ("Path to selection"), the matte previewed, rendered.
constexpr PaneIDT kStrokeButton = 30, kFillButton = 31, kSelectionButton = 'selP',
                  kPreviewButton = 'Prev', kRenderButton = 'Rend', kApplyTrackerButton = 'TrkC';
// Continuous curve drawing on or off (RotosplineTool.h).
constexpr PaneIDT kContinuousBox = 'CDrw';

// A row's type picture (pane kCurveTypePane, 4 x 16): one for a Bezier curve, another for any
// other spline type.
constexpr PaneIDT kCurveTypePane = 'Ctyp';
constexpr SInt16 kBezierTypePicture = 18013, kOtherTypePicture = 18012;
SInt16 CurveTypePictureID(SInt32 splineType);

// A film window's function key under the rotospline tool: the palette's command it stands for;
// false when the palette is not there or the tool is another.
bool TakeRotosplineFunctionKey(UInt8 keyCode);

// Rows dragged by their names are dropped on the list: onto another row the dragged curve takes
// that row's place in the set (the rows between move up or down), below the rows it goes last.
class PathListView : public LView, public LListener, public LPeriodical, public LDropArea {
 public:
  static constexpr ClassIDT class_ID = 'PLVw';
  // Rows are 20 apart, each 214 x 22: one overlaps the next by 2 pixels.
  static constexpr SInt16 kRowHeight = 20, kRowFrameHeight = 22, kRowWidth = 214;
  static constexpr PaneIDT kFirstRowID = 10000;
  explicit PathListView(const SPaneInfo& info);
  ~PathListView() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // Null before the palette is built.
  static PathListView* GetInstance();

  void FinishCreateSelf() override;
  // The layer shown: the front composition window's selected layer (the bottom one of several);
  // kept while another kind of window is in front.
  void SpendTime(const EventRecord& event) override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  LPane* GetDropPane() override { return this; }
  // A row of this palette: 'SBPv' with the 4 bytes of its pane id.
  bool ItemIsAcceptable(const SDragItem& item) override;
  bool ReceiveDragItems(const SDragData& drag) override;

  // The layer listed, whose rotosplines the clip windows of its clip edit: the composition
  // window's selection replaces it when one is in front.
  void ShowLayer(NodeGraph* graph, CompLayer* layer);
  // Null without a shown layer (or when it is gone).
  CompLayer* GetLayer() const;
  MultiCurves* GetSet() const;
  // The frontmost clip window of the shown layer's clip; null without one.
  FilmClass* GetLayerCanvas() const;
  void Rebuild();
  // A row's name clicked (with Shift or not) or renamed.
  void RowClicked(SInt32 position, bool shift);
  void RowRenamed(SInt32 position, ConstStr255Param name);
  void RowToggled(SInt32 position, MessageT which, bool on);
  // The row's fill mode ('MATm'), motion blur ('CmoB'), feather mode ('FTHm') or feather amount
  // ('FTHe') took a value: the row's curve alone selected, one undo step when it differs.
  void RowMatteChanged(SInt32 position, MessageT which, SInt32 value);
  // The row's colour button chose a colour: one undo step when it differs from the curve's.
  void RowColoured(SInt32 position, const RGBColor& colour);

  // The file commands: 0 done, 1 cancelled, another code a failure (kRotosplineFileNewer already
  // reported by its alert).
  SInt16 SaveAllPaths(bool reuse);
  SInt16 SaveSinglePath();
  SInt16 LoadPaths(bool append);
  // Stroke: the chosen curves (the current one first, then every other visible, selected one)
  // played with the current paint tool on every frame of the in/out range of the open clip
  // window of the layer's clip where they are shown, one undo step. Render: the matte of the
  // closed curves into the alpha of every frame of that range, one undo step.
  void StrokeChosenCurves();
  // Fill: the chosen closed curves filled with the paint colour on every frame of the clip of the
  // open clip window of the layer's clip, feathered as the curves are, one undo step.
  void FillChosenCurves();
  // Apply Tracker: the visible, selected curves follow the trackers chosen in Apply Tracker Data
  // over the in/out range of the open clip window of the layer's clip, relative to the in point;
  // every frame of the range is keyed first unless only the existing keys are to move. One undo
  // step. Messages when the clip has no tracker or no curve is visible and selected.
  void ApplyTrackerToSelectedCurves();
  // Render asks where (Render Options): the matte as a new clip of the range's frames, or into
  // the alpha of the clip's own.
  void RenderMattes();
  // Preview: the clip window's current frame with the closed curves' matte shown by the Preview
  // Options: Hi-con (the matte in black and white) or Mask Overlay (the display's matte overlay in
  // the preferences' colour and opacity), until a click or Escape. With Shift: the options;
  // with Alt: the motion-blur settings.
  // `clickModifiers`: the Mac modifiers of the click that pressed Preview, which count as held
  // though the keys may be up by the time the click is handled.
  void PreviewMattes(UInt16 clickModifiers = 0);
  // The Motion Blur Settings dialog on the shown layer's record; nothing without a layer.
  void EditMotionBlurSettings();
  // An item of the Path menu, as chosen there (also by its function key); the menu then shows
  // no chosen item.
  void PerformPathMenuItem(SInt32 item);
  // Item 7 of the Path menu: "Hide Handles" while the current curve shows its handles (is
  // selected), "Show Handles" while it does not.
  void SetHandlesItemText(bool shown, SInt32 item);

  // An undo step of the curve at the 1-based position, before it changes; after a change, the
  // composition and the clip windows that draw the curves are told.
  void PostCurveUndo(SInt32 position);
  void NotifyChanged();

  // The Path menu's "Show Rubberbanding".
  bool IsRubberbandingShown() const { return mShowRubberbanding; }

 private:
  // What the palette's buttons and dialogs work through: the program's, lent up the window's
  // commander chain; an empty one (every step undone) without.
  const RotosplineContext& Context() const;
  void UpdateControls();
  void ChooseMenuItem(SInt32 item);
  void PostSetUndo();
  SInt16 WritePaths(const FSSpec& spec, const std::vector<const class CurveClass*>& curves);

  ObjectID mGraphID{0, 0};
  ObjectID mLayerID{0, 0};
  bool mHasLayer = false;
  // What the rows were built from: the set, its count and change stamp.
  const MultiCurves* mBuiltSet = nullptr;
  SInt32 mBuiltCount = -1;
  UInt32 mBuiltStamp = 0;
  std::vector<LView*> mRows;
  LPopupButton* mMenu = nullptr;
  bool mInMenu = false;
  // What item 7 reads: -1 not yet set, else whether it offers to hide.
  int mHandlesShown = -1;
  // What the user chose, kept for the run as the palette is: the options of Preview and of
  // Render, where Render puts the matte and with what blur, the Path Resize dialog's last answer.
  bool mShowRubberbanding = false;
  RotoRenderOptions mPreviewOptions;
  RotoRenderOptions mRenderOptions;
  SInt32 mRenderDestination = kRotoRenderToNewClip;
  bool mRenderMotionBlur = false;
  SInt32 mPathResizeChoice = kResizeScaleKeepRatio;
};

// The palette's classes; the context its buttons and dialogs work through is lent to its window.
void RegisterRotosplinePaletteClasses();
