// The program's drawn artwork: SVG sources that the build renders (rsvg-convert, then straight
// RGBA bytes) and this turns into icon resources. The list names each picture:
//
//   # comment lines start with '#'
//   icon  5129  28 28  tools/oval-marquee.svg  "Oval Marquee"
//
// kind (icon: an 'ICN#' and 'icl8' family, whose one-bit icon is the width x height face and whose
// mask is the drawn pixels; small: the same as 'ics#' and 'ics8'; cicn: an 8-bit colour icon with
// its mask; pict: a 'PICT' of the picture's 32-bit colours laid over white), the resource id, the
// size in pixels, the source below the list's folder, the name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rescomp/Resource.h"

namespace rescomp {

enum class ArtKind { Icon, Small, ColorIcon, Picture };

struct ArtEntry {
  ArtKind kind = ArtKind::Icon;
  int16_t id = 0;
  int width = 0, height = 0;
  std::string source;
  std::string name;  // code page 1252 bytes
  int line = 0;
};

// Throws Error "file:line: message" at the first fault: an unknown kind, an id out of range, a
// size the kind cannot hold, a kind and id listed twice.
std::vector<ArtEntry> ParseArtList(std::string_view text, const std::string& fileName);

// The file the build renders an entry to, "icon-5129.rgba".
std::string ArtRgbaName(const ArtEntry& entry);

// The entry's resources from its straight-alpha RGBA pixels (width x height x 4 bytes, rows from
// the top). A pixel of alpha 128 or more is drawn, in the nearest colour of the Mac OS system
// palette. Throws Error when the byte count is not the size's.
std::vector<Resource> ArtResources(const ArtEntry& entry, const std::vector<uint8_t>& rgba,
                                   const std::string& origin);

}  // namespace rescomp
