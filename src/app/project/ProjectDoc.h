// The document that holds the one open project: it owns the Project, the one
// undo stack (inside its undo attachment) and the project file (".cpj", type
// 'cpr ', creator "ZTRP"): one object- stream file holding one 'pdoc' object,
// version 4 written, 2 to 4 read:
//
//   1  the project ('proj' frame)                  versions 2-4
//   2  bool: a composition window was open          2-4
//      (which ones: the composition items' own flags, 'cmBI' version 2)
//   3  handle: the composition windows' states      2-4
//      (opaque here: CompViewState.h of the viewers)
//   4  bool; when 1 a 'tlSt' frame (timeline)       2-4
//      (written while the timeline window exists)
//   5  bool; when 1 a 'ceSt' frame (curve editor)   2-4
//   6  'bwst' frame: the bin window's state         3-4
//   7  bool; when 1 a 'ppSt' frame (effect controls) 4
//
// Saving writes a temporary file beside the project and replaces the old file
// only once the new one is complete, so a save that fails or is cut off at any
// point leaves the old file readable. Opening a file that fails for any reason
// leaves a new empty project, never a half-read one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/project/PluginPaletteState.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectWindowState.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamableObject.h"
#include "base/undo/UndoCommander.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LDocument.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/toolbox/MacTypes.h"

class ClipRef;
class Project;
class CorvaxCompGraph;

constexpr OSType kProjectFileType = 'cpr ';
constexpr OSType kProjectFileCreator = 'ZTRP';
// The undo-steps preference's default, until the preferences set it.
constexpr UInt32 kDefaultUndoSteps = 10;

class ProjectDoc : public LDocument,
                   public LListener,
                   public StreamableObject,
                   public CUndoCommander {
 public:
  static constexpr OSType kStreamTag = 'pdoc';
  static constexpr UInt32 kStreamVersion = 4;
  static constexpr UInt32 kOldestVersion = 2;

  // An empty name gives "Untitled Project-<n>.cpj", n counting the untitled
  // projects of the run (ProjectDocHooks::untitledProjects).
  explicit ProjectDoc(LCommander* superCommander, const std::string& name = std::string());
  // Deletes the undo history before the project, so that no action outlives
  // what it names.
  ~ProjectDoc() override;

  // Reads the project file into a new document and gives it the file. On any
  // failure the half-read document is deleted, a new empty one takes its place,
  // and the exception goes on (ProjectFileTooNew and ProjectFileTooOld for
  // versions outside 2 to 4).
  static ProjectDoc* OpenFile(const FSSpec& spec, LCommander* superCommander);

  Project* GetProject() const { return mProject; }
  // The bin window's title: the name given when the document was made (the file's name for an
  // opened project) and every name set since; reading the file leaves it.
  const std::string& GetBinWindowTitle() const { return mBinWindowTitle; }
  // Appends ".cpj" unless the name ends with it, takes the file and marks the
  // document specified.
  void SetFileSpec(const FSSpec& spec);
  void GetFileSpec(FSSpec& spec) const { spec = mFileSpec; }
  void SetProjectName(const std::string& name);
  UInt32 GetUndoDepth() const;
  void SetUndoDepth(UInt32 depth);
  CUndoStackAttachment* GetUndoAttachment() const { return mUndo; }
  Handle GetCompositionViewState() const { return mCompViewState.get(); }
  // Takes the handle; a state other than the stored one (a first one, none, or
  // other bytes) marks the document modified.
  void SetCompositionViewState(Handle state);
  const BinWindowState& GetBinWindowState() const { return mBinWindowState; }
  bool IsSavingACopy() const { return mSavingACopy; }
  // The effect controls palette's state the file held; null when it held none. The palette
  // takes it when its window is made, and a save without a palette writes it back.
  PluginPaletteState* GetPaletteState() const { return mPaletteState.get(); }
  // The curve editor window a file read says was open; null when it was closed.
  const ProjectWindowState* GetCurveEditorState() const { return mCurveEditorState.get(); }
  // The timeline window's state a file read held; null when it held none.
  const TimelineWindowState* GetTimelineState() const { return mTimelineState.get(); }

  // LCommander: Save (105, enabled while modified), Save As (106) and Save A Copy As (118).
  bool ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override;

  // The keys the project's windows leave, to the handler below.
  bool HandleKeyPress(const EventRecord& event) override;

  // LDocument
  StringPtr GetDescriptor(Str255 outDescriptor) const override;
  bool UsesFileSpec(const FSSpec& spec) const override;
  OSType GetFileType() const override { return kProjectFileType; }
  bool AttemptClose(bool recordIt) override;
  bool AttemptQuit(SInt32 saveOption) override;
  // Writes the file; UserCancelled from the writer returns quietly with nothing
  // changed on disk.
  void DoSave() override;
  void DoAESave(FSSpec& spec, OSType fileType) override;
  // Only when modified and specified: closes without questions and opens the
  // file again.
  void DoRevert() override;

  // Save (Save As when unspecified), Save As and Save A Copy As, each after the
  // clips' questions; false when something was cancelled.
  bool SaveProject();
  bool SaveProjectAs();
  bool SaveProjectCopyAs();
  // A copy of the project as it is now at `spec`, asking and showing nothing: the document stays
  // on its own file, modified as it was. False when it was not written.
  bool WriteCopyQuietly(const FSSpec& spec) noexcept;
  // The clips' save questions, in bin order; false when one was cancelled or
  // its save failed.
  bool SaveModifiedClips(bool closing);
  void ForgetWindowsOpenAtClose();
  // Removes the clip as one undo step. When layers show it, asks first whether they may go too
  // (message 1033), and they go with it; a clip with unsaved frames gets its save question.
  // False, with nothing changed, when a question was cancelled or the save failed; 'nilP' for
  // an empty reference.
  bool RemoveClipFromProject(const ClipRef& clip);

  // CUndoCommander: every undoable edit posted through the document marks it
  // modified.
  void PostAction(UndoAction* action) override;

  // LListener
  void ListenToMessage(MessageT message, void* ioParam) override;

  // StreamableObject
  void Resolve(StreamableObject* parent, bool renewIDs) override;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  Project* mProject = nullptr;
  std::string mBinWindowTitle;
  CUndoStackAttachment* mUndo = nullptr;
  FSSpec mFileSpec{};
  ServiceSet mLent;
  OwnedHandle mCompViewState;
  BinWindowState mBinWindowState;
  bool mReopenComposition = false;
  bool mSavingACopy = false;
  std::unique_ptr<PluginPaletteState> mPaletteState;
  std::unique_ptr<ProjectWindowState> mCurveEditorState;
  std::unique_ptr<TimelineWindowState> mTimelineState;
};

// The bin window's state at a save, as the platform's windows lend it: true with the state
// filled while the document has a bin window; without one the state the file held is written
// back.
struct BinWindowStateSource {
  std::function<bool(const ProjectDoc& doc, BinWindowState& out)> capture;
};

// The keys the project's windows leave (the composition window's frame keys, Space, the in/out
// keys), handled by the application above this layer; false: not used, they go on up.
using ProjectKeyHandler = bool (*)(const Project* project, const EventRecord& event);
using CompositionWindowQuery = bool (*)(const CorvaxCompGraph& composition);
using CompositionWindowCloser = void (*)();
// What the document finds up its commander chain (the application lends it): its keys, and the
// compositions' windows as the viewers have them: the opener runs for each composition whose
// window a project file read says was open (the first composition for a file older than the
// composition items' open flags), the query says whether a composition's window is open now,
// which a save writes into its bin item, and the closer runs when the document goes, before its
// compositions. Each unset does nothing (no window open). The windows are those its project's
// clips and compositions open in, handed to the project as the document makes it.
struct ProjectDocHooks {
  ProjectKeyHandler keys = nullptr;
  ProjectWindows windows;
  // What the project's clips save through and what they ask of their windows, the player and
  // the progress, handed to the project with the windows.
  ClipSaveServices* clipSaves = nullptr;
  ClipViewerServices* clipViewers = nullptr;
  // The untitled projects of the run so far, which an untitled document counts on for its
  // name; none: it is the first.
  SInt32* untitledProjects = nullptr;
  CompositionWindowOpener openComposition = nullptr;
  CompositionWindowQuery compositionIsOpen = nullptr;
  CompositionWindowCloser closeCompositions = nullptr;
  // What the viewers do once Undo, Undo Step or Redo Step has run on the project: its windows
  // show the change at once, not at their next look.
  void (*undone)() = nullptr;
  // The composition windows' states at a save: a new block (the caller owns it) made from the
  // stored one with the open windows' states in it, which the document stores
  // (SetCompositionViewState) and writes, or null to write the stored one as it is.
  Handle (*compositionViewStates)(Handle stored) = nullptr;
  // The timeline window: at a save the state filled and true while the window exists; after a
  // file read that held a state, once the compositions' windows are open, the timeline put back
  // as it was.
  bool (*timelineState)(TimelineWindowState& out) = nullptr;
  void (*applyTimelineState)(const TimelineWindowState& state) = nullptr;
  // The curve editor window: at a save the state filled and true while the window is open;
  // after a file read whose state says it was open (and after its compositions' windows), the
  // window reopened there.
  bool (*curveEditorState)(ProjectWindowState& out) = nullptr;
  void (*reopenCurveEditor)(const ProjectWindowState& state) = nullptr;
  // The effect controls palette's state at a save: true with the state filled while the palette
  // window exists.
  bool (*paletteState)(PluginPaletteState& out) = nullptr;
};

// The one project document, or null while there is none.
ProjectDoc* ProjectDocument();
// Makes ProjectDocument() null without deleting the document (the application's quit, after
// which the document only waits for the commander chain to delete it).
void ForgetProjectDocument();
