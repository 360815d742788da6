/*
 * Checks how a composite record is stored and read back, using blocks held in memory. Most tests
 * fill a record with distinctive values, turn it into bytes through a writer, feed those bytes,
 * whole or altered, to a reader and compare the fields. Byte order is passed as 1 for big-endian
 * and 0 for little-endian, and a block must be read in the order it was written. The version 1
 * test builds its stream by hand and calls ReadData directly, while the damage test finds its
 * offsets by searching for a marker value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "imageops/composite/CompositeRecordStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

using imageops::CompositeRecord;
using imageops::CompositeRecordStream;

namespace {

// Returns a copy of the block, because the handle detached from the writer has to be disposed here
// before the function returns.
std::vector<UInt8> Written(const CompositeRecordStream& record, SInt32 byteOrder) {
  MemoryWriter writer(NewHandle(0), byteOrder);
  writer.WriteObject(record);
  Handle h = writer.DetachDataHandle();
  std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*h),
                           reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
  DisposeHandle(h);
  return bytes;
}

// A failure reaches the caller as an LException. The target belongs to the caller, so it can still
// be inspected afterwards, which the damaged-record test relies on.
void Read(const std::vector<UInt8>& bytes, SInt32 byteOrder, CompositeRecordStream& into) {
  Handle h = NewHandle(Size(bytes.size()));
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes. The truncation test does pass an empty block.
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  // Declared outside the try so that the handler covers construction alone. Once the reader
  // exists, this function no longer disposes the handle, even if ReadObject throws.
  std::unique_ptr<MemoryReader> reader;
  try {
    reader = std::make_unique<MemoryReader>(h, byteOrder);
  } catch (const LException&) {
    DisposeHandle(h);  // a damaged table leaves the block with its caller
    throw;
  }
  reader->ReadObject(into);
}

// Where the reserved value 0x7A5E sits in a big-endian block (no other field holds it).
size_t FieldsStart(const std::vector<UInt8>& bytes) {
  // Adding 4 to i, rather than subtracting it from the unsigned size, keeps the test right for
  // blocks shorter than four bytes.
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 0x7A && bytes[i + 3] == 0x5E)
      return i;
  // Zero means not found. A real match has three four-byte fields before it, so it can't lie below
  // 12.
  return 0;
}

// Gives neighbouring fields different values so that a skipped or exchanged field shows up.
// Neither the matte source nor the background kind refers to a film, so reading has nothing to
// repair and the record must come back unchanged.
CompositeRecord Unusual() {
  CompositeRecord r;
  r.matteSource = 1;
  r.opacityPercent = 37;
  r.mode = imageops::kCompositeScreen;
  r.reserved = -5;
  r.modeColor = {1, 2, 3};
  // The two bytes of each word differ, so a missed byte swap is visible: 0x1234 would come back as
  // 0x3412.
  r.compColor = {0x1234, 0x5678, 0x9ABC};
  r.compKind = imageops::kCompAgainstColor;
  r.matteOn = true;
  r.matteInvert = true;
  r.destination = 2;
  r.furtherValues[0] = 7;
  r.furtherValues[1] = 0;
  r.furtherValues[2] = -9;
  r.furtherValues[3] = 0;
  r.keyTolerance = 12;
  return r;
}

// Uses EXPECT so that one run reports every differing field. A field added to the record needs a
// line here, or the round trips won't notice its loss.
void ExpectSame(const CompositeRecord& a, const CompositeRecord& b) {
  EXPECT_EQ(a.matteSource, b.matteSource);
  EXPECT_EQ(a.opacityPercent, b.opacityPercent);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.reserved, b.reserved);
  EXPECT_EQ(a.modeColor.red, b.modeColor.red);
  EXPECT_EQ(a.modeColor.green, b.modeColor.green);
  EXPECT_EQ(a.modeColor.blue, b.modeColor.blue);
  EXPECT_EQ(a.compColor.red, b.compColor.red);
  EXPECT_EQ(a.compColor.green, b.compColor.green);
  EXPECT_EQ(a.compColor.blue, b.compColor.blue);
  EXPECT_EQ(a.compKind, b.compKind);
  EXPECT_EQ(a.matteOn, b.matteOn);
  EXPECT_EQ(a.matteInvert, b.matteInvert);
  EXPECT_EQ(a.destination, b.destination);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.furtherValues[i], b.furtherValues[i]) << i;
  EXPECT_EQ(a.keyTolerance, b.keyTolerance);
}

TEST(CompositeRecordStreamTest, EveryFieldComesBackInEitherByteOrder) {
  for (SInt32 order : {1, 0}) {
    SCOPED_TRACE(order);
    CompositeRecordStream in(Unusual()), out;
    Read(Written(in, order), order, out);
    ExpectSame(out.GetRecord(), in.GetRecord());
    EXPECT_EQ(out.GetMatteFilm().GetFilm(), nullptr);
  }
}

// The big-endian block of a record away from every default, as project files keep it.
TEST(CompositeRecordStreamTest, TheGoldenBlockIsWrittenAndReadByteForByte) {
  const std::string path = std::string(VISTREL_IMAGEOPS_DATA) + "/composite-record.block";
  const std::vector<UInt8> written = Written(CompositeRecordStream(Unusual()), 1);
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  // The stream buffer iterator takes raw bytes without skipping whitespace, and the empty braces
  // make the end-of-stream iterator.
  const std::vector<UInt8> golden((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(written, golden);
  CompositeRecordStream read;
  Read(golden, 1, read);
  ExpectSame(read.GetRecord(), Unusual());
  // Writing the record just read also covers block contents that ExpectSame doesn't compare.
  EXPECT_EQ(Written(read, 1), golden);
}

TEST(CompositeRecordStreamTest, TheBackgroundKindIsTheSameFourBytesInEitherOrder) {
  CompositeRecordStream in(Unusual());
  // A matte source no other field has, so the fields can be found in the block.
  in.GetRecord().matteSource = 0;
  // Stored as 00 00 7A 5E in big-endian order and 5E 7A 00 00 in little-endian order, which are
  // the two patterns searched for below.
  in.GetRecord().reserved = 0x7A5E;
  const auto find = [](const std::vector<UInt8>& bytes, bool big) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
      const bool hit =
          big ? bytes[i + 2] == 0x7A && bytes[i + 3] == 0x5E && !bytes[i] && !bytes[i + 1]
              : bytes[i] == 0x5E && bytes[i + 1] == 0x7A && !bytes[i + 2] && !bytes[i + 3];
      if (hit) return i + 4 + 12;  // past the reserved value and the six colour words
    }
    return size_t(0);
  };
  const std::vector<UInt8> big = Written(in, 1), little = Written(in, 0);
  const size_t atBig = find(big, true), atLittle = find(little, false);
  ASSERT_NE(atBig, 0u);
  ASSERT_NE(atLittle, 0u);
  // The kind is stored as a fixed run of bytes, not as an integer in the block's order. A
  // big-endian integer 1 would be 00 00 00 01 and fail here.
  const std::vector<UInt8> kind{1, 0, 0, 0};
  EXPECT_EQ(std::vector<UInt8>(big.begin() + atBig, big.begin() + atBig + 4), kind);
  EXPECT_EQ(std::vector<UInt8>(little.begin() + atLittle, little.begin() + atLittle + 4), kind);
}

TEST(CompositeRecordStreamTest, MissingFilmsFallBack) {
  // A film matte and a film background whose films are not open in this run.
  CompositeRecordStream in(Unusual()), out;
  // Both film sources are set, but no film is attached, so reading has to replace each with its
  // fallback value.
  in.GetRecord().matteSource = CompositeRecordStream::kMatteFromFilm;
  in.GetRecord().compKind = imageops::kCompAgainstClip;
  Read(Written(in, 1), 1, out);
  EXPECT_EQ(out.GetRecord().matteSource, CompositeRecordStream::kMatteFilmMissing);
  EXPECT_FALSE(out.GetRecord().matteOn);
  EXPECT_EQ(out.GetRecord().compKind, imageops::kCompAgainstNone);
  // Only the film sources are repaired.
  EXPECT_TRUE(out.GetRecord().matteInvert);
  EXPECT_EQ(out.GetRecord().opacityPercent, 37);
}

// Version 1: three words in place of the films, no matte source (the record keeps its own).
TEST(CompositeRecordStreamTest, AVersionOneRecordKeepsItsMatteSourceAndHasNoFilms) {
  LHandleStream stream;
  // Filler for the three skipped words. If one were taken for the opacity, the result would be 99
  // instead of 50.
  for (int i = 0; i < 3; ++i) stream.WriteInt32(99);
  for (SInt32 v : {SInt32(50), SInt32(imageops::kCompositeAdd), SInt32(0)}) stream.WriteInt32(v);
  // Numbers the colour words 0 to 5: the mode colour gets 0, 1, 2 and the comparison colour 3, 4,
  // 5, hence green 1 and blue 5 below.
  for (int i = 0; i < 6; ++i) stream.WriteUInt16(UInt16(i));
  const UInt8 kind[4] = {0, 0, 0, 0};  // a film background
  stream.WriteBlock(kind, 4);
  stream.WriteUInt8(1);
  stream.WriteUInt8(0);
  // In order: the destination, the four further values and the key tolerance of 20.
  for (SInt32 v : {1, 1, 1, 1, 1, 20}) stream.WriteInt32(v);
  // Writing left the marker at the end, so it must go back before anything can be read.
  stream.SetMarker(0, StreamFrom::Start);
  CompositeRecordStream out;
  // Version 1 stores no matte source, so this value has to survive the read and only then be
  // repaired.
  out.GetRecord().matteSource = CompositeRecordStream::kMatteFromFilm;
  StreamReader reader(&stream);
  out.ReadData(stream, 1, reader);
  EXPECT_EQ(out.GetRecord().opacityPercent, 50);
  EXPECT_EQ(out.GetRecord().mode, imageops::kCompositeAdd);
  EXPECT_EQ(out.GetRecord().keyTolerance, 20);
  EXPECT_EQ(out.GetRecord().modeColor.green, 1);
  EXPECT_EQ(out.GetRecord().compColor.blue, 5);
  // The film matte source it kept has no film: 2, with the matte off.
  EXPECT_EQ(out.GetRecord().matteSource, CompositeRecordStream::kMatteFilmMissing);
  EXPECT_FALSE(out.GetRecord().matteOn);
  EXPECT_EQ(out.GetRecord().compKind, imageops::kCompAgainstNone);
  // Ending exactly at the stream's end shows that no field was skipped and no newer field was
  // expected.
  EXPECT_EQ(stream.GetMarker(), stream.GetLength());
}

TEST(CompositeRecordStreamTest, ADamagedRecordIsRefusedNamingTheFieldAndLeftAsItWas) {
  CompositeRecordStream in(Unusual());
  in.GetRecord().matteSource = 0;
  in.GetRecord().reserved = 0x7A5E;
  const std::vector<UInt8> good = Written(in, 1);
  const size_t reserved = FieldsStart(good);
  // Stops before the subtractions below, which would wrap around on an unsigned offset of 0.
  ASSERT_GE(reserved, 12u);
  const size_t matteSource = reserved - 12, opacity = reserved - 8, mode = reserved - 4;
  // The kind follows the reserved value (4 bytes) and six colour words (12). The destination
  // follows the kind's 4 bytes and two one-byte flags.
  const size_t kind = reserved + 16, destination = kind + 6;
  // Values just outside each range, written big-endian except for the kind, whose first byte is
  // the lowest: 00 00 00 01 there reads as 16,777,216.
  const struct {
    size_t at;
    std::vector<UInt8> bytes;
    const char* words;
  } cases[] = {
      {matteSource, {0, 0, 0, 4}, "composite record: matte source 4, 0 to 3 allowed"},
      {opacity, {0, 0, 0, 101}, "composite record: opacity 101, 0 to 100 allowed"},
      {opacity, {0xFF, 0xFF, 0xFF, 0xFF}, "composite record: opacity -1, 0 to 100 allowed"},
      {mode, {0, 0, 0, 13}, "composite record: mode 13, 1 to 12 allowed"},
      {mode, {0, 0, 0, 0}, "composite record: mode 0, 1 to 12 allowed"},
      {kind, {3, 0, 0, 0}, "composite record: background kind 3, 0 to 2 allowed"},
      {kind, {0, 0, 0, 1}, "composite record: background kind 16,777,216, 0 to 2 allowed"},
      {destination, {0, 0, 0, 4}, "composite record: destination 4, 0 to 3 allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    std::vector<UInt8> bad = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.at));
    CompositeRecordStream out;
    try {
      Read(bad, 1, out);
      ADD_FAILURE() << "read";
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
    // The record must still hold its defaults, even when the bad field comes late. A bad
    // destination follows a valid opacity of 37, which must not be left behind in the record.
    ExpectSame(out.GetRecord(), CompositeRecord{});
  }
  // Cut anywhere, the block is damage, never a record.
  for (size_t length = 0; length < good.size(); ++length) {
    std::vector<UInt8> cut(good.begin(), good.begin() + long(length));
    CompositeRecordStream out;
    // Starts at an empty block and stops one byte short of the full length, since the whole block
    // is valid.
    EXPECT_THROW(Read(cut, 1, out), LException) << length;
  }
}

}  // namespace
