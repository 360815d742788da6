/*
 * Draws small bevelled buttons, icon panes, pictures and separator lines, and turns mouse presses
 * into messages. In a CSimpleControl, ClickSelf sends the press message and then offers the click
 * to the drag, double-click and shift-click handlers; if none takes it, TrackClick follows the
 * mouse, calling HotSpotAction for feedback and HotSpotResult after a release inside. Icon buttons
 * override those two and DrawContents, while DrawSelf fixes the drawing order. The popup buttons
 * replace ClickSelf to show a menu. Icons come from CachedColorIcon, which must be released when
 * its ID changes.
 */
#include "ui/buttons/SimpleControls.h"

#include <algorithm>

#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/IconFamilies.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"
#include "ui/rows/ContextMenus.h"

namespace {

constexpr SInt16 kTransformNone = 0;
constexpr SInt16 kTransformDisabled = 1;
constexpr SInt16 kTransformSelected = 0x4000;
constexpr UInt32 kTransitionTicks = 3;

void WaitTicks(UInt32 ticks) {
  // Unsigned subtraction gives the right interval even when the tick count wraps: from 0xFFFFFFFE
  // to 1 is 3 ticks.
  const UInt32 start = TickCount();
  while (TickCount() - start < ticks) GetMouseSource().Pause();
}

bool InFrame(const LPane& pane, Point port) { return pane.PointIsInFrame(port.h, port.v); }

}  // namespace

CommandT TrackMenuBelow(const LPane& pane, const SMouseDownEvent& event, const SContextMenu& menu) {
  const Rect frame = pane.GetFrameRect();
  // The event holds the same point in screen and window coordinates; their difference is the
  // window's origin, which moves the frame's bottom-left corner to the screen. With a click at v
  // 210 on the screen and 50 in the window, a frame bottom of 60 gives 220. In a Point, v comes
  // before h.
  const Point at{SInt16(event.macEvent.where.v + frame.bottom - event.whereWindow.v),
                 SInt16(event.macEvent.where.h + frame.left - event.whereWindow.h)};
  ContextMenuTracker* tracker = FindContextMenuTracker(pane);
  return tracker != nullptr ? tracker->Track(menu, at) : CommandT(0);
}

// ---- CSimpleControl

CSimpleControl::CSimpleControl(const SPaneInfo& info, MessageT valueMessage, SInt32 value,
                               SInt32 minValue, SInt32 maxValue)
    : LControl(info, valueMessage, value, minValue, maxValue) {
  GetUIColor(kUIColorButtonFace, mBackColor);
  GetUIColor(kUIColorPushedBack, mPushedBackColor);
}

void CSimpleControl::SetPushed(bool pushed) {
  if (pushed == mPushed) return;
  mPushed = pushed;
  Refresh();
}

void CSimpleControl::Enable() {
  LControl::Enable();
  Refresh();
}

void CSimpleControl::Disable() {
  LControl::Disable();
  Refresh();
}

void CSimpleControl::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  DrawBackground(frame);
  DrawContents(frame);
  Rect inner = frame;
  DrawFrame(inner);
  // Background and contents have just covered the roll-over bevel, so it is drawn again while the
  // flag says it is showing.
  if (mHoverShown) DrawHoverHilite(frame);
}

void CSimpleControl::DrawBackground(const Rect& r) {
  StColorPenState saved;
  RGBBackColor(mPushed && mUsePushedColor ? &mPushedBackColor : &mBackColor);
  EraseRect(&r);
}

void CSimpleControl::DrawFrame(Rect& r) {
  if (mDrawOutline) DrawOutline(r);
  const bool pressed = mAlwaysPressed || mPushed;
  // With an outline the bevel sits one pixel further in and its pressed lower right stays grey;
  // without one that side turns white.
  if (mDrawBevel) DrawBevel(r, pressed, !mDrawOutline);
}

void CSimpleControl::DrawOutline(Rect& r) {
  {
    StColorPenState saved;
    RGBForeColor(GetUIColorPtr(kUIColorBlack));
    PenNormal();
    MacFrameRect(&r);
  }
  MacInsetRect(&r, 1, 1);
}

void CSimpleControl::DrawBevel(const Rect& r, bool pressed, bool flag) {
  StColorPenState saved;
  PenNormal();
  // d decides which stroke owns the two corners where the colours meet. In a 10 by 10 rectangle at
  // 0, the raised first stroke runs from (0, 9) over (0, 0) to (9, 0) and the second starts at (9,
  // 1). Pressed, the first stops at 8 and the second takes (9, 0) and (0, 9).
  const SInt16 d = pressed ? 1 : 0;
  RGBForeColor(GetUIColorPtr(pressed ? kUIColorGrey55 : kUIColorWhite));
  MoveTo(r.left, SInt16(r.bottom - 1 - d));
  MacLineTo(r.left, r.top);
  MacLineTo(SInt16(r.right - 1 - d), r.top);
  RGBForeColor(GetUIColorPtr(flag && pressed ? kUIColorWhite : kUIColorGreyA3));
  MoveTo(SInt16(r.right - 1), SInt16(r.top + 1 - d));
  MacLineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
  MacLineTo(SInt16(r.left + 1 - d), SInt16(r.bottom - 1));
}

void CSimpleControl::DrawHoverHilite(const Rect& r) {
  DrawBevel(r, false, true);
  mHoverShown = true;
}

void CSimpleControl::EraseHoverHilite(const Rect& r) {
  {
    StColorPenState saved;
    RGBForeColor(&mBackColor);
    PenNormal();
    MacFrameRect(&r);
  }
  mHoverShown = false;
}

void CSimpleControl::MouseEnter() {
  if (!IsVisible() || !IsEnabled() || !mHoverHilite) return;
  StFocusPane focus(*this);
  StDrawOffscreen offscreen(GetFrameRect());
  DrawHoverHilite(GetFrameRect());
}

void CSimpleControl::MouseLeave() {
  if (!IsVisible() || !IsEnabled() || !mHoverHilite) return;
  StFocusPane focus(*this);
  StDrawOffscreen offscreen(GetFrameRect());
  EraseHoverHilite(GetFrameRect());
}

// Returns whether the control was pushed before this click, so a press that pushes it now still
// gives false; ClickSelf needs that for shift-clicks. Listeners get a copy, so they can't change
// the caller's event.
bool CSimpleControl::HandlePress(const SMouseDownEvent& event) {
  if (mPushed) return true;
  if (mPressMessage != 0) {
    SMouseDownEvent copy = event;
    BroadcastMessage(mPressMessage, &copy);
    SetPushed(true);
  }
  return false;
}

// Blocks until the mouse moves by a single pixel, which gives true, or the button is released,
// which gives false.
bool CSimpleControl::MouseMovedWhileDown(const SMouseDownEvent& event) const {
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(GetWindow());
    if (now.h != event.whereWindow.h || now.v != event.whereWindow.v) return true;
    mouse.Pause();
  }
  return false;
}

bool CSimpleControl::HandleDrag(const SMouseDownEvent& event) {
  if (mDragMessage == 0) return false;
  SMouseDownEvent copy = event;
  BroadcastMessage(mDragMessage, &copy);
  return true;
}

bool CSimpleControl::HandleDoubleClick(const SMouseDownEvent& event) {
  if (mDoubleClickMessage == 0) return false;
  SMouseDownEvent copy = event;
  BroadcastMessage(mDoubleClickMessage, &copy);
  return true;
}

bool CSimpleControl::HandleShiftClick(const SMouseDownEvent& event) {
  if (mShiftClickMessage == 0) return false;
  SMouseDownEvent copy = event;
  BroadcastMessage(mShiftClickMessage, &copy);
  return true;
}

// HotSpotAction is called once at the start, at each crossing of the frame's edge, and once at the
// end. The last call takes the feedback away before HotSpotResult acts; after a release outside
// both its flags are false, which the overrides here ignore. inside starts true, so a button
// already released by now still counts as a click.
void CSimpleControl::TrackClick(const SMouseDownEvent& event) {
  MouseSource& mouse = GetMouseSource();
  bool inside = true;
  HotSpotAction(1, true, false);
  while (mouse.StillDown()) {
    const bool now = InFrame(*this, mouse.GetMouse(GetWindow()));
    if (now != inside) {
      HotSpotAction(1, now, inside);
      inside = now;
    }
    mouse.Pause();
  }
  (void)event;
  HotSpotAction(1, false, inside);
  if (inside) HotSpotResult(1);
}

void CSimpleControl::ClickSelf(const SMouseDownEvent& event) {
  // The earlier state must be kept, since HandlePress may push the control. The drag test waits
  // for the mouse, so with mDragOnMove a click without movement reaches the later steps only after
  // the release.
  const bool wasOn = HandlePress(event);
  if (mDragOnMove && MouseMovedWhileDown(event) && HandleDrag(event)) return;
  if (UMouseTracking::GetClickCount() > 1 && HandleDoubleClick(event)) return;
  if (wasOn && (event.macEvent.modifiers & shiftKey) != 0 && HandleShiftClick(event)) return;
  TrackClick(event);
}

// ---- CachedColorIcon

CIconHandle CachedColorIcon::Get(SInt16 id) {
  if (id == kNoIcon || id == 0) return nullptr;
  // mTried also remembers a failed load, so a missing icon isn't looked up at each drawing. After
  // the first load the ID is ignored: asking for 200 after 128 still gives icon 128 until Release.
  if (!mTried) {
    mIcon = GetCIcon(id);
    mTried = true;
  }
  return mIcon;
}

void CachedColorIcon::Release() {
  if (mIcon != nullptr) DisposeCIcon(mIcon);
  mIcon = nullptr;
  mTried = false;
}

// ---- CColorIconButton

CColorIconButton::CColorIconButton(const SPaneInfo& info, MessageT valueMessage,
                                   SInt16 normalIconID, SInt16 pushedIconID)
    : CSimpleControl(info, valueMessage, 0, 0, 1),
      mNormalIconID(normalIconID),
      mPushedIconID(pushedIconID) {
  SetDrawOutline(false);
}

CColorIconButton::CColorIconButton(const SViewRecord& record, LView* superView)
    : CSimpleControl(record.PaneInfo(superView), record.message, 0, 0, 1),
      mNormalIconID(record.value != 0 ? SInt16(record.value) : kNoIcon),
      mPushedIconID(record.extra1 != 0 ? SInt16(record.extra1) : kNoIcon) {
  SetDrawOutline(false);
}

void CColorIconButton::HotSpotResult(SInt16) { BroadcastValueMessage(); }

void CColorIconButton::HotSpotAction(SInt16, bool inside, bool prevInside) {
  if (inside == prevInside) return;
  mTracking = inside;
  SetPushed(inside);
}

void CColorIconButton::SetNormalIconID(SInt16 id) {
  mNormalIcon.Release();
  mNormalIconID = id;
}

void CColorIconButton::SetPushedIconID(SInt16 id) {
  mPushedIcon.Release();
  mPushedIconID = id;
}

Rect CColorIconButton::IconRect(const Rect& r, SInt16 width, SInt16 height, SInt16 h, SInt16 v) {
  // Centres the icon, then adds the offset: 16 wide in a frame from 0 to 20 starts at 2, or at 3
  // with h = 1. An icon larger than the frame sticks out on both sides.
  const SInt16 left = SInt16(r.left + (r.right - r.left - width) / 2 + h);
  const SInt16 top = SInt16(r.top + (r.bottom - r.top - height) / 2 + v);
  return Rect{top, left, SInt16(top + height), SInt16(left + width)};
}

void CColorIconButton::DrawIcon(const Rect& r, CIconHandle icon, SInt16 h, SInt16 v,
                                bool selected) {
  // A handle can be non-null while its block has been purged, so both levels are tested.
  if (icon == nullptr || *icon == nullptr) return;
  const Rect where = IconRect(r, (*icon)->width, (*icon)->height, h, v);
  SInt16 transform = selected ? kTransformSelected : kTransformNone;
  if (!IsVisible() || !IsEnabled()) transform = selected ? 0x4001 : kTransformDisabled;
  PlotColorIcon(where, kAlignNone, transform, icon);
}

void CColorIconButton::DrawContents(const Rect& r) {
  const bool pushedIcon = IsPushed() && mPushedIconID != kNoIcon;
  CIconHandle icon = pushedIcon ? mPushedIcon.Get(mPushedIconID) : mNormalIcon.Get(mNormalIconID);
  const SInt16 h = IsPushed() ? mPushedOffsetH : 0;
  const SInt16 v = IsPushed() ? mPushedOffsetV : 0;
  DrawIcon(r, icon, h, v, mTracking);
}

// ---- CColorIconToggleButton

CColorIconToggleButton::CColorIconToggleButton(const SPaneInfo& info, MessageT valueMessage,
                                               SInt16 normalIconID, SInt16 pushedIconID,
                                               SInt16 transitionIconID)
    : CColorIconButton(info, valueMessage, normalIconID, pushedIconID),
      mTransitionIconID(transitionIconID) {}

void CColorIconToggleButton::SetValue(SInt32 value) {
  if (value == GetValue()) return;
  // The transition shows while value and pushed state are still the old ones. SetPushed then comes
  // before LControl::SetValue, so whatever reacts to the new value finds the matching state.
  ShowTransition();
  SetPushed(value == 1);
  LControl::SetValue(value);
}

void CColorIconToggleButton::SetValueQuietly(SInt32 value) {
  if (value == GetValue()) return;
  SetPushed(value == 1);
  LControl::SetValue(value);
}

void CColorIconToggleButton::HotSpotAction(SInt16, bool inside, bool prevInside) {
  if (inside == prevInside) return;
  // Here the pushed state stands for the value, so tracking must not change it as the base class
  // does. Drawing at once gives feedback during the mouse loop.
  mTracking = inside;
  StFocusPane focus(*this);
  Draw(nullptr);
}

void CColorIconToggleButton::HotSpotResult(SInt16) { SetValue(1 - GetValue()); }

void CColorIconToggleButton::SetTransitionIconID(SInt16 id) {
  mTransitionIcon.Release();
  mTransitionIconID = id;
}

void CColorIconToggleButton::ShowTransition() {
  if (mTransitionIconID == kNoIcon) return;
  ++mTransitionCount;
  StFocusPane focus(*this);
  const Rect frame = GetFrameRect();
  {
    // The inner block ends the offscreen drawing before the wait; otherwise the image would not be
    // on the screen during it.
    StDrawOffscreen offscreen(frame);
    DrawBackground(frame);
    DrawIcon(frame, mTransitionIcon.Get(mTransitionIconID), 0, 0, false);
  }
  WaitTicks(kTransitionTicks);
}

// ---- CColorIconPopupButton

CColorIconPopupButton::CColorIconPopupButton(const SPaneInfo& info, MessageT valueMessage,
                                             SInt16 normalIconID, SInt16 pushedIconID)
    : CColorIconButton(info, valueMessage, normalIconID, pushedIconID) {}

void CColorIconPopupButton::SetMenu(SInt16 menuID) {
  mMenuID = menuID;
  mHasMenu = true;
  mItems.clear();
}

void CColorIconPopupButton::SetItemMark(SInt32 item, bool on) {
  if (item >= 1 && item <= CountItems()) mItems[size_t(item - 1)].second = on;
}

void CColorIconPopupButton::AppendItem(ConstStr255Param text) {
  if (!mHasMenu) return;
  mItems.emplace_back(std::string(reinterpret_cast<const char*>(text + 1), text[0]), false);
}

void CColorIconPopupButton::RemoveAllItems() { mItems.clear(); }

SInt32 CColorIconPopupButton::CountItems() const { return SInt32(mItems.size()); }

void CColorIconPopupButton::ClickSelf(const SMouseDownEvent& event) {
  {
    // The pressed look at once: bevel on, pushed, no roll-over, for this drawing only.
    const bool bevel = GetDrawBevel(), pushed = IsPushed();
    if (IsHoverShown()) EraseHoverHilite(GetFrameRect());
    SetDrawBevel(true);
    SetPushed(true);
    StFocusPane focus(*this);
    Draw(nullptr);
    // The settings go back before the menu opens, so the pressed image lasts only until the next
    // update.
    SetDrawBevel(bevel);
    SetPushed(pushed);
  }
  if (mHasMenu) {
    SContextMenu menu;
    for (size_t i = 0; i < mItems.size(); ++i) {
      SContextMenu::Item item;
      item.command = CommandT(i + 1);
      item.text = mItems[i].first;
      item.checked = mItems[i].second;
      menu.items.push_back(item);
    }
    const CommandT chosen = TrackMenuBelow(*this, event, menu);
    // The menu ID goes in the high word and the item in the low one: menu 130, item 3 gives 130 x
    // 65536 + 3 = 8519683. Such a value lies outside the range 0 to 1 given to the base class, so
    // the field is written directly. The message goes out even when nothing is chosen, with a low
    // word of 0.
    mValue = SInt32(UInt32(UInt16(mMenuID)) << 16 | UInt16(chosen));
    BroadcastValueMessage();
  }
  Refresh();
}

// ---- CPicturePopupButton

CPicturePopupButton::CPicturePopupButton(const SPaneInfo& info, MessageT valueMessage,
                                         ConstStr255Param items, SInt16 firstPictureID,
                                         SInt32 initialItem)
    : CSimpleControl(info, valueMessage, 1, 1, 1), mFirstPictureID(firstPictureID) {
  const std::string all(reinterpret_cast<const char*>(items + 1), items[0]);
  for (size_t start = 0; start <= all.size();) {
    const size_t end = std::min(all.find(';', start), all.size());
    if (end > start) mItems.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  // The range starts as 1 to 1, so the maximum must be raised before initialItem is set. It stays
  // at least 1 for an empty list.
  SetMaxValue(std::max<SInt32>(1, CountItems()));
  SetValue(initialItem);
  SetDrawOutline(false);
}

void CPicturePopupButton::DrawContents(const Rect& r) {
  PicHandle picture = GetPicture(GetPictureID());
  if (picture == nullptr) return;
  Rect own;
  if (GetPictureFrame(picture, &own) == noErr) {
    const SInt16 width = SInt16(own.right - own.left), height = SInt16(own.bottom - own.top);
    const Rect where = CColorIconButton::IconRect(r, width, height, 0, 0);
    DrawPicture(picture, &where);
  }
  ReleaseResource(reinterpret_cast<Handle>(picture));
}

void CPicturePopupButton::ClickSelf(const SMouseDownEvent& event) {
  SContextMenu menu;
  for (SInt32 i = 1; i <= CountItems(); ++i) {
    SContextMenu::Item item;
    item.command = CommandT(i);
    item.text = GetItemText(i);
    item.checked = i == GetValue();
    menu.items.push_back(item);
  }
  const CommandT chosen = TrackMenuBelow(*this, event, menu);
  if (chosen >= 1 && SInt32(chosen) <= CountItems()) SetValue(SInt32(chosen));
  Refresh();
}

// ---- CColorIconPane

CColorIconPane::CColorIconPane(const SPaneInfo& info, SInt16 iconID)
    : LPane(info), mIconID(iconID) {}

void CColorIconPane::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  PenNormal();
  // The offscreen starts blank: what the mask leaves out would show white, not the dialog face.
  RGBForeColor(GetUIColorPtr(0));
  PaintRect(&frame);
  ForeColor(blackColor);
  BackColor(whiteColor);
  CIconHandle icon = mIcon.Get(mIconID);
  if (icon == nullptr) return;
  PlotColorIcon(GetFrameRect(), kAlignNone,
                IsVisible() && IsEnabled() ? kTransformNone : kTransformDisabled, icon);
}

void LSeparatorLine::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  PenNormal();
  RGBForeColor(GetUIColorPtr(0));  // the dialog face
  PaintRect(&frame);
  static const RGBColor kShadow = {0x8080, 0x8080, 0x8080}, kLight = {0xFFFF, 0xFFFF, 0xFFFF};
  const bool across = frame.right - frame.left >= frame.bottom - frame.top;
  // The two strokes take the middle pair of pixels: a top of 10 and bottom of 20 give 14, so the
  // dark line lies at 14 and the light one at 15. A square frame counts as horizontal.
  const SInt16 middle =
      SInt16((across ? frame.top + frame.bottom : frame.left + frame.right) / 2 - 1);
  for (SInt16 step = 0; step < 2; ++step) {
    RGBForeColor(step == 0 ? &kShadow : &kLight);
    if (across) {
      MoveTo(frame.left, SInt16(middle + step));
      MacLineTo(SInt16(frame.right - 1), SInt16(middle + step));
    } else {
      MoveTo(SInt16(middle + step), frame.top);
      MacLineTo(SInt16(middle + step), SInt16(frame.bottom - 1));
    }
  }
}

void LPicture::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  PenNormal();
  RGBForeColor(GetUIColorPtr(0));  // the dialog face
  PaintRect(&frame);
  PicHandle picture = GetPicture(mPictureID);
  if (picture == nullptr) return;
  // Copied pixel maps are colourized by the pen's colours: black on white copies them as they are.
  ForeColor(blackColor);
  BackColor(whiteColor);
  Rect own;
  if (GetPictureFrame(picture, &own) == noErr) {
    // The picture keeps its own size from the top-left corner; a larger pane shows the dialog face
    // around it.
    const Rect where{frame.top, frame.left, SInt16(frame.top + (own.bottom - own.top)),
                     SInt16(frame.left + (own.right - own.left))};
    DrawPicture(picture, &where);
  }
  ReleaseResource(reinterpret_cast<Handle>(picture));
}

void LPicture::SetPictureID(SInt16 id) {
  if (id == mPictureID) return;
  mPictureID = id;
  Refresh();
}

void CColorIconPane::SetIconID(SInt16 id) {
  mIconID = id;
  // The cached icon must go, or Get would keep returning it. The new one is read at its next use,
  // and no redraw is requested here.
  mIcon.Release();
}

void CColorIconPane::GetIconSize(SInt16& outWidth, SInt16& outHeight) {
  CIconHandle icon = mIcon.Get(mIconID);
  outWidth = icon != nullptr && *icon != nullptr ? (*icon)->width : 0;
  outHeight = icon != nullptr && *icon != nullptr ? (*icon)->height : 0;
}

void CColorIconPane::ResizeToIcon() {
  SInt16 width = 0, height = 0;
  GetIconSize(width, height);
  if (width != GetWidth() && height != GetHeight()) ResizeFrameTo(width, height);
}

// ---- tone tables

void ShiftToneTable(UInt8 table[256], SInt32 delta) {
  for (int i = 0; i < 256; ++i) {
    // The sum is made in 64 bits because a delta near the SInt32 limit would overflow. Clamping
    // loses tones: delta 20 turns 250 into 255, and -20 then gives 235.
    const SInt64 shifted = SInt64(table[i]) + delta;
    table[i] = shifted >= 255 ? 255 : shifted <= 0 ? 0 : UInt8(shifted);
  }
}
