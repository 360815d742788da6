// The standard compression component ('scdi', 'imag'): the compressor, depth, qualities and rate
// of a movie, handed in and out as QuickTime's spatial ('sptl') and temporal ('tprl') settings and
// chosen by the user in its dialog. The dialog itself is the program's (it needs windows, which
// this layer does not have): the component is registered only while one is installed, so that
// without it the callers find no component, as they would without QuickTime's.
#pragma once

#include <functional>

#include "platform/movie/Components.h"
#include "platform/movie/ImageCompression.h"

constexpr OSType StandardCompressionType = 0x73636469;     // 'scdi'
constexpr OSType StandardCompressionSubType = 0x696D6167;  // 'imag'
constexpr OSType scSpatialSettingsType = 0x7370746C;       // 'sptl'
constexpr OSType scTemporalSettingsType = 0x7470726C;      // 'tprl'

enum : OSErr {
  scTypeNotFoundErr = -8971,  // an info type the component does not hold
};

struct SCSpatialSettings {
  CodecType codecType;
  CompressorComponent codec;
  SInt16 depth;
  CodecQ spatialQuality;
};

struct SCTemporalSettings {
  CodecQ temporalQuality;
  Fixed frameRate;
  SInt32 keyFrameRate;
};

// The dialog: edits both blocks and answers true for OK; on Cancel it leaves them.
using StdCompressionDialog = std::function<bool(SCSpatialSettings&, SCTemporalSettings&)>;
// An empty dialog unregisters the component (instances already open answer Cancel).
void SetStdCompressionDialog(StdCompressionDialog dialog);
bool StdCompressionAvailable();

// 'sptl' takes or gives an SCSpatialSettings, 'tprl' an SCTemporalSettings; other types:
// scTypeNotFoundErr; an instance of another component: badComponentSelector.
OSErr SCSetInfo(ComponentInstance ci, OSType infoType, const void* info);
OSErr SCGetInfo(ComponentInstance ci, OSType infoType, void* info);
// Runs the dialog on the instance's settings: 0 when confirmed (the settings are the chosen ones),
// 1 when cancelled (they are as they were).
OSErr SCRequestSequenceSettings(ComponentInstance ci);
