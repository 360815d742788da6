#include "platform/movie/Components.h"

#include <cstring>
#include <vector>

#include "platform/movie/ComponentRegistry.h"
#include "platform/movie/StillFormats.h"
#include "platform/movie/VideoOutput.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// The registry, built on first use from the still formats: an importer and an exporter each.
std::vector<ComponentRecord>& Registry() {
  static std::vector<ComponentRecord> registry = [] {
    std::vector<ComponentRecord> r;
    for (size_t i = 0; i < StillFormatCount(); ++i) {
      const StillFormat* f = StillFormatAt(i);
      for (OSType kind : {GraphicsImporterComponentType, GraphicsExporterComponentType}) {
        ComponentRecord c;
        c.description = {kind, f->type, kOurManufacturer, 0, 0};
        c.format = f;
        r.push_back(c);
      }
    }
    // The window output (VideoOutput.h): one video output with its display modes.
    ComponentRecord output;
    output.description = {QTVideoOutputComponentType, kWindowVideoOutputSubType, kOurManufacturer,
                          0, 0};
    r.push_back(output);
    // The standard compression dialog (StdCompression.h), found only while the program has one.
    ComponentRecord compression;
    compression.description = {StandardCompressionType, StandardCompressionSubType,
                               kOurManufacturer, 0, 0};
    r.push_back(compression);
    return r;
  }();
  return registry;
}

bool Matches(const ComponentDescription& have, const ComponentDescription* want) {
  if (have.componentType == StandardCompressionType && !StdCompressionAvailable()) return false;
  if (want == nullptr) return true;
  return (want->componentType == 0 || want->componentType == have.componentType) &&
         (want->componentSubType == 0 || want->componentSubType == have.componentSubType) &&
         (want->componentManufacturer == 0 ||
          want->componentManufacturer == have.componentManufacturer) &&
         (have.componentFlags & want->componentFlagsMask) ==
             (want->componentFlags & want->componentFlagsMask);
}

// Atom records in a container handle, one after another, in native order (the container never
// leaves memory): size of the record, parent atom, type, id, data size, data padded to 4 bytes.
constexpr size_t kAtomHeader = 20;

struct AtomView {
  size_t at = 0;
  UInt32 size = 0, parent = 0, type = 0, id = 0, dataSize = 0;
};

UInt32 Word(const UInt8* p) {
  UInt32 v;
  std::memcpy(&v, p, 4);
  return v;
}

bool AtomAt(QTAtomContainer c, QTAtom atom, AtomView& v) {
  if (c == nullptr || *c == nullptr || atom < 1) return false;
  const UInt8* base = reinterpret_cast<const UInt8*>(*c);
  size_t total = size_t(GetHandleSize(c)), at = 0;
  for (QTAtom n = 1; at + kAtomHeader <= total; ++n) {
    v.at = at;
    v.size = Word(base + at);
    v.parent = Word(base + at + 4);
    v.type = Word(base + at + 8);
    v.id = Word(base + at + 12);
    v.dataSize = Word(base + at + 16);
    if (n == atom) return true;
    at += v.size;
  }
  return false;
}

}  // namespace

SInt32 CountComponents(const ComponentDescription* looking) {
  SInt32 n = 0;
  for (const ComponentRecord& c : Registry()) n += Matches(c.description, looking);
  return n;
}

Component FindNextComponent(Component aComponent, const ComponentDescription* looking) {
  std::vector<ComponentRecord>& r = Registry();
  size_t i = aComponent == nullptr ? 0 : size_t(aComponent - r.data()) + 1;
  for (; i < r.size(); ++i)
    if (Matches(r[i].description, looking)) return &r[i];
  return nullptr;
}

OSErr GetComponentInfo(Component aComponent, ComponentDescription* cd, Handle componentName, Handle,
                       Handle) {
  if (aComponent == nullptr) return invalidComponentID;
  if (cd) *cd = aComponent->description;
  if (componentName) {
    const char* name = aComponent->format != nullptr ? aComponent->format->name
                       : aComponent->description.componentType == StandardCompressionType
                           ? "Standard Compression"
                           : kWindowVideoOutputName;
    size_t n = std::strlen(name);
    SetHandleSize(componentName, Size(n + 1));
    if (MemError() != noErr) return memFullErr;
    (*componentName)[0] = char(n);
    std::memcpy(*componentName + 1, name, n);
  }
  return noErr;
}

OSErr GetComponentInfo(ComponentInstance ci, ComponentDescription* cd, Handle componentName,
                       Handle componentInfo, Handle componentIcon) {
  if (ci == nullptr) return invalidComponentID;
  return GetComponentInfo(ci->component, cd, componentName, componentInfo, componentIcon);
}

Component ResolveComponentAlias(Component aComponent) { return aComponent; }

OSErr OpenAComponent(Component aComponent, ComponentInstance* ci) {
  if (ci) *ci = nullptr;
  if (aComponent == nullptr || ci == nullptr) return invalidComponentID;
  *ci = new ComponentInstanceRecord;
  (*ci)->component = aComponent;
  return noErr;
}

ComponentInstance OpenComponent(Component aComponent) {
  ComponentInstance ci = nullptr;
  OpenAComponent(aComponent, &ci);
  return ci;
}

OSErr OpenADefaultComponent(OSType componentType, OSType componentSubType, ComponentInstance* ci) {
  ComponentDescription want = {componentType, componentSubType, 0, 0, 0};
  Component c = FindNextComponent(nullptr, &want);
  if (c == nullptr) {
    if (ci) *ci = nullptr;
    return noDefaultComponentErr;
  }
  return OpenAComponent(c, ci);
}

OSErr CloseComponent(ComponentInstance aComponentInstance) {
  if (aComponentInstance == nullptr) return invalidComponentID;
  if (aComponentInstance->outputBegun) QTVideoOutputEnd(aComponentInstance);
  delete aComponentInstance;
  return noErr;
}

SInt32 ComponentFunctionImplemented(ComponentInstance ci, SInt16) {
  (void)ci;
  return 0;  // no optional selector: in particular no settings dialog
}

Component GetComponentOf(ComponentInstance ci) { return ci ? ci->component : nullptr; }

OSErr QTNewAtomContainer(QTAtomContainer* atomData) {
  if (atomData == nullptr) return paramErr;
  *atomData = NewHandle(0);
  return *atomData ? OSErr(noErr) : OSErr(memFullErr);
}

OSErr QTDisposeAtomContainer(QTAtomContainer atomData) {
  if (atomData == nullptr) return paramErr;
  DisposeHandle(atomData);
  return noErr;
}

OSErr QTInsertChild(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, QTAtomID id,
                    SInt16 index, SInt32 dataSize, const void* data, QTAtom* newAtom) {
  (void)index;  // children keep their insertion order
  if (newAtom) *newAtom = 0;
  if (container == nullptr || dataSize < 0 || (dataSize > 0 && data == nullptr)) return paramErr;
  AtomView v;
  if (parentAtom != kParentAtomIsContainer && !AtomAt(container, parentAtom, v)) return paramErr;
  QTAtom count = 0;
  UInt32 maxID = 0;
  for (QTAtom a = 1; AtomAt(container, a, v); ++a) {
    count = a;
    if (v.parent == UInt32(parentAtom) && v.type == atomType) {
      if (id != 0 && v.id == UInt32(id)) return paramErr;  // ids are unique per type
      if (v.id > maxID) maxID = v.id;
    }
  }
  UInt32 record = UInt32(kAtomHeader + ((size_t(dataSize) + 3) & ~size_t(3)));
  Size old = GetHandleSize(container);
  SetHandleSize(container, old + Size(record));
  if (MemError() != noErr) return memFullErr;
  UInt8* p = reinterpret_cast<UInt8*>(*container) + old;
  UInt32 fields[5] = {record, UInt32(parentAtom), atomType, id != 0 ? UInt32(id) : maxID + 1,
                      UInt32(dataSize)};
  std::memcpy(p, fields, sizeof fields);
  std::memset(p + kAtomHeader, 0, record - kAtomHeader);
  if (dataSize > 0) std::memcpy(p + kAtomHeader, data, size_t(dataSize));
  if (newAtom) *newAtom = count + 1;
  return noErr;
}

QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType,
                       QTAtomID id, SInt16* atomIndex) {
  AtomView v;
  SInt16 index = 0;
  for (QTAtom a = 1; AtomAt(container, a, v); ++a)
    if (v.parent == UInt32(parentAtom) && v.type == atomType) {
      ++index;
      if (v.id == UInt32(id)) {
        if (atomIndex) *atomIndex = index;
        return a;
      }
    }
  if (atomIndex) *atomIndex = 0;
  return 0;
}

QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType,
                          SInt16 index, QTAtomID* id) {
  AtomView v;
  SInt16 n = 0;
  for (QTAtom a = 1; AtomAt(container, a, v); ++a)
    if (v.parent == UInt32(parentAtom) && v.type == atomType && ++n == index) {
      if (id) *id = QTAtomID(v.id);
      return a;
    }
  if (id) *id = 0;
  return 0;
}

SInt16 QTCountChildrenOfType(QTAtomContainer container, QTAtom parentAtom, QTAtomType childType) {
  AtomView v;
  SInt16 n = 0;
  for (QTAtom a = 1; AtomAt(container, a, v); ++a)
    n += v.parent == UInt32(parentAtom) && v.type == childType;
  return n;
}

OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, SInt32* dataSize, Ptr* atomData) {
  AtomView v;
  if (!AtomAt(container, atom, v)) return paramErr;
  if (dataSize) *dataSize = SInt32(v.dataSize);
  if (atomData) *atomData = *container + v.at + kAtomHeader;
  return noErr;
}

OSErr QTSetAtomData(QTAtomContainer container, QTAtom atom, SInt32 dataSize, const void* atomData) {
  AtomView v;
  if (!AtomAt(container, atom, v) || dataSize < 0 || (dataSize > 0 && atomData == nullptr))
    return paramErr;
  const size_t record = kAtomHeader + ((size_t(dataSize) + 3) & ~size_t(3));
  const size_t total = size_t(GetHandleSize(container)), after = v.at + v.size;
  if (record > v.size) {
    SetHandleSize(container, Size(total + record - v.size));
    if (MemError() != noErr) return memFullErr;
  }
  UInt8* base = reinterpret_cast<UInt8*>(*container);
  std::memmove(base + v.at + record, base + after, total - after);
  if (record < v.size) SetHandleSize(container, Size(total - (v.size - record)));
  base = reinterpret_cast<UInt8*>(*container);
  const UInt32 fields[2] = {UInt32(record), UInt32(dataSize)};
  std::memcpy(base + v.at, &fields[0], 4);
  std::memcpy(base + v.at + 16, &fields[1], 4);
  std::memset(base + v.at + kAtomHeader, 0, record - kAtomHeader);
  if (dataSize > 0) std::memcpy(base + v.at + kAtomHeader, atomData, size_t(dataSize));
  return noErr;
}

OSErr QTLockContainer(QTAtomContainer container) {
  if (container == nullptr) return paramErr;
  HLock(container);
  return noErr;
}

OSErr QTUnlockContainer(QTAtomContainer container) {
  if (container == nullptr) return paramErr;
  HUnlock(container);
  return noErr;
}

bool FindRootAtomInBytes(const UInt8* bytes, size_t size, QTAtomType atomType, QTAtomID id,
                         const UInt8** atomData, SInt32* dataSize) {
  if (bytes == nullptr) return false;
  for (size_t at = 0; at + kAtomHeader <= size;) {
    const UInt32 record = Word(bytes + at), parent = Word(bytes + at + 4),
                 type = Word(bytes + at + 8), atomID = Word(bytes + at + 12),
                 length = Word(bytes + at + 16);
    if (record < kAtomHeader || record > size - at || length > record - kAtomHeader) return false;
    if (parent == UInt32(kParentAtomIsContainer) && type == atomType && atomID == UInt32(id)) {
      if (atomData) *atomData = bytes + at + kAtomHeader;
      if (dataSize) *dataSize = SInt32(length);
      return true;
    }
    at += record;
  }
  return false;
}
