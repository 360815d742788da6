// Picture buttons: CButton draws its graphic (an 'ICN#' icon family, a 'PICT' picture or an 'ICON')
// on a face of its own (raised, sunken, flat, or a glossy gradient), chosen by the pane's user
// constant (1 glossy, 2 flat without outline). TButton is a two-state picture button; TGroupButton
// makes the tools palette: a click selects it (the pushed graphic on a sunken face) and tells its
// group (message 203 with itself), which turns the group's other buttons off; a double click also
// sends 9876. CToolGroupView is that group: every group button inside it.
#pragma once

#include "platform/classlib/LControl.h"
#include "platform/classlib/LView.h"

#include <vector>

#include "graphics/GraphicPort.h"

struct SViewRecord;

enum : MessageT {
  msg_GroupButtonSelected = 203,       // the button itself
  msg_ToolButtonDoubleClicked = 9876,  // the button itself
};

constexpr SInt16 kNoGraphic = 32767;

// One channel pair blended: the high bytes, x + (y − x) × p / 100, clamped, times 257.
RGBColor BlendColor(const RGBColor& a, const RGBColor& b, SInt32 percent);

// The finished images of picture buttons, kept so that redrawing a palette copies them: one per
// graphic id, graphics type, on and enabled (the button's size is not part of the key; a later
// button of another size shows the first one's image at its own top-left corner). The memory
// manager may discard any image; its entry goes and the next drawing renders it again. Each
// image's discard callback names its entry by a serial number, never by an address.
class ButtonImageCache {
 public:
  struct Entry {
    SInt16 graphicID;
    OSType graphicsType;
    bool on;
    bool enabled;
    Rect bounds;  // what the image covers, in the button's local coordinates when it was made
    GrPortPtr image;
    SInt32 serial;
  };
  const Entry* Find(SInt16 graphicID, OSType type, bool on, bool enabled) const;
  void Add(Entry entry, PortDiscardCallback callback);
  // True when an entry had that serial (it is gone now).
  bool Discard(SInt32 serial);
  void Purge() { mEntries.clear(); }
  size_t Count() const { return mEntries.size(); }

 private:
  std::vector<Entry> mEntries;
  SInt32 mNextSerial = 1;
};

class CButton : public LControl {
 public:
  static constexpr ClassIDT class_ID = 'cbut';
  CButton(const SPaneInfo& info, MessageT valueMessage, OSType graphicsType, SInt16 normalID,
          SInt16 pushedID);
  // Record: normal graphic (value), graphics type (extra1), pushed graphic (extra2).
  CButton(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  // Pressed: the pushed graphic as an "on" image, the value unchanged.
  void HotSpotAction(SInt16 hotSpot, bool inside, bool prevInside) override;
  void HotSpotResult(SInt16 hotSpot) override;

  OSType GetGraphicsType() const { return mGraphicsType; }
  SInt16 GetNormalGraphicID() const { return mNormalID; }
  SInt16 GetPushedGraphicID() const { return mPushedID; }

  virtual void DrawGraphic(SInt16 graphicID);
  // Draws the graphic into the current port; `outBounds` is what the image covers.
  virtual void RenderGraphic(SInt16 graphicID, Rect& outBounds);
  virtual void DrawFace(Rect r, bool on, bool outline);
  void DrawGlossFace(const Rect& r);

  static ButtonImageCache& ImageCache();
  static void PurgeImageCache() { ImageCache().Purge(); }
  static bool DiscardCachedImage(SInt32 serial, SInt32);

 protected:
  // Hot-spot feedback while the mouse is held, the result when released inside.
  void TrackHotSpot();

  OSType mGraphicsType;
  SInt16 mNormalID;
  SInt16 mPushedID;
};

class TButton : public CButton {
 public:
  using CButton::CButton;
  // Clamped, stored and drawn at once; no broadcast.
  void SetValue(SInt32 value) override;
  void Toggle() { SetValue(GetValue() != 0 ? 0 : 1); }
};

class TGroupButton : public TButton {
 public:
  static constexpr ClassIDT class_ID = 'TGbt';
  TGroupButton(const SViewRecord& record, LView* superView);
  TGroupButton(const SPaneInfo& info, MessageT valueMessage, OSType graphicsType, SInt16 normalID,
               SInt16 pushedID);
  ClassIDT GetClassID() const override { return class_ID; }

  void DrawSelf() override;
  void HotSpotAction(SInt16 hotSpot, bool inside, bool prevInside) override;
  void HotSpotResult(SInt16 hotSpot) override;
  // Selects the button from code so the group deselects the others.
  void SelectInGroup(SInt32 value);
};

class CToolGroupView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'TGvw';
  explicit CToolGroupView(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  TGroupButton* GetCurrent() const { return mCurrent; }

 private:
  void Collect(LView& view);
  TGroupButton* mCurrent = nullptr;
};
