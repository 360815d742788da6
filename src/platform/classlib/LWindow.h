// Windows of the class library: the top view of a pane hierarchy and a commander. A window lives in
// one of three layers, modal above floating above regular (documents), which UWindowLayers keeps in
// order through the window's backend. Its attribute bits are the ones the Windows layer reads.
#pragma once

#include <cstdint>

#include "platform/classlib/LCommander.h"
#include "platform/classlib/LView.h"

class ViewBackend;

using WindAttrT = UInt32;
enum : WindAttrT {
  windAttr_Modal = 1u << 31,
  windAttr_Floating = 1u << 30,
  windAttr_Regular = 1u << 29,
  windAttr_CloseBox = 1u << 28,
  windAttr_TitleBar = 1u << 27,
  windAttr_Resizable = 1u << 26,
  windAttr_SizeBox = 1u << 25,
  windAttr_Zoomable = 1u << 24,
  windAttr_ShowNew = 1u << 23,
  windAttr_Enabled = 1u << 22,
  windAttr_Targetable = 1u << 21,
  windAttr_GetSelectClick = 1u << 20,
  windAttr_HideOnSuspend = 1u << 19,
  windAttr_DelaySelect = 1u << 18,
  windAttr_EraseOnUpdate = 1u << 17,
};

enum : CommandT {
  cmd_Open = 103,
  cmd_Close = 104,
  cmd_Quit = 110,
  cmd_SelectAll = 116,
};

struct SWindowInfo {
  ResID templateID = 0;  // the native window's template ('WIND')
  WindAttrT attributes = windAttr_Regular | windAttr_Enabled | windAttr_Targetable;
  SInt16 width = 0;  // content size
  SInt16 height = 0;
  SInt16 minWidth = 0, minHeight = 0;
  SInt16 maxWidth = 32767, maxHeight = 32767;
  PaneIDT paneID = PaneIDT_Unspecified;
  SInt32 userCon = 0;
  ViewBackend* backend = nullptr;  // null: GetDefaultViewBackend()
};

class LWindow : public LView, public LCommander {
 public:
  static constexpr ClassIDT class_ID = 'wind';

  // Makes the native window; the window is hidden until Show unless its template says visible.
  LWindow(const SWindowInfo& info, LCommander* superCommander);
  // Deletes the panes, then the native window.
  ~LWindow() override;
  ClassIDT GetClassID() const override { return class_ID; }

  ViewBackend* GetWindowBackend() const { return mBackend; }
  // The native window, as the backend set it; opaque here.
  void* GetNativeWindow() const { return mNativeWindow; }
  void SetNativeWindow(void* native) { mNativeWindow = native; }

  WindAttrT GetAttributes() const { return mAttributes; }
  bool HasAttribute(WindAttrT attribute) const { return (mAttributes & attribute) != 0; }
  void SetAttribute(WindAttrT attribute) { mAttributes |= attribute; }
  void ClearAttribute(WindAttrT attribute) { mAttributes &= ~attribute; }
  bool IsModal() const { return HasAttribute(windAttr_Modal); }
  bool IsFloating() const { return HasAttribute(windAttr_Floating); }
  bool IsRegular() const { return !IsModal() && !IsFloating(); }
  ResID GetTemplateID() const { return mTemplateID; }

  // The layer operations (UWindowLayers); the window's own Show/Hide go through them.
  void Show() override;
  void Hide() override;
  virtual void Select();
  // Activation as the layers decide it: panes activate, the window takes the target back.
  virtual void ActivateWindow();
  virtual void DeactivateWindow();
  bool IsWindowActive() const { return mWindowActive; }
  virtual void SuspendWindow();
  virtual void ResumeWindow();
  virtual void MinimizeWindow() {}
  virtual void MaximizeWindow() {}
  virtual void RestoreWindow() {}

  // Title.
  void SetDescriptor(ConstStr255Param title) override;
  StringPtr GetDescriptor(Str255 outTitle) const override;

  // Sizing, in content pixels, clamped to the limits.
  void GetMinMaxSize(Rect& outLimits) const;  // left/top minimum, right/bottom maximum
  void SetMinMaxSize(const Rect& limits);
  virtual void ResizeWindowTo(SInt16 width, SInt16 height);
  // The native window was resized to this content size.
  virtual void NativeResized(SInt16 width, SInt16 height);
  // Native child bars that the platform lays out when the window is resized: a bottom bar kept at
  // the bottom edge at full width, a tool bar that sizes itself. Null when the window has none.
  virtual void* GetNativeBottomBar() const { return nullptr; }
  virtual void* GetNativeToolBar() const { return nullptr; }
  // A notification from a native tool bar or its tool tips (the platform's notify header); answers
  // the message's result.
  virtual std::intptr_t HandleNativeNotify(SInt32 /*code*/, void* /*header*/) { return 0; }

  // Clicks in the content, in port coordinates. The deepest visible pane under the point takes it
  // when it is enabled; a click on an inactive regular or floating window selects it first.
  virtual void HandleClick(SMouseDownEvent& event);
  virtual void HandleContextClick(SMouseDownEvent& event);
  virtual void HandleMiddleClick(SMouseDownEvent& event);
  virtual void AdjustCursor(Point portPoint, const EventRecord& event);
  // The native window asks the window to draw; null means everything.
  virtual void UpdatePort(const Rect* updateArea) { Draw(updateArea); }
  void InvalidatePortRect(const Rect& portRect);

  // Close (104): AttemptClose, which asks nothing by default and deletes the window.
  bool ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override;
  virtual void AttemptClose();
  virtual void DoClose();

  // The commander that gets the target when the window activates; itself when null.
  void SetLatentSub(LCommander* sub) { mLatentSub = sub; }
  LCommander* GetLatentSub() const { return mLatentSub; }

 protected:
  void ApplyNativeTitle();

 private:
  ViewBackend* mBackend;
  void* mNativeWindow = nullptr;
  WindAttrT mAttributes;
  ResID mTemplateID;
  Rect mMinMax;
  Str255 mTitle;
  bool mWindowActive = false;
  LCommander* mLatentSub = nullptr;
};
