#include "app/project/ProjectLinks.h"

#include <algorithm>
#include <cstring>

#include <vector>

#include "app/project/Project.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"

namespace {

// A clip's frames as a composition layer takes them: frame 0 is the first of the clip's range,
// copied into a straight 'BGRA' frame of the clip's size.
class ClipSource : public ClipFrameSource {
 public:
  ClipSource(Project& project, const ObjectID& id) : mProject(project), mID(id) {}

  SInt32 GetFrameCount() const override {
    const Clip* clip = mProject.FindClip(mID);
    if (!clip || clip->GetFrameRange().empty) return 0;
    return clip->GetFrameRange().last - clip->GetFrameRange().first + 1;
  }
  void GetFrameSize(SInt32* width, SInt32* height) const override {
    const Clip* clip = mProject.FindClip(mID);
    *width = clip ? clip->GetFrameBounds().right - clip->GetFrameBounds().left : 0;
    *height = clip ? clip->GetFrameBounds().bottom - clip->GetFrameBounds().top : 0;
  }
  CompFramePtr GetClipFrame(SInt32 frame) override {
    Clip* clip = mProject.FindClip(mID);
    if (!clip || frame < 0 || frame >= GetFrameCount()) return nullptr;
    GrPortPtr port = clip->GetFrame(clip->GetFrameRange().first + frame);
    if (port.IsEmpty() || port->GetPixelDepth() != 32) return nullptr;
    const SInt32 width = port->GetWidth(), height = port->GetHeight();
    auto out = std::make_shared<CompFrame>(Rect{0, 0, SInt16(height), SInt16(width)});
    StLockPxls lock(port, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < height; ++y)
      std::memcpy(out->Pixel(0, y), base + size_t(y) * size_t(port->GetRowBytes()),
                  size_t(width) * 4);
    return out;
  }
  bool GivesOwnFrames() const override { return true; }
  // Only the area's pixels are read again.
  bool CopyClipArea(SInt32 frame, CompFrame& into, const Rect& area) override {
    Clip* clip = mProject.FindClip(mID);
    if (!clip || frame < 0 || frame >= GetFrameCount()) return false;
    GrPortPtr port = clip->GetFrame(clip->GetFrameRange().first + frame);
    if (port.IsEmpty() || port->GetPixelDepth() != 32 || port->GetWidth() != into.Width() ||
        port->GetHeight() != into.Height() || into.mBounds.top != 0 || into.mBounds.left != 0)
      return false;
    const SInt32 left = std::max<SInt32>(area.left, 0),
                 right = std::min(SInt32(area.right), into.Width());
    const SInt32 top = std::max<SInt32>(area.top, 0),
                 bottom = std::min(SInt32(area.bottom), into.Height());
    if (right <= left) return true;
    StLockPxls lock(port, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = top; y < bottom; ++y)
      std::memcpy(into.Pixel(left, y),
                  base + size_t(y) * size_t(port->GetRowBytes()) + size_t(left) * 4,
                  size_t(right - left) * 4);
    return true;
  }
  // The clip announces full-frame pixels; its frames are in proxy pixels.
  ChangedArea FrameAreaOf(const ChangedArea& full) const override {
    const Clip* clip = mProject.FindClip(mID);
    if (!clip) return full;
    const auto edge = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
    const Rect r{edge(full.top), edge(full.left), edge(full.bottom), edge(full.right)};
    Rect proxy;
    clip->FullToProxyRect(r, proxy);
    return {proxy.left, proxy.top, proxy.right, proxy.bottom};
  }
  ObjectID GetClipID() const override { return mID; }
  Clip* GetSourceClip() const override { return mProject.FindClip(mID); }
  std::string GetClipName() const override {
    const Clip* clip = mProject.FindClip(mID);
    return clip ? clip->GetName() : std::string();
  }
  SInt32 GetFirstFrameNumber() const override {
    const Clip* clip = mProject.FindClip(mID);
    return clip ? clip->GetFrameRange().first : 0;
  }
  SInt32 GetShownFrameNumber() const override {
    const Clip* clip = mProject.FindClip(mID);
    return clip ? clip->GetCurrentFrame() : -1;
  }
  LBroadcaster* GetFrameBroadcaster() override { return mProject.FindClip(mID); }
  // The clip's own rate; a clip gone since runs at the composition's.
  SInt64 GetFrameDuration() const override {
    const Clip* clip = mProject.FindClip(mID);
    return clip ? clip->GetFrameDuration() : 0;
  }
  SInt64 GetTimeScale() const override {
    const Clip* clip = mProject.FindClip(mID);
    return clip ? clip->GetTimeScale() : 0;
  }
  UInt32 GetChangeCount(SInt32 frame) const override {
    Clip* clip = mProject.FindClip(mID);
    if (!clip || frame < 0 || frame >= GetFrameCount()) return 0;
    GrPortPtr port = clip->GetFrame(clip->GetFrameRange().first + frame);
    return port.IsEmpty() ? 0 : port->GetChangeCount();
  }

 private:
  Project& mProject;
  ObjectID mID;
};

}  // namespace

class ProjectLinks : public ClipResolver, public NodeGraphFinder {
 public:
  explicit ProjectLinks(Project& project);
  ~ProjectLinks() override;
  ProjectLinks(const ProjectLinks&) = delete;
  ProjectLinks& operator=(const ProjectLinks&) = delete;

  ClipFrameSource* FindClip(const ObjectID& id) override;
  NodeGraph* FindGraph(const ObjectID& id) override;

 private:
  Project& mProject;
  CompParameterFinder mParameters;
  std::vector<std::unique_ptr<ClipSource>> mSources;
};

void ProjectLinksDeleter::operator()(ProjectLinks* links) const { delete links; }

ProjectLinksPtr InstallProjectLinks(Project& project) {
  return ProjectLinksPtr(new ProjectLinks(project));
}

ProjectLinks::ProjectLinks(Project& project) : mProject(project) {
  SetClipResolver(this);
  SetNodeGraphFinder(this);
  SetParameterFinder(&mParameters);
}

ProjectLinks::~ProjectLinks() {
  if (GetParameterFinder() == &mParameters) SetParameterFinder(nullptr);
  // The resolver and finder bases take themselves out.
}

ClipFrameSource* ProjectLinks::FindClip(const ObjectID& id) {
  for (auto& source : mSources)
    if (source->GetClipID() == id) return source.get();
  if (!mProject.FindClip(id)) return nullptr;
  mSources.push_back(std::make_unique<ClipSource>(mProject, id));
  return mSources.back().get();
}

NodeGraph* ProjectLinks::FindGraph(const ObjectID& id) {
  CorvaxCompGraph* composition = mProject.FindComposition(id);
  return composition ? &composition->GetNodeGraph() : nullptr;
}
