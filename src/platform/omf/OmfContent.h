// What an OMF Interchange file holds as far as the importer asks for it: its mobs with their
// tracks, and the picture media the tracks play, each sample still in its stored form. The
// container reader (Bento.h) fills it from a file; the toolkit calls (OmfToolkit.h) answer from
// it and decode the samples.
#pragma once

#include <string>
#include <vector>

#include "platform/toolbox/MacTypes.h"

// Mob kinds as the search criteria name them.
constexpr SInt32 kOmfMasterMob = 1;
constexpr SInt32 kOmfFileMob = 2;
constexpr SInt32 kOmfCompositionMob = 3;

constexpr const char* kOmfPictureDatakind = "omfi:data:Picture";
constexpr const char* kOmfSoundDatakind = "omfi:data:Sound";

// Frame layouts: one full frame, two fields stored one after the other, a single field, two
// fields stored interleaved.
constexpr SInt32 kOmfFullFrame = 1;
constexpr SInt32 kOmfSeparateFields = 2;
constexpr SInt32 kOmfOneField = 3;
constexpr SInt32 kOmfMixedFields = 4;

enum class OmfCodec { kRGBA, kCDCI, kJPEG };

struct OmfRational {
  SInt32 numerator = 0, denominator = 1;
};

struct OmfRect {
  SInt32 xOffset = 0, yOffset = 0, xSize = 0, ySize = 0;
};

// A sample left in the file: its pieces in order, each checked to lie in the file.
struct OmfExtent {
  UInt64 offset = 0, length = 0;
};
struct OmfStoredSample {
  std::vector<OmfExtent> extents;
  UInt64 size = 0;
};

struct OmfPictureMedia {
  OmfCodec codec = OmfCodec::kRGBA;
  SInt32 frameLayout = kOmfFullFrame;
  SInt32 fieldWidth = 0, fieldHeight = 0;
  OmfRational editRate{30, 1};
  OmfRect displayRect;
  // RGBA: the stored components in order, each 8 bits ("RGBA", "ARGB", "RGB", ...).
  std::string componentOrder = "RGBA";
  // CDCI: 8-bit video-range YCbCr, 1 (4:4:4, Cb Y Cr) or 2 (4:2:2, Cb Y Cr Y) pixels per chroma
  // sample.
  SInt32 horizontalSubsampling = 2;
  // One stored sample per frame: every field of the frame. Held here, or (when `stored` is not
  // empty) left in the file at `path` and read one at a time, so a frame's read does not load
  // the whole media.
  std::vector<std::vector<UInt8>> samples;
  std::string path;
  std::vector<OmfStoredSample> stored;

  size_t SampleCount() const { return stored.empty() ? samples.size() : stored.size(); }

  SInt32 FieldCount() const {
    return frameLayout == kOmfSeparateFields || frameLayout == kOmfMixedFields ? 2 : 1;
  }
};

// A stretch of a track that plays frames of one media from `start` (counted from 0) on; media
// -1 plays nothing (a filler, or a clip whose media is not to be had).
struct OmfTrackPiece {
  SInt32 media = -1;
  SInt32 start = 0, length = 0;
};

struct OmfTrack {
  SInt32 id = 0;
  std::string datakind;
  // The length of the track's segment in edit units; negative when the track has no segment.
  SInt32 segmentLength = -1;
  // Index into OmfContent::media of the first media the track plays; negative when it plays no
  // media of this file.
  SInt32 media = -1;
  // The clips of the track's segment in order (a sequence has several); empty for a track that
  // plays all of `media` from its start.
  std::vector<OmfTrackPiece> pieces;
};

struct OmfMob {
  SInt32 kind = kOmfMasterMob;
  std::string name;
  std::vector<OmfTrack> tracks;
};

struct OmfContent {
  std::vector<OmfMob> mobs;
  std::vector<OmfPictureMedia> media;
  // Media kept in other files that could not be read, in words naming the file; the clips that
  // play it give no frames.
  std::vector<std::string> missing;
};
