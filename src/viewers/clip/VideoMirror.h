// The video mirror: the frames one clip or composition view shows, copied to a video output as
// well (a display mode of a 'vout' component, or a hardware codec 'imdc'), chosen under
// "Hardware codec:" in the render settings. All of it is program-wide; there is one output.
//
//   closed  no instance, no sequence, no description      start-up, a stop, a failed start or
//   set-up open    the instance begun, an empty description      VideoMirrorStart ready   a
//   decompression sequence into the output's world, the output rectangle
//
// A frame is handed to the sequence asynchronously; from then until its completion routine
// (VideoMirrorFrameDone, run when the main thread is idle, or by the next frame sent, which
// waits for the completions queued before it) the mirror is busy, the frame's pixels stay locked
// in the frame in flight, and a frame sent while the completion has not come is dropped. An
// unchanged frame (the same port serial number and change count as the last one sent) is not sent
// again.
#pragma once

#include <array>

#include "graphics/GraphicPort.h"
#include "platform/movie/Components.h"

class ClipRef;
class ClipView;

constexpr UInt32 kVideoMirrorOutputKind = 0x766F7574;  // 'vout'
constexpr UInt32 kVideoMirrorCodecKind = 0x696D6463;   // 'imdc'

// Five words; the fourth (the open instance) is run-time state and never stored.
struct VideoMirrorOutput {
  UInt32 kind = 0;  // 0: none
  UInt32 typeCode = 0;
  UInt32 thirdCode = 0;
  ComponentInstance instance = nullptr;
  UInt32 index = 0;  // the display mode's ID; its low 16 bits are used

  // The stored form: word 3 written as 0 and never read back.
  std::array<UInt32, 5> ToWords() const { return {kind, typeCode, thirdCode, 0, index}; }
  static VideoMirrorOutput FromWords(const std::array<UInt32, 5>& w) {
    return VideoMirrorOutput{w[0], w[1], w[2], nullptr, w[4]};
  }
  bool SameChoice(const VideoMirrorOutput& o) const {
    return kind == o.kind && typeCode == o.typeCode && thirdCode == o.thirdCode && index == o.index;
  }
};

// The frame port of the showing view with that view's clip reference (its "Transparent" option
// decides how the frame is laid onto the output). The callers do not look at the result.
SInt16 VideoMirrorShowFrame(const ClipRef& clip, const GrPortPtr& frame);
// The pixels of the last frame sent changed without its change count rising (a stroke raises it
// once, when it takes the frame's pixels, then paints on): the next frame is sent whatever its
// count.
void VideoMirrorFrameChanged();
SInt16 VideoMirrorStart();
SInt16 VideoMirrorStop();
void VideoMirrorFrameDone(OSErr result, SInt16 flags, SInt32 refcon);
const VideoMirrorOutput& VideoMirrorState();
// Stops the output and keeps the choice with its instance word cleared.
void SetVideoMirrorOutput(const VideoMirrorOutput& output);
// The output's pixel format: in, the preferred one; out, the one to use.
SInt16 GetVideoOutputFormat(OSType* format);

// The view whose frames go to the output too: set and cleared by the clip window's "Video Mirror"
// command, cleared by the view's destructor.
ClipView* GetVideoMirrorView();
void SetVideoMirrorView(ClipView* view);

// "Video mirror live paint updating": an immediate update (painting's) sends the frame only while
// it is on or Alt is down. The preferences set it.
void SetVideoMirrorLivePaint(bool on);
bool GetVideoMirrorLivePaint();

// What the mirror has done, for tests: frames handed to the output and hardware-codec frames
// compressed, the sequences set up, beeps.
struct VideoMirrorCounts {
  SInt32 framesSent = 0;
  SInt32 codecFrames = 0;
  SInt32 setUps = 0;
  SInt32 beeps = 0;
};
const VideoMirrorCounts& GetVideoMirrorCounts();
bool IsVideoMirrorBusy();
