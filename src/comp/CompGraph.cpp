#include "comp/CompGraph.h"

#include <cmath>

#include "app/base/PStrings.h"
#include "app/streams/StreamReader.h"
#include "app/streams/StreamWriter.h"
#include "comp/LayerStream.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

CompGraph::CompGraph() : mNodeGraph(std::make_unique<NodeGraph>()) {
  NewUniqueObjectID(&mID);
  SyncNodeGraph();
}

CompGraph::CompGraph(LStream&, StreamReader&, int) : mNodeGraph(std::make_unique<NodeGraph>()) {
  SyncNodeGraph();
}

CompGraph::~CompGraph() = default;

void CompGraph::SyncNodeGraph() {
  mNodeGraph->SetObjectID(mID);
  mNodeGraph->SetCompRect({mBounds.top, mBounds.left, mBounds.bottom, mBounds.right});
}

void CompGraph::SetBounds(const Rect& bounds) {
  mBounds = bounds;
  SyncNodeGraph();
}

SInt32 CompGraph::GetLayerCount() const { return mNodeGraph->GetLayerCount(); }

void CompGraph::Resolve(StreamableObject*, bool renewIDs) {
  if (renewIDs) NewUniqueObjectID(&mID);
  SyncNodeGraph();
}

// id, name, bounds, frame rate.
void CompGraph::WriteGraphData(LStream& stream) const {
  mID.Write(&stream);
  WriteStdString(stream, mName);
  stream.WriteRect(mBounds);
  stream.WriteFloat64(mFrameRate);
}

void CompGraph::ReadGraphData(LStream& stream) {
  mID.Read(&stream);
  ReadStdString(stream, mName);
  mBounds = stream.ReadRect();
  mFrameRate = stream.ReadFloat64();
  SyncNodeGraph();
  if (!std::isfinite(mFrameRate) || mFrameRate <= 0)
    ThrowLException(kGenericError,
                    "composition stream: frame rate {}, a finite number above 0 allowed",
                    mFrameRate);
}

CorvaxCompGraph::CorvaxCompGraph() = default;

CorvaxCompGraph::CorvaxCompGraph(LStream& stream, StreamReader& reader)
    : CompGraph(stream, reader, 0) {
  Read(stream, reader);
}

void CorvaxCompGraph::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(GetLayerCount() > 0 ? kStreamVersion : 1);
  WriteData(stream, writer);
}

void CorvaxCompGraph::WriteData(LStream& stream, StreamWriter& writer) const {
  WriteGraphData(stream);
  if (GetLayerCount() > 0) writer.WriteObject(LayerList(GetNodeGraph()));
}

void CorvaxCompGraph::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ReadGraphData(stream);
  if (version >= 2) {
    LayerList layers(GetNodeGraph(), GetClipResolver());
    reader.ReadObject(layers);
  }
}
