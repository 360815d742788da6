// The texts and the text order of the clip bin's rows, apart from the rows so that the columns,
// the comparators and the info pane read the same figures.
#pragma once

#include <cstdint>
#include <string>

// Where a bin row's clip plays from (the Source column and its sort key).
enum BinSourceState : int {
  kSourceRAMPlay = 0,
  kSourceDiskPlay = 1,
  kSourceNotLoaded = 2,
  kSourceNotApplicable = 3,
};

// "1023 bytes", "1 KB", "1023 KB", "1 MB", "1 GB": the largest unit the size reaches, its quotient
// truncated. Taken unsigned and 64-bit so that a file over 2 GB shows as a size, not a negative
// one.
std::string BinFileSizeText(uint64_t bytes);

// "RAM Play", "Disk Play", "Not Loaded", "-" (any other state too).
const char* BinSourceStateText(int state);

// The message string naming a pixel depth in the info pane: "Bitmap", "16 Grays" or "16 Colors",
// "256 Grays" or "256 Colors", "Thousands", "Millions (24-bit)", "Millions (32-bit)", and
// "Millions" for any other depth.
int BinDepthStringNumber(int depth, bool color);
// The info pane's compressor line: a movie whose codec cannot be named, and any other footage.
enum : int { kCompressorUnknownString = 56, kCompressorNotMovieString = 57 };

// Name and type order: character by character after upper-casing (the C library's, by locale), the
// converted characters compared as signed bytes so that 0x80 and up sort before ASCII; a prefix
// comes first. Characters go to toupper as unsigned (a negative char there is undefined).
// Returns -1, 0 or +1; null reads as the empty text.
int CompareBinText(const char* one, const char* two);
