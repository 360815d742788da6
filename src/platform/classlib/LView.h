// Views: panes that hold other panes. A view owns its subpanes and deletes them with itself; they
// keep their position relative to it when it moves.
#pragma once

#include <vector>

#include "platform/classlib/LPane.h"

class LView : public LPane {
 public:
  static constexpr ClassIDT class_ID = 'view';

  explicit LView(const SPaneInfo& info);
  ~LView() override;  // deletes the subpanes, last first
  ClassIDT GetClassID() const override { return class_ID; }

  const std::vector<LPane*>& GetSubPanes() const { return mSubPanes; }
  void AddSubPane(LPane* pane);
  void RemoveSubPane(LPane* pane);

  void MoveBy(SInt32 dh, SInt32 dv) override;
  void Show() override;
  void Hide() override;
  void Enable() override;
  void Disable() override;
  void Activate() override;
  void Deactivate() override;
  void SuperShow() override;
  void SuperHide() override;
  void SuperEnable() override;
  void SuperDisable() override;
  void SuperActivate() override;
  void SuperDeactivate() override;

  LPane* FindSubPaneHitBy(SInt32 h, SInt32 v) const override;
  LPane* FindPaneByID(PaneIDT id) override;
  void Draw(const Rect* updateArea) override;
  void FinishCreate() override;

 protected:
  void ForEachSub(void (LPane::*op)());

 private:
  std::vector<LPane*> mSubPanes;
};
