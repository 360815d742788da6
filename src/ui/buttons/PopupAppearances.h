// Popups that the program draws itself, in one of two looks chosen by an implementation id when
// the popup is made: 'Cpop', a flat box with a rounded frame and a compact double arrow (the
// timeline rows' 80 x 13 popups), and 'CPIp', the picture of the current item on a back colour.
//
// The control keeps the items, the value and the click; the look draws. When it draws, the
// control asks the look for its body (normal, hilited or dimmed), then its face (the current
// item's text) and then its arrow; after a value change and after a range change it tells the
// look, which decides whether to redraw now, later or not at all. The creator reaches the look
// through GetImp() to give it its colours and pictures before the popup is first drawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LControl.h"
#include "platform/toolbox/Pictures.h"

class CAppearancePopupButton;

// The class library's part of a look: the face (the current item's text left of the arrow) and
// the control's own answers to a value or range change (redraw at the next update).
class LGAPopupButtonImp {
 public:
  explicit LGAPopupButtonImp(CAppearancePopupButton& control) : mControl(control) {}
  virtual ~LGAPopupButtonImp() = default;
  LGAPopupButtonImp(const LGAPopupButtonImp&) = delete;
  LGAPopupButtonImp& operator=(const LGAPopupButtonImp&) = delete;

  virtual void DrawPopupNormal() = 0;
  virtual void DrawPopupHilited() = 0;
  virtual void DrawPopupDimmed() = 0;
  virtual void DrawPopupArrow() = 0;
  virtual void DrawPopupFace();
  virtual void PostSetValue();
  virtual void MinMaxChanged();

  // Where the arrow goes when the popup shows nothing else (a picture popup).
  bool GetArrowOnly() const { return mArrowOnly; }
  void SetArrowOnly(bool on) { mArrowOnly = on; }

 protected:
  // Black normally, white when hilited and enabled, the appearance grey when dimmed.
  void SetArrowColor() const;

  CAppearancePopupButton& mControl;

 private:
  bool mArrowOnly = false;
};

// 'Cpop': the back colour in a rounded frame of the fore colour, and a double arrow whose
// geometry suits popups under 18 pixels high. Redraws after a value change only at the next
// update, and not at all after a range change.
class CGAPopupButtonImp : public LGAPopupButtonImp {
 public:
  static constexpr ClassIDT imp_ID = 'Cpop';
  explicit CGAPopupButtonImp(CAppearancePopupButton& control) : LGAPopupButtonImp(control) {}

  void GetBackColor(RGBColor& out) const { out = mBackColor; }
  void SetBackColor(const RGBColor& color) { mBackColor = color; }
  void GetForeColor(RGBColor& out) const { out = mForeColor; }
  void SetForeColor(const RGBColor& color) { mForeColor = color; }

  void DrawPopupNormal() override;
  void DrawPopupHilited() override { DrawPopupNormal(); }
  void DrawPopupDimmed() override { DrawPopupNormal(); }
  void DrawPopupArrow() override;
  void MinMaxChanged() override {}

 private:
  RGBColor mForeColor{};
  RGBColor mBackColor{};
};

// The double arrow's rows in a popup frame: one up-pointing and one down-pointing triangle of
// n + 1 horizontal rows each. Exposed for the tests of its geometry.
struct SPopupArrowRow {
  SInt16 v, left, right;  // one row, both ends drawn
};
std::vector<SPopupArrowRow> CompactPopupArrowRows(const Rect& frame, bool arrowOnly);

// 'CPIp': the current item's picture scaled into the frame over the back colour; no arrow, no
// text. The picture list holds 'PICT' ids: value v shows the v-th (from 1), clamped to the list.
// A value change reads the new picture and redraws at once.
class CGAPictPopupButtonImp : public LGAPopupButtonImp {
 public:
  static constexpr ClassIDT imp_ID = 'CPIp';
  explicit CGAPictPopupButtonImp(CAppearancePopupButton& control);
  ~CGAPictPopupButtonImp() override;

  void GetBackColor(RGBColor& out) const { out = mBackColor; }
  void SetBackColor(const RGBColor& color) { mBackColor = color; }
  void GetForeColor(RGBColor& out) const { out = mForeColor; }
  void SetForeColor(const RGBColor& color) { mForeColor = color; }
  // Replaces the list and reads the picture of the current value.
  void SetPictureIDs(const std::vector<SInt16>& ids);
  // 0 for an empty list.
  SInt16 GetCurrentPictureID() const;
  // None when no 'PICT' of that id exists.
  void SetPicture(SInt16 id);
  // Leaves the picture when the list is empty.
  void UpdatePicture();
  bool HasPicture() const { return mPicture != nullptr; }

  void DrawPopupNormal() override;
  void DrawPopupHilited() override { DrawPopupNormal(); }
  void DrawPopupDimmed() override { DrawPopupNormal(); }
  void DrawPopupArrow() override {}
  void DrawPopupFace() override { DrawPopupNormal(); }
  void PostSetValue() override;

 private:
  RGBColor mForeColor{};
  RGBColor mBackColor{};
  PicHandle mPicture = nullptr;
  std::vector<SInt16> mPictureIDs;
};

// A popup drawn by its look. Value from 1 to the item count; 0 while there are no items.
// A click shows the items under the popup, the current one checked; choosing another one makes
// it the value, which is broadcast (the same item or none sends nothing).
class CAppearancePopupButton : public LControl {
 public:
  static constexpr ClassIDT class_ID = 'apop';
  // `impID` is 'Cpop' or 'CPIp'; any other id throws LException 'bImp'. Items separated by ';'.
  CAppearancePopupButton(const SPaneInfo& info, MessageT valueMessage, ClassIDT impID,
                         ConstStr255Param items, SInt32 initialItem);
  ClassIDT GetClassID() const override { return class_ID; }

  LGAPopupButtonImp* GetImp() const { return mImp.get(); }
  SInt32 CountItems() const { return SInt32(mItems.size()); }
  void AppendItem(ConstStr255Param title);
  void RemoveAllItems();
  // Empty for an item outside 1 to CountItems().
  std::string GetItemText(SInt32 item) const;

  void SetValue(SInt32 value) override;
  void SetMinValue(SInt32 minValue) override;
  void SetMaxValue(SInt32 maxValue) override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 private:
  std::vector<std::string> mItems;
  std::unique_ptr<LGAPopupButtonImp> mImp;
};
