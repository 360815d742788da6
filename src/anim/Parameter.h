// The base of every adjustable property of a composition node: an id that survives saving and
// undo, the shared UI attributes, the owner node, and the bookkeeping of undoable state changes.
// The keyframed parameter (anim/KeyframedParameter.h) is the one concrete kind.
//
// The node and its composition live in layers above this one, so a parameter sees them through
// two small interfaces that they implement: ParameterOwner (the node) and ParameterGraph (its
// composition). Undo records find a parameter again by ids through the ParameterFinder of the
// composition the parameter was in when the record was made (the project's, which it hands its
// compositions).
//
// Stream form ('parm', version 1): the id (two 32-bit words), then the UI attributes as a nested
// object. The owner is not streamed: the node sets it again.
#pragma once

#include <memory>

#include "anim/ParameterUIAttributes.h"
#include "anim/ParameterValue.h"
#include "anim/Range.h"
#include "anim/Time.h"
#include "base/streams/ObjectID.h"
#include "base/streams/StreamableObject.h"
#include "platform/classlib/LBroadcaster.h"

class KeyframedParameter;
class ParameterSubState;
class ParameterState;

enum : MessageT {
  // A change as a whole, no data; the owner node tells its composition the graph changed.
  msg_ParameterChanged = 30100,
};

// What a parameter asks of the composition its node belongs to.
class ParameterFinder;
class StreamContext;

class ParameterGraph {
 public:
  virtual ~ParameterGraph();
  // What finds the graph's parameters again by their ids for undo; null while the composition is
  // in no project.
  virtual ParameterFinder* GetParameterFinder() const = 0;
  virtual ObjectID GetGraphID() const = 0;
  // Where the graph's new objects take their ids; null while the composition is in no project.
  virtual ObjectIDSource* GetIDSource() const = 0;
  virtual Time GetCurrentTime() const = 0;
  // 1-based; the open ends of time map to the extreme frame numbers (anim/FrameTime.h).
  virtual SInt32 TimeToFrame(const Time& t) const = 0;
  virtual Time FrameToTime(SInt32 frame) const = 0;
  // The frame rectangle's width and height (0 when right < left or bottom < top).
  virtual void GetFrameSize(SInt32* width, SInt32* height) const = 0;
  // 0 full, 1 half, 2 quarter, 3 eighth.
  virtual SInt32 GetResolutionExponent() const = 0;
  // What the readers that copy values into the graph's parameters (undo, paste) are made with:
  // the graph lends its layer references' registry there. Null: nothing lent.
  virtual const StreamContext* GetReadContext() const { return nullptr; }
};

// The node a parameter belongs to.
class ParameterOwner {
 public:
  virtual ~ParameterOwner();
  virtual ObjectID GetNodeID() const = 0;
  // False when the node is in no layer.
  virtual bool GetLayerID(ObjectID* id) const = 0;
  virtual bool GetLayerFrameSize(SInt32* width, SInt32* height) const = 0;
  // Null when the node belongs to no composition.
  virtual ParameterGraph* GetGraph() const = 0;
};

// Where a parameter lives, by ids alone: what undo keeps instead of pointers.
struct ParameterLocation {
  ObjectID parameter;
  ObjectID node;
  ObjectID layer;
  ObjectID composition;
};

// The project's: finds parameters again for undo and batches composition changes.
class ParameterFinder {
 public:
  virtual ~ParameterFinder();
  // Null when any step (composition, layer, node, parameter) finds nothing.
  virtual class Parameter* FindParameter(const ParameterLocation& where) = 0;
  // Around a multi-parameter undo step, so the composition announces one change.
  virtual void BeginBatchChanges() {}
  virtual void EndBatchChanges() {}
};

class Parameter : public LBroadcaster, public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'parm' };
  enum : UInt32 { kVersion = 1 };

  // No id (the composition it joins issues one); no attributes, owner or pending state; counter
  // 0; gate 1.
  Parameter();
  // Shares the attributes; copies owner, counter, defaulted flag and gate; no id of its own yet
  // and no pending state.
  Parameter(const Parameter& other);
  // The invalid id; reads version and data when `read` is set.
  Parameter(LStream& stream, StreamReader& reader, bool read);
  Parameter& operator=(const Parameter&) = delete;
  ~Parameter() override;

  virtual SInt32 GetValueKind() const = 0;
  virtual const ParameterValue& GetValueAt(const Time& t) = 0;
  // The caller keeps its value; the parameter stores copies.
  virtual void SetValue(const ParameterValue& value, const Time& t) = 0;
  virtual void OffsetTime(const Time&) {}
  // The attributes' default at the composition's current time; nothing without attributes.
  virtual void SetToDefault();
  virtual Range<Time> GetKeyframeSpan() = 0;

  const ObjectID& GetObjectID() const { return mID; }
  void SetObjectID(const ObjectID& id) { mID = id; }

  // Starts recording; a record still pending is dropped.
  virtual void BeginStateChange();
  // Hands out the pending record (null when none); the counter goes up when it recorded
  // something.
  virtual std::unique_ptr<ParameterState> EndStateChange();
  bool IsRecording() const { return mPending != nullptr; }
  ParameterState* GetPendingState() const { return mPending.get(); }
  SInt32 GetStateCounter() const { return mStateCounter; }
  void SetStateCounter(SInt32 counter) { mStateCounter = counter; }

  virtual void BroadcastChanged();

  // The owner's composition; 'nilP' without owner node or composition.
  ParameterGraph& GetCompGraph() const;
  // The read context of the owner's composition (ParameterGraph::GetReadContext); null without
  // one.
  const StreamContext* GetReadContext() const;
  // The owner's composition's id source; null without owner, composition or project.
  ObjectIDSource* FindIDSource() const;
  // Ids from `ids` for the parameter and what it holds where they have none.
  virtual void IssueMissingIDs(ObjectIDSource& ids);
  ParameterOwner* GetOwner() const { return mOwner; }
  // In an owner whose composition has an id source, the parameter takes ids where it has none.
  void SetOwner(ParameterOwner* owner);
  ParameterUIAttributes* GetUIAttributes() const { return mUIAttributes.Get(); }
  // Takes over the caller's reference.
  void SetUIAttributes(ParameterUIAttributes* adopted) { mUIAttributes = UIAttributesRef(adopted); }

  // Change messages go out only while the gate is above 0.
  void DisableBroadcast() { --mBroadcastGate; }
  void EnableBroadcast() { ++mBroadcastGate; }
  bool IsBroadcastOpen() const { return mBroadcastGate > 0; }
  bool IsDefaulted() const { return mDefaulted; }

  // The ids undo keeps; 'nilP' naming the missing owner, layer or composition.
  ParameterLocation GetLocation() const;

  void ResolveTree(StreamableObject* parent, bool renewIDs) override;
  // renewIDs drops the id for a fresh one from the owner's composition (now, when it has a
  // source, else when it joins one); a parameter not yet given its value gets its default here.
  void Resolve(StreamableObject* parent, bool renewIDs) override;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  ObjectID mID;
  UIAttributesRef mUIAttributes;
  ParameterOwner* mOwner = nullptr;
  SInt32 mStateCounter = 0;
  std::unique_ptr<ParameterState> mPending;
  bool mDefaulted = false;
  SInt32 mBroadcastGate = 1;
};

// The parameter at a location found through the finder, as a keyframed one; 'nilP' naming what
// was not found (for a null finder, no project).
KeyframedParameter& FindKeyframedParameter(const ParameterLocation& where, ParameterFinder* finder);
