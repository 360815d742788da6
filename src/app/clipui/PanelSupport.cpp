/*
 * Small helpers over the class library that turn pane contents into standard strings and numbers,
 * and turn a hierarchy that cannot be built into an exception. They keep no state of their own;
 * the eyedropper pair works through the listener, which passes each colour on to the swatch.
 */
#include "app/clipui/PanelSupport.h"

#include <cstdlib>

#include "base/PStrings.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/ViewBackend.h"
#include "ui/UIControls.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/color/ColorSwatch.h"
#include "ui/color/EyedropperGetColor.h"

// 128 gives plain digits. Larger or negative IDs are taken apart from the high byte down, so
// 'Dura' reads in its written order.
std::string PaneName(PaneIDT id) {
  if (id >= 0 && id < 0x10000) return std::to_string(id);
  return std::string{'\'', char(id >> 24), char(id >> 16), char(id >> 8), char(id), '\''};
}

void BuildInside(LView& view, ResID ppob, const char* panel) {
  if (UReanimator::ReadObjects(ppob, &view, view.GetWindow()) == nullptr)
    ThrowLException('nilP', "{}: view hierarchy {} not made", panel, ppob);
}

std::string Text(const LPane& pane) {
  Str255 text;
  pane.GetDescriptor(text);
  return PStrToStdString(text);
}

void SetText(LPane& pane, const std::string& text) {
  Str255 p;
  StdStringToPStr(text, p);
  pane.SetDescriptor(p);
}

double TextAsDouble(const LPane& pane) { return std::strtod(Text(pane).c_str(), nullptr); }

void Beep(LPane& pane) {
  if (LWindow* window = pane.GetWindow())
    if (ViewBackend* backend = window->GetWindowBackend()) backend->Beep();
}

void RunEyedropper(LPane& panel, LListener& listener) {
  EyedropperGetColor picker;
  // The picker lives only for this call, so the listener hears it only while PickColor runs.
  picker.AddListener(&listener);
  picker.PickColor(panel);
}

void TakeEyedropperColour(ColorSwatch& swatch, const void* ioParam) {
  if (ioParam == nullptr) return;
  swatch.SetColor(*static_cast<const RGBColor*>(ioParam));
  // Drawing directly, outside a window update, needs the swatch's own port and coordinates set
  // first.
  StFocusPane focus(swatch);
  swatch.Draw(nullptr);
}

void ShowDecorativePicture(LPicture& pane, SInt16 pictureID) {
  if (pane.GetPictureID() != pictureID) pane.SetPictureID(pictureID);
  const LWindow* window = pane.GetWindow();
  const DecorativePictures* lent =
      window != nullptr ? window->FindService<DecorativePictures>() : nullptr;
  if (lent == nullptr || lent->shown == nullptr || lent->shown())
    pane.Show();
  else
    pane.Hide();
}
