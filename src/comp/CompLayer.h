// A layer of a composition: one clip's chain of nodes (input, rotospline matte, effects, geometry,
// optional channel matte, combine), owned by the layer so that a deleted layer keeps its parameters
// and keys for undo. The combine nodes of the layers form the spine from the bottom layer to the
// render node.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anim/Range.h"
#include "comp/CompNodes.h"
#include "comp/RotoMatteNode.h"

class CompLayer {
 public:
  // The given id (redo makes the same layer again), else none until the layer joins a
  // composition with an id source.
  explicit CompLayer(ClipFrameSource* clip, const ObjectID* id = nullptr);

  const ObjectID& GetObjectID() const { return mID; }
  // Only for a copy not yet in a composition, which must not share its original's id.
  void SetObjectID(const ObjectID& id) { mID = id; }
  const std::string& GetName() const { return mName; }
  void SetName(const std::string& name) { mName = name; }

  FilmInputNode& GetInputNode() const { return *mInput; }
  // The times the layer's first and last frames start at (the clip's first and last frames
  // unless the layer is stretched); empty for a layer without frames.
  Range<Time> GetSourceRange() const;
  // The part of the source range the layer shows, between its in and out points (the whole range
  // until trimmed); the layer renders nothing outside it. Empty for a layer without frames.
  Range<Time> GetSpan() const;
  // Cut to the source range (SetTrim); an empty span leaves the layer untrimmed.
  void SetSpan(const Range<Time>& span);
  // Every layer has one; it cuts the clip's frame with the layer's rotosplines.
  RotoMatteNode& GetRotoMatteNode() const { return *mRoto; }
  GeometryNode& GetGeometryNode() const { return *mGeometry; }
  CombineNode& GetCombineNode() const { return *mCombine; }
  // Track mattes after the geometry, in the order they cut the layer: each one combines its
  // source's channel with the alpha the mattes before it left (its combine mode says how). A
  // matte without a source passes the layer on unchanged.
  SInt32 GetMatteCount() const { return SInt32(mMattes.size()); }
  // 'nilP' naming the index when there is no such matte.
  ChannelMatteNode& GetMatte(SInt32 index) const;
  CompLayer* GetMatteSource(SInt32 index) const;
  void SetMatteLayer(SInt32 index, CompLayer* source);
  // The index of the matte with the id; -1 for none.
  SInt32 FindMatte(const ObjectID& id) const;
  // At `index` (-1 or past the end: last), a new matte without a source when none is given;
  // the matte's source comes with it.
  ChannelMatteNode& InsertMatte(std::unique_ptr<ChannelMatteNode> matte = nullptr,
                                CompLayer* source = nullptr, SInt32 index = -1);
  // Out of the chain, for an undo to hold.
  std::unique_ptr<ChannelMatteNode> TakeMatte(SInt32 index);

  // The first track matte, for the callers that work on one: null when the layer has none.
  ChannelMatteNode* GetMatteNode() const {
    return mMattes.empty() ? nullptr : mMattes[0].node.get();
  }
  // The first matte cuts this layer with `source`'s placed image; null removes that matte.
  void SetMatteSource(CompLayer* source);
  CompLayer* GetMatteSource() const { return mMattes.empty() ? nullptr : mMattes[0].source; }
  // A track matte without a source when the layer has none; the first matte either way.
  ChannelMatteNode& AddMatte();
  void RemoveMatte() { SetMatteSource(nullptr); }
  // The source of the first matte, the matte and its settings kept; null for none. 'nilP' when
  // the layer has no matte.
  void SetMatteLayer(CompLayer* source);
  // Every matte cut by `source` keeps its settings and loses its source.
  void ForgetMatteSource(const CompLayer* source);

  // Selected layers show their handles in the composition window and move together.
  bool IsSelected() const { return mSelected; }
  void SetSelected(bool selected) { mSelected = selected; }
  // The timeline's state of the layer's rows ('itmE' its row open, 'matE', 'eftE', 'prpE' its
  // groups; 1 open), saved with the layer.
  UITags& GetUITags() { return mUITags; }
  const UITags& GetUITags() const { return mUITags; }

  // Effects between the input and the geometry, first applied first; owned by the layer so a
  // removed effect keeps its parameters while an undo holds it.
  SInt32 GetEffectCount() const { return SInt32(mEffects.size()); }
  // 'nilP' naming the index when there is no such effect.
  CompNode& GetEffect(SInt32 index) const;
  // At `index` (-1 or past the end: last); the node's input comes from the one below it.
  void InsertEffect(std::unique_ptr<CompNode> effect, SInt32 index = -1);
  std::unique_ptr<CompNode> RemoveEffect(SInt32 index);
  // The first effect whose row is selected; null for none.
  const CompNode* GetFirstSelectedEffect() const;

  // A locked layer is not picked or moved in the composition window; it still renders.
  bool IsLocked() const { return mLocked; }
  void SetLocked(bool locked) { mLocked = locked; }
  // Frame blending asks for the clip's two frames around a time between them to be mixed.
  bool IsFrameBlend() const { return mFrameBlend; }
  void SetFrameBlend(bool on) { mFrameBlend = on; }
  // Bilinear placement when on (new layers), nearest pixel when off.
  bool IsHighQuality() const { return mGeometry->GetHighQuality(); }
  void SetHighQuality(bool on) { mGeometry->SetHighQuality(on); }
  // The layer the painting tools draw on; the composition keeps at most one (NodeGraph).
  bool IsPaintLayer() const { return mPaintLayer; }
  void SetPaintLayerFlag(bool on) { mPaintLayer = on; }

  bool IsEnabled() const { return mCombine->IsEnabled(); }
  // A disabled layer passes the layers below through.
  void SetEnabled(bool enabled) { mCombine->SetEnabled(enabled); }

  // Joins the chain's nodes to the composition (parameters take their first values there); the
  // layer and its chain take ids from the composition's source where they have none.
  void AttachTo(NodeGraph* graph);
  // Ids from `ids` for the layer and every node of its chain where they have none.
  void IssueMissingIDs(ObjectIDSource& ids);
  // Null until attached.
  NodeGraph* GetGraph() const { return mGraph; }
  // The chain node with the id; null when none.
  CompNode* FindNodeByID(const ObjectID& id) const;
  // The parameter with the id among the chain's nodes (input, rotospline matte, effects,
  // geometry, track matte, combine); null when none has it.
  Parameter* FindParameterByID(const ObjectID& id) const;

 private:
  // The chain's nodes in the order a layer is built: input, rotospline matte, geometry, combine,
  // track mattes, effects.
  std::vector<CompNode*> ChainInBuildOrder() const;

  void Relink();

  ObjectID mID;
  std::string mName;
  std::unique_ptr<FilmInputNode> mInput;
  std::unique_ptr<RotoMatteNode> mRoto;
  std::unique_ptr<GeometryNode> mGeometry;
  std::unique_ptr<CombineNode> mCombine;
  std::vector<std::unique_ptr<CompNode>> mEffects;
  struct TrackMatte {
    std::unique_ptr<ChannelMatteNode> node;
    CompLayer* source = nullptr;
  };
  std::vector<TrackMatte> mMattes;
  NodeGraph* mGraph = nullptr;
  UITags mUITags;
  bool mSelected = false;
  bool mLocked = false;
  bool mFrameBlend = false;
  bool mPaintLayer = false;
};
