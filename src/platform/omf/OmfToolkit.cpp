#include "platform/omf/OmfToolkit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/omf/Bento.h"
#include "platform/omf/OmfCodecs.h"

namespace {

OmfContentReader gReader = nullptr;

// Larger fields than this are taken for damage, not footage.
constexpr SInt32 kMaxFieldSide = 16384;

}  // namespace

struct OmfSession {
  bool initialised = false;
  std::vector<OmfCodec> codecs;  // the registered codecs that decode
  std::vector<std::unique_ptr<OmfFile>> files;
  std::string lastError;
};

struct OmfMedia {
  OmfFile* file = nullptr;
  const OmfPictureMedia* picture = nullptr;  // the first clip's: what the frames are like
  std::vector<OmfTrackPiece> pieces;         // the track's clips in turn
  SInt32 frames = 0;                         // their lengths added up
  SInt32 layout = kOmfFullFrame;             // the layout asked for
  char order[4] = {'R', 'G', 'B', 'A'};
  SInt32 components = 4;
  SInt32 frame = 1;
};

struct OmfFile {
  OmfSession* session = nullptr;
  OmfContent content;
  std::vector<std::unique_ptr<OmfIterator>> iterators;
  std::vector<std::unique_ptr<OmfMedia>> media;
  OmfDatakind picture = kOmfPictureDatakind;
  OmfDatakind sound = kOmfSoundDatakind;
};

struct OmfIterator {
  OmfFile* file = nullptr;
  size_t next = 0;
  const OmfMob* mob = nullptr;  // the mob whose tracks are searched
};

namespace {

bool Matches(const OmfSearchCriterion* c, const OmfMob& mob) {
  return c == nullptr || c->searchTag != kOmfSearchByMobKind || mob.kind == c->mobKind;
}

bool Matches(const OmfSearchCriterion* c, const OmfTrack& track) {
  return c == nullptr || c->searchTag != kOmfSearchByDatakind || c->datakind == nullptr ||
         track.datakind == c->datakind;
}

bool OwnsMob(const OmfFile* file, const OmfMob* mob) {
  const auto& mobs = file->content.mobs;
  return !mobs.empty() && mob >= mobs.data() && mob < mobs.data() + mobs.size();
}

const OmfTrack* FindTrack(const OmfMob& mob, SInt32 trackID) {
  for (const OmfTrack& t : mob.tracks)
    if (t.id == trackID) return &t;
  return nullptr;
}

OmfErr Fail(OmfSession* session, OmfErr code, const ErrorText& why) {
  session->lastError = why.c_str();
  return code;
}

// Checks what the media says of itself before any of it sizes a buffer.
bool CheckPicture(const OmfPictureMedia& m, ErrorText& why) {
  if (m.fieldWidth < 1 || m.fieldWidth > kMaxFieldSide) {
    why = ErrorText("picture media: field width {}, 1 to {} allowed", m.fieldWidth, kMaxFieldSide);
    return false;
  }
  if (m.fieldHeight < 1 || m.fieldHeight > kMaxFieldSide) {
    why =
        ErrorText("picture media: field height {}, 1 to {} allowed", m.fieldHeight, kMaxFieldSide);
    return false;
  }
  if (m.frameLayout < kOmfFullFrame || m.frameLayout > kOmfMixedFields) {
    why = ErrorText("picture media: frame layout {}, 1 to 4 allowed", m.frameLayout);
    return false;
  }
  if (m.displayRect.yOffset < 0 || m.displayRect.yOffset >= m.fieldHeight) {
    why = ErrorText("picture media: display offset {} rows, 0 to {} allowed", m.displayRect.yOffset,
                    m.fieldHeight - 1);
    return false;
  }
  return true;
}

}  // namespace

OmfErr omfsBeginSession(const OmfProductInfo*, OmfSession** session) {
  if (session == nullptr) return kOmfNullObject;
  *session = new OmfSession;
  return kOmfNoErr;
}

OmfErr omfmInit(OmfSession* session) {
  if (session == nullptr) return kOmfNullObject;
  session->initialised = true;
  return kOmfNoErr;
}

OmfErr RegisterOMFCodec(OmfSession* session, const char* description, SInt32 linkKind) {
  if (session == nullptr || description == nullptr) return kOmfNullObject;
  bool decodes = false;
  OmfCodec codec = OmfCodec::kRGBA;
  if (linkKind != kOmfLinkedCodec || !OmfCodecForDescription(description, decodes, codec))
    return Fail(session, kOmfNoCodec, ErrorText("no codec \"{}\"", description));
  if (decodes) session->codecs.push_back(codec);
  return kOmfNoErr;
}

OmfErr omfsOpenFile(const char* path, OmfSession* session, OmfFile** file) {
  if (path == nullptr || session == nullptr || file == nullptr) return kOmfNullObject;
  auto f = std::make_unique<OmfFile>();
  f->session = session;
  ErrorText why;
  if (!(gReader != nullptr ? gReader : ReadOmfContainer)(path, f->content, why))
    return Fail(session, kOmfNotOmfFile, why);
  *file = f.get();
  session->files.push_back(std::move(f));
  return kOmfNoErr;
}

OmfErr omfiIteratorAlloc(OmfFile* file, OmfIterator** iterator) {
  if (file == nullptr || iterator == nullptr) return kOmfNullObject;
  file->iterators.push_back(std::make_unique<OmfIterator>());
  file->iterators.back()->file = file;
  *iterator = file->iterators.back().get();
  return kOmfNoErr;
}

OmfErr omfiGetNextMob(OmfIterator* iterator, const OmfSearchCriterion* criterion,
                      const OmfMob** mob) {
  if (iterator == nullptr || mob == nullptr) return kOmfNullObject;
  const auto& mobs = iterator->file->content.mobs;
  while (iterator->next < mobs.size()) {
    const OmfMob& m = mobs[iterator->next++];
    if (Matches(criterion, m)) {
      *mob = &m;
      return kOmfNoErr;
    }
  }
  return kOmfNoMoreObjects;
}

OmfErr omfiDatakindLookup(OmfFile* file, const char* name, const OmfDatakind** datakind) {
  if (file == nullptr || name == nullptr || datakind == nullptr) return kOmfNullObject;
  for (const OmfDatakind* kind : {&file->picture, &file->sound})
    if (*kind == name) {
      *datakind = kind;
      return kOmfNoErr;
    }
  return Fail(file->session, kOmfNoMedia, ErrorText("no datakind \"{}\"", name));
}

OmfErr omfiMobGetNumTracks(OmfFile* file, const OmfMob* mob, SInt32* count) {
  if (file == nullptr || mob == nullptr || count == nullptr) return kOmfNullObject;
  if (!OwnsMob(file, mob)) return kOmfWrongFile;
  *count = SInt32(mob->tracks.size());
  return kOmfNoErr;
}

OmfErr omfiMobGetNextTrack(OmfIterator* iterator, const OmfMob* mob,
                           const OmfSearchCriterion* criterion, const OmfTrack** track) {
  if (iterator == nullptr || mob == nullptr || track == nullptr) return kOmfNullObject;
  if (!OwnsMob(iterator->file, mob)) return kOmfWrongFile;
  if (iterator->mob != mob) {  // a search of another mob starts over
    iterator->mob = mob;
    iterator->next = 0;
  }
  while (iterator->next < mob->tracks.size()) {
    const OmfTrack& t = mob->tracks[iterator->next++];
    if (Matches(criterion, t)) {
      *track = &t;
      return kOmfNoErr;
    }
  }
  return kOmfNoMoreObjects;
}

OmfErr omfiTrackGetInfo(OmfFile* file, const OmfMob* mob, const OmfTrack* track, SInt32* trackID,
                        const OmfSegment** segment) {
  if (file == nullptr || mob == nullptr || track == nullptr) return kOmfNullObject;
  if (!OwnsMob(file, mob)) return kOmfWrongFile;
  if (trackID != nullptr) *trackID = track->id;
  if (segment != nullptr) *segment = track->segmentLength >= 0 ? track : nullptr;
  return kOmfNoErr;
}

OmfErr omfmGetNumChannels(OmfFile* file, const OmfMob* mob, SInt32 trackID,
                          const OmfDatakind* datakind, SInt16* channels) {
  if (file == nullptr || mob == nullptr || datakind == nullptr || channels == nullptr)
    return kOmfNullObject;
  if (!OwnsMob(file, mob)) return kOmfWrongFile;
  const OmfTrack* t = FindTrack(*mob, trackID);
  const auto media = SInt32(file->content.media.size());
  *channels = t != nullptr && t->datakind == *datakind && t->media >= 0 && t->media < media;
  return kOmfNoErr;
}

OmfErr omfiMobGetInfo(OmfFile* file, const OmfMob* mob, char* name, SInt32 nameBytes) {
  if (file == nullptr || mob == nullptr || name == nullptr || nameBytes < 1) return kOmfNullObject;
  if (!OwnsMob(file, mob)) return kOmfWrongFile;
  const size_t n = std::min(mob->name.size(), size_t(nameBytes) - 1);
  std::memcpy(name, mob->name.data(), n);
  name[n] = 0;
  return kOmfNoErr;
}

OmfErr omfmMediaOpen(OmfFile* file, const OmfMob* mob, SInt32 trackID, SInt32, SInt32,
                     OmfMedia** media) {
  if (file == nullptr || mob == nullptr || media == nullptr) return kOmfNullObject;
  if (!OwnsMob(file, mob)) return kOmfWrongFile;
  const OmfTrack* t = FindTrack(*mob, trackID);
  const auto count = SInt32(file->content.media.size());
  if (t == nullptr || t->media < 0 || t->media >= count)
    return Fail(file->session, kOmfNoMedia,
                ErrorText("track {} plays no media of the file", trackID));
  auto m = std::make_unique<OmfMedia>();
  m->pieces = t->pieces;
  if (m->pieces.empty())
    m->pieces.push_back(
        {t->media, 0,
         SInt32(std::min<size_t>(file->content.media[size_t(t->media)].SampleCount(),
                                 size_t(INT32_MAX)))});
  // The frames are those of the first clip whose media is to be had; the others must match.
  const OmfPictureMedia* picture = nullptr;
  for (const OmfTrackPiece& piece : m->pieces)
    if (picture == nullptr && piece.media >= 0 && piece.media < count &&
        file->content.media[size_t(piece.media)].SampleCount() > 0)
      picture = &file->content.media[size_t(piece.media)];
  // Media kept elsewhere and not found says so; media of no frames opens (with no frames).
  if (picture == nullptr && !file->content.missing.empty())
    return Fail(file->session, kOmfNoMedia, ErrorText("{}", file->content.missing.front().c_str()));
  if (picture == nullptr) picture = &file->content.media[size_t(t->media)];
  ErrorText why;
  const auto& codecs = file->session->codecs;
  for (size_t k = 0; k < m->pieces.size(); ++k) {
    const OmfTrackPiece& piece = m->pieces[k];
    if (piece.media < 0 || piece.media >= count) continue;
    const OmfPictureMedia& p = file->content.media[size_t(piece.media)];
    if (p.SampleCount() == 0 && &p != picture) continue;
    if (!CheckPicture(p, why)) return Fail(file->session, kOmfBadSample, why);
    if (std::find(codecs.begin(), codecs.end(), p.codec) == codecs.end())
      return Fail(file->session, kOmfNoCodec,
                  ErrorText("no registered codec reads the media of track {}", trackID));
    if (p.fieldWidth != picture->fieldWidth || p.fieldHeight != picture->fieldHeight ||
        p.frameLayout != picture->frameLayout ||
        p.displayRect.yOffset != picture->displayRect.yOffset)
      return Fail(file->session, kOmfBadSample,
                  ErrorText("track {}: clip {} of {} x {} pixels, layout {}, offset {}; the first "
                            "clip's {} x {}, layout {}, offset {}",
                            trackID, UInt64(k + 1), p.fieldWidth, p.fieldHeight, p.frameLayout,
                            p.displayRect.yOffset, picture->fieldWidth, picture->fieldHeight,
                            picture->frameLayout, picture->displayRect.yOffset));
  }
  SInt64 frames = 0;
  for (const OmfTrackPiece& piece : m->pieces) frames += std::max<SInt32>(piece.length, 0);
  m->frames = SInt32(std::min<SInt64>(frames, INT32_MAX));
  m->file = file;
  m->picture = picture;
  *media = m.get();
  file->media.push_back(std::move(m));
  return kOmfNoErr;
}

OmfErr omfmGetVideoInfo(OmfMedia* media, SInt32* frameLayout, SInt32* fieldWidth,
                        SInt32* fieldHeight, OmfRational* editRate, SInt16* bitsPerPixel,
                        SInt32* memFormat) {
  if (media == nullptr) return kOmfNullObject;
  const OmfPictureMedia& p = *media->picture;
  if (frameLayout != nullptr) *frameLayout = p.frameLayout;
  if (fieldWidth != nullptr) *fieldWidth = p.fieldWidth;
  if (fieldHeight != nullptr) *fieldHeight = p.fieldHeight;
  if (editRate != nullptr) *editRate = p.editRate;
  if (bitsPerPixel != nullptr)
    *bitsPerPixel = SInt16(p.codec == OmfCodec::kRGBA ? 8 * p.componentOrder.size() : 24);
  if (memFormat != nullptr) *memFormat = 1;
  return kOmfNoErr;
}

OmfErr omfmGetDisplayRect(OmfMedia* media, OmfRect* rect) {
  if (media == nullptr || rect == nullptr) return kOmfNullObject;
  *rect = media->picture->displayRect;
  return kOmfNoErr;
}

OmfErr omfmSetVideoMemFormat(OmfMedia* media, const OmfVideoMemOp* list) {
  if (media == nullptr || list == nullptr) return kOmfNullObject;
  OmfMedia wanted = *media;
  // A list without its end is cut off after the operations there can be, once each.
  for (int k = 0; k < 16 && list[k].opcode != kOmfVFmtEnd; ++k) {
    const OmfVideoMemOp& op = list[k];
    switch (op.opcode) {
      case kOmfVPixelFormat:
        if (op.value != 1) return kOmfBadMemFormat;
        break;
      case kOmfVFrameLayout:
        if (op.value != kOmfFullFrame && op.value != kOmfOneField) return kOmfBadMemFormat;
        wanted.layout = op.value;
        break;
      case kOmfVCompOrder: {
        SInt32 n = 0;
        while (n < 4 && op.order[n] != 0) {
          if (std::strchr("RGBA", op.order[n]) == nullptr) return kOmfBadMemFormat;
          wanted.order[n] = op.order[n];
          ++n;
        }
        if (n == 0) return kOmfBadMemFormat;
        wanted.components = n;
        break;
      }
      case kOmfVCompSizes:
        for (UInt8 size : op.sizes)
          if (size != 0 && size != 8) return kOmfBadMemFormat;
        break;
      default:
        return kOmfBadMemFormat;
    }
  }
  *media = wanted;
  return kOmfNoErr;
}

OmfErr omfiComponentGetInfo(OmfFile* file, const OmfSegment* segment, SInt32* length) {
  if (file == nullptr || segment == nullptr || length == nullptr) return kOmfNullObject;
  *length = segment->segmentLength;
  return kOmfNoErr;
}

OmfErr omfmGetSampleCount(OmfMedia* media, SInt32* count) {
  if (media == nullptr || count == nullptr) return kOmfNullObject;
  *count = media->frames;
  return kOmfNoErr;
}

OmfErr omfmGotoShortFrameNumber(OmfMedia* media, SInt32 frame) {
  if (media == nullptr) return kOmfNullObject;
  if (frame < 1 || frame > media->frames) return kOmfBadFrame;
  media->frame = frame;
  return kOmfNoErr;
}

OmfErr omfmReadDataSamples(OmfMedia* media, SInt32 count, SInt32 bufferBytes, void* buffer,
                           SInt32* bytesRead) {
  if (media == nullptr || buffer == nullptr || bytesRead == nullptr) return kOmfNullObject;
  if (count != 1) return kOmfBadFrame;
  // The clip the frame falls in, and its frame of that clip's media.
  SInt64 at = SInt64(media->frame) - 1, local = -1;
  const OmfPictureMedia* clip = nullptr;
  const auto& all = media->file->content.media;
  for (const OmfTrackPiece& piece : media->pieces) {
    if (at < piece.length) {
      if (piece.media >= 0 && size_t(piece.media) < all.size()) {
        clip = &all[size_t(piece.media)];
        local = SInt64(piece.start) + at;
      }
      break;
    }
    at -= std::max<SInt32>(piece.length, 0);
  }
  if (clip == nullptr || local < 0 || UInt64(local) >= clip->SampleCount()) return kOmfBadFrame;
  const OmfPictureMedia& p = *clip;
  const size_t index = size_t(local);
  std::vector<UInt8> loaded, rgba;
  ErrorText why;
  if (!p.stored.empty() && !LoadOmfSample(p, index, loaded, why))
    return Fail(media->file->session, kOmfBadSample, why);
  if (!DecodeOmfSample(p, p.stored.empty() ? p.samples[index] : loaded, rgba, why))
    return Fail(media->file->session, kOmfBadSample, why);
  // Two fields as one frame interleave, the first on the even rows; a single field is asked of
  // one-field media only, other media give their whole frame.
  const SInt32 fields = p.FieldCount();
  const SInt32 rows = p.fieldHeight * fields;
  const size_t width = size_t(p.fieldWidth), outPixel = size_t(media->components);
  const size_t need = width * size_t(rows) * outPixel;
  if (bufferBytes < 0 || size_t(bufferBytes) < need) return kOmfSmallBuffer;
  UInt8* out = static_cast<UInt8*>(buffer);
  for (SInt32 v = 0; v < rows; ++v) {
    const SInt32 stored = p.frameLayout == kOmfSeparateFields ? (v % 2) * p.fieldHeight + v / 2 : v;
    const UInt8* s = rgba.data() + size_t(stored) * width * 4;
    UInt8* d = out + size_t(v) * width * outPixel;
    for (size_t x = 0; x < width; ++x)
      for (size_t c = 0; c < outPixel; ++c)
        d[x * outPixel + c] = s[x * 4 + size_t(std::strchr("RGBA", media->order[c]) - "RGBA")];
  }
  *bytesRead = SInt32(need);
  return kOmfNoErr;
}

OmfErr omfiIteratorDispose(OmfFile* file, OmfIterator* iterator) {
  if (file == nullptr || iterator == nullptr) return kOmfNullObject;
  auto& list = file->iterators;
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == iterator; });
  if (it == list.end()) return kOmfWrongFile;
  list.erase(it);
  return kOmfNoErr;
}

OmfErr omfsCloseFile(OmfFile* file) {
  if (file == nullptr) return kOmfNullObject;
  auto& list = file->session->files;
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == file; });
  if (it == list.end()) return kOmfWrongFile;
  list.erase(it);
  return kOmfNoErr;
}

OmfErr omfsEndSession(OmfSession* session) {
  if (session == nullptr) return kOmfNullObject;
  delete session;
  return kOmfNoErr;
}

std::vector<std::string> OmfMissingMedia(const OmfFile* file) {
  return file != nullptr ? file->content.missing : std::vector<std::string>();
}

std::string omfsLastErrorText(const OmfSession* session) {
  return session != nullptr ? session->lastError : std::string();
}

void SetOmfContentReaderForTesting(OmfContentReader reader) { gReader = reader; }
