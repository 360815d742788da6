#include "app/binwindow/BinWindow.h"

#include <algorithm>

#include "app/binwindow/BinClipItem.h"
#include "app/binwindow/BinHeader.h"
#include "app/binwindow/BinTable.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "ui/buttons/BevelButton.h"

namespace {

constexpr SInt16 kInfoHeight = 86;
constexpr SInt16 kHeaderTop = 84;
constexpr SInt16 kHeaderHeight = 17;
constexpr SInt16 kSortButtonWidth = 16;
constexpr SInt16 kTableTop = 101;
constexpr SInt16 kSortSmallToBig = 24004, kSortBigToSmall = 24005;

CommandT gCloseCommand = 0;

void PlacePane(LPane* pane, SInt32 left, SInt32 top, SInt32 width, SInt32 height) {
  if (pane == nullptr) return;
  const Rect frame = pane->GetFrameRect();
  pane->MoveBy(left - frame.left, top - frame.top);
  pane->ResizeFrameTo(SInt16(std::max<SInt32>(width, 0)), SInt16(std::max<SInt32>(height, 0)));
}

void ToPString(const char* text, Str255 out) {
  const size_t n = std::min<size_t>(std::char_traits<char>::length(text), 255);
  out[0] = UInt8(n);
  std::copy(text, text + n, out + 1);
}

template <class T>
T* FindPaneOf(LView& view, PaneIDT id) {
  T* pane = dynamic_cast<T*>(view.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(kGenericError, "bin window: pane {} is missing", id);
  return pane;
}

template <class T>
LPane* MakeView(const SViewRecord& r, const SViewContext& c) {
  return new T(r.PaneInfo(c.superView));
}

LPane* MakeTable(const SViewRecord& r, const SViewContext& c) {
  return new CB_RowTable(r.PaneInfo(c.superView), c.superCommander);
}

LPane* MakeWindow(const SViewRecord& r, const SViewContext& c) {
  if (c.superView != nullptr) ThrowLException(kViewFormatError);
  return new CB_Window(URegistrar::WindowInfoOf(r), c.superCommander);
}

}  // namespace

// ---- info pane

void CB_InfoView::ShowRow(CB_RowItem* row) {
  if (row == nullptr) ThrowLException(kNilPointerError);
  if (row == mRow) return;
  mRow = row;
  Refresh();
}

void CB_InfoView::Clear() {
  mRow = nullptr;
  Refresh();
}

void CB_InfoView::DrawSelf() {
  Rect r = GetFrameRect();
  StDrawOffscreen offscreen(r);
  StColorPenState saved;
  PenNormal();
  ForeColor(blackColor);
  MacFrameRect(&r);
  MacInsetRect(&r, 1, 1);
  const RGBColor face{0xDDDD, 0xDDDD, 0xDDDD}, shade{0xAAAA, 0xAAAA, 0xAAAA};
  RGBBackColor(&face);
  EraseRect(&r);
  ForeColor(whiteColor);
  MoveTo(r.left, SInt16(r.bottom - 2));
  MacLineTo(r.left, r.top);
  MacLineTo(SInt16(r.right - 2), r.top);
  RGBForeColor(&shade);
  MoveTo(SInt16(r.right - 1), SInt16(r.top + 1));
  MacLineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
  MacLineTo(SInt16(r.left + 1), SInt16(r.bottom - 1));
  // The thumbnail's well: white until a preview is drawn there.
  const Rect frame = GetFrameRect();
  Rect well{SInt16(frame.top + 8), SInt16(frame.left + 8), SInt16(frame.top + 68),
            SInt16(frame.left + 88)};
  ForeColor(blackColor);
  Rect outline = well;
  MacInsetRect(&outline, -1, -1);
  MacFrameRect(&outline);
  BackColor(whiteColor);
  EraseRect(&well);
  if (mRow == nullptr) return;
  Str255 lines[5];
  ToPString(mRow->GetName(), lines[0]);
  mRow->GetSizeText(lines[1]);
  mRow->GetRateText(lines[2]);
  mRow->GetDepthText(lines[3]);
  mRow->GetCompressorText(lines[4]);
  RGBBackColor(&face);
  TextFont(3);
  TextSize(9);
  for (int i = 0; i < 5; ++i) {
    TextFace(i == 0 ? bold : 0);
    const Rect box{SInt16(frame.top + 8 + 13 * i), SInt16(frame.left + 99),
                   SInt16(frame.top + 22 + 13 * i), SInt16(frame.right - 6)};
    if (box.right > box.left) DrawTextInBox(lines[i], box, 0);
  }
}

// ---- root view

void CB_RootView::FinishCreateSelf() {
  mTable = FindPaneOf<CB_RowTable>(*this, kBinTablePane);
  mInfo = FindPaneOf<CB_InfoView>(*this, kBinInfoPane);
  mHeader = FindPaneOf<CB_RowTableHeader>(*this, kBinHeaderPane);
  mSortButton = FindPaneOf<CBevelButton>(*this, kBinSortDirectionPane);
  mSortButton->SetBehavior(std::make_unique<CPushBehavior>());
  mSortButton->SetIcon(kSortSmallToBig);
  mSortButton->SetDrawOutline(true);
  mTable->AddListener(this);
  mSortButton->AddListener(this);
  mHeader->SetTable(mTable);
  mTable->AddListener(mHeader);
  LayOutPanes();
}

void CB_RootView::SetBin(ProjectDoc* doc) {
  mDoc = doc;
  mTable->SetProjectDoc(doc);
  if (doc == nullptr) return;
  doc->GetProject()->AddListener(this);
  std::vector<ClipBinItem*> clips;
  doc->GetProject()->GetRootBin().CollectClipItems(clips);
  for (ClipBinItem* item : clips) mTable->AddClipRow(item->GetClipRef());
}

void CB_RootView::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_BinSortDirection:
      mTable->ToggleSortDirection();
      mSortButton->SetIcon(mTable->IsSortDescending() ? kSortBigToSmall : kSortSmallToBig);
      mSortButton->Refresh();
      return;
    case msg_ClipRemoved:
      if (ioParam != nullptr) mTable->RemoveClipRow(*static_cast<Clip*>(ioParam));
      return;
    case msg_ClipAdded:
      if (ioParam != nullptr) mTable->AddClipRow(*static_cast<ClipRef*>(ioParam));
      return;
    case msg_OpenClipRow:
      if (ioParam != nullptr && mDoc != nullptr)
        mDoc->GetProject()->GetRootBin().OpenClip(*static_cast<ClipRef*>(ioParam), false);
      return;
    case msg_BinRowSelected:
      if (ioParam != nullptr) mInfo->ShowRow(static_cast<CB_RowItem*>(ioParam));
      return;
    case msg_BinRowUnselected:
      mInfo->Clear();
      return;
    case msg_BinRowDeleting:
      if (ioParam != nullptr && static_cast<CRowItem*>(ioParam)->IsSelected()) mInfo->Clear();
      return;
    default:
      return;
  }
}

void CB_RootView::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  LView::ResizeFrameBy(dWidth, dHeight);
  LayOutPanes();
}

void CB_RootView::LayOutPanes() {
  if (mTable == nullptr) return;
  const Rect frame = GetFrameRect();
  const SInt32 width = GetWidth(), height = GetHeight();
  PlacePane(mInfo, frame.left - 1, frame.top - 1, width + 2, kInfoHeight);
  PlacePane(mHeader, frame.left - 1, frame.top + kHeaderTop, width + 1 - kSortButtonWidth,
            kHeaderHeight);
  PlacePane(mSortButton, frame.left + width - kSortButtonWidth, frame.top + kHeaderTop,
            kSortButtonWidth, kHeaderHeight);
  PlacePane(mTable, frame.left, frame.top + kTableTop, width, height - kTableTop);
  Refresh();
}

// ---- window

void SetBinWindowCloseCommand(CommandT command) { gCloseCommand = command; }

CB_RootView* CB_Window::GetRootView() const {
  for (LPane* pane : GetSubPanes())
    if (auto* root = dynamic_cast<CB_RootView*>(pane)) return root;
  return nullptr;
}

void CB_Window::FinishCreateSelf() {
  if (CB_RootView* root = GetRootView()) {
    PlacePane(root, 0, 0, GetWidth(), GetHeight());
    SetLatentSub(root->GetTable());
  }
}

void CB_Window::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  LWindow::ResizeFrameBy(dWidth, dHeight);
  if (CB_RootView* root = GetRootView()) PlacePane(root, 0, 0, GetWidth(), GetHeight());
}

void CB_Window::DoClose() {
  if (gCloseCommand != 0 && GetSuperCommander() != nullptr) {
    GetSuperCommander()->ProcessCommand(gCloseCommand, nullptr);
    return;
  }
  LWindow::DoClose();
}

CB_Window* MakeBinWindow(ProjectDoc* doc) {
  auto* window = dynamic_cast<CB_Window*>(UReanimator::ReadWindow(kBinWindowID, doc));
  ThrowIfNil(window);
  if (CB_RootView* root = window->GetRootView()) root->SetBin(doc);
  return window;
}

void RegisterBinWindowClasses() {
  URegistrar::RegisterPaneClass(CB_Window::class_ID, MakeWindow);
  URegistrar::RegisterPaneClass(CB_RootView::class_ID, MakeView<CB_RootView>);
  URegistrar::RegisterPaneClass(CB_InfoView::class_ID, MakeView<CB_InfoView>);
  URegistrar::RegisterPaneClass(CB_RowTableHeader::class_ID, MakeView<CB_RowTableHeader>);
  URegistrar::RegisterPaneClass(CB_RowTable::class_ID, MakeTable);
}
