#include "effects/PluginPalette.h"

#include <algorithm>
#include <cstring>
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
  mSelected = SelectionNow();
  if (mView && mView->GetEffect() && (!HoldsLayer(mLayer) || mView->IsEffectGoing())) {
    mView->DropEffect();
    mLayer = nullptr;
    mSized = false;
  }
  ShowFirstSelected();
}

void PluginPaletteManager::SetChangeListener(std::function<void()> changed) {
  if (mView) mView->SetChangeListener(std::move(changed));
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

// Compared by address only: a layer that went is not followed.
bool PluginPaletteManager::HoldsLayer(const CompLayer* layer) const {
  if (!mGraph || !layer) return false;
  for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i)
    if (&mGraph->GetLayer(i) == layer) return true;
  return false;
}

std::vector<CompEffectNode*> PluginPaletteManager::EffectsOf(const CompLayer* layer) {
  std::vector<CompEffectNode*> effects;
  if (!layer) return effects;
  for (SInt32 e = 0; e < layer->GetEffectCount(); ++e)
    if (auto* node = dynamic_cast<CompEffectNode*>(&layer->GetEffect(e))) effects.push_back(node);
  return effects;
}

// The top layer is the last of the composition's.
const CompLayer* PluginPaletteManager::ChosenLayer(bool* effectSelected) const {
  *effectSelected = false;
  if (!mGraph) return nullptr;
  for (SInt32 i = mGraph->GetLayerCount(); i-- > 0;)
    for (CompEffectNode* node : EffectsOf(&mGraph->GetLayer(i)))
      if (node->IsSelected()) {
        // Only an effect that draws in the palette opens it.
        *effectSelected = (node->GetCustomUIEvents() & PF_CustomEFlag_EFFECT) != 0;
        return &mGraph->GetLayer(i);
      }
  const std::vector<const CompLayer*> from =
      mLayerSelection ? mLayerSelection() : std::vector<const CompLayer*>();
  for (SInt32 i = mGraph->GetLayerCount(); i-- > 0;)
    if (IsLayerSelected(mGraph->GetLayer(i), from) && mGraph->GetLayer(i).GetEffectCount() > 0)
      return &mGraph->GetLayer(i);
  return nullptr;
}

bool PluginPaletteManager::IsLayerSelected(const CompLayer& layer,
                                           const std::vector<const CompLayer*>& from) const {
  if (!mLayerSelection) return layer.IsSelected();
  return std::find(from.begin(), from.end(), &layer) != from.end();
}

std::vector<const void*> PluginPaletteManager::SelectionNow() const {
  std::vector<const void*> selected;
  if (!mGraph) return selected;
  const std::vector<const CompLayer*> from =
      mLayerSelection ? mLayerSelection() : std::vector<const CompLayer*>();
  for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i) {
    const CompLayer& layer = mGraph->GetLayer(i);
    if (IsLayerSelected(layer, from)) selected.push_back(&layer);
    for (CompEffectNode* node : EffectsOf(&layer))
      if (node->IsSelected()) selected.push_back(node);
  }
  return selected;
}

void PluginPaletteManager::Sync() {
  CollectCandidates();
  // A shown layer that went, or whose effects changed, is shown afresh: the addresses of what
  // went are all that is left of it.
  bool changed = false;
  if (mView && mView->GetEffect()) {
    const bool layerThere = HoldsLayer(mLayer);
    if (mView->IsEffectGoing() || !layerThere) {
      mView->DropEffect();
      mSized = false;
      changed = true;
      if (!layerThere) mLayer = nullptr;
    } else if (EffectsOf(mLayer) != mView->GetEffects()) {
      changed = true;
    }
  }
  // What is shown follows the selection when it changes (an effect or a layer selected or
  // deselected, a selected one added or gone); until then what is shown otherwise stays.
  std::vector<const void*> selected = SelectionNow();
  if (selected != mSelected) {
    mSelected = std::move(selected);
    ShowFirstSelected();
  } else if (changed) {
    ShowLayer(mLayer);
  }
}

void PluginPaletteManager::ShowFirstSelected() {
  bool effectSelected = false;
  const CompLayer* layer = ChosenLayer(&effectSelected);
  ShowLayer(layer, effectSelected);
}

CompEffectNode* PluginPaletteManager::GetShownEffect() const {
  return mView ? mView->GetEffect() : nullptr;
}

void PluginPaletteManager::ShowEffect(CompEffectNode* node) {
  const CompLayer* layer = nullptr;
  if (node && mGraph)
    for (SInt32 i = 0; i < mGraph->GetLayerCount() && !layer; ++i) {
      const std::vector<CompEffectNode*> effects = EffectsOf(&mGraph->GetLayer(i));
      if (std::find(effects.begin(), effects.end(), node) != effects.end())
        layer = &mGraph->GetLayer(i);
    }
  ShowLayer(layer, node != nullptr && layer != nullptr);
}

// Named as the first selected effect, else the first; "No Custom UI" for none.
std::string PluginPaletteManager::TitleFor(const std::vector<CompEffectNode*>& effects) {
  if (effects.empty()) return "No Custom UI";
  for (CompEffectNode* node : effects)
    if (node->IsSelected()) return node->GetDisplayName();
  return effects.front()->GetDisplayName();
}

void PluginPaletteManager::ShowLayer(const CompLayer* layer, bool open) {
  if (!mWindow || !mView) return;
  const std::vector<CompEffectNode*> effects = EffectsOf(layer);
  if (effects.empty()) layer = nullptr;
  // A new window showing nothing yet still takes its empty size and title.
  Str255 text;
  StdStringToPStr(TitleFor(effects), text);
  if (mSized && layer == mLayer && mView->ShowsAllRows() == !effects.empty() &&
      effects == mView->GetEffects()) {
    // The same rows: the title follows the selected effect, and choosing one opens the palette.
    Str255 shown;
    mWindow->GetDescriptor(shown);
    if (std::memcmp(shown, text, size_t(text[0]) + 1) != 0) mWindow->SetDescriptor(text);
    if (open && !mWindow->IsVisible()) mWindow->Show();
    return;
  }
  mSized = true;
  mLayer = layer;
  CustomUISize size{kEmptyWidth, kEmptyHeight};
  const bool wasVisible = mWindow->IsVisible();
  if (effects.empty())
    mView->SetEffect(nullptr, size);
  else
    mView->SetEffects(effects, size);
  mView->ResizeFrameTo(size.width, size.height);
  const SInt16 height = SInt16(size.height + kTitleExtra);
  mWindow->Hide();
  mWindow->SetDescriptor(text);
  mWindow->SetMinMaxSize(Rect{height, size.width, height, kMaxWidth});
  mWindow->ResizeWindowTo(size.width, height);
  if (wasVisible || open) mWindow->Show();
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
