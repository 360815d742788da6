// The effect controls palette's choice of what it shows: the effects of one layer of the
// composition it watches, each with its rows (the host's for the standard parameters, the
// plug-in's where it draws its own). The layer is that of the first selected effect (the top
// layer first, each layer's effects in order), else the top selected layer; the window is titled
// with the display name of the layer's first selected effect (else its first) and sized to the
// rows, or titled "No Custom UI" when no layer with effects is chosen. Choosing an effect that
// draws in the palette opens it; other choices show their layer's effects in a palette already
// open.
//
// The candidates are the effects whose plug-ins registered custom UI for the effect window
// (PF_CustomEFlag_EFFECT), the ones the palette opens contexts for.
//
// The composition announces no changes of its layers, effects or selection, so the manager
// follows them when it is synced (the program does so while idle); an effect that went is dropped
// without a word to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/streams/ObjectID.h"
#include "platform/classlib/LWindow.h"

class AEPluginCustomUIView;
class CompLayer;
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
  // The effects of the node's layer (none for null, or a node in no layer of the composition).
  // Nothing without window and view, or for the effects shown.
  void ShowEffect(CompEffectNode* node);
  void ShowLayer(const CompLayer* layer, bool open = false);
  // The first effect shown, and its layer; null when none.
  CompEffectNode* GetShownEffect() const;
  const CompLayer* GetShownLayer() const { return mLayer; }
  // What the host's rows run after each change of a value.
  void SetChangeListener(std::function<void()> changed);
  // Where the selected layers come from (the timeline's rows, say); without one, the layers the
  // composition marks selected.
  using LayerSelection = std::function<std::vector<const CompLayer*>()>;
  void SetLayerSelection(LayerSelection selection) { mLayerSelection = std::move(selection); }
  const std::vector<CompEffectNode*>& GetCandidates() const { return mCandidates; }

 private:
  void CollectCandidates();
  // The layer the selection picks, and whether an effect of it is selected; null for none.
  const CompLayer* ChosenLayer(bool* effectSelected) const;
  std::vector<const void*> SelectionNow() const;
  static std::vector<CompEffectNode*> EffectsOf(const CompLayer* layer);
  bool HoldsLayer(const CompLayer* layer) const;
  static std::string TitleFor(const std::vector<CompEffectNode*>& effects);
  bool IsLayerSelected(const CompLayer& layer, const std::vector<const CompLayer*>& from) const;

  LWindow* mWindow = nullptr;
  AEPluginCustomUIView* mView = nullptr;
  NodeGraph* mGraph = nullptr;
  std::vector<CompEffectNode*> mCandidates;
  // The selected effects and layers at the last sync.
  std::vector<const void*> mSelected;
  const CompLayer* mLayer = nullptr;
  LayerSelection mLayerSelection;
  bool mSized = false;
};

// The node of an effect of the graph by the ids of its layer and itself; null when either is gone.
CompEffectNode* FindCompEffect(NodeGraph& graph, const ObjectID& layer, const ObjectID& effect);
