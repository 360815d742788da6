// The project's root bin: a flat list of the items it owns, in the order they
// were added. It is what the project file stores of the project's content and
// what the undo snapshots of added and removed clips and compositions are taken
// from. The bin broadcasts nothing; the project does, around the bin's adds and
// removes.
#pragma once

#include <vector>

#include "app/project/BinItems.h"
#include "base/streams/StreamableObject.h"

class CorvaxCompGraph;

// Opens a clip's window (the clip window lies with the viewers, above the project).
using ClipWindowOpener = void (*)(const ClipRef& clip);
// The load dialog of OpenClip with askSettings: the clip's settings and the frames to load, which
// it loads when confirmed; false when the user cancels.
using ClipLoadAsker = bool (*)(const ClipRef& clip);
// Closes a clip's window: 0, or -128 when it refuses.
using ClipWindowCloser = SInt16 (*)(const ClipRef& clip);
// Opens the window of the project's composition (or brings it forward).
using CompositionWindowOpener = void (*)(CorvaxCompGraph& composition);
// Closes every window that shows the composition (its composition window, its timeline).
using CompositionWindowsCloser = void (*)(CorvaxCompGraph& composition);
// Shows the composition's timeline behind its window, which stays in front; a composition without
// one gets a new one at its first place.
using TimelineWindowShower = void (*)(CorvaxCompGraph& composition);

// The windows a project's clips and compositions open in, which lie above the project: its
// document hands them to the project it makes, as the application lends them. Each unset does
// nothing (nothing opens, nothing to close, opening asks nothing).
struct ProjectWindows {
  ClipWindowOpener openClip = nullptr;
  ClipLoadAsker askClipLoad = nullptr;
  ClipWindowCloser closeClip = nullptr;
  CompositionWindowOpener openComposition = nullptr;
  CompositionWindowsCloser closeComposition = nullptr;
  TimelineWindowShower showTimeline = nullptr;
};

class ProjectBin : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'prBN';
  static constexpr UInt32 kStreamVersion = 1;

  // Its clips and compositions open in the windows given, its clips save through the services
  // given (none: ClipBinItem's default), and each clip added asks the viewers given (none: the
  // clip keeps its own).
  explicit ProjectBin(const ProjectWindows& windows = ProjectWindows{},
                      ClipSaveServices* clipSaves = nullptr,
                      ClipViewerServices* clipViewers = nullptr)
      : mWindows(windows), mClipSaves(clipSaves), mClipViewers(clipViewers) {}
  ProjectBin(LStream& stream, StreamReader& reader);
  ProjectBin(const ProjectBin&) = delete;
  ProjectBin& operator=(const ProjectBin&) = delete;
  ~ProjectBin() override;  // deletes the items, last first

  // Takes the item and appends it.
  void AddItem(BinItem* item);
  // Takes the item and puts it at the index (clamped to the list).
  void InsertItem(BinItem* item, SInt32 index);
  // -1 when the bin does not hold the item.
  SInt32 IndexOfItem(const BinItem* item) const;
  // Unlinks the first item with the id and hands it back; null when there is
  // none.
  BinItem* RemoveItem(const ObjectID& id);
  SInt32 CountItems() const { return SInt32(mItems.size()); }
  // std::out_of_range at or past the count.
  BinItem* GetItemAt(SInt32 index) const;
  // Lookups by id skip items that have no id (legacy rotospline and tracker
  // items).
  BinItem* FindItem(const ObjectID& id) const;
  ClipBinItem* FindClipItem(const ObjectID& id) const;
  CompBinItem* FindCompItem(const ObjectID& id) const;
  void CollectClipItems(std::vector<ClipBinItem*>& out) const;
  void CollectCompItems(std::vector<CompBinItem*>& out) const;

  // Appends a clip item for the reference and marks the project document
  // modified.
  void AddClip(const ClipRef& clip);
  // Deletes the clip's item (and the clip) and marks the project document
  // modified; 'nilP' for an empty reference.
  void RemoveClip(const ClipRef& clip);
  void AddComposition(CorvaxCompGraph* composition);
  void RemoveComposition(CorvaxCompGraph* composition);
  bool ContainsFile(const FSSpec& spec) const;

  // 0, -43 (the bin does not hold the clip) or -128 (cancelled). A held clip's
  // window opens through the bin's windows (none: nothing opens).
  // With askSettings the load dialog runs first: cancelled, a window not yet
  // open stays closed (-128); an open one is only brought forward (0).
  SInt16 OpenClip(const ClipRef& clip, bool askSettings);
  // 0, or -128 when the clip's window refuses to close; 'nilP' for an empty
  // reference. The window closes through the bin's windows.
  SInt16 CloseClipWindow(const ClipRef& clip);
  // The composition's window opened (or brought forward) through the bin's windows. A project
  // read with its composition window open reopens it.
  void OpenCompositionWindow(CorvaxCompGraph& composition);
  // The composition's window and its timeline behind it: a composition made or brought back by an
  // undo or redo opens with both, and a bin row's double click brings both forward.
  void OpenCompositionWindows(CorvaxCompGraph& composition);
  // Every window that shows the composition closed: the project runs it before it removes the
  // composition, so that no window outlives it.
  void CloseCompositionWindows(CorvaxCompGraph& composition);
  const ProjectWindows& GetWindows() const { return mWindows; }
  ClipSaveServices* GetClipSaves() const { return mClipSaves; }

  OSType GetStreamTag() const override { return kStreamTag; }
  void ResolveTree(StreamableObject* parent, bool renewIDs) override;
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Reads into an empty bin; a count beyond what the stream can hold, or an
  // object that is not a bin item, fails with LException -1.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  void DeleteItems();
  void Adopt(BinItem& item);

  std::vector<BinItem*> mItems;
  ProjectWindows mWindows;
  ClipSaveServices* mClipSaves;
  ClipViewerServices* mClipViewers = nullptr;
};

// A clip's document is its item in the current project's root bin: these services answer the
// clip's save question, its save and the closing and reopening of its window through that item.
// The viewer answers are the defaults (no view, no window); the user interface's services derive
// from this class and answer them.
class BinClipViewers : public ClipViewerServices {
 public:
  bool FrontmostViewShows(const Clip&) override { return false; }
  void StopPlayback() override {}
  bool HasOpenWindow(const Clip&) override { return false; }
  void* FindOpenDocument(const Clip&) override { return nullptr; }

  bool HasDocument(const Clip& clip) override;
  SInt16 AskSaveChanges(Clip& clip) override;
  // In place when the clip is file-backed (ClipBinItem::DoSave), else DoSaveAs with no file.
  bool SaveChanges(Clip& clip) override;
  void CloseWindow(Clip& clip) override;
  void ReopenWindow(Clip& clip) override;
};
