// The undoable edits of the project's content. An action never holds a pointer
// to the clip or composition it concerns: it keeps the clip's id and finds the
// clip through the current project each time it runs, or it keeps a
// memory-stream snapshot (native byte order) of the whole bin item or
// composition, from which a removed object is rebuilt with its ids.
//
//   action                code    text  already done  Redo                   Undo
//   AddClipAction         'acAC'  1034  yes           rebuild from snapshot  snapshot, remove
//   RemoveClipAction      'rcAC'  1035  no            snapshot, remove       rebuild
//   AddCompAction         'aCAC'  1038  yes           rebuild from snapshot  remove
//   RemoveCompAction      'rCAC'  1039  no            snapshot, remove       rebuild
//   ReplaceFootageAction  'unAC'  1086  no            new footage            old footage
//   ClipSettingsAction    'unAC'  1087  no            new settings           old settings
//   DeleteClipAndLayersAction 'ClAC' 1037 no          delete the layers,     the clip back, then
//                                                     then remove the clip   the layers in place
//
// Taking the snapshot again just before each removal means a rebuilt object
// comes back as it stood at that moment, not as it stood when the action was
// made; a rebuilt composition opens its window again. A clip or composition
// the project does not hold (or a snapshot that does not read back as one)
// fails with 'nilP'.
#pragma once

#include <vector>

#include "base/streams/ObjectID.h"
#include "base/streams/StreamFormat.h"
#include "base/undo/UndoAction.h"
#include "clip/Clip.h"

class CompLayer;
class CorvaxCompGraph;
class Project;

enum : SInt32 {
  kMsgAddFootage = 1034,
  kMsgRemoveFootage = 1035,
  kMsgNewComposite = 1038,
  kMsgClipUsedInComposite = 1033,
  kMsgRemoveClipAndLayers = 1037,
  kMsgRemoveComposite = 1039,
  kMsgReplaceFootage = 1086,
  kMsgClipSettings = 1087,
};

class ProjectAction : public UndoAction {
 public:
  bool CanRedo() const override { return true; }
  bool CanUndo() const override { return true; }
  UInt32 GetMemoryCost() const override { return sizeof(*this); }
  // The live project; 'nilP' without one.
  virtual Project* GetProject() const;

 protected:
  static void DescribeWith(SInt32 messageNumber, std::string& out);
};

class ClipAction : public ProjectAction {
 public:
  const ObjectID& GetClipID() const { return mClipID; }
  UInt32 GetMemoryCost() const override { return sizeof(*this); }

 protected:
  explicit ClipAction(const Clip& clip) : mClipID(clip.GetObjectID()) {}
  Clip& FindClip() const;

 private:
  ObjectID mClipID;
};

class ClipSaveRestoreAction : public ClipAction {
 public:
  UInt32 GetMemoryCost() const override;
  Handle GetSnapshot() const { return mSnapshot.get(); }

 protected:
  // Takes the snapshot at once.
  explicit ClipSaveRestoreAction(const Clip& clip);
  void TakeSnapshot();
  void RestoreClipItem();
  void RemoveClipItem();

 private:
  OwnedHandle mSnapshot;
  // Where the item stood when it was removed: a rebuilt item goes back there, ahead of the
  // compositions whose layers show its clip (the file reads them in bin order). -1: at the end.
  SInt32 mBinIndex = -1;
};

class AddClipAction : public ClipSaveRestoreAction {
 public:
  // The clip must already be in the project's bin.
  explicit AddClipAction(const Clip& clip) : ClipSaveRestoreAction(clip) {}
  OSType GetTypeCode() const override { return 'acAC'; }
  bool IsAlreadyDone() const override { return true; }
  void Redo() override { RestoreClipItem(); }
  void Undo() override;
  void GetDescription(std::string& out) const override { DescribeWith(kMsgAddFootage, out); }
};

class RemoveClipAction : public ClipSaveRestoreAction {
 public:
  // The clip stays in the project until the action is pushed.
  explicit RemoveClipAction(const Clip& clip) : ClipSaveRestoreAction(clip) {}
  OSType GetTypeCode() const override { return 'rcAC'; }
  bool IsAlreadyDone() const override { return false; }
  void Redo() override;
  void Undo() override { RestoreClipItem(); }
  void GetDescription(std::string& out) const override { DescribeWith(kMsgRemoveFootage, out); }
};

// The composition is found again by its id, so that one of several in the project is the one
// removed and rebuilt.
class CompSaveRestoreAction : public ProjectAction {
 public:
  UInt32 GetMemoryCost() const override;
  Handle GetSnapshot() const { return mSnapshot.get(); }

 protected:
  CompSaveRestoreAction();
  void TakeSnapshot(const CorvaxCompGraph& composition);
  void RestoreComposition();
  // The composition of the id ('nilP' when the project does not hold it).
  CorvaxCompGraph& FindComposition() const;
  void RemoveComposition();

  ObjectID mCompositionID;
  bool mHasID = false;

 private:
  OwnedHandle mSnapshot;
};

class AddCompAction : public CompSaveRestoreAction {
 public:
  // The composition must already be in the project; snapshotted at once.
  explicit AddCompAction(const CorvaxCompGraph& composition);
  OSType GetTypeCode() const override { return 'aCAC'; }
  bool IsAlreadyDone() const override { return true; }
  void Redo() override { RestoreComposition(); }
  void Undo() override { RemoveComposition(); }
  void GetDescription(std::string& out) const override { DescribeWith(kMsgNewComposite, out); }
};

class RemoveCompAction : public CompSaveRestoreAction {
 public:
  // The snapshot is taken when the action runs. Without a composition: the project's first one
  // when the action first runs.
  RemoveCompAction() = default;
  explicit RemoveCompAction(const CorvaxCompGraph& composition);
  OSType GetTypeCode() const override { return 'rCAC'; }
  bool IsAlreadyDone() const override { return false; }
  void Redo() override;
  void Undo() override { RestoreComposition(); }
  void GetDescription(std::string& out) const override { DescribeWith(kMsgRemoveComposite, out); }
};

// Points the clip at other footage (its own footage, never a proxy's), and back on undo; the
// clip's load range, in/out range and current frame come back with the old footage as they stood
// before the replacement (the new footage may have cut them). A replacement or its undo that
// fails (the save question cancelled, no importer for the file, ranges the new footage does not
// reach) leaves the clip on the footage it had, with its ranges and its window, and throws, so
// that the stack does not move: -32500 (already said) for a cancel, the code and words otherwise.
// A clip that had no footage has none to go back to: that step cannot be undone.
class ReplaceFootageAction : public ClipAction {
 public:
  ReplaceFootageAction(const Clip& clip, const FSSpec& newSpec, OSType newType);
  bool IsAlreadyDone() const override { return false; }
  bool CanUndo() const override { return mOldType != 0; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { DescribeWith(kMsgReplaceFootage, out); }
  UInt32 GetMemoryCost() const override { return sizeof(*this); }

  // Where the clip stood in its footage: what a replacement may cut and its undo puts back.
  struct Place {
    ClipFrameRange load, inOut;
    SInt32 current = 0;
  };

 private:
  void Switch(Clip& clip, const FSSpec& spec, OSType type, const FSSpec& backSpec, OSType backType);

  FSSpec mNewSpec;
  OSType mNewType;
  FSSpec mOldSpec;
  OSType mOldType;
  Place mOldPlace;
};

class ClipSettingsAction : public ClipAction {
 public:
  ClipSettingsAction(const Clip& clip, const ClipParams& newSettings);
  bool IsAlreadyDone() const override { return false; }
  void Redo() override { FindClip().ApplySettings(mNewSettings); }
  void Undo() override { FindClip().ApplySettings(mOldSettings); }
  void GetDescription(std::string& out) const override { DescribeWith(kMsgClipSettings, out); }
  UInt32 GetMemoryCost() const override { return sizeof(*this); }

 private:
  ClipParams mOldSettings;
  ClipParams mNewSettings;
};

// The layers of the project's compositions that show the clip, composition by composition in bin
// order, each bottom first.
std::vector<CompLayer*> CollectClipLayers(const Project& project, const Clip& clip);

// A clip removed with the layers that show it, as one step: the layers go first (each remembering
// its place and the mattes it fed), then the clip; undo brings the clip back and then the layers,
// into their places with their settings. Layers find their clip by its id, which the rebuilt clip
// keeps, so they show it again.
class DeleteClipAndLayersAction : public CompositeUndoAction {
 public:
  // The layers as CollectClipLayers gives them; the clip stays until the action is pushed.
  DeleteClipAndLayersAction(const Clip& clip, const std::vector<CompLayer*>& layers);
  OSType GetTypeCode() const override { return 'ClAC'; }
  void GetDescription(std::string& out) const override;
};
