#include "viewers/clip/VideoMirror.h"

#include <memory>

#include "clip/Clip.h"
#include "graphics/StLockPxls.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/classlib/ViewBackend.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/VideoOutput.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

namespace {

constexpr CompositeOp kCopyOp = 201;
constexpr CompositeOp kOverOp = 204;

struct MirrorState {
  VideoMirrorOutput output;
  ImageDescriptionHandle description = nullptr;
  ImageSequence sequence = 0;
  ICMCompletionProcRecord completion{nullptr, 0};
  std::unique_ptr<StLockPxls> inFlight;
  bool busy = false;
  SInt32 lastSerial = 0;
  UInt32 lastChange = 0;
  Rect outputRect{0, 0, 0, 0};
  ClipView* view = nullptr;
  bool livePaint = false;
  VideoMirrorCounts counts;
};

MirrorState& State() {
  static MirrorState* state = new MirrorState;  // lives past every view and the shut-down
  return *state;
}

// The movie layer queues completions for the main thread's idle time; while a frame is in
// flight this runs them.
class CompletionPump : public LPeriodical {
 public:
  void SpendTime(const EventRecord&) override {
    RunPendingCompletions();
    if (!State().busy) StopRepeating();
  }
};
CompletionPump& Pump() {
  static CompletionPump* pump = new CompletionPump;
  return *pump;
}

bool operator!=(const Rect& a, const Rect& b) {
  return a.top != b.top || a.left != b.left || a.bottom != b.bottom || a.right != b.right;
}

void ForgetLastFrame() {
  State().lastSerial = 0;
  State().lastChange = 0;
}

// The current port and resource file, put back on every path out.
class StKeepPortAndResFile {
 public:
  StKeepPortAndResFile() : mResFile(CurResFile()) { GetGWorld(&mPort, &mDevice); }
  ~StKeepPortAndResFile() {
    SetGWorld(mPort, mDevice);
    UseResFile(mResFile);
  }

 private:
  CGrafPtr mPort = nullptr;
  GDHandle mDevice = nullptr;
  SInt16 mResFile;
};

// Sets the sequence up for the output's world when there is none; an error stops the output.
OSErr SetUpSequence() {
  MirrorState& s = State();
  GWorldPtr world = nullptr;
  OSErr err = QTVideoOutputGetGWorld(s.output.instance, &world);
  if (err != noErr) {
    VideoMirrorStop();
    return err;
  }
  s.outputRect = (**GetGWorldPixMap(world)).bounds;
  GrPortPtr port;
  ImageDescriptionHandle made = nullptr;
  try {
    GraphicPort::NewOffscreen(port, s.outputRect, kPixelFormatBGRA, 0, 1);
    StLockPxls lock(port, kLockRead, kLockWait);
    err = MakeImageDescriptionForPixMap(lock.GetPixMap(), &made);
  } catch (const LException& e) {
    err = OSErr(e.GetErrorCode());
  }
  if (err != noErr) {
    VideoMirrorStop();
    return err;
  }
  if (s.description) DisposeHandle(reinterpret_cast<Handle>(s.description));
  s.description = made;
  err = DecompressSequenceBegin(&s.sequence, s.description, reinterpret_cast<CGrafPtr>(world),
                                nullptr, &s.outputRect, nullptr, srcCopy, nullptr, 0,
                                codecNormalQuality, nullptr);
  if (err != noErr) {
    s.sequence = 0;
    VideoMirrorStop();
    return err;
  }
  ++s.counts.setUps;
  return noErr;
}

// The frame as a hardware codec takes it: compressed losslessly, the result thrown away.
SInt16 SendThroughCodec(const GrPortPtr& frame) {
  const CodecType type = CodecType(State().output.typeCode);
  Handle data = nullptr, desc = nullptr;
  try {
    const Rect bounds = frame->Bounds();
    SInt32 size = 0;
    frame->GetMaxCompressionSize(&bounds, 32, codecLosslessQuality, type, nullptr, &size);
    data = NewHandle(size);
    desc = NewHandle(4);
    if (data == nullptr || desc == nullptr) ThrowLException(kNilPointerError);
    HLock(data);
    frame->CompressImage(&bounds, codecLosslessQuality, type,
                         reinterpret_cast<ImageDescriptionHandle>(desc), *data);
    ++State().counts.codecFrames;
  } catch (const LException& e) {
    if (data) DisposeHandle(data);
    if (desc) DisposeHandle(desc);
    return SInt16(e.GetErrorCode());
  }
  HUnlock(data);
  DisposeHandle(data);
  DisposeHandle(desc);
  return noErr;
}

void Beep() {
  ++State().counts.beeps;
  if (ViewBackend* backend = GetDefaultViewBackend()) backend->Beep();
}

}  // namespace

SInt16 VideoMirrorShowFrame(const ClipRef& clip, const GrPortPtr& frame) {
  MirrorState& s = State();
  if (frame.IsEmpty()) return paramErr;
  if (frame->GetSerialNumber() == s.lastSerial && frame->GetChangeCount() == s.lastChange)
    return noErr;
  if (s.output.kind == kVideoMirrorCodecKind) return SendThroughCodec(frame);
  if (s.output.kind != kVideoMirrorOutputKind) {
    Beep();
    return noErr;
  }
  OSErr err = VideoMirrorStart();
  if (err != noErr) {
    VideoMirrorStop();
    return err;
  }
  StKeepPortAndResFile keep;
  if (frame->Bounds() != s.outputRect && s.sequence != 0) {
    CDSequenceEnd(s.sequence);
    s.sequence = 0;
  }
  if (s.sequence == 0 && (err = SetUpSequence()) != noErr) return err;
  // A paint stroke's loop sends frame after frame without an idle pass between them: the drawn
  // frame's completion waits in the queue, and is run here so that the stroke shows as it goes
  // (and its last frame is not the one dropped).
  if (s.busy) RunPendingCompletions();
  if (s.busy) return noErr;  // dropped; the same frame is sent when it comes again

  Clip* shown = clip.GetClip();
  if (shown == nullptr) ThrowLException(kNilPointerError, "video mirror: the view has no clip");
  s.busy = true;
  s.lastSerial = frame->GetSerialNumber();
  s.lastChange = frame->GetChangeCount();
  try {
    if (!shown->GetTransparent() && !(frame->Bounds() != s.outputRect)) {
      s.inFlight = std::make_unique<StLockPxls>(frame, kLockRead, kLockWait);
    } else {
      // Scaled to the output; a transparent clip lies over the port's background.
      GrPortPtr port;
      GraphicPort::NewOffscreen(port, s.outputRect, kPixelFormatBGRA, 0, 1);
      const Rect from = frame->Bounds();
      if (shown->GetTransparent()) port->EraseRect(s.outputRect);
      TransformBlit(frame, port, &from, &s.outputRect, 0,
                    shown->GetTransparent() ? kOverOp : kCopyOp);
      s.inFlight = std::make_unique<StLockPxls>(port, kLockWrite, kLockWait);
    }
    err =
        DecompressSequenceFrameWhen(s.sequence, s.inFlight->GetBaseAddr(),
                                    (**s.description).dataSize, 0, nullptr, &s.completion, nullptr);
  } catch (const LException& e) {
    err = OSErr(e.GetErrorCode());
  }
  if (err != noErr) {
    // Nothing was queued: no completion will come to end the frame.
    s.inFlight.reset();
    s.busy = false;
    ForgetLastFrame();
    return err;
  }
  ++s.counts.framesSent;
  Pump().StartRepeating();
  return noErr;
}

void VideoMirrorFrameDone(OSErr, SInt16, SInt32) {
  State().inFlight.reset();
  State().busy = false;
}

SInt16 VideoMirrorStart() {
  MirrorState& s = State();
  if (s.output.instance == nullptr) {
    const ComponentDescription want{s.output.kind, s.output.typeCode, s.output.thirdCode, 0, 1};
    Component c = FindNextComponent(nullptr, &want);
    OSErr err = c == nullptr ? OSErr(invalidComponentID) : OpenAComponent(c, &s.output.instance);
    if (err == noErr)
      err = QTVideoOutputSetDisplayMode(s.output.instance, SInt32(s.output.index & 0xFFFF));
    if (err == noErr) err = QTVideoOutputBegin(s.output.instance);
    if (err != noErr) {
      VideoMirrorStop();
      return err;
    }
    ForgetLastFrame();
  }
  if (s.description == nullptr)
    s.description = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(86));
  if (s.completion.completionProc == nullptr) s.completion = {VideoMirrorFrameDone, 1};
  return noErr;
}

SInt16 VideoMirrorStop() {
  MirrorState& s = State();
  if (s.sequence != 0) CDSequenceEnd(s.sequence);
  s.sequence = 0;
  if (s.description) DisposeHandle(reinterpret_cast<Handle>(s.description));
  s.description = nullptr;
  if (s.output.instance != nullptr) {
    QTVideoOutputEnd(s.output.instance);
    CloseComponent(s.output.instance);
    s.output.instance = nullptr;
  }
  s.completion = {nullptr, 0};
  ForgetLastFrame();
  return noErr;
}

void VideoMirrorFrameChanged() { ForgetLastFrame(); }

const VideoMirrorOutput& VideoMirrorState() { return State().output; }

void SetVideoMirrorOutput(const VideoMirrorOutput& output) {
  VideoMirrorStop();
  ForgetLastFrame();
  State().output = output;
  State().output.instance = nullptr;
}

SInt16 GetVideoOutputFormat(OSType* format) {
  if (format == nullptr) return paramErr;
  if (VideoMirrorStart() != noErr) return noErr;
  QTAtomContainer modes = nullptr;
  if (QTVideoOutputGetDisplayModeList(State().output.instance, &modes) != noErr) return noErr;
  const OSType preferred = *format;
  SInt16 result = noErr;
  QTLockContainer(modes);
  const QTAtom mode = QTFindChildByID(modes, kParentAtomIsContainer, kQTVODisplayModeItem,
                                      QTAtomID(State().output.index & 0xFFFF), nullptr);
  auto codeOf = [&](QTAtom atom, OSType* out) {
    SInt32 size = 0;
    Ptr data = nullptr;
    if (atom == 0 || QTGetAtomDataPtr(modes, atom, &size, &data) != noErr || size < 4) return false;
    const UInt8* b = reinterpret_cast<const UInt8*>(data);
    *out = OSType(b[0]) << 24 | OSType(b[1]) << 16 | OSType(b[2]) << 8 | b[3];
    return true;
  };
  if (mode == 0) {
    result = -2101;
  } else {
    OSType code = 0;
    if (codeOf(QTFindChildByID(modes, mode, kQTVOPixelType, 1, nullptr), &code)) *format = code;
    const QTAtom deco = QTFindChildByID(modes, mode, kQTVODecompressors, 1, nullptr);
    if (deco != 0) {
      OSType first = 0;
      bool any = false, found = false;
      for (QTAtomID id = 1;
           codeOf(QTFindChildByID(modes, deco, kQTVODecompressorType, id, nullptr), &code); ++id) {
        if (!any) first = code;
        any = true;
        found = found || code == preferred;
      }
      if (any) *format = found ? preferred : first;
    }
  }
  QTUnlockContainer(modes);
  QTDisposeAtomContainer(modes);
  return result;
}

ClipView* GetVideoMirrorView() { return State().view; }
void SetVideoMirrorView(ClipView* view) { State().view = view; }
void SetVideoMirrorLivePaint(bool on) { State().livePaint = on; }
bool GetVideoMirrorLivePaint() { return State().livePaint; }
const VideoMirrorCounts& GetVideoMirrorCounts() { return State().counts; }
bool IsVideoMirrorBusy() { return State().busy; }
