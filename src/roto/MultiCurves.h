// The rotosplines of one composition layer: an ordered list of curves, one of them current. The
// set owns its curves and keeps no pointer to its layer: it keeps the layer's and the
// composition's ids and asks the RotoLayerResolver its maker hands it for what it needs of the
// layer (the input clip's current frame and frame range, its depth, the view's zoom, the
// motion-blur settings). Listeners hear 'mcCA' (a curve added, with the curve) and 'mcCD' (curves
// deleted).
#pragma once

#include <list>
#include <string>

#include "base/streams/ObjectID.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LBroadcaster.h"
#include "roto/CurveClass.h"
#include "roto/RotosplineMotionBlurSettings.h"

enum : MessageT { msg_CurveAdded = 'mcCA', msg_CurvesDeleted = 'mcCD' };

// What the set asks of its layer. Each operation throws 'nilP' when the layer has no input clip.
class RotoLayer {
 public:
  virtual ~RotoLayer();
  virtual SInt32 GetInputCurrentFrame() = 0;
  // False for an empty frame range.
  virtual bool GetInputFrameRange(SInt32& first, SInt32& last) = 0;
  virtual SInt32 GetInputClipDepth() = 0;  // bits per pixel
  // The zoom of the input clip's open view (with its proxy scale), 1 without a view.
  virtual float GetInputViewScale() = 0;
  virtual RotosplineMotionBlurSettings GetRotoMotionBlur() = 0;
};

class RotoLayerResolver {
 public:
  virtual ~RotoLayerResolver();
  // Null when the composition or the layer is not found.
  virtual RotoLayer* FindLayer(const ObjectID& composition, const ObjectID& layer) = 0;
};

// The program-wide matte options of the rotospline palette's "Path" menu.
extern bool gMergeWithAlpha;
extern bool gInvertAll;

enum CurveFilter : UInt32 {
  CurrentFirst = 1,
  CurrentOnly = 2,
  Visible = 4,
  Selected = 8,
  Keyed = 16,
  ClosedShape = 32,
  Reverse = 64,
  ShownAtCurrentFrame = 128,
  Unlocked = 256,
};

enum class NudgeKind : SInt32;

class MultiCurves : public LBroadcaster {
 public:
  // The resolver (not owned) finds the layer by the ids: the compositing engine's for the set of
  // a matte node, a test's fake; without one every layer lookup throws 'nilP'.
  MultiCurves(const ObjectID& layer, const ObjectID& composition, RotoLayerResolver* resolver);
  // Snapshot for undo: deep copies of the curves, the copy of the current one current, the same
  // resolver. 'nilP' when the source's layer cannot be found.
  MultiCurves(const MultiCurves& other);
  MultiCurves& operator=(const MultiCurves&) = delete;
  ~MultiCurves() override;

  const ObjectID& GetLayerID() const { return mLayerID; }
  const ObjectID& GetCompositionID() const { return mCompositionID; }
  // The owner's ids change when its layer joins a composition (or a read gives it its own).
  void SetOwnerIDs(const ObjectID& layer, const ObjectID& composition) {
    mLayerID = layer;
    mCompositionID = composition;
  }
  // The layer, through the resolver: 'nilP' when it cannot be found.
  RotoLayer& ResolveLayer() const;

  CurveClass* GetCurrentCurve(bool required = false) const;
  SInt32 GetCurrentCurveIndex() const;  // 1-based; -1 thrown without one
  SInt32 GetCurveIndex(const CurveClass* curve) const;
  CurveClass* GetCurveAt(SInt32 index, bool required) const;  // 0-based
  CurveClass* GetCurveAt(SInt32 index) const { return GetCurveAt(index, false); }
  CurveClass* GetCurve(SInt32 position) const { return GetCurveAt(position - 1, false); }
  CurveClass* FirstCurve() const { return mCurves.empty() ? nullptr : mCurves.front(); }
  CurveClass* LastCurve() const { return mCurves.empty() ? nullptr : mCurves.back(); }
  SInt32 GetCount() const { return SInt32(mCurves.size()); }
  bool HasCurves() const;
  bool HasVisibleSelectedCurves() const;
  bool HasDrawableCurves() const;
  SInt32 CountCurves(UInt32 filter) const;
  // Frame of the nearest key of the curve in the direction (0 forward, 1 backward); range mode 0
  // searches the input clip's frames from its current frame, mode 2 the curve's own keys from
  // the frame given.
  bool FindAdjacentKey(const CurveClass* curve, SInt32 direction, SInt32 rangeMode, SInt32& frame,
                       bool wrap) const;

  // Whether the point (clip pixels) falls on the first point of an open curve that passes the
  // filter plus Visible and ShownAtCurrentFrame, at the zoom of the layer clip's view.
  bool FindCurveAtPoint(const CurveFloatPoint& point, SInt32 frame, UInt32 extraFilter,
                        CurveClass*& curve) const;
  // Selects all points of the key nearest the frame of every curve passing the filter plus Keyed.
  void SelectAllPointsAt(UInt32 filter, SInt32 frame);
  // An arrow key (28 left, 29 right, 30 up, 31 down) with its amount in clip pixels, on the
  // selected points of the curves the drag modes edit at the current frame (SelectedCurveEdits.h);
  // Rotate and Scale turn about the pivot (whole clip pixels). False when no curve qualifies.
  bool NudgeSelected(SInt32 key, float h, float v, NudgeKind kind, Point pivot);

  // Appends the curve (the set takes it), makes it current and broadcasts 'mcCA'.
  virtual void AddCurve(CurveClass* curve);
  virtual void RemoveCurve(CurveClass* curve);
  void SetCurrentCurve(CurveClass* curve);
  void SetCurrentCurveByIndex(SInt32 position);
  SInt32 MoveCurrentToOtherSelected();
  void InsertCurveAt(SInt32 position, CurveClass* curve);
  void MoveCurve(SInt32 from, SInt32 to);
  CurveClass* ReplaceCurveAt(SInt32 index, CurveClass* curve);
  void SetAllVisible(bool visible);
  void SetAllSelected(bool selected);

  // The palette's commands. The caller posts the undo step first; each broadcasts what changed.
  // An empty curve of the new-spline type named "Path-" and the run's next number, coloured for
  // its position, appended as the only selected curve and made current.
  CurveClass* NewCurve();
  // A copy named "Copy of " and the source's name (cut to 255 characters), appended as the only
  // selected curve and made current.
  CurveClass* DuplicateCurve(const CurveClass& source);
  // Deletes the curves passing the filter; false, changing nothing, when none does. When the
  // current curve goes, the first curve left becomes current and selected.
  bool DeleteCurves(UInt32 filter);
  void SetAllLocked(bool locked);
  // A click on the palette row of the curve at the position: alone it selects that curve only and
  // makes it current; with Shift it flips the curve in or out of the selection, the current curve
  // moving to another selected one when it leaves, and an unselected current one giving way.
  void SelectFromRow(SInt32 position, bool shift);

  // The rotospline file the set was last saved to or loaded from; known only after a save.
  bool IsFileKnown() const { return mFileKnown; }
  const std::string& GetFilePath() const { return mFilePath; }
  void SetFile(bool known, const std::string& path) {
    mFileKnown = known;
    mFilePath = path;
  }

  // The content version: grows whenever a curve's change counter or the list changed since the
  // last call.
  UInt32 GetChangeStamp();

  // The matte of the visible, keyed, closed curves at the frame, the last curve first; false
  // (the port untouched) when none qualifies.
  bool RenderMatte(SInt32 frame, const GrPortPtr& port, bool motionBlur, UInt32 extraFilter);
  bool RenderMatte(SInt32 frame, SInt32 pixelFormat, const Rect& bounds, void* base,
                   SInt32 rowBytes, bool motionBlur, UInt32 extraFilter);

 private:
  friend class CurveIterator;

  CurveClass* mCurrent = nullptr;
  ObjectID mLayerID;
  ObjectID mCompositionID;
  RotoLayerResolver* mResolver;
  std::list<CurveClass*> mCurves;
  bool mFileKnown = false;
  std::string mFilePath;
  UInt32 mChangeStamp = 0;
  UInt32 mLastChangeSum = 0;
};

// "Path-" and the run's next number: the name of a new curve, from New or drawn with the tool.
std::string NextNewCurveName();

// The palette's colour for a curve at a 1-based position: 36 colours in turn.
RGBColor GetCurveColor(SInt32 index);

// Walks a set under a filter of CurveFilter bits. The list must not change during the walk.
class CurveIterator {
 public:
  CurveIterator(const MultiCurves* set, UInt32 filter);
  void Reset();
  bool Next(CurveClass*& curve);
  bool IsExcluded(const CurveClass* curve) const;

 private:
  std::list<CurveClass*>::const_iterator mForward;
  std::list<CurveClass*>::const_iterator mBackward;
  const MultiCurves* mSet;
  bool mStarted = false;
  UInt32 mFilter;
  mutable bool mFrameKnown = false;
  mutable SInt32 mCurrentFrame = 0;
};
