// The backend without a screen: it records what a native backend would show (window order,
// visibility, enabling, activation, control values and texts) so tests read it back.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/classlib/LMenuBar.h"
#include "platform/classlib/ViewBackend.h"

// Stands in for the native window layer by keeping plain records: one WindowState or ControlState
// for each window or control, held in maps keyed by the object's address, plus a vector for the
// stacking order. Calls made through the ViewBackend interface change these records, and the
// inspection methods hand them to tests as const. The active window, the focus, the frame flags
// and the beep count are single members outside the maps, and their inline setters touch nothing
// else. Menus get the same treatment from HeadlessMenuBackend, which models each one as a vector
// of Items and shares no state with the window side.
class HeadlessViewBackend : public ViewBackend {
 public:
  struct WindowState {
    ResID templateID = 0;
    bool visible = false;
    // A fresh window record is enabled but hidden, so visibility has to be turned on explicitly.
    bool enabled = true;
    bool topmost = false;
    bool captionActive = false;
    std::string title;
    SInt16 width = 0, height = 0;
    // A number and not a flag, so a test can compare the values before and after an action.
    SInt32 invalidations = 0;
  };
  struct ControlState {
    // Value-initialised, so a default record holds the enumeration's zero value until a kind is
    // stored.
    NativeControlKind kind{};
    SInt32 value = 0, minimum = 0, maximum = 0, pageSize = 0;
    SInt16 hilite = 0;
    std::string text;
    bool isDefault = false;
    bool visible = false;
    // Unlike a window record, a control record starts disabled as well as hidden.
    bool enabled = false;
    Rect frame{};
    SInt16 maxChars = 0;
    std::vector<std::string> items;
    std::vector<bool> greyed;  // one per item
  };

  HeadlessViewBackend();
  ~HeadlessViewBackend() override;

  // Inspection.
  const WindowState* StateOf(const LWindow& window) const;
  const ControlState* StateOf(const LPane& control) const;
  LPane* FocusedControl() const { return mFocus; }
  SInt32 BeepCount() const { return mBeeps; }
  bool IsFrameEnabled() const { return mFrameEnabled; }
  bool IsFrameCaptionActive() const { return mFrameCaptionActive; }
  // A window id that CreateNativeWindow refuses with 'asrt' (for failure tests); 0 for none.
  void SetMissingTemplate(ResID id) { mMissingTemplate = id; }

  void CreateNativeWindow(LWindow& window, ResID templateID) override;
  void DestroyNativeWindow(LWindow& window) override;
  void SetNativeTitle(LWindow& window, ConstStr255Param title) override;
  void SetNativeContentSize(LWindow& window, SInt16 width, SInt16 height) override;
  void InvalidatePortRect(LWindow& window, const Rect& portRect) override;
  void SetNativeCaptionActive(LWindow& window, bool active) override;

  std::vector<LWindow*> WindowsFrontToBack() override;
  bool IsNativeVisible(const LWindow& window) override;
  void ShowNative(LWindow& window, bool activate) override;
  void HideNative(LWindow& window) override;
  void PlaceNativeBehind(LWindow& window, LWindow* after) override;
  void EnableNative(LWindow& window, bool enable) override;
  void SetNativeTopmost(LWindow& window, bool topmost) override;
  LWindow* ActiveNative() override { return mActive; }
  // Stores the pointer only: the stacking order, the visibility and the records' captionActive
  // flags stay as they were and have their own calls. Null is accepted and means no active window.
  void SetActiveNative(LWindow* window) override { mActive = window; }
  void SetFrameEnabled(bool enable) override { mFrameEnabled = enable; }
  void SetFrameCaptionActive(bool active) override { mFrameCaptionActive = active; }

  void CreateNativeControl(LPane& control, NativeControlKind kind) override;
  void DestroyNativeControl(LPane& control) override;
  bool HasNativeControl(const LPane& control) const override;
  void SyncControlState(LPane& control, bool nativeEnabled) override;
  void SetControlValue(LPane& control, SInt32 value) override;
  void SetControlRange(LPane& control, SInt32 minimum, SInt32 maximum) override;
  void SetControlPageSize(LPane& control, SInt32 pageSize) override;
  void SetControlHilite(LPane& control, SInt16 hilite) override;
  void SetControlText(LPane& control, ConstStr255Param text) override;
  bool GetControlText(const LPane& control, Str255 outText) override;
  void SetDefaultButton(LPane& control, bool isDefault) override;
  // Replaces the previous focus outright and does not look the control up in mControls.
  void FocusControl(LPane& control) override { mFocus = &control; }
  void Beep() override { ++mBeeps; }
  // ControlState has no field for a text selection, so there is nothing to record.
  void SelectAllText(LPane& /*control*/) override {}
  void SetMaxChars(LPane& control, SInt16 maxChars) override;
  void SendCharToEdit(LPane& control, UInt8 character) override;
  void SetPopupItems(LPane& control, const std::vector<std::vector<UInt8>>& items) override;
  void SetPopupItemEnabled(LPane& control, SInt32 index, bool enabled) override;
  // There is no event source here, so a caller that loops until some state changes cannot count on
  // this call to bring the change about.
  bool ProcessOneEvent() override { return false; }

 private:
  std::vector<LWindow*> mOrder;  // front to back
  // Map nodes do not move, so a pointer to one record stays valid while other windows come and go,
  // until its own entry is erased.
  std::map<const LWindow*, WindowState> mWindows;
  // The key is a pointer to const so that const queries such as HasNativeControl can search
  // without a cast.
  std::map<const LPane*, ControlState> mControls;
  LWindow* mActive = nullptr;
  LPane* mFocus = nullptr;
  SInt32 mBeeps = 0;
  // The frame starts enabled and its caption active, so a test sees false only after an explicit
  // call.
  bool mFrameEnabled = true;
  bool mFrameCaptionActive = true;
  ResID mMissingTemplate = 0;
};

// Native menus as records: enough for LMenu and LMenuBar to run on a host.
class HeadlessMenuBackend : public MenuBackend {
 public:
  struct Item {
    std::string text;
    SInt32 id = -1;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    // Null for an item that opens no submenu.
    MenuRef subMenu = nullptr;
  };
  ~HeadlessMenuBackend() override;
  // A menu tree for tests: a new menu, and an item holding a submenu.
  MenuRef NewMenu();
  void AppendSubMenu(MenuRef menu, const char* title, MenuRef sub);
  void AppendItem(MenuRef menu, const char* title, SInt32 id);
  // The reference points into the menu's vector: read it before inserting or deleting items in
  // that menu.
  const Item& ItemAt(MenuRef menu, SInt16 position) const;
  bool Exists(MenuRef menu) const;

  MenuRef CreatePopup() override { return NewMenu(); }
  void DestroyMenu(MenuRef menu) override;
  SInt16 CountItems(MenuRef menu) override;
  void InsertItem(MenuRef menu, SInt16 position, ConstStr255Param title, bool separator) override;
  void InsertSubMenu(MenuRef menu, SInt16 position, ConstStr255Param title,
                     MenuRef submenu) override;
  void DeleteItem(MenuRef menu, SInt16 position) override;
  SInt32 GetItemID(MenuRef menu, SInt16 position) override;
  void SetItemID(MenuRef menu, SInt16 position, SInt32 id) override;
  MenuRef GetSubMenu(MenuRef menu, SInt16 position) override;
  void SetItemEnabled(MenuRef menu, SInt16 position, bool enabled) override;
  bool IsItemEnabled(MenuRef menu, SInt16 position) override;
  void SetItemChecked(MenuRef menu, SInt16 position, bool checked) override;
  bool IsItemChecked(MenuRef menu, SInt16 position) override;
  void SetItemText(MenuRef menu, SInt16 position, ConstStr255Param text) override;
  void GetItemText(MenuRef menu, SInt16 position, Str255 outText) override;

 private:
  // Items live in a vector, so a pointer from here must not be kept across an insertion or
  // deletion in the same menu.
  Item* Find(MenuRef menu, SInt16 position);
  // The map holds bare pointers, so erasing an entry does not by itself free the item list.
  std::map<MenuRef, std::vector<Item>*> mMenus;
};
