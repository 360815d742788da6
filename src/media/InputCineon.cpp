#include "media/InputCineon.h"

#include <string>

#include "base/PStrings.h"
#include "media/SequenceName.h"
#include "media/StillSequenceImporter.h"
#include "platform/classlib/LException.h"

namespace {

std::string FileName(const FSSpec& spec) {
  const std::string path = PStrToStdString(spec.name);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Channels(UInt32 n) { return std::to_string(n) + (n == 1 ? " channel" : " channels"); }

class InputCineon : public InputClass {
 public:
  InputCineon(Clip& clip, const FSSpec& spec, const NameBreakdownRecord& name, bool numbered,
              const CineonInfo& first)
      : mClip(clip), mSpec(spec), mName(name), mNumbered(numbered), mFirst(first) {}

  SInt16 ReadFrame(SInt32 frame, const GrPortPtr& port) override {
    FSSpec spec = mSpec;
    if (mNumbered) NameBreakdownRecord::MakeFrameSpec(spec.name, mName, frame);
    const CineonInfo info = ProbeCineonFrame(spec, frame);
    const SInt16 width = info.bounds.right, height = info.bounds.bottom;
    // The first frame's channels decide how every line is laid out in the port.
    if (info.channels != mFirst.channels)
      ThrowLException(paramErr, "Cineon footage \"{}\", frame {}: {}, {} expected", FileName(spec),
                      frame, Channels(info.channels), Channels(mFirst.channels));
    if (width != mFirst.bounds.right || height != mFirst.bounds.bottom)
      ThrowLException(paramErr, "Cineon footage \"{}\", frame {}: {} x {} pixels, {} x {} expected",
                      FileName(spec), frame, width, height, mFirst.bounds.right,
                      mFirst.bounds.bottom);
    if (port->GetPixelDepth() != 32 || port->GetChannelOffsets() == nullptr ||
        port->GetWidth() != width || port->GetHeight() != height)
      return paramErr;
    const SInt16 err = ReadCineonImage(spec, mClip.GetCineonSettings(), port);
    // The reader answers a line that comes up short as memory: said, and coded, as what it is
    // (the end of the file), so the alert's code does not call it memory.
    if (err == memFullErr)
      ThrowLException(eofErr, "Cineon footage \"{}\", frame {}: the image data ends early",
                      FileName(spec), frame);
    return err;
  }

 private:
  Clip& mClip;  // owns the importer
  FSSpec mSpec;
  NameBreakdownRecord mName;
  bool mNumbered;
  CineonInfo mFirst;
};

}  // namespace

CineonInfo ProbeCineonFrame(const FSSpec& spec, SInt32 frame) {
  const std::string file = FileName(spec);
  CineonInfo info;
  SInt16 err = 0;
  try {
    err = GetCineonInfo(spec, info);
  } catch (const LException& e) {
    const std::string why = PStrToStdString(e.GetErrorString());
    ThrowLException(e.GetErrorCode(), "Cineon footage \"{}\", frame {}: {}", file, frame,
                    why.empty()
                        ? "the file does not open (error " + std::to_string(e.GetErrorCode()) + ")"
                        : why);
  }
  if (err != noErr)
    ThrowLException(err, "Cineon footage \"{}\", frame {}: not a Cineon image", file, frame);
  if (info.channels != 1 && info.channels != 3)
    ThrowLException(paramErr, "Cineon footage \"{}\", frame {}: {}, 1 or 3 read", file, frame,
                    Channels(info.channels));
  if (info.bounds.right < 1 || info.bounds.bottom < 1)
    ThrowLException(paramErr, "Cineon footage \"{}\", frame {}: {} x {} pixels, at least 1 x 1",
                    file, frame, info.bounds.right, info.bounds.bottom);
  return info;
}

std::unique_ptr<InputClass> MakeCineonImporter(Clip& clip, const FSSpec& fileSpec) {
  NameBreakdownRecord name;
  const bool numbered = NameBreakdownRecord::Parse(fileSpec.name, name, 0);
  const CineonInfo first = ProbeCineonFrame(fileSpec, numbered ? name.number : 1);
  const SequenceRun run = FindSequenceFiles(name, numbered);
  ClipImportInfo info;
  info.firstFrame = info.loadFirst = run.first;
  info.lastFrame = info.loadLast = run.last;
  info.frameRect = first.bounds;
  info.footageDepth = first.depth;
  info.footageIsGrey = first.grey;
  info.channelCount = first.channels;
  info.hasAlpha = false;
  info.cineonInfo = CineonSettings();  // a newly opened clip converts with the defaults
  clip.SetupFromImporter(info);
  return std::make_unique<InputCineon>(clip, fileSpec, name, numbered, first);
}
