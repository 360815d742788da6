// The picture codecs of the OMF layer: a stored sample to rows of 8-bit R, G, B, A.
#pragma once

#include <vector>

#include "platform/omf/OmfContent.h"
#include "platform/toolbox/ErrorText.h"

// The codec of a registered codec description; false for a description no codec has.
bool OmfCodecForDescription(const char* description, bool& decodes, OmfCodec& codec);

// The sample's rows (fieldHeight x FieldCount, fields as stored) as R, G, B, A bytes, width
// fieldWidth; false with why set when the sample is short or damaged (rgba is then empty or
// partly written). Nothing is allocated for a sample shorter than its size needs.
bool DecodeOmfSample(const OmfPictureMedia& media, const std::vector<UInt8>& sample,
                     std::vector<UInt8>& rgba, ErrorText& why);
