/*
 * Builds the bin window and keeps its three parts in step: the row table, the column header and
 * the info pane about the selected row. CB_RootView is the hub: project messages make it add and
 * remove table rows, and table messages make it open a clip or composition or hand the selected
 * row to CB_InfoView. The classes must be registered before MakeBinWindow reads the window, each
 * view then finds its panes in FinishCreateSelf, and SetBin fills the table last. Pane positions
 * are worked out from the view's size at each resize. CB_InfoView holds a bare pointer to its row,
 * so it has to be cleared before that row is deleted.
 */
#include "app/binwindow/BinWindow.h"

#include <algorithm>
#include <string>

#include "app/binwindow/BinClipItem.h"
#include "app/binwindow/BinCompItem.h"
#include "app/binwindow/BinHeader.h"
#include "app/binwindow/BinTable.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/project/ProjectWindowState.h"
#include "clip/Clip.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "ui/buttons/BevelButton.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/text/RubText.h"

namespace {

// The info pane starts one pixel above the view, so its height of 86 ends it at 85. The header
// starts at 84 and shares that one row of pixels with it, and 84 + 17 gives the table's top, 101.
// A change to one of these has to be carried through to the others.
constexpr SInt16 kInfoHeight = 86;
constexpr SInt16 kHeaderTop = 84;
constexpr SInt16 kHeaderHeight = 17;
constexpr SInt16 kSortButtonWidth = 16;
constexpr SInt16 kTableTop = 101;
constexpr SInt16 kSortSmallToBig = 24004, kSortBigToSmall = 24005;

// MoveBy takes a distance, so the target is turned into one from the present frame. Negative sizes
// become 0: in a view 60 high the table would get 60 - 101 = -41 and is made 0 high instead.
void PlacePane(LPane* pane, SInt32 left, SInt32 top, SInt32 width, SInt32 height) {
  if (pane == nullptr) return;
  const Rect frame = pane->GetFrameRect();
  pane->MoveBy(left - frame.left, top - frame.top);
  pane->ResizeFrameTo(SInt16(std::max<SInt32>(width, 0)), SInt16(std::max<SInt32>(height, 0)));
}

// Text is cut at 255 bytes, the most that the length byte in front can count.
void ToPString(const char* text, Str255 out) {
  const size_t n = std::min<size_t>(std::char_traits<char>::length(text), 255);
  out[0] = UInt8(n);
  std::copy(text, text + n, out + 1);
}

// The cast makes a pane of the wrong class fail like a missing one, so callers use the result
// without a null check.
template <class T>
T* FindPaneOf(LView& view, PaneIDT id) {
  T* pane = dynamic_cast<T*>(view.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(kGenericError, "bin window: pane {} is missing", id);
  return pane;
}

// Serves the classes whose constructor takes the pane info alone. The caption also needs its text,
// the table its commander and the window its window info, hence the separate makers below.
template <class T>
LPane* MakeView(const SViewRecord& r, const SViewContext& c) {
  return new T(r.PaneInfo(c.superView));
}

LPane* MakeCaption(const SViewRecord& r, const SViewContext& c) {
  return new CB_FrameCaption(r.PaneInfo(c.superView), r.text);
}

LPane* MakeTable(const SViewRecord& r, const SViewContext& c) {
  return new CB_RowTable(r.PaneInfo(c.superView), c.superCommander);
}

LPane* MakeWindow(const SViewRecord& r, const SViewContext& c) {
  // A window stands at the top of a view hierarchy, so a record that places it inside another view
  // is refused.
  if (c.superView != nullptr) ThrowLException(kViewFormatError);
  return new CB_Window(URegistrar::WindowInfoOf(r), c.superCommander);
}

}  // namespace

// ---- info pane

namespace {

const RGBColor kPaneGrey{0xDDDD, 0xDDDD, 0xDDDD}, kShade{0xAAAA, 0xAAAA, 0xAAAA},
    kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// Works on a copy, so a stored rectangle such as mThumbRect stays as it is.
Rect Offset(Rect r, SInt16 h, SInt16 v) {
  MacOffsetRect(&r, h, v);
  return r;
}

}  // namespace

CB_FrameCaption::CB_FrameCaption(const SPaneInfo& info, ConstStr255Param text)
    : LCaption(info, text, SelfDrawn{}) {
  Str255 t;
  GetDescriptor(t);
  SInt32 n = 0;
  // Takes the leading digits of the caption's text as its first value: "12 a" gives 12, and text
  // that starts with anything else, a minus sign included, gives 0. Stopping once n reaches
  // 100000000 keeps the result at 999999999 or less, which fits an SInt32.
  for (int i = 1; i <= t[0] && t[i] >= '0' && t[i] <= '9' && n < 100000000; ++i)
    n = n * 10 + (t[i] - '0');
  mNumber = n;
}

// Number and text are set together, because GetValue returns mNumber and does not read the text
// back.
void CB_FrameCaption::SetValue(SInt32 value) {
  mNumber = value;
  Str255 text;
  ToPString(std::to_string(value).c_str(), text);
  SetDescriptor(text);
  Refresh();
}

// Only the text goes: GetValue still returns the last number, which is why CB_InfoView checks for
// a row before it uses the value.
void CB_FrameCaption::Clear() {
  const Str255 empty = {0};
  SetDescriptor(empty);
  Refresh();
}

void CB_FrameCaption::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  // Erased in the pane's grey first: the number changes while "Frame:" is dragged.
  RGBBackColor(&kPaneGrey);
  EraseRect(&frame);
  ForeColor(blackColor);
  TextFont(3);
  TextSize(9);
  TextFace(0);
  Str255 text;
  GetDescriptor(text);
  DrawTextInBox(text, frame, -1);
}

void CB_InfoView::FinishCreateSelf() {
  LPane* well = FindPaneByID(kInfoThumbnailPane);
  if (well == nullptr) ThrowLException(kAssertFailedError, "bin info pane: no thumbnail place");
  const Rect frame = GetFrameRect();
  // Kept relative to this view's corner, so it stays right when the view moves; drawing and
  // invalidating add the frame's position back. The placeholder pane is hidden because DrawSelf
  // paints the well itself.
  mThumbRect = Offset(well->GetFrameRect(), SInt16(-frame.left), SInt16(-frame.top));
  well->Hide();
  mFrameLabel = FindPaneOf<RubText>(*this, kInfoFrameLabelPane);
  mFrameNumber = FindPaneOf<CB_FrameCaption>(*this, kInfoFrameNumberPane);
  mFrameLabel->SetBackColor(kPaneGrey);
  for (PaneIDT id : {kInfoPreviousPane, kInfoNextPane}) {
    // Icons alone on the pane's grey: the arrows are as small as the buttons.
    auto* arrow = FindPaneOf<CColorIconButton>(*this, id);
    arrow->SetBackColor(kPaneGrey);
    arrow->SetUsePushedColor(false);
    arrow->SetDrawBevel(false);
    (id == kInfoPreviousPane ? mPrevious : mNext) = arrow;
  }
  // ListenToMessage reads a dragged frame number from this linked caption, not from the label.
  mFrameLabel->SetLinkedPane(mFrameNumber);
  mFrameLabel->SetReleaseMessage(msg_InfoFrameDragged);
  mFrameLabel->SetShowTrack(true);
  mFrameLabel->AddListener(this);
  mPrevious->AddListener(this);
  mNext->AddListener(this);
  // The port has exactly the well's size, so DrawSelf copies it without scaling.
  GraphicPort::NewOffscreen(mThumbnail,
                            Rect{0, 0, SInt16(mThumbRect.bottom - mThumbRect.top),
                                 SInt16(mThumbRect.right - mThumbRect.left)},
                            kPixelFormatBGRA, 0, 0);
  // Has to follow the searches above: Clear tests mFrameLabel alone and then uses the number and
  // both arrows too.
  Clear();
}

// The flag is dropped before the visibility test, so a hidden pane renders its thumbnail anew when
// it is next drawn.
void CB_InfoView::InvalidateThumbnail() {
  mThumbValid = false;
  if (!IsVisible()) return;
  const Rect frame = GetFrameRect();
  if (LWindow* window = GetWindow())
    window->InvalidatePortRect(Offset(mThumbRect, frame.left, frame.top));
}

void CB_InfoView::ShowRow(CB_RowItem* row) {
  if (row == nullptr) ThrowLException(kNilPointerError);
  if (row == mRow) return;
  // Ends the listening to the previous row's clip, whose changes would otherwise still invalidate
  // the new row's thumbnail. mFrame survives it and is fitted to the new row below.
  Clear();
  mRow = row;
  // Only a clip row whose clip can be had is watched; for other rows mWatched stays null.
  if (auto* clipRow = dynamic_cast<CB_ClipItem*>(row)) {
    if (Clip* clip = clipRow->GetClipRef().GetClipOrNull()) {
      clip->AddListener(this);
      mWatched = clip;
    }
  }
  // A clip without frames has no first or last frame to ask for.
  const bool frames = row->GetKind() != CB_ClipItem::kKind || row->GetFrameCount() > 0;
  const SInt32 first = frames ? row->GetFirstFrame() : -1;
  const SInt32 last = frames ? row->GetLastFrame() : -1;
  // Frame 40 shown for a row with frames 0 to 24 becomes 24. With both limits at -1 the frame
  // becomes -1 and the stepper stays disabled, and the next row that has frames then starts at its
  // first one.
  mFrame = std::max(std::min(mFrame, last), first);
  if (first >= 0 && last >= 0 && mFrameLabel != nullptr) {
    mFrameLabel->SetLimits(first, last);
    mFrameLabel->SetValue(mFrame);
    mFrameNumber->SetValue(mFrame);
    mFrameLabel->Enable();
    mPrevious->Enable();
    mNext->Enable();
  }
  Refresh();
  InvalidateThumbnail();
}

void CB_InfoView::StopWatching() {
  if (mWatched != nullptr) mWatched->RemoveListener(this);
  mWatched = nullptr;
}

// Leaves mFrame alone, so that the next row can open at the same frame number. Calling it with no
// row shown is fine, as ShowRow and FinishCreateSelf do.
void CB_InfoView::Clear() {
  StopWatching();
  mRow = nullptr;
  if (mFrameLabel != nullptr) {
    mFrameNumber->Clear();
    mFrameLabel->Disable();
    mPrevious->Disable();
    mNext->Disable();
  }
  Refresh();
  InvalidateThumbnail();
}

void CB_InfoView::SetFrame(SInt32 frame) {
  if (frame == mFrame) return;
  mFrame = frame;
  mFrameNumber->SetValue(frame);
  InvalidateThumbnail();
}

void CB_InfoView::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_BroadcasterDied) {
    // The dying clip is only compared, not used, and needs no RemoveListener. The cast matters
    // because the message carries the address of the LBroadcaster part, which can differ from that
    // of the Clip.
    if (ioParam == static_cast<LBroadcaster*>(mWatched)) mWatched = nullptr;
    return;
  }
  if (message == msg_ClipFramesChanged) {
    const auto* area = static_cast<const ClipChangedArea*>(ioParam);
    // Without an area the whole clip may have changed.
    if (mRow != nullptr &&
        (area == nullptr || (mFrame >= area->firstFrame && mFrame <= area->lastFrame)))
      InvalidateThumbnail();
    return;
  }
  if (mRow == nullptr || mFrameLabel == nullptr) return;
  // After a drag the caption already holds the new number while mFrame still has the old one, and
  // SetFrame finds the change by comparing the two. The arrows stop at the label's limits: at
  // frame 24 of 0 to 24, "next" does nothing.
  const SInt32 shown = mFrameNumber->GetValue();
  switch (message) {
    case msg_InfoFrameDragged:
      SetFrame(shown);
      return;
    case msg_InfoPreviousFrame:
      if (shown > mFrameLabel->GetMin()) SetFrame(shown - 1);
      return;
    case msg_InfoNextFrame:
      if (shown < mFrameLabel->GetMax()) SetFrame(shown + 1);
      return;
    default:
      return;
  }
}

void CB_InfoView::DrawSelf() {
  Rect r = GetFrameRect();
  const Rect frame = r;
  StDrawOffscreen offscreen(r);
  StColorPenState saved;
  PenNormal();
  // A raised panel.
  ForeColor(blackColor);
  MacFrameRect(&r);
  MacInsetRect(&r, 1, 1);
  RGBBackColor(&kPaneGrey);
  EraseRect(&r);
  DrawBevelEdges(r, kWhite, kShade);
  // The thumbnail's well, sunken.
  const Rect thumb = Offset(mThumbRect, frame.left, frame.top);
  // Both rings lie outside the thumbnail, the black line one pixel out and the bevel two, so the
  // picture copied in later covers neither.
  Rect outline = thumb;
  MacInsetRect(&outline, -1, -1);
  ForeColor(blackColor);
  MacFrameRect(&outline);
  MacInsetRect(&outline, -1, -1);
  DrawBevelEdges(outline, kShade, kWhite);
  if (mRow == nullptr || mThumbnail.Get() == nullptr) {
    RGBBackColor(&kWhite);
    EraseRect(&thumb);
  } else {
    if (!mThumbValid) {
      mThumbValid = true;  // a frame that cannot be read is not asked for again on every update
      bool drew = false;
      // A std::exception counts as "nothing drawn" and ends in the white well below instead of
      // breaking off the window's update.
      try {
        drew = mRow->DrawPreview(mFrame, mThumbnail);
      } catch (const std::exception&) {
      }
      // A row without a preview shows an empty well, not the last row's picture.
      if (!drew) {
        mThumbnail->RGBBackColor(kWhite);
        mThumbnail->EraseRect(mThumbnail->Bounds());
      }
    }
    CopyToCurrentPort(mThumbnail, mThumbnail->Bounds(), thumb);
  }
  if (mRow == nullptr) return;
  Str255 lines[5];
  ToPString(mRow->GetName(), lines[0]);
  mRow->GetSizeText(lines[1]);
  mRow->GetRateText(lines[2]);
  mRow->GetDepthText(lines[3]);
  mRow->GetCompressorText(lines[4]);
  RGBBackColor(&kPaneGrey);
  ForeColor(blackColor);
  TextFont(3);
  TextSize(9);
  // The boxes are 14 high and 13 apart: the bold name runs from 8 to 22 and the last line from 60
  // to 74. A pane 105 pixels wide or less leaves no room between the margins of 99 and 6, and its
  // text is skipped.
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
  // The table has two listeners, this view and the header, and each picks out the messages that
  // concern it.
  mTable->AddListener(this);
  mSortButton->AddListener(this);
  mHeader->SetTable(mTable);
  mTable->AddListener(mHeader);
  LayOutPanes();
}

// A null document detaches the table and stops there. Otherwise the project is listened to for
// later changes, and what it already holds is listed here, clips before compositions.
void CB_RootView::SetBin(ProjectDoc* doc) {
  mDoc = doc;
  mTable->SetProjectDoc(doc);
  if (doc == nullptr) return;
  doc->GetProject()->AddListener(this);
  std::vector<ClipBinItem*> clips;
  doc->GetProject()->GetRootBin().CollectClipItems(clips);
  for (ClipBinItem* item : clips) mTable->AddClipRow(item->GetClipRef());
  std::vector<CompBinItem*> compositions;
  doc->GetProject()->GetRootBin().CollectCompItems(compositions);
  // A bin item that has no composition gets no row.
  for (CompBinItem* item : compositions)
    if (item->GetComposition() != nullptr) mTable->AddCompRow(*item->GetComposition());
}

// What ioParam points to depends on the message, and the casts check nothing: an added clip comes
// as a ClipRef, a removed one as the Clip itself. A sender has to keep to these types.
void CB_RootView::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_BinSortDirection:
      mTable->ToggleSortDirection();
      // The icon is taken from the table's state after the switch, so button and table cannot
      // drift apart.
      mSortButton->SetIcon(mTable->IsSortDescending() ? kSortBigToSmall : kSortSmallToBig);
      mSortButton->Refresh();
      return;
    case msg_ClipRemoved:
      if (ioParam != nullptr) mTable->RemoveClipRow(*static_cast<Clip*>(ioParam));
      return;
    case msg_ClipAdded:
      if (ioParam != nullptr) mTable->AddClipRow(*static_cast<ClipRef*>(ioParam));
      return;
    case msg_CompositionAdded:
      if (ioParam != nullptr) mTable->AddCompRow(*static_cast<CorvaxCompGraph*>(ioParam));
      return;
    case msg_CompositionRemoved:
      if (ioParam != nullptr) mTable->RemoveCompRow(*static_cast<CorvaxCompGraph*>(ioParam));
      return;
    case msg_OpenCompRow:
      if (ioParam != nullptr && mDoc != nullptr)
        mDoc->GetProject()->GetRootBin().OpenCompositionWindows(
            *static_cast<CorvaxCompGraph*>(ioParam));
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
      // The info pane shows the selected row and keeps a pointer to it, so it must let go before
      // the row is deleted. Deleting another row leaves the pane as it is.
      if (ioParam != nullptr && static_cast<CRowItem*>(ioParam)->IsSelected()) mInfo->Clear();
      return;
    default:
      return;
  }
}

// The scroll is stored in pixels: 12 rows of 20 pixels are saved as 240, and ApplyLayout divides
// by the row height to get 12 back, dropping any part of a row.
void CB_RootView::CaptureLayout(BinWindowState& state) const {
  // The rows scroll only up and down, in pixels as a scroll bar counts them.
  state.SetScroll(0, mTable->GetRowsScrolled() * mTable->GetRowHeight());
  state.SetSort(mTable->GetSortKey(), mTable->IsSortDescending());
  state.SetSelectedRow(mTable->IndexOfItem(mTable->GetFirstSelectedItem()));
  for (int i = 0; i < BinWindowState::kWidthCount; ++i)
    state.SetWidth(i, mTable->GetColWidth(BinWindowState::kWidthColumns[i]));
}

// Sorting comes before selecting, because the saved selection is a row number and means the same
// row only in the same order.
void CB_RootView::ApplyLayout(const BinWindowState& state) {
  mTable->SetSortKey(state.GetSortKey());
  // Sent as the button's own message, so its icon changes along with the direction.
  if (state.IsReversed() != mTable->IsSortDescending())
    ListenToMessage(msg_BinSortDirection, nullptr);
  // Row 0 (none, or a project saved without a window) leaves the newest row selected, as a
  // project opened without a saved state has it; a row past the end selects none.
  if (const SInt32 row = state.GetSelectedRow(); row > 0)
    mTable->SelectOnlyItem(mTable->GetItemAt(row));
  for (int i = 0; i < BinWindowState::kWidthCount; ++i)
    mTable->SetColWidth(BinWindowState::kWidthColumns[i], SInt16(state.GetWidth(i)));
  // After the saved widths are set, the last column is fitted again to fill the frame.
  mTable->AdjustStretchColumn(0);
  // 0 leaves the rows where the window put them.
  if (const SInt32 scrolled = state.GetScroll(1); scrolled > 0)
    mTable->ScrollRowsTo(scrolled / mTable->GetRowHeight());
  // Handing over the same table again brings the header in line with the new widths.
  mHeader->SetTable(mTable);
  mTable->Refresh();
}

void CB_RootView::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  // The base class goes first, as LayOutPanes reads the new frame.
  LView::ResizeFrameBy(dWidth, dHeight);
  LayOutPanes();
}

void CB_RootView::LayOutPanes() {
  // A resize can come before FinishCreateSelf has found the panes.
  if (mTable == nullptr) return;
  const Rect frame = GetFrameRect();
  const SInt32 width = GetWidth(), height = GetHeight();
  // The info pane sticks out by one pixel at the left, top and right, so its black outline falls
  // outside the view there. In a view 400 wide at 0 it spans -1 to 401, the header -1 to 384 and
  // the sort button 384 to 400, with no gap between the last two.
  PlacePane(mInfo, frame.left - 1, frame.top - 1, width + 2, kInfoHeight);
  PlacePane(mHeader, frame.left - 1, frame.top + kHeaderTop, width + 1 - kSortButtonWidth,
            kHeaderHeight);
  PlacePane(mSortButton, frame.left + width - kSortButtonWidth, frame.top + kHeaderTop,
            kSortButtonWidth, kHeaderHeight);
  PlacePane(mTable, frame.left, frame.top + kTableTop, width, height - kTableTop);
  Refresh();
}

// ---- window

CB_RootView* CB_Window::GetRootView() const {
  for (LPane* pane : GetSubPanes())
    if (auto* root = dynamic_cast<CB_RootView*>(pane)) return root;
  return nullptr;
}

void CB_Window::FinishCreateSelf() {
  if (CB_RootView* root = GetRootView()) {
    PlacePane(root, 0, 0, GetWidth(), GetHeight());
    // Makes the table the target when the window becomes active, so keys and commands reach it
    // first.
    SetLatentSub(root->GetTable());
  }
}

void CB_Window::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  LWindow::ResizeFrameBy(dWidth, dHeight);
  if (CB_RootView* root = GetRootView()) PlacePane(root, 0, 0, GetWidth(), GetHeight());
}

// With a command on offer the window does not close itself: it sends the command to its super
// commander and leaves the rest to the handler. Without the service, with command 0 or without a
// super commander it closes as usual.
void CB_Window::DoClose() {
  const BinWindowServices* lent = FindService<BinWindowServices>();
  if (lent != nullptr && lent->closeCommand != 0 && GetSuperCommander() != nullptr) {
    GetSuperCommander()->ProcessCommand(lent->closeCommand, nullptr);
    return;
  }
  LWindow::DoClose();
}

// The document is passed as the window's super commander. A resource that yields another window
// class fails the cast and throws, and the bin is listed only once the whole hierarchy has been
// read.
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
  URegistrar::RegisterPaneClass(CB_FrameCaption::class_ID, MakeCaption);
  URegistrar::RegisterPaneClass(CB_RowTableHeader::class_ID, MakeView<CB_RowTableHeader>);
  URegistrar::RegisterPaneClass(CB_RowTable::class_ID, MakeTable);
}
