// The program's own small controls: CSimpleControl draws a flat background (a second colour while
// pushed), an optional one-pixel outline, a raised or sunken bevel and a roll-over bevel, and adds
// four click messages (press, drag, double click, shift click) that go out before the ordinary
// tracking. The colour-icon family stands on it: a momentary icon button, a two-state toggle that
// can flash a transition icon, and a plain icon pane.
//
// A click, in order: the press message turns an off control on; a drag (when asked for) or a
// double click or a shift click of a control already on ends the click with its message; else
// the class library's tracking runs (hot-spot feedback while the button is held, the result when
// it is released inside).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/LControl.h"
#include "platform/toolbox/ColorIcons.h"

struct SViewRecord;

constexpr SInt16 kNoIcon = 32767;

struct SContextMenu;

// A popup's items shown under the pane's bottom-left corner (the click's global point moved by
// the way from the click to that corner in the window); the command chosen, 0 for none.
CommandT TrackMenuBelow(const LPane& pane, const SMouseDownEvent& event, const SContextMenu& menu);

class CSimpleControl : public LControl {
 public:
  CSimpleControl(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minValue,
                 SInt32 maxValue);

  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;
  void Enable() override;
  void Disable() override;
  // Roll-over: only when visible, enabled and asked for.
  virtual void MouseEnter();
  virtual void MouseLeave();

  const RGBColor& GetBackColor() const { return mBackColor; }
  void SetBackColor(const RGBColor& color) { mBackColor = color; }
  const RGBColor& GetPushedBackColor() const { return mPushedBackColor; }
  void SetPushedBackColor(const RGBColor& color) { mPushedBackColor = color; }
  bool GetUsePushedColor() const { return mUsePushedColor; }
  void SetUsePushedColor(bool use) { mUsePushedColor = use; }
  bool IsPushed() const { return mPushed; }
  // Redraws when the state changes.
  virtual void SetPushed(bool pushed);
  bool GetHoverHilite() const { return mHoverHilite; }
  void SetHoverHilite(bool on) { mHoverHilite = on; }
  bool IsHoverShown() const { return mHoverShown; }
  bool GetDrawOutline() const { return mDrawOutline; }
  void SetDrawOutline(bool on) { mDrawOutline = on; }
  bool GetDrawBevel() const { return mDrawBevel; }
  void SetDrawBevel(bool on) { mDrawBevel = on; }
  bool GetAlwaysPressed() const { return mAlwaysPressed; }
  void SetAlwaysPressed(bool on) { mAlwaysPressed = on; }
  bool GetDragOnMove() const { return mDragOnMove; }
  void SetDragOnMove(bool on) { mDragOnMove = on; }
  MessageT GetPressMessage() const { return mPressMessage; }
  void SetPressMessage(MessageT m) { mPressMessage = m; }
  MessageT GetDragMessage() const { return mDragMessage; }
  void SetDragMessage(MessageT m) { mDragMessage = m; }
  MessageT GetDoubleClickMessage() const { return mDoubleClickMessage; }
  void SetDoubleClickMessage(MessageT m) { mDoubleClickMessage = m; }
  MessageT GetShiftClickMessage() const { return mShiftClickMessage; }
  void SetShiftClickMessage(MessageT m) { mShiftClickMessage = m; }

  virtual void DrawBackground(const Rect& r);
  virtual void DrawFrame(Rect& r);
  // Frames r and shrinks it by one pixel.
  virtual void DrawOutline(Rect& r);
  virtual void DrawBevel(const Rect& r, bool pressed, bool flag);
  virtual void DrawContents(const Rect& r) = 0;
  virtual void DrawHoverHilite(const Rect& r);
  virtual void EraseHoverHilite(const Rect& r);

 protected:
  // True when the control was on already (nothing else happens then).
  virtual bool HandlePress(const SMouseDownEvent& event);
  // Each true when it sent its message and the click ends.
  virtual bool HandleDrag(const SMouseDownEvent& event);
  virtual bool HandleDoubleClick(const SMouseDownEvent& event);
  virtual bool HandleShiftClick(const SMouseDownEvent& event);
  // Hot-spot feedback while the button is held, the result when it is released inside.
  virtual void TrackClick(const SMouseDownEvent& event);
  // The mouse moved while the button was held (polls until it moves or comes up).
  bool MouseMovedWhileDown(const SMouseDownEvent& event) const;

 private:
  RGBColor mBackColor;
  RGBColor mPushedBackColor;
  bool mUsePushedColor = true;
  bool mPushed = false;
  bool mHoverHilite = false;
  bool mHoverShown = false;
  bool mDragOnMove = false;
  bool mDrawOutline = true;
  bool mDrawBevel = true;
  bool mAlwaysPressed = false;
  MessageT mPressMessage = 0;
  MessageT mDragMessage = 0;
  MessageT mDoubleClickMessage = 0;
  MessageT mShiftClickMessage = 0;
};

// Loads a colour icon on first use and keeps it.
class CachedColorIcon {
 public:
  CachedColorIcon() = default;
  ~CachedColorIcon() { Release(); }
  CachedColorIcon(const CachedColorIcon&) = delete;
  CachedColorIcon& operator=(const CachedColorIcon&) = delete;
  // Null for no icon (kNoIcon or 0) or a resource that does not load.
  CIconHandle Get(SInt16 id);
  void Release();

 private:
  CIconHandle mIcon = nullptr;
  bool mTried = false;
};

class CColorIconButton : public CSimpleControl {
 public:
  static constexpr ClassIDT class_ID = 'cicb';
  CColorIconButton(const SPaneInfo& info, MessageT valueMessage, SInt16 normalIconID,
                   SInt16 pushedIconID);
  // Record: normal icon (value), pushed icon (extra1); 0 reads as none.
  CColorIconButton(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  void HotSpotResult(SInt16 hotSpot) override;
  void HotSpotAction(SInt16 hotSpot, bool inside, bool prevInside) override;
  void DrawContents(const Rect& r) override;

  SInt16 GetNormalIconID() const { return mNormalIconID; }
  void SetNormalIconID(SInt16 id);
  SInt16 GetPushedIconID() const { return mPushedIconID; }
  void SetPushedIconID(SInt16 id);
  SInt16 GetPushedOffsetH() const { return mPushedOffsetH; }
  SInt16 GetPushedOffsetV() const { return mPushedOffsetV; }
  void SetPushedOffset(SInt16 h, SInt16 v) {
    mPushedOffsetH = h;
    mPushedOffsetV = v;
  }
  // Centred in r, moved by (h, v).
  virtual void DrawIcon(const Rect& r, CIconHandle icon, SInt16 h, SInt16 v, bool selected);
  // Where DrawIcon puts an icon of that size (odd pixels to the right and bottom).
  static Rect IconRect(const Rect& r, SInt16 width, SInt16 height, SInt16 h, SInt16 v);

 protected:
  bool mTracking = false;

 private:
  SInt16 mNormalIconID;
  SInt16 mPushedIconID;
  CachedColorIcon mNormalIcon;
  CachedColorIcon mPushedIcon;
  SInt16 mPushedOffsetH = 0;
  SInt16 mPushedOffsetV = 0;
};

// Value 0 or 1; each click flips it.
class CColorIconToggleButton : public CColorIconButton {
 public:
  static constexpr ClassIDT class_ID = 'citb';
  CColorIconToggleButton(const SPaneInfo& info, MessageT valueMessage, SInt16 normalIconID,
                         SInt16 pushedIconID, SInt16 transitionIconID = kNoIcon);
  ClassIDT GetClassID() const override { return class_ID; }

  // A new value flashes the transition icon, sets the pushed look and broadcasts.
  void SetValue(SInt32 value) override;
  void HotSpotAction(SInt16 hotSpot, bool inside, bool prevInside) override;
  void HotSpotResult(SInt16 hotSpot) override;

  SInt16 GetTransitionIconID() const { return mTransitionIconID; }
  void SetTransitionIconID(SInt16 id);
  // As SetValue, without the transition.
  void SetValueQuietly(SInt32 value);
  virtual void ShowTransition();
  // How many times the transition icon was flashed.
  SInt32 GetTransitionCount() const { return mTransitionCount; }

 private:
  SInt16 mTransitionIconID;
  CachedColorIcon mTransitionIcon;
  SInt32 mTransitionCount = 0;
};

// An icon button that pops up a menu of its own under itself; the choice becomes its value (menu id
// in the high 16 bits, item in the low 16, item 0 when nothing was chosen) and is broadcast, also
// when nothing was. The owner sets its icon, menu and items after creation.
class CColorIconPopupButton : public CColorIconButton {
 public:
  static constexpr ClassIDT class_ID = 'cipB';
  CColorIconPopupButton(const SPaneInfo& info, MessageT valueMessage, SInt16 normalIconID,
                        SInt16 pushedIconID);
  ClassIDT GetClassID() const override { return class_ID; }

  void ClickSelf(const SMouseDownEvent& event) override;
  // A new, empty menu of that id (the program has no menu resources to read its items from).
  void SetMenu(SInt16 menuID);
  void SetItemMark(SInt32 item, bool on);
  // The text shown as it is (no menu metacharacters).
  void AppendItem(ConstStr255Param text);
  void RemoveAllItems();
  SInt32 CountItems() const;
  bool HasMenu() const { return mHasMenu; }

 private:
  SInt16 mMenuID = 0;
  bool mHasMenu = false;
  std::vector<std::pair<std::string, bool>> mItems;  // text, marked
};

// A popup whose face is the picture of its chosen item: item n (from 1) shows 'PICT' first + n - 1
// centred in the frame. A click pops up the items, the chosen one checked; choosing another makes
// it the value, which is broadcast (nothing is sent when the menu is left or the same item chosen).
class CPicturePopupButton : public CSimpleControl {
 public:
  static constexpr ClassIDT class_ID = 'pipB';
  // Items separated by ';', as a 'popb' takes them; value from 1.
  CPicturePopupButton(const SPaneInfo& info, MessageT valueMessage, ConstStr255Param items,
                      SInt16 firstPictureID, SInt32 initialItem);
  ClassIDT GetClassID() const override { return class_ID; }

  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawContents(const Rect& r) override;
  SInt32 CountItems() const { return SInt32(mItems.size()); }
  const std::string& GetItemText(SInt32 item) const { return mItems.at(size_t(item - 1)); }
  SInt16 GetPictureID() const { return SInt16(mFirstPictureID + GetValue() - 1); }

 private:
  std::vector<std::string> mItems;
  SInt16 mFirstPictureID;
};

// A pane (not a control) showing one colour icon; id 0 is none.
class CColorIconPane : public LPane {
 public:
  static constexpr ClassIDT class_ID = 'cicP';
  CColorIconPane(const SPaneInfo& info, SInt16 iconID);
  ClassIDT GetClassID() const override { return class_ID; }
  void DrawSelf() override;
  SInt16 GetIconID() const { return mIconID; }
  void SetIconID(SInt16 id);
  // The icon's width and height (0 by 0 for none).
  void GetIconSize(SInt16& outWidth, SInt16& outHeight);
  // Only when both the width and the height differ from the icon's.
  void ResizeToIcon();

 private:
  SInt16 mIconID;
  CachedColorIcon mIcon;
};

// A dialog's separator line: an etched line (shadow over light) across the middle of its frame,
// horizontal when the frame is wider than tall, else vertical, over the dialog face.
class LSeparatorLine : public LPane {
 public:
  static constexpr ClassIDT class_ID = 'sepl';
  explicit LSeparatorLine(const SPaneInfo& info) : LPane(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void DrawSelf() override;
};

// A dialog's illustration: the 'PICT' resource whose id is its value, drawn at its own size at the
// frame's top left (cut to the frame) over the dialog face; only the face for a missing picture.
class LPicture : public LPane {
 public:
  static constexpr ClassIDT class_ID = 'pict';
  LPicture(const SPaneInfo& info, SInt16 pictureID) : LPane(info), mPictureID(pictureID) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void DrawSelf() override;
  SInt16 GetPictureID() const { return mPictureID; }
  void SetPictureID(SInt16 id);

 private:
  SInt16 mPictureID;
};

// Shifts a 256-entry tone table by delta, clamping each entry into 0 to 255.
void ShiftToneTable(UInt8 table[256], SInt32 delta);
