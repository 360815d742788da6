/*
 * Keeps a composition's layers bottom first, chains their combine nodes into one render path and
 * evaluates it a frame at a time. Changes to the layer list relink the chain; setters such as
 * SetCompRect go through NotifyChanged, which marks the graph dirty so that BeginFrame has the
 * store purge before the next evaluation. GetCompFrame runs one request at a time and leaves the
 * evaluation stack empty however the request ends. References to layers register here, so that
 * removing a layer clears them and adding it back fills them again.
 */
#include "comp/NodeGraph.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "anim/FrameTime.h"
#include "platform/classlib/LException.h"

// Services or a store passed in stay the caller's and must outlive the graph, which keeps plain
// pointers to them; for a null one the graph makes and owns its own.
NodeGraph::NodeGraph(EvalServices* services, FrameStore* store) {
  mReadContext.Lend<LayerRefRegistry>(this);
  if (!services) mOwnServices = std::make_unique<EvalServices>();
  if (!store) mOwnStore = std::make_unique<MemoryFrameStore>();
  mServices = services ? services : mOwnServices.get();
  mStore = store ? store : mOwnStore.get();
  mRender = std::make_unique<RenderNode>();
  mRender->SetNodeGraph(this);
}

NodeGraph::~NodeGraph() {
  // References that outlive the graph (in layers an undo step holds) must not call back.
  for (LayerRef* ref : mLayerRefs) ref->SetRegistry(nullptr);
  mLayerRefs.clear();
  mReleased.clear();
}

// References read through a copy's context are lent the original as their registry, so it is the
// original that tracks them. Null makes the graph its own registry again.
void NodeGraph::SetCopyOf(NodeGraph* original) {
  mReadContext.Lend<LayerRefRegistry>(original != nullptr ? original : this);
}

// A reference belongs to one registry at a time. The old registry lets go first, because
// RemoveLayerRef sets the reference's registry to null and would undo the SetRegistry below. The
// early return keeps a reference from being listed twice, which lets RemoveLayerRef erase a single
// entry.
void NodeGraph::AddLayerRef(LayerRef& ref) {
  if (ref.GetRegistry() == this) return;
  if (ref.GetRegistry()) ref.GetRegistry()->RemoveLayerRef(ref);
  ref.SetRegistry(this);
  mLayerRefs.push_back(&ref);
}

void NodeGraph::RemoveLayerRef(LayerRef& ref) {
  auto found = std::find(mLayerRefs.begin(), mLayerRefs.end(), &ref);
  if (found == mLayerRefs.end()) return;
  mLayerRefs.erase(found);
  // The release records hold plain pointers too; one left behind would have RestoreLayerRefs write
  // to a reference that may be gone.
  mReleased.erase(std::remove_if(mReleased.begin(), mReleased.end(),
                                 [&](const auto& entry) { return entry.first == &ref; }),
                  mReleased.end());
  ref.SetRegistry(nullptr);
}

LayerRef* NodeGraph::FindLayerRefByID(const ObjectID& id) const {
  for (LayerRef* ref : mLayerRefs)
    if (ref->GetObjectID() == id) return ref;
  return nullptr;
}

// A reference counts only when it names this composition as well as the layer, so one that points
// into another composition is passed over.
void NodeGraph::GetLayerRefsTo(const ObjectID& layer, std::vector<LayerRef*>& out) const {
  if (!layer.IsValid()) return;
  for (LayerRef* ref : mLayerRefs)
    if (!ref->IsNull() && ref->GetLayerID() == layer && ref->GetCompositionID() == mID)
      out.push_back(ref);
}

// The references are collected before any is cleared, as a cleared one is null and no longer
// matches. The layer's id is kept beside each so that RestoreLayerRefs can fill it again when the
// layer returns.
void NodeGraph::ReleaseLayerRefs(const ObjectID& layer) {
  std::vector<LayerRef*> refs;
  GetLayerRefsTo(layer, refs);
  for (LayerRef* ref : refs) {
    ref->Clear();
    mReleased.emplace_back(ref, layer);
  }
  if (!refs.empty()) BroadcastMessage(msg_LayerRefsReleased, FindLayerByID(layer));
}

SInt32 NodeGraph::RestoreLayerRefs(const ObjectID& layer) {
  SInt32 count = 0;
  for (auto it = mReleased.begin(); it != mReleased.end();) {
    if (it->second != layer) {
      ++it;
      continue;
    }
    // A reference given another layer since keeps it.
    if (it->first->IsNull()) {
      it->first->SetLayer(mID, layer);
      ++count;
    }
    // The record goes whether or not the reference was filled, so one release is restored at most
    // once.
    it = mReleased.erase(it);
  }
  if (count > 0) BroadcastMessage(msg_LayerRefsRestored, FindLayerByID(layer));
  return count;
}

void NodeGraph::SetIDSource(ObjectIDSource* ids) {
  mIDSource = ids;
  if (ids == nullptr) return;
  // Layers added before there was a source may still lack ids, and get them now.
  for (auto& layer : mLayers) layer->IssueMissingIDs(*ids);
}

ObjectID NodeGraph::NewObjectID() const {
  if (mIDSource == nullptr)
    ThrowLException(kNilPointerError, "composition: no id source for a new object");
  ObjectID id;
  mIDSource->NewObjectID(&id);
  return id;
}

// Index 0 is the bottom; a negative index or one past the end puts the layer on top. References
// are restored only after the insertion, since the message RestoreLayerRefs sends looks the layer
// up in the list.
CompLayer& NodeGraph::AddLayer(std::unique_ptr<CompLayer> layer, SInt32 index) {
  if (!layer) ThrowLException(kNilPointerError, "composition: no layer to add");
  if (index < 0 || index > GetLayerCount()) index = GetLayerCount();
  CompLayer& ref = *layer;
  layer->AttachTo(this);
  mLayers.insert(mLayers.begin() + index, std::move(layer));
  RelinkSpine();
  RestoreLayerRefs(ref.GetObjectID());
  return ref;
}

std::unique_ptr<CompLayer> NodeGraph::RemoveLayer(const ObjectID& id, SInt32* index) {
  SInt32 at = GetLayerIndex(id);
  if (at < 0) return nullptr;
  // Told while the layer is still in the list, so listeners can name it.
  ReleaseLayerRefs(id);
  std::unique_ptr<CompLayer> layer = std::move(mLayers[size_t(at)]);
  mLayers.erase(mLayers.begin() + at);
  // The removed layer is already out of the list, so only the remaining layers drop it as their
  // matte source. The caller gets ownership, and an undo step can hand the same object back to
  // AddLayer.
  for (auto& other : mLayers) other->ForgetMatteSource(layer.get());
  RelinkSpine();
  if (index) *index = at;
  return layer;
}

// The index counts positions after the layer has been taken out: with A, B, C, D, moving A to 2
// gives B, C, A, D. The return value is the old position, or -1 for an unknown id. References stay
// filled, as the layer does not leave the composition.
SInt32 NodeGraph::MoveLayer(const ObjectID& id, SInt32 index) {
  SInt32 at = GetLayerIndex(id);
  if (at < 0) return -1;
  std::unique_ptr<CompLayer> layer = std::move(mLayers[size_t(at)]);
  mLayers.erase(mLayers.begin() + at);
  if (index < 0 || index > GetLayerCount()) index = GetLayerCount();
  mLayers.insert(mLayers.begin() + index, std::move(layer));
  RelinkSpine();
  return at;
}

CompLayer* NodeGraph::FindLayerByID(const ObjectID& id) const {
  SInt32 at = GetLayerIndex(id);
  return at < 0 ? nullptr : mLayers[size_t(at)].get();
}

Parameter* NodeGraph::FindParameterByID(const ObjectID& id) const {
  // An invalid id finds nothing, even if some parameter has not been given an id yet.
  if (!id.IsValid()) return nullptr;
  for (const auto& layer : mLayers)
    if (Parameter* parameter = layer->FindParameterByID(id)) return parameter;
  return nullptr;
}

SInt32 NodeGraph::GetLayerIndex(const ObjectID& id) const {
  for (size_t i = 0; i < mLayers.size(); ++i)
    if (mLayers[i]->GetObjectID() == id) return SInt32(i);
  return -1;
}

CompLayer& NodeGraph::GetLayer(SInt32 index) const {
  if (index < 0 || index >= GetLayerCount())
    ThrowLException(kNilPointerError, "composition: layer {}, {} layers", index, GetLayerCount());
  return *mLayers[size_t(index)];
}

std::vector<CompLayer*> NodeGraph::GetSelectedLayers() const {
  std::vector<CompLayer*> selected;
  for (const auto& layer : mLayers)
    if (layer->IsSelected()) selected.push_back(layer.get());
  return selected;
}

CompLayer* NodeGraph::GetPaintLayer() const {
  for (const auto& layer : mLayers)
    if (layer->IsPaintLayer()) return layer.get();
  return nullptr;
}

// One pass sets the flag on the given layer and clears it on the others, so at most one layer has
// it; null leaves no paint layer.
void NodeGraph::SetPaintLayer(CompLayer* paint) {
  for (const auto& layer : mLayers) layer->SetPaintLayerFlag(layer.get() == paint);
}

// Null deselects all layers. The result tells whether any selection changed, so a caller can skip
// needless updates.
bool NodeGraph::SelectOnlyLayer(const CompLayer* only) {
  bool changed = false;
  for (const auto& layer : mLayers) {
    const bool want = layer.get() == only;
    if (layer->IsSelected() != want) {
      layer->SetSelected(want);
      changed = true;
    }
  }
  return changed;
}

// Rebuilds the whole chain: for A, B, C from the bottom, A's input 1 is empty, B's takes A's
// output, C's takes B's, and the render node takes C's. Without layers the render node's input is
// left unconnected. Any change to the order of mLayers has to be followed by this call.
void NodeGraph::RelinkSpine() {
  OutputPlug* below = nullptr;
  for (auto& layer : mLayers) {
    layer->GetCombineNode().Connect(1, below);
    below = &layer->GetCombineNode().GetOutput(0);
  }
  mRender->Connect(0, below);
  MarkDirty();
}

CompFramePtr NodeGraph::GetFrame(const Time& t, CompRect* out, RenderStop* stop) {
  CompRect unused;
  return GetCompFrame(mRender.get(), 2, t, t, out ? out : &unused, stop);
}

void NodeGraph::SetCompRect(const CompRect& r) {
  if (r == mCompRect) return;
  mCompRect = r;
  // The specific message goes out at once even inside a batch; only msg_CompChanged is held back.
  BroadcastMessage(msg_CompRectChanged);
  NotifyChanged();
}

void NodeGraph::SetResolution(SInt32 exponent, bool notify) {
  if (exponent == mResolution) return;
  mResolution = exponent;
  // Without notify only the field changes: nothing is broadcast and the graph is not marked dirty
  // here.
  if (!notify) return;
  BroadcastMessage(msg_CompResolutionChanged, &mResolution);
  NotifyChanged();
}

void NodeGraph::SetTimeBase(SInt64 frameDuration, SInt64 timeScale) {
  if (frameDuration < 1 || timeScale < 1)
    ThrowLException(kGenericError, "composition: time base {} / {}, both at least 1 allowed",
                    frameDuration, timeScale);
  if (mCurrentTime.GetFrameDuration() == frameDuration && mCurrentTime.GetTimeScale() == timeScale)
    return;
  Time now = mCurrentTime;
  if (now.IsUnset()) now = Time(0, frameDuration, timeScale);
  now.ConvertTo(Time(0, frameDuration, timeScale));
  // Passing through the frame number puts the current time on a whole frame of the new base.
  // mCurrentTime also carries the base that the graph's TimeToFrame and FrameToTime count in.
  mCurrentTime = ::FrameToTime(::TimeToFrame(now, now), now);
  NotifyChanged();
}

void NodeGraph::SetRenderSwitch(RenderSwitch which, bool on) {
  if (mRenderSwitches[which] == on) return;
  mRenderSwitches[which] = on;
  // The message is found by adding the switch's number, so the messages must follow one another in
  // the order of RenderSwitch.
  BroadcastMessage(msg_CompRenderSwitchChanged + MessageT(which));
  NotifyChanged();
}

void NodeGraph::SetPixelAspect(double aspect) {
  if (aspect == mPixelAspect) return;
  mPixelAspect = aspect;
  BroadcastMessage(msg_CompPixelAspectChanged);
  NotifyChanged();
}

void NodeGraph::SetBackgroundFlag(bool transparent) {
  mTransparent = transparent;
  NotifyChanged();
}

void NodeGraph::SetBackgroundColor(const RGBColor& c) {
  mBackground = c;
  NotifyChanged();
}

NodeGraph::RenderState NodeGraph::SaveRenderState() const {
  // The values are listed in the order of RenderState's fields; the empty braces hold the place of
  // the switches, which the loop fills.
  RenderState state{mCacheMode,        mResolution,  mFieldMode,  mCompRect,
                    mPixelAspect,      mTransparent, mBackground, mCurrentTime,
                    mMotionBlurSwitch, {},           mMotionBlur};
  for (int i = 0; i < kRenderSwitchCount; ++i) state.switches[i] = mRenderSwitches[i];
  return state;
}

void NodeGraph::RestoreRenderState(const RenderState& state) {
  // One announcement for the whole state.
  StBatchCompChanges batch(this);
  SetCacheMode(state.cacheMode);
  SetResolution(state.resolution, true);
  // Fields set directly are compared here, as the setters with their own check do, so restoring an
  // equal state announces nothing.
  if (state.fieldMode != mFieldMode) {
    mFieldMode = state.fieldMode;
    NotifyChanged();
  }
  SetCompRect(state.rect);
  SetPixelAspect(state.pixelAspect);
  if (state.transparent != mTransparent) SetBackgroundFlag(state.transparent);
  const RGBColor& c = state.background;
  if (c.red != mBackground.red || c.green != mBackground.green || c.blue != mBackground.blue)
    SetBackgroundColor(c);
  mCurrentTime = state.currentTime;
  if (state.motionBlurSwitch != mMotionBlurSwitch) {
    mMotionBlurSwitch = state.motionBlurSwitch;
    NotifyChanged();
  }
  for (int i = 0; i < kRenderSwitchCount; ++i) SetRenderSwitch(RenderSwitch(i), state.switches[i]);
  mMotionBlur = state.motionBlur;
}

void NodeGraph::NotifyChanged(bool keepPartialRedraw) {
  MarkDirty();
  if (!keepPartialRedraw) mPartialRedraw = false;
  // Inside a batch a change is only counted, unless Alt is down, which lets it through at once; a
  // forced batch ignores the key. Announcing clears the count, so the batch's end does not repeat
  // changes already told.
  if (mBatchDepth > 0 && (mForcedBatchDepth > 0 || !mServices->IsAltDown())) {
    ++mPendingChanges;
    return;
  }
  mPendingChanges = 0;
  BroadcastMessage(msg_CompChanged);
}

StBatchCompChanges::StBatchCompChanges(NodeGraph* graph, bool force)
    : mGraph(graph), mForce(force) {
  if (!mGraph) return;
  ++mGraph->mBatchDepth;
  if (mForce) ++mGraph->mForcedBatchDepth;
}

StBatchCompChanges::~StBatchCompChanges() {
  if (!mGraph) return;
  --mGraph->mBatchDepth;
  if (mForce) --mGraph->mForcedBatchDepth;
  // Only the outermost batch announces, and only once: three changes in two nested batches give
  // one msg_CompChanged.
  if (mGraph->mBatchDepth == 0 && mGraph->mPendingChanges > 0) {
    mGraph->mPendingChanges = 0;
    mGraph->BroadcastMessage(msg_CompChanged);
  }
}

// Each step of the resolution halves the edges, rounding down: an edge at 1081 with exponent 2
// becomes 270.
CompRect NodeGraph::GetScaledCompRect() const {
  CompRect r = mCompRect;
  r.top >>= mResolution;
  r.left >>= mResolution;
  r.bottom >>= mResolution;
  r.right >>= mResolution;
  return r;
}

void NodeGraph::SetCacheMode(SInt32 mode) {
  if (mode < 0 || mode > 2)
    ThrowLException(kGenericError, "composition: cache mode {}, 0 to 2 allowed", mode);
  if (mode == mCacheMode) return;
  mCacheMode = mode;
  MarkDirty();
}

// Looks at the render node, then the graph's free nodes, then the nodes inside the layers.
CompNode* NodeGraph::FindNode(const ObjectID& id) const {
  if (!id.IsValid()) return nullptr;
  if (mRender->GetObjectID() == id) return mRender.get();
  for (const auto& node : mNodes)
    if (node->GetObjectID() == id) return node.get();
  for (const auto& layer : mLayers)
    if (CompNode* node = layer->FindNodeByID(id)) return node;
  return nullptr;
}

bool NodeGraph::IsInterrupted() {
  // An interruption sticks once seen, so the nodes of one evaluation all get the same answer. The
  // request's own stop is asked only when the services do not already ask for one.
  if (mInterrupted) return true;
  if (mServices->IsEscapeDown()) mInterrupted = true;
  if (!mInterrupted && mInRequest) {
    const UInt32 ran = mServices->GetTicks() - mRequestStart;
    mInterrupted = mServices->IsStopAsked(ran) || (mRequestStop && mRequestStop->IsStopAsked(ran));
  }
  return mInterrupted;
}

void NodeGraph::BeginFrame(const Time& t) {
  ClearInterrupt();
  bool timeChanged = !mHasLastTime || t != mLastTime;
  // The store purges only when something changed or another time is asked for; repeating a request
  // on an unchanged graph keeps what is stored. An owner that FindNode no longer finds gets level
  // 1.
  if (mDirty || timeChanged) {
    mStore->PrepareForFrame(timeChanged, [this](const ObjectID& owner, bool changed) {
      const CompNode* node = FindNode(owner);
      return node ? node->GetPurgeLevel(changed) : 1;
    });
    mLastTime = t;
    mHasLastTime = true;
    mDirty = false;
  }
}

// Evaluations must end in the reverse order of their beginning; any other node on top means a push
// and a pop do not match.
void NodeGraph::PopEval(CompNode* node) {
  if (mEvalStack.empty() || mEvalStack.back() != node)
    ThrowLException(kAssertFailedError, "composition: node {} ended an evaluation it did not begin",
                    node ? node->GetObjectID().serial : 0);
  mEvalStack.pop_back();
}

CompFramePtr NodeGraph::GetCompFrame(CompNode* node, SInt32 outputID, const Time& purgeTime,
                                     const Time& evalTime, CompRect* out, RenderStop* stop) {
  // A request made from within a running evaluation gets null and leaves out and the running
  // request's state untouched.
  if (!mEvalStack.empty()) return nullptr;
  mStoredInRequest.clear();
  // A window the program showed for a long request goes with it, however it ends.
  struct Request {
    NodeGraph& graph;
    Request(NodeGraph& g, RenderStop* stop) : graph(g) {
      graph.mInRequest = true;
      graph.mRequestStart = graph.mServices->GetTicks();
      graph.mRequestStop = stop;
    }
    ~Request() {
      RenderStop* stop = graph.mRequestStop;
      graph.mInRequest = false;
      graph.mRequestStop = nullptr;
      graph.mServices->RequestEnded();
      if (stop) stop->RequestEnded();
    }
    void Stopped() {
      graph.mServices->StopPlayer();
      if (graph.mRequestStop) graph.mRequestStop->Stopped();
    }
  } request(*this, stop);
  try {
    if (!node) ThrowLException(kNilPointerError, "composition: frame asked of no node");
    OutputPlug* output = node->FindOutputById(outputID);
    if (!output) ThrowLException(kNilPointerError, "composition: node has no output {}", outputID);
    BeginFrame(purgeTime);
    EvalContext context;
    // Every record on the way gathers what changed upstream, so a change anywhere re-renders
    // what it reaches.
    const FrameInfo info = output->GetFrameInfo(evalTime);
    CompFramePtr frame = output->GetFrame(evalTime, context);
    CompRect r;
    // The changed area is used only once a frame has been delivered and no full redraw was asked
    // for since. It is clipped to the frame, so columns -10 to 50 in a frame from 0 to 40 give 0
    // to 40; no overlap gives an empty rectangle.
    if (frame && info.changed && info.areaKnown && mPartialRedraw) {
      const ChangedArea& a = info.area;
      r = {std::max<SInt32>(a.top, frame->mBounds.top),
           std::max<SInt32>(a.left, frame->mBounds.left),
           std::min<SInt32>(a.bottom, frame->mBounds.bottom),
           std::min<SInt32>(a.right, frame->mBounds.right)};
      if (r.right < r.left || r.bottom < r.top) r = {0, 0, 0, 0};
    } else if (frame) {
      r = {frame->mBounds.top, frame->mBounds.left, frame->mBounds.bottom, frame->mBounds.right};
    } else {
      r = GetScaledCompRect();
    }
    if (out) {
      // The caller gets composition coordinates, so the edges are scaled back up: 270 at exponent
      // 2 becomes 1080.
      out->top = r.top << mResolution;
      out->left = r.left << mResolution;
      out->bottom = r.bottom << mResolution;
      out->right = r.right << mResolution;
    }
    // Thrown inside the try, so the handler below still empties the stack.
    if (!mEvalStack.empty())
      ThrowLException(kGenericError, "composition: {} evaluations still open after the frame",
                      SInt32(mEvalStack.size()));
    if (frame) mPartialRedraw = true;
    mStoredInRequest.clear();
    return frame;
  } catch (const EvalInterrupted&) {
    // Whatever was stored in this request may be a partly composited frame: none of it may be
    // found again as a good one.
    for (const CacheIDPtr& id : mStoredInRequest) mStore->Forget(id);
    mStoredInRequest.clear();
    // Entries left on the stack would make every later request return null at the top of this
    // method.
    mEvalStack.clear();
    request.Stopped();
    return nullptr;
  } catch (...) {
    mStoredInRequest.clear();
    mEvalStack.clear();
    request.Stopped();
    throw;
  }
}

CompFramePtr NodeGraph::MakeBackground(bool forScreen) const {
  CompRect r = GetScaledCompRect();
  Rect bounds{SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)};
  // A new frame is transparent black already, the output of a transparent background.
  if ((mTransparent && !forScreen) || bounds.right <= bounds.left || bounds.bottom <= bounds.top)
    return std::make_shared<CompFrame>(bounds);
  // An unfilled frame holds no defined pixels, so the loop has to write each row over its full
  // width.
  auto frame = std::make_shared<CompFrame>(bounds, CompFrame::Unfilled());
  std::vector<UInt8> rows[2];
  const int patterns = BackgroundRows(0, frame->Width(), rows, forScreen);
  frame->ForRowBands([&](SInt32 first, SInt32 last) {
    for (SInt32 y = first; y < last; ++y) {
      const std::vector<UInt8>& row = rows[patterns == 2 ? (y >> 3) & 1 : 0];
      std::copy(row.begin(), row.end(), frame->Pixel(0, y));
    }
  });
  return frame;
}

// Makes the rows the background repeats, as blue, green, red, alpha bytes with the high byte of
// each 16-bit colour. Only the checkerboard needs two: in row 0 columns 0 to 7 are 0xCC and 8 to
// 15 are 0x99, and row 1 swaps them. Otherwise the result is 1 and rows[1] stays untouched.
int NodeGraph::BackgroundRows(SInt32 left, SInt32 right, std::vector<UInt8> rows[2],
                              bool forScreen) const {
  const UInt8 pixel[4] = {UInt8(mBackground.blue >> 8), UInt8(mBackground.green >> 8),
                          UInt8(mBackground.red >> 8), 255};
  const int patterns = mTransparent && forScreen ? 2 : 1;
  for (int k = 0; k < patterns; ++k) {
    rows[k].assign(size_t(right - left) * 4, UInt8(0));
    for (SInt32 x = left; x < right; ++x) {
      UInt8* p = &rows[k][size_t(x - left) * 4];
      if (!mTransparent) {
        for (int c = 0; c < 4; ++c) p[c] = pixel[c];
      } else if (forScreen) {
        // 8-pixel squares, light and dark grey, as a transparent frame is shown.
        UInt8 grey = ((x >> 3) + k) & 1 ? 0x99 : 0xCC;
        p[0] = p[1] = p[2] = grey;
        p[3] = 255;
      }
      // Output of a transparent background stays transparent black.
    }
  }
  return patterns;
}

void NodeGraph::FillBackground(CompFrame& frame, const Rect& area, bool forScreen) const {
  // The area is clipped to the frame and made relative to its corner. Since columns and rows count
  // from the frame's corner, as in MakeBackground, the squares of a partial fill line up with
  // those of a full one.
  const SInt32 top = std::max<SInt32>(area.top, frame.mBounds.top) - frame.mBounds.top;
  const SInt32 left = std::max<SInt32>(area.left, frame.mBounds.left) - frame.mBounds.left;
  const SInt32 bottom = std::min<SInt32>(area.bottom, frame.mBounds.bottom) - frame.mBounds.top;
  const SInt32 right = std::min<SInt32>(area.right, frame.mBounds.right) - frame.mBounds.left;
  if (right <= left || bottom <= top) return;
  const size_t bytes = size_t(right - left) * 4;
  // Each row is one of at most two patterns, made once and copied.
  std::vector<UInt8> rows[2];
  const int patterns = BackgroundRows(left, right, rows, forScreen);
  for (SInt32 y = top; y < bottom; ++y) {
    const std::vector<UInt8>& row = rows[patterns == 2 ? (y >> 3) & 1 : 0];
    std::memcpy(frame.Pixel(left, y), row.data(), bytes);
  }
}

SInt32 NodeGraph::TimeToFrame(const Time& t) const { return ::TimeToFrame(t, mCurrentTime); }

Time NodeGraph::FrameToTime(SInt32 frame) const { return ::FrameToTime(frame, mCurrentTime); }

// Gives the size at full resolution, and 0 for a side whose edges are reversed.
void NodeGraph::GetFrameSize(SInt32* width, SInt32* height) const {
  *width = mCompRect.right < mCompRect.left ? 0 : mCompRect.right - mCompRect.left;
  *height = mCompRect.bottom < mCompRect.top ? 0 : mCompRect.bottom - mCompRect.top;
}
