// The saved place of a project window: bounds, zoomed, visible. The bin
// window's state ('bwst') is stored in every project file; the timeline, curve
// editor and effect controls windows add their own fields with their
// subsystems. Until windows exist, a state is a plain record that the project
// document keeps and writes back.
#pragma once

#include "base/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"

class ProjectWindowState : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'wdst';
  static constexpr UInt32 kStreamVersion = 1;

  ProjectWindowState() = default;
  ProjectWindowState(const Rect& bounds, bool zoomed, bool visible)
      : mBounds(bounds), mZoomed(zoomed ? 1 : 0), mVisible(visible) {}

  const Rect& GetBounds() const { return mBounds; }
  UInt8 GetZoomed() const { return mZoomed; }
  bool GetVisible() const { return mVisible; }
  void SetPlace(const Rect& bounds, bool zoomed, bool visible) {
    mBounds = bounds;
    mZoomed = zoomed ? 1 : 0;
    mVisible = visible;
  }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  // left, top, right, bottom (16-bit each), a reserved 0 byte, zoomed, visible.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // The reserved byte is not looked at.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  Rect mBounds{0, 0, 0, 0};
  UInt8 mZoomed = 0;
  bool mVisible = false;
};

// The open curve editor window's state: the common window fields under a tag of its own.
class CurveEditorWindowState : public ProjectWindowState {
 public:
  static constexpr OSType kStreamTag = 'ceSt';
  using ProjectWindowState::ProjectWindowState;
  explicit CurveEditorWindowState(const ProjectWindowState& state) : ProjectWindowState(state) {}
  OSType GetStreamTag() const override { return kStreamTag; }
};

// The timeline window's state: its place, whether it shows its time column, the middle of its
// layer area in the table's image, the span of frames its time column shows and its current frame.
// The window fills it before a save; the project applies it when the timeline opens again.
//
// Stream form ('tlSt', version 1), big-endian: the base fields, the expanded byte (0 or 1), the
// centre's v then h (signed 32-bit), the shown span's first and last frames (signed 32-bit; 0 and
// 0 for none: a record that never held a span) and the current frame (signed 32-bit).
class TimelineWindowState : public ProjectWindowState {
 public:
  static constexpr OSType kStreamTag = 'tlSt';
  static constexpr UInt32 kStreamVersion = 1;

  TimelineWindowState() = default;
  TimelineWindowState(const Rect& bounds, bool zoomed, bool visible)
      : ProjectWindowState(bounds, zoomed, visible) {}

  bool IsExpanded() const { return mExpanded; }
  void SetExpanded(bool expanded) { mExpanded = expanded; }
  SInt32 GetCentreH() const { return mCentreH; }
  SInt32 GetCentreV() const { return mCentreV; }
  void SetCentre(SInt32 h, SInt32 v) {
    mCentreH = h;
    mCentreV = v;
  }
  // False for a record without a span (both 0).
  bool HasSpan() const { return mSpanStart != 0 || mSpanEnd != 0; }
  SInt32 GetSpanStart() const { return mSpanStart; }
  SInt32 GetSpanEnd() const { return mSpanEnd; }
  void SetSpan(SInt32 first, SInt32 last) {
    mSpanStart = first;
    mSpanEnd = last;
  }
  SInt32 GetCurrentFrame() const { return mCurrentFrame; }
  void SetCurrentFrame(SInt32 frame) { mCurrentFrame = frame; }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // An expanded byte other than 0 or 1, or a span that is not none and not first < last, fails
  // with -1 naming the field and value.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  bool mExpanded = true;
  SInt32 mCentreH = 0, mCentreV = 0;
  SInt32 mSpanStart = 0, mSpanEnd = 0;
  SInt32 mCurrentFrame = 0;
};

// The primary screen's measures that a restored window is kept inside.
struct WindowScreenMetrics {
  SInt32 screenWidth = 1024, screenHeight = 768;
  SInt32 frameWidth = 4, frameHeight = 4;  // the sizing frame's borders
  SInt32 menuHeight = 19, captionHeight = 18;
};

// Moves a window rectangle onto the screen without changing its size: left no further left than
// the frame width + 1, top at least 15 below menu + caption + frame height + 1; a rectangle past
// the right or bottom edge moves back by its overlap. The left and top limits are tested first.
void ConstrainRectToScreen(Rect& r, const WindowScreenMetrics& metrics);

// The bin window's state: its place, then the view of its list (the two scroll values, the sort
// column and direction, the selected row, the widths of the Name, Size, Frames and Source columns).
// The window fills it before a save and applies it when a project is opened.
//
// Stream form ('bwst', version 1): the base fields, the scroll values (signed 32-bit, the -4 bar
// then the -3 bar), the sort key (signed 32-bit, 0 to 8), the reversed flag (a byte, 0 or 1), the
// selected row (32-bit, 0 for none) and the four widths (each 16-bit, as unsigned 32-bit values).
// Files written before the bin kept its layout end the frame after the base fields; such a state
// reads with the default layout and no place (their bounds were a constant).
class BinWindowState : public ProjectWindowState {
 public:
  static constexpr OSType kStreamTag = 'bwst';
  static constexpr UInt32 kStreamVersion = 1;
  static constexpr int kWidthCount = 4;
  // The columns whose widths are kept, and their width limits.
  static constexpr SInt32 kWidthColumns[kWidthCount] = {2, 5, 6, 7};
  static constexpr SInt32 kMinimumWidths[kWidthCount] = {100, 10, 10, 10};
  static constexpr SInt32 kDefaultWidths[kWidthCount] = {200, 50, 60, 60};
  static constexpr SInt32 kMaximumWidth = 32767;
  static constexpr SInt32 kSortKeyCount = 8;
  static constexpr SInt32 kDefaultSortKey = 2;

  BinWindowState() = default;
  BinWindowState(const Rect& bounds, bool zoomed, bool visible)
      : ProjectWindowState(bounds, zoomed, visible) {}

  SInt32 GetScroll(int bar) const { return mScroll[bar]; }
  SInt32 GetSortKey() const { return mSortKey; }
  bool IsReversed() const { return mReversed; }
  SInt32 GetSelectedRow() const { return mSelectedRow; }
  SInt32 GetWidth(int i) const { return mWidths[i]; }
  // True once read from a file that held the list's view (not the old short form).
  bool HasLayout() const { return mHasLayout; }

  void SetScroll(SInt32 first, SInt32 second) {
    mScroll[0] = first;
    mScroll[1] = second;
  }
  void SetSort(SInt32 key, bool reversed) {
    mSortKey = key;
    mReversed = reversed;
  }
  void SetSelectedRow(SInt32 row) { mSelectedRow = row; }
  void SetWidth(int i, SInt32 width) { mWidths[i] = width; }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // A sort key, flag, row or width out of its range fails with -1, naming the field and value.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  void ResetLayout();

  SInt32 mScroll[2] = {0, 0};
  SInt32 mSortKey = kDefaultSortKey;
  bool mReversed = false;
  SInt32 mSelectedRow = 0;
  SInt32 mWidths[kWidthCount] = {kDefaultWidths[0], kDefaultWidths[1], kDefaultWidths[2],
                                 kDefaultWidths[3]};
  bool mHasLayout = false;
};
