// The effect controls' rows the host draws: an effect's title band and one row per parameter the
// plug-in leaves to the host (a slider, a whole number, an angle, a popup, a checkbox, a point, a
// colour, a locked pair, a layer). A row shows its parameter's value at the composition's current
// time and edits it there: a slider follows a press and drag along its track, an angle or a point
// a drag sideways (and up and down), a checkbox turns over, a popup and a colour open their menu
// and picker. Each edit is one undo step (a key at the frame while the parameter is animated), and
// the composition's windows are told after every change, also during a drag.
//
// A press on the number of a slider, a whole number or a locked pair, or on an angle or a point
// without a drag, opens a field over it to type the value (Return or a press elsewhere takes it,
// Escape leaves it); a layer row opens a menu of "None" and the composition's layers, the top one
// first.
//
// In an effect with a "Link Vertical" checkbox that is on, a row whose name holds "Vertical" and
// that has a "Horizontal" partner shows the partner's value greyed and takes no edits: the
// plug-in takes the horizontal amount for both directions then.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/KeyframedParameter.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LPane.h"
#include "platform/pfsdk/PFInterface.h"

class AEPluginCustomUIView;
class CompEffectNode;
class LEditText;
class ParameterStateChangeAction;

// What the rows run after each change they made to a value.
using EffectRowChanged = std::function<void()>;

// The partner a "Vertical" row of `index` follows while the effect's "Link Vertical" checkbox is
// on at t; 0 when it follows none (no such checkbox, it is off, the row is no slider or has no
// "Horizontal" partner).
PF_ParamIndex LinkedHorizontalOf(CompEffectNode& node, PF_ParamIndex index, const Time& t);

// Whether the parameter gets a host-drawn row (the kinds above, with UI attributes).
bool HasStandardRow(const KeyframedParameter& parameter);

// A press on any of an effect's rows selects the effect, alone among its composition's effects
// (with `add`, beside the selected ones); the composition window then shows its point controls and
// the timeline its row selected. Layers keep their selection. True when the selection changed.
bool SelectEffectFromPalette(CompEffectNode& node, bool add);

// It notes its effect going (its parameters dying) for the palette, as the other rows do.
class EffectTitleRow : public LPane, public LListener {
 public:
  static constexpr SInt16 kHeight = 18;
  EffectTitleRow(const SPaneInfo& info, CompEffectNode& node);
  CompEffectNode& GetNode() const { return mNode; }
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  CompEffectNode& mNode;
};

class EffectParamRow : public LPane, public LListener {
 public:
  // Where things are in a row, from its left edge: the name, then the control; a slider's
  // value text, then its track up to kTrackInset from the right edge.
  static constexpr SInt16 kHeight = 18, kWidth = 380;
  static constexpr SInt16 kNameLeft = 20, kControlLeft = 160, kValueWidth = 60;
  static constexpr SInt16 kTrackLeft = kControlLeft + kValueWidth, kTrackInset = 12;
  static constexpr SInt16 kCheckboxSize = 11, kSwatchWidth = 30;

  EffectParamRow(const SPaneInfo& info, CompEffectNode& node, PF_ParamIndex index,
                 EffectRowChanged changed);
  ~EffectParamRow() override;

  PF_ParamIndex GetParamIndex() const { return mIndex; }
  KeyframedParameter& GetParameter() const { return mParameter; }
  SInt32 GetControlKind() const;
  std::string GetName() const;
  // The text the row shows for the value now (a linked row its partner's); empty for a checkbox
  // and a colour.
  std::string GetValueText() const;
  // False while the effect is switched off or the row follows its partner.
  bool TakesEdits() const;

  // A slider's track in frame coordinates of the window (its left and right ends are the slider
  // range's ends), and the value a track position stands for: the slider range spread over the
  // track, rounded to the parameter's decimals (whole numbers for an integer), held within the
  // valid range.
  Rect GetTrackRect() const;
  double SliderValueAt(SInt16 h) const;
  // Sets one dimension of the value at the current time (the others kept), held within the
  // valid range; true when it changed. Outside an edit it is one undo step of its own.
  bool SetDimensionNow(SInt32 dimension, double value);

  // Whether the row's number takes typing, and the rectangle of that number (window frame
  // coordinates).
  bool TakesTyping() const;
  Rect GetValueRect() const;
  // The typed text as the value at the current time, read as the timeline's fields read it: a
  // whole number, a decimal (in percent for a percentage), a locked pair's "x, y" or its first
  // alone (the other kept in ratio while locked), an angle's "<revolutions>x <degrees>" or
  // degrees alone, a point's "x, y" in pixels or x alone; held within the valid range. One undo
  // step; true when the value changed.
  bool CommitValueText(const std::string& text);
  // The field open over the number; null while none is. Closing it takes its text (or not).
  LEditText* GetValueField() const;
  void OpenValueField();
  // `handBack`: the keyboard goes back to the window (not when it is going elsewhere already).
  void CloseValueField(bool take, bool handBack = true);
  // The layer rows' menu items ("None", then the layers from the top) and the item chosen: the
  // value at the current time refers to that layer (or to none); true when it changed.
  std::vector<std::string> GetLayerItems() const;
  bool ChooseLayerItem(SInt32 item);

  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  Time Now() const;
  const ParameterValue& ValueNow() const;
  void Changed();
  // The drag that follows a press: each mouse position to `follow` until the release.
  void Track(Point start, const std::function<void(Point)>& follow);
  void ChoosePopupItem(const SMouseDownEvent& event);
  void ChooseLayerFromMenu(const SMouseDownEvent& event);
  void PickColor();
  AEPluginCustomUIView* Palette() const;

  CompEffectNode& mNode;
  PF_ParamIndex mIndex;
  KeyframedParameter& mParameter;
  EffectRowChanged mChanged;
  // The open undo step while a press lasts (its edits are posted as one at the release).
  std::unique_ptr<ParameterStateChangeAction> mEdit;
  // The typing field, a pane of the palette made at the first press on the number and kept
  // (hidden while closed) until the row goes.
  LEditText* mField = nullptr;
  bool mFieldOpen = false;
};
