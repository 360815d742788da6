// A small writer of Bento containers and OMF Interchange files for the tests: the bytes a reader
// of real files takes, made from a few lines of description. Values of up to four bytes are kept
// in the table of contents; longer ones go in the body, split into segments when asked, so the
// reader meets every form a value takes.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/omf/Bento.h"

class BentoWriter {
 public:
  explicit BentoWriter(bool big) : mBig(big) {}

  UInt32 NewObject() { return mNext++; }
  // The ID of the property or type of that global name, made on first use.
  UInt32 Property(const std::string& name) {
    return Named(mProperties, kBentoGlobalPropName, name);
  }
  UInt32 Type(const std::string& name) { return Named(mTypes, kBentoGlobalTypeName, name); }

  // A value of the object's property; split > 0 stores it in segments of that many bytes.
  void Add(UInt32 object, const std::string& property, const std::string& type,
           const std::vector<UInt8>& bytes, size_t split = 0) {
    AddRaw(object, Property(property), Type(type), bytes, split, 0);
  }
  void AddString(UInt32 object, const std::string& property, const std::string& s) {
    std::vector<UInt8> b(s.begin(), s.end());
    b.push_back(0);
    Add(object, property, "omfi:String", b);
  }
  void AddInt(UInt32 object, const std::string& property, const std::string& type, SInt64 v,
              int bytes) {
    std::vector<UInt8> b;
    Put(b, UInt64(v), bytes);
    Add(object, property, type, b);
  }
  // References to the targets, through a reference list of keys 1 to n.
  void AddRefs(UInt32 object, const std::string& property, const std::string& type,
               const std::vector<UInt32>& targets) {
    std::vector<UInt8> keys, pairs;
    for (size_t k = 0; k < targets.size(); ++k) {
      Put(keys, k + 1, 4);
      Put(pairs, k + 1, 4);
      Put(pairs, targets[k], 4);
    }
    const UInt32 list = NewObject();
    AddRaw(list, kBentoObjReferences, kBentoObjRefData, pairs, 0, 0);
    AddRaw(object, Property(property), Type(type), keys, 0, list);
  }

  // Numbers in the container's byte order.
  void Put(std::vector<UInt8>& out, UInt64 v, int bytes) const {
    for (int k = 0; k < bytes; ++k) out.push_back(UInt8(v >> (8 * (mBig ? bytes - 1 - k : k))));
  }

  // The container: a short lead-in, the body, the table (in buffers of bufferKilobytes, 0 for
  // one) and the label.
  std::vector<UInt8> Finish(UInt16 bufferKilobytes = 0) const {
    std::vector<UInt8> file = {'O', 'M', 'F', 'I'};
    std::vector<UInt8> toc;
    const size_t buffer = size_t(bufferKilobytes) * 1024;
    auto emit = [&](UInt8 code, const std::vector<UInt32>& words) {
      const size_t need = 1 + 4 * words.size();
      if (buffer != 0 && toc.size() % buffer + need > buffer) {
        toc.push_back(kBentoEndOfBufr);
        while (toc.size() % buffer != 0) toc.push_back(kBentoNop);
      }
      toc.push_back(code);
      for (UInt32 w : words) Put(toc, w, 4);
    };
    // Values grouped by object, then by property, in the order first added.
    std::vector<UInt32> objects;
    for (const Value& v : mValues)
      if (std::find(objects.begin(), objects.end(), v.object) == objects.end())
        objects.push_back(v.object);
    for (UInt32 object : objects) {
      std::vector<UInt32> properties;
      for (const Value& v : mValues)
        if (v.object == object &&
            std::find(properties.begin(), properties.end(), v.property) == properties.end())
          properties.push_back(v.property);
      bool firstOfObject = true;
      for (UInt32 property : properties) {
        bool firstOfProperty = true;
        for (const Value& v : mValues) {
          if (v.object != object || v.property != property) continue;
          if (firstOfObject)
            emit(kBentoNewObject, {object, property, v.type});
          else if (firstOfProperty)
            emit(kBentoNewProperty, {property, v.type});
          else
            emit(kBentoNewType, {v.type});
          firstOfObject = firstOfProperty = false;
          if (v.references != 0) emit(kBentoReferenceListID, {v.references});
          if (v.bytes.size() <= 4) {
            UInt32 word = 0;
            for (size_t k = 0; k < v.bytes.size(); ++k) word |= UInt32(v.bytes[k]) << (8 * k);
            // Immediate bytes are stored as they are, whatever the byte order.
            std::vector<UInt32> data;
            if (!v.bytes.empty()) data.push_back(mBig ? Swap(word) : word);
            emit(UInt8(kBentoImmediate0 + v.bytes.size()), data);
            continue;
          }
          const size_t step = v.split != 0 ? v.split : v.bytes.size();
          for (size_t at = 0; at < v.bytes.size(); at += step) {
            const size_t n = std::min(step, v.bytes.size() - at);
            const bool more = at + n < v.bytes.size();
            emit(more ? kBentoContdOffset4Len4 : kBentoOffset4Len4,
                 {UInt32(file.size()), UInt32(n)});
            file.insert(file.end(), v.bytes.begin() + ptrdiff_t(at),
                        v.bytes.begin() + ptrdiff_t(at + n));
          }
        }
      }
    }
    return Assemble(file, toc, bufferKilobytes);
  }

  // A container of the given body and table bytes.
  std::vector<UInt8> Assemble(std::vector<UInt8> body, const std::vector<UInt8>& toc,
                              UInt16 bufferKilobytes) const {
    const UInt32 tocOffset = UInt32(body.size());
    body.insert(body.end(), toc.begin(), toc.end());
    body.insert(body.end(), kBentoMagic, kBentoMagic + 8);
    Put(body, 0, 2);  // flags
    Put(body, bufferKilobytes, 2);
    Put(body, kBentoMajorVersion, 2);
    Put(body, 0, 2);
    Put(body, tocOffset, 4);
    Put(body, toc.size(), 4);
    return body;
  }

 private:
  struct Value {
    UInt32 object, property, type;
    std::vector<UInt8> bytes;
    size_t split;
    UInt32 references;
  };
  bool mBig;
  UInt32 mNext = 0x10000;
  std::map<std::string, UInt32> mProperties, mTypes;
  std::vector<Value> mValues;

  static UInt32 Swap(UInt32 w) {
    return w >> 24 | (w >> 8 & 0xFF00) | (w << 8 & 0xFF0000) | w << 24;
  }
  void AddRaw(UInt32 object, UInt32 property, UInt32 type, const std::vector<UInt8>& bytes,
              size_t split, UInt32 references) {
    mValues.push_back({object, property, type, bytes, split, references});
  }
  UInt32 Named(std::map<std::string, UInt32>& names, UInt32 nameProperty, const std::string& name) {
    const auto it = names.find(name);
    if (it != names.end()) return it->second;
    const UInt32 id = mNext++;
    names.emplace(name, id);
    std::vector<UInt8> b(name.begin(), name.end());
    b.push_back(0);
    AddRaw(id, nameProperty, kBento7BitASCII, b, 0, 0);
    return id;
  }
};

// An OMF file of one master mob whose picture track (track 2, after a sound track) plays the
// media of a source mob, stored as the descriptor says; optionally a composition mob whose
// picture track is a sequence of clips of the master mob, and media data kept in another file.
struct OmfFixture {
  int version = 2;  // 1 or 2: the object and property names of that version's files
  bool big = true;
  UInt16 bufferKilobytes = 0;
  std::string mobName = "take one";
  std::string codec = "RGBA";  // the descriptor's class: RGBA, CDCI or JPEG
  std::string order = "RGBA";  // RGBA component order
  SInt32 subsampling = 2;      // CDCI
  SInt32 width = 0, height = 0;
  SInt32 layout = 0;  // the file's frame layout, 0 a full frame
  SInt32 displayYOffset = 0;
  std::vector<std::vector<UInt8>> frames;  // stored samples
  size_t split = 0;                        // segment size of the media data, 0 for one
  size_t fillerObjects = 0;                // more objects, to make the table span buffers
  bool loop = false;                       // the master mob's clip plays the master mob itself
  // The composition's clips of the master mob's picture track, each (start, length) in frames
  // counted from 0; a length of -length is a filler of that length. Empty: no composition.
  std::vector<std::pair<SInt32, SInt32>> sequence;
  // Not empty: the media data is kept in another file (WriteOmfMediaFile) that a locator of this
  // class and path names.
  std::string locator;
  std::string locatorClass = "UNXL";
  // Clips of the sequence whose start is -1 play a second source mob ("lost media", of the same
  // size) whose media data is kept in a file this locator path names and nobody writes.
  std::string lostLocator = "lost.omf";
};

// What of the fixture a file holds: everything, or (media kept elsewhere) all but the media data,
// or the media file alone (its source mob and media data).
enum class OmfPart { kWhole, kMedia };

inline std::vector<UInt8> WriteOmfPart(const OmfFixture& fx, OmfPart part) {
  const bool v1 = fx.version == 1;
  BentoWriter w(fx.big);
  // Version 1 names an object's class OMFI:ObjID, version 2 OMFI:OOBJ:ObjClass.
  auto cls = [&](UInt32 object, const char* id) {
    w.Add(object, v1 ? "OMFI:ObjID" : "OMFI:OOBJ:ObjClass", "omfi:ClassID",
          std::vector<UInt8>(id, id + 4));
  };
  // A mob ID: prefix, major and minor numbers.
  auto uid = [&](UInt32 minor) {
    std::vector<UInt8> b;
    w.Put(b, 42, 4);
    w.Put(b, 7, 4);
    w.Put(b, minor, 4);
    return b;
  };
  const bool media = part == OmfPart::kMedia;
  const bool dataHere = fx.locator.empty() || media;
  const UInt32 head = w.NewObject(), picture = w.NewObject(), sound = w.NewObject();
  const UInt32 master = w.NewObject(), source = w.NewObject(), data = w.NewObject();
  const UInt32 composition = fx.sequence.empty() || media ? 0 : w.NewObject();
  // The header: byte order 'MM' or 'II', the file's version (major, minor), its mobs and data.
  cls(head, "HEAD");
  w.AddInt(head, "OMFI:HEAD:ByteOrder", "omfi:Int16", fx.big ? 0x4D4D : 0x4949, 2);
  if (v1) w.Add(head, "OMFI:HEAD:Version", "omfi:VersionType", {1, 0});
  std::vector<UInt32> mobs = {master, source};
  if (media) mobs = {source};
  if (composition != 0) mobs.push_back(composition);
  w.AddRefs(head, "OMFI:HEAD:Mobs", "omfi:ObjRefArray", mobs);
  if (dataHere) w.AddRefs(head, "OMFI:HEAD:MediaData", "omfi:ObjRefArray", {data});
  // Data kinds: version 2 names them by DDEF objects, version 1 by a code in each component.
  if (!v1)
    for (const auto& [def, name] :
         {std::make_pair(picture, kOmfPictureDatakind), std::make_pair(sound, kOmfSoundDatakind)}) {
      cls(def, "DDEF");
      w.AddString(def, "OMFI:DDEF:DataKindID", name);
    }
  const SInt64 count = SInt64(fx.frames.size());
  // A component's kind and length: version 2 OMFI:CPNT:DataKind (a DDEF) and OMFI:CPNT:Length;
  // version 1 OMFI:CPNT:TrackKind (1 picture, 2 sound) and OMFI:CLIP:Length.
  auto component = [&](UInt32 seg, const char* segmentClass, UInt32 kind, SInt64 length) {
    cls(seg, segmentClass);
    if (v1)
      w.AddInt(seg, "OMFI:CPNT:TrackKind", "omfi:TrackType", kind == picture ? 1 : 2, 2);
    else
      w.AddRefs(seg, "OMFI:CPNT:DataKind", "omfi:ObjRef", {kind});
    w.AddInt(seg, v1 ? "OMFI:CLIP:Length" : "OMFI:CPNT:Length", "omfi:Length32", length, 4);
  };
  // A source clip: the mob ID and track it plays, and (when not 0) its start in that track.
  auto sourceClip = [&](UInt32 seg, UInt32 mob, SInt32 track, SInt32 start) {
    w.Add(seg, "OMFI:SCLP:SourceID", "omfi:UID", mob != 0 ? uid(mob) : std::vector<UInt8>(12, 0));
    w.AddInt(seg, "OMFI:SCLP:SourceTrackID", "omfi:UInt32", track, 4);
    if (start != 0)
      w.AddInt(seg, v1 ? "OMFI:SCLP:SourcePosition" : "OMFI:SCLP:StartTime", "omfi:Position32",
               start, 4);
  };
  // A track of a mob, its segment a component of that kind and length; returns (slot, segment).
  // Version 2: a mob slot (MSLT: OMFI:MSLT:Segment, :TrackDesc -> TRKD with OMFI:TRKD:TrackID);
  // version 1: a track (TRAK: OMFI:TRAK:LabelNumber, :TrackComponent).
  auto slot = [&](SInt32 trackID, UInt32 kind, const char* segmentClass, SInt64 length) {
    const UInt32 s = w.NewObject(), desc = w.NewObject(), seg = w.NewObject();
    if (v1) {
      cls(s, "TRAK");
      w.AddInt(s, "OMFI:TRAK:LabelNumber", "omfi:UInt16", trackID, 2);
      w.AddRefs(s, "OMFI:TRAK:TrackComponent", "omfi:ObjRef", {seg});
    } else {
      cls(s, "MSLT");
      w.AddRefs(s, "OMFI:MSLT:Segment", "omfi:ObjRef", {seg});
      w.AddRefs(s, "OMFI:MSLT:TrackDesc", "omfi:ObjRef", {desc});
      cls(desc, "TRKD");
      w.AddInt(desc, "OMFI:TRKD:TrackID", "omfi:UInt32", trackID, 4);
    }
    component(seg, segmentClass, kind, length);
    return std::make_pair(s, seg);
  };
  // A mob's slots: version 2 OMFI:MOBJ:Slots, version 1 OMFI:MOBJ:Tracks.
  const char* slots = v1 ? "OMFI:MOBJ:Tracks" : "OMFI:MOBJ:Slots";
  // Mob classes: version 2 MMOB, SMOB and CMOB; version 1 MOBJ (a source mob has a descriptor)
  // and CMOB.
  if (!media) {
    // The master mob: a sound track, then the picture track's clip of the source mob's track 1.
    cls(master, v1 ? "MOBJ" : "MMOB");
    w.Add(master, "OMFI:MOBJ:MobID", "omfi:UID", uid(1));
    w.AddString(master, "OMFI:MOBJ:Name", fx.mobName);
    const auto soundSlot = slot(1, sound, "FILL", count);
    const auto pictureSlot = slot(2, picture, "SCLP", count);
    sourceClip(pictureSlot.second, fx.loop ? 1 : 2, fx.loop ? 2 : 1, 0);
    w.AddRefs(master, slots, "omfi:ObjRefArray", {soundSlot.first, pictureSlot.first});
  }
  // The source mob and its descriptor.
  cls(source, v1 ? "MOBJ" : "SMOB");
  w.Add(source, "OMFI:MOBJ:MobID", "omfi:UID", uid(2));
  w.AddString(source, "OMFI:MOBJ:Name", "media");
  const auto mediaSlot = slot(1, picture, "SCLP", count);
  sourceClip(mediaSlot.second, 0, 0, 0);
  w.AddRefs(source, slots, "omfi:ObjRefArray", {mediaSlot.first});
  const UInt32 descriptor = w.NewObject();
  // The descriptor: version 2 OMFI:SMOB:MediaDescription, version 1 OMFI:MOBJ:PhysicalMedia.
  w.AddRefs(source, v1 ? "OMFI:MOBJ:PhysicalMedia" : "OMFI:SMOB:MediaDescription", "omfi:ObjRef",
            {descriptor});
  cls(descriptor, fx.codec.c_str());
  // Media file descriptor: length and sample rate (numerator, denominator).
  w.AddInt(descriptor, "OMFI:MDFL:Length", "omfi:Length32", count, 4);
  std::vector<UInt8> rate;
  w.Put(rate, 25, 4);
  w.Put(rate, 1, 4);
  w.Add(descriptor, "OMFI:MDFL:SampleRate", "omfi:Rational", rate);
  // Digital image descriptor: stored size, frame layout, display offset and height.
  w.AddInt(descriptor, "OMFI:DIDD:StoredWidth", "omfi:UInt32", fx.width, 4);
  w.AddInt(descriptor, "OMFI:DIDD:StoredHeight", "omfi:UInt32", fx.height, 4);
  w.AddInt(descriptor, "OMFI:DIDD:FrameLayout", "omfi:LayoutType", fx.layout, 1);
  w.AddInt(descriptor, "OMFI:DIDD:DisplayYOffset", "omfi:Int32", fx.displayYOffset, 4);
  w.AddInt(descriptor, "OMFI:DIDD:DisplayHeight", "omfi:UInt32", fx.height - fx.displayYOffset, 4);
  std::vector<UInt8> image;
  for (const auto& f : fx.frames) image.insert(image.end(), f.begin(), f.end());
  if (fx.codec == "RGBA") {
    // Component codes ('R', 'G', 'B', 'A') and their sizes in bits, eight of each, 0 ending.
    std::vector<UInt8> codes(fx.order.begin(), fx.order.end()), sizes(fx.order.size(), 8);
    codes.resize(8, 0);
    sizes.resize(8, 0);
    w.Add(descriptor, "OMFI:RGBA:PixelLayout", "omfi:CompCodeArray", codes);
    w.Add(descriptor, "OMFI:RGBA:PixelStructure", "omfi:CompSizeArray", sizes);
  } else {
    // Colour difference: bits a component and pixels a chroma sample.
    w.AddInt(descriptor, "OMFI:CDCI:ComponentWidth", "omfi:Int32", 8, 4);
    w.AddInt(descriptor, "OMFI:CDCI:HorizontalSubsampling", "omfi:UInt32", fx.subsampling, 4);
  }
  if (fx.codec == "JPEG") {
    // Where each frame starts in the media data.
    std::vector<UInt8> index;
    UInt64 at = 0;
    for (const auto& f : fx.frames) {
      w.Put(index, at, 4);
      at += f.size();
    }
    w.Add(descriptor, "OMFI:JPEG:FrameIndex", "omfi:Position32Array", index);
  }
  // A locator (OMFI:MDES:Locator) naming a media file by its path.
  auto locate = [&](UInt32 desc, const std::string& locatorClass, const std::string& path) {
    const UInt32 locator = w.NewObject();
    w.AddRefs(desc, "OMFI:MDES:Locator", "omfi:ObjRefArray", {locator});
    cls(locator, locatorClass.c_str());
    const std::string property = locatorClass == "MACL"   ? "OMFI:MACL:FileName"
                                 : locatorClass == "TXTL" ? "OMFI:TXTL:Name"
                                                          : "OMFI:" + locatorClass + ":PathName";
    w.AddString(locator, property, path);
  };
  if (!dataHere) {
    locate(descriptor, fx.locatorClass, fx.locator);
  } else {
    // The media data: the mob ID of its source mob and the samples one after another.
    cls(data, fx.codec == "JPEG" ? "JPED" : "IDAT");
    w.Add(data, "OMFI:MDAT:MobID", "omfi:UID", uid(2));
    w.Add(data, fx.codec == "JPEG" ? "OMFI:JPED:ImageData" : "OMFI:IDAT:ImageData",
          "omfi:DataValue", image, fx.split);
  }
  if (composition != 0) {
    // The composition: a picture track whose sequence (version 2 OMFI:SEQU:Components, version
    // 1 OMFI:SEQU:Sequence) plays clips of the master mob's picture track, or fillers.
    SInt64 total = 0;
    std::vector<UInt32> parts;
    bool lost = false;
    for (const auto& [start, length] : fx.sequence) {
      const UInt32 part = w.NewObject();
      component(part, length < 0 ? "FILL" : "SCLP", picture, length < 0 ? -length : length);
      if (length >= 0 && start == -1) {
        sourceClip(part, 4, 1, 0);
        lost = true;
      } else if (length >= 0) {
        sourceClip(part, 1, 2, start);
      }
      total += length < 0 ? -length : length;
      parts.push_back(part);
    }
    cls(composition, "CMOB");
    w.Add(composition, "OMFI:MOBJ:MobID", "omfi:UID", uid(3));
    w.AddString(composition, "OMFI:MOBJ:Name", "the edit");
    const auto editSlot = slot(1, picture, "SEQU", total);
    w.AddRefs(editSlot.second, v1 ? "OMFI:SEQU:Sequence" : "OMFI:SEQU:Components",
              "omfi:ObjRefArray", parts);
    w.AddRefs(composition, slots, "omfi:ObjRefArray", {editSlot.first});
    if (lost) {
      // The second source mob: RGBA media of the first one's size, its data elsewhere.
      const UInt32 other = w.NewObject(), otherDesc = w.NewObject();
      cls(other, v1 ? "MOBJ" : "SMOB");
      w.Add(other, "OMFI:MOBJ:MobID", "omfi:UID", uid(4));
      w.AddString(other, "OMFI:MOBJ:Name", "lost media");
      const auto otherSlot = slot(1, picture, "SCLP", count);
      sourceClip(otherSlot.second, 0, 0, 0);
      w.AddRefs(other, slots, "omfi:ObjRefArray", {otherSlot.first});
      w.AddRefs(other, v1 ? "OMFI:MOBJ:PhysicalMedia" : "OMFI:SMOB:MediaDescription", "omfi:ObjRef",
                {otherDesc});
      cls(otherDesc, "RGBA");
      w.AddInt(otherDesc, "OMFI:DIDD:StoredWidth", "omfi:UInt32", fx.width, 4);
      w.AddInt(otherDesc, "OMFI:DIDD:StoredHeight", "omfi:UInt32", fx.height, 4);
      locate(otherDesc, "DOSL", fx.lostLocator);
    }
  }
  for (size_t k = 0; k < fx.fillerObjects; ++k) cls(w.NewObject(), "FILL");
  return w.Finish(fx.bufferKilobytes);
}

inline std::vector<UInt8> WriteOmfFile(const OmfFixture& fx) {
  return WriteOmfPart(fx, OmfPart::kWhole);
}
// The file a fixture's locator names: its source mob and media data.
inline std::vector<UInt8> WriteOmfMediaFile(const OmfFixture& fx) {
  return WriteOmfPart(fx, OmfPart::kMedia);
}
