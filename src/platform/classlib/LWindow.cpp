/*
 * Joins a pane tree, a commander and a native window reached through the backend. Show, Hide and
 * Select go to UWindowLayers, while ActivateWindow and DeactivateWindow carry out activation under
 * a flag that keeps the panes from being activated twice in a row. A size change asked for here or
 * reported by the native side ends in NativeResized. A click is counted, may select the window,
 * and then goes to the pane under it. DoClose deletes the object, so a caller must not touch the
 * window after a close that went through.
 */
#include "platform/classlib/LWindow.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/classlib/ViewBackend.h"
#include "platform/toolbox/Cursors.h"

namespace {

SPaneInfo WindowPaneInfo(const SWindowInfo& info) {
  SPaneInfo pane;
  pane.paneID = info.paneID;
  pane.width = info.width;
  pane.height = info.height;
  pane.visible = false;  // shown through the layers
  pane.enabled = true;
  pane.userCon = info.userCon;
  return pane;
}

// Whether a commander is still somewhere under `root` (a remembered target may have gone).
bool IsUnder(const LCommander& root, const LCommander* commander) {
  // Only pointers are compared and `commander` is never followed, so the test works for one that
  // has already been deleted. `root` does not count as being under itself.
  for (const LCommander* sub : root.GetSubCommanders())
    if (sub == commander || IsUnder(*sub, commander)) return true;
  return false;
}

}  // namespace

LWindow::LWindow(const SWindowInfo& info, LCommander* superCommander)
    : LView(WindowPaneInfo(info)),
      LCommander(superCommander),
      mBackend(info.backend != nullptr ? info.backend : GetDefaultViewBackend()),
      mAttributes(info.attributes),
      mTemplateID(info.templateID),
      mMinMax{info.minHeight, info.minWidth, info.maxHeight, info.maxWidth} {
  mTitle[0] = 0;
  // Panes start inactive: the window activates them when the layers say so.
  LPane::Deactivate();
  mBackend->CreateNativeWindow(*this, mTemplateID);
}

// The loop asks for the last pane anew each time, so it relies on a pane leaving the list as it is
// deleted.
LWindow::~LWindow() {
  // A window made later at this address is another window: its first click is a single one.
  UMouseTracking::ForgetWindow(this);
  // Native controls need the native window while they go.
  while (!GetSubPanes().empty()) delete GetSubPanes().back();
  if (mBackend->IsNativeVisible(*this)) UWindowLayers::HideWindow(*this);
  mBackend->DestroyNativeWindow(*this);
}

void LWindow::Show() {
  // Both states must agree before the call is skipped: a window made visible by its template still
  // has its pane flag off and must go through the layers.
  if (LPane::IsVisible() && mBackend->IsNativeVisible(*this)) return;
  LView::Show();
  UWindowLayers::ShowWindow(*this);
}

void LWindow::Hide() {
  if (!LPane::IsVisible()) return;
  UWindowLayers::HideWindow(*this);
  LView::Hide();
}

void LWindow::Select() { UWindowLayers::SelectWindow(*this); }

void LWindow::ActivateWindow() {
  if (!mWindowActive) {
    mWindowActive = true;
    LView::Activate();
    mBackend->SetNativeCaptionActive(*this, true);
  }
  // Runs even when the window was already active, so a second call brings back a target that went
  // elsewhere. Floating windows leave the target where it is.
  if (HasAttribute(windAttr_Targetable) && !IsFloating()) {
    // The pointer is not owned and may be stale, so it is checked before IsOnDuty is called
    // through it.
    if (mLatentSub != nullptr && !IsUnder(*this, mLatentSub)) mLatentSub = nullptr;
    LCommander* target = mLatentSub != nullptr ? mLatentSub : this;
    if (!target->IsOnDuty()) LCommander::SwitchTarget(target);
  }
  LCommander::SetUpdateCommandStatus(true);
}

void LWindow::DeactivateWindow() {
  if (!mWindowActive) return;
  mWindowActive = false;
  // Remember where the keys went, and give the target up to the commander above.
  if (IsOnDuty()) {
    LCommander* target = LCommander::GetTarget();
    // When the window itself was the target, null is stored, which ActivateWindow reads as the
    // window.
    mLatentSub = target != this ? target : nullptr;
    if (GetSuperCommander() != nullptr) LCommander::SwitchTarget(GetSuperCommander());
  }
  LView::Deactivate();
  mBackend->SetNativeCaptionActive(*this, false);
  LCommander::SetUpdateCommandStatus(true);
}

void LWindow::SuspendWindow() {
  // Hides only the native window. The pane flag stays on, and that is how ResumeWindow tells this
  // window from one closed to view by Hide.
  if (HasAttribute(windAttr_HideOnSuspend) && mBackend->IsNativeVisible(*this))
    mBackend->HideNative(*this);
  DeactivateWindow();
}

void LWindow::ResumeWindow() {
  if (HasAttribute(windAttr_HideOnSuspend) && LPane::IsVisible() &&
      !mBackend->IsNativeVisible(*this))
    mBackend->ShowNative(*this, false);
}

void LWindow::SetDescriptor(ConstStr255Param title) {
  // The first byte is the length, so a five-letter title copies six bytes.
  std::memcpy(mTitle, title, size_t(title[0]) + 1);
  mBackend->SetNativeTitle(*this, mTitle);
}

StringPtr LWindow::GetDescriptor(Str255 outTitle) const {
  std::memcpy(outTitle, mTitle, size_t(mTitle[0]) + 1);
  return outTitle;
}

void LWindow::GetMinMaxSize(Rect& outLimits) const { outLimits = mMinMax; }
void LWindow::SetMinMaxSize(const Rect& limits) { mMinMax = limits; }

void LWindow::ResizeWindowTo(SInt16 width, SInt16 height) {
  // std::clamp needs its low bound no higher than its high one, so the maximum is raised to the
  // minimum when they cross: with minimum 200 and maximum 100 every width becomes 200.
  width = std::clamp<SInt16>(width, mMinMax.left, std::max(mMinMax.left, mMinMax.right));
  height = std::clamp<SInt16>(height, mMinMax.top, std::max(mMinMax.top, mMinMax.bottom));
  if (width == GetWidth() && height == GetHeight()) return;
  mBackend->SetNativeContentSize(*this, width, height);
  // If the backend already reported the new size while setting it, this call finds the frame at
  // that size and does nothing.
  NativeResized(width, height);
}

void LWindow::NativeResized(SInt16 width, SInt16 height) {
  if (width == GetWidth() && height == GetHeight()) return;
  ResizeFrameTo(width, height);
  // Panes bound to the edges moved and a picture is placed anew: what the old size showed is
  // stale everywhere, not only where the new size uncovered the window.
  Refresh();
}

void LWindow::HandleClick(SMouseDownEvent& event) {
  UMouseTracking::NoteClick(this, event);
  // A modal window, or a modal one in front, keeps the click from changing the order. The click
  // still goes on to the pane below, which is looked up after the selection.
  if (!IsWindowActive() && !IsModal() && !UWindowLayers::IsFrontWindowModal(*mBackend)) Select();
  LPane* hit = FindSubPaneHitBy(event.whereWindow.h, event.whereWindow.v);
  if (hit != nullptr && hit->IsEnabled()) hit->Click(event);
}

void LWindow::HandleContextClick(SMouseDownEvent& event) {
  LPane* hit = FindSubPaneHitBy(event.whereWindow.h, event.whereWindow.v);
  if (hit != nullptr && hit->IsEnabled()) hit->ContextClick(event);
}

void LWindow::HandleMiddleClick(SMouseDownEvent& event) {
  LPane* hit = FindSubPaneHitBy(event.whereWindow.h, event.whereWindow.v);
  if (hit != nullptr && hit->IsEnabled()) hit->MiddleClick(event);
}

void LWindow::AdjustCursor(Point portPoint, const EventRecord& event) {
  if (LPane* hit = FindSubPaneHitBy(portPoint.h, portPoint.v))
    hit->AdjustMouse(portPoint, event);
  else
    SetCursorID(kArrowCursorID);
}

void LWindow::InvalidatePortRect(const Rect& portRect) {
  mBackend->InvalidatePortRect(*this, portRect);
}

bool LWindow::ObeyCommand(CommandT command, void* ioParam) {
  if (command == cmd_Close) {
    // The window may be gone once AttemptClose returns, so only a constant is returned. A floating
    // window without a close box stays open, yet the command still counts as handled and does not
    // travel up.
    if (HasAttribute(windAttr_CloseBox) || IsModal() || IsRegular()) AttemptClose();
    return true;
  }
  return LCommander::ObeyCommand(command, ioParam);
}

void LWindow::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                UInt16& outMark, StringPtr outName) {
  if (command == cmd_Close) {
    outEnabled = HasAttribute(windAttr_CloseBox);
    return;
  }
  LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
}

void LWindow::AttemptClose() {
  if (AttemptQuitSelf(kSaveOptionAsk)) DoClose();
}

void LWindow::DoClose() { delete this; }
