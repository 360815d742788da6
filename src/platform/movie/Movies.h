// Movie Toolbox: movie files read and written in the movie file format (MovieFile.h), with the
// movie in the data fork only, and the calls the media code makes of them.
//
// A movie opened from a file reads its samples from that file while it lives; the file stays open
// until CloseMovieFile. Writing: CreateMovieFile starts a new file, AddMediaSample appends each
// sample's bytes to the file at once (in an 'mdat' atom) and AddMovieResource or
// UpdateMovieResource writes the movie atom after them. UpdateMovieResource appends the new movie
// atom before it turns the old one into free space, so a failure in between leaves the old movie.
//
// Drawing: MoviesTask draws the video frame at the movie's current time into the movie's world,
// scaled to the movie box; a difference frame is decoded from the key frame before it.
//
// Errors: every call sets GetMoviesError; GetMoviesErrorText names format, field and value of the
// last failure ("movie: track 1 uses codec 'avc1', which is not available").
#pragma once

#include "platform/movie/ImageCompression.h"
#include "platform/movie/YuvToArgb.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/QuickDraw.h"

struct MovieRecord;
struct TrackRecord;
struct MediaRecord;
struct TrackEditStateRecord;
using Movie = MovieRecord*;
using Track = TrackRecord*;
using Media = MediaRecord*;
using TrackEditState = TrackEditStateRecord*;
using TimeValue = SInt32;
using TimeScale = SInt32;
using SampleDescriptionHandle = Handle;

enum : OSErr {
  couldNotResolveDataRef = -2000,
  badImageDescription = -2001,
  badPublicMovieAtom = -2002,
  invalidMedia = -2008,
  invalidTrack = -2009,
  invalidMovie = -2010,
  invalidTime = -2015,
  badEditList = -2017,
  mediaTypesDontMatch = -2018,
};

enum : SInt16 { movieInDataForkResID = -1 };
enum : SInt16 { newMovieActive = 1 << 0 };
enum : SInt32 {
  createMovieFileDeleteCurFile = SInt32(0x80000000u),
  createMovieFileDontCreateMovie = 1 << 29,
  createMovieFileDontOpenFile = 1 << 30,
  createMovieFileDontCreateResFile = 1 << 28,
};
enum : SInt16 {
  nextTimeMediaSample = 1 << 0,
  nextTimeMediaEdit = 1 << 1,
  nextTimeTrackEdit = 1 << 2,
  nextTimeSyncSample = 1 << 3,
  nextTimeEdgeOK = 1 << 14,
  nextTimeIgnoreActiveSegment = SInt16(0x8000),
};
enum : SInt16 { mediaSampleNotSync = 1 << 0 };
enum : SInt32 { hintsHighQuality = 1 << 8 };

constexpr OSType VideoMediaType = 0x76696465;  // 'vide'
constexpr OSType SoundMediaType = 0x736F756E;  // 'soun'

OSErr EnterMovies();
void ExitMovies();
OSErr GetMoviesError();
const char* GetMoviesErrorText();

// Files. resRefNum is the data fork's file reference number.
OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission);
OSErr CloseMovieFile(SInt16 resRefNum);
OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* resId, StringPtr resName,
                       SInt16 newMovieFlags, Boolean* dataRefWasChanged);
// A new, empty movie file and its movie. Without createMovieFileDeleteCurFile an existing file is
// dupFNErr.
OSErr CreateMovieFile(const FSSpec* fileSpec, OSType creator, SInt16 scriptTag,
                      SInt32 createMovieFileFlags, SInt16* resRefNum, Movie* newmovie);
OSErr DeleteMovieFile(const FSSpec* fileSpec);
OSErr AddMovieResource(Movie theMovie, SInt16 resRefNum, SInt16* resId, ConstStr255Param resName);
OSErr UpdateMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 resId, ConstStr255Param resName);
void DisposeMovie(Movie theMovie);

// Geometry and drawing.
void GetMovieBox(Movie theMovie, Rect* boxRect);
void SetMovieBox(Movie theMovie, const Rect* boxRect);
void SetMoviePlayHints(Movie theMovie, SInt32 flags, SInt32 flagsMask);
void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh);
void GetMovieGWorld(Movie theMovie, CGrafPtr* port, GDHandle* gdh);
// A time past the duration is held to it; a negative one (what stepping past the last sample
// gives) leaves nothing to draw: MoviesTask then fails with invalidTime and draws nothing.
void SetMovieTimeValue(Movie theMovie, TimeValue newtime);
TimeValue GetMovieTime(Movie theMovie, void* currentTime);
void MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse);
// The video frame at the movie's current time decoded straight into `pixels` (width x height
// 32-bit pixels, rowBytes apart, in `order`), with no world between: for a movie of one video
// track read through FFmpeg whose box is its natural size, width x height at 0, 0. False, with
// nothing written and no error set, for any other movie: it draws through MoviesTask. True
// otherwise, GetMoviesError then saying how the frame went, as after MoviesTask; *opaque (when
// given) then says whether every pixel written has alpha 255 (a picture without alpha).
bool DrawMovieFrameToPixels(Movie theMovie, UInt8* pixels, size_t rowBytes, SInt32 width,
                            SInt32 height, PixelOrder order, bool* opaque = nullptr);

// Times. A time after the last sample answers -1.
void GetMovieNextInterestingTime(Movie theMovie, SInt16 interestingTimeFlags, SInt16 numMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);
TimeScale GetMovieTimeScale(Movie theMovie);
TimeValue GetMovieDuration(Movie theMovie);
// The frames of a movie file that ends inside a frame: the ones before it, which the movie
// holds; 0 when the file holds every frame.
SInt32 GetMovieCutShortAfter(Movie theMovie);

// Tracks and media.
SInt32 GetMovieTrackCount(Movie theMovie);
Track GetMovieIndTrack(Movie theMovie, SInt32 index);  // 1-based
Media GetTrackMedia(Track theTrack);
TimeValue GetTrackDuration(Track theTrack);
void GetMediaHandlerDescription(Media theMedia, OSType* mediaType, Str255 creatorName,
                                OSType* creatorManufacturer);
// Resizes descH to the 1-based description of the media: an ImageDescription for video.
void GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH);
TimeValue GetMediaDuration(Media theMedia);
TimeScale GetMediaTimeScale(Media theMedia);
SInt32 GetMediaSampleCount(Media theMedia);

Track NewMovieTrack(Movie theMovie, Fixed width, Fixed height, SInt16 trackVolume);
Media NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef,
                    OSType dataRefType);
OSErr BeginMediaEdits(Media theMedia);
OSErr EndMediaEdits(Media theMedia);
// Appends numberOfSamples samples of size / numberOfSamples bytes each, taken from dataIn at
// inOffset, to the media and to the movie's file. *sampleTime: the media time of the first.
OSErr AddMediaSample(Media theMedia, Handle dataIn, SInt32 inOffset, UInt32 size,
                     TimeValue durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                     SInt32 numberOfSamples, SInt16 sampleFlags, TimeValue* sampleTime);
// Puts mediaDuration of the media from mediaTime into the track at trackStart (movie time),
// pushing what was there back; an insertion past the end leaves an empty segment before it.
OSErr InsertMediaIntoTrack(Track theTrack, TimeValue trackStart, TimeValue mediaTime,
                           TimeValue mediaDuration, Fixed mediaRate);
OSErr DeleteTrackSegment(Track theTrack, TimeValue startTime, TimeValue duration);
TrackEditState NewTrackEditState(Track theTrack);
OSErr UseTrackEditState(Track theTrack, TrackEditState state);
OSErr DisposeTrackEditState(TrackEditState state);
