// What a component and an open instance of one hold: the movie layer's own view behind the
// Component Manager's opaque pointers.
#pragma once

#include <vector>

#include "platform/movie/Components.h"
#include "platform/movie/StdCompression.h"
#include "platform/movie/StillFormats.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/QuickDraw.h"

struct ComponentRecord {
  ComponentDescription description{};
  const StillFormat* format = nullptr;  // the still format of an importer or exporter
};

struct ComponentInstanceRecord {
  Component component = nullptr;
  // Importer: the image read from its file.
  StillImage image;
  bool haveImage = false;
  CGrafPtr port = nullptr;
  // Exporter.
  GWorldPtr input = nullptr;
  FSSpec output{};
  bool haveOutput = false;
  OSType fileType = 0, creator = 0;
  SInt32 compressionMethod = 0;
  // Video output: the chosen display mode (0: none yet) and, once begun, its drawing world.
  SInt32 displayMode = 0;
  bool outputBegun = false;
  GWorldPtr outputWorld = nullptr;
  // Standard compression: the settings its dialog starts from and gives back.
  SCSpatialSettings spatial{kAnimationCodecType, anyCodec, 32, codecNormalQuality};
  SCTemporalSettings temporal{0, 0, 0};
};
