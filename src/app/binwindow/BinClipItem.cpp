/*
 * Supplies the selectable bin row and, built on it, the row of a clip. The common part changes the
 * selection, announces it through the table and paints the columns from virtual getters. The clip
 * part answers those getters from its Clip or from values cached by UpdateFootageInfo, which the
 * constructor fills before it starts listening. ListenToMessage then keeps the caches and the
 * table's order in step with the clip, and mouse input becomes table commands, broadcasts, a proxy
 * request or a drag.
 */
#include "app/binwindow/BinClipItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/binwindow/BinTable.h"
#include "base/AppStrings.h"
#include "base/Geometry.h"
#include "graphics/PixelFormat.h"
#include "media/FileTypes.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/movie/ImageCompression.h"
#include "platform/toolbox/ColorIcons.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "track/ClipTrackers.h"
#include "track/MultiTrackers.h"
#include "ui/UIControls.h"
#include "ui/bin/BinDragFlavor.h"

namespace {

constexpr SInt16 kRowBack = 76, kSelectedRowBack = 77, kSortBack = 93, kSelectedSortBack = 94;
constexpr SInt16 kSeparator = 74, kSelectedSeparator = 75;
constexpr UInt32 kNoProxy = 3;

void ToPString(const std::string& text, Str255 out) {
  // The length byte holds at most 255, so longer text is cut.
  const size_t n = std::min<size_t>(text.size(), 255);
  out[0] = UInt8(n);
  std::memcpy(out + 1, text.data(), n);
}

void UIBackColor(SInt16 entry) {
  // An entry without a colour leaves the port's current one in force.
  if (const RGBColor* c = GetUIColorPtr(entry)) RGBBackColor(c);
}

void UIForeColor(SInt16 entry) {
  if (const RGBColor* c = GetUIColorPtr(entry)) RGBForeColor(c);
}

// Bytes of the file, 64-bit; 0 when it cannot be opened.
uint64_t FileSizeOf(const FSSpec& spec) {
  char path[512];
  FSSpecToPath(&spec, path, sizeof path);
  // Opening at the end makes the first tellg the file's size; a failed tellg gives -1, which
  // becomes 0 below.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return 0;
  const std::streamoff size = in.tellg();
  return size > 0 ? uint64_t(size) : 0;
}

}  // namespace

// ---- the common row

CB_RowTable* CB_SelectableRow::GetBinTable() const {
  // Null when the row is in no table or in one of another class, so callers test the result before
  // use.
  return dynamic_cast<CB_RowTable*>(GetTable());
}

void CB_SelectableRow::Select() {
  // Selecting a selected row does nothing, so listeners are not told twice.
  if (IsSelected()) return;
  CB_RowTable* table = GetBinTable();
  CRowItem* above = GetTable() != nullptr ? GetTable()->GetItemAt(GetRow() - 1) : nullptr;
  // The other rows are cleared before this one is marked; the reverse order would clear this row
  // as well.
  if (GetTable() != nullptr) GetTable()->UnselectAllItems();
  CRowItem::Select();
  if (above != nullptr) above->RefreshRow();  // its separator is this row's top edge
  // Sent after the state has changed, so a listener that asks the row finds it selected.
  if (table != nullptr) table->BroadcastMessage(msg_BinRowSelected, this);
  // Which commands are enabled may depend on the selection, so their status is marked for a new
  // look.
  LCommander::SetUpdateCommandStatus(true);
}

void CB_SelectableRow::Unselect() {
  if (!IsSelected()) return;
  CB_RowTable* table = GetBinTable();
  // The row above draws the line between the two, and its colour depends on both, so it must be
  // redrawn when this row changes.
  CRowItem* above = GetTable() != nullptr ? GetTable()->GetItemAt(GetRow() - 1) : nullptr;
  CRowItem::Unselect();
  if (table != nullptr) table->BroadcastMessage(msg_BinRowUnselected, this);
  if (above != nullptr) above->RefreshRow();
  LCommander::SetUpdateCommandStatus(true);
}

void CB_SelectableRow::DrawContents(const Rect& rect) {
  StColorPenState saved;
  UIBackColor(IsSelected() ? kSelectedRowBack : kRowBack);
  EraseRect(&rect);
}

void CB_SelectableRow::DrawSeparator(SInt16 v, SInt16 left, SInt16 right) {
  StColorPenState saved;
  const CRowItem* below = GetTable() != nullptr ? GetTable()->GetItemAt(GetRow() + 1) : nullptr;
  // A line is highlighted when the row on either side of it is selected: with row 4 selected, rows
  // 3 and 4 both draw theirs in the selected colour.
  UIForeColor(IsSelected() || (below != nullptr && below->IsSelected()) ? kSelectedSeparator
                                                                        : kSeparator);
  MoveTo(left, v);
  MacLineTo(right, v);
}

namespace {

enum : SInt16 {
  kProxyAvailableIcon = 24010,
  kProxyOnIcon = 24011,
  kProxyAvailablePressedIcon = 24012,
  kProxyOnPressedIcon = 24013,
  kNoProxyIcon = 24014,
  kNoProxyPressedIcon = 24015,
  kCheckIcon = 27370,
};

// A colour icon of the program's resources, loaded, drawn centred in the box and released.
void PlotIcon(SInt16 id, const Rect& box) {
  CIconHandle icon = GetCIcon(id);
  if (icon == nullptr) return;
  PlotCIconHandle(&box, kAlignAbsoluteCenter, 0, icon);
  DisposeCIcon(icon);
}

}  // namespace

void CB_SelectableRow::DrawCell(const STableCell& cell, const Rect& cellRect) {
  StColorPenState saved;
  Rect rect = cellRect;
  // Only the name is indented by its level; the sort band below is measured from cellRect and
  // keeps the full column width.
  if (cell.col == kBinColumnName) rect.left = SInt16(rect.left + GetLevelOffset());
  ForeColor(blackColor);
  const bool selected = IsSelected();
  UIBackColor(selected ? kSelectedRowBack : kRowBack);
  TextFont(3);
  TextSize(9);
  TextFace(IsProxyOn() ? italic : 0);
  CB_RowTable* table = GetBinTable();
  // The column the table is sorted by gets its own background, stopping one pixel short of the
  // bottom to spare the separator.
  if (table != nullptr && table->GetSortKey() == cell.col) {
    UIBackColor(selected ? kSelectedSortBack : kSortBack);
    Rect band = cellRect;
    band.bottom = SInt16(band.bottom - 1);
    EraseRect(&band);
  }
  Str255 text = {0};
  // In Toolbox text alignment -1 is flush right and 0 the default side, so size, frames and source
  // keep -1 while name and type switch to 0.
  SInt16 justification = -1;
  switch (cell.col) {
    case kBinColumnName: {
      std::string name = GetName();
      if (IsProxyOn()) name += " (proxy)";
      ToPString(name, text);
      // With rect.left at 40 the icon spans 40 to 56, rect.left moves to 58 and the inset below
      // starts the text at 65.
      PlotIcon(TypeIcon(), Rect{SInt16(rect.top + 2), rect.left, SInt16(rect.top + 18),
                                SInt16(rect.left + 16)});
      rect.left = SInt16(rect.left + 18);
      justification = 0;
      break;
    }
    case kBinColumnDirty:
    case kBinColumnTracker:
      // These two columns show a check mark or nothing, and return before the text is drawn.
      if (cell.col == kBinColumnDirty ? IsDirty() : HasTracker()) {
        Rect box = cellRect;
        box.bottom = SInt16(box.bottom - 1);
        PlotIcon(kCheckIcon, box);
      }
      return;
    case kBinColumnSize:
      ToPString(BinFileSizeText(GetFileSize()), text);
      break;
    case kBinColumnFrames:
      ToPString(std::to_string(GetFrameCount()), text);
      break;
    case kBinColumnSource:
      ToPString(BinSourceStateText(GetSourceState()), text);
      break;
    case kBinColumnType:
      ToPString(GetTypeName(), text);
      justification = 0;
      break;
    // Other columns get no text here; CB_ClipItem::DrawCell adds the proxy icon itself.
    default:
      return;
  }
  // The inset takes 14 pixels of width, so a cell that narrow or narrower draws no text.
  MacInsetRect(&rect, 7, 3);
  if (rect.right > rect.left) DrawTextInBox(text, rect, justification);
}

// ---- the clip row

namespace {
bool KeepsTrackers(const Clip& clip) {
  // A clip with no tracker object and one whose tracker list is empty count the same.
  const MultiTrackers* trackers = FindClipTrackers(clip);
  return trackers != nullptr && trackers->GetCount() > 0;
}
}  // namespace

CB_ClipItem::CB_ClipItem(const ClipRef& clip) : mClip(clip) {
  Clip& c = TheClip();
  UpdateFootageInfo();
  mHasTracker = KeepsTrackers(c);
  // Listening starts last, when the caches that the message handler compares and refreshes are
  // already filled.
  c.AddListener(this);
}

void CB_ClipItem::UpdateFootageInfo() {
  Clip& c = TheClip();
  const FSSpec& spec = c.GetFootageSpec();
  mFileSize = c.HasFootage() ? FileSizeOf(spec) : 0;
  // Cleared first, so footage of an unknown type shows an empty text and not the previous file's
  // type.
  mTypeName.clear();
  if (c.HasFootage())
    if (const IOType* type = GetIOTypeList().FindTypeForFile(spec))
      mTypeName = type->description.substr(0, 255);
}

OSType CB_ClipItem::GetDragFlavor() const { return kClipRowDragFlavor; }

const char* CB_ClipItem::GetName() const { return TheClip().GetName().c_str(); }

bool CB_ClipItem::IsDirty() const { return TheClip().AnyFrameModified(); }

SInt32 CB_ClipItem::GetFrameCount() const {
  const ClipFrameRange& range = TheClip().GetFrameRange();
  // Both ends are included: frames 10 to 19 make 10. An empty or reversed range counts as 0.
  return range.empty || range.last < range.first ? 0 : range.last - range.first + 1;
}

int CB_ClipItem::GetSourceState() const {
  Clip& c = TheClip();
  const ClipFrameRange& loaded = c.GetLoadRange();
  // Without loaded frames the flag below is not asked; it only tells disk play from RAM play.
  if (loaded.empty || loaded.last < loaded.first) return kSourceNotLoaded;
  return c.IsDurudIvoze() ? kSourceDiskPlay : kSourceRAMPlay;
}

bool CB_ClipItem::IsProxyOn() const {
  const Clip& c = TheClip();
  // Having a proxy is not enough; it must also be switched on.
  return c.GetProxyMode() != kNoProxy && c.IsProxyActive();
}

void CB_ClipItem::GetSizeText(Str255 text) const {
  const Rect& r = TheClip().GetFullFrameRect();
  ToPString(std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top), text);
}

void CB_ClipItem::GetRateText(Str255 text) const {
  const Clip& c = TheClip();
  char rate[64];
  // A time scale of 30000 with a frame duration of 1001 reads "29.97 fps"; a zero duration reads
  // "0.00 fps" and avoids the division.
  std::snprintf(rate, sizeof rate, "%.2f fps",
                c.GetFrameDuration() != 0 ? double(c.GetTimeScale()) / c.GetFrameDuration() : 0.0);
  ToPString(rate, text);
}

void CB_ClipItem::GetDepthText(Str255 text) const {
  GetAppStringCopy(BinDepthStringNumber(PixelFormatDepth(TheClip().GetPixelFormat()),
                                        PixelFormatIsColor(TheClip().GetPixelFormat())),
                   text);
}

void CB_ClipItem::GetCompressorText(Str255 text) const {
  const Clip& c = TheClip();
  const IOType* type =
      c.HasFootage() ? GetIOTypeList().FindTypeForFile(c.GetFootageSpec()) : nullptr;
  // The type list's default entry is what counts as a movie here, so the pointers are compared.
  // Missing footage or an unknown type leaves type null and gives the not-a-movie text.
  const bool movie = type != nullptr && type == GetIOTypeList().GetDefault();
  // A movie whose pictures no codec of ours names says "N/A", as one that cannot be read.
  if (movie && c.GetCodecType() != 0 && GetCodecName(c.GetCodecType(), text)) return;
  GetAppStringCopy(movie ? kCompressorUnknownString : kCompressorNotMovieString, text);
}

bool CB_ClipItem::DrawPreview(SInt32 frame, const GrPortPtr& port) {
  Clip& c = TheClip();
  const RGBColor black{0, 0, 0};
  port->RGBBackColor(black);
  // The whole port is blackened first because the fitted picture may not cover it: 200 by 100 in a
  // 100 by 100 port becomes 100 by 50, with 25 black rows above and below.
  port->EraseRect(port->Bounds());
  Rect fitted;
  RectFitAspect(c.GetFrameBounds(), port->Bounds(), fitted);
  GrPortPtr source = c.GetFrame(frame);
  source->CopyTo(port, source->Bounds(), fitted, kCopyModeCopy, nullptr, TransformBlitEngine);
  return true;
}

SInt32 CB_ClipItem::GetFirstFrame() const {
  const ClipFrameRange& range = TheClip().GetFrameRange();
  // There is no number to return for an empty range, so callers check GetFrameCount first or
  // handle the exception.
  if (range.empty) ThrowLException(kGenericError, "clip row: the clip has no frames");
  return range.first;
}

SInt32 CB_ClipItem::GetLastFrame() const {
  const ClipFrameRange& range = TheClip().GetFrameRange();
  if (range.empty) ThrowLException(kGenericError, "clip row: the clip has no frames");
  return range.last;
}

void CB_ClipItem::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_ClipFootageReplaced:
    case msg_ClipSettingsApplied:
      // The caches are refreshed before the sort, which may compare file size or type.
      UpdateFootageInfo();
      if (CB_RowTable* table = GetBinTable()) table->Resort();
      // Selecting again repeats the broadcasts, so listeners showing this row can read its new
      // values. Select alone would return at once on a selected row.
      if (IsSelected()) {
        Unselect();
        Select();
      }
      return;
    case msg_ClipNameChanged:
      if (CB_RowTable* table = GetBinTable()) table->Resort();
      return;
    case msg_ClipTrackersChanged: {
      const bool has = KeepsTrackers(TheClip());
      // An unchanged answer needs neither sorting nor redrawing.
      if (has == mHasTracker) return;
      mHasTracker = has;
      CB_RowTable* table = GetBinTable();
      if (table == nullptr) return;
      // The row can change place only when trackers are the sort key; otherwise redrawing it is
      // enough.
      if (table->GetSortKey() == kBinColumnTracker)
        table->Resort();
      else
        RefreshRow();
      return;
    }
    default:
      CRowItem::ListenToMessage(message, ioParam);
  }
}

SInt16 CB_ClipItem::ProxyIcon(bool pressed) const {
  // The missing proxy is tested first, then the active one; what remains is a proxy that is
  // switched off.
  if (TheClip().GetProxyMode() == kNoProxy) return pressed ? kNoProxyPressedIcon : kNoProxyIcon;
  if (IsProxyOn()) return pressed ? kProxyOnPressedIcon : kProxyOnIcon;
  return pressed ? kProxyAvailablePressedIcon : kProxyAvailableIcon;
}

void CB_ClipItem::DrawCell(const STableCell& cell, const Rect& rect) {
  // The common drawing goes first because it may erase the cell for the sort band, which would
  // wipe out the icon.
  CB_SelectableRow::DrawCell(cell, rect);
  if (cell.col == kBinColumnProxy) PlotIcon(ProxyIcon(mProxyPressed), rect);
}

void CB_ClipItem::Click(const STableCell& cell, const SMouseDownEvent& event) {
  CB_RowTable* table = GetBinTable();
  if (cell.col != kBinColumnProxy || table == nullptr) {
    CB_SelectableRow::Click(cell, event);
    return;
  }
  // The whole cell is the button; the table draws it pressed while the mouse is over it.
  const Rect row = table->RowsRect(GetRow(), GetRow());
  // The button is as tall as the row and as wide as the proxy column, measured from the table's
  // left edge.
  const Rect box{row.top, table->GetFrameRect().left, row.bottom,
                 SInt16(table->GetFrameRect().left + table->GetColWidth(kBinColumnProxy))};
  // DrawCell reads mProxyPressed, so it is set before the table is drawn. The focus is needed
  // because this drawing happens in the middle of a click.
  auto show = [&](bool pressed) {
    mProxyPressed = pressed;
    StFocusPane focus(*table);
    table->Draw(nullptr);
  };
  // Starts true because the click landed in the cell, so a button released before the loop runs
  // still counts.
  bool inside = true;
  show(true);
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    const Point at = mouse.GetMouse(table->GetWindow());
    const bool now = MacPtInRect(at, &box);
    // The table is redrawn only when the mouse crosses the edge of the box.
    if (now != inside) {
      inside = now;
      show(inside);
    }
    mouse.Pause();
  }
  // The button is shown released before the request goes out, and leaving the box before letting
  // go cancels it.
  show(false);
  if (inside) table->ProxyButtonClicked(*this, (event.macEvent.modifiers & optionKey) != 0);
}

void CB_ClipItem::DoubleClick(const STableCell&, const SMouseDownEvent& event) {
  CB_RowTable* table = GetBinTable();
  if (table == nullptr) return;
  const UInt16 modifiers = event.macEvent.modifiers;
  // Alt does not return: the frames are loaded first, then the clip opens, or its settings if
  // Shift is held too.
  if (modifiers & optionKey) table->ObeyCommand(cmd_BinLoadFrames, nullptr);
  if (modifiers & shiftKey) {
    table->ObeyCommand(cmd_BinClipSettings, nullptr);
    return;
  }
  // The parameter points at the row's own reference, so a listener that needs it beyond the row's
  // life must copy it.
  table->BroadcastMessage(msg_OpenClipRow, &mClip);
}

void CB_ClipItem::StartDrag(const STableCell&, const SMouseDownEvent& event) {
  // The drag carries the clip's object ID in encoded form, not a pointer or the reference.
  const auto bytes = EncodeClipRowDrag(TheClip().GetObjectID());
  LDragTask drag(event.macEvent);
  drag.AddFlavor(kClipRowDragFlavor, bytes.data(), bytes.size());
  drag.DoDrag();
}
