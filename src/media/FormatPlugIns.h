// Footage and exports through file-format plug-ins (platform/pfsdk/FormatInterface.h), one file
// per frame. Every call sequence loads the plug-in of the file type anew, fills the program's one
// FormatRecord (so only one sequence runs at a time), runs the selectors of reading, of asking
// for options or of writing in their order, and frees the library.
//
// Pixel blocks move between the record and a port only after the plug-in's strides and plane
// range are checked: a block whose rows, columns or planes would overlap, run backwards or reach
// past 2 GB is refused with the field and its value, and nothing is copied; a rectangle partly
// outside the port is copied only inside it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "clip/Clip.h"
#include "clip/FormatResources.h"
#include "graphics/GraphicPort.h"
#include "media/Exporters.h"
#include "media/FileTypes.h"
#include "platform/pfsdk/FormatInterface.h"

enum : SInt16 {
  kFormatNoPlugIn = -1,           // no plug-in row carries the file type
  kFormatEntryMissing = -2802,    // the library lacks the named entry point
  kFormatLibraryMissing = -2804,  // the library does not load
  kFormatNoImageSize = -32001,    // the plug-in never told the image's size
  kFormatReadOpenFailed = -43,    // the frame's file does not open for reading
  kFormatWriteOpenFailed = -36,   // the frame's file cannot be created
  kFormatNothingWritten = -32502  // an export with no clip or composition window open
};

// What a sequence needs of the system; the program's is the platform's (tests hand in a fake).
class FormatPlugInSystem {
 public:
  virtual ~FormatPlugInSystem() = default;
  // The plug-in row of the file type, or null.
  virtual const FormatPlugInRow* FindRow(OSType fileType);
  // The library, loaded with the system's error boxes suppressed; null when it does not load.
  virtual void* LoadPlugIn(const std::string& path) = 0;
  virtual FormatEntryProc FindEntry(void* library, const std::string& name) = 0;
  virtual void FreePlugIn(void* library) = 0;
  // Opens the file for reading, or creates it for writing, denying other access; false when that
  // fails.
  virtual bool OpenFrameFile(const FSSpec& spec, bool forWriting, intptr_t& handle) = 0;
  virtual void CloseFrameFile(intptr_t handle) = 0;
  // Whether a clip or composition window is open.
  virtual bool HasOpenWindow();
};
// The platform's: the system's libraries and files (none on a host build, where another system's
// plug-ins do not load).
FormatPlugInSystem& PlatformFormatPlugInSystem();
// Where the platform's system learns whether a clip or composition window is open.
void SetFormatPlugInWindowQuery(std::function<bool()> query);

// One sequence's plug-in: its bound entry point, the file type and the library, and the system
// that loads and frees it.
struct FormatPluginCall {
  FormatPlugInSystem* system = nullptr;
  FormatEntryProc entry = nullptr;
  OSType fileType = 0;
  SInt16 result = -1;
  void* library = nullptr;
};
// 0, or kFormatNoPlugIn, kFormatLibraryMissing, kFormatEntryMissing; the call's system must be set.
SInt16 LoadFormatPlugin(FormatPluginCall& call);
void FreeFormatPlugin(FormatPluginCall& call);

// The program's one record, filled for a sequence; a port of fewer than 8 bits a pixel throws -1.
// The resource suite works on `resources` (the clip's, kept from sequence to sequence) until the
// sequence ends; without a set it works on one that the next sequence starts empty.
FormatRecord& GetFormatRecord();
void SetUpFormatRecord(const FSSpec* spec, intptr_t file, const GrPortPtr& port, Handle options,
                       FormatResources* resources = nullptr);

// The block of the record into the port, and the port into the block. 0, or
// formatErrBadParameters with the words in FormatTransferError().
SInt16 StoreFormatData(const FormatRecord& record, const GrPortPtr& port);
SInt16 FetchFormatData(const GrPortPtr& port, FormatRecord& record);
const std::string& FormatTransferError();
// How many bytes from the block's start a transfer between the record and the port may touch:
// 0 when none, -1 when the block is refused.
SInt64 FormatBlockBytes(const FormatRecord& record, const GrPortPtr& port);

// The selector sequences over the loaded call and the record set up for it.
SInt16 RunReadSelectors(FormatPluginCall& call);
SInt16 ProbePluginImage(FormatPluginCall& call, FI_Point& sizeAfterPrepare);
SInt16 RunWriteSelectors(FormatPluginCall& call);

// What a probe tells of a file.
struct FormatImageInfo {
  Rect bounds{0, 0, 0, 0};
  SInt16 depth = 0;
  bool hasAlpha = false;
  bool grey = false;
};
// Each runs over the given system's libraries and files.
SInt16 GetPluginInfo(FormatPlugInSystem& system, const FSSpec& spec, OSType fileType,
                     FormatImageInfo& info, FormatResources* resources = nullptr);
// Results of the plug-in are reported here and come back as kVistrelAlreadyReported; loading and
// opening failures come back as they are, without a message. `slot` keeps the options and
// `resources` what the plug-in adds through its resource suite.
SInt16 ReadPluginImage(FormatPlugInSystem& system, const FSSpec& spec, intptr_t file,
                       OSType fileType, const GrPortPtr& port, Handle* slot,
                       FormatResources* resources = nullptr);
SInt16 RunPluginOptions(FormatPlugInSystem& system, OSType fileType, const GrPortPtr& port,
                        Handle* slot, FormatResources* resources = nullptr);
SInt16 WritePluginImage(FormatPlugInSystem& system, const FSSpec& spec, intptr_t file,
                        OSType fileType, const GrPortPtr& port, Handle* slot,
                        FormatResources* resources = nullptr);

// The importer of footage of a plug-in row (the clip's footage type), over the platform's system;
// throws naming the file when the plug-in cannot read it.
std::unique_ptr<InputClass> MakePlugInImporter(Clip& clip, const FSSpec& fileSpec);
// The exporter of a plug-in row, over the system's libraries and files.
std::unique_ptr<IOClass> MakePlugInExporter(FormatPlugInSystem& system, const IOType& row,
                                            SInt32 saveKind, const FSSpec& target,
                                            SInt32 channelMode, const ClipRef& clip,
                                            const Rect& outputRect);
