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
// A window that would be taller than the height it may take (the screen's, SetMaxHeight) is held
// to that height with a scroll bar down its right edge, which moves the rows up and down.
//
// The composition announces no changes of its layers, effects or selection, so the manager
// follows them when it is synced (the program does so while idle); an effect that went is dropped
// without a word to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/streams/ObjectID.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LWindow.h"

class AEPluginCustomUIView;
class LScrollBar;
class CompLayer;
class CompEffectNode;
class NodeGraph;

class PluginPaletteManager : public LListener {
 public:
  static constexpr PaneIDT kViewID = 'Cust';
  static constexpr SInt16 kEmptyWidth = 150, kEmptyHeight = 20, kTitleExtra = 14;
  static constexpr SInt16 kMaxWidth = 16000;
  static constexpr SInt16 kScrollBarWidth = 16, kScrollLine = 18;
  static constexpr MessageT msg_RowsScrolled = 'ecSc';

  PluginPaletteManager() = default;
  ~PluginPaletteManager() override;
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
  // The window's greatest height, its title's allowance included; 0 for no limit. Taken at the
  // next change of the rows.
  void SetMaxHeight(SInt16 height) { mMaxHeight = height; }
  // The scroll bar while the rows are taller than the window; null otherwise. How far the rows
  // are scrolled up, in pixels.
  LScrollBar* GetScrollBar() const;
  SInt32 GetScrolled() const { return mScrolled; }
  void ScrollTo(SInt32 scrolled);
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  void CollectCandidates();
  // The layer the selection picks, and whether an effect of it is selected; null for none.
  const CompLayer* ChosenLayer(bool* effectSelected) const;
  std::vector<const void*> SelectionNow() const;
  static std::vector<CompEffectNode*> EffectsOf(const CompLayer* layer);
  bool HoldsLayer(const CompLayer* layer) const;
  static std::string TitleFor(const std::vector<CompEffectNode*>& effects);
  bool IsLayerSelected(const CompLayer& layer, const std::vector<const CompLayer*>& from) const;
  void PlaceScrollBar(bool scrolls, SInt16 left, SInt16 shown, SInt16 content);

  LWindow* mWindow = nullptr;
  AEPluginCustomUIView* mView = nullptr;
  NodeGraph* mGraph = nullptr;
  std::vector<CompEffectNode*> mCandidates;
  // The selected effects and layers at the last sync.
  std::vector<const void*> mSelected;
  const CompLayer* mLayer = nullptr;
  LayerSelection mLayerSelection;
  bool mSized = false;
  SInt16 mMaxHeight = 0;
  LScrollBar* mScrollBar = nullptr;  // a pane of the window, made when first needed
  SInt32 mScrolled = 0;
  SInt32 mScrollMax = 0;
};

// The node of an effect of the graph by the ids of its layer and itself; null when either is gone.
CompEffectNode* FindCompEffect(NodeGraph& graph, const ObjectID& layer, const ObjectID& effect);
