// The OMF Interchange toolkit calls the OMF importer makes, by the toolkit's names, over our own
// reader. A session registers codecs by their descriptions; a file opened in it answers mob and
// track searches; a picture track's media is opened, told the memory format wanted, and read one
// frame at a time in that format. Every call returns kOmfNoErr or one of the codes below and
// writes its outputs only on success.
#pragma once

#include <string>
#include <vector>

#include "platform/omf/OmfContent.h"
#include "platform/toolbox/ErrorText.h"

using OmfErr = SInt32;
constexpr OmfErr kOmfNoErr = 0;
constexpr OmfErr kOmfNoMoreObjects = 150;  // an iterator's search has ended
constexpr OmfErr kOmfNullObject = 151;     // a null argument
constexpr OmfErr kOmfNotOmfFile = 152;     // the file does not open as OMF (the session says why)
constexpr OmfErr kOmfNoCodec = 153;        // no registered codec reads the media, or no such codec
constexpr OmfErr kOmfNoMedia = 154;        // the track plays no media of the file
constexpr OmfErr kOmfBadFrame = 155;       // a frame number the media does not have
constexpr OmfErr kOmfSmallBuffer = 156;    // a sample does not fit the buffer
constexpr OmfErr kOmfBadMemFormat = 157;   // a memory format the codec does not write
constexpr OmfErr kOmfBadSample = 158;      // a stored sample is damaged (the session says why)
constexpr OmfErr kOmfWrongFile = 159;      // an object of another file

struct OmfSession;
struct OmfFile;
struct OmfIterator;
struct OmfMedia;
struct OmfProductInfo;
using OmfDatakind = std::string;
using OmfSegment = OmfTrack;

constexpr SInt32 kOmfSearchByMobKind = 2;
constexpr SInt32 kOmfSearchByDatakind = 5;
struct OmfSearchCriterion {
  SInt32 searchTag = 0;
  SInt32 mobKind = 0;              // by mob kind
  const char* datakind = nullptr;  // by datakind
};

constexpr SInt32 kOmfLinkedCodec = 1;

// Memory format operations, a list ended by kOmfVFmtEnd.
constexpr SInt32 kOmfVFmtEnd = 0;
constexpr SInt32 kOmfVPixelFormat = 1;  // value 1: components as the order below
constexpr SInt32 kOmfVFrameLayout = 2;  // kOmfFullFrame or kOmfOneField
constexpr SInt32 kOmfVCompOrder = 16;   // order: up to four of 'R', 'G', 'B', 'A'
constexpr SInt32 kOmfVCompSizes = 17;   // sizes: each 8
struct OmfVideoMemOp {
  SInt32 opcode = kOmfVFmtEnd;
  SInt32 value = 0;
  char order[4] = {};
  UInt8 sizes[4] = {};
};

OmfErr omfsBeginSession(const OmfProductInfo* product, OmfSession** session);
OmfErr omfmInit(OmfSession* session);
OmfErr RegisterOMFCodec(OmfSession* session, const char* description, SInt32 linkKind);
OmfErr omfsOpenFile(const char* path, OmfSession* session, OmfFile** file);
OmfErr omfiIteratorAlloc(OmfFile* file, OmfIterator** iterator);
OmfErr omfiGetNextMob(OmfIterator* iterator, const OmfSearchCriterion* criterion,
                      const OmfMob** mob);
OmfErr omfiDatakindLookup(OmfFile* file, const char* name, const OmfDatakind** datakind);
OmfErr omfiMobGetNumTracks(OmfFile* file, const OmfMob* mob, SInt32* count);
OmfErr omfiMobGetNextTrack(OmfIterator* iterator, const OmfMob* mob,
                           const OmfSearchCriterion* criterion, const OmfTrack** track);
// trackID and segment may be null; segment is null for a track without one.
OmfErr omfiTrackGetInfo(OmfFile* file, const OmfMob* mob, const OmfTrack* track, SInt32* trackID,
                        const OmfSegment** segment);
OmfErr omfmGetNumChannels(OmfFile* file, const OmfMob* mob, SInt32 trackID,
                          const OmfDatakind* datakind, SInt16* channels);
// The name, cut to nameBytes - 1 characters and ended by a zero.
OmfErr omfiMobGetInfo(OmfFile* file, const OmfMob* mob, char* name, SInt32 nameBytes);
OmfErr omfmMediaOpen(OmfFile* file, const OmfMob* mob, SInt32 trackID, SInt32 openMode,
                     SInt32 compressMode, OmfMedia** media);
OmfErr omfmGetVideoInfo(OmfMedia* media, SInt32* frameLayout, SInt32* fieldWidth,
                        SInt32* fieldHeight, OmfRational* editRate, SInt16* bitsPerPixel,
                        SInt32* memFormat);
OmfErr omfmGetDisplayRect(OmfMedia* media, OmfRect* rect);
OmfErr omfmSetVideoMemFormat(OmfMedia* media, const OmfVideoMemOp* list);
OmfErr omfiComponentGetInfo(OmfFile* file, const OmfSegment* segment, SInt32* length);
OmfErr omfmGetSampleCount(OmfMedia* media, SInt32* count);
// Frames are numbered from 1.
OmfErr omfmGotoShortFrameNumber(OmfMedia* media, SInt32 frame);
// Reads samples from the current frame on in the memory format; the bytes written go to
// bytesRead. Only one sample a call is read.
OmfErr omfmReadDataSamples(OmfMedia* media, SInt32 count, SInt32 bufferBytes, void* buffer,
                           SInt32* bytesRead);
OmfErr omfiIteratorDispose(OmfFile* file, OmfIterator* iterator);
// Closes the file and the media opened on it.
OmfErr omfsCloseFile(OmfFile* file);
// Ends the session and closes its files still open.
OmfErr omfsEndSession(OmfSession* session);

// Media of the file kept in other files that could not be read, in words naming each file; the
// clips that play it give no frames.
std::vector<std::string> OmfMissingMedia(const OmfFile* file);

// Why the session's last open or read failed, in words ("" when nothing failed).
std::string omfsLastErrorText(const OmfSession* session);

// The reader of a file's content; the container reader unless a test installs another (null
// restores it).
using OmfContentReader = bool (*)(const char* path, OmfContent& content, ErrorText& why);
void SetOmfContentReaderForTesting(OmfContentReader reader);
