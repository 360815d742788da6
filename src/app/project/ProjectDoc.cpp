#include "app/project/ProjectDoc.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/Exceptions.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/ToolboxErrors.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "base/streams/StreamableFileReader.h"
#include "base/streams/StreamableFileWriter.h"
#include "comp/CompGraph.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

namespace {

constexpr SInt32 kMsgUntitledProject = 1079;  // "Untitled Project-"
constexpr SInt32 kMsgSaveProject = 949;       // "Save Project\tCtrl+S"
constexpr CommandT kCommandSave = 105;
constexpr CommandT kCommandSaveAs = 106;
constexpr CommandT kCommandSaveACopyAs = 118;
const unsigned char kProjectExtension[] = "\x04.cpj";

ProjectDoc* gProjectDocument = nullptr;

// A project that never had a bin window saves no place for it (an empty rectangle): the program
// places the window as for a new project.
const Rect kDefaultBinBounds{0, 0, 0, 0};

// The next untitled project's name, counting on the given count (none: the first).
std::string UntitledName(SInt32* count) {
  const SInt32 n = count != nullptr ? ++*count : 1;
  return PStrToStdString(GetAppString(kMsgUntitledProject)) + std::to_string(n) + ".cpj";
}

// The file name of a specification's path: after the last separator (the file
// system takes "/" as well as "\\").
std::string LeafName(const FSSpec& spec) {
  std::string path(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameBytes(Handle a, Handle b) {
  Size size = GetHandleSize(a);
  return size == GetHandleSize(b) && std::memcmp(*a, *b, size_t(size)) == 0;
}

}  // namespace

ProjectDoc* ProjectDocument() { return gProjectDocument; }

namespace {
const ProjectDocHooks& HooksOf(const LCommander& doc) {
  static const ProjectDocHooks kNone;
  const ProjectDocHooks* lent = doc.FindService<ProjectDocHooks>();
  return lent != nullptr ? *lent : kNone;
}

// After the undo stack's attachment, which has undone or redone the step by then: the viewers
// follow. It never stops the host.
class UndoneAttachment : public LAttachment {
 public:
  explicit UndoneAttachment(const LCommander& doc) : mDoc(doc) {}

 protected:
  void ExecuteSelf(MessageT message, void*) override {
    if (message != cmd_Undo && message != cmd_UndoStep && message != cmd_RedoStep) return;
    if (void (*undone)() = HooksOf(mDoc).undone) undone();
  }

 private:
  const LCommander& mDoc;
};
}  // namespace

void ForgetProjectDocument() { gProjectDocument = nullptr; }

ProjectDoc::ProjectDoc(LCommander* superCommander, const std::string& name)
    : LDocument(superCommander),
      CUndoCommander(this),
      mBinWindowState(kDefaultBinBounds, false, true) {
  const ProjectDocHooks& hooks = HooksOf(*this);
  auto project = std::make_unique<Project>(hooks.windows, hooks.clipSaves, hooks.clipViewers);
  project->SyncIDSeed();
  project->SetName(name.empty() ? UntitledName(hooks.untitledProjects) : name);
  mBinWindowTitle = project->GetName();
  project->AddListener(this);
  // The windows under the document (clip and composition windows) find its compositions by id.
  mLent.Lend(&project->GetGraphFinder());
  LendServices(&mLent);
  // Clips of forms that hold no compression read in on what the application lends new clips.
  project->LendToReaders(FindService<NewClipCompression>());
  // Its compositions' effects, read or made, come from the application's maker.
  project->SetEffectMaker(FindService<EffectNodeMaker>());
  auto undo = std::make_unique<CUndoStackAttachment>();
  AddAttachment(undo.get(), nullptr, true);
  mUndo = undo.release();
  mUndo->SetUndoDepth(kDefaultUndoSteps);
  AddAttachment(new UndoneAttachment(*this), nullptr, true);
  mProject = project.release();
  gProjectDocument = this;
}

ProjectDoc::~ProjectDoc() {
  if (CompositionWindowCloser close = HooksOf(*this).closeCompositions) close();
  if (gProjectDocument == this) gProjectDocument = nullptr;
  // The documents under this one (composition and clip windows) show the project's compositions
  // and clips: they go while those are whole. The commander's own destructor, which would delete
  // them otherwise, runs only after the project has gone, and a composition window's document
  // then wrote into its freed composition.
  while (!GetSubCommanders().empty()) delete GetSubCommanders().back();
  RemoveAttachment(mUndo);
  delete mUndo;
  mUndo = nullptr;
  LendServices(nullptr);
  delete mProject;
  mProject = nullptr;
}

ProjectDoc* ProjectDoc::OpenFile(const FSSpec& spec, LCommander* superCommander) {
  std::unique_ptr<ProjectDoc> doc(new ProjectDoc(superCommander, LeafName(spec)));
  try {
    StreamableFileReader reader(spec, kProjectFileCreator, kProjectFileType);
    reader.ReadObject(*doc);
    doc->ResolveTree(nullptr, false);
    doc->SetFileSpec(spec);
    doc->GetProject()->StartFreshIDRange();
  } catch (...) {
    doc.reset();
    // Owned by the super commander, or found through ProjectDocument().
    new ProjectDoc(superCommander);
    throw;
  }
  return doc.release();
}

void ProjectDoc::SetFileSpec(const FSSpec& spec) {
  mFileSpec = spec;
  EnsureSpecExtension(mFileSpec, kProjectExtension);
  SetSpecified(true);
}

void ProjectDoc::SetProjectName(const std::string& name) {
  ThrowIfNil(mProject);
  mProject->SetName(name);
  mBinWindowTitle = name;
}

bool ProjectDoc::HandleKeyPress(const EventRecord& event) {
  if (ProjectKeyHandler keys = HooksOf(*this).keys; keys != nullptr && keys(mProject, event))
    return true;
  return LDocument::HandleKeyPress(event);
}

bool ProjectDoc::ObeyCommand(CommandT command, void* ioParam) {
  switch (command) {
    case kCommandSave:
      SaveProject();
      return true;
    case kCommandSaveAs:
      SaveProjectAs();
      return true;
    case kCommandSaveACopyAs:
      SaveProjectCopyAs();
      return true;
    default:
      return LDocument::ObeyCommand(command, ioParam);
  }
}

void ProjectDoc::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                   UInt16& outMark, StringPtr outName) {
  switch (command) {
    case kCommandSave:
      outEnabled = IsModified();
      PStrCopy(outName, GetAppString(kMsgSaveProject));
      return;
    case kCommandSaveAs:
    case kCommandSaveACopyAs:
      outEnabled = true;
      return;
    default:
      LDocument::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}

UInt32 ProjectDoc::GetUndoDepth() const { return mUndo->GetUndoDepth(); }

void ProjectDoc::SetUndoDepth(UInt32 depth) { mUndo->SetUndoDepth(depth); }

void ProjectDoc::SetCompositionViewState(Handle state) {
  // A first state, too, is a change the file does not hold yet.
  const bool had = mCompViewState != nullptr;
  if (had != (state != nullptr) || (had && !SameBytes(mCompViewState.get(), state)))
    SetModified(true);
  mCompViewState.reset(state);
}

StringPtr ProjectDoc::GetDescriptor(Str255 outDescriptor) const {
  StdStringToPStr(mProject != nullptr ? mProject->GetName() : std::string(), outDescriptor);
  return outDescriptor;
}

bool ProjectDoc::UsesFileSpec(const FSSpec& spec) const {
  if (spec.vRefNum != mFileSpec.vRefNum || spec.parID != mFileSpec.parID) return false;
  if (spec.name[0] != mFileSpec.name[0]) return false;
  for (int i = 1; i <= spec.name[0]; ++i) {
    if (std::tolower(spec.name[i]) != std::tolower(mFileSpec.name[i])) return false;
  }
  return true;
}

bool ProjectDoc::AttemptClose(bool recordIt) {
  if (SaveModifiedClips(true) && LDocument::AttemptClose(recordIt)) return true;
  ForgetWindowsOpenAtClose();
  return false;
}

bool ProjectDoc::AttemptQuit(SInt32 saveOption) {
  if (SaveModifiedClips(true) && LDocument::AttemptQuit(saveOption)) return true;
  ForgetWindowsOpenAtClose();
  return false;
}

// A refused close leaves the windows it shut closed: a later save does not reopen them.
void ProjectDoc::ForgetWindowsOpenAtClose() {
  std::vector<ClipBinItem*> clips;
  mProject->GetRootBin().CollectClipItems(clips);
  for (ClipBinItem* item : clips) item->SetWindowOpenAtClose(false);
}

namespace {

// A failed save says so in a plain sentence with the file's path first, then what stood in the
// way (the failure's own words, else its error code's text), and goes on as a failure already
// reported.
[[noreturn]] void SayProjectNotSavedAndThrow(const FSSpec& spec, const LException& e) {
  if (e.GetErrorCode() == kVistrelAlreadyReported) throw e;
  std::string text = "The project could not be saved as \"" + PStrToStdString(spec.name) + "\".";
  std::string why = PStrToStdString(e.GetErrorString());
  if (why.empty()) {
    Str255 code;
    GetToolboxErrorText(SInt16(e.GetErrorCode()), code);
    why = PStrToStdString(code);
  }
  if (!why.empty()) text += "\r\r" + why;
  Str255 message;
  StdStringToPStr(text, message);
  ShowAlertOnce(message);
  ThrowLException(kVistrelAlreadyReported);
}

}  // namespace

void ProjectDoc::DoSave() {
  ThrowIfNil(mProject);
  const std::string keptName = mProject->GetName(), keptTitle = mBinWindowTitle;
  const SInt32 keptCount = mProject->GetSaveCount();
  // The project's stored name, its window's title and its save count as they were before a save
  // that did not land.
  auto putBack = [&] {
    SetProjectName(keptName);
    mBinWindowTitle = keptTitle;
    mProject->SetSaveCount(keptCount);
  };
  // The open windows' states go into the document as well as the file: a window closed after
  // the save, unchanged since, changes nothing. A copy stores them too, and a changed state
  // leaves the document modified.
  if (Handle(*states)(Handle) = HooksOf(*this).compositionViewStates)
    if (Handle current = states(mCompViewState.get())) SetCompositionViewState(current);
  try {
    StreamableFileWriter writer(mFileSpec, kProjectFileCreator, kProjectFileType, 1);
    SetProjectName(LeafName(mFileSpec));
    if (!mSavingACopy) mProject->SetSaveCount(mProject->GetSaveCount() + 1);
    writer.WriteObject(*this);
    // Only a file that landed counts as saved: Close replaces the old file, or
    // throws and leaves it.
    writer.Close();
  } catch (const UserCancelled&) {
    putBack();
    return;
  } catch (...) {
    putBack();
    throw;
  }
  if (mSavingACopy) {
    SetProjectName(keptName);
  } else {
    SetModified(false);
  }
}

void ProjectDoc::DoAESave(FSSpec& spec, OSType) {
  EnsureSpecExtension(spec, kProjectExtension);
  const FSSpec kept = mFileSpec;
  mFileSpec = spec;
  try {
    DoSave();
  } catch (const LException& e) {
    // A failed Save As leaves the project on the file it had, and says where and why.
    mFileSpec = kept;
    SayProjectNotSavedAndThrow(spec, e);
  } catch (...) {
    mFileSpec = kept;
    throw;
  }
  if (mSavingACopy) {
    mFileSpec = kept;
  } else {
    SetSpecified(true);
  }
}

bool ProjectDoc::SaveProject() {
  if (!SaveModifiedClips(false)) return false;
  if (!IsSpecified()) return Save();
  try {
    DoSave();
  } catch (const LException& e) {
    SayProjectNotSavedAndThrow(mFileSpec, e);
  }
  return true;
}

bool ProjectDoc::SaveProjectAs() {
  if (!SaveModifiedClips(false)) return false;
  return AskSaveAs(true);
}

bool ProjectDoc::WriteCopyQuietly(const FSSpec& spec) noexcept {
  const FSSpec kept = mFileSpec;
  const bool keptCopying = mSavingACopy, keptModified = IsModified();
  mSavingACopy = true;
  mFileSpec = spec;
  bool written = false;
  try {
    DoSave();
    written = true;
  } catch (...) {
  }
  mFileSpec = kept;
  mSavingACopy = keptCopying;
  SetModified(keptModified);
  return written;
}

bool ProjectDoc::SaveProjectCopyAs() {
  if (!SaveModifiedClips(false)) return false;
  mSavingACopy = true;
  bool saved = false;
  try {
    saved = AskSaveAs(true);
  } catch (...) {
    mSavingACopy = false;
    throw;
  }
  mSavingACopy = false;
  return saved;
}

bool ProjectDoc::SaveModifiedClips(bool closing) {
  ProjectBin& bin = mProject->GetRootBin();
  std::vector<BinItem*> items;
  for (SInt32 i = 0; i < bin.CountItems(); ++i) items.push_back(bin.GetItemAt(i));
  SInt16 answer = kAnswerSave;
  for (BinItem* item : items) {
    if (answer == kAnswerCancel) break;
    if (item->IsDocument() && item->IsModified()) {
      answer = item->AskSaveChanges(closing);
      if (answer == kAnswerSave) {
        bool saved = item->IsFileSpecified() ? item->DoSave() : item->DoSaveAs(FSSpec{});
        if (!saved) answer = kAnswerCancel;
      }
    }
    if (closing && answer != kAnswerCancel && item->GetItemTag() == ClipBinItem::kStreamTag) {
      auto* clipItem = static_cast<ClipBinItem*>(item);
      const Clip& clip = *clipItem->GetClipRef().GetClip();
      clipItem->SetWindowOpenAtClose(clip.GetViewers().HasOpenWindow(clip));
      bin.CloseClipWindow(clipItem->GetClipRef());
    }
  }
  return answer != kAnswerCancel;
}

bool ProjectDoc::RemoveClipFromProject(const ClipRef& clip) {
  if (mProject == nullptr) return true;
  Clip* removed = clip.GetClipOrNull();
  ThrowIfNil(removed);
  const std::vector<CompLayer*> layers = CollectClipLayers(*mProject, *removed);
  if (!layers.empty() && !AskOKCancel(GetAppString(kMsgClipUsedInComposite))) return false;
  // A clip with unsaved frames keeps them only when the user says so.
  if (ClipBinItem* item = mProject->GetRootBin().FindClipItem(removed->GetObjectID());
      item != nullptr && item->IsModified()) {
    const SInt16 answer = item->AskSaveChanges(true);
    if (answer == kAnswerCancel) return false;
    if (answer == kAnswerSave &&
        !(item->IsFileSpecified() ? item->DoSave() : item->DoSaveAs(FSSpec{})))
      return false;
  }
  if (layers.empty())
    PostAction(new RemoveClipAction(*removed));
  else
    PostAction(new DeleteClipAndLayersAction(*removed, layers));
  return true;
}

void ProjectDoc::DoRevert() {
  if (!IsModified() || !IsSpecified()) return;
  const FSSpec kept = mFileSpec;
  LCommander* super = GetSuperCommander();
  std::vector<ClipBinItem*> clips;
  mProject->GetRootBin().CollectClipItems(clips);
  for (ClipBinItem* item : clips) mProject->GetRootBin().CloseClipWindow(item->GetClipRef());
  try {
    Close();
  } catch (...) {
  }
  OpenFile(kept, super);
}

void ProjectDoc::PostAction(UndoAction* action) {
  CUndoCommander::PostAction(action);
  if (action != nullptr) SetModified(true);
}

void ProjectDoc::ListenToMessage(MessageT, void*) {}

void ProjectDoc::Resolve(StreamableObject*, bool) {
  mProject->ResolveTree(this, false);
  std::vector<CompBinItem*> items;
  mProject->GetRootBin().CollectCompItems(items);
  std::vector<CorvaxCompGraph*> reopen;
  for (CompBinItem* item : items)
    if (item->IsWindowOpen() && item->GetComposition() != nullptr)
      reopen.push_back(item->GetComposition());
  // A file from before the items kept their flags says only that the first one's was open.
  if (reopen.empty() && mReopenComposition)
    if (CorvaxCompGraph* first = mProject->GetFirstComposition()) reopen.push_back(first);
  mReopenComposition = false;
  // The compositions' windows come with the viewers; their listeners hear of them now.
  for (CorvaxCompGraph* composition : reopen) {
    mProject->BroadcastMessage(msg_CompositionAdded, composition);
    mProject->GetRootBin().OpenCompositionWindow(*composition);
    if (CompositionWindowOpener open = HooksOf(*this).openComposition) open(*composition);
  }
  const ProjectDocHooks& hooks = HooksOf(*this);
  if (mTimelineState && hooks.applyTimelineState) hooks.applyTimelineState(*mTimelineState);
  if (mCurveEditorState && hooks.reopenCurveEditor) hooks.reopenCurveEditor(*mCurveEditorState);
}

void ProjectDoc::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

// The composition windows' flags are what the viewers say; the timeline's and the curve editor's
// states while their windows exist, and the stored composition view state (the open windows'
// states taken in at the save) as it is.
void ProjectDoc::WriteData(LStream& stream, StreamWriter& writer) const {
  std::vector<CompBinItem*> items;
  mProject->GetRootBin().CollectCompItems(items);
  bool anyOpen = false;
  for (CompBinItem* item : items) {
    const CompositionWindowQuery isOpen = HooksOf(*this).compositionIsOpen;
    const bool open =
        isOpen != nullptr && item->GetComposition() != nullptr && isOpen(*item->GetComposition());
    item->SetWindowOpen(open);
    anyOpen = anyOpen || open;
  }
  writer.WriteObject(*mProject);
  stream.WriteBoolean(anyOpen);
  WriteHandleBlock(stream, mCompViewState.get());
  TimelineWindowState timeline;
  const ProjectDocHooks& hooks = HooksOf(*this);
  if (hooks.timelineState != nullptr && hooks.timelineState(timeline)) {
    stream.WriteBoolean(true);
    writer.WriteObject(timeline);
  } else {
    stream.WriteBoolean(false);
  }
  ProjectWindowState curveEditor;
  if (hooks.curveEditorState != nullptr && hooks.curveEditorState(curveEditor)) {
    stream.WriteBoolean(true);
    writer.WriteObject(CurveEditorWindowState(curveEditor));
  } else {
    stream.WriteBoolean(false);
  }
  BinWindowState bin = mBinWindowState;
  const BinWindowStateSource* binState = FindService<BinWindowStateSource>();
  if (binState != nullptr && binState->capture != nullptr && binState->capture(*this, bin))
    writer.WriteObject(bin);
  else
    writer.WriteObject(mBinWindowState);
  PluginPaletteState palette;
  if (hooks.paletteState != nullptr && hooks.paletteState(palette)) {
    stream.WriteBoolean(true);
    writer.WriteObject(palette);
  } else if (mPaletteState) {
    stream.WriteBoolean(true);
    writer.WriteObject(*mPaletteState);
  } else {
    stream.WriteBoolean(false);
  }
}

void ProjectDoc::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  if (version > kStreamVersion) throw ProjectFileTooNew();
  if (version < kOldestVersion) throw ProjectFileTooOld();
  reader.ReadObject(*mProject);
  mReopenComposition = stream.ReadBoolean();
  mCompViewState.reset(ReadHandleBlock(stream));
  // The timeline's and the curve editor's states are kept for their windows' reopening.
  mTimelineState.reset();
  if (stream.ReadBoolean()) {
    auto timeline = std::make_unique<TimelineWindowState>();
    reader.ReadObject(*timeline);
    mTimelineState = std::move(timeline);
  }
  mCurveEditorState.reset();
  if (stream.ReadBoolean()) {
    auto curveEditor = std::make_unique<CurveEditorWindowState>();
    reader.ReadObject(*curveEditor);
    mCurveEditorState = std::move(curveEditor);
  }
  if (version > 2) reader.ReadObject(mBinWindowState);
  mPaletteState.reset();
  if (version > 3 && stream.ReadBoolean()) {
    auto palette = std::make_unique<PluginPaletteState>();
    reader.ReadObject(*palette);
    mPaletteState = std::move(palette);
  }
}
