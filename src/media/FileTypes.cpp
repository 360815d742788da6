/*
 * Builds one table of file formats and answers from it which row opens a file, which menu item
 * stands for a row and which type codes can be read or written. Queries reach the rows through
 * Rows(), whose first call runs Build: fixed rows first, then format plug-ins, then the importer
 * and exporter components. Build runs once, so row pointers handed out stay good as long as the
 * list itself. Rows can also be streamed and found again by value, so their texts are held to the
 * length the reader accepts.
 */
#include "media/FileTypes.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "platform/classlib/LStream.h"
#include "platform/movie/Components.h"
#include "platform/movie/GraphicsImport.h"
#include "platform/toolbox/ErrorText.h"

namespace {

// Shorter texts are filled up to 30 characters, longer ones stay as they are. The spaces become
// part of the description, so they count when a stored row is compared with the table.
std::string Padded(const char* text) {
  std::string s(text);
  if (s.size() < 30) s.resize(30, ' ');
  return s;
}

std::string Cut(std::string s) {
  if (s.size() > IOType::kMaxText) s.resize(IOType::kMaxText);
  return s;
}

// The count is checked against the limit and against what is left in the stream before the string
// grows, so a damaged count ends in an exception and not in a huge allocation.
void ReadText(LStream& stream, std::string& text, const char* field) {
  const UInt32 count = stream.ReadUInt32();
  if (count > IOType::kMaxText)
    ThrowLException(kGenericError, "file type: {} of {} bytes, at most {} allowed", field, count,
                    IOType::kMaxText);
  if (count > UInt32(stream.GetBytesRemaining()))
    ThrowLException(kGenericError, "file type: {} of {} bytes, {} left", field, count,
                    stream.GetBytesRemaining());
  text.assign(count, '\0');
  if (count != 0) stream.ReadBlock(&text[0], SInt32(count));
}

// The text of the first 'desc' atom with the suffixes, or empty when it cannot be read.
std::string DescriptionOf(QTAtomContainer mime) {
  // Takes over the container: it is disposed of below whether or not a description was found, so
  // the caller must not touch it afterwards.
  std::string text;
  const QTAtom atom =
      QTFindChildByIndex(mime, kParentAtomIsContainer, kQTMIMETypeDescriptionAtom, 1, nullptr);
  if (atom != 0) {
    OSErr err = QTLockContainer(mime);
    if (err != noErr) ReportOSErr(err);
    SInt32 size = 0;
    Ptr data = nullptr;
    if (QTGetAtomDataPtr(mime, atom, &size, &data) == noErr && data != nullptr && size >= 0) {
      // The atom's data has a length but no terminator. A 255-byte description plus the 14
      // characters of the suffix makes 269, which Cut brings down to 259, leaving " Seq" of the
      // suffix.
      text.assign(data, size_t(std::min<SInt32>(size, 255)));
      text += " Sequence (QT)";
    }
    err = QTUnlockContainer(mime);
    if (err != noErr) ReportOSErr(err);
  }
  const OSErr err = QTDisposeAtomContainer(mime);
  if (err != noErr) ReportOSErr(err);
  return Cut(text);
}

// Walks the components of a type whose subtype is a file type; for each one that is no alias and
// gives its MIME list, calls found(description, instance).
template <class Found>
void WalkComponents(OSType componentType, Found found) {
  // Zero in subtype and manufacturer matches anything. The mask names one flag and the flags field
  // is 0, so components that have this flag set are passed over.
  ComponentDescription looking{componentType, 0, 0, 0, movieImportSubTypeIsFileExtension};
  for (Component c = FindNextComponent(nullptr, &looking); c != nullptr;
       c = FindNextComponent(c, &looking)) {
    ComponentDescription cd{};
    const OSErr err = GetComponentInfo(c, &cd, nullptr, nullptr, nullptr);
    if (err != noErr) ReportOSErr(err);
    if (ResolveComponentAlias(c) != c) continue;
    ComponentInstance ci = nullptr;
    if (OpenAComponent(c, &ci) != noErr) continue;
    QTAtomContainer mime = nullptr;
    const OSErr mimeErr = componentType == GraphicsImporterComponentType
                              ? GraphicsImportGetMIMETypeList(ci, &mime)
                              : GraphicsExportGetMIMETypeList(ci, &mime);
    // DescriptionOf disposes of the list. The instance is still open while found runs, which the
    // exporter pass needs to ask for the extension, but it must not be kept beyond the call.
    if (mimeErr == noErr && mime != nullptr) found(cd, ci, DescriptionOf(mime));
    CloseComponent(ci);
  }
}

// Reads the four characters from the highest byte down: 'TIFF' gives ".tiff", and 'PNG ' loses its
// filling space and gives ".png".
std::string ExtensionOfCode(OSType code) {
  std::string text = ".";
  for (int shift = 24; shift >= 0; shift -= 8) text += char(code >> shift);
  if (text.back() == ' ') text.pop_back();
  // Without the cast a byte above 127 could reach tolower as a negative number, for which its
  // result is undefined.
  for (char& c : text) c = char(std::tolower(UInt8(c)));
  return text;
}

FormatPlugInSource& ProgramPlugInSource() {
  static FormatPlugInSource source;
  return source;
}

}  // namespace

IOType::IOType(OSType t, OSType c, SInt32 k, std::string ext, std::string desc, bool l, bool r,
               bool w, bool s, bool h)
    : type(t),
      creator(c),
      kind(k),
      extension(Cut(std::move(ext))),
      description(Cut(std::move(desc))),
      listed(l),
      readable(r),
      writable(w),
      sequence(s),
      hasSettings(h) {}

void IOType::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(1);
  WriteData(stream, writer);
}

void IOType::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteOSType(type);
  stream.WriteOSType(creator);
  stream.WriteInt32(kind);
  WriteStdString(stream, extension);
  WriteStdString(stream, description);
  for (bool flag : {listed, readable, writable, sequence, hasSettings})
    stream.WriteUInt8(flag ? 1 : 0);
}

// Fields are read in the order WriteData puts them, into a local row that is assigned at the end,
// so an exception half way leaves this object alone. The leading 1 that Write puts out is not read
// here.
void IOType::ReadData(LStream& stream, UInt32, StreamReader&) {
  IOType read;
  read.type = stream.ReadOSType();
  read.creator = stream.ReadOSType();
  read.kind = stream.ReadInt32();
  ReadText(stream, read.extension, "extension");
  ReadText(stream, read.description, "description");
  for (bool* flag :
       {&read.listed, &read.readable, &read.writable, &read.sequence, &read.hasSettings})
    *flag = stream.ReadUInt8() != 0;
  *this = read;
}

bool IOType::operator==(const IOType& o) const {
  return type == o.type && kind == o.kind && creator == o.creator && extension == o.extension &&
         description == o.description && listed == o.listed && readable == o.readable &&
         writable == o.writable && sequence == o.sequence && hasSettings == o.hasSettings;
}

IOTypeList::IOTypeList(FormatPlugInSource plugIns) : mPlugIns(std::move(plugIns)) {}

void IOTypeList::Build() {
  // Cleared first, so that a call of Rows() made while the build is running gets the rows so far
  // and does not start a second build.
  mNeedsBuild = false;
  const OSType x = 'xxxx';
  // Order matters, since lookups take the first match: both rows with ".omf" fit a name with that
  // extension, and the 'OMFI' row wins.
  mRows = {
      {'cpr ', x, kIOKindOwn, ".cpj", "Vistrel Project file", false, true, false, false, false},
      {'MooV', x, kIOKindQuickTime, ".mov", Padded("QuickTime Movie"), true, true, true, false,
       true},
      {'VfW ', x, kIOKindOwn, ".avi", Padded("Microsoft AVI file"), true, true, true, false, false},
      {'OMFI', x, kIOKindOwn, ".omf", Padded("Avid OMF file"), true, true, false, false, false},
      {'ATmf', x, kIOKindOwn, ".omf", Padded("Avid OMF file"), false, true, true, false, false},
      {'SDPX', x, kIOKindOwn, ".cin", Padded("Cineon Image Sequence"), true, true, true, true,
       false},
      {'EIDI', x, kIOKindOwn, ".img", Padded("Electric Image"), true, true, false, false, false},
  };
  // The 'MooV' row, kept as an index because the rows appended below may move the vector's
  // storage.
  mDefault = 1;
  if (mPlugIns) {
    mPlugInRows = mPlugIns();
    if (mPlugInRows.size() > 100) mPlugInRows.resize(100);
    for (const FormatPlugInRow& p : mPlugInRows) {
      // The plug-in's files are known by its extension, as the open dialog and drops ask.
      RegisterExtensionType(p.extension.c_str(), p.fileType);
      const bool ae = p.family == kIOKindAfterEffects;
      mRows.emplace_back(p.fileType, x, ae ? kIOKindAfterEffects : kIOKindPhotoshop, p.extension,
                         p.name + (ae ? " (AE)" : " (PS)"), true, p.canRead, p.canWrite, true,
                         false);
    }
  }
  WalkComponents(GraphicsImporterComponentType, [&](const ComponentDescription& cd,
                                                    ComponentInstance, std::string desc) {
    mRows.emplace_back(cd.componentSubType, cd.componentManufacturer, kIOKindQuickTime, "",
                       std::move(desc), true, true, false, true, false);
  });
  WalkComponents(GraphicsExporterComponentType, [&](const ComponentDescription& cd,
                                                    ComponentInstance ci, std::string desc) {
    OSType code = 0;
    GraphicsExportGetDefaultFileNameExtension(ci, &code);
    const std::string ext = ExtensionOfCode(code);
    for (IOType& row : mRows) {
      // An exporter with the subtype and manufacturer of an importer makes that row writable, and
      // no second row appears. The sequence test keeps the 'MooV' row out of this, as it is of the
      // same kind. The return leaves the lambda, not the walk.
      if (row.type == cd.componentSubType && row.kind == kIOKindQuickTime &&
          row.creator == cd.componentManufacturer && row.sequence) {
        row.extension = ext;
        row.writable = true;
        return;
      }
    }
    mRows.emplace_back(cd.componentSubType, cd.componentManufacturer, kIOKindQuickTime, ext,
                       std::move(desc), true, false, true, true, false);
  });
}

const std::vector<IOType>& IOTypeList::Rows() {
  if (mNeedsBuild) Build();
  return mRows;
}

const FormatPlugInRow* IOTypeList::FindFormatPlugIn(OSType fileType) {
  Rows();
  for (const FormatPlugInRow& row : mPlugInRows)
    if (row.fileType == fileType) return &row;
  return nullptr;
}

const IOType* IOTypeList::FindTypeForFile(const FSSpec& file) {
  Rows();
  FInfo info{};
  if (FSpGetFInfo(&file, &info) != noErr) return nullptr;
  const std::string ext = FileExtension(PStrToStdString(file.name));
  for (const IOType& row : mRows) {
    // Type code or extension is enough. Importer rows have an empty extension, so without the test
    // for an empty one a name without a dot would match them.
    const bool matches = info.fdType == row.type || (!ext.empty() && ext == row.extension);
    if (matches && (row.readable || row.type == 'cpr ')) return &row;
  }
  // No row matched, but a movie importer takes this type: the file is opened as a QuickTime movie
  // through the default row.
  ComponentDescription movieImporter{MovieImportType, info.fdType, 0, 0, 0};
  if (CountComponents(&movieImporter) > 0) return &mRows[mDefault];
  GraphicsImportComponent gi = nullptr;
  if (GetGraphicsImporterForFile(&file, &gi) != noErr || gi == nullptr) return nullptr;
  ComponentDescription cd{};
  const OSErr err = GetComponentInfo(gi, &cd, nullptr, nullptr, nullptr);
  CloseComponent(gi);
  if (err != noErr) return nullptr;
  for (const IOType& row : mRows)
    if (row.kind == kIOKindQuickTime && row.type == cd.componentSubType) return &row;
  return nullptr;
}

const IOType* IOTypeList::Find(const IOType& value) {
  for (const IOType& row : Rows())
    if (row == value) return &row;
  return nullptr;
}

const IOType* IOTypeList::GetDefault() { return &Rows()[mDefault]; }

// The one filter behind AppendToMenu, MenuIndexOf and AtMenuIndex; item numbers agree among them
// because they share it.
bool IOTypeList::Lists(const IOType& row, SInt32 direction) const {
  if (direction == kIORead) return row.listed && row.readable;
  if (direction == kIOWrite) return row.listed && row.writable;
  return false;
}

SInt16 IOTypeList::AppendToMenu(const std::function<void(const std::string&)>& append,
                                SInt32 direction) {
  SInt16 count = 0;
  for (const IOType& row : Rows()) {
    if (!Lists(row, direction)) continue;
    append(row.description);
    ++count;
  }
  return count;
}

// Counts listed rows up to the wanted one, compared by value, so a copy will do. The 'SDPX' row is
// item 4 for reading, after 'MooV', 'VfW ' and 'OMFI', but item 3 for writing, as 'OMFI' is not
// writable.
SInt16 IOTypeList::MenuIndexOf(const IOType* wanted, SInt32 direction) {
  if (wanted == nullptr) return 1;
  SInt16 item = 0;
  for (const IOType& row : Rows()) {
    if (!Lists(row, direction)) continue;
    ++item;
    if (row == *wanted) return item;
  }
  return 1;
}

const IOType* IOTypeList::AtMenuIndex(SInt16 item, SInt32 direction) {
  SInt16 at = 0;
  for (const IOType& row : Rows())
    if (Lists(row, direction) && ++at == item) return &row;
  return nullptr;
}

const OSType* IOTypeList::GetTypeList(SInt32 direction, SInt16& count) {
  Rows();
  const size_t which = direction == kIOWrite ? 1 : 0;
  std::vector<OSType>& list = mTypeLists[which];
  // The closing 0 makes a finished list non-empty even without rows, so each direction is filled
  // once and the returned pointer stays valid. Unlike the menus, this takes unlisted rows too.
  if (list.empty()) {
    for (const IOType& row : mRows)
      if (which == 0 ? row.readable : row.writable) list.push_back(row.type);
    list.push_back(0);
  }
  count = SInt16(list.size() - 1);
  return list.data();
}

IOTypeList& GetIOTypeList() {
  // The source is looked up when the table is built, not here, so one set after this call but
  // before the first query still counts.
  static IOTypeList list([] {
    const FormatPlugInSource& source = ProgramPlugInSource();
    return source ? source() : std::vector<FormatPlugInRow>{};
  });
  return list;
}

void SetFormatPlugInSource(FormatPlugInSource source) { ProgramPlugInSource() = std::move(source); }

std::string FileExtension(const std::string& path) {
  // Scans backwards and stops at a separator, so a dot in a folder name is not taken:
  // "shots.v2/plate" gives nothing, "plate.0012.tif" gives ".tif". Case is kept.
  for (size_t i = path.size(); i-- > 0;) {
    if (path[i] == '\\' || path[i] == '/') break;
    if (path[i] == '.') return path.substr(i);
  }
  return std::string();
}

bool FileMatchesType(ConstStr255Param fileName, OSType fileType, OSType wantedType,
                     const char* wantedExtension) {
  // A matching type code settles it whatever the name says. The wanted extension must include its
  // dot, and null leaves the type code as the sole test.
  if (fileType == wantedType) return true;
  const std::string ext = FileExtension(PStrToStdString(fileName));
  return !ext.empty() && wantedExtension != nullptr && ext == wantedExtension;
}
