// The file-format plug-in interface shared by the host and every format plug-in: the selectors,
// the result codes, the parameter block (FormatRecord) and the host's callback suites.
//
// A format plug-in reads and writes one image file per call sequence. The host opens the file and
// hands over its operating-system handle (dataFork); pixels travel in blocks that the plug-in
// describes by a rectangle, a plane range and three strides, and that the host copies into or
// out of its own image. The layout keeps natural alignment on every build; no block of the
// interface is ever written to a file raw.
#pragma once

#include <cstdint>

// Every entry point and callback uses the C calling convention.
#if defined(_WIN32) && !defined(_WIN64)
#define FI_CALL __cdecl
#else
#define FI_CALL
#endif

extern "C" {

typedef int16_t FI_Err;
typedef void** FI_Handle;  // a pointer to the block's pointer; the host owns what it hands out
typedef intptr_t FI_BufferID;

// ---- Selectors -----------------------------------------------------------------------------

enum {
  formatSelectorReadPrepare = 1,
  formatSelectorReadStart = 2,
  formatSelectorReadContinue = 3,
  formatSelectorReadFinish = 4,
  formatSelectorOptionsPrepare = 5,
  formatSelectorOptionsStart = 6,
  formatSelectorOptionsContinue = 7,
  formatSelectorOptionsFinish = 8,
  formatSelectorEstimatePrepare = 9,
  formatSelectorEstimateStart = 10,
  formatSelectorEstimateContinue = 11,
  formatSelectorEstimateFinish = 12,
  formatSelectorWritePrepare = 13,
  formatSelectorWriteStart = 14,
  formatSelectorWriteContinue = 15,
  formatSelectorWriteFinish = 16
};

// ---- Result codes --------------------------------------------------------------------------

enum {
  formatErrNone = 0,
  formatErrBadParameters = -30500,
  formatErrCannotRead = -30501,
  formatErrHostInsufficient = -30900,
  formatErrPropertyNotFound = -30901,
  formatErrColBytesNeeded = -30902,
  formatErrPointNotInImage = -30903
};

enum { formatImageModeRGB = 3 };

struct FI_Point {
  int16_t v, h;
};
struct FI_Rect {
  int16_t top, left, bottom, right;
};

// The file a sequence works on: volume and folder numbers (0 here) and the full path as a length
// byte and its characters.
struct FI_FileSpec {
  int16_t vRefNum;
  int32_t parID;
  uint8_t name[256];
};

// ---- Callback suites -----------------------------------------------------------------------

struct FI_BufferProcs {
  int16_t bufferProcsVersion;  // 2
  int16_t numBufferProcs;      // 5
  FI_Err(FI_CALL* allocateProc)(int32_t size, FI_BufferID* buffer);
  void*(FI_CALL* lockProc)(FI_BufferID buffer, uint8_t moveHigh);
  void(FI_CALL* unlockProc)(FI_BufferID buffer);
  void(FI_CALL* freeProc)(FI_BufferID buffer);
  int32_t(FI_CALL* spaceProc)();
};

struct FI_ResourceProcs {
  int16_t resourceProcsVersion;  // 3
  int16_t numResourceProcs;      // 4
  int16_t(FI_CALL* countProc)(uint32_t type);
  FI_Handle(FI_CALL* getProc)(uint32_t type, int16_t index);
  void(FI_CALL* deleteProc)(uint32_t type, int16_t index);
  FI_Err(FI_CALL* addProc)(uint32_t type, FI_Handle data);
};

struct FI_HandleProcs {
  int16_t handleProcsVersion;  // 1
  int16_t numHandleProcs;      // 7
  FI_Handle(FI_CALL* newProc)(int32_t size);
  void(FI_CALL* disposeProc)(FI_Handle handle);
  int32_t(FI_CALL* getSizeProc)(FI_Handle handle);
  FI_Err(FI_CALL* setSizeProc)(FI_Handle handle, int32_t size);
  void*(FI_CALL* lockProc)(FI_Handle handle, uint8_t moveHigh);
  void(FI_CALL* unlockProc)(FI_Handle handle);
  void(FI_CALL* recoverSpaceProc)(int32_t size);
};

struct FI_PropertyProcs {
  int16_t propertyProcsVersion;  // 1
  int16_t numPropertyProcs;      // 2
  FI_Err(FI_CALL* getPropertyProc)(uint32_t signature, uint32_t key, int32_t index,
                                   intptr_t* simpleProperty, FI_Handle* complexProperty);
  FI_Err(FI_CALL* setPropertyProc)(uint32_t signature, uint32_t key, int32_t index,
                                   intptr_t simpleProperty, FI_Handle complexProperty);
};

struct FI_ImageServicesProcs {
  int16_t imageServicesProcsVersion;  // 1
  int16_t numImageServicesProcs;      // 2
  FI_Err(FI_CALL* interpolate1DProc)(void* source, void* destination, FI_Rect* area,
                                     int32_t* coords, int16_t method);
  FI_Err(FI_CALL* interpolate2DProc)(void* source, void* destination, FI_Rect* area,
                                     int32_t* coords, int16_t method);
};

// What the host tells of its main window, for a plug-in's own dialog.
struct FI_PlatformData {
  intptr_t hwnd;
};

typedef uint8_t(FI_CALL* FI_TestAbortProc)();
typedef void(FI_CALL* FI_ProgressProc)(int32_t done, int32_t total);
typedef void(FI_CALL* FI_HostProc)(int16_t selector, intptr_t* data);
typedef FI_Handle(FI_CALL* FI_NewHandleProc)(int32_t size);
typedef void(FI_CALL* FI_DisposeHandleProc)(FI_Handle handle);
typedef void(FI_CALL* FI_ProcessEventProc)(void* event);
typedef FI_Err(FI_CALL* FI_DisplayPixelsProc)(const void* source, const FI_Rect* sourceRect,
                                              int32_t destinationV, int32_t destinationH,
                                              void* platformContext);
typedef FI_Err(FI_CALL* FI_ColorServicesProc)(void* info);
// Copies the current block now: into the host's image while reading, out of it while writing.
typedef FI_Err(FI_CALL* FI_AdvanceStateProc)();

// ---- The parameter block -------------------------------------------------------------------

// Pixel blocks: plane p of the block starts at planeMap[p] when planeBytes is 1 (planes
// interleaved within a column) and at planeBytes x p otherwise; successive columns are colBytes
// apart and successive rows rowBytes apart, from theRect's top-left corner. The host copies the
// planes loPlane to hiPlane of the part of theRect that lies in its image.
struct FormatRecord {
  int32_t serialNumber;
  FI_TestAbortProc abortProc;
  FI_ProgressProc progressProc;
  int32_t maxData;
  int32_t minDataBytes;
  int32_t maxDataBytes;
  int32_t minRsrcBytes;
  int32_t maxRsrcBytes;
  intptr_t dataFork;  // the open file's operating-system handle
  intptr_t rsrcFork;
  FI_FileSpec* fileSpec;
  int16_t imageMode;
  FI_Point imageSize;  // height, width
  int16_t depth;       // bits per plane
  int16_t planes;
  int32_t imageHRes;  // 16.16 pixels an inch
  int32_t imageVRes;
  void* data;
  FI_Rect theRect;
  int16_t loPlane;
  int16_t hiPlane;
  int16_t colBytes;
  int32_t rowBytes;
  int32_t planeBytes;
  int16_t planeMap[16];
  uint8_t canTranspose;
  uint8_t needTranspose;
  uint32_t hostSig;
  FI_HostProc hostProc;
  int16_t hostModes;
  FI_Handle revertInfo;  // the plug-in's options, kept by the host between sequences
  FI_NewHandleProc hostNewHdl;
  FI_DisposeHandleProc hostDisposeHdl;
  FI_Handle imageRsrcData;
  int32_t imageRsrcSize;
  FI_PlatformData* platformData;
  FI_BufferProcs* bufferProcs;
  FI_ResourceProcs* resourceProcs;
  FI_ProcessEventProc processEvent;
  FI_DisplayPixelsProc displayPixels;
  FI_HandleProcs* handleProcs;
  uint32_t fileType;
  FI_ColorServicesProc colorServices;
  FI_AdvanceStateProc advanceState;
  FI_PropertyProcs* propertyProcs;
  FI_ImageServicesProcs* imageServicesProcs;
  int32_t tileWidth;
  int32_t tileHeight;
  FI_Point tileOrigin;
};

// The exported entry: the selector, the block, a value the plug-in keeps from call to call of a
// sequence (pointer-sized, so that it can hold the plug-in's own state), and the result.
typedef void(FI_CALL* FormatEntryProc)(int16_t selector, FormatRecord* record, intptr_t* data,
                                       int16_t* result);

}  // extern "C"
