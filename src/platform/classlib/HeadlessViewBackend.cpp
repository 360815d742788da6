/*
 * Keeps windows, controls and menus as plain in-memory records, so the view classes can run with
 * no real screen and their state can be read back afterwards. Creating a window or control stores
 * a record keyed by the object's address, later calls update that record, and destroying it erases
 * the record. Windows also sit in a front-to-back list that, with the visible flags, decides which
 * window becomes active when the active one is hidden. Menus are heap vectors of items whose own
 * addresses serve as handles, so a menu call first looks the handle up in the map of live menus.
 */
#include "platform/classlib/HeadlessViewBackend.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"

namespace {

// The first byte holds the length and the characters follow it, so the bytes 3,'a','b','c' give
// "abc". A null pointer gives an empty string.
std::string FromPString(ConstStr255Param text) {
  return text == nullptr ? std::string()
                         : std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// One length byte can count no further than 255, so a 300-character text keeps its first 255. No
// terminating zero is written.
void ToPString(const std::string& text, Str255 out) {
  out[0] = UInt8(std::min<size_t>(text.size(), 255));
  std::memcpy(out + 1, text.data(), out[0]);
}

ViewBackend* gDefaultBackend = nullptr;

}  // namespace

ViewBackend* GetDefaultViewBackend() {
  // The fallback is built on first demand. Passing null to SetDefaultViewBackend brings this same
  // object back on the next call, with whatever it has recorded so far.
  if (gDefaultBackend == nullptr) {
    static HeadlessViewBackend headless;
    gDefaultBackend = &headless;
  }
  return gDefaultBackend;
}

// Only the pointer is stored and nothing here deletes it, so the backend must outlive its use as
// the default.
void SetDefaultViewBackend(ViewBackend* backend) { gDefaultBackend = backend; }

HeadlessViewBackend::HeadlessViewBackend() = default;
HeadlessViewBackend::~HeadlessViewBackend() = default;

// Returns null for a window without a record. The pointer leads into the map, so don't keep it
// past DestroyNativeWindow.
const HeadlessViewBackend::WindowState* HeadlessViewBackend::StateOf(const LWindow& window) const {
  auto it = mWindows.find(&window);
  return it == mWindows.end() ? nullptr : &it->second;
}

const HeadlessViewBackend::ControlState* HeadlessViewBackend::StateOf(const LPane& control) const {
  auto it = mControls.find(&control);
  return it == mControls.end() ? nullptr : &it->second;
}

void HeadlessViewBackend::CreateNativeWindow(LWindow& window, ResID templateID) {
  // Simulates a template that can't be loaded; 0 turns this off. Throwing before the map or the
  // order list is touched leaves no half-made window behind.
  if (mMissingTemplate != 0 && templateID == mMissingTemplate) ThrowLException(kAssertFailedError);
  WindowState& state = mWindows[&window];
  state.templateID = templateID;
  state.width = window.GetWidth();
  state.height = window.GetHeight();
  // A new window starts at the back of the list; PlaceNativeBehind moves it forward.
  mOrder.push_back(&window);
  // There is no system handle to store, so the window's own address stands in as a non-null one.
  window.SetNativeWindow(&window);
}

void HeadlessViewBackend::DestroyNativeWindow(LWindow& window) {
  mWindows.erase(&window);
  mOrder.erase(std::remove(mOrder.begin(), mOrder.end(), &window), mOrder.end());
  // Unlike HideNative, this picks no successor: after the active window is destroyed, none is
  // active until ShowNative activates one or HideNative hands activity on.
  if (mActive == &window) mActive = nullptr;
  window.SetNativeWindow(nullptr);
}

void HeadlessViewBackend::SetNativeTitle(LWindow& window, ConstStr255Param title) {
  mWindows[&window].title = FromPString(title);
}

void HeadlessViewBackend::SetNativeContentSize(LWindow& window, SInt16 width, SInt16 height) {
  WindowState& state = mWindows[&window];
  state.width = width;
  state.height = height;
}

// Counts the requests and ignores the rectangle, since nothing is painted.
void HeadlessViewBackend::InvalidatePortRect(LWindow& window, const Rect& /*portRect*/) {
  ++mWindows[&window].invalidations;
}

void HeadlessViewBackend::SetNativeCaptionActive(LWindow& window, bool active) {
  mWindows[&window].captionActive = active;
}

std::vector<LWindow*> HeadlessViewBackend::WindowsFrontToBack() {
  // Top-level windows (modal, floating) always lie above the documents.
  std::vector<LWindow*> order = mOrder;
  // The partition must be stable to keep the relative order inside both groups: document A,
  // palette, document B becomes palette, A, B. It works on a copy, so mOrder keeps the order set
  // by PlaceNativeBehind.
  std::stable_partition(order.begin(), order.end(), [](LWindow* w) { return !w->IsRegular(); });
  return order;
}

bool HeadlessViewBackend::IsNativeVisible(const LWindow& window) {
  // Uses find rather than operator[], so that a mere query doesn't add a record for an unknown
  // window.
  auto it = mWindows.find(&window);
  return it != mWindows.end() && it->second.visible;
}

// Showing or activating leaves the stacking order alone; a caller that wants the window in front
// must also call PlaceNativeBehind.
void HeadlessViewBackend::ShowNative(LWindow& window, bool activate) {
  mWindows[&window].visible = true;
  if (activate) mActive = &window;
}

void HeadlessViewBackend::HideNative(LWindow& window) {
  mWindows[&window].visible = false;
  if (mActive == &window) {
    mActive = nullptr;
    // Activity passes to the frontmost window still visible, with non-regular windows tried before
    // documents. If none is visible, mActive stays null.
    for (LWindow* other : WindowsFrontToBack())
      if (other != &window && mWindows[other].visible) {
        mActive = other;
        break;
      }
  }
}

void HeadlessViewBackend::PlaceNativeBehind(LWindow& window, LWindow* after) {
  // Removing the window first keeps it from being listed twice, and must come before the search
  // because erasing invalidates iterators.
  mOrder.erase(std::remove(mOrder.begin(), mOrder.end(), &window), mOrder.end());
  auto at = mOrder.begin();
  // A null after means the very front. With the list A, B, C, placing C behind A gives A, C, B. If
  // after isn't in the list, find returns the end and the window goes to the back.
  if (after != nullptr) {
    at = std::find(mOrder.begin(), mOrder.end(), after);
    if (at != mOrder.end()) ++at;
  }
  mOrder.insert(at, &window);
}

void HeadlessViewBackend::EnableNative(LWindow& window, bool enable) {
  mWindows[&window].enabled = enable;
}

void HeadlessViewBackend::SetNativeTopmost(LWindow& window, bool topmost) {
  mWindows[&window].topmost = topmost;
}

void HeadlessViewBackend::CreateNativeControl(LPane& control, NativeControlKind kind) {
  ControlState& state = mControls[&control];
  state.kind = kind;
  // The frame is a snapshot; later moves of the control show up here only after SyncControlState.
  state.frame = control.GetFrameRect();
}

void HeadlessViewBackend::DestroyNativeControl(LPane& control) {
  mControls.erase(&control);
  // Clears the focus so that it can't point to a control whose record is gone.
  if (mFocus == &control) mFocus = nullptr;
}

bool HeadlessViewBackend::HasNativeControl(const LPane& control) const {
  return mControls.count(&control) != 0;
}

// Visibility and frame are read from the control, but the enabled state comes from the caller. A
// control without a record is skipped, as in the setters below.
void HeadlessViewBackend::SyncControlState(LPane& control, bool nativeEnabled) {
  auto it = mControls.find(&control);
  if (it == mControls.end()) return;
  it->second.visible = control.IsVisible();
  it->second.enabled = nativeEnabled;
  it->second.frame = control.GetFrameRect();
}

void HeadlessViewBackend::SetControlValue(LPane& control, SInt32 value) {
  if (auto it = mControls.find(&control); it != mControls.end()) it->second.value = value;
}

void HeadlessViewBackend::SetControlRange(LPane& control, SInt32 minimum, SInt32 maximum) {
  if (auto it = mControls.find(&control); it != mControls.end()) {
    it->second.minimum = minimum;
    it->second.maximum = maximum;
  }
}

void HeadlessViewBackend::SetControlPageSize(LPane& control, SInt32 pageSize) {
  if (auto it = mControls.find(&control); it != mControls.end()) it->second.pageSize = pageSize;
}

void HeadlessViewBackend::SetControlHilite(LPane& control, SInt16 hilite) {
  if (auto it = mControls.find(&control); it != mControls.end()) it->second.hilite = hilite;
}

void HeadlessViewBackend::SetControlText(LPane& control, ConstStr255Param text) {
  if (auto it = mControls.find(&control); it != mControls.end())
    it->second.text = FromPString(text);
}

bool HeadlessViewBackend::GetControlText(const LPane& control, Str255 outText) {
  auto it = mControls.find(&control);
  // Only edit fields give back text; for other kinds, or without a record, the result is false and
  // outText stays untouched.
  if (it == mControls.end() || it->second.kind != NativeControlKind::EditText) return false;
  ToPString(it->second.text, outText);
  return true;
}

void HeadlessViewBackend::SetDefaultButton(LPane& control, bool isDefault) {
  if (auto it = mControls.find(&control); it != mControls.end()) {
    it->second.isDefault = isDefault;
    // Becoming the default button also takes the focus. Clearing the flag later leaves the focus
    // where it is.
    if (isDefault) mFocus = &control;
  }
}

void HeadlessViewBackend::SetMaxChars(LPane& control, SInt16 maxChars) {
  if (auto it = mControls.find(&control); it != mControls.end()) it->second.maxChars = maxChars;
}

void HeadlessViewBackend::SendCharToEdit(LPane& control, UInt8 character) {
  auto it = mControls.find(&control);
  if (it == mControls.end()) return;
  ControlState& state = it->second;
  // Character 8 is backspace and removes the last character, if there is one. Other codes below
  // 32, such as 13 for return, are dropped.
  if (character == 8) {
    if (!state.text.empty()) state.text.pop_back();
  } else if (character >= 32 &&
             (state.maxChars <= 0 || SInt32(state.text.size()) < state.maxChars)) {
    state.text.push_back(char(character));
  }
}

void HeadlessViewBackend::SetPopupItems(LPane& control,
                                        const std::vector<std::vector<UInt8>>& items) {
  auto it = mControls.find(&control);
  if (it == mControls.end()) return;
  it->second.items.clear();
  // Each item is taken as raw characters from start to end, with no length byte in front.
  for (const auto& item : items) it->second.items.emplace_back(item.begin(), item.end());
  // Keeps the flags the same length as the items and enables them all, so SetPopupItemEnabled has
  // to be called again after the list is replaced.
  it->second.greyed.assign(items.size(), false);
}

void HeadlessViewBackend::SetPopupItemEnabled(LPane& control, SInt32 index, bool enabled) {
  auto it = mControls.find(&control);
  // The index counts from 0 and is checked against the flags, so out-of-range values change
  // nothing.
  if (it == mControls.end() || index < 0 || index >= SInt32(it->second.greyed.size())) return;
  it->second.greyed[size_t(index)] = !enabled;
}

// ---- menus

HeadlessMenuBackend::~HeadlessMenuBackend() {
  // Submenus have their own entries in the map, so a flat walk frees every remaining menu once;
  // following the submenu links as well would free some twice.
  for (auto& entry : mMenus) delete entry.second;
}

MenuRef HeadlessMenuBackend::NewMenu() {
  auto* items = new std::vector<Item>();
  // The vector's address is both key and value: the key tests an untyped handle without
  // dereferencing it, and the value gives typed access.
  mMenus[items] = items;
  return items;
}

bool HeadlessMenuBackend::Exists(MenuRef menu) const { return mMenus.count(menu) != 0; }

void HeadlessMenuBackend::AppendSubMenu(MenuRef menu, const char* title, MenuRef sub) {
  Item item;
  item.text = title;
  item.subMenu = sub;
  // Here at() throws std::out_of_range for an unknown menu, whereas InsertItem quietly returns.
  mMenus.at(menu)->push_back(item);
}

void HeadlessMenuBackend::AppendItem(MenuRef menu, const char* title, SInt32 id) {
  Item item;
  item.text = title;
  item.id = id;
  mMenus.at(menu)->push_back(item);
}

const HeadlessMenuBackend::Item& HeadlessMenuBackend::ItemAt(MenuRef menu, SInt16 position) const {
  return mMenus.at(menu)->at(size_t(position));
}

// Shared lookup for the position-based calls: positions count from 0, and an unknown menu or a
// position out of range gives null. The pointer holds only until items are inserted into or
// deleted from that menu.
HeadlessMenuBackend::Item* HeadlessMenuBackend::Find(MenuRef menu, SInt16 position) {
  auto it = mMenus.find(menu);
  if (it == mMenus.end() || position < 0 || size_t(position) >= it->second->size()) return nullptr;
  return &(*it->second)[size_t(position)];
}

void HeadlessMenuBackend::DestroyMenu(MenuRef menu) {
  auto it = mMenus.find(menu);
  if (it == mMenus.end()) return;
  std::vector<Item>* items = it->second;
  // The entry goes before the recursion, so a menu reached again through its submenus is no longer
  // found and isn't deleted twice. The vector itself must live until the loop has read its items.
  mMenus.erase(it);
  for (const Item& item : *items)
    if (item.subMenu != nullptr) DestroyMenu(item.subMenu);
  delete items;
}

SInt16 HeadlessMenuBackend::CountItems(MenuRef menu) {
  auto it = mMenus.find(menu);
  return it == mMenus.end() ? 0 : SInt16(it->second->size());
}

void HeadlessMenuBackend::InsertItem(MenuRef menu, SInt16 position, ConstStr255Param title,
                                     bool separator) {
  auto it = mMenus.find(menu);
  if (it == mMenus.end()) return;
  Item item;
  item.text = FromPString(title);
  item.separator = separator;
  std::vector<Item>& items = *it->second;
  // Out-of-range positions are clamped: in a menu of 3 items, -1 inserts at 0 and 10 appends at 3.
  const size_t at = std::min(size_t(std::max<SInt16>(position, 0)), items.size());
  items.insert(items.begin() + SInt32(at), item);
}

void HeadlessMenuBackend::InsertSubMenu(MenuRef menu, SInt16 position, ConstStr255Param title,
                                        MenuRef submenu) {
  InsertItem(menu, position, title, false);
  // Repeats InsertItem's clamping to find the new item. Position 10 in a menu of 3 landed at 3;
  // the count is now 4, so the upper bound of 4 - 1 gives 3 again.
  const SInt16 at = std::clamp<SInt16>(position, 0, SInt16(CountItems(menu) - 1));
  if (Item* item = Find(menu, at)) item->subMenu = submenu;
}

void HeadlessMenuBackend::DeleteItem(MenuRef menu, SInt16 position) {
  Item* item = Find(menu, position);
  if (item == nullptr) return;
  // The submenu goes with its item, and must be destroyed while the item still holds the handle.
  if (item->subMenu != nullptr) DestroyMenu(item->subMenu);
  std::vector<Item>& items = *mMenus.at(menu);
  items.erase(items.begin() + position);
}

SInt32 HeadlessMenuBackend::GetItemID(MenuRef menu, SInt16 position) {
  Item* item = Find(menu, position);
  // -1 reports that there is no item at this position.
  return item != nullptr ? item->id : -1;
}

void HeadlessMenuBackend::SetItemID(MenuRef menu, SInt16 position, SInt32 id) {
  if (Item* item = Find(menu, position)) item->id = id;
}

MenuRef HeadlessMenuBackend::GetSubMenu(MenuRef menu, SInt16 position) {
  Item* item = Find(menu, position);
  return item != nullptr ? item->subMenu : nullptr;
}

void HeadlessMenuBackend::SetItemEnabled(MenuRef menu, SInt16 position, bool enabled) {
  if (Item* item = Find(menu, position)) item->enabled = enabled;
}

bool HeadlessMenuBackend::IsItemEnabled(MenuRef menu, SInt16 position) {
  Item* item = Find(menu, position);
  return item != nullptr && item->enabled;
}

void HeadlessMenuBackend::SetItemChecked(MenuRef menu, SInt16 position, bool checked) {
  if (Item* item = Find(menu, position)) item->checked = checked;
}

bool HeadlessMenuBackend::IsItemChecked(MenuRef menu, SInt16 position) {
  Item* item = Find(menu, position);
  return item != nullptr && item->checked;
}

void HeadlessMenuBackend::SetItemText(MenuRef menu, SInt16 position, ConstStr255Param text) {
  if (Item* item = Find(menu, position)) item->text = FromPString(text);
}

void HeadlessMenuBackend::GetItemText(MenuRef menu, SInt16 position, Str255 outText) {
  Item* item = Find(menu, position);
  // A missing item yields an empty string with length byte 0, so outText is always written, unlike
  // in GetControlText.
  ToPString(item != nullptr ? item->text : std::string(), outText);
}
