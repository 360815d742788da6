// Time bars: a thin pane showing a frame range [start, end] inside the limits [minFrame, maxFrame],
// with a start marker, the range part and an end marker. Dragging a marker or the range broadcasts
// the new values while it moves ('TMDS', 'TMDT', 'TMDE') and once at the release ('TMUS', 'TMUT',
// 'TMUE'), with a TimeLinerRange {pane id, start, end}. The owner sets limits and range; the
// setters never redraw.
//
//   x(f) = trunc(r.left + w + (f - minFrame) * scale), r the frame inset by one pixel, w the
//   marker width, scale = (width of r - 2w) / (maxFrame - minFrame + 1)
//   start marker [x(start) - w, x(start)), range [x(start), x(end + 1)), end marker from x(end + 1)
//
// CLoadTimeLiner (the player's live frames) also shows, frame by frame, whether each frame of the
// range is held in memory: green runs for frames in memory, orange for the others.
#pragma once

#include <vector>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"
#include "player/InOutMarkers.h"

enum : MessageT {
  msg_TimeBarStartDrag = 'TMDS',
  msg_TimeBarRangeDrag = 'TMDT',
  msg_TimeBarEndDrag = 'TMDE',
  msg_TimeBarStartUp = 'TMUS',
  msg_TimeBarRangeUp = 'TMUT',
  msg_TimeBarEndUp = 'TMUE',
  // A range given to the bar's owner as a release gives it (the bars themselves never send it).
  msg_TimeBarValue = 'TMDV',
};

class CTimeLiner : public LView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = '**TL';
  static constexpr SInt16 kMarkerWidth = 5;

  explicit CTimeLiner(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }

  virtual void SetLimits(SInt32 minFrame, SInt32 maxFrame);
  virtual void SetRange(SInt32 start, SInt32 end);
  virtual void SetStart(SInt32 s);
  virtual void MoveRangeTo(SInt32 s);
  virtual void SetEnd(SInt32 e);

  SInt32 GetMinFrame() const { return mMinFrame; }
  SInt32 GetMaxFrame() const { return mMaxFrame; }
  SInt32 GetStart() const { return mStart; }
  SInt32 GetEnd() const { return mEnd; }
  float GetScale() const { return mScale; }
  // x(f) in local coordinates (see the header).
  SInt32 FrameX(SInt32 frame) const;
  // Draws at once when the pane is on screen.
  void DrawNow();
  // What a press at port x takes: the start marker, the range or the end marker. A one-frame
  // range keeps both markers whole beside it however narrow its own part is.
  enum class Part { None, Start, Range, End };
  Part PartAt(SInt32 h) const;

  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;

 protected:
  // The range part's rectangle in local coordinates.
  Rect RangeRect() const;
  virtual void DrawRange(const Rect& range);
  void DrawBarPart(const Rect& part, const RGBColor& fill) const;

  bool mClampToLimits = true;
  float mScale = 0;
  SInt32 mMinFrame = 1, mMaxFrame = 1000000;
  SInt32 mStart = 1, mEnd = 1000000;

 private:
  Rect Inset() const;
  void DrawMarker(SInt32 left, bool start, bool pressed);
  Part mPressed = Part::None;
};

class CLoadTimeLiner : public CTimeLiner {
 public:
  static constexpr ClassIDT class_ID = 'LDTL';
  explicit CLoadTimeLiner(const SPaneInfo& info) : CTimeLiner(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  void SetRange(SInt32 start, SInt32 end) override;
  void SetStart(SInt32 s) override;
  void MoveRangeTo(SInt32 s) override;
  void SetEnd(SInt32 e) override;

  // The frames that fit in memory, given by the owner; the bar itself does not limit its range.
  void SetLoadLimit(SInt32 n) { mLoadLimit = n; }
  SInt32 GetLoadLimit() const { return mLoadLimit; }
  // One byte per frame counted from minFrame, non-zero when the frame is in memory. The bar keeps
  // a copy: the clip's own map may be made again between two paints. Null draws the plain range.
  void SetLoadedMap(const UInt8* map, size_t count);
  bool HasLoadedMap() const { return mHasMap; }
  bool SameLoadedMap(const UInt8* map, size_t count) const;

  // The runs of equal map bytes over the range, as DrawRange draws them over a range part from
  // left to right: each run's pixel span and whether its frames are in memory.
  struct Run {
    SInt32 left, right;
    bool loaded;
  };
  std::vector<Run> LoadedRuns(SInt32 left, SInt32 right) const;

 protected:
  void DrawRange(const Rect& range) override;

 private:
  bool Loaded(SInt32 frame) const;
  SInt32 mLoadLimit = 1000000;
  std::vector<UInt8> mLoadedMap;
  bool mHasMap = false;
};
