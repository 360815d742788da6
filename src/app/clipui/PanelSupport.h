// What the dialog panels share: finding their panes by id and class, building their own view
// hierarchy inside them, their panes' texts, and the beep of a refused entry.
#pragma once

#include <string>

#include "platform/classlib/LException.h"
#include "platform/classlib/LView.h"

// 12 as "12", 'Name' as "'Name'".
std::string PaneName(PaneIDT id);

// -1 naming the panel and the pane when it is missing or of another class.
template <class T>
T* FindAs(LView& view, PaneIDT id, const char* panel) {
  auto* pane = dynamic_cast<T*>(view.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(-1, "{}: pane {} missing or of another class", panel, PaneName(id));
  return pane;
}

// 'nilP' naming the panel when the hierarchy cannot be made.
void BuildInside(LView& view, ResID ppob, const char* panel);

std::string Text(const LPane& pane);
void SetText(LPane& pane, const std::string& text);
// The standard decimal conversion: blanks, digits, fraction, exponent; 0.0 without a number.
double TextAsDouble(const LPane& pane);
void Beep(LPane& pane);

class ColorSwatch;
class LListener;

// The 'EyeD' button's pick: the screen eyedropper over `panel`'s window, its 'EDNC' colours
// heard by `listener`.
void RunEyedropper(LPane& panel, LListener& listener);
// An 'EDNC' colour taken by the swatch, drawn at once (the pick takes no events until the button
// goes up).
void TakeEyedropperColour(ColorSwatch& swatch, const void* ioParam);

class LPicture;

// Whether the dialogs show their decorative picture (a display preference), which a dialog finds
// up its window's commander chain (the application lends it); without it they show it.
struct DecorativePictures {
  bool (*shown)() = nullptr;
};
// A dialog's picture pane takes the dialog's picture unless it has it, and shows or hides as the
// preference says.
void ShowDecorativePicture(LPicture& pane, SInt16 pictureID);
