/*
 * Keeps the clips and compositions that bin items own, streams them with their window state, and
 * carries out a clip's save and revert requests. Items are written as a version followed by their
 * data, and ReadData must take the fields back in the order WriteData put them. Save and revert
 * questions go through services lent by the item's bin, or a local fallback when there are none.
 * Changes that affect the project file mark the project document modified.
 */
#include "app/project/BinItems.h"

#include <cctype>
#include <cstring>

#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "base/PStrings.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "comp/CompGraph.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "platform/classlib/LDocument.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// Without save services the question is still asked (the documents' own dialog), so that a
// changed clip can be left unsaved; a save itself fails, and every revert is cancelled.
class NoClipSaveServices : public ClipSaveServices {
 public:
  SInt16 AskSaveChanges(ConstStr255Param caption) override {
    return GetDocumentQuestions().AskSaveChanges(caption);
  }
  bool SaveClip(Clip&, SInt32, const FSSpec&) override { return false; }
  bool AskRevertClip(ConstStr255Param, SInt16&) override { return false; }
};

// A null handle matches nothing, not even another null. The sizes are compared first, so memcmp
// cannot run past the shorter block.
bool SameBlock(Handle a, Handle b) {
  if (a == nullptr || b == nullptr) return false;
  Size size = GetHandleSize(a);
  return size == GetHandleSize(b) && std::memcmp(*a, *b, size_t(size)) == 0;
}

void MarkProjectDocumentModified() {
  if (ProjectDoc* doc = ProjectDocument()) doc->SetModified(true);
}

}  // namespace

BinItem::~BinItem() = default;

void BinItem::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

bool BinItem::UsesFile(const FSSpec&) const { return false; }

SInt16 BinItem::AskSaveChanges(bool) { return kAnswerDontSave; }

// Read is called here and not in BinItem's constructor, because a virtual call made while the base
// is being built would not reach this class's ReadData.
ClipBinItem::ClipBinItem(LStream& stream, StreamReader& reader) { Read(stream, reader); }

// The reference may be empty; GetClipOrNull then gives null, which delete accepts.
ClipBinItem::~ClipBinItem() { delete mClip.GetClipOrNull(); }

// Callers get a usable service even when the item is in no bin or the bin lends none, so none of
// them has to test for null.
ClipSaveServices& ClipBinItem::SaveServices() const {
  static NoClipSaveServices none;  // it holds nothing
  ClipSaveServices* lent = GetBin() != nullptr ? GetBin()->GetClipSaves() : nullptr;
  return lent != nullptr ? *lent : none;
}

ObjectID ClipBinItem::GetObjectID() const { return mClip.GetClip()->GetObjectID(); }

bool ClipBinItem::UsesFile(const FSSpec& spec) const {
  const Clip* clip = mClip.GetClipOrNull();
  if (clip == nullptr || !clip->IsFileBacked()) return false;
  const FSSpec& own = clip->GetFootageSpec();
  // The names are Pascal strings: byte 0 is the length and the characters start at 1. "Shot.mov"
  // and "SHOT.MOV" both have length 8 and match; names of different length are rejected before the
  // loop.
  if (own.name[0] != spec.name[0]) return false;
  for (int i = 1; i <= own.name[0]; ++i) {
    if (std::tolower(own.name[i]) != std::tolower(spec.name[i])) return false;
  }
  return true;
}

bool ClipBinItem::IsFileSpecified() const { return mClip.GetClip()->IsFileBacked(); }

bool ClipBinItem::IsModified() const { return mClip.GetClip()->HasUnsavedFrames(); }

SInt16 ClipBinItem::AskSaveChanges(bool closing) {
  Str255 name, caption;
  StdStringToPStr(mClip.GetClip()->GetName(), name);
  MakeSaveChangesCaption(name, closing, caption);
  return SaveServices().AskSaveChanges(caption);
}

bool ClipBinItem::DoSave() {
  try {
    Clip* clip = mClip.GetClip();
    FSSpec none{};
    // Only a straight-alpha clip is written over its footage. Any other goes through DoSaveAs with
    // an empty specification, so the services ask for a file and a success also marks the project
    // modified.
    if (clip->GetAlphaMode() != kAlphaStraight) return DoSaveAs(none);
    return SaveServices().SaveClip(*clip, kClipSaveInPlace, clip->GetFootageSpec());
  } catch (...) {
    return false;
  }
}

bool ClipBinItem::DoSaveAs(const FSSpec& spec) {
  try {
    if (!SaveServices().SaveClip(*mClip.GetClip(), kClipSaveAs, spec)) return false;
  } catch (...) {
    return false;
  }
  // The new file is the clip's footage now: the project file names the old one until saved.
  MarkProjectDocumentModified();
  return true;
}

// Unlike DoSaveAs, a successful copy leaves the project document unmarked.
bool ClipBinItem::DoSaveCopyAs(const FSSpec& spec) {
  try {
    return SaveServices().SaveClip(*mClip.GetClip(), kClipSaveCopyAs, spec);
  } catch (...) {
    return false;
  }
}

// Unlike the save methods this catches nothing, so an empty range or an unreadable frame reaches
// the caller as an exception. False means only that the question was cancelled.
bool ClipBinItem::DoRevert() {
  Clip& clip = *mClip.GetClip();
  Str255 name;
  StdStringToPStr(clip.GetName(), name);
  ClipSaveServices& services = SaveServices();
  SInt16 scope = services.GetRevertScope();
  if (!services.AskRevertClip(name, scope)) return false;
  // The scope is remembered only after the question is confirmed; a cancelled one leaves the
  // earlier choice in place.
  services.SetRevertScope(scope);
  ClipFrameRange range;
  const char* what = "frame range";
  switch (scope) {
    case kRevertAllFrames:
      range = clip.GetFrameRange();
      break;
    case kRevertSelectionRange:
      range = clip.GetInOutRange();
      what = "in/out range";
      break;
    default:
      // Any scope other than the two above means the current frame, as a range of one: at frame 12
      // it is 12 to 12. The empty flag comes from the whole clip, so a clip without frames is
      // still refused below.
      range = ClipFrameRange{clip.GetFrameRange().empty, clip.GetCurrentFrame(),
                             clip.GetCurrentFrame()};
      break;
  }
  if (range.empty)
    ThrowLException(kGenericError, "revert \"{}\": the clip's {} is empty", clip.GetName(), what);
  RevertFrames(range.first, range.last);
  return true;
}

void ClipBinItem::RevertFrames(SInt32 first, SInt32 last) {
  Clip& clip = *mClip.GetClip();
  // The open window hears of each frame read again (Clip::RevertFrame broadcasts its area) and
  // redraws it when it shows it.
  // The progress windows lent up the project document's chain, or none shown.
  FrameRangeProgress none;
  ProjectDoc* doc = ProjectDocument();
  FrameRangeProgress* lent = doc != nullptr ? doc->FindService<FrameRangeProgress>() : nullptr;
  FrameRangeProgress& progress = lent != nullptr ? *lent : none;
  // Both ends are included, so frames 0 to 5 (six frames, difference 5) run without a window and 0
  // to 6 shows one. Widening to 64 bits keeps the subtraction from overflowing.
  progress.Begin(SInt64(last) - first > 5, " Reverting....", first, last);
  // The destructor ends the progress on every way out, including an exception thrown by a frame or
  // by the failure report below.
  struct End {
    FrameRangeProgress& progress;
    ~End() { progress.End(); }
  } end{progress};
  SInt16 failed = noErr;
  SInt32 failedFrame = 0;
  // The 64-bit counter can step past the largest SInt32, so the loop still ends when last is that
  // value.
  for (SInt64 frame = first; frame <= last; ++frame) {
    const SInt16 result = clip.RevertFrame(SInt32(frame));
    // Only the first failure is kept for the report; the remaining frames are still tried.
    if (result != noErr && failed == noErr) {
      failed = result;
      failedFrame = SInt32(frame);
    }
    if (progress.Update()) break;
  }
  // A frame the footage did not give back is said, not passed over as reverted.
  if (failed != noErr)
    ThrowLException(failed, "revert \"{}\": frame {} could not be read from the footage",
                    clip.GetName(), failedFrame);
}

void ClipBinItem::SetWindowState(Handle block) {
  // The comparison has to come before the reset, while the old block is still held. The first
  // block ever set marks nothing, but null in place of a held block counts as a difference.
  if (mWindowState && !SameBlock(mWindowState.get(), block)) MarkProjectDocumentModified();
  mWindowState.reset(block);
}

void ClipBinItem::RefreshWindowState() const {
  const Clip& clip = *mClip.GetClip();
  Handle now = clip.GetViewers().CaptureWindowState(clip);
  // With nothing captured, the last saved layout stays, so a closed window keeps its place in the
  // project.
  if (now == nullptr) return;
  if (mWindowState && !SameBlock(mWindowState.get(), now)) MarkProjectDocumentModified();
  mWindowState.reset(now);
}

void ClipBinItem::Resolve(StreamableObject*, bool) {
  if (!mReopen) return;
  // Cleared before the window is opened, so a later Resolve does not open it again. ReadData only
  // records the wish.
  mReopen = false;
  if (Project* project = CurrentProject()) project->GetRootBin().OpenClip(mClip, false);
}

void ClipBinItem::ResolveTree(StreamableObject* parent, bool renewIDs) {
  BinItem::ResolveTree(parent, renewIDs);
  mClip.GetClip()->ResolveTree(this, renewIDs);
}

// The clip's frame, whether its window is open (or was when a close began), the saved window
// state.
void ClipBinItem::WriteData(LStream& stream, StreamWriter& writer) const {
  const Clip& clip = *mClip.GetClip();
  writer.WriteObject(clip);
  stream.WriteBoolean(mWindowOpenAtClose || clip.GetViewers().HasOpenWindow(clip));
  // The layout has to be refreshed before the block is written, or the file would get the one from
  // the previous refresh.
  RefreshWindowState();
  WriteHandleBlock(stream, mWindowState.get());
}

void ClipBinItem::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  // Held here until the whole item is read: a stream constructor that fails
  // part-way runs no destructor of its own.
  std::unique_ptr<StreamableObject> object = reader.ReadNewObject();
  bool reopen = stream.ReadBoolean();
  OwnedHandle state(ReadHandleBlock(stream));
  // An object that is not a clip is deleted on return and the present clip reference stays. The
  // Boolean and the block have been read by then, so the stream stands at the item's end either
  // way.
  if (auto* clip = dynamic_cast<Clip*>(object.get())) {
    object.release();
    delete mClip.GetClipOrNull();
    mClip.SetClip(clip);
  }
  mReopen = reopen;
  mWindowState = std::move(state);
}

CompBinItem::CompBinItem(LStream& stream, StreamReader& reader) { Read(stream, reader); }

CompBinItem::~CompBinItem() { delete mComposition; }

ObjectID CompBinItem::GetObjectID() const {
  ThrowIfNil(mComposition);
  return mComposition->GetObjectID();
}

void CompBinItem::ResolveTree(StreamableObject* parent, bool renewIDs) {
  BinItem::ResolveTree(parent, renewIDs);
  // A missing composition is tolerated here, whereas GetObjectID and WriteData throw for it.
  if (mComposition != nullptr) mComposition->ResolveTree(this, renewIDs);
}

// Overrides BinItem::Write to stamp version 2. With the base's version 1, ReadData would leave the
// window Boolean unread in the stream.
void CompBinItem::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kCompStreamVersion);
  WriteData(stream, writer);
}

void CompBinItem::WriteData(LStream& stream, StreamWriter& writer) const {
  ThrowIfNil(mComposition);
  writer.WriteObject(*mComposition);
  stream.WriteBoolean(mWindowOpen);
}

void CompBinItem::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  std::unique_ptr<StreamableObject> object = reader.ReadNewObject();
  auto* composition = dynamic_cast<CorvaxCompGraph*>(object.get());
  // Checked before the release, so an object of the wrong class is still deleted by its unique_ptr
  // when this throws, and the old composition is untouched.
  ThrowIfNil(composition);
  object.release();
  delete mComposition;
  mComposition = composition;
  // The version test comes first so that a version 1 item consumes no byte here: its data ends
  // with the composition, and the next byte belongs to whatever follows.
  mWindowOpen = version >= 2 && stream.ReadBoolean();
}

// Callers should test HasObjectID first, which is false for these items.
ObjectID EmptyBinItem::GetObjectID() const {
  ThrowLException(kGenericError, "bin: an empty item has no object id");
}

// Pairs each stream tag with the function that constructs its class, so this has to run before a
// project is read.
void RegisterProjectClasses() {
  RegisterStreamClass(ProjectBin::kStreamTag, CreateStreamable<ProjectBin>);
  RegisterStreamClass(ClipBinItem::kStreamTag, CreateStreamable<ClipBinItem>);
  RegisterStreamClass(CompBinItem::kStreamTag, CreateStreamable<CompBinItem>);
  RegisterStreamClass(RotosplineBinItem::kStreamTag, CreateStreamable<RotosplineBinItem>);
  RegisterStreamClass(MotionTrackerBinItem::kStreamTag, CreateStreamable<MotionTrackerBinItem>);
  RegisterStreamClass(CorvaxCompGraph::kStreamTag, CreateStreamable<CorvaxCompGraph>);
}
