/*
 * Runs a popup from click to broadcast and draws it through one of two looks.
 * CAppearancePopupButton owns the items and one look object, which refers back to it for value,
 * text, frame and state. A click builds a menu from the items, and the chosen number goes to
 * SetValue, which clamps it, stores it, tells the look and then broadcasts. Items count from 1, so
 * a value doubles as menu command and, in the picture look, as position in the list of picture
 * IDs.
 */
#include "ui/buttons/PopupAppearances.h"

#include <algorithm>

#include "platform/classlib/LException.h"
#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "ui/UIControls.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/rows/ContextMenus.h"

namespace {

// The grey appearance's ramp colour 7, its grey for dimmed marks.
constexpr RGBColor kAppearanceGrey7 = {0x7777, 0x7777, 0x7777};

}  // namespace

// ---- LGAPopupButtonImp

void LGAPopupButtonImp::DrawPopupFace() {
  const std::string text = mControl.GetItemText(mControl.GetValue());
  if (text.empty()) return;
  Str255 label;
  label[0] = UInt8(std::min<size_t>(text.size(), 255));
  std::copy_n(text.begin(), label[0], label + 1);
  Rect box = mControl.GetFrameRect();
  // Clear of the rounded corners on the left and of the arrow on the right.
  box.left = SInt16(box.left + 4);
  box.right = SInt16(box.right - 12);
  // The margins take 4 + 12 pixels, so a frame 16 wide or less shows no text.
  if (box.right <= box.left) return;
  ForeColor(blackColor);
  DrawTextInBox(label, box, 0);
}

void LGAPopupButtonImp::PostSetValue() { mControl.Refresh(); }

void LGAPopupButtonImp::MinMaxChanged() { mControl.Refresh(); }

void LGAPopupButtonImp::SetArrowColor() const {
  if (!mControl.IsEnabled() || !mControl.IsActive())
    RGBForeColor(&kAppearanceGrey7);
  else if (mControl.GetHilite() != 0)
    ForeColor(whiteColor);
  else
    ForeColor(blackColor);
}

// ---- CGAPopupButtonImp

void CGAPopupButtonImp::DrawPopupNormal() {
  const Rect frame = mControl.GetFrameRect();
  RGBBackColor(&mBackColor);
  EraseRect(&frame);
  RGBForeColor(&mForeColor);
  FrameRoundRect(&frame, 5, 5);
}

// Rows widen by a pixel at both ends in the upper triangle and narrow in the lower one. In a frame
// 13 high, n is 1 and s is (13 - 6) / 2 + 1 = 4, so rows lie at top + 4, 5, 8 and 9, with widths
// 1, 3, 3 and 1. At 20 high, n is 2 and s is 7, giving rows 7 to 9 and 12 to 14.
std::vector<SPopupArrowRow> CompactPopupArrowRows(const Rect& frame, bool arrowOnly) {
  const SInt32 w = frame.right - frame.left, h = frame.bottom - frame.top;
  const bool small = h < 18;
  const SInt32 n = small ? 1 : 2;
  const SInt32 s = (h - (2 * n + 4)) / 2 + 1;  // C++ division truncates toward zero
  // c is the leftmost of the arrow's 2n + 1 columns. A small arrow beside text ends at right - 5,
  // inside the 12 pixels DrawPopupFace keeps free.
  const SInt32 c = !small      ? frame.right - 10
                   : arrowOnly ? frame.left + (w - 3) / 2
                               : frame.right - 7;
  std::vector<SPopupArrowRow> rows;
  for (SInt32 i = 0; i <= n; ++i)
    rows.push_back({SInt16(frame.top + s + i), SInt16(c + n - i), SInt16(c + n + i)});
  for (SInt32 i = 0; i <= n; ++i)
    rows.push_back({SInt16(frame.top + s + n + 3 + i), SInt16(c + i), SInt16(c + 2 * n - i)});
  return rows;
}

void CGAPopupButtonImp::DrawPopupArrow() {
  SetArrowColor();
  PenNormal();
  for (const SPopupArrowRow& row : CompactPopupArrowRows(mControl.GetFrameRect(), GetArrowOnly())) {
    MoveTo(row.left, row.v);
    MacLineTo(row.right, row.v);
  }
}

// ---- CGAPictPopupButtonImp

CGAPictPopupButtonImp::CGAPictPopupButtonImp(CAppearancePopupButton& control)
    : LGAPopupButtonImp(control) {
  SetArrowOnly(true);
}

CGAPictPopupButtonImp::~CGAPictPopupButtonImp() { SetPicture(0); }

void CGAPictPopupButtonImp::SetPictureIDs(const std::vector<SInt16>& ids) {
  mPictureIDs = ids;
  UpdatePicture();
}

SInt16 CGAPictPopupButtonImp::GetCurrentPictureID() const {
  if (mPictureIDs.empty()) return 0;
  const SInt32 v = mControl.GetValue(), n = SInt32(mPictureIDs.size());
  // The clamp covers value 0 and a list shorter than the items: with three IDs, 0 gives the first
  // and 5 the third.
  return mPictureIDs[size_t(std::clamp(v, SInt32(1), n) - 1)];
}

// One picture resource is held at a time: the old one is released before the new one is read. ID 0
// only releases, which the destructor relies on.
void CGAPictPopupButtonImp::SetPicture(SInt16 id) {
  if (mPicture != nullptr) ReleaseResource(reinterpret_cast<Handle>(mPicture));
  mPicture = id != 0 ? GetPicture(id) : nullptr;
}

void CGAPictPopupButtonImp::UpdatePicture() {
  const SInt16 id = GetCurrentPictureID();
  if (id != 0) SetPicture(id);
}

void CGAPictPopupButtonImp::DrawPopupNormal() {
  const Rect frame = mControl.GetFrameRect();
  RGBBackColor(&mBackColor);
  EraseRect(&frame);
  RGBForeColor(&mForeColor);  // the colour of one-bit pictures
  if (mPicture != nullptr) DrawPicture(mPicture, &frame);
}

// The picture changes even while the popup can't be seen, so a later drawing finds the right one.
// Drawing here happens outside an update, so the pane is focused first.
void CGAPictPopupButtonImp::PostSetValue() {
  UpdatePicture();
  if (!mControl.IsVisible() || mControl.GetWindow() == nullptr) return;
  StFocusPane focus(mControl);
  mControl.Draw(nullptr);
}

// ---- CAppearancePopupButton

CAppearancePopupButton::CAppearancePopupButton(const SPaneInfo& info, MessageT valueMessage,
                                               ClassIDT impID, ConstStr255Param items,
                                               SInt32 initialItem)
    : LControl(info, valueMessage, 0, 0, 0) {
  if (impID == CGAPopupButtonImp::imp_ID)
    mImp = std::make_unique<CGAPopupButtonImp>(*this);
  else if (impID == CGAPictPopupButtonImp::imp_ID)
    mImp = std::make_unique<CGAPictPopupButtonImp>(*this);
  else
    ThrowLException('bImp',
                    ErrorText("popup: appearance {}, 'Cpop' or 'CPIp' allowed", TagText(impID)));
  const std::string all(reinterpret_cast<const char*>(items + 1), items[0]);
  // Empty pieces are dropped: "a;;b;" gives two items. When no ';' is left, find returns npos,
  // which min turns into the end of the text, and start then passes it.
  for (size_t start = 0; start <= all.size();) {
    const size_t end = std::min(all.find(';', start), all.size());
    if (end > start) mItems.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!mItems.empty()) {
    // The fields are set directly, so making a popup broadcasts nothing and doesn't call the look.
    mMinValue = 1;
    mMaxValue = CountItems();
    mValue = std::clamp(initialItem, mMinValue, mMaxValue);
  }
}

void CAppearancePopupButton::AppendItem(ConstStr255Param title) {
  mItems.emplace_back(reinterpret_cast<const char*>(title + 1), title[0]);
  if (mItems.size() == 1) SetMinValue(1);
  SetMaxValue(CountItems());
}

void CAppearancePopupButton::RemoveAllItems() {
  mItems.clear();
  mMinValue = mMaxValue = mValue = 0;
  mImp->MinMaxChanged();
}

std::string CAppearancePopupButton::GetItemText(SInt32 item) const {
  return item >= 1 && item <= CountItems() ? mItems[size_t(item - 1)] : std::string();
}

void CAppearancePopupButton::SetValue(SInt32 value) {
  // Clamping comes before the comparison: with three items and value 3, a call with 9 ends at 3
  // and sends nothing.
  value = std::clamp(value, mMinValue, mMaxValue);
  if (value == mValue) return;
  mValue = value;
  mImp->PostSetValue();
  BroadcastValueMessage();
}

void CAppearancePopupButton::SetMinValue(SInt32 minValue) {
  LControl::SetMinValue(minValue);
  mImp->MinMaxChanged();
}

void CAppearancePopupButton::SetMaxValue(SInt32 maxValue) {
  LControl::SetMaxValue(maxValue);
  mImp->MinMaxChanged();
}

void CAppearancePopupButton::ClickSelf(const SMouseDownEvent& event) {
  if (!IsEnabled() || mItems.empty()) return;
  SContextMenu menu;
  for (SInt32 i = 1; i <= CountItems(); ++i) {
    SContextMenu::Item item;
    item.command = CommandT(i);
    item.text = mItems[size_t(i - 1)];
    item.checked = i == mValue;
    menu.items.push_back(item);
  }
  const CommandT chosen = TrackMenuBelow(*this, event, menu);
  if (chosen >= 1 && SInt32(chosen) <= CountItems()) SetValue(SInt32(chosen));
}

void CAppearancePopupButton::DrawSelf() {
  StDrawOffscreen offscreen(GetFrameRect());
  StColorPenState saved;
  PenNormal();
  if (!IsEnabled() || !IsActive())
    mImp->DrawPopupDimmed();
  else if (GetHilite() != 0)
    mImp->DrawPopupHilited();
  else
    mImp->DrawPopupNormal();
  mImp->DrawPopupFace();
  mImp->DrawPopupArrow();
}
