#include "media/StillSequenceImporter.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/PStrings.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/movie/GraphicsImport.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

bool FileExists(ConstStr255Param name) {
  FSSpec spec{};
  if (FSMakeFSSpec(0, 0, name, &spec) != noErr) return false;
  FInfo info;
  return FSpGetFInfo(&spec, &info) == noErr;
}

struct StillImage {
  SInt16 width = 0, height = 0;
  SInt16 depth = 32;
};

// Opens the file's importer and reads its description; throws naming file and frame.
// The clip's footage type picks the importer, so a file opened as another format is read as it.
GraphicsImportComponent OpenStill(const FSSpec& spec, OSType type, SInt32 frame,
                                  StillImage& image) {
  GraphicsImportComponent gi = nullptr;
  const std::string file = PStrToStdString(spec.name);
  OSErr err = GetGraphicsImporterForFileOfType(&spec, type, &gi);
  if (err != noErr || gi == nullptr) {
    const char* why = GraphicsImportErrorText();
    ThrowLException(err != noErr ? err : SInt16(noGraphicsImporterErr),
                    "still footage \"{}\", frame {}: {}", file, frame,
                    why != nullptr && *why != 0 ? why : "no importer reads it");
  }
  auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(sizeof(ImageDescription)));
  err = desc != nullptr ? GraphicsImportGetImageDescription(gi, desc) : SInt16(memFullErr);
  if (err == noErr) {
    image.width = (**desc).width;
    image.height = (**desc).height;
    image.depth = (**desc).depth;
  }
  if (desc != nullptr) DisposeHandle(reinterpret_cast<Handle>(desc));
  if (err != noErr) {
    CloseComponent(gi);
    const char* why = GraphicsImportErrorText();
    ThrowLException(err, "still footage \"{}\", frame {}: {}", file, frame,
                    why != nullptr && *why != 0
                        ? std::string(why)
                        : "no image in it (error " + std::to_string(err) + ")");
  }
  return gi;
}

class StillSequenceImporter : public InputClass {
 public:
  StillSequenceImporter(const FSSpec& spec, OSType type, const NameBreakdownRecord& name,
                        bool numbered, const StillImage& image)
      : mSpec(spec), mType(type), mName(name), mNumbered(numbered), mImage(image) {}

  SInt16 ReadFrame(SInt32 frame, const GrPortPtr& port) override {
    FSSpec spec = mSpec;
    if (mNumbered) NameBreakdownRecord::MakeFrameSpec(spec.name, mName, frame);
    const std::string file = PStrToStdString(spec.name);
    StillImage image;
    GraphicsImportComponent gi = OpenStill(spec, mType, frame, image);
    struct Closer {
      GraphicsImportComponent gi;
      ~Closer() { CloseComponent(gi); }
    } closer{gi};
    if (image.width != mImage.width || image.height != mImage.height)
      ThrowLException(paramErr, "still footage \"{}\", frame {}: {} x {} pixels, {} x {} expected",
                      file, frame, image.width, image.height, mImage.width, mImage.height);
    if (port->GetWidth() != image.width || port->GetHeight() != image.height ||
        port->GetPixelDepth() != 32 || port->GetChannelOffsets() == nullptr)
      return paramErr;
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, image.height, image.width};
    if (QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0) != noErr ||
        world == nullptr)
      return memFullErr;
    struct WorldFree {
      GWorldPtr w;
      ~WorldFree() { DisposeGWorld(w); }
    } worldFree{world};
    PixMapHandle pm = GetGWorldPixMap(world);
    const UInt32 worldRowBytes = QTGetPixMapHandleRowBytes(pm);
    UInt8* worldBase = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
    // Opaque unless the image brings its own alpha.
    for (SInt32 v = 0; v < image.height; ++v)
      std::memset(worldBase + size_t(v) * worldRowBytes, 0xFF, size_t(image.width) * 4);
    OSErr err = GraphicsImportSetGWorld(gi, world, nullptr);
    if (err == noErr) err = GraphicsImportDraw(gi);
    if (err != noErr) {
      const char* why = GraphicsImportErrorText();
      ThrowLException(err, "still footage \"{}\", frame {}: {}", file, frame,
                      why != nullptr && *why != 0 ? why : "the image does not decode");
    }
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    const ChannelOffsets* o = port->GetChannelOffsets();
    for (SInt32 v = 0; v < image.height; ++v) {
      const UInt8* src = worldBase + size_t(v) * worldRowBytes;
      UInt8* dst = base + ptrdiff_t(v) * port->GetRowBytes();
      for (SInt32 h = 0; h < image.width; ++h) {
        const UInt8* s = src + size_t(h) * 4;
        UInt8* d = dst + ptrdiff_t(h) * 4;
        d[o->blue] = s[0];
        d[o->green] = s[1];
        d[o->red] = s[2];
        d[o->alpha] = s[3];
      }
    }
    return 0;
  }

 private:
  FSSpec mSpec;
  OSType mType;
  NameBreakdownRecord mName;
  bool mNumbered;
  StillImage mImage;
};

}  // namespace

SequenceRun FindSequenceRun(const NameBreakdownRecord& name, bool numbered,
                            const std::function<bool(SInt32)>& exists) {
  SequenceRun run;
  if (!numbered) return run;
  run.first = run.last = name.number;
  while (run.first > 0 && exists(run.first - 1)) --run.first;
  while (run.last < INT32_MAX && exists(run.last + 1)) ++run.last;
  return run;
}

SequenceRun FindSequenceFiles(const NameBreakdownRecord& name, bool numbered) {
  return FindSequenceRun(name, numbered, [&](SInt32 n) {
    Str255 frameName;
    NameBreakdownRecord::MakeFrameSpec(frameName, name, n);
    return FileExists(frameName);
  });
}

std::unique_ptr<InputClass> MakeStillSequenceImporter(Clip& clip, const FSSpec& fileSpec) {
  NameBreakdownRecord name;
  const bool numbered = NameBreakdownRecord::Parse(fileSpec.name, name, 0);
  StillImage image;
  const OSType type = clip.GetFootageType();
  CloseComponent(OpenStill(fileSpec, type, numbered ? name.number : 1, image));
  const SequenceRun run = FindSequenceFiles(name, numbered);
  ClipImportInfo info;
  info.firstFrame = info.loadFirst = run.first;
  info.lastFrame = info.loadLast = run.last;
  info.frameRect = Rect{0, 0, image.height, image.width};
  info.footageDepth = image.depth == 40 ? 8 : image.depth;
  info.footageIsGrey = image.depth == 40;
  info.channelCount = image.depth == 32 ? 4 : 3;
  info.hasAlpha = image.depth == 32;
  clip.SetupFromImporter(info);
  return std::make_unique<StillSequenceImporter>(fileSpec, type, name, numbered, image);
}
