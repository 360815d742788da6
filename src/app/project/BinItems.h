// The items of the project's bin. Each owns the model object it stands for: a
// clip item its clip, a composition item its composition; rotospline and motion
// tracker items hold nothing and exist only so that files that hold them can be
// read.
//
// Clip items also answer the project document's save questions for their clip.
// The questions and the save jobs go through a ClipSaveServices, so that the
// protocol runs without a screen.
#pragma once

#include <memory>

#include "base/streams/ObjectID.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamableObject.h"
#include "clip/Clip.h"
#include "platform/toolbox/MacTypes.h"

class CorvaxCompGraph;

// Answers of AskSaveChanges (kAnswer...) come with the clip.

// The save modes of a clip's save job.
enum : SInt32 {
  kClipSaveInPlace = 105,
  kClipSaveAs = 106,
  kClipSaveCopyAs = 118,
};

// The frames a revert reads again from the footage.
enum : SInt16 {
  kRevertAllFrames = 0,
  kRevertSelectionRange = 1,  // the in/out range
  kRevertCurrentFrame = 2,
};

class ClipSaveServices {
 public:
  virtual ~ClipSaveServices() = default;
  // The Save Changes dialog with the caption (MakeSaveChangesCaption);
  // kAnswer...
  virtual SInt16 AskSaveChanges(ConstStr255Param caption) = 0;
  // Runs a save job in the given mode; an empty specification asks for the
  // file. True on success.
  virtual bool SaveClip(Clip& clip, SInt32 mode, const FSSpec& spec) = 0;
  // The Revert question for the clip's name: `scope` (kRevert...) is the
  // choice to start on and, on Revert, the one chosen; false on Cancel.
  virtual bool AskRevertClip(ConstStr255Param name, SInt16& scope) = 0;
  // The scope the Revert question starts on, the last one chosen (kept by services that live
  // for the run): the current frame until then.
  virtual SInt16 GetRevertScope() const { return kRevertCurrentFrame; }
  virtual void SetRevertScope(SInt16) {}
};

class ProjectBin;

class BinItem : public StreamableObject {
 public:
  static constexpr UInt32 kStreamVersion = 1;

  ~BinItem() override;

  OSType GetStreamTag() const override { return GetItemTag(); }
  void Write(LStream& stream, StreamWriter& writer) const override;

  virtual OSType GetItemTag() const = 0;
  virtual ObjectID GetObjectID() const = 0;
  // False for the legacy items that cannot answer GetObjectID; the bin's
  // lookups skip them.
  virtual bool HasObjectID() const { return true; }
  virtual bool UsesFile(const FSSpec& spec) const;
  virtual bool IsDocument() const { return false; }
  virtual bool IsFileSpecified() const { return false; }
  virtual bool IsModified() const { return false; }
  virtual SInt16 AskSaveChanges(bool closing);
  virtual bool DoSave() { return false; }
  virtual bool DoSaveAs(const FSSpec&) { return false; }
  virtual bool DoSaveCopyAs(const FSSpec&) { return false; }
  virtual bool DoRevert() { return false; }
  // The bin that holds the item (its services), set by the bin as it takes the item in and
  // cleared as it lets it go; null while no bin holds it.
  const ProjectBin* GetBin() const { return mBin; }
  void SetBin(const ProjectBin* bin) { mBin = bin; }

 protected:
  BinItem() = default;

 private:
  const ProjectBin* mBin = nullptr;
};

class ClipBinItem : public BinItem {
 public:
  static constexpr OSType kStreamTag = 'clBI';

  ClipBinItem() = default;
  ClipBinItem(LStream& stream, StreamReader& reader);
  ~ClipBinItem() override;  // deletes the clip

  OSType GetItemTag() const override { return kStreamTag; }
  // The clip's id; 'nilP' for an empty reference.
  ObjectID GetObjectID() const override;
  // The same file means the same full path, compared without regard to case as
  // Windows does.
  bool UsesFile(const FSSpec& spec) const override;
  bool IsDocument() const override { return true; }
  bool IsFileSpecified() const override;
  bool IsModified() const override;
  SInt16 AskSaveChanges(bool closing) override;
  // Through the save services of the item's bin (none: the documents' question is asked and
  // every save fails). Never throw: a failure answers false.
  bool DoSave() override;
  bool DoSaveAs(const FSSpec& spec) override;
  bool DoSaveCopyAs(const FSSpec& spec) override;
  // The Revert question, then the frames of the chosen scope read again from
  // the footage, each frame that has changes (with a progress window past six
  // frames, whose Stop ends it after the frame in hand); false when cancelled.
  // An empty range throws LException -1.
  bool DoRevert() override;
  // The same without the question: the frames first to last.
  void RevertFrames(SInt32 first, SInt32 last);
  // The save services of the item's bin.
  ClipSaveServices& SaveServices() const;

  const ClipRef& GetClipRef() const { return mClip; }
  // The item owns the clip of the reference from now on.
  void SetClipRef(const ClipRef& clip) { mClip = clip; }
  Handle GetWindowState() const { return mWindowState.get(); }
  // Takes the block. Replacing a held block by one that differs marks the
  // project document modified.
  void SetWindowState(Handle block);
  // The open window's layout taken as the saved state (SetWindowState's marking); nothing
  // without an open window.
  void RefreshWindowState() const;
  bool GetReopenFlag() const { return mReopen; }
  // A close or quit shuts the clip's window before the project's save question: set then, the
  // project written still reopens the window.
  void SetWindowOpenAtClose(bool open) { mWindowOpenAtClose = open; }

  void Resolve(StreamableObject* parent, bool renewIDs) override;
  void ResolveTree(StreamableObject* parent, bool renewIDs) override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  ClipRef mClip;
  // Refreshed from the open window as the item is written.
  mutable OwnedHandle mWindowState;
  bool mReopen = false;
  bool mWindowOpenAtClose = false;
};

// Stream versions: 1 holds the composition's frame; 2 adds a Boolean after it, whether the
// composition's window was open when the project was written.
class CompBinItem : public BinItem {
 public:
  static constexpr OSType kStreamTag = 'cmBI';
  static constexpr UInt32 kCompStreamVersion = 2;

  CompBinItem() = default;
  CompBinItem(LStream& stream, StreamReader& reader);
  ~CompBinItem() override;  // deletes the composition

  OSType GetItemTag() const override { return kStreamTag; }
  ObjectID GetObjectID() const override;
  CorvaxCompGraph* GetComposition() const { return mComposition; }
  // Replaces the pointer without deleting the previous composition.
  void SetComposition(CorvaxCompGraph* composition) { mComposition = composition; }
  // Set by the project document before it writes the project, and by reading a version 2 item
  // (a version 1 item reads as closed).
  bool IsWindowOpen() const { return mWindowOpen; }
  void SetWindowOpen(bool open) { mWindowOpen = open; }

  void ResolveTree(StreamableObject* parent, bool renewIDs) override;
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Anything but a composition in the frame fails with 'nilP'.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  CorvaxCompGraph* mComposition = nullptr;
  bool mWindowOpen = false;
};

// Items without data or id: asked for an id they throw LException -1.
class EmptyBinItem : public BinItem {
 public:
  ObjectID GetObjectID() const override;
  bool HasObjectID() const override { return false; }
  void WriteData(LStream&, StreamWriter&) const override {}
  void ReadData(LStream&, UInt32, StreamReader&) override {}
};

class RotosplineBinItem : public EmptyBinItem {
 public:
  static constexpr OSType kStreamTag = 'rsBI';
  RotosplineBinItem() = default;
  RotosplineBinItem(LStream& stream, StreamReader& reader) { Read(stream, reader); }
  OSType GetItemTag() const override { return kStreamTag; }
};

class MotionTrackerBinItem : public EmptyBinItem {
 public:
  static constexpr OSType kStreamTag = 'mtBI';
  MotionTrackerBinItem() = default;
  MotionTrackerBinItem(LStream& stream, StreamReader& reader) { Read(stream, reader); }
  OSType GetItemTag() const override { return kStreamTag; }
};

// Registers the bin's and the bin items' stream classes, with the
// composition's; the clip's are RegisterClipClasses.
void RegisterProjectClasses();
