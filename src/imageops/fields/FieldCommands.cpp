/*
 * Rebuilds, shifts, splits or merges the interlaced fields of a clip's frames, one frame of the
 * in/out range at a time. Each command checks its clips and range first, then hands ForEachFrame a
 * callback that does the row work with the FieldRows primitives. Field filtering and reversing
 * write back into the frame they read, with one temporary port reused for the whole run. Splitting
 * and merging read a source clip and fill a second clip from its first frame on. InterlaceCommand
 * works out the size of that second clip, has it made, and then runs the split or the merge.
 */
#include "imageops/fields/FieldCommands.h"

#include <functional>

#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "graphics/PortUtilities.h"
#include "imageops/fields/FieldRows.h"
#include "platform/classlib/LException.h"

namespace {

// The null test has to stay first, because the frame and depth tests read through the clip.
// Callers may use the returned reference without testing it again.
Clip& ClipOf(FilmCanvas& canvas, const char* command) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "{}: the canvas has no clip", command);
  if (clip->GetFrameRange().empty)
    ThrowLException(kGenericError, "{}: the clip has no frames", command);
  if (PixelFormatDepth(clip->GetPixelFormat()) != 32)
    ThrowLException(kGenericError, "{}: a clip of {} bits, 32 needed", command,
                    PixelFormatDepth(clip->GetPixelFormat()));
  return *clip;
}

ClipFrameRange RangeOf(Clip& clip, const char* command) {
  const ClipFrameRange range = clip.GetInOutRange();
  if (range.empty) ThrowLException(kGenericError, "{}: the clip's in/out range is empty", command);
  return range;
}

// The frame loop the commands share: progress over the range, the first frame shown, each frame
// through work(frame number, port), the canvas drawn and moved on, a stop after the current frame.
void ForEachFrame(FilmCanvas& canvas, const ClipFrameRange& range, const std::string& title,
                  const std::function<void(SInt32, const GrPortPtr&)>& work) {
  Clip& clip = *canvas.GetClip();
  // Counted in 64 bits, since last - first + 1 can pass the SInt32 range. Frames 5 to 8 give 4,
  // the smallest count that shows the progress.
  const SInt64 count = SInt64(range.last) - range.first + 1;
  FrameRangeProgress& progress = canvas.GetProgress();
  progress.Begin(count > 3, title, range.first, range.last);
  // Closes the progress on every way out of the function, including an exception for a missing
  // port or one thrown by work.
  struct End {
    FrameRangeProgress& p;
    ~End() { p.End(); }
  } end{progress};
  canvas.ShowFrame(range.first);
  // A 64-bit counter lets the loop end even when range.last is the largest SInt32, where a 32-bit
  // ++f would overflow.
  for (SInt64 f = range.first; f <= range.last; ++f) {
    GrPortPtr port = clip.GetFrame(SInt32(f));
    if (!port) ThrowLException(kNilPointerError, "{}: frame {} has no port", title, f);
    work(SInt32(f), port);
    canvas.DrawNow();
    if (f < range.last) canvas.GoToFrame(SInt32(f + 1), true, false, false);
    port.Release();
    // Asked once the frame's work is complete, so a stop does not cut a frame's rows in half.
    if (progress.Update()) break;
  }
  if (count <= 3) canvas.InvalidateAll();
}

GrPortPtr NewTemporary(Clip& clip) { return clip.NewFramePort(kPixelFormatBGRA); }

void RebuildFromField(const GrPortPtr& from, const GrPortPtr& into, bool lowerField,
                      bool interpolate) {
  if (interpolate)
    lowerField ? InterpolateLowerFieldRows(from, into) : InterpolateUpperFieldRows(from, into);
  else
    lowerField ? DoubleFieldRows(from, into) : CopyFieldRows(from, into);
}

SInt16 RebuildOverRange(FilmCanvas& canvas, bool lowerField, bool interpolate) {
  // "Field Filter", 593 for doubling and 594 for interpolation.
  const std::string title = AppStringText(interpolate ? 594 : 593);
  const char* command = "field filter";
  Clip& clip = ClipOf(canvas, command);
  const ClipFrameRange range = RangeOf(clip, command);
  GrPortPtr temporary = NewTemporary(clip);
  // The rebuilt frame goes through the temporary because the interpolating primitives may not read
  // and write one port.
  ForEachFrame(canvas, range, title, [&](SInt32, const GrPortPtr& frame) {
    RebuildFromField(frame, temporary, lowerField, interpolate);
    CopyGrPort(temporary, frame);
  });
  return 0;
}

}  // namespace

SInt16 DuplicateFieldOverRange(FilmCanvas& canvas, bool lowerField) {
  return RebuildOverRange(canvas, lowerField, false);
}

SInt16 InterpolateFieldOverRange(FilmCanvas& canvas, bool lowerField) {
  return RebuildOverRange(canvas, lowerField, true);
}

SInt16 ReverseFieldOrder(FilmCanvas& canvas) {
  const char* command = "reverse field order";
  Clip& clip = ClipOf(canvas, command);
  const ClipFrameRange range = RangeOf(clip, command);
  GrPortPtr temporary = NewTemporary(clip);
  ForEachFrame(canvas, range, AppStringText(597), [&](SInt32, const GrPortPtr& frame) {
    // The frame is saved first, since ShiftRowsDown then writes over it. Moving row 4 to row 5
    // puts it in the other field, which is what reverses the order.
    CopyGrPort(frame, temporary);
    ShiftRowsDown(temporary, frame);
  });
  return 0;
}

SInt16 SplitFieldsToNewClip(FilmCanvas& source, FilmCanvas& target, bool lowerField,
                            bool interpolate) {
  const char* command = "field splitter";
  Clip& in = ClipOf(source, command);
  Clip& out = ClipOf(target, command);
  const ClipFrameRange range = RangeOf(in, command);
  SInt32 next = out.GetFrameRange().first;
  ForEachFrame(source, range, AppStringText(595), [&](SInt32, const GrPortPtr& frame) {
    bool lower = lowerField;
    // Two passes per source frame, the second with the other field. With a source range of 10 to
    // 12 and a new clip starting at 1, frame 11 fills frames 3 and 4.
    for (int half = 0; half < 2; ++half, lower = !lower) {
      if (!out.GetFrameRange().Contains(next))
        ThrowLException(kGenericError, "field splitter: new clip has no frame {}", next);
      RebuildFromField(frame, out.GetFrame(next), lower, interpolate);
      ++next;
    }
  });
  target.InvalidateAll();
  return 0;
}

SInt16 MergeFieldsToNewClip(FilmCanvas& source, FilmCanvas& target, bool lowerField) {
  const char* command = "field merge";
  Clip& in = ClipOf(source, command);
  Clip& out = ClipOf(target, command);
  const ClipFrameRange range = RangeOf(in, command);
  const SInt64 pairs = (SInt64(range.last) - range.first + 1) / 2;
  // An odd last frame is cut off here: frames 5 to 9 make 2 pairs, and the loop walks 5 to 8.
  ClipFrameRange used{false, range.first, SInt32(range.first + 2 * pairs - 1)};
  if (pairs < 1) return 0;
  SInt32 next = out.GetFrameRange().first;
  GrPortPtr first;
  ForEachFrame(source, used, AppStringText(596), [&](SInt32 f, const GrPortPtr& frame) {
    // Pairs are counted from the range's first frame, not from even frame numbers, so a range from
    // 5 pairs 5 with 6. The first of a pair is just held until its partner comes; a stop between
    // the two writes nothing for that pair.
    if ((f - range.first) % 2 == 0) {
      first = frame;
      return;
    }
    if (!out.GetFrameRange().Contains(next))
      ThrowLException(kGenericError, "field merge: new clip has no frame {}", next);
    GrPortPtr merged = out.GetFrame(next++);
    if (lowerField) {
      TransferLowerFieldRows(first, merged);
      TransferUpperFieldRows(frame, merged);
    } else {
      TransferUpperFieldRows(first, merged);
      TransferLowerFieldRows(frame, merged);
    }
    first.Release();
  });
  target.InvalidateAll();
  return 0;
}

SInt16 InterlaceCommand(FilmCanvas& canvas, bool merge, bool lowerField, bool interpolate,
                        const std::function<FilmCanvas*(SInt32 frameCount)>& makeClip) {
  const char* command = merge ? "field merge" : "field splitter";
  Clip& clip = ClipOf(canvas, command);
  const ClipFrameRange range = RangeOf(clip, command);
  const SInt64 n = SInt64(range.last) - range.first + 1;
  // 7 frames merge into 3 or split into 14. Only a merge can give 0, as a range that passed
  // RangeOf has at least one frame.
  const SInt64 count = merge ? n / 2 : 2 * n;
  if (count < 1) {
    ShowWarningBox(GetAppString(1025));  // "It is not possible to interlace with one frame."
    return 0;
  }
  // makeClip takes an SInt32, so a doubled count beyond it is refused before the cast and before a
  // clip is made.
  if (count > 0x7FFFFFFF)
    ThrowLException(kGenericError, "{}: {} frames for the new clip", command, count);
  FilmCanvas* target = makeClip(SInt32(count));
  if (!target) return 0;
  const SInt16 result = merge ? MergeFieldsToNewClip(canvas, *target, lowerField)
                              : SplitFieldsToNewClip(canvas, *target, lowerField, interpolate);
  target->DrawNow();
  return result;
}
