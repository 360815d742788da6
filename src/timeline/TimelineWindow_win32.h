// The timeline window of a composition: one of the program's document windows (a top-level
// window without an MDI client) with the time ruler over the layer table, drawn with GDI. The
// window tracks the mouse itself while a button is held: a press in the ruler scrubs the current
// time within the composition's frames, whose first and last the ruler marks; on a layer's time bar
// it drags the layer in time (Alt keeps its keys); on the mark of a parameter row's navigator it
// adds or removes the key at the current time, on its arrows it goes to the previous or next key
// (an arrow without a key on its side is grey and does nothing); on a key in a parameter's strip it
// selects the key (Shift adds) and drags the selected keys in time; beside the keys of any row but
// a layer's it drags a rubber band whose keys become the selection (Shift adds them to it); on a
// switch of the strip over the names it turns the composition's render switch over (the big ones
// only while their override is on), on the view options' button it opens their menu (Expand All,
// Contract All, Expand Mattes, Effects or Properties), on Delete Layer it deletes the selected
// layers, on New Layer it runs the project's command, on Expand/Contract View it folds the time
// column away or brings it back; on the span slider's bar it moves the shown frames, on its ends
// their first or last; on a row's triangle it opens or closes the row; on a layer row's transfer
// mode popup it opens the menu of modes; on an effect row's switch it turns the effect off or on;
// on a parameter's box it turns it over, on its popup it opens the menu of its items, on its swatch
// the colour picker; elsewhere on a row it selects the row (Shift adds), and a parameter row so
// pressed and dragged carries its parameter to the curve editor's list. A tracker dragged from the
// motion-tracker palette onto a number's, a locked pair's, an angle's or a point's row frames the
// row's value while over it and, dropped, keys the parameter as "Apply Tracker Data..." does (its
// dialog runs once the drop is done). Every typed parameter's row shows its value fields with the
// value at the current time (a fixed-point or whole number one, a point's x and y in pixels, an
// angle's revolutions and degrees, a scale's two percentages); a click in a field makes it the
// keyboard target for typing (Return commits, Escape drops, a click elsewhere commits, Ctrl+Z
// undoes the typing in it), a double click opens the row's value dialog for the current time and
// then gives the keys to the table; a press on a field dragged scrubs the value (Shift faster,
// Alt applies it as it goes), one undo step on release; on a scale's lock it turns the lock over
// (locked, only the second value is typed and the first follows in proportion). Between a
// parameter's keys the strip draws a line in the style of the key on its left: dotted after a hold
// key, solid after a linear one, a zigzag after an S-curve. The parameters' rows of a switched-off
// effect grey and take no clicks. A right click opens the context menu of what lies under it: a
// key's interpolation and its parameter's commands, a parameter's, a layer's, or the composition's,
// the parameter's and the composition's with Copy and Paste Keyframes. Each edit is one undo
// action, handed to the poster when it is complete. The close box hides the window; it goes when
// the object does.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "timeline/TimelineTable.h"
#include "timeline/ValueFields.h"

class LCommander;

class TimelineWindow {
 public:
  // Where things are, in client pixels: the ruler over the table, whose rows start below it, and
  // under the rows a band with the Delete Layer button and the span slider. The
  // composition's render switches sit over the names, left of the ruler (timeline/TimelineStrip.h
  // places them).
  static constexpr int kRulerHeight = 24;
  static constexpr int kSpanBandHeight = 16;
  // The span slider over the time column's pixels, one pixel above the window's bottom.
  static RECT SpanSliderRect(int timeLeft, int timeWidth, int clientHeight) {
    return RECT{timeLeft + 5, clientHeight - kSpanBandHeight + 1, timeLeft + timeWidth,
                clientHeight - 1};
  }
  static constexpr int kIndentStep = 14;
  // A row's content starts at its indent: the triangle, then the name 14 pixels on. An effect
  // row has its switch first (CEffectItem::kSwitchInset on) and its triangle this far in.
  static constexpr int RowIndent(int level) { return 4 + (level - 1) * kIndentStep; }
  static constexpr int kEffectTriangleOffset = 20;
  // A parameter row's stopwatch: kStopwatchSize pixels square at the outline's right end, centred
  // in the row; the name begins kParameterNameInset past the indent, 5 past the drag handle. The
  // value controls end kValueMargin from the outline's edge, left of the stopwatch
  // (timeline/ValueFields.h); a checkbox row's box where the name would begin.
  static constexpr int kStopwatchSize = ::kStopwatchSize,
                       kParameterNameInset = kDragHandleInset + kDragHandleSize + 5;
  static constexpr int StopwatchLeft(int outlineWidth) {
    return ::StopwatchLeft(SInt16(outlineWidth));
  }
  static constexpr int kPercentSignWidth = ::kPercentSignWidth;
  static constexpr int kValueWidth = ::kValueWidth, kValueMargin = ::kValueMargin;
  // The fields of a typed value (timeline/ValueFields.h), shown in every such row.
  static constexpr int kNumberFieldWidth = ::kNumberFieldWidth;
  static constexpr int kValueFieldHeight = ::kValueFieldHeight;
  static constexpr int kSwatchWidth = 18, kSwatchHeight = 13, kCheckboxSize = 11;
  // A locked pair's two fields, kPairFieldWidth each, end at the value's right edge (they take
  // percentages of five digits); its lock, kLockSize pixels square, lies kLockGap left of them.
  static constexpr int kPairFieldWidth = ::kPairFieldWidth, kLockSize = 11, kLockGap = 4;
  // A track matte row: its switch as an effect's, its label, then the popups of the source layer
  // and of the channel; at the outline's right end the combine popup where a layer's transfer
  // mode popup is, and the invert box just before it.
  static constexpr int kMatteLayerPopupLeft = 118, kMatteLayerPopupWidth = 54;
  static constexpr int kMatteChannelPopupLeft = 175, kMatteChannelPopupWidth = 74;
  static constexpr int kMatteInvertInset = 98;
  // The colours a test finds the marks by.
  static constexpr COLORREF kBarColor = RGB(74, 120, 200);
  // A layer's in and out handles on its time bar, and the one being dragged.
  static constexpr COLORREF kHandleColor = RGB(30, 50, 110);
  static constexpr COLORREF kGrabbedHandleColor = RGB(240, 150, 20);
  static constexpr COLORREF kKeyColor = RGB(60, 60, 60);
  static constexpr COLORREF kSelectedKeyColor = RGB(240, 170, 0);
  // The lines between keys: dark while the parameter is animated and its row active, pale else.
  static constexpr COLORREF kSegmentColor = RGB(110, 110, 110);
  static constexpr COLORREF kPlainSegmentColor = RGB(185, 185, 185);
  static constexpr COLORREF kTimeLineColor = RGB(220, 40, 40);
  // The ruler's marks of the composition's first and last frames.
  static constexpr COLORREF kEndMarkColor = RGB(40, 40, 40);
  // A stopwatch's face while its parameter is animated.
  static constexpr COLORREF kStopwatchOnColor = RGB(230, 120, 30);
  // The strip's switches while on: an override's bar, a big switch's face; the span slider's bar.
  static constexpr COLORREF kOverrideOnColor = RGB(230, 160, 30);
  static constexpr COLORREF kSwitchOnColor = RGB(250, 215, 120);
  static constexpr COLORREF kSpanBarColor = RGB(150, 170, 205);
  // The marker between layer blocks where dragged layer rows would drop.
  static constexpr COLORREF kInsertionColor = RGB(20, 20, 160);
  // The navigator's arrows, with and without a key on their side, and the keys' rubber band.
  static constexpr COLORREF kArrowColor = RGB(30, 30, 30);
  static constexpr COLORREF kNoArrowColor = RGB(190, 190, 190);
  static constexpr COLORREF kMarqueeColor = RGB(0, 0, 0);

  // `post` takes each action (the edit already made, as the undo actions want); `changed` runs
  // after every change the window made or posted, and when a layer's transfer mode or opacity
  // changed elsewhere (an undo from the menu), so the composition's other views follow. With
  // an MDI client (the program's frame has one) the window is one of its documents; left and top
  // are then in the client's coordinates.
  TimelineWindow(NodeGraph& graph, const std::string& title, int left, int top, int width,
                 int height, std::function<void(UndoAction*)> post,
                 std::function<void()> changed = {}, HWND mdiClient = nullptr);
  ~TimelineWindow();
  TimelineWindow(const TimelineWindow&) = delete;
  TimelineWindow& operator=(const TimelineWindow&) = delete;

  HWND GetWindow() const;
  // While the window has the focus its table is the commander target (the Edit menu: Cut, Copy,
  // Paste, Clear and Select All of keys, effects and layers; Backspace and Delete clear, E, M and
  // P show one group), under the commander `super` answers then (the project's document, whose
  // undo takes the steps), which owns it; commands and keys it does not take go up from there.
  // While `super` answers none the window takes its keys itself and the menus pass it by.
  void SetSuperCommander(std::function<LCommander*()> super);
  CLayerTimelineTable& GetTable();
  // The frames the time column shows (the span slider's bar), and the middle of the layer area in
  // the table's image (h, v: the rows scroll with no bar, so v is half the area's height).
  void GetVisibleSpan(SInt32* first, SInt32* last) const;
  void SetVisibleSpan(SInt32 first, SInt32 last);
  void GetLayerAreaCentre(SInt32* h, SInt32* v) const;
  // After the composition changed elsewhere (undo): the rows follow and the window redraws.
  void Sync();
  // Sync after an undo or redo, unless a drag or an open value field holds rows it must keep: the
  // window's next look brings those.
  void FollowUndo();
  // The Expand/Contract View button's state: expanded shows the time column with the ruler and
  // the span slider; contracted the names and switches only, the window narrower by the time
  // column. Setting the other state resizes the window.
  bool IsExpanded() const;
  void SetExpanded(bool expanded);
  // What the New Layer button runs (the project makes the layer); without one it does nothing.
  void SetNewLayerCommand(std::function<void()> command);
  // The message string of the tool tip of the strip's button under a client point; 0 for none.
  SInt32 HintAt(int x, int y) const;
  // Runs on every press and key in the window, before the window takes it (a shown tool tip
  // goes).
  void SetPressListener(std::function<void()> listener);
  // Whether a tracker dragged from the palette (its clip's id, its 1-based place in the clip's
  // set) is still there; a drop of one that is not changes nothing. Without a finder no tracker
  // drop is taken.
  static void SetTrackerFinder(std::function<bool(const ObjectID& clip, SInt32 index)> finder);

 private:
  class Impl;
  std::unique_ptr<Impl> mImpl;
};
