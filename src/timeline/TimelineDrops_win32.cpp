// What the timeline window takes dropped: clips from the project's bin, trackers from the
// motion-tracker palette.
#include "timeline/TimelineWindowImpl_win32.h"
#include "win32/OleDragDrop_win32.h"

namespace {
std::function<bool(const ObjectID&, SInt32)> gTrackerFinder;
}  // namespace

void TimelineWindow::SetTrackerFinder(std::function<bool(const ObjectID&, SInt32)> finder) {
  gTrackerFinder = std::move(finder);
}

bool TimelineWindow::Impl::AcceptsDrag(IDataObject* data) {
  const TCalvetDataObject* drag = TCalvetDataObject::FromDrag(data);
  mTrackerDrag = drag != nullptr && drag->GetFlavorType() == kTrackerDragFlavor;
  if (mTrackerDrag) return gTrackerFinder != nullptr;
  return drag != nullptr && drag->GetFlavorType() == kClipRowDragFlavor;
}

CParameterItem* TimelineWindow::Impl::TrackerRowAt(int y) const {
  auto* item = static_cast<CLayerTimelineItem*>(mTable->GetItemAt(RowAtY(y)));
  if (item == nullptr || item->GetKind() != CParameterItem::kKind) return nullptr;
  auto* row = static_cast<CParameterItem*>(item);
  // A switched-off effect's parameters take no drops, as they take no clicks.
  return row->IsActive() && TakesTrackerData(row->GetParameter()) ? row : nullptr;
}

bool TimelineWindow::Impl::DropTrackerAt(IDataObject* data, POINTL screen) {
  POINT at{screen.x, screen.y};
  ScreenToClient(mWindow, &at);
  mTrackerDropRow = -1;
  Redraw();
  CParameterItem* row = TrackerRowAt(at.y);
  const TCalvetDataObject* drag = TCalvetDataObject::FromDrag(data);
  UInt8 bytes[kTrackerDragSize] = {};
  Size size = Size(sizeof bytes);
  ObjectID clip;
  SInt32 index = 0;
  // Read again at the drop: unreadable data, or a tracker gone since the drag began, is refused.
  if (row == nullptr || drag == nullptr ||
      drag->CopyData(kTrackerDragFlavor, bytes, &size) != noErr ||
      !DecodeTrackerDrag(bytes, size_t(size), clip, index) || gTrackerFinder == nullptr ||
      !gTrackerFinder(clip, index))
    return false;
  mTrackerDrops.push_back(row->GetParameter().GetObjectID());
  PostMessageA(mWindow, kMsgApplyTrackers, 0, 0);
  return true;
}

void TimelineWindow::Impl::ApplyQueuedTrackers() {
  std::vector<ObjectID> drops;
  drops.swap(mTrackerDrops);
  // Found again by id: a row (or its layer) may have gone since the drop.
  NodeGraph* graph = mTable->GetCompGraph();
  for (const ObjectID& id : drops) {
    auto* parameter = graph != nullptr
                          ? dynamic_cast<KeyframedParameter*>(graph->FindParameterByID(id))
                          : nullptr;
    if (parameter == nullptr) continue;
    try {
      Post(ApplyTrackerToParameter(*parameter, mTable->GetDialogs().trackerIntegrators));
    } catch (const LException& e) {
      Str255 text;
      StdStringToPStr(e.what(), text);
      ShowWarningBox(text);
    }
  }
  Sync();
}

void TimelineWindow::Impl::DragOverAt(POINTL screen) {
  POINT at{screen.x, screen.y};
  ScreenToClient(mWindow, &at);
  if (mTrackerDrag) {
    const CParameterItem* row = TrackerRowAt(at.y);
    const SInt32 over = row != nullptr ? RowAtY(at.y) : -1;
    if (over == mTrackerDropRow) return;
    mTrackerDropRow = over;
    Redraw();
    return;
  }
  const SInt32 row =
      mTable->GetLayerDropRow(SInt16(std::clamp<LONG>(at.y - kRulerHeight, -32000, 32000)));
  if (row == mDropRow && mDropLineLeft == 0) return;
  mDropRow = row;
  mDropLineLeft = 0;
  Redraw();
}

bool TimelineWindow::Impl::DropAt(IDataObject* data, POINTL screen) {
  DragOverAt(screen);
  const SInt32 dropRow = mDropRow;
  mDropRow = -1;
  Redraw();
  const TCalvetDataObject* drag = TCalvetDataObject::FromDrag(data);
  UInt8 bytes[kClipRowDragSize] = {};
  Size size = Size(sizeof bytes);
  ObjectID clip;
  // The data is read again at the drop: a drag whose data cannot be read changes nothing.
  if (drag == nullptr || drag->CopyData(kClipRowDragFlavor, bytes, &size) != noErr ||
      !DecodeClipRowDrag(bytes, size_t(size), clip))
    return false;
  try {
    std::unique_ptr<UndoAction> action = mTable->DropClip(clip, dropRow);
    if (!action) return false;
    Post(std::move(action));
  } catch (const LException&) {
    Sync();
    return false;
  }
  return true;
}
