// OMF Interchange objects over the Bento table of contents (Bento.h), as far as the importer's
// toolkit calls ask for them:
//
//   mob (MMOB master, SMOB source)  OMFI:MOBJ:MobID, :Name, :Slots -> mob slots
//   mob slot (MSLT)                 OMFI:MSLT:Segment -> component, :TrackDesc -> track desc
//   track desc (TRKD)               OMFI:TRKD:TrackID
//   component                       OMFI:CPNT:DataKind -> data definition (OMFI:DDEF:DataKindID),
//                                   OMFI:CPNT:Length
//   source clip (SCLP)              OMFI:SCLP:SourceID (a mob's ID), :SourceTrackID, :StartTime
//   sequence (SEQU)                 OMFI:SEQU:Components (each source clip and filler plays in
//                                   turn)
//   source mob                      OMFI:SMOB:MediaDescription -> RGBA, CDCI or JPEG descriptor
//   locator (DOSL, UNXL, ...)       OMFI:MDES:Locator of a descriptor: where media data kept in
//                                   another OMF file lies (its path, then its name beside ours)
//   image descriptor (DIDD)         OMFI:DIDD:StoredWidth, :StoredHeight, :FrameLayout,
//                                   :DisplayXOffset, :DisplayYOffset, :DisplayWidth,
//                                   :DisplayHeight; OMFI:MDFL:SampleRate; OMFI:RGBA:PixelLayout,
//                                   :PixelStructure; OMFI:CDCI:ComponentWidth,
//                                   :HorizontalSubsampling; OMFI:JPEG:FrameIndex
//   media data (IDAT, JPED)         OMFI:MDAT:MobID, OMFI:IDAT:ImageData / OMFI:JPED:ImageData
//
// Files of version 1 name some of these otherwise: an object's class is OMFI:ObjID, a mob (MOBJ,
// CMOB) holds OMFI:MOBJ:Tracks of TRAK objects (OMFI:TRAK:LabelNumber, :TrackComponent), a
// component's kind is the code OMFI:CPNT:TrackKind and a clip's length OMFI:CLIP:Length, a
// sequence's parts are OMFI:SEQU:Sequence, a clip's start OMFI:SCLP:SourcePosition and a source
// mob's descriptor OMFI:MOBJ:PhysicalMedia (a MOBJ without one is a master mob).
//
// Every object's class is its OMFI:OOBJ:ObjClass value. Data values are in the byte order of the
// header's OMFI:HEAD:ByteOrder ('MM' or 'II'; the container's when there is none); an object
// reference is a 4-byte key of the value's Bento reference list, an array of them is the keys one
// after another. A master mob's picture track plays the media its source clip leads to, through
// as many mobs as it takes; a chain that comes back to a mob it passed is damage.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/omf/Bento.h"

namespace {

// Property values read whole are small; a larger one is damage.
constexpr UInt64 kMaxPropertyBytes = 16u << 20;
// Source clips followed from one track before the chain is taken for damage.
constexpr int kMaxChain = 32;
// Parts of one sequence past which it is taken for damage.
constexpr size_t kMaxParts = 100000;
// Track kind codes of version 1 components.
constexpr SInt64 kTrackKindPicture = 1;
constexpr SInt64 kTrackKindSound = 2;
// The path properties of the locator classes, any of which names a media file.
constexpr const char* kLocatorPaths[] = {"OMFI:DOSL:PathName",  "OMFI:UNXL:PathName",
                                         "OMFI:WINL:PathName",  "OMFI:MACL:FileName",
                                         "OMFI:NETL:URLString", "OMFI:TXTL:Name"};
// Larger stored sizes than this are taken for damage (the toolkit checks again).
constexpr UInt64 kMaxSide = 16384;
// Frames of one media, and bytes of one frame, past which a file is taken for damage: a frame
// buffer of this size must still be had in a 32-bit process.
constexpr UInt64 kMaxFrames = 1000000;
constexpr UInt64 kMaxSampleBytes = 256u << 20;

// Streams seek in 64 bits on every build (a long is 32 bits on Windows).
bool ReadAt(std::istream& in, UInt64 offset, UInt64 length, UInt8* out, ErrorText& why) {
  if (length == 0) return true;
  in.clear();
  in.seekg(std::streamoff(offset));
  in.read(reinterpret_cast<char*>(out), std::streamsize(length));
  if (!in || UInt64(in.gcount()) != length) {
    why = ErrorText("Bento container: {} bytes at {} cannot be read", length, offset);
    return false;
  }
  return true;
}

using UID = std::array<UInt8, 12>;

// The table of contents of the open container f; false with why set.
bool LoadToc(std::istream& f, BentoToc& toc, ErrorText& why) {
  f.clear();
  f.seekg(0, std::ios::end);
  const std::streamoff end = f.tellg();
  if (!f || end < 0) {
    why = ErrorText("Bento container: the file cannot be read");
    return false;
  }
  const UInt64 size = UInt64(end);
  UInt8 label[kBentoLabelBytes] = {};
  size_t got = 0;
  if (size >= kBentoLabelBytes && ReadAt(f, size - kBentoLabelBytes, kBentoLabelBytes, label, why))
    got = kBentoLabelBytes;
  BentoLabel l;
  if (!ReadBentoLabel(label, got, size, l, why)) return false;
  if (l.tocSize > kBentoMaxTocBytes) {
    why = ErrorText("Bento container: table of contents of {} bytes, at most {} read", l.tocSize,
                    kBentoMaxTocBytes);
    return false;
  }
  std::vector<UInt8> tocBytes(l.tocSize);
  if (!ReadAt(f, l.tocOffset, l.tocSize, tocBytes.data(), why)) return false;
  return ParseBentoToc(tocBytes.data(), l, size - kBentoLabelBytes, toc, why);
}

std::string Directory(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

class OmfReader {
 public:
  OmfReader(std::istream& f, const char* path, BentoToc toc)
      : mFile(f), mPath(path), mToc(std::move(toc)) {}

  bool Read(OmfContent& content, ErrorText& why);

 private:
  std::istream& mFile;
  std::string mPath;
  BentoToc mToc;
  bool mBig = true;  // byte order of the data values
  std::map<std::string, UInt32> mPropertyIDs;
  std::map<UInt32, std::string> mTypeNames;
  std::map<UInt32, std::vector<const BentoValue*>> mObjects;  // values by object, in order
  std::vector<UInt32> mObjectOrder;                           // objects in table order
  std::map<UID, UInt32> mMobs, mMediaData;                    // by mob ID
  std::map<std::pair<UInt32, SInt32>, SInt32> mMediaIndex;    // (source mob, track): media
  OmfContent* mContent = nullptr;

  const BentoValue* Find(UInt32 object, const char* property) const;
  bool Bytes(const BentoValue& v, std::vector<UInt8>& out, ErrorText& why) const;
  bool Int(UInt32 object, const char* property, SInt64& out, bool& present, ErrorText& why) const;
  bool Required(UInt32 object, const char* property, SInt64& out, ErrorText& why) const;
  bool String(UInt32 object, const char* property, std::string& out, ErrorText& why) const;
  std::string Class(UInt32 object) const;
  bool Refs(UInt32 object, const char* property, std::vector<UInt32>& out, ErrorText& why) const;
  bool Ref(UInt32 object, const char* property, UInt32& out, bool& present, ErrorText& why) const;
  bool Uid(UInt32 object, const char* property, UID& out, bool& present, ErrorText& why) const;
  UInt32 Int32At(const UInt8* p) const {
    return mBig ? UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]
                : UInt32(p[3]) << 24 | UInt32(p[2]) << 16 | UInt32(p[1]) << 8 | p[0];
  }

  const char* Either(UInt32 object, const char* name, const char* oldName) const {
    return Find(object, name) == nullptr && Find(object, oldName) != nullptr ? oldName : name;
  }
  bool Index(ErrorText& why);
  bool IsSourceMob(UInt32 object) const;
  bool Descriptor(UInt32 mob, UInt32& descriptor, bool& picture, ErrorText& why) const;
  bool Slot(UInt32 slot, bool& isTrack, SInt32& trackID, UInt32& segment, bool& hasSegment,
            ErrorText& why) const;
  bool Length(UInt32 component, SInt64& out, bool& present, ErrorText& why) const;
  bool ReadMob(UInt32 object, SInt32 kind, ErrorText& why);
  bool Pieces(UInt32 mob, UInt32 segment, OmfTrack& track, ErrorText& why);
  bool SourceClip(UInt32 component, std::set<UInt32>& passed, int depth, UInt32& clip,
                  ErrorText& why) const;
  bool Follow(UInt32 clip, std::set<UInt32>& passed, int depth, SInt32& media, SInt64& start,
              ErrorText& why);
  bool MediaOfSource(UInt32 mob, UInt32 descriptor, SInt32 trackID, SInt32& media, ErrorText& why);
  bool Picture(UInt32 mob, UInt32 descriptor, SInt32& media, ErrorText& why);
  bool FrameIndex(UInt32 mob, UInt32 descriptor, bool& present, std::vector<UInt64>& starts,
                  ErrorText& why) const;
  bool DataSamples(UInt32 mob, const UID& id, const std::vector<UInt64>* starts, OmfPictureMedia& m,
                   bool& found, ErrorText& why);
  bool External(UInt32 mob, UInt32 descriptor, const UID& id, const std::vector<UInt64>* starts,
                OmfPictureMedia& m, ErrorText& why);
};

const BentoValue* OmfReader::Find(UInt32 object, const char* property) const {
  const auto id = mPropertyIDs.find(property);
  const auto values = mObjects.find(object);
  if (id == mPropertyIDs.end() || values == mObjects.end()) return nullptr;
  for (const BentoValue* v : values->second)
    if (v->property == id->second) return v;
  return nullptr;
}

bool OmfReader::Bytes(const BentoValue& v, std::vector<UInt8>& out, ErrorText& why) const {
  if (v.size > kMaxPropertyBytes) {
    why = ErrorText("OMF objects: a value of object {} of {} bytes, at most {} read", v.object,
                    v.size, kMaxPropertyBytes);
    return false;
  }
  out.resize(size_t(v.size));
  size_t at = 0;
  for (const BentoSegment& s : v.segments) {
    if (s.length == 0) continue;  // an empty value has no buffer to copy into
    if (s.immediate)
      std::memcpy(out.data() + at, s.bytes, size_t(s.length));
    else if (!ReadAt(mFile, s.offset, s.length, out.data() + at, why))
      return false;
    at += size_t(s.length);
  }
  return true;
}

bool OmfReader::Int(UInt32 object, const char* property, SInt64& out, bool& present,
                    ErrorText& why) const {
  present = false;
  const BentoValue* v = Find(object, property);
  if (v == nullptr) return true;
  std::vector<UInt8> b;
  if (!Bytes(*v, b, why)) return false;
  const size_t n = b.size();
  if (n != 1 && n != 2 && n != 4 && n != 8) {
    why = ErrorText("OMF objects: {} of object {} is {} bytes, an integer expected", property,
                    object, UInt64(n));
    return false;
  }
  UInt64 u = 0;
  for (size_t k = 0; k < n; ++k) u |= UInt64(b[mBig ? k : n - 1 - k]) << (8 * (n - 1 - k));
  // Sign-extend from the stored width.
  const UInt64 sign = UInt64(1) << (8 * n - 1);
  out = n == 8 ? SInt64(u) : SInt64((u ^ sign) - sign);
  present = true;
  return true;
}

bool OmfReader::Required(UInt32 object, const char* property, SInt64& out, ErrorText& why) const {
  bool present = false;
  if (!Int(object, property, out, present, why)) return false;
  if (!present) {
    why =
        ErrorText("OMF objects: {} object {} without {}", Class(object).c_str(), object, property);
    return false;
  }
  return true;
}

bool OmfReader::String(UInt32 object, const char* property, std::string& out,
                       ErrorText& why) const {
  out.clear();
  const BentoValue* v = Find(object, property);
  if (v == nullptr) return true;
  std::vector<UInt8> b;
  if (!Bytes(*v, b, why)) return false;
  out.assign(b.begin(), std::find(b.begin(), b.end(), UInt8(0)));
  return true;
}

std::string OmfReader::Class(UInt32 object) const {
  const BentoValue* v = Find(object, Either(object, "OMFI:OOBJ:ObjClass", "OMFI:ObjID"));
  std::vector<UInt8> b;
  ErrorText ignored;
  if (v == nullptr || v->size != 4 || !Bytes(*v, b, ignored)) return "";
  return std::string(b.begin(), b.end());
}

bool OmfReader::Refs(UInt32 object, const char* property, std::vector<UInt32>& out,
                     ErrorText& why) const {
  out.clear();
  const BentoValue* v = Find(object, property);
  if (v == nullptr) return true;
  std::vector<UInt8> keys, list;
  if (!Bytes(*v, keys, why)) return false;
  if (keys.size() % 4 != 0) {
    why = ErrorText("OMF objects: {} of object {} is {} bytes, 4-byte references expected",
                    property, object, UInt64(keys.size()));
    return false;
  }
  // A value without a reference list names its objects by ID.
  const BentoValue* refs = nullptr;
  if (v->referenceList != 0) {
    const auto it = mObjects.find(v->referenceList);
    if (it != mObjects.end())
      for (const BentoValue* r : it->second)
        if (r->property == kBentoObjReferences && r->type == kBentoObjRefData) refs = r;
    if (refs == nullptr) {
      why = ErrorText("OMF objects: {} of object {}: reference list {} not found", property, object,
                      v->referenceList);
      return false;
    }
    if (!Bytes(*refs, list, why)) return false;
  }
  const bool big = mToc.label.bigEndian;
  auto key32 = [&](const UInt8* p) {
    return big ? UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]
               : UInt32(p[3]) << 24 | UInt32(p[2]) << 16 | UInt32(p[1]) << 8 | p[0];
  };
  std::map<UInt32, UInt32> byKey;  // the first pair of a key counts
  for (size_t p = 0; p + 8 <= list.size(); p += 8)
    byKey.emplace(key32(list.data() + p), key32(list.data() + p + 4));
  for (size_t k = 0; k < keys.size(); k += 4) {
    const UInt32 key = key32(keys.data() + k);
    if (refs == nullptr) {
      out.push_back(key);
      continue;
    }
    const auto found = byKey.find(key);
    if (found == byKey.end()) {
      why = ErrorText("OMF objects: {} of object {}: key {} is not in reference list {}", property,
                      object, key, v->referenceList);
      return false;
    }
    out.push_back(found->second);
  }
  for (UInt32 target : out)
    if (mObjects.find(target) == mObjects.end()) {
      why = ErrorText("OMF objects: {} of object {} refers to object {}, which the file lacks",
                      property, object, target);
      return false;
    }
  return true;
}

bool OmfReader::Ref(UInt32 object, const char* property, UInt32& out, bool& present,
                    ErrorText& why) const {
  std::vector<UInt32> all;
  if (!Refs(object, property, all, why)) return false;
  present = !all.empty();
  out = present ? all.front() : 0;
  return true;
}

bool OmfReader::Uid(UInt32 object, const char* property, UID& out, bool& present,
                    ErrorText& why) const {
  present = false;
  const BentoValue* v = Find(object, property);
  if (v == nullptr) return true;
  std::vector<UInt8> b;
  if (!Bytes(*v, b, why)) return false;
  if (b.size() != out.size()) {
    why = ErrorText("OMF objects: {} of object {} is {} bytes, 12 expected", property, object,
                    UInt64(b.size()));
    return false;
  }
  std::copy(b.begin(), b.end(), out.begin());
  present = true;
  return true;
}

bool OmfReader::Read(OmfContent& content, ErrorText& why) {
  mContent = &content;
  if (!Index(why)) return false;
  for (UInt32 object : mObjectOrder) {
    const std::string cls = Class(object);
    const SInt32 kind = cls == "MMOB"   ? kOmfMasterMob
                        : cls == "CMOB" ? kOmfCompositionMob
                        : cls == "SMOB" ? kOmfFileMob
                        : cls == "MOBJ" ? (IsSourceMob(object) ? kOmfFileMob : kOmfMasterMob)
                                        : 0;
    if (kind != 0 && !ReadMob(object, kind, why)) return false;
  }
  return true;
}

// The names, the byte order and where the mobs and media data lie.
bool OmfReader::Index(ErrorText& why) {
  // Names first: a property or type object holds its global name.
  for (const BentoValue& v : mToc.values) {
    if (mObjects.find(v.object) == mObjects.end()) mObjectOrder.push_back(v.object);
    mObjects[v.object].push_back(&v);
  }
  for (const BentoValue& v : mToc.values) {
    if ((v.property != kBentoGlobalPropName && v.property != kBentoGlobalTypeName) ||
        (v.type != kBento7BitASCII && v.type != kBento8BitASCII))
      continue;
    std::vector<UInt8> b;
    if (!Bytes(v, b, why)) return false;
    const std::string name(b.begin(), std::find(b.begin(), b.end(), UInt8(0)));
    if (v.property == kBentoGlobalPropName)
      mPropertyIDs.emplace(name, v.object);
    else
      mTypeNames.emplace(v.object, name);
  }
  // The header's byte order ('MM' or 'II' read alike either way).
  for (UInt32 object : mObjectOrder) {
    SInt64 order = 0;
    bool present = false;
    if (Class(object) != "HEAD") continue;
    if (!Int(object, "OMFI:HEAD:ByteOrder", order, present, why)) return false;
    if (present && order != 0x4D4D && order != 0x4949) {
      why =
          ErrorText("OMF objects: header byte order {}, 'MM' or 'II' read", HexText(UInt32(order)));
      return false;
    }
    mBig = present ? order == 0x4D4D : mToc.label.bigEndian;
  }
  for (UInt32 object : mObjectOrder) {
    const std::string cls = Class(object);
    UID id{};
    bool present = false;
    if (cls == "MMOB" || cls == "SMOB" || cls == "CMOB" || cls == "MOBJ") {
      if (!Uid(object, "OMFI:MOBJ:MobID", id, present, why)) return false;
      if (present) mMobs.emplace(id, object);
    } else if (Find(object, "OMFI:MDAT:MobID") != nullptr) {
      if (!Uid(object, "OMFI:MDAT:MobID", id, present, why)) return false;
      mMediaData.emplace(id, object);
    }
  }
  return true;
}

bool OmfReader::IsSourceMob(UInt32 object) const {
  const std::string cls = Class(object);
  return cls == "SMOB" || (cls == "MOBJ" && Find(object, "OMFI:MOBJ:PhysicalMedia") != nullptr);
}

// A source mob's descriptor, and whether it describes picture media we read.
bool OmfReader::Descriptor(UInt32 mob, UInt32& descriptor, bool& picture, ErrorText& why) const {
  bool present = false;
  picture = false;
  if (!IsSourceMob(mob)) return true;
  if (!Ref(mob, Either(mob, "OMFI:SMOB:MediaDescription", "OMFI:MOBJ:PhysicalMedia"), descriptor,
           present, why))
    return false;
  const std::string cls = present ? Class(descriptor) : "";
  picture = cls == "RGBA" || cls == "CDCI" || cls == "JPEG";
  return true;
}

// A mob slot (MSLT) or a track (TRAK): its track ID and segment; isTrack false for a slot
// without a track description.
bool OmfReader::Slot(UInt32 slot, bool& isTrack, SInt32& trackID, UInt32& segment, bool& hasSegment,
                     ErrorText& why) const {
  isTrack = hasSegment = false;
  SInt64 id = 0;
  if (Class(slot) == "TRAK") {
    if (!Ref(slot, "OMFI:TRAK:TrackComponent", segment, hasSegment, why) ||
        !Required(slot, "OMFI:TRAK:LabelNumber", id, why))
      return false;
  } else {
    UInt32 desc = 0;
    bool hasDesc = false;
    if (!Ref(slot, "OMFI:MSLT:TrackDesc", desc, hasDesc, why) ||
        !Ref(slot, "OMFI:MSLT:Segment", segment, hasSegment, why))
      return false;
    if (!hasDesc) return true;
    if (!Required(desc, "OMFI:TRKD:TrackID", id, why)) return false;
  }
  if (id < 0 || id > SInt64(INT32_MAX)) {
    why = ErrorText("OMF objects: track ID {} of object {}, 0 to {} read", id, slot, INT32_MAX);
    return false;
  }
  isTrack = true;
  trackID = SInt32(id);
  return true;
}

bool OmfReader::Length(UInt32 component, SInt64& out, bool& present, ErrorText& why) const {
  if (!Int(component, Either(component, "OMFI:CPNT:Length", "OMFI:CLIP:Length"), out, present, why))
    return false;
  if (present && (out < 0 || out > SInt64(INT32_MAX))) {
    why = ErrorText("OMF objects: {} object {}: length {}, 0 to {} read", Class(component).c_str(),
                    component, out, INT32_MAX);
    return false;
  }
  return true;
}

bool OmfReader::ReadMob(UInt32 object, SInt32 kind, ErrorText& why) {
  OmfMob mob;
  mob.kind = kind;
  if (!String(object, "OMFI:MOBJ:Name", mob.name, why)) return false;
  UInt32 descriptor = 0;
  bool ownPicture = false;
  if (!Descriptor(object, descriptor, ownPicture, why)) return false;
  std::vector<UInt32> slots;
  if (!Refs(object, Either(object, "OMFI:MOBJ:Slots", "OMFI:MOBJ:Tracks"), slots, why))
    return false;
  for (UInt32 slot : slots) {
    UInt32 segment = 0, kindDef = 0;
    bool isTrack = false, hasSegment = false, hasKind = false;
    OmfTrack track;
    if (!Slot(slot, isTrack, track.id, segment, hasSegment, why)) return false;
    if (!isTrack) continue;  // a slot without a track description is no track
    if (hasSegment) {
      SInt64 code = 0, length = 0;
      bool present = false;
      if (Find(segment, "OMFI:CPNT:TrackKind") != nullptr) {
        if (!Int(segment, "OMFI:CPNT:TrackKind", code, present, why)) return false;
        track.datakind = code == kTrackKindPicture ? kOmfPictureDatakind
                         : code == kTrackKindSound ? kOmfSoundDatakind
                                                   : "";
      } else {
        if (!Ref(segment, "OMFI:CPNT:DataKind", kindDef, hasKind, why)) return false;
        if (hasKind && !String(kindDef, "OMFI:DDEF:DataKindID", track.datakind, why)) return false;
      }
      if (!Length(segment, length, present, why)) return false;
      if (!present && Class(segment) != "SEQU") {
        why = ErrorText("OMF objects: {} object {} without a length", Class(segment).c_str(),
                        segment);
        return false;
      }
      track.segmentLength = SInt32(length);
    }
    if (track.datakind == kOmfPictureDatakind) {
      // A source mob plays its own media; other mobs the clips of their track's segment.
      if (ownPicture) {
        if (!MediaOfSource(object, descriptor, track.id, track.media, why)) return false;
      } else if (hasSegment) {
        if (!Pieces(object, segment, track, why)) return false;
      }
    }
    mob.tracks.push_back(track);
  }
  mContent->mobs.push_back(std::move(mob));
  return true;
}

// The clips of a track's segment: the segment itself, or each part of a sequence in turn.
bool OmfReader::Pieces(UInt32 mob, UInt32 segment, OmfTrack& track, ErrorText& why) {
  std::vector<UInt32> parts = {segment};
  if (Class(segment) == "SEQU" &&
      !Refs(segment, Either(segment, "OMFI:SEQU:Components", "OMFI:SEQU:Sequence"), parts, why))
    return false;
  if (parts.size() > kMaxParts) {
    why = ErrorText("OMF objects: sequence {} of {} parts, at most {} read", segment,
                    UInt64(parts.size()), UInt64(kMaxParts));
    return false;
  }
  SInt64 total = 0;
  for (UInt32 part : parts) {
    const std::string cls = Class(part);
    if (cls != "SCLP" && cls != "FILL") continue;  // transitions and effects play nothing here
    SInt64 length = 0, start = 0;
    bool present = false;
    if (!Length(part, length, present, why)) return false;
    if (!present) {
      why = ErrorText("OMF objects: {} object {} without a length", cls.c_str(), part);
      return false;
    }
    OmfTrackPiece piece;
    piece.length = SInt32(length);
    if (cls == "SCLP") {
      std::set<UInt32> passed = {mob};
      if (!Follow(part, passed, 0, piece.media, start, why)) return false;
      piece.start = SInt32(start);
      if (track.media < 0) track.media = piece.media;
    }
    total += length;
    if (total > SInt64(INT32_MAX)) {
      why = ErrorText("OMF objects: sequence {} longer than {} frames", segment, INT32_MAX);
      return false;
    }
    track.pieces.push_back(piece);
  }
  SInt64 length = 0;
  bool present = false;
  if (!Length(segment, length, present, why)) return false;
  if (!present) track.segmentLength = SInt32(total);  // a sequence is as long as its parts
  return true;
}

// The source clip a segment plays: itself, or a sequence's first.
bool OmfReader::SourceClip(UInt32 component, std::set<UInt32>& passed, int depth, UInt32& clip,
                           ErrorText& why) const {
  clip = 0;
  if (!passed.insert(component).second || depth > kMaxChain) {
    why = ErrorText("OMF objects: the references of object {} come back to it", component);
    return false;
  }
  const std::string cls = Class(component);
  if (cls == "SCLP") {
    clip = component;
    return true;
  }
  if (cls != "SEQU") return true;
  std::vector<UInt32> parts;
  if (!Refs(component, "OMFI:SEQU:Components", parts, why)) return false;
  for (UInt32 part : parts) {
    if (!SourceClip(part, passed, depth + 1, clip, why)) return false;
    if (clip != 0) return true;
  }
  return true;
}

// The media a source clip plays and the frame of it that the clip starts at, following source
// clips through as many mobs as it takes; media -1 when the chain ends without picture media.
bool OmfReader::Follow(UInt32 clip, std::set<UInt32>& passed, int depth, SInt32& media,
                       SInt64& start, ErrorText& why) {
  media = -1;
  start = 0;
  UID source{};
  bool hasSource = false, hasTrack = false, hasStart = false;
  SInt64 sourceTrack = 0, clipStart = 0;
  if (!Uid(clip, "OMFI:SCLP:SourceID", source, hasSource, why) ||
      !Int(clip, "OMFI:SCLP:SourceTrackID", sourceTrack, hasTrack, why) ||
      !Int(clip, Either(clip, "OMFI:SCLP:StartTime", "OMFI:SCLP:SourcePosition"), clipStart,
           hasStart, why))
    return false;
  if (clipStart < 0 || clipStart > SInt64(INT32_MAX)) {
    why = ErrorText("OMF objects: source clip {} starts at {}, 0 to {} read", clip, clipStart,
                    INT32_MAX);
    return false;
  }
  const auto next = hasSource ? mMobs.find(source) : mMobs.end();
  if (next == mMobs.end() || !hasTrack) return true;  // the chain ends outside the file
  const UInt32 mob = next->second;
  if (!passed.insert(mob).second || depth > kMaxChain) {
    why = ErrorText("OMF objects: the source clips of mob {} come back to it", mob);
    return false;
  }
  UInt32 descriptor = 0;
  bool picture = false;
  if (!Descriptor(mob, descriptor, picture, why)) return false;
  if (picture) {
    start = clipStart;
    return MediaOfSource(mob, descriptor, SInt32(sourceTrack), media, why);
  }
  // Find the track and follow its source clip.
  std::vector<UInt32> slots;
  if (!Refs(mob, Either(mob, "OMFI:MOBJ:Slots", "OMFI:MOBJ:Tracks"), slots, why)) return false;
  for (UInt32 slot : slots) {
    UInt32 segment = 0, inner = 0;
    bool isTrack = false, hasSegment = false;
    SInt32 id = 0;
    if (!Slot(slot, isTrack, id, segment, hasSegment, why)) return false;
    if (!isTrack || !hasSegment || id != sourceTrack) continue;
    std::set<UInt32> parts;
    if (!SourceClip(segment, parts, 0, inner, why)) return false;
    if (inner == 0) return true;
    SInt64 innerStart = 0;
    if (!Follow(inner, passed, depth + 1, media, innerStart, why)) return false;
    start = clipStart + innerStart;
    if (start > SInt64(INT32_MAX)) {
      why = ErrorText("OMF objects: source clip {} starts past frame {}", clip, INT32_MAX);
      return false;
    }
    return true;
  }
  return true;
}

// The media of a source mob's track, read once however many clips play it.
bool OmfReader::MediaOfSource(UInt32 mob, UInt32 descriptor, SInt32 trackID, SInt32& media,
                              ErrorText& why) {
  const auto key = std::make_pair(mob, trackID);
  const auto known = mMediaIndex.find(key);
  if (known != mMediaIndex.end()) {
    media = known->second;
    return true;
  }
  if (!Picture(mob, descriptor, media, why)) return false;
  mMediaIndex.emplace(key, media);
  return true;
}

bool OmfReader::Picture(UInt32 mob, UInt32 descriptor, SInt32& media, ErrorText& why) {
  OmfPictureMedia m;
  const std::string cls = Class(descriptor);
  m.codec = cls == "RGBA" ? OmfCodec::kRGBA : cls == "CDCI" ? OmfCodec::kCDCI : OmfCodec::kJPEG;
  SInt64 width = 0, height = 0, layout = 0, v = 0;
  bool present = false;
  if (!Required(descriptor, "OMFI:DIDD:StoredWidth", width, why) ||
      !Required(descriptor, "OMFI:DIDD:StoredHeight", height, why) ||
      !Int(descriptor, "OMFI:DIDD:FrameLayout", layout, present, why))
    return false;
  if (width < 1 || UInt64(width) > kMaxSide || height < 1 || UInt64(height) > kMaxSide) {
    why = ErrorText("OMF objects: {} descriptor of mob {}: stored size {} x {}, 1 to {} read",
                    cls.c_str(), mob, width, height, kMaxSide);
    return false;
  }
  if (layout < 0 || layout > 3) {
    why = ErrorText("OMF objects: {} descriptor of mob {}: frame layout {}, 0 to 3 read",
                    cls.c_str(), mob, layout);
    return false;
  }
  m.fieldWidth = SInt32(width);
  m.fieldHeight = SInt32(height);
  m.frameLayout = SInt32(layout) + kOmfFullFrame;  // the file counts layouts from 0
  m.displayRect = {0, 0, m.fieldWidth, m.fieldHeight};
  struct Field {
    const char* name;
    SInt32* to;
  };
  for (const Field& f : {Field{"OMFI:DIDD:DisplayXOffset", &m.displayRect.xOffset},
                         Field{"OMFI:DIDD:DisplayYOffset", &m.displayRect.yOffset},
                         Field{"OMFI:DIDD:DisplayWidth", &m.displayRect.xSize},
                         Field{"OMFI:DIDD:DisplayHeight", &m.displayRect.ySize}}) {
    if (!Int(descriptor, f.name, v, present, why)) return false;
    if (!present) continue;
    if (v < -SInt64(kMaxSide) || v > SInt64(kMaxSide)) {
      why = ErrorText("OMF objects: {} descriptor of mob {}: {} {}, within {} read", cls.c_str(),
                      mob, f.name, v, kMaxSide);
      return false;
    }
    *f.to = SInt32(v);
  }
  const BentoValue* rate = Find(descriptor, "OMFI:MDFL:SampleRate");
  if (rate != nullptr) {
    std::vector<UInt8> b;
    if (!Bytes(*rate, b, why)) return false;
    if (b.size() != 8 || Int32At(b.data() + 4) == 0) {
      why = ErrorText("OMF objects: {} descriptor of mob {}: a sample rate of {} bytes or over 0",
                      cls.c_str(), mob, UInt64(b.size()));
      return false;
    }
    m.editRate = {SInt32(Int32At(b.data())), SInt32(Int32At(b.data() + 4))};
  }
  if (m.codec == OmfCodec::kRGBA) {
    const BentoValue* layoutCodes = Find(descriptor, "OMFI:RGBA:PixelLayout");
    const BentoValue* sizes = Find(descriptor, "OMFI:RGBA:PixelStructure");
    std::vector<UInt8> codes, bits;
    if ((layoutCodes != nullptr && !Bytes(*layoutCodes, codes, why)) ||
        (sizes != nullptr && !Bytes(*sizes, bits, why)))
      return false;
    if (layoutCodes != nullptr)
      m.componentOrder.assign(codes.begin(), std::find(codes.begin(), codes.end(), UInt8(0)));
    for (UInt8 b : bits)
      if (b != 0 && b != 8) {
        why = ErrorText("OMF objects: RGBA descriptor of mob {}: components of {} bits, 8 read",
                        mob, b);
        return false;
      }
  } else {
    SInt64 bitsPerComponent = 8, subsampling = 1;
    if (!Int(descriptor, "OMFI:CDCI:ComponentWidth", v, present, why)) return false;
    if (present) bitsPerComponent = v;
    if (!Int(descriptor, "OMFI:CDCI:HorizontalSubsampling", v, present, why)) return false;
    if (present) subsampling = v;
    if (bitsPerComponent != 8 || (subsampling != 1 && subsampling != 2)) {
      why = ErrorText(
          "OMF objects: {} descriptor of mob {}: {}-bit components subsampled by {}, 8-bit by 1 or "
          "2 read",
          cls.c_str(), mob, bitsPerComponent, subsampling);
      return false;
    }
    m.horizontalSubsampling = SInt32(subsampling);
  }
  UID id{};
  bool hasID = false, hasIndex = false, found = false;
  std::vector<UInt64> starts;
  if (!Uid(mob, "OMFI:MOBJ:MobID", id, hasID, why) ||
      (m.codec == OmfCodec::kJPEG && !FrameIndex(mob, descriptor, hasIndex, starts, why)))
    return false;
  const std::vector<UInt64>* index = hasIndex ? &starts : nullptr;
  if (hasID && !DataSamples(mob, id, index, m, found, why)) return false;
  if (hasID && !found && !External(mob, descriptor, id, index, m, why)) return false;
  media = SInt32(mContent->media.size());
  mContent->media.push_back(std::move(m));
  return true;
}

// A JPEG descriptor's frame index: where each frame starts in the media data.
bool OmfReader::FrameIndex(UInt32 mob, UInt32 descriptor, bool& present,
                           std::vector<UInt64>& starts, ErrorText& why) const {
  starts.clear();
  const BentoValue* index = Find(descriptor, "OMFI:JPEG:FrameIndex");
  present = index != nullptr;
  if (index == nullptr) return true;
  std::vector<UInt8> b;
  if (!Bytes(*index, b, why)) return false;
  const auto type = mTypeNames.find(index->type);
  const size_t step = type != mTypeNames.end() && type->second == "omfi:Position64Array" ? 8 : 4;
  if (b.size() % step != 0) {
    why = ErrorText("OMF objects: JPEG frame index of mob {} is {} bytes, {}-byte entries", mob,
                    UInt64(b.size()), UInt64(step));
    return false;
  }
  for (size_t k = 0; k < b.size(); k += step)
    starts.push_back(step == 8 ? UInt64(Int32At(b.data() + k)) << 32 | Int32At(b.data() + k + 4)
                               : Int32At(b.data() + k));
  return true;
}

// The samples of the media data of this file whose mob ID is id: frames of the stored size one
// after another, or (JPEG) where the frame index says. found false when the file holds none.
bool OmfReader::DataSamples(UInt32 mob, const UID& id, const std::vector<UInt64>* starts,
                            OmfPictureMedia& m, bool& found, ErrorText& why) {
  found = false;
  const auto data = mMediaData.find(id);
  const BentoValue* image = nullptr;
  if (data != mMediaData.end()) {
    image = Find(data->second, "OMFI:IDAT:ImageData");
    if (image == nullptr) image = Find(data->second, "OMFI:JPED:ImageData");
  }
  if (image == nullptr) return true;  // media elsewhere: no samples here
  found = true;
  std::vector<std::pair<UInt64, UInt64>> frames;  // (start, length) within the value
  if (m.codec == OmfCodec::kJPEG) {
    if (starts == nullptr) {
      frames.emplace_back(0, image->size);
    } else {
      for (size_t k = 0; k < starts->size(); ++k) {
        const UInt64 from = (*starts)[k];
        const UInt64 end = k + 1 < starts->size() ? (*starts)[k + 1] : image->size;
        if (from > end || end > image->size) {
          why = ErrorText(
              "OMF objects: JPEG frame index of mob {}: frame {} at {} to {}, {} bytes of media",
              mob, UInt64(k + 1), from, end, image->size);
          return false;
        }
        if (end > from) frames.emplace_back(from, end - from);
      }
    }
  } else {
    const UInt64 pixel = m.codec == OmfCodec::kRGBA ? std::max<size_t>(m.componentOrder.size(), 1)
                         : m.horizontalSubsampling == 2 ? 2
                                                        : 3;
    const UInt64 frame =
        UInt64(m.fieldWidth) * UInt64(m.fieldHeight) * UInt64(m.FieldCount()) * pixel;
    if (image->size / frame > kMaxFrames) {
      why = ErrorText("OMF objects: media of mob {} holds {} frames, at most {} read", mob,
                      image->size / frame, kMaxFrames);
      return false;
    }
    for (UInt64 at = 0; frame <= image->size - at; at += frame) frames.emplace_back(at, frame);
  }
  if (frames.size() > kMaxFrames) {
    why = ErrorText("OMF objects: media of mob {} holds {} frames, at most {} read", mob,
                    UInt64(frames.size()), kMaxFrames);
    return false;
  }
  for (const auto& frame : frames)
    if (frame.second > kMaxSampleBytes) {
      why = ErrorText("OMF objects: a frame of mob {} of {} bytes, at most {} read", mob,
                      frame.second, kMaxSampleBytes);
      return false;
    }
  // Media with a segment in the table itself is tiny: its bytes are kept.
  const bool immediate = std::any_of(image->segments.begin(), image->segments.end(),
                                     [](const BentoSegment& seg) { return seg.immediate; });
  if (immediate) {
    std::vector<UInt8> all;
    if (!Bytes(*image, all, why)) return false;
    for (const auto& [from, length] : frames)
      m.samples.emplace_back(all.begin() + ptrdiff_t(from), all.begin() + ptrdiff_t(from + length));
    return true;
  }
  // Frames come in the order of their bytes, so one walk over the segments maps them all.
  size_t next = 0;
  UInt64 nextAt = 0;  // where segment `next` starts in the value
  for (const auto& [from, length] : frames) {
    while (next < image->segments.size() && nextAt + image->segments[next].length <= from)
      nextAt += image->segments[next++].length;
    OmfStoredSample sample;
    sample.size = length;
    UInt64 at = nextAt;
    for (size_t k = next; k < image->segments.size() && at < from + length; ++k) {
      const BentoSegment& seg = image->segments[k];
      const UInt64 lo = std::max(at, from), hi = std::min(at + seg.length, from + length);
      if (lo < hi) sample.extents.push_back({seg.offset + (lo - at), hi - lo});
      at += seg.length;
    }
    m.stored.push_back(std::move(sample));
  }
  m.path = mPath;
  return true;
}

// Media data kept in another OMF file: the first file a locator of the descriptor names that
// holds it, looked for at the locator's path (relative to this file when it is relative), then by
// its name beside this file. A file not found, or damaged, goes to the content's missing list in
// words and the media keeps no samples.
bool OmfReader::External(UInt32 mob, UInt32 descriptor, const UID& id,
                         const std::vector<UInt64>* starts, OmfPictureMedia& m, ErrorText& why) {
  std::vector<UInt32> locators;
  if (!Refs(descriptor, "OMFI:MDES:Locator", locators, why)) return false;
  std::string mobName;
  if (!String(mob, "OMFI:MOBJ:Name", mobName, why)) return false;
  const std::string dir = Directory(mPath);
  // Paths joined with the separator this file's own path uses, so the words name it as it is.
  const char separator = dir.find('\\') != std::string::npos ? '\\' : '/';
  std::string named, damage;
  for (UInt32 locator : locators) {
    std::string path;
    for (const char* property : kLocatorPaths) {
      if (Find(locator, property) == nullptr) continue;
      if (!String(locator, property, path, why)) return false;
      break;
    }
    if (path.empty()) continue;
    if (named.empty()) named = path;
    // Every platform's separators ('\', ':' of a volume) end a folder's name.
    const size_t cut = path.find_last_of("/\\:");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::vector<std::string> candidates;
    // A full path (Unix, or a drive's) is tried as it stands; a relative one from our folder.
    const bool drive = path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    if (path[0] == '/' || drive) candidates.push_back(path);
    if (path.find(':') == std::string::npos && path[0] != '/' && path[0] != '\\') {
      std::string relative = path;
      std::replace(relative.begin(), relative.end(), separator == '/' ? '\\' : '/', separator);
      candidates.push_back(dir + separator + relative);
    }
    if (!name.empty()) candidates.push_back(dir + separator + name);
    for (const std::string& candidate : candidates) {
      // Only a plain file: a device or folder named by a damaged locator is not read.
      std::error_code ec;
      if (!std::filesystem::is_regular_file(candidate, ec)) continue;
      std::ifstream f(candidate, std::ios::binary);
      if (!f) continue;
      BentoToc toc;
      ErrorText inner;
      OmfContent scratch;
      OmfReader other(f, candidate.c_str(), BentoToc());
      bool found = false;
      if (LoadToc(f, toc, inner)) {
        other.mToc = std::move(toc);
        other.mContent = &scratch;
        if (other.Index(inner) && other.DataSamples(mob, id, starts, m, found, inner) && found)
          return true;
      }
      if (damage.empty())
        damage = inner.empty()
                     ? ErrorText("OMF media: \"{}\" holds no media of mob \"{}\"",
                                 candidate.c_str(), mobName.c_str())
                           .c_str()
                     : ErrorText("OMF media: \"{}\": {}", candidate.c_str(), inner.c_str()).c_str();
    }
  }
  if (named.empty()) return true;  // nothing says where the media is
  mContent->missing.push_back(!damage.empty()
                                  ? damage
                                  : ErrorText("OMF media: \"{}\" of mob \"{}\" is not found",
                                              named.c_str(), mobName.c_str())
                                        .c_str());
  return true;
}

}  // namespace

bool ReadOmfContainer(const char* path, OmfContent& content, ErrorText& why) {
  content = OmfContent();
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    why = ErrorText("Bento container: the file does not open");
    return false;
  }
  BentoToc toc;
  if (!LoadToc(f, toc, why)) return false;
  OmfReader reader(f, path, std::move(toc));
  if (!reader.Read(content, why)) {
    content = OmfContent();
    return false;
  }
  return true;
}

bool LoadOmfSample(const OmfPictureMedia& media, size_t index, std::vector<UInt8>& bytes,
                   ErrorText& why) {
  bytes.clear();
  if (index >= media.stored.size()) {
    why = ErrorText("OMF objects: sample {} of {}", UInt64(index + 1), UInt64(media.stored.size()));
    return false;
  }
  const OmfStoredSample& s = media.stored[index];
  std::ifstream f(media.path, std::ios::binary);
  if (!f) {
    why = ErrorText("Bento container: the file does not open");
    return false;
  }
  // The extents were checked against the file when it was read; a file cut since fails here.
  bytes.resize(size_t(s.size));
  size_t at = 0;
  for (const OmfExtent& e : s.extents) {
    if (e.length > s.size - at || !ReadAt(f, e.offset, e.length, bytes.data() + at, why)) {
      if (why.empty())
        why = ErrorText("OMF objects: sample {} overruns its size", UInt64(index + 1));
      bytes.clear();
      return false;
    }
    at += size_t(e.length);
  }
  return true;
}
