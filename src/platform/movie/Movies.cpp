/*
 * Serves a movie toolbox from one open file: it reads and creates movies, draws their frames, and
 * edits tracks, samples and edit lists. Drawing maps the current movie time through a track's edit
 * segments to a sample index, then decodes from the nearest key frame with an in-house codec, or
 * lets FFmpeg decode the frame by its index. New samples are appended to an open 'mdat' atom,
 * which has to be closed before a fresh movie atom is appended behind it. Errors go to one state
 * shared by all movies, which most entry points reset on entry, so read it before the next call.
 */
#include "platform/movie/Movies.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/movie/Codecs.h"
#include "platform/movie/LibavMovie.h"
#include "platform/movie/MovieFile.h"
#include "platform/movie/MovieFormat.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"

// Only the way back to its track. A Media handle is a pointer into the TrackRecord, so it lives
// exactly as long as the track.
struct MediaRecord {
  TrackRecord* track = nullptr;
};

// Must not move once made: media.track and the Track and Media handles given to callers point into
// it, which is why the movie holds tracks by unique_ptr.
struct TrackRecord {
  // Back pointer, not owned; it gives the time scale, the file and the shared sample buffer.
  MovieRecord* movie = nullptr;
  MovieTrackData data;
  MediaRecord media;
  // False for a new track until NewTrackMedia; Snapshot leaves such a track out, so it is not
  // written.
  bool hasMedia = false;
  // Kept parallel to data.samples and never decreasing, as the binary searches over it need.
  std::vector<SInt64> starts;  // media time of each sample's start
  // The last decoded frame, kept so that the next one in order decodes alone.
  GWorldPtr frameWorld = nullptr;
  // Index of the sample whose picture is in frameWorld; -1 when that picture cannot serve as the
  // base for the next one.
  SInt64 decoded = -1;
  UInt32 decodedDescription = 0;
  // A track read through FFmpeg: its samples are the frames in presentation order, each decoded
  // by it.
  std::unique_ptr<LibavMovie> libav;

  // The world is a raw toolbox pointer, so nothing else frees it.
  ~TrackRecord() {
    if (frameWorld) DisposeGWorld(frameWorld);
  }
};

// What a Movie handle points to. DisposeMovie frees it with its tracks, while the file stays open
// until CloseMovieFile.
struct MovieRecord {
  // Units per second for edit durations and the current time: at 600, a time of 300 is half a
  // second.
  SInt32 timeScale = 600;
  std::vector<std::unique_ptr<TrackRecord>> tracks;
  SInt16 fileRef = 0;  // the file its samples are read from and written to; 0: none
  // Where the movie atom in force lies, -1 before there is one; WriteMovieAtom turns it into free
  // space once its successor is written.
  SInt64 moovOffset = -1, moovSize = 0;
  SInt64 mdatStart = -1;  // the 'mdat' atom being appended to, -1 when none is open
  bool cutShort = false;  // the file ends inside an atom that still counts the bytes it lost
  // While false, the box is worked out from the tracks at each request, so it follows tracks added
  // later.
  bool boxSet = false;
  Rect box{0, 0, 0, 0};
  // Borrowed, never freed here. Null means the port that is current when MoviesTask runs.
  CGrafPtr world = nullptr;
  // In the movie's time scale; -1 stands for any negative time, at which no frame is drawn.
  TimeValue time = 0;
  // Shared by all tracks of the movie to spare allocations; its bytes mean something only during
  // one decoding step.
  std::vector<UInt8> sampleBuffer;
};

// A copy of a track's edits. The flag is kept as well, since an empty list means "shows nothing"
// with it and "plays the media once" without it.
struct TrackEditStateRecord {
  bool hasEdits = false;
  std::vector<MovieEdit> edits;
};

namespace {

// Frames larger than this are damage, not pictures: their working world alone would be 256 MB.
constexpr SInt64 kMaxFramePixels = 64LL << 20;

// One error for all movies, not one per movie.
OSErr gError = noErr;
ErrorText gErrorText;

// For entry points only. A helper calling this midway would wipe an error that its caller is about
// to return.
void Clear() {
  gError = noErr;
  gErrorText = ErrorText();
}
// Returns the code it records, so that a caller can write "return Fail(err)". The text is replaced
// too, by an empty one when none is given.
OSErr Fail(OSErr err, const ErrorText& why = ErrorText()) {
  gError = err;
  gErrorText = why;
  return err;
}

// All of the bytes or false. File positions here are signed 32-bit, so larger offsets are refused
// before the cast could turn them negative. Moves the file mark.
bool ReadAt(SInt16 ref, SInt64 offset, void* buffer, size_t count) {
  if (offset < 0 || offset > 0x7FFFFFFF || count > 0x7FFFFFFF) return false;
  if (SetFPos(ref, fsFromStart, SInt32(offset)) != noErr) return false;
  SInt32 n = SInt32(count);
  return FSRead(ref, &n, buffer) == noErr && n == SInt32(count);
}

// The limit is tested by subtraction: 8 bytes at 0x7FFFFFF8 leave room for 7, so the result is
// dskFulErr. A short write that reports no error becomes ioErr.
OSErr WriteAt(SInt16 ref, SInt64 offset, const void* buffer, size_t count) {
  if (offset < 0 || SInt64(count) > 0x7FFFFFFF - offset) return dskFulErr;
  OSErr err = SetFPos(ref, fsFromStart, SInt32(offset));
  if (err != noErr) return err;
  SInt32 n = SInt32(count);
  err = FSWrite(ref, &n, buffer);
  return err == noErr && n != SInt32(count) ? OSErr(ioErr) : err;
}

// -1 on failure, a value no real size has, so callers test for less than 0.
SInt64 FileSize(SInt16 ref) {
  SInt32 eof = 0;
  return GetEOF(ref, &eof) == noErr ? eof : -1;
}

// Multiplies first, then truncates: 1001 units at media scale 30000 become 1001 * 600 / 30000 = 20
// in a movie of scale 600. mediaScale must not be 0.
SInt64 MediaToMovie(SInt64 t, SInt32 mediaScale, SInt32 movieScale) {
  return t * movieScale / mediaScale;
}

// Running sum of the durations: 10, 20, 10 give starts of 0, 10, 30 and a media duration of 40.
void IndexStarts(TrackRecord& t) {
  t.starts.resize(t.data.samples.size());
  SInt64 at = 0;
  for (size_t i = 0; i < t.data.samples.size(); ++i) {
    t.starts[i] = at;
    at += t.data.samples[i].duration;
  }
  // The sum replaces the stored duration, except for media other than video without samples, which
  // has nothing to sum and keeps its own.
  t.data.mediaDuration =
      t.data.mediaType == VideoMediaType || !t.data.samples.empty() ? at : t.data.mediaDuration;
}

// No list of types, or a count of 0, lets every track through.
bool Wanted(const TrackRecord& t, SInt16 count, const OSType* types) {
  if (count <= 0 || types == nullptr) return true;
  for (SInt16 i = 0; i < count; ++i)
    if (types[i] == t.data.mediaType) return true;
  return false;
}

// The segments of a track, with the implicit one of a track without edits.
std::vector<MovieEdit> Segments(const TrackRecord& t) {
  // With hasEdits set, an empty list is returned as it is: the track then shows nothing, rather
  // than its whole media.
  if (t.data.hasEdits) return t.data.edits;
  MovieEdit whole;
  whole.duration = MediaToMovie(t.data.mediaDuration, t.data.mediaScale, t.movie->timeScale);
  whole.mediaTime = 0;
  return {whole};
}

// Movie time at which sample i shows inside a segment starting at segStart.
SInt64 SampleMovieStart(const TrackRecord& t, const MovieEdit& e, SInt64 segStart, size_t i) {
  // A segment may begin in the middle of its first sample. With the sample starting at 30 and the
  // segment's media at 40, the sample counts from 40 and so shows right at segStart.
  SInt64 media = std::max(t.starts[i], e.mediaTime);
  return segStart + MediaToMovie(media - e.mediaTime, t.data.mediaScale, t.movie->timeScale);
}

// The samples a segment shows: from the one showing at its start to the last that starts before its
// end, as [lo, hi).
void SegmentSamples(const TrackRecord& t, const MovieEdit& e, size_t& lo, size_t& hi) {
  // The segment's duration is in movie units; brought to media units it can be compared with the
  // sample starts.
  SInt64 mediaEnd = e.mediaTime + e.duration * t.data.mediaScale / t.movie->timeScale;
  // One before the first start beyond mediaTime is the sample showing then. For starts 0, 10, 30
  // and media time 15, upper_bound gives 2 and lo becomes 1.
  lo = size_t(std::upper_bound(t.starts.begin(), t.starts.end(), e.mediaTime) - t.starts.begin());
  lo = lo > 0 ? lo - 1 : 0;
  // lower_bound leaves out a sample that starts exactly at the end: with mediaEnd 30 in the same
  // example, hi is 2 and only sample 1 is shown.
  hi = size_t(std::lower_bound(t.starts.begin(), t.starts.end(), mediaEnd) - t.starts.begin());
  if (hi <= lo && lo < t.starts.size()) hi = lo + 1;  // a segment within one sample
}

// The first sample in [lo, hi) that shows at or after `time` (after it when !edgeOK), by the
// same mapping of media to movie time that the interesting times use.
size_t FirstShownFrom(const TrackRecord& t, const MovieEdit& e, SInt64 segStart, size_t lo,
                      size_t hi, SInt64 time, bool edgeOK) {
  // Binary search, valid because movie starts never decrease from lo to hi. Gives hi when no
  // sample qualifies.
  size_t i = lo, count = hi - lo;
  while (count > 0) {
    size_t step = count / 2;
    SInt64 at = SampleMovieStart(t, e, segStart, i + step);
    // For samples showing at 0, 20 and 40 and a time of 20, edgeOK finds the one at 20, otherwise
    // the one at 40.
    if (edgeOK ? at < time : at <= time) {
      i += step + 1;
      count -= step + 1;
    } else {
      count = step;
    }
  }
  return i;
}

// The sample shown at movie time `time`, -1 for none: the last one that starts at or before it.
SInt64 SampleAt(const TrackRecord& t, SInt64 time) {
  if (t.data.samples.empty()) return -1;
  SInt64 segStart = 0;
  std::vector<MovieEdit> segments = Segments(t);
  for (size_t s = 0; s < segments.size(); ++s) {
    const MovieEdit& e = segments[s];
    // A border between segments belongs to the later one, but the very end belongs to the last, so
    // a movie set to its full duration still shows its last frame. With segments of 100 and 50,
    // time 100 falls in the second, and so does 150.
    bool last = s + 1 == segments.size();
    if (time >= segStart &&
        (time < segStart + e.duration || (last && time == segStart + e.duration))) {
      // A gap: nothing shows here.
      if (e.mediaTime < 0) return -1;
      size_t lo = 0, hi = 0;
      SegmentSamples(t, e, lo, hi);
      // The search compares movie times on purpose. At scales 30000 and 600 a sample starting at
      // 1001 shows from movie time 20, yet 20 turned back into media time is 1000, which would
      // pick the sample before it.
      size_t after = FirstShownFrom(t, e, segStart, lo, hi, time, false);
      return after > lo ? SInt64(after) - 1 : SInt64(lo);
    }
    segStart += e.duration;
  }
  // Negative, or beyond the end of the last segment.
  return -1;
}

// Stops at the first description that cannot be decoded and leaves the reason in the shared error,
// where NewMovieFromFile picks it up.
bool CheckCodecs(const MovieData& data) {
  UInt32 number = 0;
  for (const MovieTrackData& t : data.tracks) {
    // Counts tracks of all media types, so the number in the message matches the index
    // GetMovieIndTrack takes.
    ++number;
    if (t.mediaType != VideoMediaType) continue;
    for (const std::vector<UInt8>& bytes : t.descriptions) {
      ImageDescription d;
      if (!ReadImageDescription(bytes.data(), bytes.size(), d)) continue;  // checked by the reader
      const CodecInfo* codec = FindCodecInfo(d.cType);
      if (codec == nullptr) {
        Fail(noCodecErr, ErrorText("movie: track {} uses codec {}, which is not available", number,
                                   TagText(d.cType)));
        return false;
      }
      if (!codec->depthOK(d.depth)) {
        Fail(noCodecErr, ErrorText("movie: track {} uses codec {} at depth {}, which is not "
                                   "available",
                                   number, TagText(d.cType), d.depth));
        return false;
      }
      // The limit itself is allowed: 8192 x 8192 is exactly 64 << 20 pixels.
      if (SInt64(d.width) * d.height > kMaxFramePixels) {
        Fail(badImageDescription, ErrorText("movie: track {} frame of {} x {}, at most {} pixels "
                                            "allowed",
                                            number, d.width, d.height, kMaxFramePixels));
        return false;
      }
    }
  }
  return true;
}

// An unreadable description counts as a foreign codec; a movie without video tracks passes. Unlike
// CheckCodecs, this leaves the error state alone.
bool OnlyCodecs(const MovieData& data, std::initializer_list<CodecType> types) {
  for (const MovieTrackData& t : data.tracks) {
    if (t.mediaType != VideoMediaType) continue;
    for (const std::vector<UInt8>& bytes : t.descriptions) {
      ImageDescription d;
      if (!ReadImageDescription(bytes.data(), bytes.size(), d) ||
          std::find(types.begin(), types.end(), d.cType) == types.end())
        return false;
    }
  }
  return true;
}

// Takes over the data. The returned pointer stays valid while the movie lives, since moving the
// unique_ptr into the vector does not move the record.
TrackRecord* AddTrack(MovieRecord* m, MovieTrackData data) {
  auto t = std::make_unique<TrackRecord>();
  t->movie = m;
  t->data = std::move(data);
  t->media.track = t.get();
  t->hasMedia = t->data.mediaType != 0;
  // Needs the samples in place, and has to run before any lookup by time.
  IndexStarts(*t);
  m->tracks.push_back(std::move(t));
  return m->tracks.back().get();
}

// Samples of such a track carry durations only, no file offsets or sizes, so no movie atom can be
// built from them.
bool ReadThroughLibav(const MovieRecord* m) {
  for (const auto& t : m->tracks)
    if (t->libav) return true;
  return false;
}

// The copy the movie atom is built from; tracks still without media are left out.
MovieData Snapshot(const MovieRecord* m) {
  MovieData d;
  d.timeScale = m->timeScale;
  for (const auto& t : m->tracks)
    if (t->hasMedia) d.tracks.push_back(t->data);
  return d;
}

// Ends the open 'mdat' atom at the end of the file.
OSErr CloseMovieData(MovieRecord* m) {
  // No atom is open, as when only edits were changed.
  if (m->mdatStart < 0) return noErr;
  SInt64 end = FileSize(m->fileRef);
  if (end < 0) return ioErr;
  UInt8 size[4];
  // The size counts the header: an atom at 20 holding 100 bytes of samples ends at 128 and gets
  // 108.
  WriteBE32(size, UInt32(end - m->mdatStart));
  OSErr err = WriteAt(m->fileRef, m->mdatStart, size, 4);
  // Left open when the write failed, so that a later call tries again.
  if (err == noErr) m->mdatStart = -1;
  return err;
}

// A file cut short ends inside its last atom, whose size still counts the bytes it lost: before
// anything is appended, that atom is ended where the file ends, so what follows it is read.
OSErr EndCutShortAtom(MovieRecord* m) {
  if (!m->cutShort) return noErr;
  const SInt64 size = FileSize(m->fileRef);
  if (size < 0) return ioErr;
  // Walks the top-level atoms; fewer than 8 bytes at the end cannot hold a header.
  for (SInt64 at = 0; size - at >= 8;) {
    UInt8 h[16];
    if (!ReadAt(m->fileRef, at, h, 8)) return ioErr;
    UInt64 n = ReadBE32(h);
    UInt64 header = 8;
    // The real size is in the 8 bytes after the type, and the header is 16 bytes long.
    if (n == 1) {
      if (size - at < 16 || !ReadAt(m->fileRef, at + 8, h + 8, 8)) break;
      n = ReadBE64(h + 8);
      header = 16;
    }
    if (n == 0 || n < header) break;  // to the end already; damage the reader skipped
    // In a file of 5000 bytes, an atom at 1000 that claims 9000 is given 4000, the bytes really
    // there.
    if (n > UInt64(size - at)) {
      UInt8 field[8];
      OSErr err;
      // Patches whichever size field the atom uses, in place, so no data moves and the sample
      // offsets stay right.
      if (header == 8) {
        WriteBE32(field, UInt32(size - at));
        err = WriteAt(m->fileRef, at, field, 4);
      } else {
        WriteBE64(field, UInt64(size - at));
        err = WriteAt(m->fileRef, at + 8, field, 8);
      }
      if (err != noErr) return err;
      break;
    }
    at += SInt64(n);
  }
  // Reached also when no atom needed the change, so the walk is not repeated; an error above
  // leaves the flag set for another try.
  m->cutShort = false;
  return noErr;
}

// Appends the movie atom; then marks the one it replaces as free space.
OSErr WriteMovieAtom(MovieRecord* m, SInt16 ref) {
  // The tables hold offsets into the movie's own file, so the atom can go to no other.
  if (ref == 0 || ref != m->fileRef) return Fail(paramErr);
  if (ReadThroughLibav(m))
    return Fail(paramErr, ErrorText("movie: read through FFmpeg, it cannot be written back"));
  if (OSErr err = EndCutShortAtom(m); err != noErr) return Fail(err);
  // Takes the end of the file as the end of the sample data, so it has to come before the movie
  // atom is appended; otherwise 'mdat' would swallow that atom.
  OSErr err = CloseMovieData(m);
  if (err != noErr) return Fail(err);
  std::vector<UInt8> atom = BuildMovieAtom(Snapshot(m));
  SInt64 end = FileSize(ref);
  if (end < 0) return Fail(ioErr);
  // Written while the old atom is still in force: if this fails, the file keeps the movie it had.
  err = WriteAt(ref, end, atom.data(), atom.size());
  if (err != noErr) return Fail(err);
  // Only the type, 4 bytes into the atom, changes. The size stays, so readers step over the old
  // atom and nothing behind it moves.
  if (m->moovOffset >= 0) {
    UInt8 type[4];
    WriteBE32(type, moov::kFree);
    err = WriteAt(ref, m->moovOffset + 4, type, 4);
    if (err != noErr) return Fail(err);
  }
  // Remembered so that the next update frees this one in turn.
  m->moovOffset = end;
  m->moovSize = SInt64(atom.size());
  return noErr;
}

// Splits the track's edits at movie time t; the index of the first segment from t on. A time past
// the end adds an empty segment up to it.
size_t SplitEdits(TrackRecord& t, SInt64 time) {
  // Works on the stored list, so MakeEditsExplicit has to come first. One segment of 600 split at
  // 200 becomes 200 and 400, and the result is 1.
  std::vector<MovieEdit>& edits = t.data.edits;
  SInt64 at = 0;
  for (size_t i = 0; i < edits.size(); ++i) {
    // A border is already there; splitting again would leave a piece of length 0.
    if (time == at) return i;
    if (time < at + edits[i].duration) {
      MovieEdit tail = edits[i];
      SInt64 head = time - at;
      tail.duration -= head;
      // The tail starts later in the media by the head's length in media units: 200 at movie scale
      // 600 is 10000 at media scale 30000. A gap keeps its -1.
      if (tail.mediaTime >= 0) tail.mediaTime += head * t.data.mediaScale / t.movie->timeScale;
      edits[i].duration = head;
      edits.insert(edits.begin() + SInt64(i) + 1, tail);
      return i + 1;
    }
    at += edits[i].duration;
  }
  // Fills the space up to the requested time, so that what the caller inserts next starts exactly
  // there.
  if (time > at) {
    MovieEdit gap;
    gap.duration = time - at;
    gap.mediaTime = -1;
    edits.push_back(gap);
  }
  return edits.size();
}

// A track read without edits plays its media once; editing makes that one segment explicit.
void MakeEditsExplicit(TrackRecord& t) {
  if (t.data.hasEdits) return;
  // Read before hasEdits is set, as Segments would otherwise return the still empty list.
  t.data.edits = Segments(t);
  // Media without length gives no segment at all, not one of duration 0.
  if (t.data.edits.size() == 1 && t.data.edits[0].duration == 0) t.data.edits.clear();
  t.data.hasEdits = true;
}

// Keeps the world while size and pixel format still match, since a difference frame is decoded
// over the picture in it.
bool EnsureFrameWorld(TrackRecord& t, const ImageDescription& d) {
  if (t.frameWorld) {
    PixMapHandle pm = GetGWorldPixMap(t.frameWorld);
    const Rect& b = (**pm).bounds;
    // Depth 40 decodes into 8-bit indexed grey, every other depth into 32-bit ARGB.
    OSType want = d.depth == 40 ? OSType(k8IndexedGrayPixelFormat) : OSType(k32ARGBPixelFormat);
    if (b.right == d.width && b.bottom == d.height && GetPixMapPixelFormat(*pm) == want)
      return true;
    DisposeGWorld(t.frameWorld);
    t.frameWorld = nullptr;
    // The previous picture went with its world, so it is no base for another frame.
    t.decoded = -1;
  }
  // A Rect is top, left, bottom, right: the height comes before the width.
  Rect r{0, 0, d.height, d.width};
  OSType format = d.depth == 40 ? OSType(k8IndexedGrayPixelFormat) : OSType(k32ARGBPixelFormat);
  return QTNewGWorld(&t.frameWorld, format, &r, nullptr, nullptr, 0) == noErr &&
         t.frameWorld != nullptr;
}

// Decodes sample `index` into the track's frame world, from the key frame before it when needed.
OSErr DecodeTo(TrackRecord& t, SInt64 index) {
  // Redrawing at an unchanged time costs no decoding.
  if (t.decoded == index && t.frameWorld) return noErr;
  if (t.libav) {
    ImageDescription d;
    // A track read through FFmpeg has exactly one description, the one LibavMovieRecord made.
    const std::vector<UInt8>& bytes = t.data.descriptions[0];
    if (!ReadImageDescription(bytes.data(), bytes.size(), d)) return Fail(badImageDescription);
    if (!EnsureFrameWorld(t, d)) return Fail(memFullErr);
    PixMapHandle pm = GetGWorldPixMap(t.frameWorld);
    CodecFrame frame{reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)), QTGetPixMapHandleRowBytes(pm),
                     d.width, d.height, 32};
    ErrorText why;
    // Dropped before decoding: if that fails, the world may hold part of a frame.
    t.decoded = -1;
    if (!t.libav->Decode(size_t(index), frame, why))
      return Fail(codecBadDataErr, ErrorText("movie: {}", why.c_str()));
    t.decoded = index;
    return noErr;
  }
  const std::vector<MovieSample>& samples = t.data.samples;
  // Walks back to the nearest sync sample; sample 0 is taken as a key frame whether marked or not.
  SInt64 key = index;
  while (key > 0 && !samples[size_t(key)].sync) --key;
  // Goes on from the frame held if it lies between the key frame and the target. With key 10 and
  // target 15, a held 12 starts at 13, while a held 7 or 20 starts again at 10.
  SInt64 from = t.decoded >= key && t.decoded < index && t.frameWorld ? t.decoded + 1 : key;
  MovieRecord* m = t.movie;
  for (SInt64 i = from; i <= index; ++i) {
    const MovieSample& s = samples[size_t(i)];
    ImageDescription d;
    // Description numbers are 1-based.
    const std::vector<UInt8>& bytes = t.data.descriptions[s.description - 1];
    if (!ReadImageDescription(bytes.data(), bytes.size(), d)) return Fail(badImageDescription);
    // Looked up again here because AddMediaSample takes descriptions without checking for a codec.
    const CodecInfo* codec = FindCodecInfo(d.cType);
    if (codec == nullptr || !codec->depthOK(d.depth))
      return Fail(noCodecErr, ErrorText("movie: codec {} at depth {} not available",
                                        TagText(d.cType), d.depth));
    if (!EnsureFrameWorld(t, d)) return Fail(memFullErr);
    m->sampleBuffer.resize(s.size);
    // An empty sample has nothing to read but still goes to the codec.
    if (s.size > 0 && !ReadAt(m->fileRef, s.offset, m->sampleBuffer.data(), s.size)) {
      // The chain of frames is broken, so the next call starts from a key frame.
      t.decoded = -1;
      return Fail(ioErr,
                  ErrorText("movie: sample {} at offset {} could not be read", i + 1, s.offset));
    }
    PixMapHandle pm = GetGWorldPixMap(t.frameWorld);
    CodecFrame frame{reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)), QTGetPixMapHandleRowBytes(pm),
                     d.width, d.height, d.depth};
    ErrorText why;
    if (!codec->decode(m->sampleBuffer.data(), s.size, frame, why)) {
      t.decoded = -1;
      return Fail(codecBadDataErr, ErrorText("movie: sample {}: {}", i + 1, why.c_str()));
    }
    // Recorded after each sample, so that the early returns above for a bad description or codec
    // leave the index matching the picture.
    t.decoded = i;
  }
  return noErr;
}

// Smallest box from the origin that holds every video track, enabled or not; empty without video.
Rect NaturalBox(const MovieRecord* m) {
  Rect r{0, 0, 0, 0};
  for (const auto& t : m->tracks) {
    if (t->data.mediaType != VideoMediaType) continue;
    // Rounds 16.16 to whole pixels: 320.5 is 0x01408000, plus 0x8000 is 0x01410000, so 321.
    SInt16 w = SInt16((t->data.width + 0x8000) >> 16), h = SInt16((t->data.height + 0x8000) >> 16);
    if (w > r.right) r.right = w;
    if (h > r.bottom) r.bottom = h;
  }
  return r;
}

// A movie of one video track whose frames FFmpeg reads and decodes.
std::unique_ptr<MovieRecord> LibavMovieRecord(std::unique_ptr<LibavMovie> libav, SInt16 fileRef) {
  // Builds the description that a parsed file would have supplied, so the media calls and DecodeTo
  // treat this track like the others.
  ImageDescription d{};
  d.idSize = 86;
  d.cType = libav->CodecType();
  d.dataRefIndex = 1;
  d.spatialQuality = codecNormalQuality;
  d.width = SInt16(libav->Width());
  d.height = SInt16(libav->Height());
  d.hRes = d.vRes = 72 << 16;
  d.frameCount = 1;
  const size_t n = std::strlen(libav->CodecName());
  d.name[0] = UInt8(n);
  std::memcpy(d.name + 1, libav->CodecName(), n);
  // Never 40, so EnsureFrameWorld makes the 32-bit world that FFmpeg's frames are decoded into.
  d.depth = libav->HasAlpha() ? 32 : 24;
  d.clutID = -1;
  MovieTrackData data;
  // Whole pixels to 16.16: 320 becomes 0x01400000.
  data.width = Fixed(libav->Width()) << 16;
  data.height = Fixed(libav->Height()) << 16;
  data.mediaType = VideoMediaType;
  data.mediaScale = libav->TimeScale();
  data.descriptions.emplace_back(86);
  WriteImageDescription(d, data.descriptions.back().data());
  // Only the durations are filled in: they place the frames in time, and the decoder finds a frame
  // by its index.
  for (UInt32 duration : libav->Durations()) {
    MovieSample s;
    s.duration = duration;
    data.samples.push_back(s);
  }
  auto m = std::make_unique<MovieRecord>();
  // Same scale as the media, so converting times between the two loses nothing.
  m->timeScale = libav->TimeScale();
  m->fileRef = fileRef;
  // The decoder is handed over last, after everything above has asked it for its properties.
  AddTrack(m.get(), std::move(data))->libav = std::move(libav);
  return m;
}

}  // namespace

// Nothing to set up beyond an empty error state.
OSErr EnterMovies() {
  Clear();
  return noErr;
}
void ExitMovies() {}
// Does not reset the error, so it can be asked more than once, together with its text.
OSErr GetMoviesError() { return gError; }
// Points into the shared error text; copy it before the next call that resets or sets the error.
const char* GetMoviesErrorText() { return gErrorText.c_str(); }

// fsCurPerm is opened for reading and writing; other permissions are passed on unchanged.
OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission) {
  Clear();
  if (fileSpec == nullptr || resRefNum == nullptr) return Fail(paramErr);
  OSErr err =
      FSpOpenDF(fileSpec, permission == fsCurPerm ? SInt8(fsRdWrPerm) : permission, resRefNum);
  return err == noErr ? OSErr(noErr) : Fail(err);
}

// Only closes the file. Sample data added to a movie becomes part of it through AddMovieResource
// or UpdateMovieResource, which have to come before this.
OSErr CloseMovieFile(SInt16 resRefNum) {
  Clear();
  OSErr err = FSClose(resRefNum);
  return err == noErr ? OSErr(noErr) : Fail(err);
}

// The file has to stay open while the movie is in use, since samples are read only when a frame is
// decoded.
OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* resId, StringPtr resName,
                       SInt16 newMovieFlags, Boolean* dataRefWasChanged) {
  (void)newMovieFlags;
  Clear();
  if (theMovie == nullptr) return Fail(paramErr);
  *theMovie = nullptr;
  if (dataRefWasChanged) *dataRefWasChanged = false;
  if (resName) resName[0] = 0;
  SInt64 size = FileSize(resRefNum);
  // A reference number without an open file ends up here.
  if (size < 0) return Fail(rfNumErr);
  MovieData data;
  ErrorText why;
  auto read = [resRefNum](SInt64 offset, void* buffer, size_t count) {
    return ReadAt(resRefNum, offset, buffer, count);
  };
  // A movie in our own lossless codecs (None, Animation) is read here; any other file, and a
  // movie in other codecs, through FFmpeg, whose demuxer and decoders are the ones other programs
  // show it with (Photo JPEG by ours differs from them at sharp colour edges). Should FFmpeg fail
  // on a movie our reader and codecs take, ours read it.
  const bool parsed = ReadMovieFile(size, read, data, why);
  // The codecs are checked only for a movie that parsed; a refusal leaves its reason in the shared
  // error.
  const bool ours = parsed && CheckCodecs(data);
  if (!ours || !OnlyCodecs(data, {kRawCodecType, kAnimationCodecType})) {
    // Saved before FFmpeg is tried, to be reported should it fail as well.
    const OSErr ownError = parsed ? gError : OSErr(badPublicMovieAtom);
    const ErrorText ownWhy = parsed ? gErrorText : why;
    ErrorText libavWhy;
    bool container = false;
    std::unique_ptr<LibavMovie> libav = LibavMovie::Open(size, read, libavWhy, &container);
    if (libav != nullptr) {
      // Drops the complaint of CheckCodecs, which no longer matters once FFmpeg has taken the
      // movie.
      Clear();
      if (resId) *resId = movieInDataForkResID;
      *theMovie = LibavMovieRecord(std::move(libav), resRefNum).release();
      return noErr;
    }
    // Our reader's words, unless the file is another container (AVI, MXF).
    if (!ours && !parsed && container)
      return Fail(ownError, ErrorText("movie: {}", libavWhy.c_str()));
    // Neither way worked, so the message gives both reasons, ours first.
    if (!ours) return Fail(ownError, ErrorText("{}; {}", ownWhy.c_str(), libavWhy.c_str()));
    // FFmpeg could not open the movie, but our own reader and codecs can show it, so this is no
    // error.
    Clear();
  }
  auto m = std::make_unique<MovieRecord>();
  m->timeScale = data.timeScale;
  m->fileRef = resRefNum;
  m->moovOffset = data.moovOffset;
  m->moovSize = data.moovSize;
  for (MovieTrackData& t : data.tracks) {
    // One track with lost samples is enough to mark the whole file.
    m->cutShort = m->cutShort || t.cutShortAfter > 0;
    AddTrack(m.get(), std::move(t));
  }
  if (resId) *resId = movieInDataForkResID;
  *theMovie = m.release();
  return noErr;
}

// Leaves the new file open with just its brand atom; the movie atom is added later by
// AddMovieResource.
OSErr CreateMovieFile(const FSSpec* fileSpec, OSType creator, SInt16 scriptTag,
                      SInt32 createMovieFileFlags, SInt16* resRefNum, Movie* newmovie) {
  Clear();
  if (resRefNum) *resRefNum = 0;
  if (newmovie) *newmovie = nullptr;
  if (fileSpec == nullptr || resRefNum == nullptr) return Fail(paramErr);
  if (createMovieFileFlags & createMovieFileDeleteCurFile) {
    OSErr err = FSpDelete(fileSpec);
    // With no file to delete, the wish is already met.
    if (err != noErr && err != fnfErr) return Fail(err);
  }
  OSErr err = FSpCreate(fileSpec, creator, 0x4D6F6F56 /* 'MooV' */, scriptTag);
  if (err != noErr) return Fail(err);
  err = FSpOpenDF(fileSpec, fsRdWrPerm, resRefNum);
  if (err != noErr) return Fail(err);
  // The brand that tells readers this is a movie of this format.
  UInt8 ftyp[20];
  // Five 32-bit fields make up the 20 bytes: size, type, brand, version and one compatible brand.
  WriteBE32(ftyp, 20);
  WriteBE32(ftyp + 4, moov::kFileType);
  WriteBE32(ftyp + 8, moov::kQuickTimeBrand);
  WriteBE32(ftyp + 12, 0x20050300);
  WriteBE32(ftyp + 16, moov::kQuickTimeBrand);
  err = WriteAt(*resRefNum, 0, ftyp, sizeof ftyp);
  if (err != noErr) {
    FSClose(*resRefNum);
    *resRefNum = 0;
    return Fail(err);
  }
  // Without a movie the file is still created and left open. A new movie has no moovOffset, so its
  // first atom replaces nothing.
  if (newmovie && !(createMovieFileFlags & createMovieFileDontCreateMovie)) {
    auto m = std::make_unique<MovieRecord>();
    m->fileRef = *resRefNum;
    *newmovie = m.release();
  }
  return noErr;
}

// A missing file is passed on as an error here, unlike in CreateMovieFile.
OSErr DeleteMovieFile(const FSSpec* fileSpec) {
  Clear();
  OSErr err = FSpDelete(fileSpec);
  return err == noErr ? OSErr(noErr) : Fail(err);
}

// The movie goes into the data fork as an atom, so the name is ignored and the id is a fixed
// value.
OSErr AddMovieResource(Movie theMovie, SInt16 resRefNum, SInt16* resId, ConstStr255Param resName) {
  (void)resName;
  Clear();
  if (theMovie == nullptr) return Fail(invalidMovie);
  OSErr err = WriteMovieAtom(theMovie, resRefNum);
  if (err == noErr && resId) *resId = movieInDataForkResID;
  return err;
}

// Takes the same path as AddMovieResource: a new atom is appended and the one before it freed, so
// either may be called repeatedly.
OSErr UpdateMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 resId,
                          ConstStr255Param resName) {
  (void)resId;
  (void)resName;
  Clear();
  if (theMovie == nullptr) return Fail(invalidMovie);
  return WriteMovieAtom(theMovie, resRefNum);
}

// Makes all Track and Media handles of the movie invalid. Writes nothing: changes since the last
// movie atom are lost.
void DisposeMovie(Movie theMovie) {
  Clear();
  delete theMovie;
}

void GetMovieBox(Movie theMovie, Rect* boxRect) {
  Clear();
  if (theMovie == nullptr || boxRect == nullptr) {
    Fail(invalidMovie);
    return;
  }
  *boxRect = theMovie->boxSet ? theMovie->box : NaturalBox(theMovie);
}

// From here on the box no longer follows the sizes of the tracks.
void SetMovieBox(Movie theMovie, const Rect* boxRect) {
  Clear();
  if (theMovie == nullptr || boxRect == nullptr) {
    Fail(invalidMovie);
    return;
  }
  theMovie->box = *boxRect;
  theMovie->boxSet = true;
}

// Hints have no effect; only the handle is checked.
void SetMoviePlayHints(Movie theMovie, SInt32, SInt32) {
  Clear();
  if (theMovie == nullptr) Fail(invalidMovie);
}

// A null port means the one current now, fixed at this call. The device is not kept.
void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh) {
  Clear();
  if (theMovie == nullptr) {
    Fail(invalidMovie);
    return;
  }
  if (port == nullptr) GetGWorld(&port, &gdh);
  theMovie->world = port;
}

// The device comes back null, since SetMovieGWorld does not store it.
void GetMovieGWorld(Movie theMovie, CGrafPtr* port, GDHandle* gdh) {
  Clear();
  if (port) *port = theMovie ? theMovie->world : nullptr;
  if (gdh) *gdh = nullptr;
}

// Keeps the time from -1 to the duration: in a movie of 600, a time of 700 becomes 600, which
// still shows the last frame, and -5 becomes -1.
void SetMovieTimeValue(Movie theMovie, TimeValue newtime) {
  Clear();
  if (theMovie == nullptr) {
    Fail(invalidMovie);
    return;
  }
  TimeValue end = GetMovieDuration(theMovie);
  theMovie->time = newtime < 0 ? -1 : newtime > end ? end : newtime;
}

// The stored -1 is reported as 0.
TimeValue GetMovieTime(Movie theMovie, void*) {
  Clear();
  return theMovie && theMovie->time > 0 ? theMovie->time : 0;
}

// Draws the frame of each enabled video track at the current time, in track order, later ones over
// earlier ones. It does not advance the time.
void MoviesTask(Movie theMovie, SInt32) {
  Clear();
  if (theMovie == nullptr) return;
  CGrafPtr port = theMovie->world;
  if (port == nullptr) {
    GDHandle gdh;
    GetGWorld(&port, &gdh);
  }
  if (port == nullptr) return;
  if (theMovie->time < 0) {  // the time after the last sample: nothing to draw
    Fail(invalidTime, ErrorText("movie: no frame at a negative time"));
    return;
  }
  Rect natural = NaturalBox(theMovie);
  Rect box = theMovie->boxSet ? theMovie->box : natural;
  for (auto& t : theMovie->tracks) {
    if (t->data.mediaType != VideoMediaType || !(t->data.flags & moov::kTrackEnabled)) continue;
    SInt64 index = SampleAt(*t, theMovie->time);
    // A gap in this track does not keep the others from being drawn.
    if (index < 0) continue;
    // DecodeTo has already set the error; the tracks after this one are not drawn.
    if (DecodeTo(*t, index) != noErr) return;
    PixMapHandle src = GetGWorldPixMap(t->frameWorld);
    PixMapHandle dst = GetGWorldPixMap(reinterpret_cast<GWorldPtr>(port));
    if (dst == nullptr) return;
    Rect from = (**src).bounds, to = box;
    // Scales the track as the box scales the natural size. With a natural width of 320 and a box
    // from 10 to 650, a track 160 wide ends at 10 + 160 * 640 / 320 = 330.
    if (natural.right > 0 && natural.bottom > 0) {  // this track's part of the movie box
      SInt32 bw = SInt32(box.right) - box.left, bh = SInt32(box.bottom) - box.top;
      to.right = SInt16(box.left + SInt32((t->data.width + 0x8000) >> 16) * bw / natural.right);
      to.bottom = SInt16(box.top + SInt32((t->data.height + 0x8000) >> 16) * bh / natural.bottom);
    }
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(t->frameWorld, nullptr);  // black on white: the copy does not colourise
    CopyBits(reinterpret_cast<const BitMap*>(*src), reinterpret_cast<const BitMap*>(*dst), &from,
             &to, srcCopy, nullptr);
    // Fetched before the port is switched back, so that it speaks of the copy.
    OSErr err = QDError();
    SetGWorld(savedPort, savedDevice);
    if (err != noErr) {
      Fail(err);
      return;
    }
  }
}

// Decodes straight into the caller's memory, with no world and no copy. False means the case does
// not fit and no pixel was touched, so the frame has to be drawn by MoviesTask; true means the
// call was dealt with, even if it left an error.
bool DrawMovieFrameToPixels(Movie theMovie, UInt8* pixels, size_t rowBytes, SInt32 width,
                            SInt32 height, PixelOrder order, bool* opaque) {
  Clear();
  if (opaque) *opaque = false;
  if (theMovie == nullptr || pixels == nullptr || theMovie->tracks.size() != 1) return false;
  TrackRecord& t = *theMovie->tracks[0];
  const Rect natural = NaturalBox(theMovie);
  const Rect box = theMovie->boxSet ? theMovie->box : natural;
  // Fits only when one enabled FFmpeg track fills the box pixel for pixel, with no scaling or
  // offset, and a row has room for 4 bytes a pixel: at least 1280 for a width of 320.
  if (!t.libav || t.data.mediaType != VideoMediaType || !(t.data.flags & moov::kTrackEnabled) ||
      t.libav->Width() != width || t.libav->Height() != height || natural.right != width ||
      natural.bottom != height || box.left != 0 || box.top != 0 || box.right != width ||
      box.bottom != height || rowBytes < size_t(width) * 4)
    return false;
  if (theMovie->time < 0) {
    Fail(invalidTime, ErrorText("movie: no frame at a negative time"));
    return true;
  }
  const SInt64 index = SampleAt(t, theMovie->time);
  // In a gap the pixels stay as they were and opaque stays false.
  if (index < 0) return true;
  // The track's world keeps the frame it holds (t.decoded): the decoder's own place is its own.
  const CodecFrame frame{pixels, rowBytes, width, height, 32};
  ErrorText why;
  if (!t.libav->Decode(size_t(index), frame, why, order))
    Fail(codecBadDataErr, ErrorText("movie: {}", why.c_str()));
  else if (opaque)
    *opaque = t.libav->LastOpaque();
  return true;
}

// Finds the earliest sample start from the given time on, over all tracks of the wanted types. A
// time of -1 with duration 0 means there is none.
void GetMovieNextInterestingTime(Movie theMovie, SInt16 interestingTimeFlags, SInt16 numMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration) {
  (void)rate;
  Clear();
  if (interestingTime) *interestingTime = -1;
  if (interestingDuration) *interestingDuration = 0;
  if (theMovie == nullptr) {
    Fail(invalidMovie);
    return;
  }
  const bool edgeOK = (interestingTimeFlags & nextTimeEdgeOK) != 0;
  const bool syncOnly = (interestingTimeFlags & nextTimeSyncSample) != 0;
  SInt64 best = -1, bestDuration = 0;
  for (const auto& t : theMovie->tracks) {
    if (!Wanted(*t, numMediaTypes, whichMediaTypes) || t->data.samples.empty()) continue;
    SInt64 segStart = 0;
    for (const MovieEdit& e : Segments(*t)) {
      SInt64 segEnd = segStart + e.duration;
      // Gaps, and segments over by then, have nothing to offer, but they still move segStart
      // along.
      if (e.mediaTime >= 0 && segEnd > time) {
        SInt64 mediaEnd = e.mediaTime + e.duration * t->data.mediaScale / theMovie->timeScale;
        size_t lo = 0, hi = 0;
        SegmentSamples(*t, e, lo, hi);
        size_t i = FirstShownFrom(*t, e, segStart, lo, hi, time, edgeOK);
        while (syncOnly && i < hi && !t->data.samples[i].sync) ++i;
        if (i < hi) {
          SInt64 at = SampleMovieStart(*t, e, segStart, i);
          // A sample at the segment's end belongs to the next segment. On a tie the earlier track
          // stays the answer.
          if (at < segEnd && (best < 0 || at < best)) {
            best = at;
            SInt64 sampleEnd = t->starts[i] + t->data.samples[i].duration;
            // The end goes through the same rounding as the next sample's start, so successive
            // spans join: samples of 1001 at scales 30000 and 600 give 0 to 20, then 20 to 40. A
            // segment that ends sooner cuts the span.
            SInt64 endAt = segStart + MediaToMovie(std::min(sampleEnd, mediaEnd) - e.mediaTime,
                                                   t->data.mediaScale, theMovie->timeScale);
            bestDuration = std::min(endAt, segEnd) - at;
          }
        }
      }
      segStart = segEnd;
    }
  }
  // A start beyond 32 bits is reported as none.
  if (best >= 0 && best <= 0x7FFFFFFF) {
    if (interestingTime) *interestingTime = TimeValue(best);
    if (interestingDuration) *interestingDuration = TimeValue(bestDuration);
  }
}

TimeScale GetMovieTimeScale(Movie theMovie) {
  Clear();
  return theMovie ? theMovie->timeScale : 0;
}

// The longest track counts, gaps included, added up in 64 bits and capped at the largest
// TimeValue. The error state is left alone.
TimeValue GetMovieDuration(Movie theMovie) {
  if (theMovie == nullptr) return 0;
  SInt64 d = 0;
  for (const auto& t : theMovie->tracks) {
    SInt64 td = 0;
    for (const MovieEdit& e : Segments(*t)) td += e.duration;
    d = std::max(d, td);
  }
  return TimeValue(std::min<SInt64>(d, 0x7FFFFFFF));
}

// The first track that reports a cut decides; 0 when none does.
SInt32 GetMovieCutShortAfter(Movie theMovie) {
  if (theMovie == nullptr) return 0;
  for (const auto& t : theMovie->tracks) {
    if (t->libav != nullptr && t->libav->CutShortAfter() > 0) return t->libav->CutShortAfter();
    if (t->data.cutShortAfter > 0)
      return SInt32(std::min<UInt32>(t->data.cutShortAfter, 0x7FFFFFFF));
  }
  return 0;
}

SInt32 GetMovieTrackCount(Movie theMovie) {
  Clear();
  return theMovie ? SInt32(theMovie->tracks.size()) : 0;
}

// Indexes start at 1. The movie keeps ownership of the track.
Track GetMovieIndTrack(Movie theMovie, SInt32 index) {
  Clear();
  if (theMovie == nullptr || index < 1 || size_t(index) > theMovie->tracks.size()) {
    Fail(invalidTrack);
    return nullptr;
  }
  return theMovie->tracks[size_t(index) - 1].get();
}

// A track without media gives null without an error; only a null track is one.
Media GetTrackMedia(Track theTrack) {
  Clear();
  if (theTrack == nullptr) {
    Fail(invalidTrack);
    return nullptr;
  }
  return theTrack->hasMedia ? &theTrack->media : nullptr;
}

// In the movie's time scale and after edits, unlike GetMediaDuration.
TimeValue GetTrackDuration(Track theTrack) {
  Clear();
  if (theTrack == nullptr) return 0;
  SInt64 d = 0;
  for (const MovieEdit& e : Segments(*theTrack)) d += e.duration;
  return TimeValue(std::min<SInt64>(d, 0x7FFFFFFF));
}

// Creator and manufacturer are not kept, so they come back empty.
void GetMediaHandlerDescription(Media theMedia, OSType* mediaType, Str255 creatorName,
                                OSType* creatorManufacturer) {
  Clear();
  if (mediaType) *mediaType = theMedia ? theMedia->track->data.mediaType : 0;
  if (creatorName) creatorName[0] = 0;
  if (creatorManufacturer) *creatorManufacturer = 0;
  if (theMedia == nullptr) Fail(invalidMedia);
}

// Fills the caller's handle with the parsed structure, not with the bytes as stored in the file.
void GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH) {
  Clear();
  if (theMedia == nullptr || descH == nullptr) {
    Fail(invalidMedia);
    return;
  }
  const std::vector<std::vector<UInt8>>& descs = theMedia->track->data.descriptions;
  ImageDescription d;
  if (index < 1 || size_t(index) > descs.size() ||
      !ReadImageDescription(descs[size_t(index) - 1].data(), descs[size_t(index) - 1].size(), d)) {
    Fail(paramErr);
    return;
  }
  // Resizing may move the block, so the handle is dereferenced only afterwards.
  SetHandleSize(descH, sizeof(ImageDescription));
  if (MemError() != noErr) {
    Fail(memFullErr);
    return;
  }
  std::memcpy(*descH, &d, sizeof d);
}

// In the media's own time scale; edits do not change it.
TimeValue GetMediaDuration(Media theMedia) {
  Clear();
  return theMedia ? TimeValue(theMedia->track->data.mediaDuration) : 0;
}

TimeScale GetMediaTimeScale(Media theMedia) {
  Clear();
  return theMedia ? theMedia->track->data.mediaScale : 0;
}

SInt32 GetMediaSampleCount(Media theMedia) {
  Clear();
  return theMedia ? SInt32(theMedia->track->data.samples.size()) : 0;
}

Track NewMovieTrack(Movie theMovie, Fixed width, Fixed height, SInt16 trackVolume) {
  Clear();
  if (theMovie == nullptr) {
    Fail(invalidMovie);
    return nullptr;
  }
  MovieTrackData data;
  UInt32 id = 1;
  // One more than the highest id in use: 1 and 4 give 5, so gaps are not filled.
  for (const auto& t : theMovie->tracks) id = std::max(id, t->data.id + 1);
  data.id = id;
  data.width = width;
  data.height = height;
  data.volume = trackVolume;
  data.hasEdits = true;  // a new track is empty until media is inserted
  return AddTrack(theMovie, std::move(data));
}

// One media per track, with its samples in the movie's own file, hence no data reference. The
// scale must be at least 1 because times are divided by it.
Media NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef,
                    OSType dataRefType) {
  (void)dataRefType;
  Clear();
  if (theTrack == nullptr || dataRef != nullptr || timeScale < 1 || theTrack->hasMedia) {
    Fail(theTrack == nullptr ? OSErr(invalidTrack) : OSErr(paramErr));
    return nullptr;
  }
  theTrack->data.mediaType = mediaType;
  theTrack->data.mediaScale = timeScale;
  theTrack->hasMedia = true;
  return &theTrack->media;
}

// Only checks the handle; the first AddMediaSample opens the 'mdat' atom.
OSErr BeginMediaEdits(Media theMedia) {
  Clear();
  return theMedia ? OSErr(noErr) : Fail(invalidMedia);
}

// Leaves the 'mdat' atom open, so that several rounds of adding share it; writing the movie atom
// closes it.
OSErr EndMediaEdits(Media theMedia) {
  Clear();
  return theMedia ? OSErr(noErr) : Fail(invalidMedia);
}

// Appends to the media only; the samples show once InsertMediaIntoTrack has put them into the
// track's edits.
OSErr AddMediaSample(Media theMedia, Handle dataIn, SInt32 inOffset, UInt32 size,
                     TimeValue durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                     SInt32 numberOfSamples, SInt16 sampleFlags, TimeValue* sampleTime) {
  Clear();
  if (sampleTime) *sampleTime = -1;
  if (theMedia == nullptr) return Fail(invalidMedia);
  TrackRecord& t = *theMedia->track;
  MovieRecord* m = t.movie;
  // size covers all samples together, so it has to divide evenly among them. The range in the
  // handle is checked in 64 bits, where the sum cannot wrap.
  if (dataIn == nullptr || *dataIn == nullptr || inOffset < 0 || numberOfSamples < 1 ||
      durationPerSample < 0 || size % UInt32(numberOfSamples) != 0 ||
      SInt64(inOffset) + size > SInt64(GetHandleSize(dataIn)) || sampleDescriptionH == nullptr ||
      GetHandleSize(sampleDescriptionH) < Size(sizeof(ImageDescription)))
    return Fail(paramErr);
  if (m->fileRef == 0) return Fail(couldNotResolveDataRef);
  if (t.data.mediaType != VideoMediaType) return Fail(mediaTypesDontMatch);
  if (t.libav) return Fail(paramErr, ErrorText("movie: read through FFmpeg, no samples are added"));

  // The description as stored: data size left out, so that frames of one sequence share it.
  ImageDescription d;
  std::memcpy(&d, *sampleDescriptionH, sizeof d);
  d.idSize = 86;
  d.dataSize = 0;
  d.dataRefIndex = 1;
  std::vector<UInt8> stored(86);
  WriteImageDescription(d, stored.data());
  // 0 means not stored yet, as numbers start at 1. Only the latest description is compared, so one
  // that returns after another is stored again.
  UInt32 description = 0;
  if (!t.data.descriptions.empty() && t.data.descriptions.back() == stored)
    description = UInt32(t.data.descriptions.size());

  SInt64 end = FileSize(m->fileRef);
  if (end < 0) return Fail(ioErr);
  if (m->mdatStart < 0) {
    // Changes a size field in place and adds nothing, so the end measured above still holds.
    if (OSErr err = EndCutShortAtom(m); err != noErr) return Fail(err);
    UInt8 header[8];
    // An empty atom for now; CloseMovieData fills in the final size.
    WriteBE32(header, 8);
    WriteBE32(header + 4, moov::kMovieData);
    OSErr err = WriteAt(m->fileRef, end, header, 8);
    if (err != noErr) return Fail(err);
    m->mdatStart = end;
    end += 8;
  }
  // Data first, tables after: a failed write leaves the track as it was.
  OSErr err = WriteAt(m->fileRef, end, *dataIn + inOffset, size);
  if (err != noErr) return Fail(err);

  if (description == 0) {
    t.data.descriptions.push_back(std::move(stored));
    description = UInt32(t.data.descriptions.size());
  }
  UInt32 each = size / UInt32(numberOfSamples);
  SInt64 first = t.data.mediaDuration;
  // A size of 3000 for 3 samples gives 1000 each, at end, end + 1000 and end + 2000.
  for (SInt32 i = 0; i < numberOfSamples; ++i) {
    MovieSample s;
    s.offset = end + SInt64(i) * each;
    s.size = each;
    s.duration = UInt32(durationPerSample);
    s.description = description;
    s.sync = (sampleFlags & mediaSampleNotSync) == 0;
    t.data.samples.push_back(s);
    // Keeps the index in step with the samples without running IndexStarts over all of them.
    t.starts.push_back(t.data.mediaDuration);
    t.data.mediaDuration += durationPerSample;
  }
  if (sampleTime) *sampleTime = TimeValue(first);
  return noErr;
}

// Inserts rather than overwrites: what follows trackStart moves later. The range must lie within
// the media already added.
OSErr InsertMediaIntoTrack(Track theTrack, TimeValue trackStart, TimeValue mediaTime,
                           TimeValue mediaDuration, Fixed mediaRate) {
  Clear();
  if (theTrack == nullptr || !theTrack->hasMedia) return Fail(invalidTrack);
  if (trackStart < -1 || mediaTime < 0 || mediaDuration < 0 || mediaRate <= 0 ||
      SInt64(mediaTime) + mediaDuration > theTrack->data.mediaDuration)
    return Fail(paramErr);
  MakeEditsExplicit(*theTrack);
  // The rate is 16.16: one second of media at movie scale 600 and rate 0x20000 lasts 600 * 0x10000
  // / 0x20000 = 300.
  SInt64 movieDuration =
      MediaToMovie(mediaDuration, theTrack->data.mediaScale, theTrack->movie->timeScale) * 0x10000 /
      mediaRate;
  // Too short to last one movie unit, so no segment is added.
  if (movieDuration == 0) return noErr;
  SInt64 start = trackStart;
  if (trackStart == -1) {  // at the end
    start = 0;
    for (const MovieEdit& e : theTrack->data.edits) start += e.duration;
  }
  // Makes a border at the start, with a gap before it if the start lies past the end.
  size_t at = SplitEdits(*theTrack, start);
  MovieEdit e;
  e.duration = movieDuration;
  e.mediaTime = mediaTime;
  e.rate = mediaRate;
  theTrack->data.edits.insert(theTrack->data.edits.begin() + SInt64(at), e);
  return noErr;
}

// Closes up the hole: later segments move earlier. Samples and file data stay.
OSErr DeleteTrackSegment(Track theTrack, TimeValue startTime, TimeValue duration) {
  Clear();
  if (theTrack == nullptr) return Fail(invalidTrack);
  if (startTime < 0 || duration < 0) return Fail(paramErr);
  if (duration == 0) return noErr;
  MakeEditsExplicit(*theTrack);
  SInt64 total = 0;
  for (const MovieEdit& e : theTrack->data.edits) total += e.duration;
  if (startTime >= total) return noErr;
  // Cut to the track's end, as SplitEdits would otherwise add a gap up to it.
  SInt64 end = std::min<SInt64>(total, SInt64(startTime) + duration);
  // Segments now start at both ends of the range; the ones inside it go.
  SplitEdits(*theTrack, end);
  SplitEdits(*theTrack, startTime);
  SInt64 at = 0;
  std::vector<MovieEdit>& edits = theTrack->data.edits;
  std::vector<MovieEdit> kept;
  for (size_t i = 0; i < edits.size(); ++i) {
    // Positions are those before the removal, so removed segments count as well. With borders at
    // 0, 200, 300 and 600, deleting 200 to 300 keeps the first and third.
    if (at < startTime || at >= end) kept.push_back(edits[i]);
    at += edits[i].duration;
  }
  edits = std::move(kept);
  theTrack->decoded = -1;
  return noErr;
}

// The copy does not change with later edits and belongs to the caller, who frees it with
// DisposeTrackEditState.
TrackEditState NewTrackEditState(Track theTrack) {
  Clear();
  if (theTrack == nullptr) {
    Fail(invalidTrack);
    return nullptr;
  }
  auto* s = new TrackEditStateRecord;
  s->hasEdits = theTrack->data.hasEdits;
  s->edits = theTrack->data.edits;
  return s;
}

// Copies the state back without using it up, so it can be restored again. Samples added in the
// meantime stay in the media.
OSErr UseTrackEditState(Track theTrack, TrackEditState state) {
  Clear();
  if (theTrack == nullptr || state == nullptr) return Fail(paramErr);
  theTrack->data.hasEdits = state->hasEdits;
  theTrack->data.edits = state->edits;
  theTrack->decoded = -1;
  return noErr;
}

// Null is accepted, since deleting null does nothing.
OSErr DisposeTrackEditState(TrackEditState state) {
  Clear();
  delete state;
  return noErr;
}
