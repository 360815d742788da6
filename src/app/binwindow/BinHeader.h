// The strip of column buttons above the bin's table: one sticky bevel button per column, titled
// from the column description; the pressed one is the sort column, and pressing another sorts by
// it. The sort direction has its own button in the window.
#pragma once

#include "platform/classlib/LView.h"

class CB_RowTable;
class CBevelButton;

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

  void DrawSelf() override;
  // 203 from a button switched on: the others go off and the table sorts by its column; 205 from
  // the table: the buttons follow the columns' widths.
  void ListenToMessage(MessageT message, void* ioParam) override;
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;

 private:
  void LayOutButtons();
  CB_RowTable* mTable = nullptr;
  bool mSwitching = false;
};
