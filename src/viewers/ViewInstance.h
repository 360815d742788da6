// A view that includes another view hierarchy by number ('VIns'; extra1: the view resource): the
// included tree is made inside it when the enclosing tree is finished and stretched by the
// difference between this view's size and its root's, so that it fills the place held for it.
#pragma once

#include "platform/classlib/LView.h"

class ViewInstance : public LView {
 public:
  static constexpr ClassIDT class_ID = 'VIns';
  ViewInstance(const SPaneInfo& info, ResID included);
  ClassIDT GetClassID() const override { return class_ID; }
  ResID GetIncludedID() const { return mIncluded; }

  // A view resource that is missing or makes nothing throws 'nilP', which fails the enclosing tree.
  void FinishCreateSelf() override;

 private:
  ResID mIncluded;
};

// Registers 'VIns' with the view reader.
void RegisterViewInstanceClass();
