/*
 * Keeps a map from class id to creator function and supplies the creators for the library's own
 * panes, windows and controls. A creator turns one parsed record and its context into a new pane,
 * and FindCreator hands back the function registered for an id. RegisterStandardClasses fills the
 * shared map, so it has to run before these classes can be found. Window and dialog records go
 * through WindowInfoOf, which unpacks sizes and attributes from the general fields, while the
 * other creators get their frame and state from PaneInfo.
 */
#include "platform/classlib/URegistrar.h"

#include <map>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LMultiPanelView.h"
#include "platform/classlib/LRadioGroupView.h"
#include "platform/classlib/LView.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"

namespace {

// The map is built on the first call, so a registration made during static initialization finds it
// ready whatever order the program's files are initialized in.
std::map<ClassIDT, ClassCreatorFunc>& Registry() {
  static std::map<ClassIDT, ClassCreatorFunc> registry;
  return registry;
}

void ApplyWindowTitle(LWindow& window, const SViewRecord& record) {
  // Byte 0 of a Str255 is its length. A record without text leaves the window the title it already
  // has.
  if (record.text[0] != 0) window.SetDescriptor(record.text);
}

LPane* MakePane(const SViewRecord& r, const SViewContext& c) {
  return new LPane(r.PaneInfo(c.superView));
}
LPane* MakeView(const SViewRecord& r, const SViewContext& c) {
  return new LView(r.PaneInfo(c.superView));
}

LPane* MakeWindow(const SViewRecord& r, const SViewContext& c) {
  // A window can only be the root of a tree. The check comes before the allocation, so a nested
  // window record throws with nothing to release.
  if (c.superView != nullptr) ThrowLException(kViewFormatError);
  auto* window = new LWindow(URegistrar::WindowInfoOf(r), c.superCommander);
  ApplyWindowTitle(*window, r);
  return window;
}

LPane* MakeDialog(const SViewRecord& r, const SViewContext& c) {
  if (c.superView != nullptr) ThrowLException(kViewFormatError);
  auto* dialog = new LDialogBox(URegistrar::WindowInfoOf(r), c.superCommander, r.extra1, r.extra2);
  ApplyWindowTitle(*dialog, r);
  return dialog;
}

// Flag bit 8 means the default button here but a missing border in MakeEditText, so it can be read
// only together with the class.
LPane* MakePushButton(const SViewRecord& r, const SViewContext& c) {
  return new LPushButton(r.PaneInfo(c.superView), r.message, r.text,
                         (r.flags & viewFlag_Default) != 0);
}
LPane* MakeCheckBox(const SViewRecord& r, const SViewContext& c) {
  return new LCheckBox(r.PaneInfo(c.superView), r.message, r.value, r.text);
}
LPane* MakeRadioButton(const SViewRecord& r, const SViewContext& c) {
  return new LRadioButton(r.PaneInfo(c.superView), r.message, r.value, r.text);
}
LPane* MakeScrollBar(const SViewRecord& r, const SViewContext& c) {
  auto* bar = new LScrollBar(r.PaneInfo(c.superView), r.message, r.value, r.minValue, r.maxValue);
  // A page size of zero or less is not applied, and the bar keeps the one it was constructed with.
  if (r.extra1 > 0) bar->SetPageSize(r.extra1);
  return bar;
}
// The casts to UInt8 split extra2: 0x0203 gives key filter code 3 and attributes byte 2, and bits
// 16 and up are dropped.
LPane* MakeEditText(const SViewRecord& r, const SViewContext& c) {
  // extra1: maximum characters; extra2: key filter code, then the edit attributes byte << 8;
  // value: the text traits id.
  return new LEditText(r.PaneInfo(c.superView), c.superCommander, r.text, SInt16(r.extra1),
                       UInt8(r.extra2 >> 8), (r.flags & viewFlag_Frameless) != 0,
                       KeyFilterForCode(UInt8(r.extra2)), r.message, ResID(r.value));
}
LPane* MakeCaption(const SViewRecord& r, const SViewContext& c) {
  return new LCaption(r.PaneInfo(c.superView), r.text);
}
LPane* MakeStaticText(const SViewRecord& r, const SViewContext& c) {
  return new LStaticText(r.PaneInfo(c.superView), r.text);
}
LPane* MakeGroupBox(const SViewRecord& r, const SViewContext& c) {
  return new LTextGroupBox(r.PaneInfo(c.superView), r.text);
}
LPane* MakePopupButton(const SViewRecord& r, const SViewContext& c) {
  return new LPopupButton(r.PaneInfo(c.superView), r.message, r.text, r.value);
}
LPane* MakeRadioGroup(const SViewRecord& r, const SViewContext& c) {
  return new LRadioGroupView(r.PaneInfo(c.superView), r.value, r.message);
}
LPane* MakeMultiPanel(const SViewRecord& r, const SViewContext& c) {
  // extra1: the first panel's view resource; extra2: the panel count; value: the first shown.
  return new LMultiPanelView(r.PaneInfo(c.superView), ResID(r.extra1), SInt16(r.extra2), r.value,
                             c.superCommander, r.message);
}

}  // namespace

namespace URegistrar {

SWindowInfo WindowInfoOf(const SViewRecord& record) {
  SWindowInfo info;
  info.templateID = ResID(record.value);
  // Keeps bits 17 to 31 only, so the visible and enabled bits and the class bit 8 never reach the
  // window attributes.
  info.attributes = record.flags & 0xFFFE0000u;
  info.width = record.width;
  info.height = record.height;
  // The cast to unsigned keeps the shift free of sign extension. A minValue of 0x00C80064 gives a
  // width of 200 and a height of 100.
  info.minWidth = SInt16(UInt32(record.minValue) >> 16);
  info.minHeight = SInt16(record.minValue & 0xFFFF);
  // The whole value is tested, not each half: 0 gives 32767 both ways, while 0x02800000 gives a
  // width of 640 and a height of 0.
  info.maxWidth = record.maxValue == 0 ? 32767 : SInt16(UInt32(record.maxValue) >> 16);
  info.maxHeight = record.maxValue == 0 ? 32767 : SInt16(record.maxValue & 0xFFFF);
  info.paneID = record.paneID;
  info.userCon = record.userCon;
  return info;
}

void RegisterPaneClass(ClassIDT id, ClassCreatorFunc creator) { Registry()[id] = creator; }

// Returns null for an unknown id. It uses find because operator[] would add an empty entry for
// each id asked about.
ClassCreatorFunc FindCreator(ClassIDT id) {
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second;
}

// Running this again puts the library's creators back over replacements made for the same ids, so
// a program's own versions must be registered afterwards.
void RegisterStandardClasses() {
  RegisterPaneClass(LPane::class_ID, MakePane);
  RegisterPaneClass(LView::class_ID, MakeView);
  RegisterPaneClass(LWindow::class_ID, MakeWindow);
  RegisterPaneClass(LDialogBox::class_ID, MakeDialog);
  RegisterPaneClass(LPushButton::class_ID, MakePushButton);
  RegisterPaneClass(LCheckBox::class_ID, MakeCheckBox);
  RegisterPaneClass(LRadioButton::class_ID, MakeRadioButton);
  RegisterPaneClass(LScrollBar::class_ID, MakeScrollBar);
  RegisterPaneClass(LEditText::class_ID, MakeEditText);
  RegisterPaneClass(LCaption::class_ID, MakeCaption);
  RegisterPaneClass(LStaticText::class_ID, MakeStaticText);
  RegisterPaneClass(LTextGroupBox::class_ID, MakeGroupBox);
  RegisterPaneClass(LPopupButton::class_ID, MakePopupButton);
  RegisterPaneClass(LRadioGroupView::class_ID, MakeRadioGroup);
  RegisterPaneClass(LMultiPanelView::class_ID, MakeMultiPanel);
}

}  // namespace URegistrar
