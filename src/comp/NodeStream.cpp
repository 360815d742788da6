// The stream forms of the layer chain's node classes, and node lists in memory blocks.
#include <memory>
#include <vector>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "comp/CompNodes.h"
#include "comp/LayerStream.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// A time read for the input node: a base of whole positive 32-bit units, as the composition's are.
void CheckBase(const Time& t, const char* field) {
  // The range includes both ends: a duration of 1 at a scale of 30000 passes, while 0, a negative
  // number or 2147483648 in either throws. The value of the time itself is not looked at here, so
  // callers test its sign themselves.
  constexpr SInt64 kMax = 0x7FFFFFFF;
  if (t.GetFrameDuration() < 1 || t.GetFrameDuration() > kMax || t.GetTimeScale() < 1 ||
      t.GetTimeScale() > kMax)
    ThrowLException(kGenericError,
                    "film input node stream: {} base {} a frame at {} a second, 1 to {} allowed",
                    field, t.GetFrameDuration(), t.GetTimeScale(), kMax);
}

}  // namespace

// The source is stored by clip id alone, with a default ObjectID standing for no source, so
// reading needs something that can turn the id back into a clip. The order of the fields is the
// format: ReadData takes them in the same sequence. Both trims go out as times, the form ReadData
// expects from version 2 on.
void FilmInputNode::WriteData(LStream& stream, StreamWriter& writer) const {
  CompNode::WriteData(stream, writer);
  (mSource ? mSource->GetClipID() : ObjectID()).Write(&stream);
  writer.WriteObject(mOffset);
  writer.WriteObject(mSpanLength);
  writer.WriteObject(mTrimIn);
  writer.WriteObject(mTrimOut);
}

// Everything is read into locals and checked before the node's own fields are set, so a stream
// refused here leaves the clip, offset, length and trims as they were. The CompNode part has
// already been read by then.
void FilmInputNode::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  CompNode::ReadData(stream, version, reader);
  ObjectID clipID;
  clipID.Read(&stream);
  ClipFrameSource* clip = nullptr;
  if (clipID.IsValid()) {
    // A valid id has to lead to a clip: a context without a resolver fails the same way as a
    // resolver that does not know the id. An invalid id is accepted and leaves the node without a
    // source.
    ClipResolver* resolver = FindInContext<ClipResolver>(reader.GetContext());
    clip = resolver ? resolver->FindClip(clipID) : nullptr;
    if (!clip)
      ThrowLException(kGenericError, "film input node stream: clip ({}, {}) not found",
                      clipID.stamp, clipID.serial);
  }
  Time offset, length;
  reader.ReadObject(offset);
  CheckBase(offset, "source offset");
  reader.ReadObject(length);
  // An unset length has no base to check, and the next test lets it through only with the value 0.
  if (!length.IsUnset()) CheckBase(length, "stretched length");
  if (length.GetValue() < 0 || (length.IsUnset() && length.GetValue() != 0))
    ThrowLException(kGenericError,
                    "film input node stream: stretched length {}, 0 or above in a time base "
                    "allowed",
                    length.GetValue());
  Time in, out;
  // Before version 2 the trims were two 32-bit frame numbers, the last one inclusive of equality
  // with the first: 10 to 10 passes, 10 to 9 throws, and 10 to -1 passes with no out point.
  if (version < 2) {
    const SInt32 first = stream.ReadInt32();
    const SInt32 last = stream.ReadInt32();
    if (first < 0 || last < -1 || (last >= 0 && last < first))
      ThrowLException(kGenericError,
                      "film input node stream: trim {} to {}, in 0 or more and out -1 or from in",
                      first, last);
    in = LegacyTrimTime(first);
    if (last >= 0) out = LegacyTrimTime(last);
  } else {
    reader.ReadObject(in);
    reader.ReadObject(out);
    CheckBase(in, "trim in");
    if (!out.IsUnset()) CheckBase(out, "trim out");
    // An out point equal to the in point is accepted. The comparison is made only when out is set,
    // and an unset out must carry the value 0.
    if (in.GetValue() < 0 || (out.IsUnset() && out.GetValue() != 0) || (!out.IsUnset() && out < in))
      ThrowLException(kGenericError,
                      "film input node stream: trim {} at {} a second to {} at {} a second, in 0 "
                      "or more and out unset or from in",
                      in.GetValue(), in.GetTimeScale(), out.GetValue(), out.GetTimeScale());
  }
  // The clip goes in ahead of the trims because SetTrimTimes cuts them to the clip the node holds
  // at that moment.
  SetClip(clip);
  mOffset = offset;
  SetStretchedLength(length);
  // Cut to the clip as it is now, which may have lost frames since.
  SetTrimTimes(in, out);
}

void GeometryNode::WriteData(LStream& stream, StreamWriter& writer) const {
  CompNode::WriteData(stream, writer);
  WriteInputsAndBounds(stream);
  for (const KeyframedParameter* p : {mAnchor, mPosition, mScale, mRotation})
    writer.WriteObject(*p);
  stream.WriteBoolean(mMotionBlur);
  stream.WriteBoolean(mHighQuality);
}

void GeometryNode::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  CompNode::ReadData(stream, version, reader);
  ReadInputsAndBounds(stream, "geometry node");
  // The list must name the parameters in the order WriteData uses, since nothing here checks which
  // one arrives. Each is read into the parameter object the node already has.
  for (KeyframedParameter* p : {mAnchor, mPosition, mScale, mRotation}) {
    reader.ReadObject(*p);
    KeepReadValue(*p);
  }
  mMotionBlur = stream.ReadBoolean();
  mHighQuality = stream.ReadBoolean();
}

void ChannelMatteNode::WriteData(LStream& stream, StreamWriter& writer) const {
  CompNode::WriteData(stream, writer);
  WriteInputsAndBounds(stream);
  stream.WriteInt32(mChannel);
  stream.WriteInt32(mCombine);
  stream.WriteBoolean(mInvert);
}

void ChannelMatteNode::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  CompNode::ReadData(stream, version, reader);
  ReadInputsAndBounds(stream, "channel matte node");
  const SInt32 channel = stream.ReadInt32();
  const SInt32 combine = stream.ReadInt32();
  // Both numbers are checked before either is stored, so a bad combine mode does not leave a new
  // channel behind. Channels 0 and 6 throw, as do combine modes 99 and 106.
  if (channel < kRed || channel > kLuminance)
    ThrowLException(kGenericError, "channel matte node stream: channel {}, 1 to 5 allowed",
                    channel);
  if (combine < kReplace || combine > kIntersect)
    ThrowLException(kGenericError, "channel matte node stream: combine mode {}, 100 to 105 allowed",
                    combine);
  mChannel = channel;
  mCombine = combine;
  mInvert = stream.ReadBoolean();
}

void CombineNode::WriteData(LStream& stream, StreamWriter& writer) const {
  CompNode::WriteData(stream, writer);
  stream.WriteInt32(mMode);
  writer.WriteObject(*mOpacity);
}

void CombineNode::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  CompNode::ReadData(stream, version, reader);
  const SInt32 mode = stream.ReadInt32();
  // IsCompositeOp alone is not enough: a mode above 99 is refused even if it accepts it, which
  // keeps out the matte combine modes, numbered from 100.
  if (!IsCompositeOp(mode) || mode > 99)
    ThrowLException(kGenericError, "combine node stream: transfer mode {}, a blend mode allowed",
                    mode);
  mMode = mode;
  reader.ReadObject(*mOpacity);
  KeepReadValue(*mOpacity);
}

void RenderNode::WriteData(LStream& stream, StreamWriter& writer) const {
  CompNode::WriteData(stream, writer);
  WriteInputsAndBounds(stream);
}

void RenderNode::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  CompNode::ReadData(stream, version, reader);
  ReadInputsAndBounds(stream, "render node");
}

namespace {

// A node made as new (its parameters with their first values), then its stored fields read over.
template <class T>
std::unique_ptr<StreamableObject> CreateNode(LStream& stream, StreamReader& reader) {
  // The unique_ptr owns the node while it is read, so a throw from Read frees the half-read node.
  auto node = std::make_unique<T>();
  node->Read(stream, reader);
  return node;
}

// Processor order: the blocks stay in the running program (clipboard, undo).
constexpr SInt32 kMachineOrder = 2;

}  // namespace

// UnflattenNodes can only make nodes whose tag has a registered maker, so this has to run before
// the first list is read. A new node class to be stored in lists needs its line here.
void RegisterCompNodeClasses() {
  RegisterStreamClass(FilmInputNode::kStreamTag, CreateNode<FilmInputNode>);
  RegisterStreamClass(GeometryNode::kStreamTag, CreateNode<GeometryNode>);
  RegisterStreamClass(ChannelMatteNode::kStreamTag, CreateNode<ChannelMatteNode>);
  RegisterStreamClass(CombineNode::kStreamTag, CreateNode<CombineNode>);
  RegisterStreamClass(RenderNode::kStreamTag, CreateNode<RenderNode>);
}

// The block holds a 32-bit count followed by the nodes in list order; an empty list gives a block
// with just the count 0. The nodes are only read and stay the caller's.
Handle FlattenNodes(const std::vector<const CompNode*>& nodes) {
  Handle block = NewHandle(0);
  if (!block) ThrowLException(kNilPointerError, "node list: no memory for the block");
  MemoryWriter writer(block, kMachineOrder);
  writer.GetStream()->WriteUInt32(UInt32(nodes.size()));
  for (const CompNode* node : nodes) {
    if (!node) ThrowLException(kNilPointerError, "node list: a null node to flatten");
    writer.WriteObject(*node);
  }
  // Detaching takes the block from the writer, so it outlives the writer and passes to the caller.
  return writer.DetachDataHandle();
}

// The context must offer a ClipResolver when a film input node in the block names a clip, or
// reading throws. The nodes belong to the returned vector, and if a later one fails, those already
// made are freed.
std::vector<std::unique_ptr<CompNode>> UnflattenNodes(Handle block, const StreamContext* context) {
  if (!block) ThrowLException(kNilPointerError, "node list: no block");
  MemoryReader reader(block, kMachineOrder);
  reader.SetContext(context);
  // The block is the caller's however reading ends.
  struct Detach {
    // Declared after the reader, this guard is destroyed before it, so the block is detached by
    // the time the reader's destructor runs, on a throw too.
    MemoryReader& reader;
    ~Detach() { reader.DetachDataHandle(); }
  } detach{reader};
  LStream& stream = *reader.GetStream();
  const UInt32 count = stream.ReadUInt32();
  const SInt32 left = stream.GetLength() - stream.GetMarker();
  // A count too large for the bytes that follow is refused before any node is made. The product is
  // taken in 64 bits so that a huge count cannot wrap around to a small number and pass.
  if (SInt64(count) * kMinimumFrameSize > left)
    ThrowLException(kGenericError, "node list: count {}, {} bytes left", count, left);
  std::vector<std::unique_ptr<CompNode>> nodes;
  for (UInt32 i = 0; i < count; ++i) nodes.push_back(reader.ReadNewObjectOf<CompNode>());
  return nodes;
}
