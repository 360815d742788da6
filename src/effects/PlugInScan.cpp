/*
 * Lists the files below a folder in case-insensitive path order, has the PiPL resources of each
 * one read, and sorts the plug-ins they describe into effects by category and a table of file
 * formats. ScanPlugInFolder drives it: the Walker finishes its listing first, then for each file
 * ReadPiPL turns the bytes into a fresh record and RegisterPiPL files that. Formats go straight
 * into the table, while effects wait in a map until the last file, so that each category is
 * announced to the adder once. The splash caption gates the loop: without one, a file is passed
 * over unread.
 */
#include "effects/PlugInScan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace {

constexpr size_t kMaxPath = 260;

// Tags are compared as these numbers, so the bytes 4D 49 42 38 in a resource give 0x3842494D,
// which is '8BIM'.
UInt32 Le32(const UInt8* p) {
  return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24;
}

// A length byte and its characters, cut to the data there.
std::string Counted(const UInt8* d, UInt32 length) {
  // An empty property has no length byte to read. Otherwise a count of 10 in a property of 6 bytes
  // gives the 5 characters that are there.
  if (length == 0) return {};
  return std::string(reinterpret_cast<const char*>(d + 1), std::min<UInt32>(d[0], length - 1));
}

void KeepBytes(std::array<UInt8, 256>& out, const UInt8* d, UInt32 length) {
  // Zeroed first, so that flag bytes a short property lacks read as clear.
  out.fill(0);
  std::memcpy(out.data(), d, std::min<size_t>(length, out.size()));
}

std::string LeafName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SpecOfPath(const std::string& path, FSSpec& spec) {
  spec = FSSpec{};
  const size_t n = std::min<size_t>(path.size(), 255);
  spec.name[0] = UInt8(n);
  std::memcpy(spec.name + 1, path.data(), n);
}

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const { return PlugInPathLess(a, b); }
};

class Walker {
 public:
  explicit Walker(PlugInScanSystem& system) : mSystem(system) {}

  // Collects the files of the folder and below; a folder met a second time ends the listing
  // that met it, so a link back up the tree cannot walk for ever.
  void Collect(const std::string& path) {
    std::vector<PlugInScanSystem::Entry> entries;
    if (!mSystem.ListFolder(path, entries)) return;
    for (const auto& entry : entries) {
      if (entry.name == "." || entry.name == "..") continue;
      const std::string child = path + "\\" + entry.name;
      // The limit leaves room for a closing null: 259 characters pass, 260 do not. It also bounds
      // the recursion, since every level makes the path longer.
      if (child.size() >= kMaxPath) continue;  // what the system's paths cannot name
      if (entry.folder) {
        const bool seen = !mFolders.insert(child).second;
        Collect(child);
        if (seen) break;
      } else {
        mFiles.insert(child);
      }
    }
  }

  std::set<std::string, CaseInsensitiveLess> mFiles;

 private:
  PlugInScanSystem& mSystem;
  std::set<std::string, CaseInsensitiveLess> mFolders;
};

}  // namespace

bool PlugInPathLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The cast keeps tolower's argument in its allowed range, as a plain char may be negative.
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

FormatPlugInTable& GetFormatPlugInTable() {
  static FormatPlugInTable table;
  return table;
}

// The first row of the type wins. The pointer goes into the vector, so it must not be kept across
// a RegisterPiPL that may add a row.
const FormatPlugInRecord* FormatPlugInTable::FindByFileType(OSType fileType) const {
  for (const FormatPlugInRecord& r : records)
    if (r.fileType == fileType) return &r;
  return nullptr;
}

// Properties start at byte 10, after their count at byte 6. Each has a 16-byte head (vendor, key,
// four bytes passed over, data length) and then its data, padded to a multiple of four. A repeated
// key overwrites the earlier value.
void ReadPiPL(const UInt8* data, size_t size, PiPLRecord& record) {
  if (size < 10) return;
  const UInt32 count = Le32(data + 6);
  size_t offset = 10;
  for (UInt32 i = 0; i < count; ++i) {
    if (size - offset <= 16) return;  // the head would reach the end
    const UInt8* head = data + offset;
    const UInt32 vendor = Le32(head), key = Le32(head + 4), length = Le32(head + 12);
    const bool fits = length <= size - offset - 16;
    if (fits && vendor == '8BIM') {
      const UInt8* d = head + 16;
      switch (key) {
        case 'kind':
          if (length >= 4) record.kind = Le32(d);
          break;
        case 'name':
          record.name = Counted(d, length);
          record.named = true;
          break;
        case 'catg':
          record.category = Counted(d, length);
          break;
        case 'eMNA':
          record.matchName = Counted(d, length);
          record.foreign =
              record.matchName.compare(0, 4, "ADBE") == 0 && record.matchName.size() >= 4;
          break;
        case 'wx86': {
          const size_t n = strnlen(reinterpret_cast<const char*>(d), length);
          record.entryPoint.assign(reinterpret_cast<const char*>(d), std::min<size_t>(n, 255));
          record.hasEntry = true;
          break;
        }
        case 'fmTC':
          if (length >= 4) record.fileType = Le32(d);
          break;
        case 'mode':
          KeepBytes(record.mode, d, length);
          break;
        case 'fmtf':
          KeepBytes(record.formatFlags, d, length);
          break;
        case 'fftE':
        case 'RdEx':
        case 'WrEx':
          record.extension = "." + std::string(reinterpret_cast<const char*>(d),
                                               strnlen(reinterpret_cast<const char*>(d),
                                                       std::min<UInt32>(length, 3)));
          break;
        default:
          break;
      }
    }
    // A length no resource could hold ends the walk rather than wrapping the offset.
    const UInt64 step = 16 + ((UInt64(length) + 3) & ~UInt64(3));
    // A length of 5 steps 16 + 8 = 24 bytes. The sum is done in 64 bits because 0xFFFFFFFF + 3
    // would wrap to 2 in 32. The check comes after the reading, so a last property without its
    // padding still counts.
    if (step > size - offset) return;
    offset += size_t(step);
  }
}

void RegisterPiPL(const PiPLRecord& r, EffectCategoryMap& effects, FormatPlugInTable& formats) {
  // The two flags tell a property that was present, even if empty, from one that was never met.
  if (r.foreign || !r.named || !r.hasEntry) return;
  if (r.kind == '8BIF' || r.kind == 'FXIF') {
    if (SInt32(formats.records.size()) >= kMaxFormatPlugIns || r.fileType == 0 ||
        (r.mode[0] & 0x10) == 0)
      return;
    FormatPlugInRecord f;
    f.canWrite = (r.formatFlags[0] & 0x20) != 0;
    f.canWriteIfRead = (r.formatFlags[0] & 0x10) != 0;
    f.transparency = (r.formatFlags[0] & 0x08) != 0;
    f.canRead = (r.formatFlags[0] & 0x40) != 0;
    f.kind = r.kind;
    f.fileType = r.fileType;
    f.name = r.kind == '8BIF' ? r.name + " Image Sequence" : r.name;
    f.matchName = r.matchName;
    f.spec = r.spec;
    f.entryPoint = r.entryPoint;
    f.extension = r.extension;
    f.family = r.kind == '8BIF' ? 3 : 4;
    formats.records.push_back(f);
  } else if (r.kind == 'eFKT') {
    effects[r.category].push_back({r.name, r.matchName, r.spec, r.entryPoint});
  }
}

void ScanPlugInFolder(const std::string& folder, PlugInAdder& adder, PlugInScanSystem& system,
                      FormatPlugInTable& formats) {
  Walker walker(system);
  walker.Collect(folder);
  EffectCategoryMap effects;
  for (const std::string& path : walker.mFiles) {
    // Passing over files does not end the scan: effects found before them still reach the adder
    // below.
    if (!system.HasSplashCaption()) continue;
    // Shift held at start-up skips the rest of the plug-ins, as a way out of a bad one.
    if (system.IsShiftKeyDown()) {
      system.SetSplashCaption("");
      system.ForgetSplash();
      continue;
    }
    system.SetSplashCaption("Loading " + LeafName(path));
    bool anyPiPL = false;
    const bool loaded = system.ReadLibraryPiPLs(path, [&](const UInt8* data, size_t size) {
      PiPLRecord record;
      SpecOfPath(path, record.spec);
      ReadPiPL(data, size, record);
      RegisterPiPL(record, effects, formats);
      // Set even for a record RegisterPiPL ignores, so a library with another host's PiPL is not
      // offered as a brush preset.
      anyPiPL = true;
    });
    if (!loaded || !anyPiPL) system.OfferToBrushPresets(path);
  }
  for (const auto& [category, list] : effects) {
    adder.BeginCategory(category);
    for (const EffectPlugInRecord& effect : list) adder.AddEffect(effect);
  }
}
