// The picker as Windows' colour dialog, opened full (the red, green and blue fields shown) over
// the active window, which it disables while it is up.
#include <windows.h>

#include <commdlg.h>

#include "platform/toolbox/ColorPicker.h"

namespace {

class WindowsPicker final : public ColorPickerSource {
 public:
  bool Pick(Point, ConstStr255Param, const RGBColor& in, RGBColor& out) override {
    CHOOSECOLORA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.rgbResult = RGB(in.red >> 8, in.green >> 8, in.blue >> 8);
    dialog.lpCustColors = mCustom;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    if (!ChooseColorA(&dialog)) return false;
    // Bytes to 16-bit channels: v x 257, so 255 is full.
    out = RGBColor{UInt16(GetRValue(dialog.rgbResult) * 257),
                   UInt16(GetGValue(dialog.rgbResult) * 257),
                   UInt16(GetBValue(dialog.rgbResult) * 257)};
    return true;
  }

 private:
  COLORREF mCustom[16] = {};  // the dialog's custom colours, kept for the program's run
};

}  // namespace

ColorPickerSource& SystemColorPicker() {
  static WindowsPicker picker;
  return picker;
}
