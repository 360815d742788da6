// A button that steps through modes, one a click, and shows the current one: the clip window's
// view-mode, paint-channel and field buttons. Its value is the mode; a click stores the next mode
// and broadcasts the value message, and the owner may set the mode from code (SetMode) without a
// broadcast, to show a state chosen elsewhere (a menu, a key).
//
// Clicks cycle through 0 .. L - 1, L the smaller of the mode limit and the maximum, then clamp
// into minimum .. maximum; the modes from L up to the maximum are reached only by SetMode. A mode
// at or above the mode limit takes no clicks.
//
// The face of mode m is the m-th of the labels (the record's text, separated by ';') drawn on the
// button face, or, with no labels, graphic normal + m (pushed + m while pressed) as a CButton draws
// it.
#pragma once

#include <string>
#include <vector>

#include "ui/buttons/PictureButtons.h"

class MultiModeButton : public CButton {
 public:
  static constexpr ClassIDT class_ID = 'MMBt';
  static constexpr SInt32 kModeLimit = 21;

  // Record: minimum, maximum (the modes), the value message, the text (the labels); value, extra1
  // and extra2 the first normal graphic, its type and the first pushed graphic, as a CButton's.
  MultiModeButton(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  SInt32 GetMode() const { return GetValue(); }
  // Clamps into minimum .. maximum; when that changes the mode, stores it and redraws at once. No
  // broadcast.
  void SetMode(SInt32 mode);
  // The mode a click on `mode` gives.
  SInt32 NextMode(SInt32 mode) const;
  const std::string& GetLabel(SInt32 mode) const;

  void DrawSelf() override;
  void HotSpotAction(SInt16 hotSpot, bool inside, bool prevInside) override;
  void HotSpotResult(SInt16 hotSpot) override;

 private:
  void DrawMode(SInt32 mode, bool pushed);
  // Drawn now in its window (none: nothing to draw into).
  void DrawAtOnce();

  std::vector<std::string> mLabels;
};

// Registers 'MMBt' with the view reader.
void RegisterMultiModeButton();
