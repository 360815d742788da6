/*
 * Checks the preset file format from both sides: what the writer puts out byte by byte, and what
 * the reader accepts, corrects or refuses. Most tests save a brush to memory, walk or edit its
 * records, and load the result. Edits rely on the shared layout of a record: a four-byte tag, a
 * big-endian payload length, then the payload. Fixed seeds make the patterns and the thumbnail the
 * same on every call, so two saves of equal brushes can be compared whole. The later tests use
 * real files for recognition, replacing on save and the engine's load and save calls.
 */
#include "paint/fxbrush/FXPreset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "../../platform/toolbox/TempDir.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXEngineState.h"
#include "paint/fxbrush/FXPresetFormat.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The payload starts at offset + 8; length counts the payload alone, so the next tag is at offset
// + 8 + length.
struct Record {
  uint32_t tag;
  size_t offset;  // of the tag
  uint32_t length;
};

// The records of a well-formed file, in order.
std::vector<Record> Records(const Bytes& b) {
  std::vector<Record> out;
  // Trusts every length it reads, so it is for the writer's own output and not for edited bytes.
  for (size_t at = 0; at + 8 <= b.size();) {
    const Record r{ReadBE32(&b[at]), at, ReadBE32(&b[at + 4])};
    out.push_back(r);
    at += 8 + r.length;
  }
  return out;
}

// A missing tag gives offset 0. That is also where 'type' stands, so an offset other than 0 proves
// presence for every tag but that one.
Record Find(const std::vector<Record>& records, uint32_t tag) {
  for (const Record r : records)
    if (r.tag == tag) return r;
  return Record{0, 0, 0};
}

std::string TagName(uint32_t t) { return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)}; }

// Repeatable noise: the same seed gives the same pixels, and noise barely compresses. Bits 16 to
// 23 are taken because the low bits of such a generator repeat after short cycles. The unsigned
// product may wrap.
void Fill(FXImage& image, int32_t w, int32_t h, uint32_t seed) {
  image.Resize(w, h);
  uint32_t s = seed;
  for (int32_t i = 0; i < w * h * 4; ++i) {
    s = s * 1103515245u + 12345u;
    image.Pixels()[i] = uint8_t(s >> 16);
  }
}

FXImage Thumbnail() {
  FXImage t;
  Fill(t, kFXThumbnailWidth, kFXThumbnailHeight, 7);
  return t;
}

Bytes Save(const FXBrush& brush) {
  FXMemoryStream stream;
  WriteFXBrushPreset(brush, Thumbnail(), stream);
  return stream.Bytes();
}

// Reads `bytes` into `brush`; the error's code and words, or code 0.
FXPresetError Load(const Bytes& bytes, FXBrush& brush, bool takeA = true, bool takeB = true) {
  FXMemoryStream stream(bytes);
  // Brings three kinds of exception down to one result. Preset errors keep their own words; stream
  // errors keep only the code, so cases that check words must come from the preset reader itself.
  try {
    ReadFXBrushPreset(brush, stream, takeA, takeB);
  } catch (const FXPresetError& e) {
    return e;
  } catch (const FXStreamError& e) {
    return {e.code, "stream"};
  } catch (const CxMemoryException&) {
    return {14, "memory"};
  }
  return {};
}

// A brush that sets every record the writer can write, with patterns whose rows cross the
// 16,384-byte buffers.
FXBrush FullBrush() {
  FXBrush b;
  Fill(b.ends[0].pattern, 3, 5, 1);
  // 4,200 x 4 = 16,800, so each row is longer than a buffer and no row can be handled in one
  // piece.
  Fill(b.ends[1].pattern, 4200, 3, 2);  // rows of 16,800 bytes, barely compressible
  b.ends[0].color = 0x80102030;
  b.ends[1].color = 0xFF405060;
  b.ends[0].size = 12.5;
  b.ends[1].size = 999;
  b.ends[0].opacity = 33;
  b.ends[1].feather = 0;
  b.ends[0].spacing = 250;
  b.ends[1].effectAmount[0] = 75;
  b.ends[0].effectAmount[1] = 5;
  // The ends differ on purpose: a tint is stored by the presence of a record, so one end must have
  // it and the other must not.
  b.ends[0].tint = 1;
  b.ends[1].tint = 0;
  b.tracked = 0;
  b.angle = -30;
  b.featherType = 3;
  b.effectType[0] = 4;
  b.effectType[1] = 2;
  b.borderOn = 1;
  b.borderWidth = 2.25;
  b.borderColor = 0xFFAA0011;
  for (int32_t p = 0; p < kFXParamCount; ++p) b.dynamics[p] = p % 5;
  return b;
}

// The engine's default brush with its two default-on flags (tint, tracking) off: no flag records.
FXBrush PlainBrush() {
  FXBrush b;
  b.ends[0].tint = b.ends[1].tint = 0;
  b.tracked = 0;
  return b;
}

// Sizes are compared first, as memcmp would otherwise read past the smaller image.
bool SamePixels(const FXImage& a, const FXImage& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Pixels(), b.Pixels(), size_t(a.RowBytes()) * size_t(a.Height())) == 0;
}

TEST(FXPresetFile, PlainBrushHasExactlyTheAlwaysWrittenRecords) {
  const Bytes bytes = Save(PlainBrush());
  // One string holds tags and order together, so a record that is missing, added or moved fails
  // alike.
  std::string order;
  for (const Record r : Records(bytes)) order += TagName(r.tag) + " ";
  EXPECT_EQ(order,
            "type vers cont comp zipA zipB colA colB sizA sizB opaA opaB tapA tapB sweA sweB "
            "ef1A ef1B ef2A ef2B angl bord brdc thum done ");
  const std::vector<Record> records = Records(bytes);
  // The closing record has no payload: its 8 bytes end the file.
  EXPECT_EQ(records.back().offset + 8, bytes.size());  // nothing after 'done'
  // The offsets add up from the lengths: 'type' takes 8 + 4 = 12, 'vers' 12 more to 24, 'cont' 8 +
  // 68 = 76 to 100, 'comp' 12 to 112. The 68 are a count word and eight slots of 8 bytes.
  EXPECT_EQ(Find(records, 'vers').offset, 12u);
  EXPECT_EQ(Find(records, 'cont').offset, 24u);
  EXPECT_EQ(Find(records, 'cont').length, 68u);
  EXPECT_EQ(Find(records, 'comp').offset, 100u);
  EXPECT_EQ(Find(records, 'zipA').offset, 112u);
  EXPECT_EQ(ReadBE32(&bytes[8]), kFXPresetKind);
  EXPECT_EQ(ReadBE32(&bytes[108]), kFXCompressionZip);

  // The contents: four entries naming where each record's tag is, slots 5 to 8 zero.
  EXPECT_EQ(ReadBE32(&bytes[32]), 4u);
  // 'parm' is no record of its own: its slot points to 'colA', the first of the value records.
  const uint32_t listed[4] = {'zipA', 'zipB', 'parm', 'thum'};
  const uint32_t at[4] = {'zipA', 'zipB', 'colA', 'thum'};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadBE32(&bytes[36 + 8 * i]), listed[i]) << i;
    EXPECT_EQ(ReadBE32(&bytes[40 + 8 * i]), Find(records, at[i]).offset) << i;
  }
  for (size_t i = 36 + 32; i < 100; ++i) EXPECT_EQ(bytes[i], 0) << i;

  const Record thum = Find(records, 'thum');
  // Two size words, then three bytes a pixel without alpha or row padding: 3,120 + 8 = 3,128. The
  // fourth byte is thus the second pixel's red, byte 6 of the source.
  EXPECT_EQ(thum.length, 52u * 3u * 20u + 8u);
  EXPECT_EQ(ReadBE32(&bytes[thum.offset + 8]), 52u);
  EXPECT_EQ(ReadBE32(&bytes[thum.offset + 12]), 20u);
  const FXImage t = Thumbnail();  // red, green, blue from blue, green, red, alpha
  EXPECT_EQ(bytes[thum.offset + 16], t.Pixels()[2]);
  EXPECT_EQ(bytes[thum.offset + 17], t.Pixels()[1]);
  EXPECT_EQ(bytes[thum.offset + 18], t.Pixels()[0]);
  EXPECT_EQ(bytes[thum.offset + 19], t.Pixels()[6]);

  // Values are big-endian singles and colours 0xAARRGGBB.
  const Record sizB = Find(records, 'sizB');
  EXPECT_EQ(ReadBE32(&bytes[sizB.offset + 8]), 0x41A00000u);  // 20.0f
  EXPECT_EQ(ReadBE32(&bytes[Find(records, 'colB').offset + 8]), 0xFF20C820u);
}

TEST(FXPresetFile, PatternRecordIsOneZlibStreamOfRgbaRows) {
  FXBrush brush;
  Fill(brush.ends[0].pattern, 3, 2, 9);
  const Bytes bytes = Save(brush);
  const Record zip = Find(Records(bytes), 'zipA');
  EXPECT_EQ(ReadBE32(&bytes[zip.offset + 8]), 3u);
  EXPECT_EQ(ReadBE32(&bytes[zip.offset + 12]), 2u);
  // Exactly 3 x 2 x 4 bytes. Were the stream to hold more, uncompress would report a full buffer
  // instead of Z_OK, and the size check catches a shorter one.
  uint8_t rows[24];
  uLongf size = sizeof rows;
  ASSERT_EQ(uncompress(rows, &size, &bytes[zip.offset + 16], zip.length - 8), Z_OK);
  ASSERT_EQ(size, 24u);
  const uint8_t* p = brush.ends[0].pattern.Pixels();
  // Blue and red change places between memory and file; green and alpha stay.
  for (int i = 0; i < 24; i += 4) {
    EXPECT_EQ(rows[i + 0], p[i + 2]);
    EXPECT_EQ(rows[i + 1], p[i + 1]);
    EXPECT_EQ(rows[i + 2], p[i + 0]);
    EXPECT_EQ(rows[i + 3], p[i + 3]);
  }
}

TEST(FXPresetFile, EveryRecordReadsBackAndWritesTheSameBytes) {
  const FXBrush original = FullBrush();
  const Bytes bytes = Save(original);
  FXBrush read;
  ASSERT_EQ(Load(bytes, read).code, 0) << Load(bytes, read).message;
  for (int e = 0; e < 2; ++e) {
    const FXBrushEnd &a = original.ends[e], &b = read.ends[e];
    EXPECT_TRUE(SamePixels(a.pattern, b.pattern)) << e;
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.feather, b.feather);
    EXPECT_EQ(a.spacing, b.spacing);
    EXPECT_EQ(a.effectAmount[0], b.effectAmount[0]);
    EXPECT_EQ(a.effectAmount[1], b.effectAmount[1]);
    EXPECT_EQ(a.tint, b.tint);
  }
  EXPECT_EQ(read.tracked, 0);
  EXPECT_EQ(read.angle, -30);
  EXPECT_EQ(read.featherType, 3);
  EXPECT_EQ(read.effectType[0], 4);
  EXPECT_EQ(read.effectType[1], 2);
  EXPECT_EQ(read.borderOn, 1);
  EXPECT_EQ(read.borderWidth, 2.25);
  EXPECT_EQ(read.borderColor, 0xFFAA0011u);
  for (int32_t p = 0; p < kFXParamCount; ++p) EXPECT_EQ(read.dynamics[p], p % 5) << p;
  // Saving again catches what the field checks leave out. It works because the same thumbnail is
  // written both times and zlib gives equal output for equal input.
  EXPECT_EQ(Save(read), bytes);

  // The flags are set only by their records: a preset without them clears what the brush had.
  FXBrush plain = FullBrush();
  ASSERT_EQ(Load(Save(PlainBrush()), plain).code, 0);
  EXPECT_EQ(plain.ends[0].tint, 0);
  EXPECT_EQ(plain.tracked, 0);
  EXPECT_EQ(plain.borderOn, 0);
  EXPECT_EQ(plain.featherType, 0);
  // Dynamics go back as well: 1 % 5 = 1 was set before the load.
  EXPECT_EQ(plain.dynamics[1], 0);
  // The opposite case: the default brush has tint and tracking on, so both records must be there.
  const std::vector<Record> flags = Records(Save(FXBrush()));
  EXPECT_NE(Find(flags, 'clzA').offset, 0u);
  EXPECT_NE(Find(flags, 'trkd').offset, 0u);
}

TEST(FXPresetFile, ColoursAreTakenOnlyWhenAsked) {
  FXBrush saved;
  saved.ends[0].color = 0xFF111111;
  saved.ends[1].color = 0xFF222222;
  const Bytes bytes = Save(saved);
  FXBrush brush;
  brush.ends[0].color = 0xFFABCDEF;
  brush.ends[1].color = 0xFF654321;
  // End A keeps the brush's own colour and end B takes the file's, so the two switches work apart.
  ASSERT_EQ(Load(bytes, brush, false, true).code, 0);
  EXPECT_EQ(brush.ends[0].color, 0xFFABCDEFu);
  EXPECT_EQ(brush.ends[1].color, 0xFF222222u);
}

// The record-level editing the damage and tolerance tests need.
Bytes Splice(const Bytes& b, size_t at, size_t remove, const Bytes& insert) {
  // Keeps what is before `at`, puts in `insert`, and skips `remove` bytes: 0 makes it an
  // insertion, an empty `insert` a deletion. Lengths and the offsets in 'cont' are not adjusted;
  // the tolerance tests load with stale offsets.
  Bytes out(b.begin(), b.begin() + ptrdiff_t(at));
  out.insert(out.end(), insert.begin(), insert.end());
  out.insert(out.end(), b.begin() + ptrdiff_t(at + remove), b.end());
  return out;
}

Bytes MakeRecord(uint32_t tag, const Bytes& payload) {
  Bytes r(8);
  WriteBE32(&r[0], tag);
  WriteBE32(&r[4], uint32_t(payload.size()));
  r.insert(r.end(), payload.begin(), payload.end());
  return r;
}

Bytes U32s(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) {
    uint8_t b[4];
    WriteBE32(b, v);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

// Writes width and height as given, even when the rows do not match them, which is how the damage
// cases make sizes that lie. compressBound is only an upper limit, so the buffer is cut to the
// size compress reports; leftover bytes would count as data after the stream.
Bytes ZipRecord(uint32_t tag, uint32_t width, uint32_t height, const Bytes& rows) {
  uLongf size = compressBound(uLong(rows.size()));
  Bytes z(size);
  compress(z.data(), &size, rows.data(), uLong(rows.size()));
  z.resize(size);
  Bytes payload = U32s({width, height});
  payload.insert(payload.end(), z.begin(), z.end());
  return MakeRecord(tag, payload);
}

// Replaces the record `tag` of the default preset.
Bytes WithRecord(uint32_t tag, const Bytes& replacement) {
  // The old record goes with its 8-byte head, so the replacement may have another tag or length.
  const Bytes b = Save(FXBrush());
  const Record r = Find(Records(b), tag);
  return Splice(b, r.offset, 8 + r.length, replacement);
}

TEST(FXPresetFile, ToleratesUnknownAndLongerRecordsAndRawPatterns) {
  const Bytes base = Save(FXBrush());
  const size_t colA = Find(Records(base), 'colA').offset;
  // Unknown records, with and without payload, and a value record longer than its value.
  Bytes extra = MakeRecord('zzzz', {});
  const Bytes more = MakeRecord('abcd', {1, 2, 3, 4, 5});
  const Bytes longSize = MakeRecord('sizA', {0x41, 0x00, 0x00, 0x00, 9, 9});  // 8.0f
  extra.insert(extra.end(), more.begin(), more.end());
  extra.insert(extra.end(), longSize.begin(), longSize.end());
  FXBrush brush;
  // The six-byte 'sizA' also tests skipping: if its last two bytes were left unread, the next head
  // would start there and the load would fail.
  ASSERT_EQ(Load(Splice(base, colA, 0, extra), brush).code, 0);
  EXPECT_EQ(brush.ends[0].size, 3);  // the file's own 'sizA' comes later

  // 'swtA': rows stored as red, green, blue, alpha.
  const Bytes raw = MakeRecord('swtA', {0, 0, 0, 2, 0, 0, 0, 1, 10, 20, 30, 40, 50, 60, 70, 80});
  ASSERT_EQ(Load(WithRecord('zipA', raw), brush).code, 0);
  ASSERT_EQ(brush.ends[0].pattern.Width(), 2);
  const uint8_t* p = brush.ends[0].pattern.Pixels();
  EXPECT_EQ(Bytes(p, p + 8), (Bytes{30, 20, 10, 40, 70, 60, 50, 80}));

  // Out-of-range values are held to the setters' ranges; unknown codes change nothing.
  const Bytes nan = MakeRecord('opaA', {0x7F, 0xC0, 0, 0});
  const Bytes big = MakeRecord('sizB', {0x47, 0x00, 0, 0});  // 32768.0f
  // The first is not a number and ends as 0; 32,768 is cut to the largest size, 999.
  Bytes values = nan;
  values.insert(values.end(), big.begin(), big.end());
  const Bytes code = MakeRecord('eff1', U32s({'what'}));
  values.insert(values.end(), code.begin(), code.end());
  // These go in before 'angl', after the file's own opacity, size and effect records. The later
  // record wins, so the odd values are the ones that count.
  const size_t angl = Find(Records(base), 'angl').offset;
  ASSERT_EQ(Load(Splice(base, angl, 0, values), brush).code, 0);
  EXPECT_EQ(brush.ends[0].opacity, 0);
  EXPECT_EQ(brush.ends[1].size, 999);
  EXPECT_EQ(brush.effectType[0], 0);

  // Rows the stream does not supply are clear.
  ASSERT_EQ(Load(WithRecord('zipB', ZipRecord('zipB', 1, 2, {1, 2, 3, 4})), brush).code, 0);
  // The pattern is 1 x 2 but the stream has 4 bytes: they fill the first row, turned to blue,
  // green, red, and the second is zero.
  EXPECT_EQ(Bytes(brush.ends[1].pattern.Pixels(), brush.ends[1].pattern.Pixels() + 8),
            (Bytes{3, 2, 1, 4, 0, 0, 0, 0}));
}

// bytes is a function, so a file is built only when its case runs. words need only occur somewhere
// in the message, which leaves room for offsets and prefixes.
struct Damage {
  const char* name;
  std::function<Bytes()> bytes;
  int32_t code;
  const char* words;
};

TEST(FXPresetFile, DamageFailsWithItsCodeAndWords) {
  const Bytes base = Save(FXBrush());
  const std::vector<Record> records = Records(base);
  const Record zipA = Find(records, 'zipA');
  const Damage cases[] = {
      {"foreign kind",
       [&] {
         // Offset 8 is the value of the first record, behind its tag and length.
         Bytes b = base;
         WriteBE32(&b[8], 'abcd');
         return b;
       },
       30001, "FX-brush preset: type 'type' = 'abcd', 'type' = 'pain' expected"},
      {"foreign first tag",
       [&] {
         Bytes b = base;
         WriteBE32(&b[0], 'TYPE');
         return b;
       },
       30001, "type 'TYPE' = 'pain'"},
      {"no version",
       [&] {
         // Offset 12 is the second record's tag. It must be 'vers': unknown records are skipped
         // only further on.
         Bytes b = base;
         WriteBE32(&b[12], 'verz');
         return b;
       },
       30001, "'verz' after 'type', 'vers' expected"},
      {"empty", [] { return Bytes{}; }, 30001, "does not begin with a 'type' record"},
      {"only the type", [&] { return Bytes(base.begin(), base.begin() + 12); }, 30001,
       "no 'vers' record"},
      {"no done", [&] { return Bytes(base.begin(), base.end() - 8); }, eofErr, "before 'done'"},
      {"record past the end",
       [&] {
         // The file stays as it is and only the length grows, so the reader has to compare it with
         // the bytes left.
         Bytes b = base;
         WriteBE32(&b[Find(records, 'thum').offset + 4], 0x7FFFFFF0);
         return b;
       },
       eofErr, "'thum' record at offset"},
      {"short value",
       [] {
         return WithRecord('angl', MakeRecord('angl', {1, 2}));
       },
       30001, "'angl' record of 2 bytes, 4 expected"},
      {"more rows than the height",
       [] {
         // Eight bytes are two rows of one pixel, one more than the height allows.
         return WithRecord('zipA', ZipRecord('zipA', 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
       },
       30000, "'zipA' holds more than its 1 rows"},
      {"zero width", [] { return WithRecord('zipB', ZipRecord('zipB', 0, 5, {})); }, 30000,
       "'zipB' pattern 0 x 5, sides 1 to 16384 allowed"},
      {"too wide", [] { return WithRecord('zipB', ZipRecord('zipB', 16385, 1, {})); }, 30000,
       "'zipB' pattern 16385 x 1"},
      {"more rows than the stream can hold",
       [] {
         // 16,384 x 16,384 x 4 bytes is 1 GiB. Deflate expands at most about a thousandfold, so 12
         // bytes can be refused from the sizes alone.
         return WithRecord('zipA', ZipRecord('zipA', 16384, 16384, {1, 2, 3, 4}));
       },
       30000, "'zipA' pattern 16384 x 16384 cannot come from 12 compressed bytes"},
      {"record ends inside the stream",
       [&] {
         // The length and the bytes shrink together, so the next record is still found and only
         // the stream is cut. A zlib stream ends in a four-byte checksum, so the rows may be whole
         // and the load still has to fail.
         Bytes b = base;
         WriteBE32(&b[zipA.offset + 4], zipA.length - 3);
         return Splice(b, zipA.offset + 8 + zipA.length - 3, 3, {});
       },
       30000, "'zipA' record ends inside its stream"},
      {"stream ends before the record",
       [&] {
         // The length grows by the same 20,000 bytes that go in after the stream, so the records
         // stay aligned. That is more than one 16,384-byte buffer, so the reported rest has to be
         // counted across reads.
         Bytes b = base;
         WriteBE32(&b[zipA.offset + 4], zipA.length + 20000);
         return Splice(b, zipA.offset + 8 + zipA.length, 0, Bytes(20000, 0xEE));
       },
       30000, "'zipA' stream ends 20000 bytes before its record"},
      {"bad stream",
       [&] {
         // 8 bytes of head and 8 of size come first, so this is the first byte of the stream;
         // flipping it spoils the zlib header.
         Bytes b = base;
         b[zipA.offset + 16] ^= 0xFF;
         return b;
       },
       30000, "'zipA' stream: zlib error"},
      {"short head",
       [] {
         return WithRecord('zipA', MakeRecord('zipA', {0, 0, 0, 1}));
       },
       30000, "'zipA' record of 4 bytes, at least 8 expected"},
      {"raw pattern short",
       [] {
         // 2 x 2 x 4 = 16 bytes are needed, and 12 - 8 = 4 are there.
         return WithRecord('zipA', MakeRecord('swtA', {0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3, 4}));
       },
       30000, "'swtA' pattern 2 x 2 needs 16 bytes, the record holds 4"},
  };
  for (const Damage& d : cases) {
    FXBrush brush;
    const FXPresetError e = Load(d.bytes(), brush);
    EXPECT_EQ(e.code, d.code) << d.name << ": " << e.message;
    EXPECT_NE(e.message.find(d.words), std::string::npos) << d.name << ": " << e.message;
  }
}

TEST(FXPresetFile, AnEmptyPatternIsNotSaved) {
  FXBrush brush;
  // The writer refuses what the reader would not take back, since sides start at 1.
  brush.ends[1].pattern.Resize(0, 0);
  FXMemoryStream stream;
  try {
    WriteFXBrushPreset(brush, Thumbnail(), stream);
    FAIL() << "saved";
  } catch (const FXPresetError& e) {
    EXPECT_EQ(e.code, 30000);
    EXPECT_EQ(e.message, "FX-brush preset: 'zipB' pattern is empty, sides 1 to 16384 allowed");
  }
}

TEST(FXPresetFile, EveryTruncationFailsCleanly) {
  const Bytes base = Save(FullBrush());
  // Cuts at each byte near both ends, where the heads and the closing record are, and at every
  // 97th between, to keep the run short. The last cut loses one byte of 'done'. The code may be
  // any but 0, as it depends on what the cut hits.
  for (size_t n = 0; n < base.size(); n += (n < 200 || base.size() - n < 200) ? 1 : 97) {
    FXBrush brush;
    EXPECT_NE(Load(Bytes(base.begin(), base.begin() + ptrdiff_t(n)), brush).code, 0) << n;
  }
}

// The fuzz seeds, made apart from the writer: a raw end-B pattern, every flag, unknown records.
TEST(FXPresetFile, ReadsTheSeedFiles) {
  // The same brush takes both files, so the second load also has to replace what the first one
  // set.
  FXBrush brush;
  FXFileStream plain;
  plain.Open(VISTREL_FXBRUSH_DATA "/plain.fxb", false);
  ReadFXBrushPreset(brush, plain, true, true);
  EXPECT_EQ(brush.ends[0].pattern.Width(), 4);
  EXPECT_EQ(brush.ends[1].pattern.Height(), 3);
  EXPECT_EQ(brush.featherType, 0);

  FXFileStream full;
  full.Open(VISTREL_FXBRUSH_DATA "/full.fxb", false);
  ReadFXBrushPreset(brush, full, true, true);
  EXPECT_EQ(brush.ends[0].tint, 1);
  EXPECT_EQ(brush.ends[1].tint, 0);
  EXPECT_EQ(brush.featherType, 3);
  EXPECT_EQ(brush.effectType[0], 4);
  EXPECT_EQ(brush.effectType[1], 2);
  EXPECT_EQ(brush.borderWidth, 2.5);
  EXPECT_EQ(brush.dynamics[kFXParamSize], kFXSourcePressure);
  EXPECT_EQ(brush.dynamics[kFXParamEffect2], kFXSourceTilt);
  ASSERT_EQ(brush.ends[1].pattern.Width(), 3);
  // Stored red, green, blue, alpha: (4 x 37 + 0) & 255 = 148 is the first red.
  EXPECT_EQ(brush.ends[1].pattern.Pixels()[2], 148);
}

TEST(FXPresetFile, RecognisesByTheFirstValueOnly) {
  TempDir dir;
  const Bytes base = Save(FXBrush());
  Bytes foreign = base;
  WriteBE32(&foreign[8], 'abcd');
  Bytes anyTag = base;
  WriteBE32(&anyTag[0], 'xxxx');
  dir.Write("good", base);
  dir.Write("foreign", foreign);
  dir.Write("anytag", anyTag);
  dir.Write("empty", {});
  // 20 bytes hold the whole 'type' record and the head of the next but not its value. The first
  // value is right, yet the file is refused: a minimum length counts too.
  dir.Write("short", Bytes(base.begin(), base.begin() + 20));
  EXPECT_TRUE(FXEngineIsPresetFile(dir.Path("good").c_str()));
  EXPECT_FALSE(FXEngineIsPresetFile(dir.Path("foreign").c_str()));
  EXPECT_TRUE(FXEngineIsPresetFile(dir.Path("anytag").c_str()));
  EXPECT_FALSE(FXEngineIsPresetFile(dir.Path("empty").c_str()));
  EXPECT_FALSE(FXEngineIsPresetFile(dir.Path("short").c_str()));
  EXPECT_FALSE(FXEngineIsPresetFile(dir.Path("missing").c_str()));
  EXPECT_EQ(GetFileSizeByName(dir.Path("good").c_str()), base.size());
  EXPECT_EQ(GetFileSizeByName(dir.Path("missing").c_str()), 0u);
}

TEST(FXPresetFile, SavingReplacesTheFileOnlyWhenComplete) {
  TempDir dir;
  const std::string path = dir.Path("brush.fxb");
  // Writing over the old file in place would leave its tail behind the shorter preset, and the
  // comparison would show it.
  dir.Write("brush.fxb", Bytes(300000, 0xAB));  // longer than any preset here
  WriteFXBrushPreset(FXBrush(), Thumbnail(), path.c_str());
  EXPECT_EQ(dir.Read("brush.fxb"), Save(FXBrush()));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A write failing anywhere leaves the old file and no temporary file.
  const Bytes old = dir.Read("brush.fxb");
  const SInt32 before = CountFileWritesForTesting();
  // A trial save counts the writes. The small preset is then put back, so that the file again
  // equals `old`, which differs from what the failing saves try to write.
  WriteFXBrushPreset(FullBrush(), Thumbnail(), path.c_str());
  const SInt32 writes = CountFileWritesForTesting() - before;
  ASSERT_GT(writes, 10);
  WriteFXBrushPreset(FXBrush(), Thumbnail(), path.c_str());
  // Moves the failure through the whole save in steps of 7. More than 10 writes are asserted so
  // that at least two places are tried.
  for (SInt32 n = 0; n < writes; n += 7) {
    SetFileWriteFailureForTesting(n, dskFulErr);
    bool failed = false;
    try {
      WriteFXBrushPreset(FullBrush(), Thumbnail(), path.c_str());
    } catch (const FXStreamError& e) {
      failed = e.code == dskFulErr;
    }
    // Switched off before the checks, so that it cannot reach into later file writes.
    SetFileWriteFailureForTesting(0, noErr);
    EXPECT_TRUE(failed) << n;
    EXPECT_EQ(dir.Read("brush.fxb"), old) << n;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << n;
  }
}

class FXPresetEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FXEngineStartup(), 0); }
  void TearDown() override { FXEngineShutdown(); }
  TempDir dir;
};

// A load has to do more than fill the brush: the engine keeps a feather table of 65,536 bytes made
// for one type, and with the old table left in place strokes would fade by the wrong curve. The
// table is compared with one built afresh for type 2.
TEST_F(FXPresetEngineTest, LoadSetsTheCurrentBrushAndItsFeatherTable) {
  FXBrush saved = FullBrush();
  saved.featherType = 2;
  dir.Write("p", Save(saved));
  EXPECT_EQ(FXEngineLoadPreset(dir.Path("p").c_str()), 0);
  EXPECT_EQ(FXEngineLastPresetError(), "");
  EXPECT_EQ(FXEngineGetFeatherType(), 2);
  EXPECT_EQ(FXEngineGetSize(1), 999);
  uint8_t c[4];
  FXEngineGetColor(c, 0);
  // Index 3 is alpha, the top byte of 0x80102030.
  EXPECT_EQ(c[3], 0x80);  // both colours come from the file
  std::vector<uint8_t> table(65536);
  BuildFXFeatherTable(2, table.data());
  EXPECT_EQ(std::memcmp(table.data(), FXEngine().featherTable.get(), table.size()), 0);

  Bytes foreign = Save(FXBrush());
  WriteBE32(&foreign[8], 'abcd');
  dir.Write("foreign", foreign);
  // The call returns the code and keeps the words for FXEngineLastPresetError, which is empty
  // after a good load.
  EXPECT_EQ(FXEngineLoadPreset(dir.Path("foreign").c_str()), 30001);
  EXPECT_NE(FXEngineLastPresetError().find("'abcd'"), std::string::npos);
  EXPECT_EQ(FXEngineLoadPreset(dir.Path("missing").c_str()), fnfErr);
}

TEST_F(FXPresetEngineTest, SaveWritesTheCurrentBrushWithItsSampleThumbnail) {
  // Set before saving, since the call takes the engine's current brush and draws the thumbnail
  // from it.
  FXEngineSetSize(2, 0);
  FXEngineSetFeatherType(4);
  const std::string path = dir.Path("saved");
  ASSERT_EQ(FXEngineSavePreset(path.c_str(), 'pain', 'ZTRP'), 0);
  const Bytes bytes = dir.Read("saved");
  const Record thum = Find(Records(bytes), 'thum');
  ASSERT_EQ(thum.length, 52u * 3u * 20u + 8u);
  // The sample stroke lies over (230, 230, 230): the first pixel is background.
  EXPECT_EQ(bytes[thum.offset + 16], 230);
  int painted = 0;
  // Starts behind the two size words and runs to the end of the payload, 3,120 bytes. The small
  // brush covers little of the sample, so any byte off the background counts as paint.
  for (size_t i = thum.offset + 16; i < thum.offset + 8 + thum.length; ++i)
    painted += bytes[i] != 230;
  EXPECT_GT(painted, 0);
  FXBrush read;
  ASSERT_EQ(Load(bytes, read).code, 0);
  EXPECT_EQ(read.ends[0].size, 2);
  EXPECT_EQ(read.featherType, 4);
}

}  // namespace
