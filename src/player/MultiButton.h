// A picture button that steps through its values, one a click, back to the minimum after the
// maximum, showing graphic (first graphic + value) on a raised face, or the graphic its table
// names for the value. The player's loop-mode button ('Loop': loop, ping-pong, once), the
// rotospline rows' fill-mode, feather-mode and motion-blur buttons.
#pragma once

#include <vector>

#include "ui/buttons/PictureButtons.h"

class MultiButton : public CButton {
 public:
  static constexpr ClassIDT class_ID = 'MulB';
  // Record: the first graphic (value), its type (extra1), the values minimum .. maximum, the value
  // message.
  MultiButton(const SViewRecord& record, LView* superView);
  // Values minimum .. maximum, starting at the minimum.
  MultiButton(const SPaneInfo& info, MessageT valueMessage, OSType graphicsType,
              SInt16 firstGraphicID, SInt32 minimum, SInt32 maximum);
  ClassIDT GetClassID() const override { return class_ID; }

  void DrawSelf() override;
  void HotSpotAction(SInt16 hotSpot, bool inside, bool prevInside) override;
  void HotSpotResult(SInt16 hotSpot) override;
  // Graphic i of the table for value minimum + i; values past its end take first + value.
  void SetGraphicIDs(std::vector<SInt16> ids) { mGraphicIDs = std::move(ids); }
  SInt16 GraphicFor(SInt32 value) const;

 private:
  std::vector<SInt16> mGraphicIDs;
};
