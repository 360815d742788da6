// The colour palette window's panes: the two paint-colour swatches with their target ring and the
// swap and black-and-white buttons ('JCPW'), and the scrolling grid of stored swatches ('COLv')
// with its swatch-file commands.
//
// The paint colours live in the application's colour settings, above this layer; the panes reach
// them through PaletteColors, which the application installs. Every change goes to the settings,
// which broadcast it; the panes follow the broadcasts, never their own edits, so the palette, the
// tools palette and the painting tools stay in step.
//
//   swatch grid click --> ApplySwatchColor --> PaletteColors::Set{Fore,Back}Color (live)
//                                                   |
//   OColorPaletteView <-- kForeColorChanged ... <---+  (swatches set, target ring kept)
#pragma once

#include <array>
#include <string>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LView.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/color/ColorConversion.h"
#include "ui/color/SwatchGrid.h"
#include "ui/sliders/HorzSlider.h"

struct SViewRecord;

// The colour settings' broadcasts (the parameter is not read: the colours are fetched).
enum : MessageT {
  kMsgPaletteColorsChanged = 35700,
  kMsgPaletteForeColorChanged = 35701,
  kMsgPaletteBackColorChanged = 35702,
};

// The application's two paint colours as the palette sees them.
class PaletteColors {
 public:
  virtual ~PaletteColors() = default;
  virtual RGBColor GetForeColor() const = 0;
  virtual RGBColor GetBackColor() const = 0;
  // live: the change comes from a drag or a pick, so listeners draw at once.
  virtual void SetForeColor(const RGBColor& color, bool live) = 0;
  virtual void SetBackColor(const RGBColor& color, bool live) = 0;
  virtual void SetColors(const RGBColor& fore, const RGBColor& back) = 0;
  virtual void SwapColors() = 0;
  virtual bool IsLiveChange() const = 0;
  // Where the three messages above come from.
  virtual LBroadcaster& Changes() = 0;
};

// What the palette needs from the application, found up its window's commander chain: the
// colours, the file dialogs of the swatch menu (true with the chosen file; the save dialog's name
// ends in ".8BCO") and an alert for a swatch file that cannot be read or written (the message
// names the file's fault).
struct ColorPaletteServices {
  PaletteColors* colors = nullptr;
  bool (*askSaveFile)(FSSpec& spec) = nullptr;
  bool (*askOpenFile)(FSSpec& spec) = nullptr;
  void (*alert)(const std::string& message) = nullptr;
};

// Registers 'jcsw', 'JCPW', 'COLv', 'CLRs', 'COLb', 'Mast', 'GClr', 'colr', the palette's small
// buttons ('CPbt') and its sliders ('HSdr').
void RegisterColorPaletteClasses();

// The standard 256-colour table the grid starts from (colour table 72).
constexpr SInt16 kStandardSwatchTable = 72;

// A colour square: the foreground or background paint colour. A click broadcasts 'SLct' with the
// swatch as parameter; a double click (or any click when the user constant is -1) opens the
// system colour picker, and a confirmed colour becomes the swatch's and broadcasts 'newC' with
// the swatch. Its owner sets the colour otherwise.
class CLGAColorSwatch : public LPane, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'jcsw';
  static constexpr MessageT kSelectMessage = 'SLct';
  static constexpr MessageT kNewColorMessage = 'newC';
  explicit CLGAColorSwatch(const SPaneInfo& info) : LPane(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  const RGBColor& GetColor() const { return mColor; }
  // No redraw: the owner refreshes or draws. Ignored while the picker is up, so a broadcast the
  // dialog lets through does not overwrite the colour being chosen.
  void SetColor(const RGBColor& color) {
    if (!mPicking) mColor = color;
  }
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void Enable() override;
  void Disable() override;

 private:
  RGBColor mColor{0, 0, 0};
  bool mPicking = false;
};

// One of the palette's two small buttons, drawn by code (user constant 0: the swap arrows, 1: the
// black-over-white squares). A click broadcasts the pane id.
class ColorPaletteButton : public LPane, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'CPbt';
  explicit ColorPaletteButton(const SPaneInfo& info) : LPane(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
};

// A bar that shades from a start colour at its left toward an end colour at its right, inside a
// one-pixel black frame and 3 pixels in; pressing and dragging over it picks the colour under the
// mouse (kPickMessage with a pointer to the colour).
class CGradientSwatch : public LPane, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'GClr';
  static constexpr MessageT kPickMessage = 'GClr';
  explicit CGradientSwatch(const SPaneInfo& info) : LPane(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  // The setters redraw only when asked: an owner setting both ends and the mode draws once.
  void SetColors(const RGBColor& start, const RGBColor& end, bool redraw);
  void SetStartColor(const RGBColor& start, bool redraw) { SetColors(start, mEnd, redraw); }
  void SetEndColor(const RGBColor& end, bool redraw) { SetColors(mStart, end, redraw); }
  const RGBColor& GetStartColor() const { return mStart; }
  const RGBColor& GetEndColor() const { return mEnd; }
  // The ends as hue, saturation and value (RGBToHSV of the stored colours); the setters store
  // HSVToRGB of what they are given.
  HSVColor GetStartHSV() const { return RGBToHSV(mStart); }
  HSVColor GetEndHSV() const { return RGBToHSV(mEnd); }
  void SetStartHSV(const HSVColor& start, bool redraw) { SetStartColor(HSVToRGB(start), redraw); }
  void SetEndHSV(const HSVColor& end, bool redraw) { SetEndColor(HSVToRGB(end), redraw); }
  void SetHSVs(const HSVColor& start, const HSVColor& end, bool redraw) {
    SetColors(HSVToRGB(start), HSVToRGB(end), redraw);
  }

  // On: the red, green and blue channels blend. Off: hue, saturation and value do, the hue going
  // straight from the start's to the end's (never across the 0/360 seam), so red to blue passes
  // through magenta or through green as the hues order them.
  void SetRGBBlend(bool rgb, bool redraw);
  bool GetRGBBlend() const { return mRGBBlend; }
  // Framed: a black outline, the shading 3 pixels inside it; unframed, the shading fills the pane.
  void SetFramed(bool framed, bool redraw);
  bool GetFramed() const { return mFramed; }
  // Off: clicks do nothing and the cursor is left as it is.
  void SetPickEnabled(bool enabled) { mPickEnabled = enabled; }
  bool GetPickEnabled() const { return mPickEnabled; }
  void SetPickMessage(MessageT message) { mPickMessage = message; }
  MessageT GetPickMessage() const { return mPickMessage; }

  // The shaded columns and the colour of column i: start - i x (start - end) / (columns + 1) per
  // channel (per component in HSV), truncated, so the last column stops short of the end colour.
  SInt16 Columns() const;
  RGBColor ColumnColor(SInt32 column) const;
  bool IsTracking() const { return mTracking; }

  void DrawSelf() override;
  // A drag broadcasts the pick message with each new column under the mouse; off the bar it picks
  // nothing, unless Ctrl was down at the press: then it samples the screen anywhere.
  void ClickSelf(const SMouseDownEvent& event) override;
  void AdjustMouse(Point portPoint, const EventRecord& event) override;  // the eyedropper

 private:
  SInt16 Inset() const { return mFramed ? 3 : 0; }

  RGBColor mStart{0, 0, 0};
  RGBColor mEnd{65535, 65535, 65535};
  MessageT mPickMessage = kPickMessage;
  bool mTracking = false;
  bool mRGBBlend = true;
  bool mFramed = true;
  bool mPickEnabled = true;
};

// The two paint colours: foreground swatch 'FGSW' in front of background swatch 'BGSW' (which must
// come first in the hierarchy, so the foreground draws over it), 'swap' and 'B&W-' buttons, the
// mode radio buttons 'RGB-', 'HSV-' and 'Gray', three rows (view 'RGB3': captions 'cap1'..'cap3',
// sliders 'sld1'..'sld3', fields 'edt1'..'edt3', units 'cp11', 'cp22', 'cp33') and the grey row
// (view 'svw4': slider 'sld4', field 'edt4'), and the gradient 'GClr' from the foreground to the
// background. The target swatch has a ring; the rows, the gradient's and the grid's picks edit the
// target's colour.
class OColorPaletteView : public LView, public LListener, public LBroadcaster {
 public:
  enum class Mode { RGB, HSV, Gray };

  static constexpr ClassIDT class_ID = 'JCPW';
  explicit OColorPaletteView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  // Missing or mistyped panes, or no colours installed: LException -1.
  void FinishCreateSelf() override;
  void DrawSelf() override;
  void ListenToMessage(MessageT message, void* param) override;

  bool IsEditingForeground() const {
    return mTargetSwatch == nullptr || mTargetSwatch == mForeSwatch;
  }
  void ToggleTarget();
  Mode GetMode() const { return mMode; }
  void SetMode(Mode mode);
  // The components the rows show for a colour in the current mode: the channels' high bytes, or
  // hue 0..360, saturation and value 0..100.
  void ColorToComponents(const RGBColor& color, UInt32 out[3]) const;
  CGradientSwatch* GetGradient() const { return mGradient; }
  CXHorzSlider* GetSlider(int row) const { return row == 3 ? mGraySlider : mSliders[row]; }
  LControl* GetField(int row) const { return row == 3 ? mGrayField : mFields[row]; }
  CLGAColorSwatch* GetForeSwatch() const { return mForeSwatch; }
  CLGAColorSwatch* GetBackSwatch() const { return mBackSwatch; }

  // The ring's area: the target's frame outset by 3 less that outset by 1 and less the other
  // swatch outset by 1, in this view's port coordinates. Empty before FinishCreateSelf.
  RgnHandle NewTargetRingRegion(bool foreground) const;

 private:
  void ColorsChanged(bool fore, bool back);
  RGBColor TargetColor() const;
  void SetTargetColor(const RGBColor& color);
  // The rows (or the grey row) to the target colour; an HSV row set that already gives the colour
  // stays, so a hue that a grey no longer holds stays where the user left it.
  void SyncControls();
  void UpdateRamps();
  HSVColor ReadHSVFromSliders() const;
  // A slider or field of a row moved: its partner follows, then the colour.
  void ApplyRow(int row, bool fromField);
  void ApplyGrayRow(bool fromField);
  static void SetQuietly(LControl* control, SInt32 value);
  static void SetQuietly(SliderPPob* slider, SInt32 value);

  Mode mMode = Mode::RGB;
  LControl* mRadios[3] = {};
  LControl* mCaptions[3] = {};
  LControl* mUnits[3] = {};
  CXHorzSlider* mSliders[3] = {};
  LControl* mFields[3] = {};
  LView* mRowsView = nullptr;
  LView* mGrayRow = nullptr;
  CXHorzSlider* mGraySlider = nullptr;
  LControl* mGrayField = nullptr;
  CLGAColorSwatch* mForeSwatch = nullptr;
  CLGAColorSwatch* mBackSwatch = nullptr;
  CLGAColorSwatch* mTargetSwatch = nullptr;
  CGradientSwatch* mGradient = nullptr;
  // While a colour picked on the gradient is applied: its ends stay, so the drag goes on over the
  // same bar.
  bool mSettingFromGradient = false;
};

// The tools palette's paint colours: foreground swatch 'FGSW' over background swatch 'BGSW' (user
// constant -1: a single click opens the system colour picker), 'swap' and 'B&W-' buttons, kept in
// step with the colour settings.
class ColorClass : public LView, public LListener, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'colr';
  explicit ColorClass(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  // Missing or mistyped panes: LException -1.
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* param) override;
  CLGAColorSwatch* GetForeSwatch() const { return mForeSwatch; }
  CLGAColorSwatch* GetBackSwatch() const { return mBackSwatch; }

 private:
  void Update(CLGAColorSwatch* swatch, const RGBColor& color);

  CLGAColorSwatch* mForeSwatch = nullptr;
  CLGAColorSwatch* mBackSwatch = nullptr;
};

// The grid of stored swatches: 8 x 8 squares on a 9-pixel step, 24 to a row in the palette. A
// click picks a swatch (and a drag keeps picking the swatch under the mouse), Shift-click stores
// the foreground colour in a swatch or past the end, Ctrl-click deletes one. A vertical scroll
// bar beside it ('SbrV' in the same superview, when there is one) scrolls it a row at a time.
class ColorPalette : public LView, public LListener, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'COLv';
  static constexpr PaneIDT kScrollBarID = 'SbrV';
  // Starts from the standard table; the image keeps the frame's height until FinishCreateSelf.
  explicit ColorPalette(const SPaneInfo& info);
  ~ColorPalette() override;
  ClassIDT GetClassID() const override { return class_ID; }

  void FinishCreateSelf() override;
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  // SwatchGridCursor for the keys held now.
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  // The scroll bar's arrows, track and thumb; other messages (the swatch popup's) are ignored.
  void ListenToMessage(MessageT message, void* param) override;

  const SwatchGrid& Grid() const { return mGrid; }
  // The swatch lists of a colour table by id; the grid is empty when the table cannot be had.
  void LoadColorTable(SInt16 id);
  void ResetToDefaultTable();
  void SetCellMetrics(SInt32 cellSize, SInt32 cellsPerRow);
  RGBColor GetSwatchColor(size_t index) const { return mGrid.ColorAt(index); }
  // The picked colour to the target of the window's colour view (the foreground without one).
  void ApplySwatchColor(const RGBColor& color);

  // The swatch menu's commands.
  void ResetSwatches();
  // The put-file dialog, then the file; a write that fails is said with the alert.
  void SaveSwatches();
  // The get-file dialog for '8BCO' files, then the file's swatches replace the grid's or follow
  // them. A damaged file is said with the alert and changes nothing.
  void LoadSwatches();
  void AppendSwatches();
  // The image height for the swatches after Reset, Load and Append, and the grid drawn.
  void FitImageToSwatches();
  // The image row at the frame's top (clamped), the bar following and the grid drawn.
  void ScrollToRow(SInt32 row);
  LScrollBar* GetScrollBar() const { return mScrollBar; }

 protected:
  SwatchGrid mGrid;
  SInt32 mCellSize = 10;
  SInt32 mCellsPerRow = 24;

 private:
  bool ReadChosenFile(std::vector<RGBColor>& swatches);
  void DrawNow();
  void SyncScrollBar();

  LScrollBar* mScrollBar = nullptr;
  SInt16 mColorTableID = kStandardSwatchTable;
};

// The cell of a grid selector (cells cellSize wide sharing their borders, perRow to a row, count
// in all) under a local point, clamped into the grid's full rows: only they can be chosen. -1
// without a full row.
SInt32 PalSelectCellAt(SInt32 h, SInt32 v, SInt32 cellSize, SInt32 perRow, size_t count);

// A colour table's cells as a one-shot chooser, the pop-up of a colour button: the cells framed,
// sharing their borders; while the button is held a two-pixel inverted frame marks the cell under
// the mouse, and the cell under the release is the choice.
class ColorPalSelect : public ColorPalette {
 public:
  static constexpr ClassIDT class_ID = 'CLRs';
  explicit ColorPalSelect(const SPaneInfo& info) : ColorPalette(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  void SetSelectedColor(const RGBColor& color) { mSelectedColor = color; }
  const RGBColor* GetSelectedColor() const { return &mSelectedColor; }
  // The press, drag and release: true with the colour in out when released inside the grid;
  // false, out untouched, otherwise (the button already up included).
  bool TrackSelection(const SMouseDownEvent& event, RGBColor& out);
  void ClickSelf(const SMouseDownEvent& event) override;
  void AdjustMouse(Point portPoint, const EventRecord& event) override;  // the eyedropper
  void DrawSelf() override;

 private:
  Rect CellFrame(SInt32 index) const;
  RGBColor mSelectedColor{0, 0, 0};
  SInt32 mMarked = -1;  // the cell framed under the held mouse
};

// The colour table of colour buttons' pop-up palettes: "Curve Colors", the rotosplines' and
// trackers' colours by number.
constexpr SInt16 kCurveColorTable = 1000;

// A small colour button: a click opens the pop-up palette of its colour table over the button
// (the cell under the release is taken), Ctrl+click the system colour picker, Alt+click an
// eyedropper (the colour under the pointer follows it until the next click). After every click
// it keeps the result, redraws and broadcasts its value message; listeners read GetColor.
class ColorButton : public LControl {
 public:
  static constexpr ClassIDT class_ID = 'COLb';
  ColorButton(const SPaneInfo& info, MessageT message);
  // A visible, enabled 12 x 12 button 'COLb' at (left, top) of the view, showing the colour,
  // created and heard by the listener: the rows of the rotospline and tracker lists.
  static ColorButton* MakeRowButton(LView& superView, SInt16 left, SInt16 top,
                                    const RGBColor& color, LListener& listener);
  ClassIDT GetClassID() const override { return class_ID; }

  void SetColor(const RGBColor& color) { mColor = color; }
  void GetColor(RGBColor& out) const { out = mColor; }
  void SetPaletteID(SInt16 id) { mPaletteID = id; }

  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 private:
  RGBColor FromPopup(const SMouseDownEvent& event);
  RGBColor FromEyedropper();

  RGBColor mColor{0, 0, 0};
  SInt16 mPaletteID = kCurveColorTable;
};
// Puts a colour button's pop-up window with its content's top-left corner on the button's; the
// window layer lends it up the button's commander chain (without one the pop-up stays where it
// opens).
struct ColorPopupPlacer {
  void (*place)(LWindow& popup, const LPane& button) = nullptr;
};

// The window's root view: a stack of two folding sections, each a title strip over its content
// (the colour picker 'JCPW', then the swatch grid's scroller), whose subpanes are, from 1:
// 'Ttl1', 'JCPW', 'Ttl3', the scroller, the swatch popup 'Mnu3' (on the second strip). A
// subpane's user constant says whether its height counts towards the bar's: the strips and open
// contents 1, a closed content and the popup 0. Closing a content hides it and moves everything
// below it up by its height, exactly; the window is kept as tall as what counts.
// The swatch popup sends its item here (1 Reset, 2 Save..., 3 Load..., 4 Append...), and the
// popup goes back to its title item.
class MasterColorHView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'Mast';
  static constexpr MessageT kSwatchMenuMessage = 'Mnu3';
  // The open flags as the preferences keep them: entry i for the section whose content is
  // subpane i (2 the picker, 4 the swatches); the other entries are not the bar's.
  using SectionFlags = std::array<bool, 5>;
  explicit MasterColorHView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  // Listens to the swatch popup and the two title strips (missing: LException -1).
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* param) override;

  // Where a click on a title strip notes the section's new state; null keeps no note.
  void SetSectionFlags(SectionFlags* flags) { mFlags = flags; }
  // Each section opened or closed as its flag says (all open without flags), then the window
  // fitted.
  void RestoreSectionStates();
  // Content subpane index (from 1) shown or hidden, what follows moved by its height ('nilP'
  // for an index past the last); nothing for one already so.
  void ExpandSection(size_t content);
  void CollapseSection(size_t content);
  // The heights of the subpanes that count.
  SInt32 GetSectionsHeight() const;
  // The window as tall as the bar's top plus the sections' height; its place and width kept.
  void FitWindowToSections();

 private:
  LPane& SubPane(size_t index) const;
  // Moves the subpanes after the one at `index` (from 1) down by dv.
  void MoveSubPanesAfter(size_t index, SInt32 dv);

  SectionFlags* mFlags = nullptr;
};
