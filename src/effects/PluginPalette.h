// The effect controls palette's choice of effect: among the effects of the composition it watches
// whose plug-ins registered custom UI for the effect window (PF_CustomEFlag_EFFECT), the first
// selected one is shown (the composition's layers in order, each layer's effects in order); the
// window is titled with its display name and sized to its rows, or titled "No Custom UI" without
// one. Choosing an effect opens the palette.
//
// The composition announces no changes of its layers, effects or selection, so the manager
// follows them when it is synced (the program does so while idle); an effect that went is dropped
// without a word to it.
#pragma once

#include <vector>

#include "base/streams/ObjectID.h"
#include "platform/classlib/LWindow.h"

class AEPluginCustomUIView;
class CompEffectNode;
class NodeGraph;

class PluginPaletteManager {
 public:
  static constexpr PaneIDT kViewID = 'Cust';
  static constexpr SInt16 kEmptyWidth = 150, kEmptyHeight = 20, kTitleExtra = 14;
  static constexpr SInt16 kMaxWidth = 16000;

  PluginPaletteManager() = default;
  PluginPaletteManager(const PluginPaletteManager&) = delete;
  PluginPaletteManager& operator=(const PluginPaletteManager&) = delete;

  // The window's pane 'Cust' must be an AEPluginCustomUIView (else LException -1); then no effect
  // is shown.
  void SetWindow(LWindow* window);
  LWindow* GetWindow() const { return mWindow; }
  AEPluginCustomUIView* GetView() const { return mView; }
  // Watches the composition (null: none) and shows its first selected candidate.
  void SetComposition(NodeGraph* graph);
  NodeGraph* GetComposition() const { return mGraph; }

  // The candidates again from the composition; an effect shown that went is dropped, and when
  // that or the selected candidates changed since the last sync, the first selected one is shown.
  void Sync();
  void ShowFirstSelected();
  // Nothing without window and view, or for the effect shown.
  void ShowEffect(CompEffectNode* node);
  CompEffectNode* GetShownEffect() const;
  const std::vector<CompEffectNode*>& GetCandidates() const { return mCandidates; }

 private:
  void CollectCandidates();

  LWindow* mWindow = nullptr;
  AEPluginCustomUIView* mView = nullptr;
  NodeGraph* mGraph = nullptr;
  std::vector<CompEffectNode*> mCandidates;
  std::vector<CompEffectNode*> mSelected;  // the selected candidates at the last sync
  bool mSized = false;
};

// The node of an effect of the graph by the ids of its layer and itself; null when either is gone.
CompEffectNode* FindCompEffect(NodeGraph& graph, const ObjectID& layer, const ObjectID& effect);
