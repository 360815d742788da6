#include "app/binwindow/BinTable.h"

#include <algorithm>
#include <cstring>

#include "app/binwindow/BinClipItem.h"
#include "app/binwindow/BinCompItem.h"
#include "app/binwindow/BinContextMenu.h"
#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "media/FileTypes.h"
#include "media/MediaImport.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"
#include "ui/bin/BinDragFlavor.h"

namespace {

constexpr SInt16 kColumnWidths[kBinColumnCount] = {20, 200, 20, 20, 50, 60, 60, 100};
constexpr SInt16 kTableBack = 76, kSortBand = 93;
constexpr OSType kProjectType = 'cpr ';

enum : UInt8 {
  kKeyHome = 1,
  kKeyEnter = 3,
  kKeyEnd = 4,
  kKeyBackspace = 8,
  kKeyPageUp = 11,
  kKeyPageDown = 12,
  kKeyReturn = 13,
  kKeyLeft = 28,
  kKeyRight = 29,
  kKeyUp = 30,
  kKeyDown = 31,
  kKeyDelete = 127,
};

Clip* DefaultImport(const FSSpec& file) {
  try {
    return NewClipFromMediaFile(file);
  } catch (const LException&) {
    return nullptr;
  }
}

bool DefaultIsProject(const FSSpec& file) {
  FInfo info{};
  return FSpGetFInfo(&file, &info) == noErr && info.fdType == kProjectType;
}

const BinTableServices& ServicesOf(const LCommander& table) {
  static const BinTableServices kNone;
  const BinTableServices* lent = table.FindService<BinTableServices>();
  return lent != nullptr ? *lent : kNone;
}

Clip* Import(const LCommander& table, const FSSpec& file) {
  const BinTableServices& services = ServicesOf(table);
  return services.importFile != nullptr ? services.importFile(file) : DefaultImport(file);
}

bool IsProject(const LCommander& table, const FSSpec& file) {
  const BinTableServices& services = ServicesOf(table);
  return services.isProjectFile != nullptr ? services.isProjectFile(file) : DefaultIsProject(file);
}

// The clips of a drag of clip rows; empty unless every item is one.
std::vector<ObjectID> DraggedClips(const SDragData& drag) {
  std::vector<ObjectID> clips;
  for (const SDragItem& item : drag.items) {
    ObjectID id;
    if (item.flavor != kClipRowDragFlavor ||
        !DecodeClipRowDrag(item.data.data(), item.data.size(), id))
      return {};
    clips.push_back(id);
  }
  return clips;
}

// The file of a dropped item, when it names one.
bool DroppedFile(const SDragItem& item, FSSpec& out) {
  if (item.flavor != kFlavorFiles || item.data.empty() || item.data.size() > 255) return false;
  const std::string path(item.data.begin(), item.data.end());
  if (path.find('\0') != std::string::npos) return false;
  return FSMakeFSSpecFromPath(path.c_str(), &out) == noErr;
}

}  // namespace

CB_RowTable::CB_RowTable(const SPaneInfo& info, LCommander* superCommander)
    : CRowTable(info, kRowHeight, kTopLevelIndent), LCommander(superCommander) {
  BuildColumns();
  SetSortKey(kBinColumnName);
  AddAttachment(new CB_RowTableCMAttachment(*this));
}

CB_RowTable::~CB_RowTable() = default;

void CB_RowTable::BuildColumns() {
  InsertCols(kBinColumnCount, 0, 100);
  for (SInt32 col = 1; col <= kBinColumnCount; ++col) SetColWidth(col, kColumnWidths[col - 1]);
  AdjustStretchColumn(0);
}

void CB_RowTable::SetSortKey(SInt32 key) {
  if (key == mSortKey) return;
  mSortKey = key;
  if (auto comparator = MakeBinComparator(SInt16(key), mDescending)) {
    mComparator = std::move(comparator);
    Resort();
  }
  Refresh();
}

void CB_RowTable::ToggleSortDirection() {
  mDescending = !mDescending;
  const SInt32 key = mSortKey;
  mSortKey = 0;
  SetSortKey(key);
}

void CB_RowTable::Resort() {
  if (mComparator == nullptr) return;
  const CB_RIComparator& comparator = *mComparator;
  SortTopLevelItems([&comparator](const CRowItem* one, const CRowItem* two) {
    return comparator.CompareRows(one, two) < 0;
  });
}

void CB_RowTable::InsertItem(CRowItem* item, CRowItem* parent, CRowItem* after, bool refresh,
                             bool adjustNow) {
  CRowTable::InsertItem(item, parent, after, refresh, adjustNow);
  Resort();
}

void CB_RowTable::DeleteItem(CRowItem* item, bool refresh, bool adjustNow) {
  if (dynamic_cast<CB_RowItem*>(item) == nullptr) ThrowLException(kNilPointerError);
  CRowItem* next = nullptr;
  const bool wasSelected = item->IsSelected();
  if (wasSelected) {
    const SInt32 row = IndexOfItem(item);
    next = GetItemAt(row + 1 + item->CountDescendants());
    if (next == nullptr) next = GetItemAt(row - 1);
  }
  BroadcastMessage(msg_BinRowDeleting, item);
  if (item == mDropTarget) mDropTarget = nullptr;
  CRowTable::DeleteItem(item, refresh, adjustNow);
  if (wasSelected) SelectOnlyItem(next);
}

void CB_RowTable::AdjustStretchColumn(SInt16) {
  if (CountCols() == 0) return;
  SInt32 others = 0;
  for (SInt32 col = 1; col < CountCols(); ++col) others += GetColWidth(col);
  SetColWidth(CountCols(), SInt16(std::max<SInt32>(GetWidth() - others, kMinTypeWidth)));
  BroadcastMessage(msg_BinColumnsChanged);
}

void CB_RowTable::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  LView::ResizeFrameBy(dWidth, dHeight);
  AdjustStretchColumn(dWidth);
}

void CB_RowTable::DrawBackground(const Rect& frame) {
  StColorPenState saved;
  if (const RGBColor* c = GetUIColorPtr(kTableBack)) RGBBackColor(c);
  EraseRect(&frame);
  if (mSortKey < 1 || mSortKey > CountCols()) return;
  SInt32 left = frame.left;
  for (SInt32 col = 1; col < mSortKey; ++col) left += GetColWidth(col);
  Rect band = frame;
  band.left = SInt16(std::max<SInt32>(left, frame.left));
  band.right = SInt16(std::min<SInt32>(left + GetColWidth(mSortKey), frame.right));
  if (const RGBColor* c = GetUIColorPtr(kSortBand)) RGBBackColor(c);
  if (band.right > band.left) EraseRect(&band);
}

void CB_RowTable::ClickOutsideCells(Point, const SMouseDownEvent&) {
  UnselectAllItems();
  if (UMouseTracking::GetClickCount() > 1) ProcessCommand(cmd_BinImportFootage, nullptr);
}

CB_ClipItem* CB_RowTable::AddClipRow(const ClipRef& clip) {
  auto* row = new CB_ClipItem(clip);
  InsertItem(row, nullptr, nullptr, true, true);
  row->Select();
  AdjustStretchColumn(0);
  return row;
}

void CB_RowTable::RemoveClipRow(const Clip& clip) {
  for (SInt32 row = 1; row <= CountRows(); ++row)
    if (auto* item = dynamic_cast<CB_ClipItem*>(GetItemAt(row))) {
      if (item->GetClipRef().GetClip() == &clip) {
        DeleteItem(item, true, true);
        return;
      }
    }
}

CB_CompItem* CB_RowTable::AddCompRow(CorvaxCompGraph& composition) {
  for (SInt32 row = 1; row <= CountRows(); ++row)
    if (auto* item = dynamic_cast<CB_CompItem*>(GetItemAt(row)))
      if (item->GetComposition() == &composition) return item;
  auto* row = new CB_CompItem(composition);
  InsertItem(row, nullptr, nullptr, true, true);
  row->Select();
  AdjustStretchColumn(0);
  return row;
}

void CB_RowTable::RemoveCompRow(const CorvaxCompGraph& composition) {
  for (SInt32 row = 1; row <= CountRows(); ++row)
    if (auto* item = dynamic_cast<CB_CompItem*>(GetItemAt(row))) {
      // The row may have forgotten its composition already, hearing of its removal first.
      if (item->GetComposition() == &composition || item->GetComposition() == nullptr) {
        DeleteItem(item, true, true);
        return;
      }
    }
}

void CB_RowTable::DeleteRowObject(CRowItem* row) {
  if (mDoc == nullptr) return;
  // Undoable steps; each removes its object when the stack takes it.
  if (auto* compRow = dynamic_cast<CB_CompItem*>(row)) {
    if (CorvaxCompGraph* composition = compRow->GetComposition())
      mDoc->PostAction(new RemoveCompAction(*composition));
    return;
  }
  // The document asks about the layers that show the clip and about unsaved frames.
  if (auto* clipRow = dynamic_cast<CB_ClipItem*>(row))
    mDoc->RemoveClipFromProject(clipRow->GetClipRef());
}

void CB_RowTable::ProxyButtonClicked(CB_ClipItem& row, bool alt) {
  ClipRef clip = row.GetClipRef();
  Clip* c = clip.GetClipOrNull();
  if (c == nullptr) return;
  if (alt || c->GetProxyMode() == kProxyNone) {
    LCommander::ObeyCommand(cmd_ContextClipProxySettings, &clip);
  } else if (mDoc != nullptr) {
    ClipParams settings;
    c->GetSettings(settings);
    settings.proxyActive = !settings.proxyActive;
    mDoc->PostAction(new ClipSettingsAction(*c, settings));
  }
  if (GetSortKey() == kBinColumnProxy)
    Resort();
  else
    row.RefreshRow();
}

CB_ClipItem* CB_RowTable::SelectedClipRow() const {
  return dynamic_cast<CB_ClipItem*>(GetFirstSelectedItem());
}

bool CB_RowTable::ObeyCommand(CommandT command, void* ioParam) {
  switch (command) {
    case cmd_BinClear:
      if (CRowItem* row = GetFirstSelectedItem()) DeleteRowObject(row);
      return true;
    case cmd_BinSelectNone:
      UnselectAllItems();
      return true;
    case cmd_BinLoadFrames:
      if (CB_ClipItem* row = SelectedClipRow(); row != nullptr && mDoc != nullptr)
        mDoc->GetProject()->GetRootBin().OpenClip(row->GetClipRef(), true);
      return true;
    case cmd_BinMakeComposite:
      // The application makes it from the clip the parameter names.
      if (CB_ClipItem* row = SelectedClipRow()) {
        ClipRef clip = row->GetClipRef();
        LCommander::ObeyCommand(command, &clip);
      }
      return true;
    case cmd_BinClipSettings:
    case cmd_BinClipProxySettings:
    case cmd_BinReplaceFootage:
      // The selected row's clip, as the row's context menu names it.
      if (CB_ClipItem* row = SelectedClipRow()) {
        ClipRef clip = row->GetClipRef();
        LCommander::ObeyCommand(command == cmd_BinClipSettings        ? cmd_ContextClipSettings
                                : command == cmd_BinClipProxySettings ? cmd_ContextClipProxySettings
                                                                      : cmd_ContextReplaceFootage,
                                &clip);
      }
      return true;
    default:
      return LCommander::ObeyCommand(command, ioParam);
  }
}

void CB_RowTable::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                    UInt16& outMark, StringPtr outName) {
  switch (command) {
    case cmd_BinClear:
    case cmd_BinSelectNone:
      outEnabled = GetFirstSelectedItem() != nullptr;
      return;
    case cmd_BinLoadFrames:
    case cmd_BinClipSettings:
    case cmd_BinClipProxySettings:
    case cmd_BinReplaceFootage:
      outEnabled = SelectedClipRow() != nullptr;
      return;
    case cmd_BinMakeComposite:
      outEnabled = SelectedClipRow() != nullptr && mDoc != nullptr &&
                   mDoc->GetProject() != nullptr &&
                   mDoc->GetProject()->GetFirstComposition() == nullptr;
      return;
    default:
      LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}

bool CB_RowTable::HandleKeyPress(const EventRecord& event) {
  const UInt8 key = UInt8(event.message & 0xFF);
  CRowItem* selected = GetFirstSelectedItem();
  switch (key) {
    case kKeyEnter:
    case kKeyReturn:
      if (CB_ClipItem* row = SelectedClipRow()) {
        ClipRef clip = row->GetClipRef();
        BroadcastMessage(msg_OpenClipRow, &clip);
      } else if (auto* comp = dynamic_cast<CB_CompItem*>(selected);
                 comp != nullptr && comp->GetComposition() != nullptr) {
        // As a double click on the row does.
        BroadcastMessage(msg_OpenCompRow, comp->GetComposition());
      }
      return true;
    case kKeyBackspace:
    case kKeyDelete:
      if (selected != nullptr) DeleteRowObject(selected);
      return true;
    case kKeyLeft:
    case kKeyRight:
      return true;
    case kKeyUp:
    case kKeyDown: {
      const bool jump = selected == nullptr || (event.modifiers & optionKey) != 0;
      SInt32 target;
      if (key == kKeyUp)
        target = jump ? 1 : IndexOfItem(selected) - 1;
      else
        target = jump ? CountRows() : IndexOfItem(selected) + 1;
      if (CRowItem* row = GetItemAt(target)) {
        SelectOnlyItem(row);
        ScrollRowIntoFrame(target);
      }
      return true;
    }
    case kKeyPageUp:
    case kKeyPageDown:
      ScrollRowsTo(GetRowsScrolled() +
                   (key == kKeyPageUp ? -CountRowsInFrame() : CountRowsInFrame()));
      return true;
    case kKeyHome:
    case kKeyEnd:
      // The selection stays; the keys go on, as the window's own Home and End may want them.
      ScrollRowsTo(key == kKeyHome ? 0 : CountRows());
      return LCommander::HandleKeyPress(event);
    default:
      return LCommander::HandleKeyPress(event);
  }
}

bool CB_RowTable::ItemIsAcceptable(const SDragItem& item) {
  FSSpec file{};
  if (!DroppedFile(item, file)) return false;
  if (GetIOTypeList().FindTypeForFile(file) == nullptr || IsProject(*this, file)) return false;
  return mDoc == nullptr || !mDoc->GetProject()->GetRootBin().ContainsFile(file);
}

CB_CompItem* CB_RowTable::CompRowForClipDrag(const SDragData& drag, Point portPoint) const {
  if (DraggedClips(drag).empty()) return nullptr;
  auto* row = dynamic_cast<CB_CompItem*>(ItemAtPortPoint(portPoint));
  return row != nullptr && row->GetComposition() != nullptr ? row : nullptr;
}

bool CB_RowTable::DragIsAcceptable(const SDragData& drag) {
  if (drag.items.empty()) return false;
  if (drag.items[0].flavor == kClipRowDragFlavor) {
    if (CompRowForClipDrag(drag, drag.dropWhere) != nullptr) return true;
    // Near an edge the drag is taken so that it scrolls the rows; it drops nothing there.
    Point local = drag.dropWhere;
    PortToLocalPoint(local);
    return !DraggedClips(drag).empty() && IsInAutoScrollZone(local);
  }
  for (const SDragItem& item : drag.items)
    if (!ItemIsAcceptable(item)) return false;
  return true;
}

bool CB_RowTable::ReceiveDragItems(const SDragData& drag) {
  if (mDoc == nullptr || !DragIsAcceptable(drag)) return false;
  if (CB_CompItem* row = CompRowForClipDrag(drag, drag.dropWhere)) {
    SetDropTarget(nullptr);
    ClipResolver* clips = row->GetComposition()->GetClips();
    ClipFrameSource* clip =
        clips != nullptr ? clips->FindClip(DraggedClips(drag).front()) : nullptr;
    // The bin keeps one row selected, so a drag carries one clip.
    if (PostDroppedClipLayer(row->GetComposition()->GetNodeGraph(), clip) == nullptr) return false;
    row->Select();
    return true;
  }
  bool took = false;
  for (const SDragItem& item : drag.items) {
    FSSpec file{};
    if (!DroppedFile(item, file)) continue;
    std::unique_ptr<Clip> clip(Import(*this, file));
    if (clip == nullptr) continue;
    Clip& added = *clip;
    if (!mDoc->GetProject()->AddClip(ClipRef(clip.get()))) continue;
    clip.release();  // the project's bin holds it now
    mDoc->PostAction(new AddClipAction(added));
    took = true;
  }
  return took;
}

void CB_RowTable::SetDropTarget(CB_CompItem* row) {
  if (row == mDropTarget) return;
  if (mDropTarget != nullptr) mDropTarget->RefreshRow();
  mDropTarget = row;
  if (row != nullptr) row->RefreshRow();
}

void CB_RowTable::EnterDropArea(const SDragData& drag) {
  mDraggingClips = !DraggedClips(drag).empty();
  if (mDraggingClips) SetDropTarget(CompRowForClipDrag(drag, drag.dropWhere));
}

void CB_RowTable::InsideDropArea(Point portPoint) {
  Point local = portPoint;
  PortToLocalPoint(local);
  AutoScrollImage(local);
  if (!mDraggingClips) return;
  auto* row = dynamic_cast<CB_CompItem*>(ItemAtPortPoint(portPoint));
  SetDropTarget(row != nullptr && row->GetComposition() != nullptr ? row : nullptr);
}

void CB_RowTable::LeaveDropArea() {
  mDraggingClips = false;
  SetDropTarget(nullptr);
}
