// The options bar of the "Tool Options" palette: a section whose title strip 'Opts' names the
// current tool's options and opens and closes, over that tool's options pane (one view per pane
// id inside 'OPMV', the others hidden); the palette window is fitted to the open section.
// Every change of a pane's control goes into the tool-option values at once (the preferences'
// tool-option block), where the tools read it when a click starts; at start-up the stored values
// are put back into the controls.
//
// Below it two more sections: the brush control (feather and spacing of the round brush, whose
// size is the palette's size field, with its preview) and the brushes palette. The brush the
// painting tools take is the control's until a palette brush is chosen, and the control's again
// once it changes or its preview is clicked.
//
// Built so far: the line's pane (307), the bucket's (316), the gradient's (310), the clone's
// (313), the dodge/burn's (305) and the blur/sharpen's (311); a tool whose pane is not among the
// views shows pane 300, "No options for this tool.".
#pragma once

#include <array>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

class BrushesView;
class BrushPreview;
class LControl;
class LimitLEditField;
class OptionTitleView;

class MasterOptionHView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'MasH';
  static constexpr SInt16 kNoOptionsPane = 300;

  explicit MasterOptionHView(const SPaneInfo& info);
  ~MasterOptionHView() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // Listens to the panes' controls and links the drag captions to their fields (a control
  // missing or of another class: LException -1).
  void LoadOptionPanes();
  // Shows the pane (300 when 'OPMV' holds none of that id) under the title. A pane whose tool
  // paints with a brush enables the opacity field and the blend-mode pop-up 'Mode' and shows the
  // opacity, mode and brush last chosen under it; another disables the opacity and leaves the
  // pop-up as it is. Choosing an opacity, a mode or a brush is kept for the pane shown; a brush
  // chosen while a pane without one shows goes to the next brush pane shown.
  void ShowOptionsForTool(SInt16 paneId, ConstStr255Param title);
  SInt16 GetCurrentOptionsPane() const { return mCurrentPane; }
  // Every built pane's controls and the section's open flag from the tool-option values.
  virtual void ShowStoredValues();
  // The window as tall as the bar's top plus its visible sections.
  void FitWindowToSections();
  SInt32 GetVisibleSectionsHeight() const;
  // The brushes palette shows the set of the current tool; the brush control's 'Optn' (the FX
  // brush's options) is enabled and the brush-set pop-up disabled for the FX brush only.
  void SetBrushToolSet(SInt32 toolId);

  void ListenToMessage(MessageT message, void* param) override;

  // The controls of one pane's colour tolerances (the bucket's, the magic wand's).
  struct ToleranceGroup;

 private:
  template <typename Pane>
  Pane& Find(PaneIDT id) const;
  LimitLEditField& FindBrushField(PaneIDT id) const;
  template <typename Pane>
  Pane& FindInWindow(PaneIDT id) const;
  // Each open section's content shown under its title, the closed ones' hidden and what follows
  // moved up.
  void LayOutSections();
  OptionTitleView& Title(size_t section) const;
  LView& Content(size_t section) const;
  // The control's brush or the palette's becomes the tools' brush; the preview and the
  // palette's frame say which.
  void UseControlBrushNow();
  void UsePaletteBrushNow();
  // Each brush pane's own brush, kept up to date while the pane shows: the palette's (its index)
  // or the control's (its numbers). Put back when the pane is shown again; a pane not shown yet
  // in this run takes the control's numbers as they are and the brush the preferences hold for
  // it (a preset's index, -1 the control's brush). The FX brush pane has none: its brush
  // is the FX catalogue's, which keeps its own selection.
  struct PaneBrush {
    bool kept = false;
    bool palette = false;
    SInt32 index = 0;
    SInt32 values[3] = {0, 0, 0};  // size, feather, spacing
  };
  PaneBrush* PaneBrushOf(SInt16 pane);
  // The brush now current becomes the pane's, and its number the preferences'.
  void KeepPaneBrush(SInt16 pane);
  void RestorePaneBrush(const PaneBrush& brush);
  void SelectPalettePaneBrush(SInt32 index);
  // After the brush control or the palette changed the brush.
  void NoteBrushChosen();
  // The FX brush's folder pop-up filled from the catalogue (disabled without a folder), its
  // first folder shown, and the brush control's options button heard.
  void LinkFXControls();
  void ShowToleranceMode(const ToleranceGroup& group, bool rgb);
  void ShowLocked(const ToleranceGroup& group, bool locked);
  void ChooseToleranceModel(const ToleranceGroup& group, MessageT message);
  void ToggleToleranceLock(const ToleranceGroup& group);
  void StoreLockedTolerance(const ToleranceGroup& group);
  void ShowCartoon(bool on);
  // The dodge/burn range pop-up and the two alpha radios' titles from the stored choices.
  void ShowToolChoices();

  SInt16 mCurrentPane = kNoOptionsPane;
  std::array<PaneBrush, 20> mPaneBrushes{};  // panes 301-320
  // A palette brush to select once the palette shows its presets again (the pane was shown while
  // it showed the FX brushes or none); -1 none.
  SInt32 mPendingPaletteBrush = -1;
  // A brush chosen while a pane without a brush showed (the arrow's): the next brush pane shown
  // takes it instead of its own, or the size just typed would be lost.
  bool mBrushChosenOutsidePanes = false;
};

// The one bar, while it exists.
MasterOptionHView* TheOptionBar();

// A tool's options pane and its title; pane 300 and an empty title for a tool without options.
struct ToolOptionsPane {
  SInt16 pane;
  const char* title;
};
ToolOptionsPane OptionsPaneForTool(SInt32 toolId);

// The tolerance fields' values between the two colour models: red, green, blue 0-255 and hue
// 0-360 degrees, saturation and value 0-100 percent, through the colour picker's 16-bit fractions
// (products truncated).
std::array<SInt32, 3> ToleranceRGBToHSV(const std::array<SInt32, 3>& rgb);
std::array<SInt32, 3> ToleranceHSVToRGB(const std::array<SInt32, 3>& hsv);
// The single tolerance shown while the three are locked: their mean, truncated toward zero.
SInt32 LockedTolerance(const std::array<SInt32, 3>& rgb);

void RegisterOptionBarClasses();
