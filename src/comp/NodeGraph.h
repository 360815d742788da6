// The evaluated side of a composition: its nodes, frame rectangle, resolution and background,
// and the frame request with its evaluation stack, interrupt flag and cache purge. Headless: the
// clock, the key state and the player come through EvalServices, frames go to a FrameStore.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "anim/Parameter.h"
#include "base/streams/StreamContext.h"
#include "comp/CompLayer.h"
#include "comp/CompNode.h"
#include "platform/classlib/LBroadcaster.h"

// What the graph broadcasts (no parameter unless said). A change of anything that shows is
// announced as msg_CompChanged too, once per outermost StBatchCompChanges.
enum : MessageT {
  msg_CompRectChanged = 5024,
  msg_CompPixelAspectChanged = 17530,
  msg_CompResolutionChanged = 17531,  // a pointer to the new exponent (SInt32)
  msg_CompChanged = 17535,
  // 17540 to 17545: the render switches in NodeGraph::RenderSwitch order.
  msg_CompRenderSwitchChanged = 17540,
  // References to a layer that left were let go of (the layer), or pointed at a layer that came
  // back (the layer): references are values here and cannot announce it themselves.
  msg_LayerRefsReleased = 17200,
  msg_LayerRefsRestored = 17201
};

// The composition's integer frame rectangle, edges in the order top, left, bottom, right (unlike
// the viewers' LongRect, which runs left, top, right, bottom).
class CompGraph;
class EffectNodeMaker;
class NodeGraphFinder;

struct CompRect {
  SInt32 top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const CompRect& o) const {
    return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
  }
};

class NodeGraph : public ParameterGraph, public LBroadcaster, public LayerRefRegistry {
 public:
  // Null services or store take the defaults. The id is the owning composition's (SetObjectID).
  NodeGraph(EvalServices* services = nullptr, FrameStore* store = nullptr);
  ~NodeGraph() override;

  // Takes ownership.
  template <class T>
  T& AddNode(std::unique_ptr<T> node) {
    T& ref = *node;
    node->SetNodeGraph(this);
    mNodes.push_back(std::move(node));
    return ref;
  }
  const std::vector<std::unique_ptr<CompNode>>& GetNodes() const { return mNodes; }

  // Layers, bottom first. Index -1 (or past the end) puts the layer on top. 'nilP' for null.
  // The references a removal of the layer let go of point at it again.
  CompLayer& AddLayer(std::unique_ptr<CompLayer> layer, SInt32 index = -1);
  // The layer taken out with its nodes (a matte it fed keeps its settings, without a source, and
  // every reference to it lets go of it); null when no layer has the id. `index` receives where
  // it was.
  std::unique_ptr<CompLayer> RemoveLayer(const ObjectID& id, SInt32* index = nullptr);
  // Moves a layer to an index (clamped), its mattes kept; -1 when no layer has the id, else the
  // index it had.
  SInt32 MoveLayer(const ObjectID& id, SInt32 index);
  // Null when no layer has the id.
  CompLayer* FindLayerByID(const ObjectID& id) const;
  SInt32 GetLayerIndex(const ObjectID& id) const;
  // The parameter with the id in any layer's nodes; null when none has it (an invalid id finds
  // nothing).
  Parameter* FindParameterByID(const ObjectID& id) const;
  SInt32 GetLayerCount() const { return SInt32(mLayers.size()); }
  CompLayer& GetLayer(SInt32 index) const;
  // The selected layers, bottom first.
  std::vector<CompLayer*> GetSelectedLayers() const;
  // The layer painting tools draw on; null for none.
  CompLayer* GetPaintLayer() const;
  // The layer becomes the paint layer, taking the role from any other (null: none is).
  void SetPaintLayer(CompLayer* layer);
  // The layer becomes the only selected one (null selects none); true when anything changed.
  bool SelectOnlyLayer(const CompLayer* layer);
  // The node whose output 2 is the composition's frame: the layers on the background.
  RenderNode& GetRenderNode() { return *mRender; }
  // The composition's frame at t (null when interrupted); `stop` is the starter's, if any.
  CompFramePtr GetFrame(const Time& t, CompRect* out = nullptr, RenderStop* stop = nullptr);

  // The owning composition's id: references bound to it register with the graph.
  void SetObjectID(const ObjectID& id) { mID = id; }
  // The composition that holds this graph (null for a graph of its own), so that an undo step
  // found through the graph reaches the composition's settings.
  void SetComposition(CompGraph* composition) { mComposition = composition; }
  CompGraph* GetComposition() const { return mComposition; }

  EvalServices& GetServices() const { return *mServices; }
  FrameStore& GetStore() const { return *mStore; }
  InterruptChecker* GetInterruptChecker() { return &mChecker; }

  const CompRect& GetCompRect() const { return mCompRect; }
  // A new rectangle: msg_CompRectChanged, then the change.
  void SetCompRect(const CompRect& r);
  // The frame rectangle at the current resolution: each edge shifted right by the exponent.
  CompRect GetScaledCompRect() const;
  // With notify a new exponent is announced (msg_CompResolutionChanged, then the change); a
  // render that sets its own and puts the old one back stores it quietly.
  void SetResolution(SInt32 exponent, bool notify = false);
  // The current time names the composition's time base too: frames are counted, and new times
  // made, in its units (FrameToTime).
  void SetCurrentTime(const Time& t) { mCurrentTime = t; }
  // Frames of `frameDuration` units at `timeScale` units a second. A new base moves the current
  // time to the start of the frame that holds it, counted in the new base, and starts the next
  // frame request afresh; -1 naming the value for a duration or scale below 1.
  void SetTimeBase(SInt64 frameDuration, SInt64 timeScale);
  // Off, no layer blurs whatever its own switch says (a render without motion blur).
  bool IsMotionBlurSwitchOn() const { return mMotionBlurSwitch; }
  void SetMotionBlurSwitch(bool on) { mMotionBlurSwitch = on; }
  // The composition-wide render switches of the timeline's strip. While an override is on, the
  // composition's value stands for every layer's own switch (quality, motion blur and frame
  // blending); while it is off, each layer's own switch counts.
  enum RenderSwitch {
    kMotionBlurOverride,
    kCompMotionBlur,
    kQualityOverride,
    kCompQuality,
    kFrameBlendOverride,
    kCompFrameBlend,
    kRenderSwitchCount
  };
  bool GetRenderSwitch(RenderSwitch which) const { return mRenderSwitches[which]; }
  // A new value: its own message (msg_CompRenderSwitchChanged + which), then the change.
  void SetRenderSwitch(RenderSwitch which, bool on);
  // A layer's switch as the render takes it: the composition's while its override is on.
  bool LayerBlurs(bool layerSwitch) const {
    return mRenderSwitches[kMotionBlurOverride] ? mRenderSwitches[kCompMotionBlur] : layerSwitch;
  }
  bool LayerHighQuality(bool layerSwitch) const {
    return mRenderSwitches[kQualityOverride] ? mRenderSwitches[kCompQuality] : layerSwitch;
  }
  bool LayerFrameBlends(bool layerSwitch) const {
    return mRenderSwitches[kFrameBlendOverride] ? mRenderSwitches[kCompFrameBlend] : layerSwitch;
  }
  // The motion-blur shutter: when it opens relative to a frame's time (0 or below) and how long
  // it stays open, in units of which `frameDuration` make a frame; the quality (0 fastest to 1
  // best) and the mode (0 normal, 1 flow) that set how many samples a blurred layer takes.
  struct MotionBlur {
    SInt64 offset = -250, duration = 500, frameDuration = 1000;
    double quality = 0.5;
    SInt32 mode = 0;
  };
  const MotionBlur& GetMotionBlur() const { return mMotionBlur; }
  void SetMotionBlur(const MotionBlur& blur) { mMotionBlur = blur; }
  // The width of the composition's pixels relative to their height; footage of another aspect is
  // widened or narrowed to it.
  double GetPixelAspect() const { return mPixelAspect; }
  // A new aspect: msg_CompPixelAspectChanged, then the change.
  void SetPixelAspect(double aspect);
  bool IsBackgroundTransparent() const { return mTransparent; }
  // Each announces the change, also when the value is the one already set.
  void SetBackgroundFlag(bool transparent);
  const RGBColor& GetBackgroundColor() const { return mBackground; }
  void SetBackgroundColor(const RGBColor& c);

  // A copy of every setting a render or a preview may change, and putting it back: the cache
  // mode, resolution, field mode, frame rectangle, pixel aspect, background, current time, the
  // motion-blur switch and shutter and the six render switches. Restoring goes through the
  // setters, so what differs is announced (the resolution with notify).
  struct RenderState {
    SInt32 cacheMode, resolution, fieldMode;
    CompRect rect;
    double pixelAspect;
    bool transparent;
    RGBColor background;
    Time currentTime;
    bool motionBlurSwitch;
    bool switches[kRenderSwitchCount];
    MotionBlur motionBlur;
  };
  RenderState SaveRenderState() const;
  void RestoreRenderState(const RenderState& state);

  // Something that shows changed: the next request starts afresh, and msg_CompChanged goes out
  // now, or once when the outermost StBatchCompChanges ends. While batched, the Alt key held down
  // (read at that moment) announces at once unless a forced batch is open.
  // Without keepPartialRedraw the next frame request reports its whole frame, whatever changed.
  void NotifyChanged(bool keepPartialRedraw = false);
  SInt32 GetBatchDepth() const { return mBatchDepth; }
  // 1 whole frames; 2 fields, the upper one (rows 0, 2, 4, ...) at the frame's time and the lower
  // one half a frame later; 3 the lower one first. Other values render whole frames.
  SInt32 GetFieldMode() const { return mFieldMode; }
  void SetFieldMode(SInt32 mode) { mFieldMode = mode; }

  // Which purge-level column nodes use (CompNode::GetPurgeLevel): 0 on screen, 2 while a render
  // writes to a file. A new mode makes the next request re-level the stored frames; -1 naming the
  // value outside 0 to 2.
  SInt32 GetCacheMode() const { return mCacheMode; }
  void SetCacheMode(SInt32 mode);
  // The node with the id among the render node and every layer's chain; null for none.
  CompNode* FindNode(const ObjectID& id) const;

  // True once the key was seen down in this request.
  bool IsInterrupted();
  void ClearInterrupt() { mInterrupted = false; }
  void MarkDirty() { mDirty = true; }
  void BeginFrame(const Time& t);
  void PushEval(CompNode* node) { mEvalStack.push_back(node); }
  // 'asrt' when the node is not the innermost evaluation.
  void PopEval(CompNode* node);
  size_t GetEvalDepth() const { return mEvalStack.size(); }

  // Nodes report each frame they store, so an interrupt can take them back.
  void NoteStored(const CacheIDPtr& id) { mStoredInRequest.push_back(id); }

  // The frame of node's output `outputID` at evalTime, or null: re-entered during an evaluation,
  // or interrupted (the frames stored in the interrupted request are forgotten and the player
  // stops). `out` receives, in full-resolution coordinates, what the caller must draw anew: only
  // the changed area when nothing else changed since the last frame and no change announced since
  // asked for the whole, else the frame's rectangle. 'nilP' for a
  // null node or a missing output; any other failure empties the stack, stops the player and
  // passes on.
  // `stop`, the starter's, is asked and told with the services.
  CompFramePtr GetCompFrame(CompNode* node, SInt32 outputID, const Time& purgeTime,
                            const Time& evalTime, CompRect* out, RenderStop* stop = nullptr);

  // A frame of the scaled frame rectangle filled with what shows where nothing rendered: for the
  // screen a checkerboard when the background is transparent, for output the background colour
  // (transparent black when transparent).
  CompFramePtr MakeBackground(bool forScreen) const;
  // The same over an area of a frame of the scaled frame rectangle (the checkerboard keeps to the
  // frame's own squares).
  void FillBackground(CompFrame& frame, const Rect& area, bool forScreen) const;
  // The background's rows over frame columns [left, right): one pattern, or two (the
  // checkerboard's, for rows whose eighth is even, then odd). Gives how many.
  int BackgroundRows(SInt32 left, SInt32 right, std::vector<UInt8> rows[2], bool forScreen) const;

  // The layer references bound to this composition: every live reference object (a copy is the
  // same reference under the same id and registers too). They register themselves when bound
  // (LayerRef::SetLayer with the graph, a read in its context, a copy) and leave when they go;
  // the graph lets go of the rest when it goes. Adding one twice keeps one entry.
  ObjectID GetRegistryID() const override { return mID; }
  void AddLayerRef(LayerRef& ref) override;
  void RemoveLayerRef(LayerRef& ref) override;
  // The first registered reference with the id; null for none.
  LayerRef* FindLayerRefByID(const ObjectID& id) const;
  // Appends (without emptying) every registered reference to the layer, in registration order.
  void GetLayerRefsTo(const ObjectID& layer, std::vector<LayerRef*>& out) const;
  size_t GetLayerRefCount() const { return mLayerRefs.size(); }
  // Every registered reference to the layer lets go of it (msg_LayerRefsReleased when any did)
  // and is remembered, so that RestoreLayerRefs points it at the layer again while it lives.
  void ReleaseLayerRefs(const ObjectID& layer);
  // The references released from the layer point at it again (msg_LayerRefsRestored when any
  // did); the count of them.
  SInt32 RestoreLayerRefs(const ObjectID& layer);

  // ParameterGraph
  ObjectID GetGraphID() const override { return mID; }
  Time GetCurrentTime() const override { return mCurrentTime; }
  SInt32 TimeToFrame(const Time& t) const override;
  Time FrameToTime(SInt32 frame) const override;
  void GetFrameSize(SInt32* width, SInt32* height) const override;
  SInt32 GetResolutionExponent() const override { return mResolution; }
  ParameterFinder* GetParameterFinder() const override { return mParameterFinder; }
  // Lends the registry of the references read into the graph: the graph's own, or its
  // original's (SetCopyOf). The readers that copy values into its parameters are made with it;
  // a read of its layers (LayerList) lends it within the reader's own.
  const StreamContext* GetReadContext() const override { return &mReadContext; }
  // A scratch graph the layers of `original` are read into to be copied back (duplicated,
  // pasted): the references read join the original's registry, where the copies go; null: the
  // graph's own again.
  void SetCopyOf(NodeGraph* original);
  ObjectIDSource* GetIDSource() const override { return mIDSource; }
  // The project's (not owned), handed with its finders, a test's own; the layers already in the
  // graph take ids where they have none. Null: none, and new objects stay without ids.
  void SetIDSource(ObjectIDSource* ids);
  // A fresh id from the source for an object the graph is about to take; 'nilP' without one.
  ObjectID NewObjectID() const;
  // The project hands its compositions its finder (not owned), a test its own.
  void SetParameterFinder(ParameterFinder* finder) { mParameterFinder = finder; }
  // Where the actions made on the graph find it again by its id (CompGraphAction): the project's
  // finder, handed with the parameter finder (not owned), a test's own; null: none.
  NodeGraphFinder* GetGraphFinder() const { return mGraphFinder; }
  void SetGraphFinder(NodeGraphFinder* finder) { mGraphFinder = finder; }
  // What makes the effects read, pasted and duplicated into the graph by kind: the project's
  // (not owned), handed with its finders; a scratch copy takes its original's. Null: none.
  EffectNodeMaker* GetEffectMaker() const { return mEffectMaker; }
  void SetEffectMaker(EffectNodeMaker* maker) { mEffectMaker = maker; }

 private:
  friend class StBatchCompChanges;
  ObjectID mID{0, 0};
  StreamContext mReadContext;
  CompGraph* mComposition = nullptr;
  ParameterFinder* mParameterFinder = nullptr;
  NodeGraphFinder* mGraphFinder = nullptr;
  EffectNodeMaker* mEffectMaker = nullptr;
  ObjectIDSource* mIDSource = nullptr;
  SInt32 mBatchDepth = 0, mForcedBatchDepth = 0, mPendingChanges = 0;
  std::unique_ptr<EvalServices> mOwnServices;
  std::unique_ptr<FrameStore> mOwnStore;
  EvalServices* mServices;
  FrameStore* mStore;
  InterruptChecker mChecker{this};
  void RelinkSpine();

  std::vector<std::unique_ptr<CompNode>> mNodes;
  std::vector<LayerRef*> mLayerRefs;                      // not owned
  std::vector<std::pair<LayerRef*, ObjectID>> mReleased;  // registered ones, with their layer
  std::vector<std::unique_ptr<CompLayer>> mLayers;
  std::unique_ptr<RenderNode> mRender;
  std::deque<CompNode*> mEvalStack;
  std::vector<CacheIDPtr> mStoredInRequest;
  CompRect mCompRect{0, 0, 480, 640};
  SInt32 mResolution = 0;
  SInt32 mCacheMode = 0;
  Time mCurrentTime{0, 1000, 30000};
  Time mLastTime;
  bool mHasLastTime = false;
  bool mInterrupted = false;
  bool mInRequest = false;             // within a top-level GetCompFrame
  UInt32 mRequestStart = 0;            // its start, in the services' ticks
  RenderStop* mRequestStop = nullptr;  // its starter's
  bool mDirty = false;
  bool mPartialRedraw = false;
  bool mTransparent = false;
  bool mMotionBlurSwitch = true;
  bool mRenderSwitches[kRenderSwitchCount] = {false, false, false, true, false, false};
  SInt32 mFieldMode = 1;
  MotionBlur mMotionBlur;
  double mPixelAspect = 1.0;
  RGBColor mBackground{0, 0, 0};
};

// Holds the graph's change announcements back for its scope: the last one to end on a graph
// sends one msg_CompChanged when anything changed inside. With force even the Alt key does not
// let a change through. A null graph does nothing.
class StBatchCompChanges {
 public:
  explicit StBatchCompChanges(NodeGraph* graph, bool force = false);
  ~StBatchCompChanges();
  StBatchCompChanges(const StBatchCompChanges&) = delete;
  StBatchCompChanges& operator=(const StBatchCompChanges&) = delete;

 private:
  NodeGraph* mGraph;
  bool mForce;
};

// Puts the graph's render state of its construction back at its end: a render changes what it
// needs and leaves the composition as it found it.
class StCompRenderState {
 public:
  explicit StCompRenderState(NodeGraph& graph) : mGraph(graph), mSaved(graph.SaveRenderState()) {}
  ~StCompRenderState() { mGraph.RestoreRenderState(mSaved); }
  StCompRenderState(const StCompRenderState&) = delete;
  StCompRenderState& operator=(const StCompRenderState&) = delete;

 private:
  NodeGraph& mGraph;
  NodeGraph::RenderState mSaved;
};
