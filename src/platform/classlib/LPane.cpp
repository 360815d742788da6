/*
 * Keeps a pane's rectangle, its state flags and its link to the view that holds it, and leads
 * clicks and drawing to the overridable ClickSelf and DrawSelf. Positions are stored as absolute
 * port coordinates, so hit tests need no walk up the hierarchy, while visible, enabled and active
 * are worked out through the super views on every query. The link itself is written by LView's
 * AddSubPane and RemoveSubPane, which the constructor, destructor and PutInside call. Changes of
 * flag or frame are announced through StateChanged.
 */
#include "platform/classlib/LPane.h"

#include <algorithm>

#include "platform/classlib/LView.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/Cursors.h"

LPane* LPane::sLastPaneClicked = nullptr;

namespace {

// Edges that merely touch do not count: a rectangle ending at 10 and one starting at 10 do not
// intersect.
bool RectsIntersect(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

LPane::LPane(const SPaneInfo& info)
    : mPaneID(info.paneID),
      mUserCon(info.userCon),
      mWidth(info.width),
      mHeight(info.height),
      mVisible(info.visible),
      mEnabled(info.enabled) {
  if (info.superView != nullptr) {
    // The offset becomes absolute here: a super view at 100 and a left of 20 give 120.
    mFrameLeft = info.superView->mFrameLeft + info.left;
    mFrameTop = info.superView->mFrameTop + info.top;
    info.superView->AddSubPane(this);
  } else {
    mFrameLeft = info.left;
    mFrameTop = info.top;
  }
}

LPane::~LPane() {
  // Without this a later mouse-up could be sent to a deleted pane.
  if (sLastPaneClicked == this) sLastPaneClicked = nullptr;
  if (mSuperView != nullptr) mSuperView->RemoveSubPane(this);
}

void LPane::PutInside(LView* superView) {
  // The frame is not recalculated, so the pane keeps its port position in the new view. Null only
  // detaches it, and then no view will delete it.
  if (mSuperView == superView) return;
  if (mSuperView != nullptr) mSuperView->RemoveSubPane(this);
  if (superView != nullptr) superView->AddSubPane(this);
}

LWindow* LPane::GetWindow() const {
  const LPane* pane = this;
  while (pane != nullptr) {
    if (auto* window = dynamic_cast<LWindow*>(const_cast<LPane*>(pane))) return window;
    pane = pane->mSuperView;
  }
  return nullptr;
}

ViewBackend* LPane::GetBackend() const {
  LWindow* window = GetWindow();
  return window != nullptr ? window->GetWindowBackend() : nullptr;
}

void LPane::GetFrame(Rect& outFrame) const { outFrame = GetFrameRect(); }

Rect LPane::GetFrameRect() const {
  return Rect{SInt16(mFrameTop), SInt16(mFrameLeft), SInt16(mFrameTop + mHeight),
              SInt16(mFrameLeft + mWidth)};
}

void LPane::MoveBy(SInt32 dh, SInt32 dv) {
  mFrameLeft += dh;
  mFrameTop += dv;
  StateChanged();
}

void LPane::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  // A size never goes below zero: a width of 30 changed by -50 becomes 0.
  mWidth = SInt16(std::max(0, mWidth + dWidth));
  mHeight = SInt16(std::max(0, mHeight + dHeight));
  StateChanged();
}

bool LPane::PointIsInFrame(SInt32 h, SInt32 v) const {
  return h >= mFrameLeft && h < mFrameLeft + mWidth && v >= mFrameTop && v < mFrameTop + mHeight;
}

void LPane::PortToLocalPoint(Point& ioPoint) const {
  ioPoint.h = SInt16(ioPoint.h - mFrameLeft);
  ioPoint.v = SInt16(ioPoint.v - mFrameTop);
}

void LPane::LocalToPortPoint(Point& ioPoint) const {
  ioPoint.h = SInt16(ioPoint.h + mFrameLeft);
  ioPoint.v = SInt16(ioPoint.v + mFrameTop);
}

bool LPane::IsVisible() const {
  return mVisible && (mSuperView == nullptr || mSuperView->IsVisible());
}
bool LPane::IsEnabled() const {
  return mEnabled && (mSuperView == nullptr || mSuperView->IsEnabled());
}
bool LPane::IsActive() const {
  return mActive && (mSuperView == nullptr || mSuperView->IsActive());
}

void LPane::Show() {
  if (mVisible) return;
  mVisible = true;
  StateChanged();
  Refresh();
}
void LPane::Hide() {
  if (!mVisible) return;
  // Refresh ignores an invisible pane, so it must run before the flag is cleared; Show sets its
  // flag first for the same reason.
  Refresh();
  mVisible = false;
  StateChanged();
}
void LPane::Enable() {
  if (mEnabled) return;
  mEnabled = true;
  StateChanged();
  Refresh();
}
void LPane::Disable() {
  if (!mEnabled) return;
  mEnabled = false;
  StateChanged();
  Refresh();
}
void LPane::Activate() {
  if (mActive) return;
  mActive = true;
  StateChanged();
  Refresh();
}
void LPane::Deactivate() {
  if (!mActive) return;
  mActive = false;
  StateChanged();
  Refresh();
}

StringPtr LPane::GetDescriptor(Str255 outDescriptor) const {
  outDescriptor[0] = 0;
  return outDescriptor;
}

LPane* LPane::FindSubPaneHitBy(SInt32 h, SInt32 v) const {
  return PointIsInFrame(h, v) ? const_cast<LPane*>(this) : nullptr;
}

LPane* LPane::FindPaneByID(PaneIDT id) { return id == mPaneID ? this : nullptr; }

void LPane::Click(SMouseDownEvent& event) {
  PortToLocalPoint(event.whereLocal = event.whereWindow);
  // Recorded before any handler runs: if one deletes the pane, the destructor resets the pointer,
  // while storing it afterwards would leave it dangling.
  sLastPaneClicked = this;
  // An attachment that answers false keeps the click from ClickSelf.
  if (ExecuteAttachments(812 /* msg_Click */, &event)) ClickSelf(event);
}

void LPane::ContextClick(SMouseDownEvent& event) { Click(event); }
void LPane::MiddleClick(SMouseDownEvent& event) { Click(event); }

void LPane::Draw(const Rect* updateArea) {
  if (!IsVisible()) return;
  if (updateArea != nullptr && !RectsIntersect(*updateArea, GetFrameRect())) return;
  ++mDrawCount;
  DrawSelf();
}

void LPane::Refresh() {
  if (!IsVisible()) return;
  if (LWindow* window = GetWindow()) window->InvalidatePortRect(GetFrameRect());
}

void LPane::AdjustMouse(Point, const EventRecord&) { SetCursorID(kArrowCursorID); }
