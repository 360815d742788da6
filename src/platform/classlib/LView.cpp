/*
 * Keeps an ordered list of owned subpanes and passes moves, state changes, drawing and searches
 * down to them. List order is stacking order: drawing runs from the front, hit testing from the
 * back. AddSubPane and RemoveSubPane keep the list and each pane's super view pointer in step.
 */
#include "platform/classlib/LView.h"

#include <algorithm>
#include <iterator>

LView::LView(const SPaneInfo& info) : LPane(info) {}

// Subpanes must be allocated with new. They are deleted here, while mSubPanes still exists,
// because their destructors call RemoveSubPane.
LView::~LView() {
  while (!mSubPanes.empty()) delete mSubPanes.back();  // each removes itself
}

void LView::AddSubPane(LPane* pane) {
  if (pane->mSuperView == this) return;
  if (pane->mSuperView != nullptr) pane->mSuperView->RemoveSubPane(pane);
  pane->mSuperView = this;
  mSubPanes.push_back(pane);
}

void LView::RemoveSubPane(LPane* pane) {
  // From the back: a view deletes its panes last first, so teardown stays linear.
  auto it = std::find(mSubPanes.rbegin(), mSubPanes.rend(), pane);
  if (it == mSubPanes.rend()) return;
  // A reverse iterator's base is one element further on, so the next one's base is the pane
  // itself.
  mSubPanes.erase(std::next(it).base());
  pane->mSuperView = nullptr;
}

void LView::MoveBy(SInt32 dh, SInt32 dv) {
  LPane::MoveBy(dh, dv);
  // Frames are absolute, so subpanes must be shifted along to keep their relative place.
  for (LPane* pane : mSubPanes) pane->MoveBy(dh, dv);
}

void LView::ForEachSub(void (LPane::*op)()) {
  // Loops over a copy, since op may add or remove subpanes; the panes themselves must outlive the
  // loop.
  for (LPane* pane : std::vector<LPane*>(mSubPanes)) (pane->*op)();
}

void LView::Show() {
  const bool was = IsVisible();
  LPane::Show();
  // Subpanes hear of it only if the combined state changed; showing a view inside a hidden one
  // tells them nothing yet.
  if (!was && IsVisible()) ForEachSub(&LPane::SuperShow);
}
void LView::Hide() {
  const bool was = IsVisible();
  LPane::Hide();
  if (was) ForEachSub(&LPane::SuperHide);
}
void LView::Enable() {
  const bool was = IsEnabled();
  LPane::Enable();
  if (!was && IsEnabled()) ForEachSub(&LPane::SuperEnable);
}
void LView::Disable() {
  const bool was = IsEnabled();
  LPane::Disable();
  if (was) ForEachSub(&LPane::SuperDisable);
}
void LView::Activate() {
  const bool was = IsActive();
  LPane::Activate();
  if (!was && IsActive()) ForEachSub(&LPane::SuperActivate);
}
void LView::Deactivate() {
  const bool was = IsActive();
  LPane::Deactivate();
  if (was) ForEachSub(&LPane::SuperDeactivate);
}
void LView::SuperShow() {
  LPane::SuperShow();
  // Passed on whatever this view's own flag says, so a receiver must ask IsVisible for its real
  // state.
  ForEachSub(&LPane::SuperShow);
}
void LView::SuperHide() {
  LPane::SuperHide();
  ForEachSub(&LPane::SuperHide);
}
void LView::SuperEnable() {
  LPane::SuperEnable();
  ForEachSub(&LPane::SuperEnable);
}
void LView::SuperDisable() {
  LPane::SuperDisable();
  ForEachSub(&LPane::SuperDisable);
}
void LView::SuperActivate() {
  LPane::SuperActivate();
  ForEachSub(&LPane::SuperActivate);
}
void LView::SuperDeactivate() {
  LPane::SuperDeactivate();
  ForEachSub(&LPane::SuperDeactivate);
}

LPane* LView::FindSubPaneHitBy(SInt32 h, SInt32 v) const {
  // Parts of a subpane outside this frame cannot be hit.
  if (!PointIsInFrame(h, v)) return nullptr;
  // Later subpanes lie on top: search them first.
  for (auto it = mSubPanes.rbegin(); it != mSubPanes.rend(); ++it) {
    LPane* pane = *it;
    if (!pane->IsVisible()) continue;
    if (LPane* hit = pane->FindSubPaneHitBy(h, v)) return hit;
  }
  return const_cast<LView*>(this);
}

LPane* LView::FindPaneByID(PaneIDT id) {
  if (id == GetPaneID()) return this;
  // Searches depth first, so of several panes with one ID the earliest in list order is found.
  for (LPane* pane : mSubPanes)
    if (LPane* found = pane->FindPaneByID(id)) return found;
  return nullptr;
}

void LView::Draw(const Rect* updateArea) {
  if (!IsVisible()) return;
  LPane::Draw(updateArea);
  // Subpanes test their own frames, even when this view's frame misses the update area.
  for (LPane* pane : mSubPanes) pane->Draw(updateArea);
}

void LView::FinishCreate() {
  for (LPane* pane : std::vector<LPane*>(mSubPanes)) pane->FinishCreate();
  // Runs after the subpanes have finished, so a view's own step can build on theirs.
  FinishCreateSelf();
}
