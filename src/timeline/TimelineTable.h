// The layer timeline: a row table that mirrors one composition, one layer row per layer (the top
// layer first) whose children are the rows of its animatable parameters, each with its value and
// its keyframe strip, then one row per effect of the layer with its parameters' rows below it;
// the time column maps the composition's frames onto pixels. The table owns
// nothing of the composition: every change is an undoable action handed to its poster, and the
// rows follow the composition when it is synced (SyncLayerRows) after a change.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/undo/UndoAction.h"
#include "comp/LayerEffect.h"
#include "comp/NodeGraph.h"
#include "timeline/ValueFields.h"
#include "ui/rows/RowTable.h"
#include "ui/sliders/RangeIndicator.h"

// Where a layer table finds the clips dropped on it from the bin, up the commander chain its
// dialogs are found on (SetDialogCommander, else its window's); none lent: no clip drops.
struct TimelineClipDrops {
  ClipFrameSource* (*find)(const ObjectID& clip) = nullptr;
};

class CLayerTimelineTable;
class CParameterItem;
class CEffectItem;

// The base of every timeline row.
class CLayerTimelineItem : public CRowItem {
 public:
  static constexpr OSType kKind = 'tlIt';
  OSType GetKind() const override { return kKind; }
  CLayerTimelineTable* GetTimeline() const;
  virtual std::string GetName() const = 0;
  // The value column's text at the current time; empty for rows without a value.
  virtual std::string GetValueText() const { return std::string(); }
  // The user closes the row by its triangle: rows that keep their state in the model record it
  // closed (a row that goes with its parent keeps the state it had).
  virtual void CollapseByUser() { Collapse(); }
  // The expander closes a row as its triangle does.
  void CollapseAll() override { CollapseByUser(); }
};

// Keys of the rows' open states in the model's UITags: a layer row and an effect row under
// 'itmE' on their layer and effect, the groups on their layer; 1 open, 0 or none closed.
enum : OSType {
  kItemExpandedTag = 'itmE',
  kMattesExpandedTag = 'matE',
  kEffectsExpandedTag = 'eftE',
  kPropertiesExpandedTag = 'prpE'
};

// A layer's row: its name and, in the time column, its time bar: the extent of its clip, from the
// frame the clip starts at to its last, and on it the layer's span between its in and out handles.
// Its children are three group rows: "Mattes" (its rotosplines'
// matte row when it has rotosplines, its track matte's row when it has one), "Effects" (its
// effects' rows in the layer's order) and "Properties" (its parameters' rows).
class CLayerItem : public CLayerTimelineItem {
 public:
  static constexpr OSType kKind = 'lyIt';
  // A layer's row is twice the height of the rows under it, room for its thumbnail.
  static constexpr SInt16 kRowHeight = 32;
  explicit CLayerItem(CompLayer& layer) : mLayer(layer), mLayerID(layer.GetObjectID()) {
    SetOwnHeight(kRowHeight);
    UpdateFromModel();
  }
  OSType GetKind() const override { return kKind; }
  CompLayer& GetLayer() const { return mLayer; }
  const ObjectID& GetLayerID() const { return mLayerID; }
  std::string GetName() const override { return mLayer.GetName(); }
  bool CanExpand() const override { return true; }
  // Open when the layer's 'itmE' is 1; opening records 1, closing by the triangle 0.
  bool StartsExpanded() const override;
  void Expand() override;
  void CollapseByUser() override;
  // A layer whose groups were never opened or closed shows them open the first time.
  void AddChildRows() override;
  // The group row of the kind (CGroupItem's kinds); null while the layer row is closed.
  CLayerTimelineItem* FindGroup(OSType kind) const;
  // Whether the open Effects group's rows are the layer's effects, in its order (a row whose
  // effect went touches nothing of it); true while the group is closed.
  bool EffectRowsMatch() const;
  // The effect rows again for the layer's effects, each open as its effect's 'itmE' says.
  void RebuildEffectRows();
  // Whether the open Mattes group's rows are there exactly when the layer has rotosplines and
  // for its track mattes, in their order; true while the group is closed.
  bool MatteRowMatches() const;
  void RebuildMatteRow();

  // The composition frames of the clip's first and last frames (last < first for no frames).
  void GetSourceFrames(SInt32* first, SInt32* last) const;
  void GetSourcePixels(SInt16* start, SInt16* end) const;

  // The composition frames and pixels of the span's first and last frames (the in and out
  // handles); last < first for a layer without frames.
  void GetSpanFrames(SInt32* in, SInt32* out) const;
  void GetSpanPixels(SInt16* in, SInt16* out) const;
  // A handle at pos is grabbed by a press at x within 3 pixels of it.
  static bool IsWithinHandleSlop(SInt16 pos, SInt16 x) { return pos - 3 <= x && x <= pos + 3; }

  // A drag of the time bar. Begin answers whether the press at table column h takes a handle
  // (only with `onBarLine`, a press on the bar's middle line) or lies on the clip's extent to move
  // the layer, the bar within the visible window; DragTo takes the pointer's column; End answers
  // the trim or move as an action to post, or null when the bar ends where it began. A handle
  // stays within the clip, the visible window and the other handle; moving keeps the bar's frames
  // within the composition's span, keys moving with it unless `keepKeys`.
  enum DragMode { kNoDrag, kMoveDrag, kInHandleDrag, kOutHandleDrag };
  bool BeginTimeBarDrag(SInt16 h, bool onBarLine = true);
  void DragTimeBarTo(SInt16 h);
  std::unique_ptr<UndoAction> EndTimeBarDrag(bool keepKeys);
  bool IsDragging() const { return mDragMode != kNoDrag; }
  DragMode GetDragMode() const { return mDragMode; }
  // The move's shift in pixels (0 when not moving).
  SInt16 GetDragShift() const { return mDragMode == kMoveDrag ? mDragShift : 0; }
  // What the bar shows: the handles and the clip's extent as they are dragged, else the model's.
  void GetShownPixels(SInt16* in, SInt16* out, SInt16* start, SInt16* end) const;

  // The row's switches, each kSwitchSize pixels square: visibility (the eye) and the paint layer
  // after the triangle, frame blend, motion blur and quality between the name and the mode popup.
  enum Switch : SInt32 {
    kVisibilitySwitch,
    kPaintSwitch,
    kFrameBlendSwitch,
    kMotionBlurSwitch,
    kQualitySwitch,
    kSwitchCount
  };
  static constexpr SInt16 kSwitchSize = 15;
  // A switch's left edge in a row indented by `indent` whose outline column ends at `right`.
  static SInt16 GetSwitchLeft(Switch which, SInt16 indent, SInt16 right);
  // The switch whose box holds column h; kSwitchCount for none.
  static Switch SwitchAt(SInt16 h, SInt16 indent, SInt16 right);
  // What a switch shows, as UpdateFromModel last set it: the layer's own state (also while the
  // composition's override greys it) and, for the paint switch, whether it is the paint layer.
  bool IsSwitchOn(Switch which) const { return mSwitchOn[which]; }
  bool IsSwitchEnabled(Switch which) const { return mSwitchEnabled[which]; }
  // The switches take the model's states where they differ; true when one changed.
  bool UpdateFromModel();
  // A switch clicked: the action giving the layer the opposite of the layer's own state (not the
  // shown one), to post; with `allLayers` (Alt) the form for every layer, the value still this
  // layer's opposite. The paint switch has no such form. The row follows the model afterwards.
  std::unique_ptr<UndoAction> ClickSwitch(Switch which, bool allLayers) const;
  // A double click in the outline: the layer's clip opens in its window, editing the layer's
  // rotosplines. False when nothing opens (no clip, or no opener installed).
  bool DoubleClick() const;

  // The picture of the layer's source after the paint switch: a one-pixel frame around the first
  // frame of its clip scaled into the inside, centred in the row as the switches are. The name
  // follows at kNameInset, up to the frame blend switch.
  static constexpr SInt16 kThumbnailInset = 61, kThumbnailWidth = 32, kThumbnailHeight = 25;
  static constexpr SInt16 kNameInset = 103;
  // The first frame of the layer's clip scaled into width x height pixels by nearest samples, in
  // the composition's pixel layout (B, G, R, A). 'nilP' for a layer without a clip, -1 for a
  // clip without frames or a size below 1.
  CompFramePtr MakeThumbnail(SInt32 width, SInt32 height) const;

  // The transfer mode popup at the outline column's right end: its left edge kModePopupInset
  // pixels in from the column's right edge, centred in the row.
  static constexpr SInt16 kModePopupInset = 85, kModePopupWidth = 80, kModePopupHeight = 13;
  CompositeOp GetTransferMode() const { return mLayer.GetCombineNode().GetTransferMode(); }
  // A popup item chosen (its position is the mode's code): the action giving the layer that mode,
  // to post, null when the layer has that mode already; anything outside 1 to 224 gives Normal.
  std::unique_ptr<UndoAction> ChooseTransferMode(SInt32 item) const;

 private:
  friend class CMattesGroupItem;
  friend class CEffectGroupItem;
  // The matte rows under the Mattes group, in the order they cut the layer.
  void InsertMatteRows(CRowItem& group);
  // A row per effect of the layer under the Effects group.
  void InsertEffectRows(CRowItem& group);

  CompLayer& mLayer;
  ObjectID mLayerID;
  bool mSwitchOn[kSwitchCount] = {};
  bool mSwitchEnabled[kSwitchCount] = {true, true, true, true, true};
  DragMode mDragMode = kNoDrag;
  // The shift is the pointer's since the press (at mPress); for a handle it moves the handle's
  // pixel (mAnchor), its limits those of the handle less the anchor.
  SInt16 mPress = 0, mAnchor = 0, mDragShift = 0, mMinShift = 0, mMaxShift = 0;
};

// A heading under a layer row: its triangle and name. It selects nothing and is not dragged.
// Whether it is open is kept in its layer's UITags under the group's tag, so that it opens again
// when the layer row is rebuilt and the project is opened again.
class CGroupItem : public CLayerTimelineItem {
 public:
  explicit CGroupItem(CLayerItem& layer) : mLayerRow(layer) {}
  CLayerItem& GetLayerRow() const { return mLayerRow; }
  // 'matE', 'eftE' or 'prpE'.
  virtual OSType GetStateTag() const = 0;
  bool CanExpand() const override { return true; }
  bool StartsExpanded() const override;
  // Opening records the group open; closing it by its triangle records it closed (a group that
  // goes with its layer row keeps its state).
  void Expand() override;
  void CollapseByUser() override;

 private:
  CLayerItem& mLayerRow;
};

class CMattesGroupItem : public CGroupItem {
 public:
  static constexpr OSType kKind = 'mgIt';
  using CGroupItem::CGroupItem;
  OSType GetKind() const override { return kKind; }
  std::string GetName() const override { return "Mattes"; }
  OSType GetStateTag() const override { return kMattesExpandedTag; }
  void AddChildRows() override { GetLayerRow().InsertMatteRows(*this); }
};

class CEffectGroupItem : public CGroupItem {
 public:
  static constexpr OSType kKind = 'egIt';
  using CGroupItem::CGroupItem;
  OSType GetKind() const override { return kKind; }
  std::string GetName() const override { return "Effects"; }
  OSType GetStateTag() const override { return kEffectsExpandedTag; }
  void AddChildRows() override { GetLayerRow().InsertEffectRows(*this); }
};

class CPropertiesGroupItem : public CGroupItem {
 public:
  static constexpr OSType kKind = 'pgIt';
  using CGroupItem::CGroupItem;
  OSType GetKind() const override { return kKind; }
  std::string GetName() const override { return "Properties"; }
  OSType GetStateTag() const override { return kPropertiesExpandedTag; }
  void AddChildRows() override;
};

// One of a layer's track mattes, under its Mattes group: its on/off switch, the label, the layer
// whose channel cuts this one ("None" for no layer), the channel, the invert switch and how the
// matte combines. Each choice comes back as the action to post, null when the matte has that
// already.
class CChannelMatteItem : public CLayerTimelineItem {
 public:
  static constexpr OSType kKind = 'cmIt';
  CChannelMatteItem(CLayerItem& layer, ChannelMatteNode& matte)
      : mLayerRow(layer), mMatte(matte), mMatteID(matte.GetObjectID()) {}
  OSType GetKind() const override { return kKind; }
  CLayerItem& GetLayerRow() const { return mLayerRow; }
  ChannelMatteNode& GetMatte() const { return mMatte; }
  const ObjectID& GetMatteID() const { return mMatteID; }
  std::string GetName() const override { return "Track Matte"; }

  // The layer popup: "None", then the composition's layers from the top one down.
  std::vector<std::string> GetLayerItems() const;
  // The item of the matte's source layer; 1 for none.
  SInt32 GetLayerItem() const;
  // The matte's own layer cannot cut itself: its item is greyed and choosing it does nothing.
  bool IsLayerItemEnabled(SInt32 item) const;
  std::unique_ptr<UndoAction> ChooseLayerItem(SInt32 item) const;
  // The channel popup: "Red", "Green", "Blue", "Alpha", "Luminance"; the item is the channel.
  static std::vector<std::string> GetChannelItems();
  SInt32 GetChannelItem() const { return mMatte.GetChannel(); }
  std::unique_ptr<UndoAction> ChooseChannelItem(SInt32 item) const;
  // The combine popup: "Replace" to "Intersect"; item i is mode i + 99.
  static std::vector<std::string> GetCombineItems();
  SInt32 GetCombineItem() const { return mMatte.GetCombineMode() - 99; }
  std::unique_ptr<UndoAction> ChooseCombineItem(SInt32 item) const;
  bool IsMatteEnabled() const { return mMatte.IsEnabled(); }
  std::unique_ptr<UndoAction> ToggleEnabled() const;
  bool IsInverted() const { return mMatte.GetInvert(); }
  std::unique_ptr<UndoAction> ToggleInvert() const;

 private:
  CLayerItem& mLayerRow;
  ChannelMatteNode& mMatte;
  ObjectID mMatteID;
};

// The matte of a layer's rotosplines, first under its Mattes group while it has rotosplines: its
// on/off switch (off passes the clip's frame uncut), the label and the motion blur switch of the
// rotosplines. It is neither dragged nor selected.
class CRotoMatteItem : public CLayerTimelineItem {
 public:
  static constexpr OSType kKind = 'rmIt';
  explicit CRotoMatteItem(CLayerItem& layer) : mLayerRow(layer) {}
  OSType GetKind() const override { return kKind; }
  CLayerItem& GetLayerRow() const { return mLayerRow; }
  std::string GetName() const override { return "Rotosplines"; }
  // Whether the layer has rotosplines, so that the row is shown.
  static bool IsShownFor(const CompLayer& layer);
  bool IsMatteEnabled() const { return mLayerRow.GetLayer().GetRotoMatteNode().IsEnabled(); }
  std::unique_ptr<UndoAction> ToggleEnabled() const;
  bool GetMotionBlur() const { return mLayerRow.GetLayer().GetRotoMatteNode().GetMotionBlur(); }
  std::unique_ptr<UndoAction> ToggleMotionBlur() const;

 private:
  CLayerItem& mLayerRow;
};

// An effect's row under its layer's Effects group: its on/off switch and name, and at the
// outline's right end
// its reset, about and (for effects that have one) options buttons; its children are the rows
// of the effect's parameters that have a row (custom, layer and data parameters have none).
class CEffectItem : public CLayerTimelineItem {
 public:
  static constexpr OSType kKind = 'efIt';
  // The switch's box in the row: kSwitchSize pixels square, kSwitchInset after the row's indent;
  // the triangle follows it.
  static constexpr SInt16 kSwitchInset = 4, kSwitchSize = 11;
  // The buttons, right to left from the outline's right edge: options (when the effect has a
  // dialog), about, reset; each kButtonWidth wide with kButtonGap before it.
  enum Button : SInt32 { kResetButton, kAboutButton, kOptionsButton };
  static constexpr SInt16 kButtonWidth = 15, kButtonGap = 2;
  CEffectItem(CLayerItem& layer, LayerEffectNode& effect)
      : mLayerRow(layer), mEffect(effect), mEffectID(effect.GetObjectID()) {}
  OSType GetKind() const override { return kKind; }
  LayerEffectNode& GetEffect() const { return mEffect; }
  const ObjectID& GetEffectID() const { return mEffectID; }
  CLayerItem& GetLayerRow() const { return mLayerRow; }
  std::string GetName() const override { return mEffect.GetEffectName(); }
  bool CanExpand() const override { return true; }
  // Open when the effect's 'itmE' is 1; opening records 1, closing by the triangle 0.
  bool StartsExpanded() const override;
  void Expand() override;
  void CollapseByUser() override;
  void AddChildRows() override;
  bool IsEffectEnabled() const { return mEffect.IsEnabled(); }
  // The row's selection is the effect's too.
  void Select() override;
  void Unselect() override;
  // The switch pressed: the action giving the effect the opposite of its state, to post.
  std::unique_ptr<UndoAction> ToggleEnabled() const;
  // Where a button's left edge lies for an outline whose right edge is `right`; -1 for the
  // options button of an effect without a dialog.
  SInt16 GetButtonLeft(Button button, SInt16 right) const;
  // Reset: every parameter of the effect to its default at the current time, one undo step even
  // when each had its default already. The edit is made; the action comes back.
  std::unique_ptr<UndoAction> ResetParameters();
  void ShowAbout() { mEffect.ShowAbout(); }
  // Nothing without a dialog; the dialog's settings are the plug-in's and not undone.
  bool RunOptionsDialog() { return mEffect.RunOptionsDialog(); }

 private:
  CLayerItem& mLayerRow;
  LayerEffectNode& mEffect;
  ObjectID mEffectID;
};

// A screen colour's 8-bit channels as a parameter's 16-bit ones: 0xFF becomes 0xFFFF.
RGBColor WidenColor(UInt8 red, UInt8 green, UInt8 blue);

// An animatable parameter's row under its layer's Properties group or its effect: name, value, the
// keyframe navigator (add or remove the key at the current time) and the keyframe strip. The value
// is shown and changed as the parameter's control kind has it: typed numbers (fixed, integer,
// angle, point), a choice (popup, or a layer of the composition), a box (checkbox) or a colour.
// Every change is set at the current time (a key there when keyframing is on) and comes back as one
// action to post; null when the parameter held that value already.
class CParameterItem : public CLayerTimelineItem {
 public:
  static constexpr OSType kKind = 'prIt';
  // `iconID`: the drag handle's colour icon (ValueFields.h).
  CParameterItem(CLayerItem& layer, KeyframedParameter& parameter,
                 SInt16 iconID = kParameterTargetIcon);
  ~CParameterItem() override;
  SInt16 GetIconID() const { return mIconID; }
  OSType GetKind() const override { return kKind; }
  KeyframedParameter& GetParameter() const { return mParameter; }
  CLayerItem& GetLayerRow() const { return mLayerRow; }
  std::string GetName() const override;
  std::string GetValueText() const override;
  // The parameter's control kind (ParameterControlKind); -1 without attributes.
  SInt32 GetControlKind() const;
  // Whether the row has a row of its own for the parameter's kind.
  static bool HasRow(const KeyframedParameter& parameter);
  // False under a switched-off effect, and for an effect's "Vertical" slider while its "Link
  // Vertical" box is on (it then shows its "Horizontal" partner's value, anim/LinkedParameters.h):
  // the row greys and takes no clicks.
  bool IsActive() const;
  KeyframedParameter* GetLinkedPartner() const;
  // The fields the row's value is typed in: 2 for a point, a locked pair and an angle (x and y,
  // revolutions and degrees), 1 for a fixed-point and a whole number, 0 for the other kinds and
  // while inactive.
  SInt32 GetValueFieldCount() const;
  // What a value field shows (axis -1 a row's one field, 0 and 1 the left and right of two):
  // the value at the current time, or while scrubbed the scrub's; the text its edit opens with.
  std::string GetFieldText(SInt32 axis) const;

  // The pixels of the keys within the visible window, in key order, with their keys; while keys
  // are dragged the selected ones show where the drag puts them.
  void GetKeyframePixels(std::vector<std::pair<SInt16, Keyframe*>>& out) const;
  // The key whose mark lies within 3 pixels of column h; null for none.
  Keyframe* KeyframeAtPixel(SInt16 h) const;
  // The line between two keys takes the style of the key on its left: a hold key's is dotted
  // (kHoldSegment), a linear key's solid (kLinearSegment), an S-curve key's eased
  // (kEasedSegment); a kind of no known key draws as a hold.
  enum SegmentStyle : SInt32 { kLinearSegment = 0, kHoldSegment = 1, kEasedSegment = 2 };
  static SegmentStyle KeyframeSegmentStyle(SInt32 kind);
  struct KeyframeSegment {
    SInt16 left, right;
    SegmentStyle style;
  };
  // The strip's segments between the marks, in pixels of the table from `left` to `right` (the
  // time column's visible ends): one that begins before `left` starts there, one that ends past
  // `right` stops there, none follows the last key. Dragged keys are where the drag shows them.
  void GetKeyframeSegments(SInt16 left, SInt16 right, std::vector<KeyframeSegment>& out) const;
  // Selects the key alone, or with `extend` toggles it in the selection; a press beside every
  // key clears the selection unless extending. True when the selection changed.
  bool ClickKeyframeStrip(SInt16 h, bool extend);
  // The navigator's middle button: a key at the current time goes, else one is added there with
  // the value the parameter has then (keyframing is switched on first). The edit is made; the
  // action to post comes back.
  std::unique_ptr<UndoAction> ToggleKeyframeAtCurrentTime();
  // The stopwatch: on while the parameter is animated (keyframing on).
  bool IsAnimated() const { return mParameter.IsKeyframingEnabled(); }
  // The stopwatch clicked: animation turned over as one undo step. Turning it off switches
  // keyframing off and nothing more (the keys stay for when it is turned on again); turning it on
  // puts a key of the current value at the current time when the parameter has no keys, and with
  // `addKey` (Ctrl) whatever keys it has. With `wholeNode`
  // (Alt) every parameter of the row's node (a layer's geometry and combine nodes count as one)
  // goes to the opposite of this row's state. 'nilP' with `wholeNode` for a parameter without an
  // owner node. The edit is made; the action to post comes back.
  std::unique_ptr<UndoAction> ToggleStopwatch(bool addKey, bool wholeNode);
  // The navigator's arrows: whether a key lies before or after the current time, and the
  // current time moved to the nearest such key; false, nothing moved, without one.
  bool HasKeyframeBefore() const;
  bool HasKeyframeAfter() const;
  bool GoToNeighbourKeyframe(bool next);
  // A drag of keys in the strip: Begin answers whether the press at h is on a key. An unselected
  // key is then selected: with `extend` added to the selection, else alone among its layer's
  // keys (other layers' keys stay selected). Every selected key of the composition then moves
  // with the drag (the table's drag): DragTo takes the pointer's column, `outside` while it is
  // more than kKeyframeDragReach pixels above or below the row; End moves them by the frames the
  // pointer went, held so that none leaves its layer's span (the composition's with
  // `compositionSpan`, Alt), and answers the action to post, or null for no move.
  static constexpr SInt16 kKeyframeDragReach = 200;
  bool BeginKeyframeDrag(SInt16 h, bool extend, bool compositionSpan = false);
  void DragKeyframesTo(SInt16 h, bool outside = false);
  std::unique_ptr<UndoAction> EndKeyframeDrag();
  // The value field's text committed, on a fixed-point row: a number ("%lf"; a percentage where
  // the parameter shows one) becomes number x 65536 truncated toward zero, text that is no number
  // the valid minimum, either clamped to the valid range; on an integer row a whole number
  // ("%d"), the minimum when none converts, clamped to the valid range. Set at the current time
  // (a key there when keyframing is on). The edit is made; the action comes back, null when the
  // parameter held that value already or the row takes no typed value.
  std::unique_ptr<UndoAction> CommitValueText(const std::string& text);
  // The value at t in the row's dialog: an integer row's with the attributes' name and limits,
  // a fixed-point, angle, point or locked-pair row's as the layer's commands open them
  // (timeline/LayerCommands.h); a changed value is set at t (a key there when keyframing is on).
  // Null when cancelled, unchanged, on another row or without a dialog installed.
  std::unique_ptr<UndoAction> RunValueDialog(const Time& t);
  // On an angle row: the revolutions and the degrees fields ("%lf" each, 0 when nothing
  // converts) make (revolutions x 360 + degrees) x 65536 truncated toward zero, held within the
  // 32-bit range. Null on another row or for the value held.
  std::unique_ptr<UndoAction> CommitAngleText(const std::string& revolutions,
                                              const std::string& degrees);
  // An angle row's field at the current time: axis 0 the whole revolutions, 1 the degrees within
  // the revolution with one decimal.
  std::string GetAngleFieldText(SInt32 axis) const;
  // On a popup row: the item chosen (counted from 1; outside the items nothing). Null when the
  // parameter has that item already.
  std::unique_ptr<UndoAction> ChoosePopupItem(SInt32 item);
  // A popup row's item texts, and its item at the current time (0 on another row).
  std::vector<std::string> GetPopupItems() const;
  SInt32 GetPopupItem() const;
  // On a layer row (a layer parameter): "None" and the composition's layers, the top one first;
  // the item of the layer the value at the current time points at (1 for none, or for a layer
  // the composition does not hold; 0 on another row); and the item chosen, which points the
  // value at that layer of the composition (None: at no layer). Null when the parameter points
  // there already or the item is out of range.
  std::vector<std::string> GetLayerItems() const;
  SInt32 GetLayerItem() const;
  std::unique_ptr<UndoAction> ChooseLayerItem(SInt32 item);
  // On a checkbox row: the box clicked turns the value at the current time over.
  std::unique_ptr<UndoAction> ToggleCheckbox();
  // A checkbox row's value at the current time, and the text beside its box: the label alone
  // when the attributes say so or it is the name, else the name, ": " and the label.
  bool GetCheckboxValue() const;
  std::string GetCheckboxLabel() const;
  // On a colour row: the colour picked, at the current time or at t (a key's, from its
  // dialog). Null when the parameter has that colour there already.
  std::unique_ptr<UndoAction> SetColor(const RGBColor& color);
  std::unique_ptr<UndoAction> SetColorAt(const RGBColor& color, const Time& t);
  // The eyedropper's pick: a screen pixel's 8-bit channels, widened so that 0xFF is 0xFFFF.
  std::unique_ptr<UndoAction> PickColor(UInt8 red, UInt8 green, UInt8 blue);
  // A colour row's colour at the current time, or at t (black on another row).
  RGBColor GetColor() const;
  RGBColor GetColorAt(const Time& t) const;
  // On a point row (its value shown in pixels): one coordinate's field committed (axis 0 x, 1 y).
  // The text read with "%lf" (0 when nothing converts) replaces that coordinate of the value at
  // the current time, the other kept; both are taken into the parameter's units and clamped to
  // its range, then set at the current time (a key there when keyframing is on). The action comes
  // back, null when the value is unchanged or the row is no point row; 'nilP' for a point
  // parameter without an owner node.
  std::unique_ptr<UndoAction> CommitPointText(SInt32 axis, const std::string& text);
  // A point row's coordinate at the current time in pixels with one decimal, as its field opens.
  std::string GetPointFieldText(SInt32 axis) const;
  // On a locked-pair row (a scale, shown and typed in percent): one coordinate's field
  // committed (axis 0 x, 1 y). A number ("%lf") over 100, else the valid minimum of that
  // coordinate, x 65536 truncated and held to the valid range of x (both coordinates are). While
  // the pair is locked only y is typed and x follows in the proportion the value had (x = y
  // when x or y was 0); unlocked the other coordinate stays. Set at the current time; the action
  // comes back, null when unchanged or on another row.
  std::unique_ptr<UndoAction> CommitPairText(SInt32 axis, const std::string& text);
  // A locked pair's coordinate at the current time in percent with one decimal.
  std::string GetPairFieldText(SInt32 axis) const;
  // A fixed-point row shown and typed as a percentage (its percent sign beside the field).
  bool ShowsPercent() const;
  // The pair's lock, kept in the parameter's attributes (saved with it, the same in every view)
  // and turned over with no undo step; false on other rows.
  bool IsLocked() const;
  void ToggleLock();
  // Whether the field of the axis takes typing: a locked pair's x field does not.
  bool TakesValueField(SInt32 axis) const;

  // Scrubbing: a press on the value text dragged sideways changes the value, as the name caption
  // of the other panels does. Begin answers whether the row's value scrubs (a fixed-point, whole
  // number, angle, point or locked-pair value of an active row); `width` is the text's place,
  // which stands for the slider's whole range. ScrubValueTo takes each pointer position with
  // the Shift and Alt states: a fixed-point or whole number moves by half a step per pixel (a
  // whole step with Shift; the step spreads the slider range over max(width, 65) pixels for a
  // whole number, over width for a fixed-point one), an angle by 1.5 degrees (3 with Shift), a
  // point by a pixel per pixel both ways (ten with Shift), a locked pair by a tenth of its
  // slider range over twice the width per pixel (ten times that with Shift; while locked only
  // sideways, y keeping its proportion to x); a change of Shift takes a new anchor so the value
  // does not jump. Without Alt only the shown text follows (GetValueText); with Alt the parameter
  // follows too, with no undo step. EndValueScrub sets the value reached at the current time and
  // answers one undo step back to the value before the drag; null when nothing changed.
  bool BeginValueScrub(SInt16 h, SInt16 v, SInt16 width);
  void ScrubValueTo(SInt16 h, SInt16 v, bool shift, bool live);
  std::unique_ptr<UndoAction> EndValueScrub();
  bool IsScrubbing() const { return mScrub != nullptr; }

 private:
  struct ValueScrub;
  // The scrub's point as the parameter's value.
  std::unique_ptr<ParameterValue> ScrubbedValue() const;
  std::string ScrubbedText() const;

  CLayerItem& mLayerRow;
  KeyframedParameter& mParameter;
  SInt16 mIconID;
  std::unique_ptr<ValueScrub> mScrub;
};

// One press dragged over several stopwatches: each parameter's turns over once, the first
// time the pointer reaches it, as a click on it would (its own undo step); going back over a
// stopwatch already turned leaves it. Kept by parameter id: posting may rebuild the rows.
class CStopwatchDrag {
 public:
  CStopwatchDrag(bool addKey, bool wholeNode) : mAddKey(addKey), mWholeNode(wholeNode) {}
  // The action to post, null for a row already turned (or no row).
  std::unique_ptr<UndoAction> Reach(CParameterItem* row);

 private:
  bool mAddKey, mWholeNode;
  std::vector<ObjectID> mTurned;
};

// One press dragged over several layers' eyes: each layer's visibility turns over once, the
// first time the pointer reaches its eye, as a click on it would (its own undo step); going back
// over an eye already turned leaves it. A greyed eye is passed by. Kept by layer id: posting
// rebuilds nothing, but the rows may be made again while the drag runs.
class CEyeDrag {
 public:
  // The action to post, null for a layer already turned (or no row).
  std::unique_ptr<UndoAction> Reach(const CLayerItem* row);

 private:
  std::vector<ObjectID> mTurned;
};

class LCommander;
struct LayerDialogs;

class CLayerTimelineTable : public CRowTable, public CRangeIndicator {
 public:
  // Columns: outline, navigator, time strip; the time strip takes up the rest of the width.
  static constexpr SInt16 kRowHeight = 16;
  static constexpr SInt16 kOutlineWidth = 350, kNavigatorWidth = 29, kTimeWidth = 100;
  // Frames the time column shows at least, when the layers end sooner.
  static constexpr SInt32 kMinimumSpan = 100;

  explicit CLayerTimelineTable(const SPaneInfo& info);
  ~CLayerTimelineTable() override;

  // The dialogs of its rows and context menu, and its clip drops' finder: those lent up the chain
  // of the commander that `commander` answers (the one its window's keys go under), else up its
  // class-library window's.
  void SetDialogCommander(std::function<LCommander*()> commander) {
    mDialogCommander = std::move(commander);
  }
  const LayerDialogs& GetDialogs() const;

  // 'nilP' for null. Takes the composition's span and current time; builds no rows.
  void SetCompGraph(NodeGraph* graph);
  NodeGraph* GetCompGraph() const { return mGraph; }
  // One row per layer, the composition's last layer first.
  void BuildLayerRows();
  // After the composition changed: rows of layers gone are deleted, rows for new layers are
  // inserted at their places, rows of moved layers follow, and the span is taken again.
  void SyncLayerRows();
  CLayerItem* FindLayerRow(const ObjectID& layer) const;
  // Dropping dragged layer rows. The drop row is the row after which the marker shows (0: above
  // the first row), always between whole layer blocks: the upper half of a layer's block (its
  // row and its shown rows) before it, the lower half after it; above the rows the top, below
  // them the bottom. `v` counts from the top of the first row.
  SInt32 GetLayerDropRow(SInt16 v) const;
  // Where the marker of a drop row lies, counted as `v` is.
  SInt16 GetInsertionLineY(SInt32 dropRow) const;
  // The layer the dropped ones go above in the composition's order; the invalid id for the very
  // bottom.
  ObjectID GetLayerDropTarget(SInt32 dropRow) const;
  // The drop of the layer row with the id `dragged` (which only confirms the drag: nothing when
  // no layer has it): the selected layers moved to the drop row as one step; an anchor that is
  // one of them steps down to the nearest unselected layer below. Null when nothing would move.
  // With `duplicate` (Alt) copies of them go there instead and the originals stay: one step,
  // the copies selected.
  std::unique_ptr<UndoAction> DropLayers(const ObjectID& dragged, SInt32 dropRow,
                                         bool duplicate = false) const;

  // Dropping a dragged effect row: the row after which the marker shows, or -1 where an effect
  // cannot go. On a closed layer row below it (the end of its effects), on an Effects group below
  // it (the first place), on an effect's block the upper half before it, the lower half after
  // it; nowhere else (an open layer row, the other groups and their rows).
  SInt32 GetEffectDropRow(SInt16 v) const;
  // The layer and the index among its effects (-1: the end) the drop row puts an effect at;
  // false for no place.
  bool GetEffectDropTarget(SInt32 dropRow, ObjectID* layer, SInt32* index) const;
  // The drop of the effect with the id `dragged` (looked up again: nothing when no layer has
  // it): the effect moved there as one step, or with `duplicate` a copy of it put there. Null
  // when it would stay where it is.
  std::unique_ptr<UndoAction> DropEffect(const ObjectID& dragged, SInt32 dropRow,
                                         bool duplicate = false) const;
  // Dropping a dragged track matte row: on a closed layer row below it (the end of its mattes);
  // on a Mattes group below it (the first place), or below its rotospline row when it is open
  // and has one (the rotosplines always cut first); below a rotospline row; on a track matte's
  // row the upper half before it, the lower half after it; -1 elsewhere.
  SInt32 GetMatteDropRow(SInt16 v) const;
  // The layer and the index among its track mattes (-1: the end) the drop row puts a matte at;
  // false for no place.
  bool GetMatteDropTarget(SInt32 dropRow, ObjectID* layer, SInt32* index) const;
  // The drop of the track matte with the id `dragged` (looked up again): the matte moved to the
  // drop place, in its layer or another, or copied there with `duplicate`, as one step. Null
  // when nothing changes; the matte's source layer takes none: `refusal` then says why.
  std::unique_ptr<UndoAction> DropMatte(const ObjectID& dragged, SInt32 dropRow, bool duplicate,
                                        std::string* refusal) const;
  // The drop of a clip from the project's bin (its id, found through the clip finder): a new
  // layer of it at the drop row's place (as for layers). Null without the clip.
  std::unique_ptr<UndoAction> DropClip(const ObjectID& clip, SInt32 dropRow) const;
  using ClipFinder = ClipFrameSource* (*)(const ObjectID& clip);

  // The selected layer rows' layers in composition order, and the topmost of them.
  std::vector<CompLayer*> GetSelectedLayers() const;
  CompLayer* GetTopmostSelectedLayer() const;

  // The composition's frames: its first frame to the last of its duration; for a graph of no
  // composition, to the last frame of its longest layer (at least kMinimumSpan frames). Never
  // fewer than two.
  void RecalcScale();
  SInt32 GetCurrentFrame() const { return CRangeIndicator::GetValue(); }
  // The frames the time column shows, kept inside the span and at least two frames apart.
  void SetVisibleSpan(SInt32 first, SInt32 last);
  // Sets the composition's current time to the frame (clamped to the span).
  void SetCurrentFrame(SInt32 frame);
  // One pass of a drag of the ruler's thumb with the pointer at column h: past an end of the
  // visible frames the window scrolls toward it (one frame within 50 of the edge, else a
  // fiftieth of the distance, truncated; never past the span) and the thumb stays at the edge.
  // The current frame becomes the thumb's; true when the window scrolled.
  bool DragRulerTo(SInt16 h);
  Time FrameToTime(SInt32 frame) const { return mGraph->FrameToTime(frame); }
  SInt32 TimeToFrame(const Time& t) const { return mGraph->TimeToFrame(t); }

  // Copy of the selected layers' selected keys into the table's clipboard; false when none is
  // selected. Paste onto the topmost selected layer at the current time; the action to post.
  bool CopyKeyframes();
  bool CanPasteKeyframes() const {
    return mClipboardKind == kClipKeyframes && mClipboard != nullptr && GetTopmostSelectedLayer();
  }
  std::unique_ptr<UndoAction> PasteKeyframes();

  // A value field being typed in: a parameter row (its row number) and its field (-1 for a row of
  // one field, 0 or 1 of two).
  struct ValueField {
    SInt32 row = 0;
    SInt32 axis = -1;
  };
  // The field Tab moves to from `from`, Shift+Tab (`backwards`) the one before: the shown rows'
  // fields in the rows' order, the first after the last and the last before the first. False when
  // `from` is no field or the walk comes back to it (no other field shows): Tab goes on unused.
  bool FindTabField(const ValueField& from, bool backwards, ValueField* to) const;

  // The keys E, M and P: every layer row (only the selected ones with `selectedOnly`; the others
  // close) opens with only its group of the kind ('egIt', 'mgIt', 'pgIt') open, fully.
  void ShowGroupOfKind(OSType kind, bool selectedOnly);

  // The Edit menu while the table has the keys. What Cut, Copy and Clear act on, the first that
  // holds: the selected keys (of every layer), the effects of the selected effect rows, the
  // track mattes of the selected matte rows, the selected layers. Paste puts back what the
  // clipboard holds: keys at the current time on the topmost selected layer, effects after the
  // first selected effect of the topmost selected layer (at the end of its effects without one; on
  // the top layer when no layer is selected), track mattes likewise after its first selected matte,
  // layers above the topmost selected layer (on top when none is). Each answers the action to
  // post, null for nothing to do; a key edit is made when it returns (the action takes it in),
  // the others when the action is posted.
  enum : OSType {
    kClipLayers = 'layR',
    kClipMattes = 'matT',
    kClipEffects = 'efcT',
    kClipKeyframes = 'keyF'
  };
  OSType GetClipboardKind() const { return mClipboard != nullptr ? mClipboardKind : 0; }
  // Replaces what the clipboard held (disposed of), also with a null handle.
  void SetClipboardData(OSType kind, Handle data);
  bool HasSelectedKeyframes() const;
  // Every key of the composition deselected (a press that selects a layer row); true when one
  // was selected.
  bool DeselectAllKeyframes();
  bool HasSeveralSelectedLayers() const { return GetSelectedLayers().size() > 1; }
  // The effects of the selected effect rows, in the rows' order.
  std::vector<LayerEffectNode*> GetSelectedEffects() const;
  // The track mattes of the selected matte rows with their layers, in the rows' order.
  std::vector<std::pair<CompLayer*, ChannelMatteNode*>> GetSelectedMattes() const;
  // Keys copy from one layer: with keys selected, Copy and Cut want at most one selected layer.
  bool CanCopy() const;
  bool CanCut() const { return CanCopy(); }
  bool CanPaste() const;
  bool CanClear() const;
  // Some layer row is not selected.
  bool CanSelectAll() const;
  std::unique_ptr<UndoAction> Cut();
  void Copy();
  std::unique_ptr<UndoAction> Paste();
  std::unique_ptr<UndoAction> Clear();
  void SelectAll();
  // The selected keys of every layer deleted, named "Delete Keyframe" or "Cut Keyframe"; null
  // when none is selected.
  std::unique_ptr<UndoAction> DeleteKeyframes(const char* name);
  // Selects the keys whose marks lie inside the table rectangle (rows from its top at 0, columns
  // as the table's); with `extend` they join the keys selected before the drag (`before`), else
  // every other key is deselected. True when a key's selection changed.
  using KeySelection = std::vector<std::pair<KeyframedParameter*, std::vector<Keyframe*>>>;
  KeySelection GetKeySelection() const;
  bool SelectKeyframesInRect(const Rect& rect, bool extend, const KeySelection& before);

  // Where the time column's pixels start in the table (column 1 + column 2).
  SInt16 GetTimeColumnLeft() const { return GetColWidth(1) + GetColWidth(2); }

  // How far, in frames, the selected keys of the parameters may move together: each parameter's
  // first and last selected keys stay within its layer's span, or with `compositionSpan` within
  // the composition's frames (a layer without frames, or a node of none, takes those too).
  // Never past 0 on either side, so that keys already outside can stay. False for no keys.
  bool GetKeyframeShiftLimits(const std::vector<KeyframedParameter*>& parameters,
                              bool compositionSpan, SInt32* minFrames, SInt32* maxFrames) const;
  // The drag of every selected key of the composition, begun on a key at column h: the
  // parameters with selected keys taken once, the shift held within their limits. While it runs
  // every row shows its selected keys moved by GetKeyframeDragFrames; with the pointer `outside`
  // the rows' reach the keys show unmoved and a release there moves nothing. The end moves them
  // as one undo step ("Move Keyframe") to post; null when nothing moved.
  void BeginKeyframeDrag(SInt16 h, bool compositionSpan);
  void DragKeyframesTo(SInt16 h, bool outside);
  std::unique_ptr<UndoAction> EndKeyframeDrag();
  bool IsDraggingKeyframes() const { return mKeyframeDrag != nullptr; }
  SInt32 GetKeyframeDragFrames() const;

  // CRangeIndicator
  void GetPixelRange(SInt16& left, SInt16& right) const override;
  void MoveIndicator(SInt16 pixel) override { mIndicatorPixelShown = pixel; }
  void WindowChanged() override {}
  void DrawIndicator(SInt16 pixel) override { mIndicatorPixelShown = pixel; }

 private:
  std::unique_ptr<UndoAction> CutLayersOrEffects(bool cut);
  void CopyLayers();
  void CopyEffects();
  void CopyMattes();

  struct KeyframeDrag {
    std::vector<KeyframedParameter*> parameters;
    SInt16 anchor = 0, to = 0;
    SInt32 minFrames = 0, maxFrames = 0;
    bool outside = false;
  };
  std::unique_ptr<KeyframeDrag> mKeyframeDrag;
  NodeGraph* mGraph = nullptr;
  std::function<LCommander*()> mDialogCommander;
  OSType mClipboardKind = 0;
  Handle mClipboard = nullptr;
  // The clips of the composition when layers were copied: a cut layer's clip is found again.
  std::vector<ClipFrameSource*> mClipboardClips;
  SInt16 mIndicatorPixelShown = 0;
};
