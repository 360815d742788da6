#include "app/binwindow/BinHeader.h"

#include <algorithm>
#include <memory>

#include "app/binwindow/BinTable.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "ui/buttons/BevelButton.h"

namespace {

constexpr MessageT kControlClicked = 203;

struct ColumnLook {
  const char* title;
  SInt16 justification;
  SInt16 margin;
  SInt16 icon;
};

constexpr ColumnLook kColumns[kBinColumnCount] = {
    {"", 0, 0, 24010},   {"Name", 0, 40, 0},    {"", 0, 0, 24003},     {"", 0, 0, 24002},
    {"Size", -1, 10, 0}, {"Frames", -1, 10, 0}, {"Source", -1, 10, 0}, {"Type", 0, 5, 0},
};

PaneIDT ButtonID(SInt32 column) { return PaneIDT(0xFFFF0000u | UInt32(column & 0xFFFF)); }

}  // namespace

void CB_RowTableHeader::SetTable(CB_RowTable* table) {
  mTable = table;
  while (!GetSubPanes().empty()) delete GetSubPanes().back();
  if (table == nullptr) return;
  const SInt32 columns = std::min<SInt32>(table->CountCols(), kBinColumnCount);
  for (SInt32 col = 1; col <= columns; ++col) {
    SPaneInfo info;
    info.paneID = ButtonID(col);
    info.width = 10;
    info.height = SInt16(std::max(0, GetHeight() - 2));
    info.superView = this;
    auto* button = new CBevelButton(info, 0, 0);
    const ColumnLook& look = kColumns[col - 1];
    Str255 title;
    title[0] = UInt8(std::char_traits<char>::length(look.title));
    std::copy(look.title, look.title + title[0], title + 1);
    button->SetTitle(title);
    button->SetTitleJustification(look.justification);
    button->SetTitleMargin(look.margin);
    button->SetIcon(look.icon);
    button->SetDrawOutline(false);
    button->SetBehavior(std::make_unique<CStickyBehavior>());
    button->AddListener(this);
  }
  LayOutButtons();
  if (CBevelButton* sorted = FindColumnButton(table->GetSortKey())) sorted->SetValue(1);
}

CBevelButton* CB_RowTableHeader::FindColumnButton(SInt32 column) {
  for (LPane* pane : GetSubPanes())
    if (pane->GetPaneID() == ButtonID(column)) return dynamic_cast<CBevelButton*>(pane);
  return nullptr;
}

void CB_RowTableHeader::LayOutButtons() {
  if (mTable == nullptr) return;
  const Rect frame = GetFrameRect();
  SInt32 left = frame.left + 1;
  const SInt32 columns = SInt32(GetSubPanes().size());
  for (SInt32 col = 1; col <= columns; ++col) {
    LPane* button = FindColumnButton(col);
    if (button == nullptr) continue;
    SInt32 width = mTable->GetColWidth(col) - (col == 1 ? 2 : 1);
    // The last one fills the header, which ends where the sort-direction button begins.
    if (col == columns) width = frame.right - 1 - left;
    const Rect at = button->GetFrameRect();
    button->MoveBy(left - at.left, frame.top + 1 - at.top);
    button->ResizeFrameTo(SInt16(std::max<SInt32>(width, 0)), SInt16(std::max(0, GetHeight() - 2)));
    left += width + 1;
  }
  Refresh();
}

void CB_RowTableHeader::DrawSelf() {
  Rect r = GetFrameRect();
  StColorPenState saved;
  PenNormal();
  ForeColor(blackColor);
  MacFrameRect(&r);
  MacInsetRect(&r, 1, 1);
  const RGBColor grey{0x6666, 0x6666, 0x6666};
  RGBBackColor(&grey);
  EraseRect(&r);
}

void CB_RowTableHeader::ListenToMessage(MessageT message, void* ioParam) {
  if (message == kControlClicked && !mSwitching) {
    auto* pressed = static_cast<CBevelButton*>(ioParam);
    mSwitching = true;
    for (LPane* pane : GetSubPanes())
      if (pane != pressed && pane->GetValue() != 0) pane->SetValue(0);
    mSwitching = false;
    if (mTable != nullptr && pressed != nullptr)
      mTable->SetSortKey(SInt32(UInt32(pressed->GetPaneID()) & 0xFFFF));
  } else if (message == msg_BinColumnsChanged) {
    LayOutButtons();
  }
}

void CB_RowTableHeader::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  LView::ResizeFrameBy(dWidth, dHeight);
  LayOutButtons();
}
