#include "comp/CompGraph.h"

#include <cmath>

#include "app/base/PStrings.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

CompGraph::CompGraph() { NewUniqueObjectID(&mID); }

CompGraph::CompGraph(LStream&, StreamReader&, int) {}

CompGraph::~CompGraph() = default;

void CompGraph::Resolve(StreamableObject*, bool renewIDs) {
  if (renewIDs) NewUniqueObjectID(&mID);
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
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void CorvaxCompGraph::WriteData(LStream& stream, StreamWriter&) const { WriteGraphData(stream); }

void CorvaxCompGraph::ReadData(LStream& stream, UInt32, StreamReader&) { ReadGraphData(stream); }
