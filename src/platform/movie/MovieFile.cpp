#include "platform/movie/MovieFile.h"

#include <algorithm>
#include <cstring>

#include "platform/movie/MovieFormat.h"
#include "platform/toolbox/Endian.h"

namespace {

using namespace moov;

// One atom inside a parent: its type and body.
struct Atom {
  UInt32 type = 0;
  const UInt8* body = nullptr;
  size_t size = 0;
  size_t header = 0;  // bytes of the header before the body
};

// Walks the children of a container body, checking each size against what is left.
class AtomWalker {
 public:
  AtomWalker(const UInt8* body, size_t size) : mBody(body), mSize(size) {}
  // The next child, false at the end or on damage (why set then).
  bool Next(Atom& atom, ErrorText& why) {
    if (mFailed || mAt >= mSize) return false;
    size_t left = mSize - mAt;
    // Some writers pad a container with fewer than 8 zero bytes at its end.
    if (left < kHeaderSize) return false;
    const UInt8* p = mBody + mAt;
    UInt64 size = ReadBE32(p);
    UInt32 type = ReadBE32(p + 4);
    size_t header = kHeaderSize;
    if (size == kSizeWide) {
      if (left < kWideHeaderSize)
        return Fail(
            why, ErrorText("movie: atom {} has a 64-bit size, {} bytes left", TagText(type), left));
      size = ReadBE64(p + 8);
      header = kWideHeaderSize;
    } else if (size == kSizeToEnd) {
      size = left;
    }
    if (size < header)
      return Fail(why, ErrorText("movie: atom {} of {} bytes, at least {} allowed", TagText(type),
                                 size, header));
    if (size > left)
      return Fail(why, ErrorText("movie: atom {} of {} bytes, {} left", TagText(type), size, left));
    atom.type = type;
    atom.body = p + header;
    atom.size = size_t(size) - header;
    atom.header = header;
    mAt += size_t(size);
    return true;
  }
  bool Failed() const { return mFailed; }

 private:
  bool Fail(ErrorText& why, const ErrorText& text) {
    why = text;
    mFailed = true;
    return false;
  }
  const UInt8* mBody;
  size_t mSize;
  size_t mAt = 0;
  bool mFailed = false;
};

// Finds the first child of a type; false (why untouched) when it is not there.
bool FindChild(const UInt8* body, size_t size, UInt32 type, Atom& out, ErrorText& why,
               bool& damaged) {
  AtomWalker w(body, size);
  Atom a;
  while (w.Next(a, why))
    if (a.type == type) {
      out = a;
      return true;
    }
  damaged = w.Failed();
  return false;
}

bool Need(const Atom& a, size_t bytes, ErrorText& why) {
  if (a.size >= bytes) return true;
  why =
      ErrorText("movie: atom {} of {} bytes, at least {} allowed", TagText(a.type), a.size, bytes);
  return false;
}

// A table's entry count against the room in its atom.
bool TableCount(const Atom& a, size_t countOffset, size_t entriesOffset, size_t entrySize,
                UInt32& count, ErrorText& why) {
  if (!Need(a, entriesOffset, why)) return false;
  count = ReadBE32(a.body + countOffset);
  UInt64 room = (a.size - entriesOffset) / entrySize;
  if (count > room) {
    why = ErrorText("movie: {} count {}, room for {}", TagText(a.type), count, room);
    return false;
  }
  return true;
}

class MovieParser {
 public:
  MovieParser(SInt64 fileSize, MovieData& out, ErrorText& why)
      : mFileSize(fileSize), mOut(out), mWhy(why) {}

  bool Parse(const UInt8* body, size_t size) {
    mOut.tracks.clear();
    AtomWalker w(body, size);
    Atom a;
    bool haveHeader = false;
    while (w.Next(a, mWhy)) {
      if (a.type == kCompressedMovie) {
        mWhy = ErrorText("movie: compressed movie header 'cmov', only plain ones read");
        return false;
      }
      if (a.type == kMovieHeader) {
        if (!ParseMovieHeader(a)) return false;
        haveHeader = true;
      }
    }
    if (w.Failed()) return false;
    if (!haveHeader) {
      mWhy = ErrorText("movie: no movie header 'mvhd'");
      return false;
    }
    AtomWalker tracks(body, size);
    while (tracks.Next(a, mWhy))
      if (a.type == kTrack && !ParseTrack(a)) return false;
    return !tracks.Failed();
  }

 private:
  bool ParseMovieHeader(const Atom& a) {
    if (!Need(a, kFullHeader, mWhy)) return false;
    UInt8 version = a.body[0];
    if (version > 1) {
      mWhy = ErrorText("movie: 'mvhd' version {}, 0 or 1 allowed", version);
      return false;
    }
    if (!Need(a, version == 0 ? kMvhdSize : kMvhdSizeV1, mWhy)) return false;
    UInt32 scale = ReadBE32(a.body + (version == 0 ? kMvhdTimeScale : kMvhdTimeScaleV1));
    if (scale == 0 || scale > 0x7FFFFFFF) {
      mWhy = ErrorText("movie: 'mvhd' time scale {}, 1 to 2,147,483,647 allowed", scale);
      return false;
    }
    mOut.timeScale = SInt32(scale);
    return true;
  }

  // A child the format requires; why names what is missing.
  bool Child(const Atom& parent, UInt32 type, Atom& out) {
    bool damaged = false;
    if (FindChild(parent.body, parent.size, type, out, mWhy, damaged)) return true;
    if (!damaged)
      mWhy = ErrorText("movie: track {}: no {} in {}", mTrackNumber, TagText(type),
                       TagText(parent.type));
    return false;
  }
  // Child() that tells "absent" from "damaged".
  bool Optional(const Atom& parent, UInt32 type, Atom& out, bool& present) {
    bool damaged = false;
    present = FindChild(parent.body, parent.size, type, out, mWhy, damaged);
    return !damaged;
  }

  bool ParseTrack(const Atom& trak) {
    ++mTrackNumber;
    MovieTrackData t;
    Atom tkhd, mdia, mdhd, hdlr, minf, stbl;
    if (!Child(trak, kTrackHeader, tkhd) || !ParseTrackHeader(tkhd, t)) return false;
    Atom edts, elst;
    bool present = false;
    if (!Optional(trak, kEdits, edts, present)) return false;
    if (present) {
      if (!Optional(edts, kEditList, elst, present)) return false;
      if (present && !ParseEdits(elst, t)) return false;
    }
    if (!Child(trak, kMedia, mdia) || !Child(mdia, kMediaHeader, mdhd) ||
        !ParseMediaHeader(mdhd, t) || !Child(mdia, kHandler, hdlr))
      return false;
    if (!Need(hdlr, kHdlrMinSize, mWhy)) return false;
    t.mediaType = ReadBE32(hdlr.body + kHdlrSubtype);
    if (t.mediaType != kVideoMedia) {  // kept whole, written back as it was
      t.atom.assign(trak.body - trak.header, trak.body + trak.size);
      mOut.tracks.push_back(std::move(t));
      return true;
    }
    if (!Child(mdia, kMediaInfo, minf) || !Child(minf, kSampleTable, stbl)) return false;
    std::vector<bool> selfContained;
    if (!ParseDataRefs(minf, selfContained)) return false;
    if (!ParseSampleTable(stbl, selfContained, t)) return false;
    mOut.tracks.push_back(std::move(t));
    return true;
  }

  bool ParseTrackHeader(const Atom& a, MovieTrackData& t) {
    if (!Need(a, kFullHeader, mWhy)) return false;
    UInt8 version = a.body[0];
    if (version > 1) {
      mWhy = ErrorText("movie: track {}: 'tkhd' version {}, 0 or 1 allowed", mTrackNumber, version);
      return false;
    }
    if (!Need(a, version == 0 ? kTkhdSize : kTkhdSizeV1, mWhy)) return false;
    size_t shift = version == 0 ? 0 : kTkhdV1Extra;
    t.flags = ReadBE24(a.body + 1);
    t.id = ReadBE32(a.body + (version == 0 ? kTkhdTrackID : kTkhdTrackID + 8));
    t.volume = SInt16(ReadBE16(a.body + kTkhdVolume + shift));
    t.width = Fixed(ReadBE32(a.body + kTkhdWidth + shift));
    t.height = Fixed(ReadBE32(a.body + kTkhdHeight + shift));
    return true;
  }

  bool ParseEdits(const Atom& a, MovieTrackData& t) {
    if (!Need(a, kFullHeader, mWhy)) return false;
    UInt8 version = a.body[0];
    if (version > 1) {
      mWhy = ErrorText("movie: track {}: 'elst' version {}, 0 or 1 allowed", mTrackNumber, version);
      return false;
    }
    size_t entry = version == 0 ? kElstEntrySize : kElstEntrySizeV1;
    UInt32 count = 0;
    if (!TableCount(a, kElstCount, kElstEntries, entry, count, mWhy)) return false;
    t.hasEdits = true;
    t.edits.reserve(count);
    const UInt8* p = a.body + kElstEntries;
    for (UInt32 i = 0; i < count; ++i, p += entry) {
      MovieEdit e;
      if (version == 0) {
        e.duration = ReadBE32(p);
        e.mediaTime = SInt32(ReadBE32(p + 4));
        e.rate = Fixed(ReadBE32(p + 8));
      } else {
        e.duration = SInt64(ReadBE64(p));
        e.mediaTime = SInt64(ReadBE64(p + 8));
        e.rate = Fixed(ReadBE32(p + 16));
      }
      if (e.duration < 0 || e.duration > 0x7FFFFFFF || e.mediaTime < -1 ||
          e.mediaTime > 0x7FFFFFFF) {
        mWhy = ErrorText("movie: track {}: edit {} of duration {} at media time {}, out of range",
                         mTrackNumber, i + 1, e.duration, e.mediaTime);
        return false;
      }
      t.edits.push_back(e);
    }
    return true;
  }

  bool ParseMediaHeader(const Atom& a, MovieTrackData& t) {
    if (!Need(a, kFullHeader, mWhy)) return false;
    UInt8 version = a.body[0];
    if (version > 1) {
      mWhy = ErrorText("movie: track {}: 'mdhd' version {}, 0 or 1 allowed", mTrackNumber, version);
      return false;
    }
    if (!Need(a, version == 0 ? kMdhdSize : kMdhdSizeV1, mWhy)) return false;
    UInt32 scale = ReadBE32(a.body + (version == 0 ? kMdhdTimeScale : kMdhdTimeScaleV1));
    if (scale == 0 || scale > 0x7FFFFFFF) {
      mWhy = ErrorText("movie: track {}: 'mdhd' time scale {}, 1 to 2,147,483,647 allowed",
                       mTrackNumber, scale);
      return false;
    }
    t.mediaScale = SInt32(scale);
    t.mediaDuration = version == 0
                          ? SInt64(ReadBE32(a.body + kMdhdDuration))
                          : SInt64(ReadBE64(a.body + kMdhdDurationV1) & 0x7FFFFFFFFFFFFFFF);
    return true;
  }

  // Which data references name this file. No 'dref' at all means every sample is here.
  bool ParseDataRefs(const Atom& minf, std::vector<bool>& self) {
    Atom dinf, dref;
    bool present = false;
    if (!Optional(minf, kDataInfo, dinf, present)) return false;
    if (!present) return true;
    if (!Optional(dinf, kDataRef, dref, present)) return false;
    if (!present) return true;
    UInt32 count = 0;
    if (!TableCount(dref, kDrefCount, kDrefEntries, kHeaderSize + kFullHeader, count, mWhy))
      return false;
    AtomWalker w(dref.body + kDrefEntries, dref.size - kDrefEntries);
    Atom e;
    for (UInt32 i = 0; i < count; ++i) {
      if (!w.Next(e, mWhy)) {
        if (!w.Failed())
          mWhy = ErrorText("movie: track {}: 'dref' count {}, {} entries there", mTrackNumber,
                           count, i);
        return false;
      }
      self.push_back(e.size >= kFullHeader && (ReadBE24(e.body + 1) & kDrefSelfContained) != 0);
    }
    return true;
  }

  bool ParseSampleTable(const Atom& stbl, const std::vector<bool>& self, MovieTrackData& t) {
    Atom stsd, stts, stsc, stsz, stco, stss;
    bool present = false;
    if (!Child(stbl, kSampleDescriptions, stsd) || !ParseDescriptions(stsd, self, t)) return false;
    if (!Child(stbl, kTimeToSample, stts) || !Child(stbl, kSampleToChunk, stsc) ||
        !Child(stbl, kSampleSizes, stsz))
      return false;
    bool wide = false;
    if (!Optional(stbl, kChunkOffsets, stco, present)) return false;
    if (!present) {
      if (!Optional(stbl, kChunkOffsets64, stco, present)) return false;
      if (!present) {
        mWhy =
            ErrorText("movie: track {}: no chunk offsets 'stco' or 'co64' in 'stbl'", mTrackNumber);
        return false;
      }
      wide = true;
    }

    // Sizes first: they fix the sample count that every other table must agree with.
    if (!Need(stsz, kStszEntries, mWhy)) return false;
    UInt32 constant = ReadBE32(stsz.body + kStszSampleSize);
    UInt32 count = ReadBE32(stsz.body + kStszCount);
    // Samples of one size beyond the file's room may be of a file cut short, up to a bound.
    UInt64 room = constant != 0 ? UInt64(mFileSize) / constant + kMostSamplesPastTheEnd
                                : (stsz.size - kStszEntries) / 4;
    if (count > room) {
      mWhy = ErrorText("movie: track {}: 'stsz' count {}, room for {}", mTrackNumber, count, room);
      return false;
    }
    t.samples.resize(count);
    for (UInt32 i = 0; i < count; ++i)
      t.samples[i].size = constant != 0 ? constant : ReadBE32(stsz.body + kStszEntries + 4 * i);

    UInt32 runs = 0;
    if (!TableCount(stts, kTableCount, kTableEntries, kSttsEntrySize, runs, mWhy)) return false;
    UInt64 n = 0;
    SInt64 duration = 0;
    for (UInt32 r = 0; r < runs; ++r) {
      UInt32 run = ReadBE32(stts.body + kTableEntries + kSttsEntrySize * r);
      UInt32 delta = ReadBE32(stts.body + kTableEntries + kSttsEntrySize * r + 4);
      if (run > count - n) {
        mWhy = ErrorText("movie: track {}: 'stts' covers more than the {} samples of 'stsz'",
                         mTrackNumber, count);
        return false;
      }
      for (UInt32 k = 0; k < run; ++k) t.samples[size_t(n + k)].duration = delta;
      n += run;
      duration += SInt64(run) * delta;
    }
    if (n != count) {
      mWhy = ErrorText("movie: track {}: 'stts' covers {} samples, {} in 'stsz'", mTrackNumber, n,
                       count);
      return false;
    }
    if (duration > 0x7FFFFFFF) {
      mWhy = ErrorText("movie: track {}: media duration {}, at most 2,147,483,647 allowed",
                       mTrackNumber, duration);
      return false;
    }
    t.mediaDuration = duration;

    if (!Optional(stbl, kSyncSamples, stss, present)) return false;
    if (present) {
      UInt32 syncs = 0;
      if (!TableCount(stss, kTableCount, kTableEntries, kStssEntrySize, syncs, mWhy)) return false;
      for (MovieSample& s : t.samples) s.sync = false;
      for (UInt32 i = 0; i < syncs; ++i) {
        UInt32 number = ReadBE32(stss.body + kTableEntries + kStssEntrySize * i);
        if (number < 1 || number > count) {
          mWhy = ErrorText("movie: track {}: sync sample {}, 1 to {} allowed", mTrackNumber, number,
                           count);
          return false;
        }
        t.samples[number - 1].sync = true;
      }
    }

    UInt32 chunks = 0;
    if (!TableCount(stco, kTableCount, kTableEntries, wide ? kCo64EntrySize : kStcoEntrySize,
                    chunks, mWhy))
      return false;
    UInt32 entries = 0;
    if (!TableCount(stsc, kTableCount, kTableEntries, kStscEntrySize, entries, mWhy)) return false;
    UInt64 sample = 0;
    // The first sample not wholly in the file; every one after it must lie outside too (the file
    // is cut short there), else the table is damaged.
    constexpr UInt64 kNone = ~UInt64(0);
    UInt64 firstOutside = kNone;
    for (UInt32 e = 0; e < entries && sample < count; ++e) {
      const UInt8* p = stsc.body + kTableEntries + kStscEntrySize * e;
      UInt32 first = ReadBE32(p), perChunk = ReadBE32(p + 4), desc = ReadBE32(p + 8);
      UInt32 next = e + 1 < entries ? ReadBE32(p + kStscEntrySize) : chunks + 1;
      if (first < 1 || next <= first || next > chunks + 1) {
        mWhy = ErrorText("movie: track {}: 'stsc' entry {} starts at chunk {}, {} chunks",
                         mTrackNumber, e + 1, first, chunks);
        return false;
      }
      if (desc < 1 || desc > t.descriptions.size()) {
        mWhy = ErrorText("movie: track {}: 'stsc' description {}, 1 to {} allowed", mTrackNumber,
                         desc, t.descriptions.size());
        return false;
      }
      for (UInt32 c = first; c < next && sample < count; ++c) {
        const UInt8* o =
            stco.body + kTableEntries + (wide ? kCo64EntrySize : kStcoEntrySize) * (c - 1);
        UInt64 at = wide ? ReadBE64(o) : ReadBE32(o);
        for (UInt32 k = 0; k < perChunk && sample < count; ++k, ++sample) {
          MovieSample& s = t.samples[size_t(sample)];
          const bool outside = at > UInt64(mFileSize) || s.size > UInt64(mFileSize) - at;
          if (outside && firstOutside == kNone) {
            firstOutside = sample;
            mWhy = ErrorText(
                "movie: track {}: sample {} of {} bytes at offset {}, past the end of "
                "the file ({} bytes)",
                mTrackNumber, sample + 1, s.size, at, mFileSize);
          }
          if (!outside && firstOutside != kNone) return false;
          s.offset = SInt64(at);
          s.description = desc;
          at += s.size;
        }
      }
    }
    if (sample != count) {
      mWhy = ErrorText("movie: track {}: 'stsc' places {} samples, {} in 'stsz'", mTrackNumber,
                       sample, count);
      return false;
    }
    if (firstOutside == 0) return false;
    if (firstOutside != kNone) CutShort(t, UInt32(firstOutside));
    return true;
  }

  // The track as the samples before `held` (the file ends inside that one): its media and its
  // edits end where they do.
  void CutShort(MovieTrackData& t, UInt32 held) {
    t.samples.resize(held);
    t.cutShortAfter = held;
    SInt64 end = 0;
    for (const MovieSample& s : t.samples) end += s.duration;
    t.mediaDuration = end;
    std::vector<MovieEdit> kept;
    for (MovieEdit e : t.edits) {
      if (e.mediaTime >= end) continue;
      if (e.mediaTime >= 0) {
        const SInt64 most = (end - e.mediaTime) * mOut.timeScale / t.mediaScale;
        if (e.duration > most) e.duration = most;
        if (e.duration <= 0) continue;
      }
      kept.push_back(e);
    }
    t.edits = std::move(kept);
  }

  bool ParseDescriptions(const Atom& stsd, const std::vector<bool>& self, MovieTrackData& t) {
    UInt32 count = 0;
    if (!TableCount(stsd, kTableCount, kTableEntries, kDescMinSize, count, mWhy)) return false;
    size_t at = kTableEntries;
    for (UInt32 i = 0; i < count; ++i) {
      UInt64 size = ReadBE32(stsd.body + at);
      if (size < kDescMinSize || size > stsd.size - at) {
        mWhy = ErrorText("movie: track {}: sample description {} of {} bytes, {} left",
                         mTrackNumber, i + 1, size, stsd.size - at);
        return false;
      }
      const UInt8* d = stsd.body + at;
      if (size < kVideoDescSize) {
        mWhy = ErrorText(
            "movie: track {}: video sample description {} of {} bytes, at least {} "
            "allowed",
            mTrackNumber, i + 1, size, kVideoDescSize);
        return false;
      }
      UInt16 ref = ReadBE16(d + kDescDataRefIndex);
      if (!self.empty() && (ref < 1 || ref > self.size() || !self[ref - 1])) {
        mWhy = ErrorText(
            "movie: track {}: data reference {} is not this file, only "
            "self-contained movies read",
            mTrackNumber, ref);
        return false;
      }
      SInt16 width = SInt16(ReadBE16(d + kVideoDescWidth));
      SInt16 height = SInt16(ReadBE16(d + kVideoDescHeight));
      if (width < 1 || height < 1) {
        mWhy = ErrorText("movie: track {}: image size {} x {}, at least 1 x 1 allowed",
                         mTrackNumber, width, height);
        return false;
      }
      t.descriptions.emplace_back(d, d + size);
      at += size_t(size);
    }
    if (count == 0) {
      mWhy = ErrorText("movie: track {}: 'stsd' holds no sample description", mTrackNumber);
      return false;
    }
    return true;
  }

  SInt64 mFileSize;
  MovieData& mOut;
  ErrorText& mWhy;
  UInt32 mTrackNumber = 0;
};

// Big-endian atom building; Begin/End patch the size of a nested atom.
class AtomBuilder {
 public:
  size_t Begin(UInt32 type) {
    size_t at = mBytes.size();
    U32(0);
    U32(type);
    return at;
  }
  void End(size_t at) { WriteBE32(mBytes.data() + at, UInt32(mBytes.size() - at)); }
  void U8(UInt8 v) { mBytes.push_back(v); }
  void U16(UInt16 v) {
    U8(UInt8(v >> 8));
    U8(UInt8(v));
  }
  void U24(UInt32 v) {
    U8(UInt8(v >> 16));
    U16(UInt16(v));
  }
  void U32(UInt32 v) {
    U16(UInt16(v >> 16));
    U16(UInt16(v));
  }
  void U64(UInt64 v) {
    U32(UInt32(v >> 32));
    U32(UInt32(v));
  }
  void Zeros(size_t n) { mBytes.insert(mBytes.end(), n, 0); }
  void Bytes(const std::vector<UInt8>& b) { mBytes.insert(mBytes.end(), b.begin(), b.end()); }
  void Full(UInt8 version, UInt32 flags) {
    U8(version);
    U24(flags);
  }
  void Matrix() {
    const UInt32 m[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (UInt32 v : m) U32(v);
  }
  std::vector<UInt8> Take() { return std::move(mBytes); }

 private:
  std::vector<UInt8> mBytes;
};

SInt64 MediaToMovie(SInt64 t, SInt32 mediaScale, SInt32 movieScale) {
  return mediaScale == 0 ? 0 : t * movieScale / mediaScale;
}

void BuildSampleTable(AtomBuilder& b, const MovieTrackData& t) {
  size_t stbl = b.Begin(kSampleTable);

  size_t stsd = b.Begin(kSampleDescriptions);
  b.Full(0, 0);
  b.U32(UInt32(t.descriptions.size()));
  for (const std::vector<UInt8>& d : t.descriptions) b.Bytes(d);
  b.End(stsd);

  const std::vector<MovieSample>& s = t.samples;
  size_t stts = b.Begin(kTimeToSample);
  b.Full(0, 0);
  std::vector<std::pair<UInt32, UInt32>> runs;
  for (const MovieSample& x : s)
    if (!runs.empty() && runs.back().second == x.duration)
      ++runs.back().first;
    else
      runs.push_back({1, x.duration});
  b.U32(UInt32(runs.size()));
  for (auto& r : runs) {
    b.U32(r.first);
    b.U32(r.second);
  }
  b.End(stts);

  bool allSync = std::all_of(s.begin(), s.end(), [](const MovieSample& x) { return x.sync; });
  if (!allSync) {
    size_t stss = b.Begin(kSyncSamples);
    b.Full(0, 0);
    b.U32(UInt32(std::count_if(s.begin(), s.end(), [](const MovieSample& x) { return x.sync; })));
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i].sync) b.U32(UInt32(i + 1));
    b.End(stss);
  }

  // A chunk is a run of samples that lie back to back in the file with one description.
  std::vector<SInt64> chunkOffsets;
  std::vector<UInt32> perChunk, chunkDesc;
  for (size_t i = 0; i < s.size(); ++i) {
    bool joins = i > 0 && s[i].offset == s[i - 1].offset + SInt64(s[i - 1].size) &&
                 s[i].description == s[i - 1].description;
    if (joins) {
      ++perChunk.back();
    } else {
      chunkOffsets.push_back(s[i].offset);
      perChunk.push_back(1);
      chunkDesc.push_back(s[i].description);
    }
  }
  size_t stsc = b.Begin(kSampleToChunk);
  b.Full(0, 0);
  std::vector<size_t> firsts;
  for (size_t c = 0; c < perChunk.size(); ++c)
    if (c == 0 || perChunk[c] != perChunk[c - 1] || chunkDesc[c] != chunkDesc[c - 1])
      firsts.push_back(c);
  b.U32(UInt32(firsts.size()));
  for (size_t c : firsts) {
    b.U32(UInt32(c + 1));
    b.U32(perChunk[c]);
    b.U32(chunkDesc[c]);
  }
  b.End(stsc);

  size_t stsz = b.Begin(kSampleSizes);
  b.Full(0, 0);
  bool constant = !s.empty() && std::all_of(s.begin(), s.end(), [&](const MovieSample& x) {
    return x.size == s[0].size;
  });
  b.U32(constant ? s[0].size : 0);
  b.U32(UInt32(s.size()));
  if (!constant)
    for (const MovieSample& x : s) b.U32(x.size);
  b.End(stsz);

  bool wide = std::any_of(chunkOffsets.begin(), chunkOffsets.end(),
                          [](SInt64 o) { return o > SInt64(0xFFFFFFFF); });
  size_t stco = b.Begin(wide ? kChunkOffsets64 : kChunkOffsets);
  b.Full(0, 0);
  b.U32(UInt32(chunkOffsets.size()));
  for (SInt64 o : chunkOffsets)
    if (wide)
      b.U64(UInt64(o));
    else
      b.U32(UInt32(o));
  b.End(stco);

  b.End(stbl);
}

void BuildHandler(AtomBuilder& b, UInt32 component, UInt32 subtype, const char* name) {
  size_t hdlr = b.Begin(kHandler);
  b.Full(0, 0);
  b.U32(component);
  b.U32(subtype);
  b.U32(0);  // manufacturer
  b.U32(0);  // flags
  b.U32(0);  // flags mask
  size_t n = std::strlen(name);
  b.U8(UInt8(n));
  for (size_t i = 0; i < n; ++i) b.U8(UInt8(name[i]));
  b.End(hdlr);
}

}  // namespace

SInt64 TrackDuration(const MovieData& movie, const MovieTrackData& track) {
  if (!track.hasEdits) return MediaToMovie(track.mediaDuration, track.mediaScale, movie.timeScale);
  SInt64 d = 0;
  for (const MovieEdit& e : track.edits) d += e.duration;
  return d;
}

bool ParseMovieAtom(const UInt8* body, size_t size, SInt64 fileSize, MovieData& out,
                    ErrorText& why) {
  return MovieParser(fileSize, out, why).Parse(body, size);
}

bool ReadMovieFile(SInt64 fileSize, const MovieByteReader& read, MovieData& out, ErrorText& why) {
  SInt64 at = 0;
  while (fileSize - at >= SInt64(kHeaderSize)) {
    UInt8 h[kWideHeaderSize];
    if (!read(at, h, kHeaderSize)) {
      why = ErrorText("movie: atom header at offset {} could not be read", at);
      return false;
    }
    UInt64 size = ReadBE32(h);
    UInt32 type = ReadBE32(h + 4);
    UInt64 header = kHeaderSize;
    if (size == kSizeWide) {
      if (fileSize - at < SInt64(kWideHeaderSize) || !read(at + 8, h + 8, 8)) {
        why = ErrorText("movie: atom {} at offset {} has a 64-bit size past the end", TagText(type),
                        at);
        return false;
      }
      size = ReadBE64(h + 8);
      header = kWideHeaderSize;
    } else if (size == kSizeToEnd) {
      size = UInt64(fileSize - at);
    }
    if (size < header || size > UInt64(fileSize - at)) {
      why = ErrorText("movie: atom {} at offset {} of {} bytes, {} left", TagText(type), at, size,
                      fileSize - at);
      return false;
    }
    if (type == kMovie) {
      UInt64 body = size - header;
      if (body > kMaxMovieAtomBytes) {
        why = ErrorText("movie: 'moov' of {} bytes, at most {} allowed", body, kMaxMovieAtomBytes);
        return false;
      }
      std::vector<UInt8> bytes(static_cast<size_t>(body));
      if (body > 0 && !read(at + SInt64(header), bytes.data(), bytes.size())) {
        why = ErrorText("movie: 'moov' at offset {} could not be read", at);
        return false;
      }
      if (!ParseMovieAtom(bytes.data(), bytes.size(), fileSize, out, why)) return false;
      out.moovOffset = at;
      out.moovSize = SInt64(size);
      return true;
    }
    at += SInt64(size);
  }
  why = ErrorText("movie: no movie atom 'moov' in {} bytes", fileSize);
  return false;
}

std::vector<UInt8> BuildMovieAtom(const MovieData& movie) {
  AtomBuilder b;
  size_t moovAt = b.Begin(kMovie);
  SInt64 movieDuration = 0;
  UInt32 nextID = 1;
  for (const MovieTrackData& t : movie.tracks) {
    movieDuration = std::max(movieDuration, TrackDuration(movie, t));
    nextID = std::max(nextID, t.id + 1);
  }

  size_t mvhd = b.Begin(kMovieHeader);
  b.Full(0, 0);
  b.U32(0);  // creation time
  b.U32(0);  // modification time
  b.U32(UInt32(movie.timeScale));
  b.U32(UInt32(movieDuration));
  b.U32(0x10000);  // rate 1.0
  b.U16(0x100);    // volume 1.0
  b.Zeros(10);
  b.Matrix();
  b.Zeros(24);  // preview, poster, selection and current times
  b.U32(nextID);
  b.End(mvhd);

  for (const MovieTrackData& t : movie.tracks) {
    if (t.mediaType != kVideoMedia) {
      b.Bytes(t.atom);
      continue;
    }
    size_t trak = b.Begin(kTrack);
    size_t tkhd = b.Begin(kTrackHeader);
    b.Full(0, t.flags);
    b.U32(0);
    b.U32(0);
    b.U32(t.id);
    b.U32(0);
    b.U32(UInt32(TrackDuration(movie, t)));
    b.Zeros(8);
    b.U16(0);  // layer
    b.U16(0);  // alternate group
    b.U16(UInt16(t.volume));
    b.U16(0);
    b.Matrix();
    b.U32(UInt32(t.width));
    b.U32(UInt32(t.height));
    b.End(tkhd);

    if (t.hasEdits) {
      size_t edts = b.Begin(kEdits);
      size_t elst = b.Begin(kEditList);
      b.Full(0, 0);
      b.U32(UInt32(t.edits.size()));
      for (const MovieEdit& e : t.edits) {
        b.U32(UInt32(e.duration));
        b.U32(UInt32(SInt32(e.mediaTime)));
        b.U32(UInt32(e.rate));
      }
      b.End(elst);
      b.End(edts);
    }

    size_t mdia = b.Begin(kMedia);
    size_t mdhd = b.Begin(kMediaHeader);
    b.Full(0, 0);
    b.U32(0);
    b.U32(0);
    b.U32(UInt32(t.mediaScale));
    b.U32(UInt32(t.mediaDuration));
    b.U16(0);  // language
    b.U16(0);  // quality
    b.End(mdhd);
    BuildHandler(b, kMediaHandler, t.mediaType, "Vistrel Video Media Handler");
    {
      size_t minf = b.Begin(kMediaInfo);
      size_t vmhd = b.Begin(kVideoMediaHeader);
      b.Full(0, 1);
      b.U16(0x40);  // graphics mode: dither copy
      b.Zeros(6);   // op colour
      b.End(vmhd);
      BuildHandler(b, kDataHandler, kAliasRef, "Vistrel Alias Data Handler");
      size_t dinf = b.Begin(kDataInfo);
      size_t dref = b.Begin(kDataRef);
      b.Full(0, 0);
      b.U32(1);
      size_t alis = b.Begin(kAliasRef);
      b.Full(0, kDrefSelfContained);
      b.End(alis);
      b.End(dref);
      b.End(dinf);
      BuildSampleTable(b, t);
      b.End(minf);
    }
    b.End(mdia);
    b.End(trak);
  }
  b.End(moovAt);
  return b.Take();
}
