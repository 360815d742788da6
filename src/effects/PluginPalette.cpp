#include "effects/PluginPalette.h"

#include <algorithm>
#include <string>

#include "base/PStrings.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/PluginCustomUI.h"
#include "platform/classlib/LException.h"

void PluginPaletteManager::SetWindow(LWindow* window) {
  mWindow = window;
  mView = nullptr;
  mSized = false;
  if (mWindow) {
    mView = dynamic_cast<AEPluginCustomUIView*>(mWindow->FindPaneByID(kViewID));
    if (!mView) {
      mWindow = nullptr;
      ThrowLException(-1, "plug-in palette: no custom-interface view {} in its window", kViewID);
    }
  }
  ShowEffect(nullptr);
}

void PluginPaletteManager::SetComposition(NodeGraph* graph) {
  mGraph = graph;
  CollectCandidates();
  mSelected.clear();
  for (CompEffectNode* node : mCandidates)
    if (node->IsSelected()) mSelected.push_back(node);
  if (mView && mView->GetEffect() &&
      std::find(mCandidates.begin(), mCandidates.end(), mView->GetEffect()) == mCandidates.end()) {
    mView->DropEffect();
    mSized = false;
  }
  ShowFirstSelected();
}

void PluginPaletteManager::CollectCandidates() {
  mCandidates.clear();
  if (!mGraph) return;
  for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i) {
    const CompLayer& layer = mGraph->GetLayer(i);
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
      auto* node = dynamic_cast<CompEffectNode*>(&layer.GetEffect(e));
      if (node && (node->GetCustomUIEvents() & PF_CustomEFlag_EFFECT) &&
          std::find(mCandidates.begin(), mCandidates.end(), node) == mCandidates.end())
        mCandidates.push_back(node);
    }
  }
}

void PluginPaletteManager::Sync() {
  CollectCandidates();
  // A shown effect that is no candidate now went with its layer or composition: its address is
  // all that is left of it.
  bool changed = false;
  if (mView && mView->GetEffect() &&
      (mView->IsEffectGoing() || std::find(mCandidates.begin(), mCandidates.end(),
                                           mView->GetEffect()) == mCandidates.end())) {
    mView->DropEffect();
    mSized = false;
    changed = true;
  }
  // The effect shown follows the selection when it changes (an effect selected or deselected, a
  // selected one added or gone); until then an effect shown otherwise stays.
  std::vector<CompEffectNode*> selected;
  for (CompEffectNode* node : mCandidates)
    if (node->IsSelected()) selected.push_back(node);
  if (changed || selected != mSelected) {
    mSelected = selected;
    ShowFirstSelected();
  }
}

void PluginPaletteManager::ShowFirstSelected() {
  for (CompEffectNode* node : mCandidates)
    if (node->IsSelected()) {
      ShowEffect(node);
      return;
    }
  ShowEffect(nullptr);
}

CompEffectNode* PluginPaletteManager::GetShownEffect() const {
  return mView ? mView->GetEffect() : nullptr;
}

void PluginPaletteManager::ShowEffect(CompEffectNode* node) {
  if (!mWindow || !mView) return;
  // A new window showing nothing yet still takes its empty size and title.
  if (node == mView->GetEffect() && mSized) return;
  mSized = true;
  CustomUISize size{kEmptyWidth, kEmptyHeight};
  const bool wasVisible = mWindow->IsVisible();
  mView->SetEffect(node, size);
  mView->ResizeFrameTo(size.width, size.height);
  const SInt16 height = SInt16(size.height + kTitleExtra);
  std::string title = node ? node->GetDisplayName() : "No Custom UI";
  Str255 text;
  StdStringToPStr(title, text);
  mWindow->Hide();
  mWindow->SetDescriptor(text);
  mWindow->SetMinMaxSize(Rect{height, size.width, height, kMaxWidth});
  mWindow->ResizeWindowTo(size.width, height);
  if (wasVisible || node) mWindow->Show();
}

CompEffectNode* FindCompEffect(NodeGraph& graph, const ObjectID& layerID,
                               const ObjectID& effectID) {
  const SInt32 index = graph.GetLayerIndex(layerID);
  if (index < 0 || index >= graph.GetLayerCount()) return nullptr;
  const CompLayer& layer = graph.GetLayer(index);
  for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
    CompNode& effect = layer.GetEffect(e);
    if (effect.GetObjectID() == effectID) return dynamic_cast<CompEffectNode*>(&effect);
  }
  return nullptr;
}
