// DrawObject: the base of every interactive overlay drawn through a DrawContext (layer outlines,
// handles, motion paths, axes, safe areas, markers, curves). It carries its transform to model
// coordinates, its enabled, visible and selected flags and its colour; owners draw their list
// first to last and hit-test it last to first.
//
// It listens to the subject it shows (ListenToMessage, in the class library's listener form).
#pragma once

#include <vector>

#include "graphics/draw/DrawContext.h"

class DrawObject {
 public:
  DrawObject() = default;
  virtual ~DrawObject() = default;

  virtual void ListenToMessage(SInt32 message, void* param) {}
  virtual void SetSelected(bool selected) { mSelected = selected; }
  virtual void SetTransform(const Matrix3x3& m) { mTransform = m; }
  virtual Matrix3x3 GetTransform() { return mTransform; }
  virtual bool ReturnsTrue() { return true; }
  virtual void CollectSelected(std::vector<DrawObject*>& list);
  virtual void TrackMove(DrawContext& context, FloatPoint from, FloatPoint to, SInt32 extra);
  virtual void FitTransform(DrawContext& context, SInt32 mode, Matrix3x3* out);
  virtual void GetBounds(DrawContext& context, FloatRect* bounds) {}
  virtual OSType GetKind() { return 0x6472774F; }  // 'drwO'
  virtual void Draw(DrawContext& context) {}
  virtual SInt32 HitPart(DrawContext& context, FloatPoint point) {
    return Contains(context, point) ? 10 : 0;
  }
  virtual void UnionBounds(DrawContext& context, bool selectedOnly, FloatRect* rect) {}
  virtual void TrackBy(DrawContext& context, float dx, float dy, float contextDx, float contextDy,
                       SInt32 extra) {}
  virtual void EndTrack(DrawContext& context, FloatPoint point) {}
  virtual bool SelectInRect(DrawContext& context, bool flag, const FloatRect& rect) {
    return false;
  }
  virtual bool Contains(DrawContext& context, FloatPoint point) { return true; }

  // Each brackets one operation between the context's PushTransform and PopTransform.
  void Render(DrawContext& context);  // exceptions are dropped; the transform stack stays balanced
  SInt32 HitTestPart(DrawContext& context, FloatPoint point);
  void UnionBoundsIn(DrawContext& context, bool selectedOnly, FloatRect* rect);
  void EndTrackIn(DrawContext& context, FloatPoint point);
  bool SelectInRectIn(DrawContext& context, bool flag, const FloatRect& rect);
  bool HitTest(DrawContext& context, FloatPoint point);

  bool IsEnabled() const { return mEnabled != 0; }
  void SetEnabled(bool on) { mEnabled = on; }
  bool IsVisible() const { return mVisible != 0; }
  void SetVisible(bool on) { mVisible = on; }
  bool IsSelected() const { return mSelected != 0; }
  const RGBColor& GetColor() const { return mColor; }
  void SetColor(const RGBColor& color) { mColor = color; }

 protected:
  Matrix3x3 mTransform;
  UInt8 mEnabled = 0;
  UInt8 mVisible = 0;
  UInt8 mSelected = 0;
  RGBColor mColor = {24903, 50461, 26214};
};
