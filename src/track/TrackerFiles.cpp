/*
 * Saves trackers to a binary file and reads them back, refits tracked points to a clip of another
 * frame size, and writes text exports. LoadTrackerFile returns the frame rectangle stored with the
 * trackers, which AdjustLoadedTrackers then needs along with the chosen way of fitting. The
 * adjustments change every tracker in the set that holds data, whether or not it came from the
 * file. WriteTrackerTextFile serves both the raw text export here and the keyframe exports.
 */
#include "track/TrackerFiles.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/Alerts.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFileStream.h"

namespace {

// Every tracker of the set holding tracked data; a tracked range that is empty fails (-1).
template <class F>
void ForEachTrackedPoint(MultiTrackers& set, F f) {
  TrackerIterator it(&set, kTrackerHasData);
  Tracker* t;
  while (it.Next(t)) {
    const TrackRange& r = t->GetTrackedRange();
    // The ends are copied before the loop, so a callback that sets points cannot move the loop's
    // bounds.
    const SInt32 first = r.GetFirst(), last = r.GetLast();
    for (SInt32 frame = first; frame <= last; ++frame) {
      float x, y;
      t->GetPoint(frame, x, y, false);
      f(*t, frame, x, y);
    }
  }
}

}  // namespace

void WriteTrackerFile(LStream& s, const Rect& frameRect, MultiTrackers& set) {
  s.SetByteOrder(LStream::ByteOrder::BigEndian);
  s.WriteInt32(kTrackerFileVersion);
  s.WriteUInt8(0);
  // The same rectangle goes out twice: ReadTrackerFile skips the first along with the byte before
  // it and returns the second, so all three must stay in this order.
  s.WriteRect(frameRect);
  s.WriteRect(frameRect);
  s.WriteUInt32(UInt32(set.GetCount()));
  for (SInt32 i = 1; i <= set.GetCount(); ++i) set.FetchItemAt(i)->Write(s);
}

Rect ReadTrackerFile(LStream& s, MultiTrackers& set) {
  s.SetByteOrder(LStream::ByteOrder::BigEndian);
  const SInt32 version = s.ReadInt32();
  if (version < 1)
    ThrowLException(kGenericError, "tracker file: version {}, 1 or above allowed", version);
  // Version 1 lacks these nine bytes; versions above 2 are read with the layout of version 2.
  if (version > 1) {
    s.ReadUInt8();
    s.ReadRect();
  }
  const Rect saved = s.ReadRect();
  const UInt32 count = s.ReadUInt32();
  // Checked before a tracker is made, so a count too large for the file fails at once. The product
  // is 64-bit; 1000 trackers need at least 97000 bytes.
  const SInt64 atLeast = SInt64(count) * kMinTrackerRecordBytes;
  if (atLeast > s.GetBytesRemaining())
    ThrowLException(eofErr, "tracker file: {} trackers of at least {} bytes, {} bytes left",
                    SInt64(count), SInt32(kMinTrackerRecordBytes), s.GetBytesRemaining());
  SInt64 budget = kTrackerFileFrameBudget;
  for (UInt32 i = 0; i < count; ++i) {
    // The unique_ptr owns the tracker until Read has succeeded. A tracker whose record fails is
    // deleted, while those before it already belong to the set.
    auto t = std::make_unique<Tracker>(set.GetClipRef(), 0, 0, set.GetCount());
    t->Read(s, &budget);
    set.AddTracker(t.release());
  }
  return saved;
}

// An LException ends here: it is reported and not rethrown, so a normal return does not tell the
// caller that the file was saved.
void SaveTrackerFile(const FSSpec& spec, const Rect& frameRect, MultiTrackers& set) {
  LFileStream file(spec);
  try {
    file.CreateNewDataFile(kTrackerFileCreator, kTrackerFileType);
    file.OpenDataFork(fsRdWrPerm);
    WriteTrackerFile(file, frameRect, set);
    file.CloseDataFork();
  } catch (const LException& e) {
    file.CloseDataFork();
    ReportOSErr(SInt16(e.GetErrorCode()));
  }
}

Rect LoadTrackerFile(const FSSpec& spec, MultiTrackers& set) {
  LFileStream file(spec);
  // Opened outside the try, since a failure here leaves no open fork to close.
  file.OpenDataFork(fsRdPerm);
  try {
    const Rect saved = ReadTrackerFile(file, set);
    file.CloseDataFork();
    return saved;
  } catch (...) {
    file.CloseDataFork();
    throw;
  }
}

void OffsetTrackers(float dx, float dy, MultiTrackers& set) {
  ForEachTrackedPoint(set, [dx, dy](Tracker& t, SInt32 frame, float x, float y) {
    t.SetPoint(frame, x + dx, y + dy);
  });
}

void CenterTrackersOnClip(const Rect& saved, const Rect& clip, MultiTrackers& set) {
  const SInt32 clipW = clip.right - clip.left, clipH = clip.bottom - clip.top;
  const SInt32 savedW = saved.right - saved.left, savedH = saved.bottom - saved.top;
  // The halves are whole numbers, so the shift is too: widths 720 and 641 give 360 - 320 = 40.
  // Only the sizes count, not where the rectangles start.
  OffsetTrackers(float(clipW / 2 - savedW / 2), float(clipH / 2 - savedH / 2), set);
}

void ScaleTrackersToClip(bool keepRatio, const Rect& saved, const Rect& clip, MultiTrackers& set) {
  const SInt32 savedW = saved.right - saved.left, savedH = saved.bottom - saved.top;
  // A saved frame of no width or height gives no scale: nothing to fit.
  if (savedW == 0 || savedH == 0) return;
  float sx = float(clip.right - clip.left) / float(savedW);
  float sy = float(clip.bottom - clip.top) / float(savedH);
  // The smaller factor fits both directions: 640 x 480 into 720 x 486 gives 1.125 and 1.0125, so
  // both become 1.0125.
  if (keepRatio) sx = sy = sx < sy ? sx : sy;
  ForEachTrackedPoint(set, [sx, sy](Tracker& t, SInt32 frame, float x, float y) {
    t.SetPoint(frame, x * sx, y * sy);
  });
}

void AdjustLoadedTrackers(TrackerResizeChoice choice, const Rect& saved, const Rect& clip,
                          MultiTrackers& set) {
  switch (choice) {
    case TrackerResizeChoice::kKeepSize:
      return;
    case TrackerResizeChoice::kKeepSizeCentered:
      CenterTrackersOnClip(saved, clip, set);
      return;
    case TrackerResizeChoice::kAdjustSizeAndRatio:
      ScaleTrackersToClip(false, saved, clip, set);
      return;
    case TrackerResizeChoice::kAdjustSizeKeepRatio:
      ScaleTrackersToClip(true, saved, clip, set);
      return;
  }
}

void BuildRawTrackerText(SInt32 first, SInt32 last, MultiTrackers& set, PtrString& text) {
  TrackerIterator it(&set, kTrackerSelected);
  const SInt32 count = it.Count();
  if (count == 0) return;
  text.AppendCString("# Raw Tracker Data");
  text.AppendNewline();
  text.AppendNewline();
  text.AppendCString("Trackers:");
  text.AppendTabLong(count);
  text.AppendNewline();
  text.AppendCString("Frames:");
  text.AppendTabLong(last - first + 1);
  text.AppendNewline();
  Tracker* t;
  // Numbers the selected trackers from 1 in iteration order; it is not their place in the set.
  SInt32 k = 0;
  while (it.Next(t)) {
    ++k;
    Str255 name;
    t->GetName(name);
    text.AppendNewline();
    text.AppendNewline();
    text.AppendCStringLine("Num\tName\tFrame\tX Pos\tY Pos");
    for (SInt32 f = first; f <= last; ++f) {
      float x, y;
      t->GetPoint(f, x, y, false);
      text.AppendLong(k);
      text.AppendTabPString(name);
      text.AppendTabLong(f);
      text.AppendTab();
      AppendKeyframeNumber(text, x, 3);
      text.AppendTab();
      AppendKeyframeNumber(text, y, 3);
      text.AppendNewline();
    }
  }
}

OSErr ExportRawTrackerText(const FSSpec& spec, SInt32 first, SInt32 last, MultiTrackers& set) {
  return WriteTrackerTextFile(
      spec, kTrackerFileCreator, kTrackerTextCapacity,
      [&](PtrString& text) { BuildRawTrackerText(first, last, set, text); });
}

OSErr WriteTrackerTextFile(const FSSpec& spec, OSType creator, SInt32 capacity,
                           const std::function<void(PtrString&)>& build) {
  std::unique_ptr<PtrString> text;
  try {
    text = std::make_unique<PtrString>(capacity);
  } catch (const LException&) {
    return memFullErr;
  }
  // Built before the file is created, so a build that throws leaves no new file behind. Only a
  // failure to get the buffer comes back as a code.
  build(*text);
  LFileStream file(spec);
  file.CreateNewDataFile(creator, kTrackerTextType);
  file.OpenDataFork(fsRdWrPerm);
  try {
    file.WriteBlock(text->GetData(), text->GetLength());
  } catch (...) {
    file.CloseDataFork();
    throw;
  }
  file.CloseDataFork();
  return noErr;
}
