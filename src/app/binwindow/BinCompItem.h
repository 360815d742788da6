// A composition's row in the bin window: its name, frame count and kind ("Composition"), and
// the info pane's size, rate and depth lines. A double click opens the composition's window, or
// brings it forward. The row forgets its composition when the project announces its removal,
// before the row itself goes.
#pragma once

#include "app/binwindow/BinClipItem.h"

class CorvaxCompGraph;

enum : MessageT { msg_OpenCompRow = 9922 };

class CB_CompItem : public CB_SelectableRow {
 public:
  static constexpr OSType kKind = 'CBki';
  // Listens to the composition and to the current project.
  explicit CB_CompItem(CorvaxCompGraph& composition);
  ~CB_CompItem() override;
  OSType GetKind() const override { return kKind; }
  CorvaxCompGraph* GetComposition() const { return mComposition; }

  const char* GetName() const override;
  SInt32 GetFrameCount() const override;
  const char* GetTypeName() const override { return "Composition"; }
  SInt16 TypeIcon() const override { return 24009; }  // "Comp Icon"
  void GetSizeText(Str255 text) const override;
  void GetRateText(Str255 text) const override;
  void GetDepthText(Str255 text) const override;
  // The composition's frame as the engine renders it, fitted into the port on black; false when
  // the render was interrupted or gave nothing.
  bool DrawPreview(SInt32 frame, const GrPortPtr& port) override;
  // The composition's frames 1 to its duration; -1 when it has none.
  SInt32 GetFirstFrame() const override;
  SInt32 GetLastFrame() const override;

  // The project's removal of this composition, and a change of the composition's settings.
  void ListenToMessage(MessageT message, void* ioParam) override;
  // The table broadcasts msg_OpenCompRow with the composition.
  void DoubleClick(const STableCell& cell, const SMouseDownEvent& event) override;
  // Composition rows are not dragged.
  void StartDrag(const STableCell&, const SMouseDownEvent&) override {}
  // Framed while a clip row's drag is over it.
  void DrawCell(const STableCell& cell, const Rect& rect) override;

 private:
  CorvaxCompGraph* mComposition;
};
