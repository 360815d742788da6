/*
 * Keeps the project's items in one owning list and looks them up by id, pointer or class tag.
 * Items coming in through add, insert or read all pass through Adopt, which ties them to this bin,
 * while RemoveItem cuts that tie and hands ownership to the caller. Window requests go to the
 * function pointers in mWindows, and an unset pointer means the step is skipped. The clip viewer
 * services at the end work the other way round: they start from a clip and find its item through
 * the current project's root bin.
 */
#include "app/project/ProjectBin.h"

#include <algorithm>

#include <memory>
#include <stdexcept>

#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "comp/CompGraph.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// Marks whichever document ProjectDocument() returns, and does nothing when there is none. Only
// the four clip and composition calls use it; AddItem, InsertItem and RemoveItem leave the flag
// alone, so ReadData can fill the bin without marking the document.
void MarkProjectDocumentModified() {
  if (ProjectDoc* doc = ProjectDocument()) doc->SetModified(true);
}

}  // namespace

ProjectBin::ProjectBin(LStream& stream, StreamReader& reader) { Read(stream, reader); }

ProjectBin::~ProjectBin() { DeleteItems(); }

// Each item leaves the list and loses its bin pointer before it is deleted, so code run by its
// destructor cannot find it here again.
void ProjectBin::DeleteItems() {
  while (!mItems.empty()) {
    BinItem* item = mItems.back();
    mItems.pop_back();
    item->SetBin(nullptr);
    delete item;
  }
}

void ProjectBin::Adopt(BinItem& item) {
  item.SetBin(this);
  // The tag test is what makes the static_cast below valid. Without lent viewers the clip keeps
  // the ones it has.
  if (mClipViewers == nullptr || item.GetItemTag() != ClipBinItem::kStreamTag) return;
  if (Clip* clip = static_cast<ClipBinItem&>(item).GetClipRef().GetClip())
    clip->SetViewers(mClipViewers);
}

void ProjectBin::AddItem(BinItem* item) {
  ThrowIfNil(item);
  mItems.push_back(item);
  Adopt(*item);
}

void ProjectBin::InsertItem(BinItem* item, SInt32 index) {
  ThrowIfNil(item);
  // With three items, index 9 becomes 3 and appends, and -2 becomes 0 and puts the item first.
  index = std::clamp<SInt32>(index, 0, CountItems());
  mItems.insert(mItems.begin() + index, item);
  Adopt(*item);
}

// Compares pointers rather than ids, so items without an id are found too.
SInt32 ProjectBin::IndexOfItem(const BinItem* item) const {
  const auto at = std::find(mItems.begin(), mItems.end(), item);
  return at == mItems.end() ? -1 : SInt32(at - mItems.begin());
}

BinItem* ProjectBin::RemoveItem(const ObjectID& id) {
  for (auto it = mItems.begin(); it != mItems.end(); ++it) {
    if ((*it)->HasObjectID() && (*it)->GetObjectID() == id) {
      BinItem* item = *it;
      mItems.erase(it);
      // The caller owns the item from here on, so it must no longer point back to this bin.
      item->SetBin(nullptr);
      return item;
    }
  }
  return nullptr;
}

BinItem* ProjectBin::GetItemAt(SInt32 index) const {
  if (index < 0 || size_t(index) >= mItems.size()) throw std::out_of_range("ProjectBin::GetItemAt");
  return mItems[size_t(index)];
}

BinItem* ProjectBin::FindItem(const ObjectID& id) const {
  for (BinItem* item : mItems) {
    if (item->HasObjectID() && item->GetObjectID() == id) return item;
  }
  return nullptr;
}

ClipBinItem* ProjectBin::FindClipItem(const ObjectID& id) const {
  // Only the first item with the id is considered: if it is of another class the result is null,
  // and the search does not go on.
  return dynamic_cast<ClipBinItem*>(FindItem(id));
}

CompBinItem* ProjectBin::FindCompItem(const ObjectID& id) const {
  return dynamic_cast<CompBinItem*>(FindItem(id));
}

// Appends to out without clearing it. The pointers stay owned by the bin and are good only while
// their items live.
void ProjectBin::CollectClipItems(std::vector<ClipBinItem*>& out) const {
  for (BinItem* item : mItems) {
    if (item->GetItemTag() == ClipBinItem::kStreamTag)
      out.push_back(static_cast<ClipBinItem*>(item));
  }
}

void ProjectBin::CollectCompItems(std::vector<CompBinItem*>& out) const {
  for (BinItem* item : mItems) {
    if (item->GetItemTag() == CompBinItem::kStreamTag)
      out.push_back(static_cast<CompBinItem*>(item));
  }
}

void ProjectBin::AddClip(const ClipRef& clip) {
  auto item = std::make_unique<ClipBinItem>();
  item->SetClipRef(clip);
  AddItem(item.get());
  item.release();
  MarkProjectDocumentModified();
}

void ProjectBin::RemoveClip(const ClipRef& clip) {
  // The unique_ptr takes over what RemoveItem unlinked, so a clip item is deleted when this
  // function returns.
  std::unique_ptr<BinItem> item(RemoveItem(clip.GetClip()->GetObjectID()));
  if (item && item->GetItemTag() != ClipBinItem::kStreamTag) {
    AddItem(item.release());  // not a clip's item after all: leave it be
  }
  MarkProjectDocumentModified();
}

void ProjectBin::AddComposition(CorvaxCompGraph* composition) {
  ThrowIfNil(composition);
  auto item = std::make_unique<CompBinItem>();
  item->SetComposition(composition);
  AddItem(item.get());
  item.release();
  MarkProjectDocumentModified();
}

void ProjectBin::RemoveComposition(CorvaxCompGraph* composition) {
  ThrowIfNil(composition);
  std::unique_ptr<BinItem> item(RemoveItem(composition->GetObjectID()));
  if (item && item->GetItemTag() != CompBinItem::kStreamTag) AddItem(item.release());
  MarkProjectDocumentModified();
}

bool ProjectBin::ContainsFile(const FSSpec& spec) const {
  // Alias files resolve to themselves until aliases are files of their own on
  // this platform.
  FSSpec resolved = spec;
  for (BinItem* item : mItems) {
    if (item->UsesFile(resolved)) return true;
  }
  return false;
}

void ProjectBin::CloseCompositionWindows(CorvaxCompGraph& composition) {
  if (mWindows.closeComposition) mWindows.closeComposition(composition);
}

void ProjectBin::OpenCompositionWindow(CorvaxCompGraph& composition) {
  if (mWindows.openComposition) mWindows.openComposition(composition);
}

void ProjectBin::OpenCompositionWindows(CorvaxCompGraph& composition) {
  // The composition window comes first because the timeline is then shown behind it.
  OpenCompositionWindow(composition);
  if (mWindows.showTimeline) mWindows.showTimeline(composition);
}

SInt16 ProjectBin::OpenClip(const ClipRef& clip, bool askSettings) {
  if (FindClipItem(clip.GetClip()->GetObjectID()) == nullptr) return fnfErr;
  const bool ask = askSettings && mWindows.askClipLoad != nullptr;
  // The dialog comes before the window only when the clip has no open window, so a cancel leaves
  // nothing opened.
  if (ask && !clip.GetClip()->GetViewers().HasOpenWindow(*clip.GetClip())) {
    if (!mWindows.askClipLoad(clip)) return userCanceledErr;
    if (mWindows.openClip) mWindows.openClip(clip);
    return noErr;
  }
  if (mWindows.openClip) mWindows.openClip(clip);
  // The window was already open and has been brought forward, so the dialog's answer does not
  // change the result.
  if (ask) mWindows.askClipLoad(clip);
  return noErr;
}

SInt16 ProjectBin::CloseClipWindow(const ClipRef& clip) {
  // Called only for its failure on an empty reference, which must occur even when no closer is
  // set.
  clip.GetClip();
  return mWindows.closeClip ? mWindows.closeClip(clip) : SInt16(noErr);
}

void ProjectBin::ResolveTree(StreamableObject* parent, bool renewIDs) {
  StreamableObject::ResolveTree(parent, renewIDs);
  // Walks a copy, so a change to mItems while an item resolves cannot invalidate the loop.
  std::vector<BinItem*> items = mItems;
  for (BinItem* item : items) item->ResolveTree(this, renewIDs);
}

void ProjectBin::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void ProjectBin::WriteData(LStream& stream, StreamWriter& writer) const {
  stream.WriteInt32(SInt32(mItems.size()));
  for (const BinItem* item : mItems) writer.WriteObject(*item);
}

void ProjectBin::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  DeleteItems();
  // The count is checked against the space left before any object is read: if the remaining bytes
  // have room for three minimum frames, a count of 3 passes and 4 throws.
  SInt32 count = stream.ReadInt32();
  if (count < 0 || count > stream.GetBytesRemaining() / kMinimumFrameSize) {
    ThrowLException(kGenericError, "project bin: {} items, 0 to {} fit in the {} bytes left", count,
                    stream.GetBytesRemaining() / kMinimumFrameSize, stream.GetBytesRemaining());
  }
  try {
    for (SInt32 i = 0; i < count; ++i) {
      std::unique_ptr<StreamableObject> object = reader.ReadNewObject();
      auto* item = dynamic_cast<BinItem*>(object.get());
      if (item == nullptr)
        ThrowLException(kGenericError,
                        "project bin: an object of class {} where a bin item belongs",
                        TagText(object->GetStreamTag()));
      // Ownership moves to the bin only once the cast has shown a bin item; until then the
      // unique_ptr frees the object on a throw.
      object.release();
      AddItem(item);
    }
  } catch (...) {
    // A stream constructor that fails runs no destructor: free what was read.
    DeleteItems();
    throw;
  }
}

namespace {

ClipBinItem* CurrentItemOf(const Clip& clip) {
  Project* project = CurrentProject();
  return project ? project->GetRootBin().FindClipItem(clip.GetObjectID()) : nullptr;
}

}  // namespace

bool BinClipViewers::HasDocument(const Clip& clip) { return CurrentItemOf(clip) != nullptr; }

SInt16 BinClipViewers::AskSaveChanges(Clip& clip) {
  ClipBinItem* item = CurrentItemOf(clip);
  // A clip without an item in the current project has nowhere to save to, so the answer is not to
  // save.
  return item ? item->AskSaveChanges(false) : SInt16(kAnswerDontSave);
}

bool BinClipViewers::SaveChanges(Clip& clip) {
  ClipBinItem* item = CurrentItemOf(clip);
  if (item == nullptr) return false;
  return clip.IsFileBacked() ? item->DoSave() : item->DoSaveAs(FSSpec{});
}

void BinClipViewers::CloseWindow(Clip& clip) {
  if (Project* project = CurrentProject()) project->GetRootBin().CloseClipWindow(ClipRef(&clip));
}

void BinClipViewers::ReopenWindow(Clip& clip) {
  // Passing false skips the load dialog. The result is dropped, so a clip the bin does not hold
  // just stays closed.
  if (Project* project = CurrentProject()) project->GetRootBin().OpenClip(ClipRef(&clip), false);
}
