// The brushes palette and the brush control's preview in the "Tool Options" palette.
//
// BrushesView ('BRsH') shows the cells of its BrushPalette. A click selects a brush and
// broadcasts 'Brsh' with the selected index (also when the palette brush was not current, so the
// listener makes it current again); Shift-click stores the brush control's brush in the cell (the
// empty cell after the last brush appends); Ctrl-click deletes a brush, never the last one. In
// the FX set Shift-click saves the FX engine's brush over the cell's preset file (past the last:
// as a new preset, named in the name dialog) and Ctrl-click deletes a preset and its file once
// the user agrees.
// BrushPreview ('BrhP') draws the control's round brush at its size and feather; a click on it
// broadcasts 'BrCn', which makes the control's brush current.
//
// The "Brushes" section's pop-up commands end in BrushesView: the built-in brushes back, brush
// sets (".bsh", the brush list in the data fork) saved, loaded in place of the list or appended
// to it, and a brush defined from the picture on the clipboard.
#pragma once

#include <functional>
#include <vector>

#include "app/shell/StoredBrushList.h"
#include "paint/brush/BrushPalette.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

class ColorSettings;
class LCommander;

// Which paint colours an FX brush gives: both when it tints with its first colour and its colour
// varies over a stroke (to the second); otherwise the first when it tints with it, else the
// second.
enum class FXPaintColors { kBoth, kFirst, kSecond };
FXPaintColors FXBrushPaintColors(bool tintsFirst, SInt32 colorSource);
// The engine's current brush's colours (8-bit channels x 256) into the paint colours, as
// FXBrushPaintColors chooses them.
void CopyFXBrushColors(ColorSettings& colors);
// What the engine's current brush gives the brush control: each value its end A, or the larger
// end when the brush varies it over a stroke; size and feather truncated, spacing in percent,
// rounded.
struct FXBrushControlValues {
  SInt32 size = 1, feather = 0, spacing = 0;
};
FXBrushControlValues GetFXBrushControlValues();

class BrushesView : public LView, public LBroadcaster, public ShownBrushList {
 public:
  static constexpr ClassIDT class_ID = 'BRsH';
  static constexpr MessageT kChosenMessage = 'Brsh';

  explicit BrushesView(const SPaneInfo& info);
  // Leaves its list to the preferences.
  ~BrushesView() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // Holds the stored brushes, or the built-in ones, from the first call on.
  BrushPalette& Palette();
  bool IsFilled() const { return mLoaded; }
  // The stored list (see SetStoredBrushList) in place of the list, once next used.
  void RefillFromStoredList() override;
  bool IsListFilled() const override { return IsFilled(); }
  std::vector<UInt8> WriteShownList() override { return Palette().WriteBrushList(); }
  // The selected cell is framed only while the palette brush is current.
  void SetHighlight(bool on);
  bool GetHighlight() const { return mHighlight; }
  SInt32 GetSelectedIndex() const { return mPalette.GetSelectedIndex(); }
  // "]" (next) and "[": the neighbouring brush of the shown set, wrapping at its ends, selected
  // and made the brush that paints.
  void StepBrush(bool next);
  // The current tool's set; redraws when the shown set changes.
  void SetToolSet(SInt32 toolId);
  // The FX catalogue's folder (an index out of range: -1) becomes the one shown; its first brush
  // is selected and loaded into the engine.
  void SetFXFolder(SInt32 folder);
  // Where a Shift-click takes the brush it stores: the brush control's record and tip.
  void SetControlBrushSource(std::function<BrushRecord()> source) {
    mControlBrush = std::move(source);
  }

  // The pop-up's commands. Each answers 0 when done or cancelled, else an error code to report
  // (the reading errors with their words are shown here). The preset list is the one saved and
  // read whichever set is shown.
  SInt16 LoadDefaultBrushes();
  SInt16 SaveBrushSet();
  SInt16 LoadBrushSet(bool append);
  SInt16 DefineBrushFromClipboard();
  // The FX-brush engine's brush as a new preset in the catalogue's save folder, named in the
  // name dialog (a taken name is refused and asked again), then the preset at position (held to
  // the last) selected. False when the name dialog is cancelled; a failed write throws -1.
  bool SaveFXBrushAs(SInt32 position, LCommander* superCommander = nullptr);
  // The same from the palette: then, unless index is -1, the selection moves to index (held to
  // the set) and the brush there is applied and announced.
  bool NewFXBrush(SInt32 index, LCommander* superCommander = nullptr);

  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 private:
  void Chosen();
  // The FX set's size from the catalogue's current folder.
  void CountFXBrushes();
  // The FX brush selected in the palette is the catalogue's (loaded into the engine for the next
  // stroke) and its name shows in the options' 'BrNm'. False when the folder holds no brush.
  bool ShowFXBrush();
  // ShowFXBrush, then its colours become the paint colours and its size, feather and spacing the
  // brush control's, which becomes the brush that paints ('BrCn').
  void ApplyFXBrush();
  // The name dialog until a free name or Cancel (false); the engine's brush saved under it and
  // catalogued.
  bool SaveFXBrushUnderNewName(LCommander* superCommander);
  // Shift-click in the FX set: the engine's brush (with the tool options) over the preset at
  // index, or, past the set, as a new one.
  void StoreFXBrush(SInt32 index);
  // Ctrl-click in the FX set: after the user agrees, the preset at index (held to the set) and
  // its file go.
  void DeleteFXBrush(SInt32 index);
  // After the list changed: the selection kept inside it and, while the palette brush is current,
  // applied again, so painting takes the brush the frame shows.
  void ListChanged();

  BrushPalette mPalette;
  bool mLoaded = false;
  bool mHighlight = false;
  std::function<BrushRecord()> mControlBrush;
};

class BrushPreview : public LView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'BrhP';
  static constexpr MessageT kControlMessage = 'BrCn';

  explicit BrushPreview(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }

  // The size is held to the drawing area (the frame inside a 2-pixel margin); redraws.
  void SetBrush(SInt32 size, SInt32 feather);
  SInt32 GetSize() const { return mSize; }
  SInt32 GetFeather() const { return mFeather; }
  // Framed while the control's brush is current; redraws.
  void SetActive(bool on);
  bool IsActive() const { return mActive; }

  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 private:
  SInt32 mSize = 10;
  SInt32 mFeather = 50;
  bool mActive = false;
};

// The preview's picture: a grey disc of the size and feather centred in a square of the given
// side (coverage as darkness on white), 32 bits a pixel.
GrPortPtr RenderBrushPreview(SInt32 side, SInt32 size, SInt32 feather);

void RegisterBrushViewClasses();
