/*
 * Fills the class library's registrar with the makers that turn resource records into panes: the
 * standard classes, one small button made here, then the classes that other modules register
 * themselves.
 */
#include "app/core/AppViewClasses.h"

#include "app/binwindow/BinWindow.h"
#include "app/brushes/FXBrushNameDialog.h"
#include "app/brushes/FXBrushOptionsDialog.h"
#include "app/brushes/FXBrushScratchPad.h"
#include "app/clipui/ClipPanels.h"
#include "app/core/ClassPalettes.h"
#include "app/filmimage/LookupTableDialog.h"
#include "app/prefs/PreferencesDialog.h"
#include "app/shell/ProgressDialogs.h"
#include "app/tracking/ApplyTrackerDataDialogs.h"
#include "app/tracking/ApplyTrackerDialog.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/classlib/ViewBackend.h"
#include "ui/sliders/DualHorzSlider.h"
#include "ui/sliders/HorzSlider.h"
#include "ui/sliders/SliderValueView.h"
#include "viewers/GWorldView.h"
#include "viewers/HistogramPane.h"
#include "viewers/ViewInstance.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/comp/CompView.h"

namespace {

// A button without a face: a click anywhere on it sends its value message.
LPane* MakeInvisibleButton(const SViewRecord& r, const SViewContext& c) {
  // A plain LControl is enough: message, starting value and limits pass straight from the record,
  // unchecked here, so the resource alone decides what a click sends.
  return new LControl(r.PaneInfo(c.superView), r.message, r.value, r.minValue, r.maxValue);
}

}  // namespace

// Builds no view itself, so it has to run before the first window or dialog is read from a
// resource.
void RegisterAppViewClasses() {
  URegistrar::RegisterStandardClasses();
  // The four-character code is the key that ties a resource record to its maker; change it only
  // together with the resources that use it.
  URegistrar::RegisterPaneClass('ivbt', MakeInvisibleButton);
  RegisterPaletteViewClasses();
  RegisterGWorldViewClass();
  RegisterViewInstanceClass();
  RegisterHistogramPaneClass();
  RegisterDualHorzSliderClass();
  RegisterSliderClasses();
  RegisterSliderValueViewClasses();
  RegisterLookupTableViewClass();
  RegisterClipViewClasses();
  RegisterCompViewClasses();
  RegisterBinWindowClasses();
  RegisterProgressViewClasses();
  RegisterPreferencesViewClasses();
  RegisterClipPanelClasses();
  RegisterApplyTrackerViewClasses();
  // Registered apart from the apply tracker classes above, through a header of its own.
  RegisterApplyTrackerDataViewClasses();
  RegisterFXBrushNameDialogClass();
  RegisterFXBrushOptionsDialogClass();
  RegisterScratchPadClass();
}
