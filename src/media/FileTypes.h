// The media file-type table: one row per format the program can open, import or write, in a fixed
// order (the built-in rows, then format plug-ins, then the graphics importers and exporters of the
// movie layer). It is built on first use and never changed afterwards, so a menu item number and
// a row convert into each other for the life of the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/streams/StreamableObject.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

// Which family handles a format.
enum IOKind : SInt32 {
  kIOKindPlaceholder = 0,
  kIOKindOwn = 1,          // the program's own code
  kIOKindQuickTime = 2,    // the movie layer's graphics importers and exporters
  kIOKindPhotoshop = 3,    // format plug-in '8BIF'
  kIOKindAfterEffects = 4  // format plug-in 'FXIF'
};
enum IODirection : SInt32 { kIORead = 0, kIOWrite = 1 };

class IOType : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'ioty';
  static constexpr size_t kMaxText = 259;  // extension and description

  // The placeholder: 'xxxx', kind 0, ".xxx", "xxx", no flags.
  IOType() = default;
  IOType(OSType type, OSType creator, SInt32 kind, std::string extension, std::string description,
         bool listed, bool readable, bool writable, bool sequence, bool hasSettings);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Texts longer than kMaxText are refused; the record is left as it was on any failure.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  bool operator==(const IOType& o) const;
  bool operator!=(const IOType& o) const { return !(*this == o); }

  OSType type = 'xxxx';
  OSType creator = 'xxxx';
  SInt32 kind = kIOKindPlaceholder;
  std::string extension = ".xxx";
  std::string description = "xxx";
  bool listed = false;
  bool readable = false;
  bool writable = false;
  bool sequence = false;
  bool hasSettings = false;
};

// A format plug-in as the plug-in scan kept it, for the table's plug-in rows.
struct FormatPlugInRow {
  OSType fileType = 0;
  SInt32 family = kIOKindPhotoshop;
  std::string name;
  std::string extension;
  bool canRead = false;
  bool canWrite = false;
  std::string libraryPath;  // the plug-in's library, loaded anew for every call sequence
  std::string entryPoint;   // the exported function to call
};
using FormatPlugInSource = std::function<std::vector<FormatPlugInRow>()>;

class IOTypeList {
 public:
  // Plug-in rows come from the source when the table is built (none without one).
  explicit IOTypeList(FormatPlugInSource plugIns = nullptr);

  // The row a file is opened or imported with, or null.
  const IOType* FindTypeForFile(const FSSpec& file);
  // The first row equal to the value, or null (a stored row that no longer exists).
  const IOType* Find(const IOType& value);
  const IOType* GetDefault();
  // Appends the description of each row listed for the direction; the count appended.
  SInt16 AppendToMenu(const std::function<void(const std::string&)>& append, SInt32 direction);
  // The 1-based item of the row among the rows listed for the direction; 1 for none.
  SInt16 MenuIndexOf(const IOType* row, SInt32 direction);
  // The row listed under the item, or null.
  const IOType* AtMenuIndex(SInt16 item, SInt32 direction);
  // The type codes of the readable (0) or writable (1) rows, zero-terminated; count before the 0.
  const OSType* GetTypeList(SInt32 direction, SInt16& count);

  const std::vector<IOType>& Rows();
  // The first plug-in row of the file type, or null.
  const FormatPlugInRow* FindFormatPlugIn(OSType fileType);

 private:
  void Build();
  bool Lists(const IOType& row, SInt32 direction) const;

  FormatPlugInSource mPlugIns;
  std::vector<FormatPlugInRow> mPlugInRows;
  std::vector<IOType> mRows;
  size_t mDefault = 1;
  std::vector<OSType> mTypeLists[2];
  bool mNeedsBuild = true;
};

// The program's one table.
IOTypeList& GetIOTypeList();
// Sets where the program's table takes its plug-in rows from; before its first use.
void SetFormatPlugInSource(FormatPlugInSource source);

// The file's type code equals the wanted one, or its name has exactly the wanted extension.
bool FileMatchesType(ConstStr255Param fileName, OSType fileType, OSType wantedType,
                     const char* wantedExtension);
// The extension of a full path (from the last dot after the last separator), or empty.
std::string FileExtension(const std::string& path);
