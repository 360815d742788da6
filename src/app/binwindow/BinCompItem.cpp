/*
 * Supplies the bin row of a composition, reading name, size, rate and frames from the
 * CorvaxCompGraph at each call and keeping no copies. The row holds a plain pointer and listens to
 * the composition and to the current project. Once msg_CompositionRemoved names its composition it
 * drops the pointer, and the methods that read it test for null first. A settings change sorts the
 * table again, and a double click is passed on through the table's broadcaster.
 */
#include "app/binwindow/BinCompItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/binwindow/BinTable.h"
#include "app/project/Project.h"
#include "base/AppStrings.h"
#include "base/Geometry.h"
#include "comp/CompEval.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "graphics/StLockPxls.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

namespace {

constexpr SInt16 kMillionsString = 53;

void ToPString(const std::string& text, Str255 out) {
  const size_t n = std::min<size_t>(text.size(), 255);
  out[0] = UInt8(n);
  std::memcpy(out + 1, text.data(), n);
}

}  // namespace

CB_CompItem::CB_CompItem(CorvaxCompGraph& composition) : mComposition(&composition) {
  composition.AddListener(this);
  // Without a current project the row listens to the composition alone.
  if (Project* project = CurrentProject()) project->AddListener(this);
}

CB_CompItem::~CB_CompItem() = default;

const char* CB_CompItem::GetName() const {
  return mComposition != nullptr ? mComposition->GetName().c_str() : "";
}

SInt32 CB_CompItem::GetFrameCount() const {
  const SInt32 first = GetFirstFrame();
  // Frames count from 1: a duration of 24 gives 24 + 1 - 1 = 24, and the -1 of a missing or
  // zero-length composition gives 0.
  return first < 0 ? 0 : GetLastFrame() + 1 - first;
}

void CB_CompItem::GetSizeText(Str255 text) const {
  if (mComposition == nullptr) {
    text[0] = 0;
    return;
  }
  const Rect& b = mComposition->GetBounds();
  // Bounds whose right edge lies before the left read "0 x 0".
  const bool empty = b.right < b.left;
  ToPString(std::to_string(empty ? 0 : b.right - b.left) + " x " +
                std::to_string(empty ? 0 : b.bottom - b.top),
            text);
}

void CB_CompItem::GetRateText(Str255 text) const {
  if (mComposition == nullptr) {
    text[0] = 0;
    return;
  }
  SInt64 duration = 0, scale = 0;
  mComposition->GetTimeBase(&duration, &scale);
  char rate[64];
  std::snprintf(rate, sizeof rate, "%.2f fps", duration != 0 ? double(scale) / duration : 0.0);
  ToPString(rate, text);
}

void CB_CompItem::GetDepthText(Str255 text) const { GetAppStringCopy(kMillionsString, text); }

bool CB_CompItem::DrawPreview(SInt32 frame, const GrPortPtr& port) {
  if (mComposition == nullptr) return false;
  NodeGraph& graph = mComposition->GetNodeGraph();
  CompFramePtr picture;
  try {
    // Rendering can be interrupted. Nothing has been drawn by then, so returning false leaves the
    // port as it was.
    picture = graph.GetFrame(graph.FrameToTime(frame), nullptr, RenderStopOf());
  } catch (const EvalInterrupted&) {
    return false;
  }
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return false;
  const Rect size{0, 0, SInt16(picture->Height()), SInt16(picture->Width())};
  GrPortPtr whole;
  GraphicPort::NewOffscreen(whole, size, kPixelFormatBGRA, 0, 0);
  if (!whole) return false;
  {
    // The inner block ends the pixel access before CopyTo reads the port. Rows are copied one at a
    // time because their spacing in the port may differ from the picture's: 100 pixels are 400
    // bytes.
    StPxlAccess<UInt32> pixels(whole, kLockWrite);
    for (SInt32 y = 0; y < picture->Height(); ++y)
      std::memcpy(pixels.Row(y), picture->Pixel(0, y), size_t(picture->Width()) * 4);
  }
  const RGBColor black{0, 0, 0};
  // Black shows wherever the fitted picture leaves part of the port uncovered.
  port->RGBBackColor(black);
  port->EraseRect(port->Bounds());
  Rect fitted;
  RectFitAspect(size, port->Bounds(), fitted);
  whole->CopyTo(port, size, fitted, kCopyModeCopy, nullptr, TransformBlitEngine);
  return true;
}

SInt32 CB_CompItem::GetFirstFrame() const {
  return mComposition != nullptr && mComposition->GetDuration() > 0 ? 1 : -1;
}

SInt32 CB_CompItem::GetLastFrame() const {
  return mComposition != nullptr && mComposition->GetDuration() > 0 ? mComposition->GetDuration()
                                                                    : -1;
}

void CB_CompItem::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_CompositionRemoved:
      // The message may name another composition, so the pointers are compared. The listener is
      // removed first, since the composition is reached through the pointer cleared next.
      if (ioParam == mComposition && mComposition != nullptr) {
        mComposition->RemoveListener(this);
        mComposition = nullptr;
      }
      return;
    case msg_CompSettingsChanged:
      if (CB_RowTable* table = GetBinTable()) table->Resort();
      // Unselecting and selecting repeats the broadcasts, so listeners take up the new settings.
      if (IsSelected()) {
        Unselect();
        Select();
      }
      return;
    default:
      CRowItem::ListenToMessage(message, ioParam);
  }
}

void CB_CompItem::DrawCell(const STableCell& cell, const Rect& rect) {
  // The frame is painted over the finished cell; drawn earlier, the sort band could erase it.
  CB_SelectableRow::DrawCell(cell, rect);
  CB_RowTable* table = GetBinTable();
  if (table == nullptr || table->GetDropTargetRow() != this) return;
  // Each cell draws its part of one frame two pixels wide around the row, above its separator.
  StColorPenState saved;
  ForeColor(blackColor);
  // In a row from 20 to 38 the frame ends at 37: its upper edge covers 20 to 22 and its lower edge
  // 35 to 37.
  const SInt16 top = rect.top, bottom = SInt16(rect.bottom - 1);
  const Rect edges[] = {
      {top, rect.left, SInt16(top + 2), rect.right},
      {SInt16(bottom - 2), rect.left, bottom, rect.right},
      {top, rect.left, bottom, SInt16(rect.left + 2)},
      {top, SInt16(rect.right - 2), bottom, rect.right},
  };
  PaintRect(&edges[0]);
  PaintRect(&edges[1]);
  // Only the first and last columns paint the sides, so no vertical lines appear between cells.
  if (cell.col == 1) PaintRect(&edges[2]);
  if (cell.col == table->CountCols()) PaintRect(&edges[3]);
}

void CB_CompItem::DoubleClick(const STableCell&, const SMouseDownEvent&) {
  // After the composition is removed, a double click does nothing.
  if (CB_RowTable* table = GetBinTable(); table != nullptr && mComposition != nullptr)
    table->BroadcastMessage(msg_OpenCompRow, mComposition);
}
