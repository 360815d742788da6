// Save jobs: a run of frames written to a movie or a numbered image sequence. A job class says
// where each frame comes from (GetFrame); RunSaveJob does the rest: the save dialog, the exporter
// (Exporters.h), the progress dialog, the frame loop, the temporary files and their renaming, the
// flatten question and the clean-up after a failure or a stop.
//
// Files: nothing the user sees changes before every frame is written. A sequence's frames go to
// temporary files in the cache folder, beside a reserved name no second save can take, and are
// moved onto their final names only after the exporter's Finish; a failure or a stop deletes them,
// so the files under the final names stay as they were. A movie exporter builds its file in the
// cache folder and moves it over the target in one step.
//
// Save kinds (Exporters.h): 105 writes a clip back over its own footage (only the frames with
// unsaved changes, unless the preference forces whole new files), 106 writes a clip to a new
// file that becomes its footage, 118 writes a new file and changes no clip. 105 and 106 write the
// clip's whole frame range, since the file they write becomes the clip's whole footage.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "clip/Clip.h"
#include "graphics/GraphicPort.h"
#include "media/Exporters.h"
#include "media/FileTypes.h"
#include "media/SequenceName.h"
#include "platform/movie/StandardFile.h"

// The save dialog's question before existing files are replaced and its alert of a refused frame
// range, as the program shows them (its own dialog and alert), and what an AVI export asks, handed
// with the job by whoever makes it; true from the question is "Replace". Unset (no user
// interface): message boxes with the same texts.
using ReplaceFilesQuestion = std::function<bool()>;
using InvalidEntryAlert = std::function<void(const std::string& message)>;
// The compression settings dialog that the save dialog's "Settings..." opens: edits the settings
// and answers true for OK. Unset without a user interface (the button then does nothing). The
// application also lends it up its commander chain, for the panels that edit a compression.
struct CompressionSettingsDialog {
  std::function<bool(ExportCompression&)> edit;
};
struct SaveDialogQuestions {
  ReplaceFilesQuestion replaceFiles;
  InvalidEntryAlert invalidEntry;
  AviCompressorQuestion aviCompressor;
  CompressionSettingsDialog compressionSettings;
};

class SaveClass {
 public:
  explicit SaveClass(const ClipRef& clip);
  virtual ~SaveClass() = default;
  SaveClass(const SaveClass&) = delete;
  SaveClass& operator=(const SaveClass&) = delete;

  // 0 when the user chose a file, -128 when the dialog was cancelled.
  virtual SInt16 RunDialog(const char* defaultName);
  // Fills the port (of `bounds`, 'BGRA') with the frame to write. The base leaves it.
  virtual SInt16 GetFrame(const GrPortPtr& port, SInt32 frame);
  // The frames written and accepted: the clip's loaded range; an empty one throws -1.
  virtual void SetRange();
  virtual SInt16 GetDialogID() const { return 182; }

  SInt32 firstFrame = 0, lastFrame = 0;
  SInt32 rangeLow = 0, rangeHigh = 0;
  SInt32 channelMode = kChannelsRGBA;
  IOType fileType;
  FSSpec destination{};
  bool channelsFixed = false;
  std::unique_ptr<IOClass> exporter;
  ClipRef clip;
  SInt32 saveKind = kSaveKindCopy;
  // Save (kind 105) writes whole new files instead of only the changed frames.
  bool forceNewFiles = false;
  NameBreakdownRecord frameNames;
  Rect bounds{0, 0, 0, 0};
  bool showDialog = true;
  SInt32 animationKind = kSaveAnimation;
  ExportCompression compression;
  bool mergeWithOriginal = true;
  bool mergeFixed = false;
  SaveDialogQuestions questions;
};

// A clip's own frames, in the footage's alpha convention (a clip that inverts its footage's alpha
// when reading inverts it back).
class SaveFilm : public SaveClass {
 public:
  // destination: null for none (the dialog asks).
  SaveFilm(const ClipRef& clip, SInt32 saveKind, const FSSpec* destination, const IOType& type);
  SInt16 GetFrame(const GrPortPtr& port, SInt32 frame) override;
  // Kinds 105 and 106 rewrite the footage: the clip's whole frame range; 118 the loaded range.
  void SetRange() override;
};

class NodeGraph;
class RenderStop;

// The composition window a render follows: it shows each frame as it is written, and the frame it
// showed before once the render is over.
class CompositeJobView {
 public:
  virtual ~CompositeJobView() = default;
  // The composition's frame shown (1 at time 0).
  virtual SInt32 ShownFrame() const = 0;
  // Shows the composition's frame `frame`: drawn at once with redraw, else at the next update.
  virtual void ShowFrame(SInt32 frame, bool redraw) = 0;
};

// A composition rendered frame by frame through its node graph. Frame n (1-based) is the
// composition's frame at time (n - 1) frame durations. The frame span is the render's, set by
// whoever starts the job; the dialog is the render save dialog. With a view, the view shows each
// frame written (the composition's frame at that time) and, when the job is destroyed, the frame
// it showed when the job was made; that last one is drawn at the next update, once the caller has
// put the composition's own render settings back.
class SaveComposite : public SaveClass {
 public:
  // outputClip may be empty: the job then has no clip and runs without a dialog. view may be null.
  SaveComposite(const ClipRef& outputClip, NodeGraph& graph, SInt32 first, SInt32 last,
                SInt32 frameDuration, SInt32 timeScale, CompositeJobView* view = nullptr);
  ~SaveComposite() override;
  // -128 when the render was interrupted.
  SInt16 GetFrame(const GrPortPtr& port, SInt32 frame) override;
  void SetRange() override;
  SInt16 GetDialogID() const override { return 184; }

  // The alpha the file gets: the engine's colour premultiplied over the matte colour (black
  // leaves it as rendered), or with straightAlpha the colour un-premultiplied.
  bool straightAlpha = false;
  RGBColor matte{0, 0, 0};

  CompositeJobView* const view;
  const SInt32 savedFrame;
  // The starter's Stop of each frame's render; none when null.
  RenderStop* renderStop = nullptr;

 private:
  NodeGraph& mGraph;
  SInt32 mFirst, mLast, mFrameDuration, mTimeScale;
};

// A composition preview: the composition rendered frame by frame and scaled to `bounds` (the
// preview's size, not the composition's), written to `destination` as a movie without a dialog.
// Frame n (1-based) is the composition's frame at (n - 1) frame durations; an empty range ends the
// job before anything is written.
class SavePreview : public SaveClass {
 public:
  SavePreview(const FSSpec& destination, NodeGraph& graph, const Rect& bounds,
              const ClipFrameRange& frames, SInt32 frameDuration, SInt32 timeScale);
  // -128 when the render was interrupted.
  SInt16 GetFrame(const GrPortPtr& port, SInt32 frame) override;
  void SetRange() override;

  // The starter's Stop of each frame's render; none when null.
  RenderStop* renderStop = nullptr;

 private:
  NodeGraph& mGraph;
  ClipFrameRange mFrames;
  SInt32 mFrameDuration, mTimeScale;
};

// 0 when every frame was written and the file is in place; -128 when the dialog was cancelled or
// the progress dialog stopped; -108 when no exporter fits or an unexpected exception escaped;
// otherwise the error that ended the job (already reported).
SInt16 RunSaveJob(SaveClass& job, const char* defaultName);

// What the save dialog and its item handler share, one per dialog run.
struct SaveDialogData {
  const IOType* fileType = nullptr;
  bool merge = false;
  SInt32 startFrame = 0, endFrame = 0;
  SInt32 rangeLow = 0, rangeHigh = 0;
  bool accepted = false;
  bool isCopy = false;
  bool clipHasFootage = false;
  FSSpec footageSpec{};
  SInt32 channelMode = 0;
  ExportCompression compression;
  bool channelsFixed = false, mergeFixed = false;
  SaveDialogQuestions questions;
};

// The save dialog's items.
enum : SInt16 {
  kSaveItemFileType = 13,
  kSaveItemMerge = 14,
  kSaveItemChannels = 16,
  kSaveItemLayers = 17,
  kSaveItemStart = 18,
  kSaveItemEnd = 19,
  kSaveItemSettings = 23,
};

// The item handler of the save dialog: what the dialog does with the item (StandardFile.h).
SInt16 SaveDialogHook(SInt16 item, SFDialogModel& dialog, SaveDialogData& data);
// The typed name with the row's extension (and, for a sequence, its frame number).
std::string RenameForRow(const std::string& name, const IOType& row);
// The dialog on the settings: true when it was confirmed; false, nothing changed, when it was
// cancelled or is unset.
bool RunCompressionSettings(const CompressionSettingsDialog& dialog, ExportCompression& settings);
// 0 to go ahead; -45 when a frame file is locked (after a message); -48 when the user declined to
// replace existing frame files.
SInt16 CheckSequenceTargets(const FSSpec& sequence, bool checkLocked, bool checkExisting,
                            SInt32 first, SInt32 last, const SaveDialogQuestions& questions);
// 0 for "Replace", -48 for "Cancel".
SInt16 AskReplaceExistingFiles(const SaveDialogQuestions& questions);

// The resource file's string list and item of the save dialog's prompt ("Save File As:").
constexpr SInt16 kSavePromptStringList = 200;
constexpr SInt16 kSavePromptStringIndex = 2;
