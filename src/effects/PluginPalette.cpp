/*
 * Decides which layer's effects the palette shows and fits window, rows and scroll bar to them. A
 * change of composition, a sync or a direct request for an effect each end in ShowLayer, the one
 * place that rebuilds the rows and resizes the window. Layers and effects are remembered as bare
 * addresses, so a shown layer is looked up in the graph before it is read again, and effects that
 * went are dropped from the view before new rows are asked for. A window has to be set before
 * anything can be shown.
 */
#include "effects/PluginPalette.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/PStrings.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/PluginCustomUI.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"

PluginPaletteManager::~PluginPaletteManager() = default;

// A bar that is no longer needed stays hidden in the window, so the scroll range, not the pointer,
// tells whether it is in use.
LScrollBar* PluginPaletteManager::GetScrollBar() const {
  return mScrollMax > 0 ? mScrollBar : nullptr;
}

void PluginPaletteManager::ScrollTo(SInt32 scrolled) {
  scrolled = std::clamp<SInt32>(scrolled, 0, mScrollMax);
  if (mView == nullptr || scrolled == mScrolled) return;
  // The rows move against the scroll: going from 0 to 36 moves the view by -36, upwards.
  mView->MoveBy(0, mScrolled - scrolled);
  mScrolled = scrolled;
  if (mScrollBar != nullptr && mScrollBar->GetValue() != scrolled) {
    // Without this the bar would broadcast the new value back to this manager.
    StStopBroadcasting quiet(mScrollBar);
    mScrollBar->SetValue(scrolled);
  }
  mView->Refresh();
}

void PluginPaletteManager::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_RowsScrolled) {
    ScrollTo(*static_cast<SInt32*>(ioParam));
    return;
  }
  if (message != msg_ScrollTrack || mWindow == nullptr) return;
  const auto* track = static_cast<const SScrollTrack*>(ioParam);
  // A page is the visible rows less one line, which stays in sight: a window 314 high gives 314 -
  // 14 - 18 = 282. It is never less than one line.
  const SInt32 page =
      std::max<SInt32>(kScrollLine, mWindow->GetHeight() - kTitleExtra - kScrollLine);
  switch (track->partCode) {
    case 20:
      ScrollTo(mScrolled - kScrollLine);
      break;
    case 21:
      ScrollTo(mScrolled + kScrollLine);
      break;
    case 22:
      ScrollTo(mScrolled - page);
      break;
    case 23:
      ScrollTo(mScrolled + page);
      break;
    case 129: {
      SInt32 nativeMin = 0, nativeMax = 0;
      track->scrollBar->GetNativeRange(nativeMin, nativeMax);
      const SInt32 max = track->scrollBar->GetMaxValue();
      // When the native control runs over another range than the bar, the position is scaled to
      // the bar's: 25 in a native 0 to 100 with a maximum of 400 scrolls to 100. The product is
      // taken in 64 bits so that it can't overflow, and ScrollTo clamps the result.
      ScrollTo(nativeMax > nativeMin && nativeMax != max
                   ? SInt32(SInt64(track->value - nativeMin) * max / (nativeMax - nativeMin))
                   : track->value);
      break;
    }
    default:
      break;
  }
}

void PluginPaletteManager::SetWindow(LWindow* window) {
  mWindow = window;
  mScrollBar = nullptr;
  // Reset directly and not through ScrollTo, which would move the previous window's view.
  mScrolled = mScrollMax = 0;
  mView = nullptr;
  mSized = false;
  if (mWindow) {
    mView = dynamic_cast<AEPluginCustomUIView*>(mWindow->FindPaneByID(kViewID));
    if (!mView) {
      // Cleared before the throw, so a failed call leaves the manager with neither window nor
      // view.
      mWindow = nullptr;
      ThrowLException(-1, "plug-in palette: no custom-interface view {} in its window", kViewID);
    }
  }
  ShowEffect(nullptr);
}

void PluginPaletteManager::SetComposition(NodeGraph* graph) {
  mGraph = graph;
  CollectCandidates();
  // Recorded here so that the next Sync doesn't take the new composition's selection for a change.
  mSelected = SelectionNow();
  // Has to come before ShowFirstSelected: replacing the rows closes the old effects' contexts,
  // which must not be tried on effects that are gone.
  if (mView && mView->GetEffect() && (!HoldsLayer(mLayer) || mView->IsEffectGoing())) {
    mView->DropEffect();
    mLayer = nullptr;
    mSized = false;
  }
  ShowFirstSelected();
}

// Handed to the current view and not kept here, so it must be set after SetWindow, and again for
// another window.
void PluginPaletteManager::SetChangeListener(std::function<void()> changed) {
  if (mView) mView->SetChangeListener(std::move(changed));
}

// This list doesn't limit what is shown: ShowLayer takes all of a layer's CompEffectNode effects,
// with or without the flag.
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
  // A selected effect wins over any selected layer: with an effect selected in the bottom layer
  // and the top layer itself selected, the bottom layer is chosen.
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

// A snapshot in graph order, each selected layer before its own selected effects. Sync only
// compares the addresses, so stale ones do no harm; a changed order counts as a change too.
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
    // The layer must be known to be in the graph before the branch below reads its effects.
    if (mView->IsEffectGoing() || !layerThere) {
      mView->DropEffect();
      // Makes ShowLayer rebuild even if the layer comes out the same, as when one of its effects
      // is going and the others remain.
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
    // The selection is as before, but the rows aren't: deleting an unselected effect, for example,
    // shows the same layer with those left.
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

// Leaves the recorded selection alone, so the effect stays shown until the selection next changes.
// A node found in a layer opens the palette even if it draws nothing there.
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
  // A layer without effects counts as no layer, so going from one such layer to another rebuilds
  // nothing.
  if (effects.empty()) layer = nullptr;
  // A new window showing nothing yet still takes its empty size and title.
  Str255 text;
  StdStringToPStr(TitleFor(effects), text);
  if (mSized && layer == mLayer && mView->ShowsAllRows() == !effects.empty() &&
      effects == mView->GetEffects()) {
    // The same rows: the title follows the selected effect, and choosing one opens the palette.
    Str255 shown;
    mWindow->GetDescriptor(shown);
    // The first byte of a Pascal string is its length, so "No Custom UI" compares 13 bytes; titles
    // of different length already differ in the first.
    if (std::memcmp(shown, text, size_t(text[0]) + 1) != 0) mWindow->SetDescriptor(text);
    if (open && !mWindow->IsVisible()) mWindow->Show();
    return;
  }
  mSized = true;
  mLayer = layer;
  // SetEffect leaves this size as it is for a null node, which gives the empty palette its 150 by
  // 20.
  CustomUISize size{kEmptyWidth, kEmptyHeight};
  const bool wasVisible = mWindow->IsVisible();
  // New rows start at the top.
  ScrollTo(0);
  if (effects.empty())
    mView->SetEffect(nullptr, size);
  else
    mView->SetEffects(effects, size);
  mView->ResizeFrameTo(size.width, size.height);
  SInt16 height = SInt16(size.height + kTitleExtra);
  SInt16 width = size.width;
  // A limit of 32 or less, 0 included, is ignored. With a limit of 314, rows of 300 by 400 would
  // need 414, so the window becomes 316 by 314 and shows 300 of the 400, leaving 100 to scroll.
  const bool scrolls = mMaxHeight > kTitleExtra + kScrollLine && height > mMaxHeight;
  if (scrolls) {
    height = mMaxHeight;
    width = SInt16(width + kScrollBarWidth);
  }
  mWindow->Hide();
  mWindow->SetDescriptor(text);
  // Least and greatest height are equal, so only the width can be changed by hand.
  mWindow->SetMinMaxSize(Rect{height, width, height, kMaxWidth});
  mWindow->ResizeWindowTo(width, height);
  PlaceScrollBar(scrolls, size.width, SInt16(height - kTitleExtra), size.height);
  if (wasVisible || open) mWindow->Show();
}

// The bar down the rows' right edge, `shown` high over rows `content` high; hidden when the rows
// fit.
void PluginPaletteManager::PlaceScrollBar(bool scrolls, SInt16 left, SInt16 shown, SInt16 content) {
  // Zero when the rows fit, which makes ScrollTo clamp every request to the top.
  mScrollMax = scrolls ? content - shown : 0;
  if (!scrolls) {
    if (mScrollBar != nullptr) mScrollBar->Hide();
    return;
  }
  const Rect within = mWindow->GetFrameRect();
  if (mScrollBar == nullptr) {
    SPaneInfo info;
    info.width = kScrollBarWidth;
    info.height = shown;
    info.left = left;
    info.top = 0;
    info.superView = mWindow;
    mScrollBar = new LScrollBar(info, msg_RowsScrolled, 0, 0, mScrollMax);
    mScrollBar->AddListener(this);
  } else {
    const Rect bar = mScrollBar->GetFrameRect();
    // MoveBy takes a distance, so the wanted place is worked out in the same coordinates as the
    // bar's present frame.
    mScrollBar->MoveBy(within.left + left - bar.left, within.top - bar.top);
    mScrollBar->ResizeFrameTo(kScrollBarWidth, shown);
    mScrollBar->SetMaxValue(mScrollMax);
    mScrollBar->Show();
  }
  mScrollBar->SetPageSize(shown);
  // ShowLayer has already put the rows at the top; the bar follows without announcing it.
  StStopBroadcasting quiet(mScrollBar);
  mScrollBar->SetValue(0);
}

CompEffectNode* FindCompEffect(NodeGraph& graph, const ObjectID& layerID,
                               const ObjectID& effectID) {
  const SInt32 index = graph.GetLayerIndex(layerID);
  if (index < 0 || index >= graph.GetLayerCount()) return nullptr;
  const CompLayer& layer = graph.GetLayer(index);
  for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
    CompNode& effect = layer.GetEffect(e);
    // The first matching id settles the search: an effect of another node type gives null.
    if (effect.GetObjectID() == effectID) return dynamic_cast<CompEffectNode*>(&effect);
  }
  return nullptr;
}
