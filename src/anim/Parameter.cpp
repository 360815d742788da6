/*
 * Implements what a parameter does whatever its value: identity, owner, shared attributes, the
 * recording of state changes and the stream form. The composition, its id source and its read
 * context are looked up through the owner on each call, so they follow the owner of that moment.
 * BeginStateChange opens a record, changes made meanwhile add sub-states to it, and EndStateChange
 * hands it over. Such a record later comes back through FindKeyframedParameter, which turns stored
 * ids into a parameter again. Missing ids are issued in SetOwner and again in ResolveTree,
 * whenever an id source can be reached.
 */
#include "anim/Parameter.h"

#include "anim/KeyframedParameter.h"
#include "anim/ParameterState.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

ParameterGraph::~ParameterGraph() = default;
ParameterOwner::~ParameterOwner() = default;
ParameterFinder::~ParameterFinder() = default;

KeyframedParameter& FindKeyframedParameter(const ParameterLocation& where,
                                           ParameterFinder* finder) {
  if (finder == nullptr) ThrowLException(kNilPointerError, "parameter: no open project");
  Parameter* found = finder->FindParameter(where);
  if (found == nullptr)
    ThrowLException(kNilPointerError, "parameter: {}-{} not found in its composition",
                    where.parameter.stamp, where.parameter.serial);
  auto* keyed = dynamic_cast<KeyframedParameter*>(found);
  if (keyed == nullptr)
    ThrowLException(kNilPointerError, "parameter: {}-{} is not keyframed", where.parameter.stamp,
                    where.parameter.serial);
  return *keyed;
}

Parameter::Parameter() = default;

Parameter::Parameter(const Parameter& other)
    : LBroadcaster(other),
      StreamableObject(other),
      mUIAttributes(other.mUIAttributes),
      mOwner(other.mOwner),
      mStateCounter(other.mStateCounter),
      mDefaulted(other.mDefaulted),
      mBroadcastGate(other.mBroadcastGate) {}

// While this constructor runs, virtual calls reach Parameter's own versions, since the derived
// part does not exist yet. A derived class with more data can pass false and read from its own
// constructor.
Parameter::Parameter(LStream& stream, StreamReader& reader, bool read) {
  if (read) Read(stream, reader);
}

Parameter::~Parameter() = default;

void Parameter::SetToDefault() {
  if (mUIAttributes) mUIAttributes->SetParameterToDefault(*this);
}

// Building the record asks for the parameter's location, which throws outside a layer or
// composition; the assignment is then not reached and an earlier pending record stays.
void Parameter::BeginStateChange() {
  mPending = std::make_unique<ParameterState>(*this, mStateCounter);
}

std::unique_ptr<ParameterState> Parameter::EndStateChange() {
  std::unique_ptr<ParameterState> record = std::move(mPending);
  // The record holds the counter from before the change: begun at 4, it ends with the parameter at
  // 5. An empty record leaves 4, in step with its Undo and Redo, which then do nothing.
  if (record && record->GetSubStateCount() > 0) ++mStateCounter;
  return record;
}

void Parameter::BroadcastChanged() { BroadcastMessage(msg_ParameterChanged, nullptr); }

ParameterGraph& Parameter::GetCompGraph() const {
  if (mOwner == nullptr) ThrowLException(kNilPointerError, "parameter: no owner node");
  ParameterGraph* graph = mOwner->GetGraph();
  if (graph == nullptr)
    ThrowLException(kNilPointerError, "parameter: its node belongs to no composition");
  return *graph;
}

// Unlike GetCompGraph, a missing owner or composition is an ordinary answer here, not an error.
const StreamContext* Parameter::GetReadContext() const {
  const ParameterGraph* graph = mOwner != nullptr ? mOwner->GetGraph() : nullptr;
  return graph != nullptr ? graph->GetReadContext() : nullptr;
}

ObjectIDSource* Parameter::FindIDSource() const {
  ParameterGraph* graph = mOwner != nullptr ? mOwner->GetGraph() : nullptr;
  return graph != nullptr ? graph->GetIDSource() : nullptr;
}

void Parameter::IssueMissingIDs(ObjectIDSource& ids) { ids.IssueIfMissing(&mID); }

void Parameter::SetOwner(ParameterOwner* owner) {
  mOwner = owner;
  if (ObjectIDSource* ids = FindIDSource()) IssueMissingIDs(*ids);
}

ParameterLocation Parameter::GetLocation() const {
  ParameterLocation where;
  where.parameter = mID;
  if (mOwner == nullptr) ThrowLException(kNilPointerError, "parameter: no owner node");
  where.node = mOwner->GetNodeID();
  if (!mOwner->GetLayerID(&where.layer))
    ThrowLException(kNilPointerError, "parameter: its node is in no layer");
  where.composition = GetCompGraph().GetGraphID();
  return where;
}

void Parameter::ResolveTree(StreamableObject* parent, bool renewIDs) {
  if (mUIAttributes) mUIAttributes->ResolveTree(this, renewIDs);
  StreamableObject::ResolveTree(parent, renewIDs);
  // Issued last, because Resolve blanks the id when ids are renewed.
  if (ObjectIDSource* ids = FindIDSource()) IssueMissingIDs(*ids);
}

void Parameter::Resolve(StreamableObject*, bool renewIDs) {
  if (renewIDs) mID = ObjectID();
  // ReadData sets the flag too, so a value loaded from a stream is not overwritten by the default.
  if (!mDefaulted) {
    SetToDefault();
    mDefaulted = true;
  }
}

void Parameter::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void Parameter::WriteData(LStream& stream, StreamWriter& writer) const {
  if (!mUIAttributes) ThrowLException(kNilPointerError, "parameter: writing without attributes");
  mID.Write(&stream);
  writer.WriteObject(*mUIAttributes.Get());
}

void Parameter::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  mID.Read(&stream);
  std::unique_ptr<StreamableObject> object = reader.ReadNewObject();
  auto* attributes = dynamic_cast<ParameterUIAttributes*>(object.get());
  if (attributes == nullptr)
    ThrowLException(kNilPointerError, "parameter stream: attributes expected, class {}",
                    TagText(object->GetStreamTag()));
  // Ownership moves from the unique_ptr to the counted reference; without the release both would
  // delete the attributes.
  object.release();
  mUIAttributes = UIAttributesRef(attributes);
  mDefaulted = true;
}
