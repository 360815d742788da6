// The paint canvas's linked layer, its window's layer popup 'OPop' and the title that names it.
#include <algorithm>
#include <string>
#include <vector>

#include "base/PStrings.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LWindow.h"
#include "ui/buttons/SimpleControls.h"
#include "viewers/clip/ClipView.h"

namespace {

// The program's, up the commander chain of the canvas's window; none: no layers, none followed.
const FilmClass::LayerLinkServices& LinkServices(const FilmClass& canvas) {
  // Its members are empty, which is why callers test each service before calling it.
  static const FilmClass::LayerLinkServices kNone;
  const LWindow* window = canvas.GetWindow();
  const FilmClass::LayerLinkServices* lent =
      window != nullptr ? window->FindService<FilmClass::LayerLinkServices>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}

constexpr PaneIDT kLayerPopupPane = 'OPop';
constexpr MessageT msg_LayerPopup = 'OPop';
constexpr SInt16 kLayerPopupMenu = 27303;  // "Dummy Popup": its items are the layers
constexpr SInt16 kLayerPopupIcon = 27402;
constexpr MessageT msg_LinkedLayerChanged = 'FmLA';

const char kNoLayer[] = "None";

std::string CompositionName(const CompLayer& layer) {
  NodeGraph* graph = layer.GetGraph();
  CompGraph* composition = graph != nullptr ? graph->GetComposition() : nullptr;
  return composition != nullptr ? composition->GetName() : std::string();
}

// Counted from the composition's front: its last layer is 1 (1 too when it is not found).
SInt32 LayerNumber(const CompLayer& layer) {
  NodeGraph* graph = layer.GetGraph();
  const SInt32 index = graph != nullptr ? graph->GetLayerIndex(layer.GetObjectID()) : -1;
  // With 5 layers, index 4 is layer 1 and index 0 is layer 5.
  return index >= 0 ? graph->GetLayerCount() - index : 1;
}

}  // namespace

// Clip "Shot" with composition "Main" and layer 2 gives "Shot (Main, Layer-2)". The popup items
// and the window title share this form.
std::string CanvasLayerTitle(const std::string& clipName, const std::string& compositionName,
                             SInt32 layerNumber) {
  return clipName + " (" + compositionName + ", Layer-" + std::to_string(layerNumber) + ")";
}

// Links are kept as a pair of IDs and looked up again at each use, so a layer that is no longer
// found gives null here, not a stale pointer.
CompLayer* FilmClass::FindLayer(const ObjectID& graphID, const ObjectID& layerID) const {
  if (!graphID.IsValid()) return nullptr;
  // The compositions of the project whose document the window is under.
  const LWindow* window = GetWindow();
  NodeGraphFinder* finder = window != nullptr ? window->FindService<NodeGraphFinder>() : nullptr;
  NodeGraph* graph = finder != nullptr ? finder->FindGraph(graphID) : nullptr;
  return graph != nullptr ? graph->FindLayerByID(layerID) : nullptr;
}

CompLayer* FilmClass::FindChosenLayer() const { return FindLayer(mLinkGraph, mLinkLayer); }

CompLayer* FilmClass::GetLinkedLayer() const {
  if (IsCompositionCanvas()) return nullptr;
  // An explicit choice wins even when it is "None" or its layer is gone: the result is then null,
  // with no return to the followed layer.
  if (mLinkChosen) return FindChosenLayer();
  const LayerLinkServices& links = LinkServices(*this);
  return links.followedLayer != nullptr ? links.followedLayer(*this) : nullptr;
}

std::string FilmClass::BuildLayerTitle() const {
  const std::string clip = GetClip().GetName();  // 'nilP' without a clip
  const CompLayer* layer = GetLinkedLayer();
  if (layer == nullptr) return clip;
  return CanvasLayerTitle(clip, CompositionName(*layer), LayerNumber(*layer));
}

CColorIconPopupButton* FilmClass::FindLayerPopup() const {
  if (IsCompositionCanvas()) return nullptr;
  LWindow* window = GetWindow();
  return window != nullptr
             ? dynamic_cast<CColorIconPopupButton*>(window->FindPaneByID(kLayerPopupPane))
             : nullptr;
}

void FilmClass::LinkLayer(CompLayer* layer) {
  if (IsCompositionCanvas()) return;
  // Read before the link fields change, because the refresh at the end compares the old state with
  // the new.
  const bool hadLayer = GetLinkedLayer() != nullptr;
  mLinkChosen = true;
  NodeGraph* graph = layer != nullptr ? layer->GetGraph() : nullptr;
  // A layer without a graph could not be found again by ID, so it is stored as no layer.
  if (graph != nullptr) {
    mLinkGraph = graph->GetGraphID();
    mLinkLayer = layer->GetObjectID();
  } else {
    mLinkGraph = mLinkLayer = ObjectID();
  }
  // The new link is already stored here, so the service and the listeners see it when they ask the
  // canvas. The popup and title are brought up to date after both were told.
  if (const auto linked = LinkServices(*this).linked) linked(*this, GetLinkedLayer());
  BroadcastMessage(msg_LinkedLayerChanged, this);
  SyncLayerLink();
  // The curves of the layer before go from the frame.
  if (hadLayer && GetLinkedLayer() == nullptr) Refresh();
}

// True with two invalid IDs means "None" was chosen; false means that no choice was made and the
// canvas still follows. A caller that saves the link has to keep the two apart.
bool FilmClass::GetChosenLayerLink(ObjectID& graph, ObjectID& layer) const {
  if (IsCompositionCanvas() || !mLinkChosen) return false;
  graph = mLinkGraph;
  layer = mLinkLayer;
  return true;
}

// Unlike LinkLayer, this neither calls the linked service nor broadcasts; it only updates the
// popup and title. One invalid ID clears both, so half a link is not kept.
void FilmClass::RestoreLayerLink(const ObjectID& graph, const ObjectID& layer) {
  if (IsCompositionCanvas()) return;
  mLinkChosen = true;
  const bool none = !graph.IsValid() || !layer.IsValid();
  mLinkGraph = none ? ObjectID() : graph;
  mLinkLayer = none ? ObjectID() : layer;
  SyncLayerLink();
}

void FilmClass::ChooseLayerPopupItem(SInt32 item) {
  // Item 1 is "None" and item 2 is mPopupLayers[0]. With 3 layers, items 1 to 4 are accepted and 5
  // is refused.
  if (item < 1 || item >= SInt32(mPopupLayers.size()) + 2) return;
  CompLayer* chosen = nullptr;
  if (item >= 2) {
    const auto& [graphID, layerID] = mPopupLayers[size_t(item - 2)];
    chosen = FindLayer(graphID, layerID);
    if (chosen == nullptr) return;  // gone since the menu was made
  }
  if (chosen != GetLinkedLayer()) {
    LinkLayer(chosen);
    return;
  }
  // The layer followed so far is kept from now on, as it is: nothing to tell.
  if (!mLinkChosen) {
    mLinkChosen = true;
    NodeGraph* graph = chosen != nullptr ? chosen->GetGraph() : nullptr;
    mLinkGraph = graph != nullptr ? graph->GetGraphID() : ObjectID();
    mLinkLayer = graph != nullptr ? chosen->GetObjectID() : ObjectID();
  }
}

// Rebuilds the layer list, the mark and the title from the current state and compares them with
// what was last shown, so repeated calls without a change leave the menu and the window title
// alone. It needs a clip, whose name goes into the texts.
void FilmClass::SyncLayerLink() {
  if (IsCompositionCanvas() || !HasClip()) return;
  std::vector<CompLayer*> layers;
  if (const auto layersOfClip = LinkServices(*this).layersOfClip) layers = layersOfClip(*this);
  CompLayer* current = GetLinkedLayer();
  std::vector<std::string> texts{kNoLayer};
  std::vector<std::pair<ObjectID, ObjectID>> ids;
  // Marks count from 1: "None" is 1 and layers[0] is 2. The mark stays 0 when the linked layer is
  // not in the clip's list.
  SInt32 mark = current == nullptr ? 1 : 0;
  const std::string clip = GetClip().GetName();
  for (size_t i = 0; i < layers.size(); ++i) {
    NodeGraph* graph = layers[i]->GetGraph();
    ids.emplace_back(graph != nullptr ? graph->GetGraphID() : ObjectID(), layers[i]->GetObjectID());
    texts.push_back(CanvasLayerTitle(clip, CompositionName(*layers[i]), LayerNumber(*layers[i])));
    if (layers[i] == current) mark = SInt32(i + 2);
  }
  CColorIconPopupButton* popup = FindLayerPopup();
  // The flag keeps later calls from adding this canvas as a listener again.
  if (popup != nullptr && !mPopupListening) {
    popup->SetNormalIconID(kLayerPopupIcon);
    popup->AddListener(this);
    mPopupListening = true;
  }
  // The IDs alone would not do: a renamed composition or a reordered layer can change the texts,
  // and a new link can move only the mark.
  if (ids != mPopupLayers || texts != mPopupTexts || mark != mPopupMark) {
    // ChooseLayerPopupItem indexes this list, so it has to keep the order of the menu items
    // appended below.
    mPopupLayers = ids;
    mPopupTexts = texts;
    mPopupMark = mark;
    if (popup != nullptr) {
      popup->SetMenu(kLayerPopupMenu);
      for (const std::string& text : mPopupTexts) {
        Str255 p;
        StdStringToPStr(text, p);
        popup->AppendItem(p);
      }
      popup->SetItemMark(mPopupMark, true);
    }
  }
  const std::string title = BuildLayerTitle();
  if (title != mShownTitle) {
    mShownTitle = title;
    if (LWindow* window = GetWindow()) {
      Str255 p;
      StdStringToPStr(title, p);
      window->SetDescriptor(p);
    }
  }
}

void FilmClass::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_LayerPopup && !IsCompositionCanvas()) {
    // Only the low 16 bits are the item number: 0x00010003 chooses item 3. The message ends here
    // and is not passed on to ClipView.
    if (ioParam != nullptr) ChooseLayerPopupItem(*static_cast<const SInt32*>(ioParam) & 0xFFFF);
    return;
  }
  ClipView::ListenToMessage(message, ioParam);
}
