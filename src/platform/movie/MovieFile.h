// The movie file's contents as data: the movie header, its tracks with their media, sample
// descriptions, sample table (one entry a sample, resolved to a file offset) and edit list. The
// reader takes the 'moov' atom apart and checks every size, count and offset against the bytes
// there and the file's size before it allocates; the writer builds a 'moov' atom from the same
// data, so a file is the sample bytes anywhere in 'mdat' atoms plus that one atom.
//
//   file   := atom*            (one 'moov'; 'mdat', 'free', 'ftyp', 'wide' ... skipped)
//   moov   := mvhd trak*
//   trak   := tkhd [edts/elst] mdia
//   mdia   := mdhd hdlr minf
//   minf   := [vmhd] [hdlr] [dinf/dref] stbl
//   stbl   := stsd stts [stss] stsc stsz (stco | co64)
//
// Only video media are taken apart; any other track keeps its type and timing and its whole 'trak'
// atom, written back byte for byte (its samples stay where they are in the file).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/MacTypes.h"

struct MovieSample {
  SInt64 offset = 0;  // from the start of the file
  UInt32 size = 0;
  UInt32 duration = 0;     // in the media's time scale
  UInt32 description = 1;  // 1-based index into the media's descriptions
  bool sync = true;        // a key frame
};

struct MovieEdit {
  SInt64 duration = 0;    // in the movie's time scale
  SInt64 mediaTime = -1;  // in the media's time scale; -1: an empty segment
  Fixed rate = 0x10000;
};

struct MovieTrackData {
  UInt32 id = 1;
  UInt32 flags = 0x3;  // enabled, in movie
  Fixed width = 0, height = 0;
  SInt16 volume = 0;
  OSType mediaType = 0;
  SInt32 mediaScale = 600;
  SInt64 mediaDuration = 0;  // sum of the samples' durations for video; as read for others
  // Sample description entries, each whole from its size field.
  std::vector<std::vector<UInt8>> descriptions;
  std::vector<MovieSample> samples;
  bool hasEdits = false;  // false: the media plays once from time 0
  std::vector<MovieEdit> edits;
  std::vector<UInt8> atom;  // a track of another media type: its 'trak' atom, header included
  // A video track whose file ends inside a sample (or before it): the samples before it, which
  // `samples` then holds alone; 0 when the file holds every sample.
  UInt32 cutShortAfter = 0;
};

struct MovieData {
  SInt32 timeScale = 600;
  std::vector<MovieTrackData> tracks;
  SInt64 moovOffset = -1;  // where the 'moov' atom was read from; -1 for a new movie
  SInt64 moovSize = 0;
};

// Reads count bytes at offset into buffer; false when they are not all there.
using MovieByteReader = std::function<bool(SInt64 offset, void* buffer, size_t count)>;

// Finds the movie atom in a file of fileSize bytes and reads it into out. False with why set
// ("movie: 'stsz' count 12, room for 3") on any damage; out is then unspecified. A video track
// whose samples from one on lie past the end of the file (a file cut short) is the samples
// before it, with cutShortAfter set; one whose first sample does is damage.
bool ReadMovieFile(SInt64 fileSize, const MovieByteReader& read, MovieData& out, ErrorText& why);
// The same over a 'moov' atom's body in memory, for a file of fileSize bytes.
bool ParseMovieAtom(const UInt8* body, size_t size, SInt64 fileSize, MovieData& out,
                    ErrorText& why);

// The whole 'moov' atom (header included) for movie. A track's duration is taken from its edits,
// or from its media when it has none; 64-bit chunk offsets are written when an offset needs them.
std::vector<UInt8> BuildMovieAtom(const MovieData& movie);

// Track duration in the movie's scale: the sum of its edits, or its media's duration converted.
SInt64 TrackDuration(const MovieData& movie, const MovieTrackData& track);
