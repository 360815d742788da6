// The strip of column buttons above the bin's table: one sticky bevel button per column, titled
// from the column description; the pressed one is the sort column, and pressing another sorts by
// it. The sort direction has its own button in the window.
#pragma once

#include "platform/classlib/LView.h"
#include "ui/buttons/BevelButton.h"

class CB_RowTable;

enum : MessageT { msg_BinResizeColumn = 9943 };

// A column's button. A resizable one shows a grip at its right end (the 5 x 11 pixels from
// right - 8, icon 24006, or 24007 while the button is down), where a click starts resizing its
// column instead of pressing the button.
class CB_HeaderButton : public CBevelButton {
 public:
  CB_HeaderButton(const SPaneInfo& info, bool resizable)
      : CBevelButton(info, 0, 0), mResizable(resizable) {}
  bool IsResizable() const { return mResizable; }
  // At or right of the grip's left edge (a point relative to the frame).
  bool InGrip(Point local) const;
  void ClickSelf(const SMouseDownEvent& event) override;
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  void DrawButton(bool pressed, bool inverted) override;
  // Where the click that started a resize was, in port coordinates.
  SInt16 GetGripClickH() const { return mGripClickH; }

 private:
  static constexpr SInt16 kGripIconID = 24006, kGripDownIconID = 24007;
  bool mResizable;
  CachedColorIcon mGripIcon, mGripDownIcon;
  SInt16 mGripClickH = 0;
  bool mGripPressed = false;
};

class CB_RowTableHeader : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CBth';
  explicit CB_RowTableHeader(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  // Builds one button per column of the table (any buttons made before go), then presses the
  // button of the table's sort key.
  void SetTable(CB_RowTable* table);
  CB_RowTable* GetTable() const { return mTable; }
  // The button of a column (pane id: the column in the low 16 bits, 0xFFFF above), or null.
  CBevelButton* FindColumnButton(SInt32 column);
  // Follows the mouse while the button is held: the boundary after the button's column moves
  // with it, the width held between the column's limits and the header's right end (a mouse
  // beyond a limit and coming back moves the boundary as soon as it turns); the table
  // takes the new width at once and the last column fills the rest. 'asrt' for a button that is
  // not one of the header's or is its last.
  void ResizeColumn(CB_HeaderButton* button);

  void DrawSelf() override;
  // 203 from a button switched on: the others go off and the table sorts by its column; 205 from
  // the table: the buttons follow the columns' widths; 9943 from a button's grip: ResizeColumn.
  void ListenToMessage(MessageT message, void* ioParam) override;
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;

 private:
  void LayOutButtons();
  CB_RowTable* mTable = nullptr;
  bool mSwitching = false;
};
