#include "app/binwindow/BinHeader.h"

#include <algorithm>
#include <memory>

#include "app/binwindow/BinTable.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/IconFamilies.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

namespace {

constexpr MessageT kControlClicked = 203;

struct ColumnLook {
  const char* title;
  SInt16 justification;
  SInt16 margin;
  SInt16 icon;
  bool resizable;
  SInt16 minimum, maximum;
};

constexpr ColumnLook kColumns[kBinColumnCount] = {
    {"", 0, 0, 24010, false, 20, 20},       {"Name", 0, 40, 0, true, 100, 32767},
    {"", 0, 0, 24003, false, 20, 20},       {"", 0, 0, 24002, false, 20, 20},
    {"Size", -1, 10, 0, true, 10, 32767},   {"Frames", -1, 10, 0, true, 10, 32767},
    {"Source", -1, 10, 0, true, 10, 32767}, {"Type", 0, 5, 0, false, 20, 32767},
};

SInt32 ColumnOf(const LPane& button) { return SInt32(UInt32(button.GetPaneID()) & 0xFFFF); }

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
    const ColumnLook& look = kColumns[col - 1];
    auto* button = new CB_HeaderButton(info, look.resizable);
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

void CB_RowTableHeader::ResizeColumn(CB_HeaderButton* button) {
  const std::vector<LPane*>& buttons = GetSubPanes();
  const auto at = std::find(buttons.begin(), buttons.end(), static_cast<LPane*>(button));
  if (at == buttons.end() || at + 1 == buttons.end() || mTable == nullptr)
    ThrowLException(kAssertFailedError, "bin header: no column of its own to resize");
  const SInt32 column = ColumnOf(*button);
  const ColumnLook& look = kColumns[std::clamp<SInt32>(column, 1, kBinColumnCount) - 1];
  const Rect frame = GetFrameRect(), buttonFrame = button->GetFrameRect();
  const SInt32 start = mTable->GetColWidth(column);
  const SInt32 maximum = std::min<SInt32>(look.maximum, frame.right - buttonFrame.left);
  MouseSource& mouse = GetMouseSource();
  LWindow* window = GetWindow();
  const SInt32 upper = std::max<SInt32>(maximum, look.minimum);
  // The reference follows the mouse after every change, a change held at a limit too: coming
  // back from beyond a limit moves the edge at once.
  SInt32 reference = button->GetGripClickH();
  SInt32 width = start;
  while (mouse.StillDown()) {
    const SInt32 h = mouse.GetMouse(window).h;
    const SInt32 change = std::clamp<SInt32>(h - reference, look.minimum - width, upper - width);
    if (change != 0) {
      width += change;
      reference = h;
      mTable->SetColWidth(column, SInt16(width));
      mTable->AdjustStretchColumn(0);  // the header follows through 205
      mTable->Refresh();
      if (window != nullptr) window->UpdatePort(nullptr);
    }
    mouse.Pause();
  }
}

void CB_RowTableHeader::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_BinResizeColumn) {
    if (ioParam != nullptr) ResizeColumn(static_cast<CB_HeaderButton*>(ioParam));
  } else if (message == kControlClicked && !mSwitching) {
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

// ---- column buttons

bool CB_HeaderButton::InGrip(Point local) const { return mResizable && local.h >= GetWidth() - 8; }

void CB_HeaderButton::ClickSelf(const SMouseDownEvent& event) {
  if (!InGrip(event.whereLocal)) {
    CBevelButton::ClickSelf(event);
    return;
  }
  mGripPressed = true;
  mGripClickH = event.whereWindow.h;
  Refresh();
  BroadcastMessage(msg_BinResizeColumn, this);
  mGripPressed = false;
  Refresh();
}

void CB_HeaderButton::AdjustMouse(Point portPoint, const EventRecord& event) {
  Point local = portPoint;
  PortToLocalPoint(local);
  if (InGrip(local))
    SetUICursor(kCursorRubBoth);
  else
    CBevelButton::AdjustMouse(portPoint, event);
}

void CB_HeaderButton::DrawButton(bool pressed, bool inverted) {
  const Rect frame = GetFrameRect();
  // One offscreen for the face and the grip, so that the grip reaches the window with it.
  StDrawOffscreen offscreen(frame);
  CBevelButton::DrawButton(pressed, inverted);
  if (!mResizable) return;
  const Rect grip{SInt16(frame.top + 2), SInt16(frame.right - 8), SInt16(frame.top + 13),
                  SInt16(frame.right - 3)};
  // Down with the button's face, so that the grooves read as part of it, and while dragged.
  const bool down = pressed || mGripPressed;
  CIconHandle icon = down ? mGripDownIcon.Get(kGripDownIconID) : mGripIcon.Get(kGripIconID);
  if (icon != nullptr && *icon != nullptr) PlotColorIcon(grip, kAlignNone, 0, icon);
}
