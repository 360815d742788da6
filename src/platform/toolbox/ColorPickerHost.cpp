// Without Windows there is no dialog to show: the picker is cancelled.
#include "platform/toolbox/ColorPicker.h"

namespace {

class NoPicker final : public ColorPickerSource {
 public:
  bool Pick(Point, ConstStr255Param, const RGBColor&, RGBColor&) override { return false; }
};

}  // namespace

ColorPickerSource& SystemColorPicker() {
  static NoPicker picker;
  return picker;
}
