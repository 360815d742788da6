// The Lookup Table dialog (view 21012) around its table view (class 'LUTv'): the channel popup,
// the view drawn on with the mouse (pencil mode) or the control points of a curve placed and
// dragged on it (curve mode, which fills the master table), Reset, Load... and Save... of
// arbitrary maps ('8BLT' files) or curves ('8BSC'), the canvas previewing every change on a copy
// of its current frame.
#pragma once

#include "app/filmimage/FilmImageContext.h"
#include "imageops/adjust/LookupTables.h"
#include "imageops/adjust/Spline.h"
#include "platform/classlib/LView.h"

class FilmClass;
class FilmCanvas;

// 256 x 256: input from left to right, output from the bottom up. Owns nothing; the dialog sets
// the tables and what follows an edit.
class LUTView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'LUTv';
  explicit LUTView(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }

  void SetTables(imageops::LookupTables* tables) { mTables = tables; }
  void SetChannel(int channel);
  int GetChannel() const { return mChannel; }
  // Curve mode while a curve is set (not owned); null: pencil mode.
  void SetCurve(Spline* curve);
  Spline* GetCurve() const { return mCurve; }
  // Called when a click's drawing ends.
  void SetEditedAction(void (*edited)(void*), void* context) {
    mEdited = edited;
    mContext = context;
  }

  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;

 private:
  void ClickCurve(const SMouseDownEvent& event);

  imageops::LookupTables* mTables = nullptr;
  int mChannel = imageops::kLookupRGB;
  Spline* mCurve = nullptr;
  void (*mEdited)(void*) = nullptr;
  void* mContext = nullptr;
};

void RegisterLookupTableViewClass();

// True on OK. Either way the view's master, red, green and blue tables become the program's
// lookup-table store; the caller applies the store only after OK. The canvas shows its frame again
// when the dialog ends, however it ends. LException -1 for a pane missing from the view. film is
// the frame-range driver's view of the same canvas.
bool RunLookupTableDialog(FilmClass& canvas, FilmCanvas& film, const FilmImageContext& context);
