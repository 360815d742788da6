// The Super Clone palette's view: the four sources of the super clone's target (the clip of the
// front canvas) with their clips, frame locks, frames and offsets, and the choice of the master.
// It follows the front canvas and its frame while idling, and shows the record again whenever
// the sources change elsewhere (a stroke fixing a picked offset).
#pragma once

#include <array>
#include <vector>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/classlib/LView.h"
#include "viewers/clip/ClipView.h"

class Clip;
class CompLayer;
class CColorIconToggleButton;
class ClickCaption;
class FilmClass;
class LimitLEditField;
class TGroupButton;
struct SuperCloneSettings;

class CloneView : public LView, public LListener, public LPeriodical {
 public:
  static constexpr ClassIDT class_ID = 'CLnv';
  static constexpr SInt32 kRows = 4;
  explicit CloneView(const SPaneInfo& info);
  ~CloneView() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // The palette's view; null before the palette is built.
  static CloneView* Get();
  // Its panes are found (FinishCreateSelf has run).
  bool IsBuilt() const { return mBuilt; }

  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  void SpendTime(const EventRecord& event) override;
  // A double click between the rows' controls resets the offset of the row it is beside.
  void ClickSelf(const SMouseDownEvent& event) override;

  // Every control again from the target's record.
  void ShowTarget();
  // The row's button clicked: that source becomes the master (F1 to F4).
  void PressSourceButton(SInt32 row);

  // The two "Clone Source" dialogs; true on OK with the numbers and mode chosen.
  static bool EditSourceFrame(SInt32& ioFrame, SInt32& ioMode);
  static bool EditSourceOffset(SInt32& ioX, SInt32& ioY, SInt32& ioMode);

 private:
  struct Row {
    TGroupButton* selector = nullptr;
    LPopupButton* source = nullptr;
    CColorIconToggleButton* lock = nullptr;
    ClickCaption* frame = nullptr;
    ClickCaption* x = nullptr;
    ClickCaption* y = nullptr;
  };
  std::vector<Clip*> ProjectClips() const;
  void BuildClipMenus(SuperCloneSettings& s);
  // For a composition target: each row lists the composition's layers, the top one first.
  void BuildLayerMenus(SuperCloneSettings& s);
  void ShowFrames();
  void ShowOffsets();
  void EnableRows(bool enabled);
  SInt32 CurrentFrame() const;
  // The front canvas's clip becomes the target.
  void FollowFrontCanvas();

  std::array<Row, kRows> mRows;
  LCaption* mMasterCaption = nullptr;
  LCheckBox* mOverlay = nullptr;
  LimitLEditField* mOpacity = nullptr;
  CColorIconToggleButton* mGray = nullptr;  // "Gray overlay mode"
  Clip* mShown = nullptr;                   // the target the controls show
  SInt32 mShownFrame = 0;
  size_t mShownClips = 0;
  std::vector<CompLayer*> mShownLayers;  // listed for a composition target, the top one first
  bool mLoading = false;                 // the controls are being set: their messages are not edits
  bool mStale = false;                   // the record changed elsewhere
  bool mKeysOverlay = false;             // Shift and Alt held with the tool: the overlay shows
  friend bool IsSuperCloneOverlayShown(const FilmClass& canvas);
  // "Display Source Overlay" of the target set from elsewhere (the film window's Alt+O): its check
  // box follows without counting as a click, and the front canvas is redrawn.
  void SetSuperCloneOverlayShown(bool shown);
  friend void SetSuperCloneOverlayShown(bool shown);
  bool mBuilt = false;
};

void RegisterSuperCloneClasses();
// The super clone's source drawn over every canvas while its palette is built and shows it.
void InstallSuperCloneHooks(FilmClass::CanvasHooks& hooks);

// The source row (0 to 3) a function key (its Mac key code) chooses: F1 to F4; -1 for any other.
SInt32 CloneSourceKeyRow(UInt8 keyCode);
// A film or composition window's function key: F1 to F4 press the palette's source buttons (not
// under the rotospline tool); false when the palette is not there or the key is not one of them.
bool PressCloneSourceKey(UInt8 keyCode);

// True while the canvas shows the target clip with "Display Source Overlay" on (or Shift and Alt
// held, or a Shift+Alt drag running) and the super clone is the tool: the canvas then shows, at
// the overlay opacity, what a stroke would copy to each of its pixels.
bool IsSuperCloneOverlayShown(const FilmClass& canvas);
// "Display Source Overlay" of the target set from elsewhere (the film window's Alt+O): its check
// box follows without counting as a click, and the front canvas is redrawn.
void SetSuperCloneOverlayShown(bool shown);
