/*
 * Reads glyph outlines and advance widths straight from a TrueType font image. The constructor
 * locates the tables and a character map and records in mState whether glyphs can be drawn.
 * DrawGlyph maps a character to a glyph, decodes it into the shared mPoints buffer, scaled to the
 * wanted size, and has Emit turn the points into contours for the sink. The image is not copied,
 * so its bytes must outlive the face.
 */
#include "plugins/single/textengine/TrueTypeFace.h"

#include "plugins/single/textengine/EngineErrors.h"

#include <cmath>
#include <cstring>

namespace text {

namespace {

// Packs the letters most significant first, as U32 reads them from the file, and is constexpr so
// that the results can serve as case labels.
constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
         uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
}

// Signed, with 14 fraction bits: 0x4000 is 1.0 and 0xC000 is -1.0.
float F2Dot14(uint16_t v) { return float(int16_t(v)) / 16384.0f; }

}  // namespace

// Big-endian. A read outside the image gives 0, which callers rely on: a null image has no tables,
// and zero counts or units are turned down where they are used.
uint16_t TrueTypeFace::U16(size_t o) const {
  return In(o, 2) ? uint16_t(mData[o] << 8 | mData[o + 1]) : 0;
}
uint32_t TrueTypeFace::U32(size_t o) const {
  return In(o, 4) ? uint32_t(U16(o)) << 16 | U16(o + 2) : 0;
}

TrueTypeFace::TrueTypeFace(const uint8_t* data, size_t size) : mData(data), mSize(data ? size : 0) {
  const uint16_t tables = U16(4);
  for (uint32_t i = 0; i < tables; ++i) {
    // The directory starts after a 12-byte header with 16 bytes per record, so record 2 is at byte
    // 44.
    const size_t record = 12 + size_t(i) * 16;
    if (!In(record, 16)) break;
    Table t;
    t.offset = U32(record + 8);
    t.length = U32(record + 12);
    // A table that runs past the image is as good as missing.
    t.present = In(t.offset, t.length);
    // Of several usable tables with the same tag, the last one stays.
    if (!t.present) continue;
    switch (U32(record)) {
      case Tag("cmap"):
        mCmap = t;
        break;
      case Tag("glyf"):
        mGlyf = t;
        break;
      case Tag("head"):
        mHead = t;
        break;
      case Tag("hhea"):
        mHhea = t;
        break;
      case Tag("hmtx"):
        mHmtx = t;
        break;
      case Tag("loca"):
        mLoca = t;
        break;
      case Tag("kern"):
        mKern = t;
        break;
      default:
        break;
    }
  }
  if (mCmap.present && mCmap.length >= 4) {
    const uint16_t records = U16(mCmap.offset + 2);
    for (uint32_t i = 0; i < records; ++i) {
      const size_t r = mCmap.offset + 4 + size_t(i) * 8;
      if (r + 8 > mCmap.offset + mCmap.length) break;
      // Platform 1 is Macintosh, whose maps can be looked up with single-byte codes. The first
      // such record decides: the search ends there even if its subtable lies outside the image.
      if (U16(r) == 1) {
        const size_t sub = mCmap.offset + size_t(U32(r + 4));
        if (In(sub, 6)) {
          mSubtable = sub;
          mHasSubtable = true;
        }
        break;
      }
    }
  }
  // The head table must reach 54 bytes because the index format at byte 50 is read from it. hhea
  // and hmtx are not demanded here; Advance checks for them itself.
  if (!(mCmap.present && mHasSubtable && mGlyf.present && mHead.present && mLoca.present &&
        mHead.length >= 54))
    mState = kErrShortFile;
}

// Needs a subtable, which both callers make sure of first. A character the map does not cover
// gives glyph 0 and no error.
int32_t TrueTypeFace::MapCharToGlyph(uint8_t ch, uint16_t* glyph) const {
  *glyph = 0;
  switch (U16(mSubtable)) {
    case 0:
      if (!In(mSubtable + 6, 256)) return kErrShortFile;
      *glyph = mData[mSubtable + 6 + ch];
      return 0;
    case 6: {
      // Format 6 covers one run of codes: with firstCode 32 and 95 entries, 'A' (65) reads entry
      // 33 and code 127 falls outside.
      const uint16_t firstCode = U16(mSubtable + 6), entryCount = U16(mSubtable + 8);
      if (ch >= firstCode && ch < uint32_t(firstCode) + entryCount) {
        const size_t entry = mSubtable + 10 + size_t(ch - firstCode) * 2;
        if (!In(entry, 2)) return kErrShortFile;
        *glyph = U16(entry);
      }
      return 0;
    }
    default:
      return kErrUnimplemented;
  }
}

// A glyph's data runs from its own loca entry to the next one. The short format stores half
// offsets, so entries 100 and 130 mean bytes 200 to 260. Equal entries succeed with length 0, a
// glyph without an outline.
bool TrueTypeFace::GlyphData(uint16_t glyph, size_t* offset, size_t* length) const {
  size_t from, to;
  if (int16_t(U16(mHead.offset + 50)) == 0) {
    const size_t e = mLoca.offset + size_t(glyph) * 2;
    if (e + 4 > mLoca.offset + mLoca.length) return false;
    from = size_t(U16(e)) * 2;
    to = size_t(U16(e + 2)) * 2;
  } else {
    const size_t e = mLoca.offset + size_t(glyph) * 4;
    if (e + 8 > mLoca.offset + mLoca.length) return false;
    from = U32(e);
    to = U32(e + 4);
  }
  // The start is compared with the table's length first, so that the last subtraction cannot wrap.
  if (to < from || from > mGlyf.length || to - from > mGlyf.length - from) return false;
  *offset = mGlyf.offset + from;
  *length = to - from;
  return true;
}

int32_t TrueTypeFace::Advance(uint8_t ch, float size, float* advance) {
  if (!mHasSubtable || !mHead.present || !mHhea.present || !mHmtx.present) return kErrShortFile;
  uint16_t glyph;
  if (const int32_t err = MapCharToGlyph(ch, &glyph)) return err;
  const uint16_t metrics = U16(mHhea.offset + 34);
  if (metrics == 0) return kErrShortFile;
  // Glyphs past the last full entry share its advance: with 3 metrics, glyph 10 uses entry 2.
  const uint32_t index = glyph < metrics ? glyph : uint32_t(metrics - 1);
  const size_t entry = mHmtx.offset + size_t(index) * 4;
  if (entry + 2 > mHmtx.offset + mHmtx.length) return kErrShortFile;
  // Font units become pixels through the em: a width of 1024 at size 24 with 2048 units per em
  // advances 12.
  const uint16_t unitsPerEm = U16(mHead.offset + 18);
  if (unitsPerEm == 0) return kErrShortFile;
  *advance = float(U16(entry)) * size / float(unitsPerEm);
  return 0;
}

// The sink is called only after the whole glyph has been decoded, so an error leaves it without
// any part of this glyph.
int32_t TrueTypeFace::DrawGlyph(uint8_t ch, float size, OutlineSink& sink) {
  if (mState) return mState;
  uint16_t glyph;
  if (const int32_t err = MapCharToGlyph(ch, &glyph)) return err;
  size_t offset, length;
  if (!GlyphData(glyph, &offset, &length)) return kErrShortFile;
  if (length == 0) return 0;
  // Every outline starts with ten bytes: the contour count and the bounding box. A negative count
  // marks a composite.
  if (length < 10) return kErrShortFile;
  const int16_t contours = int16_t(U16(offset));
  if (contours == 0) return 0;
  const uint16_t unitsPerEm = U16(mHead.offset + 18);
  if (unitsPerEm == 0) return kErrShortFile;
  const float scale = size / float(unitsPerEm);
  int count = 0;
  const int32_t err = contours > 0 ? DecodeSimple(offset, length, nullptr, scale, &count)
                                   : DecodeComposite(offset, length, scale, &count);
  if (err) return err;
  Emit(count, sink);
  return 0;
}

// Appends the points behind the *count already there and raises *count only on success, so
// components of a composite follow one another in mPoints.
int32_t TrueTypeFace::DecodeSimple(size_t offset, size_t length, const Matrix* m, float scale,
                                   int* count) {
  const size_t end = offset + length;
  const int contours = int16_t(U16(offset));
  if (contours <= 0) return 0;  // a component that is itself composite (or empty) draws nothing
  size_t p = offset + 10;
  if (p + size_t(contours) * 2 + 2 > end) return kErrShortFile;
  const size_t endPts = p;
  // The last contour's end point is the highest point index, hence the plus one.
  const int points = int(U16(endPts + size_t(contours - 1) * 2)) + 1;
  // Checks the total over all components, which protects both mPoints and the local flags array.
  if (*count + points > kMaxPoints) return kErrLimit;
  p += size_t(contours) * 2;
  // The hinting instructions are stepped over, not run.
  const uint16_t instructions = U16(p);
  p += 2 + instructions;
  if (p > end) return kErrShortFile;

  const int base = *count;
  uint8_t flags[kMaxPoints];
  for (int i = 0; i < points;) {
    if (p >= end) return kErrShortFile;
    const uint8_t f = mData[p++];
    flags[i++] = f;
    // Bit 8 means a repeat count follows: a count of 3 fills four entries in all. The loop also
    // stops at the point count, so an overlong repeat cannot leave the array.
    if (f & 8) {
      if (p >= end) return kErrShortFile;
      for (int r = mData[p++]; r > 0 && i < points; --r) flags[i++] = f;
    }
  }
  int32_t coord = 0;
  for (int i = 0; i < points; ++i) {  // x, then y
    const uint8_t f = flags[i];
    // Coordinates are stored as differences. With bit 2 set, one byte follows and bit 16 is its
    // sign, so 5 without bit 16 means -5. With bit 2 clear, bit 16 means no change and its absence
    // a signed 16-bit difference.
    if (f & 2) {
      if (p >= end) return kErrShortFile;
      coord += (f & 16) ? mData[p] : -int32_t(mData[p]);
      ++p;
    } else if (!(f & 16)) {
      if (p + 2 > end) return kErrShortFile;
      coord += int16_t(U16(p));
      p += 2;
    }
    mPoints[base + i].x = float(coord);
  }
  coord = 0;
  for (int i = 0; i < points; ++i) {
    const uint8_t f = flags[i];
    // The same scheme for y, with bits 4 and 32.
    if (f & 4) {
      if (p >= end) return kErrShortFile;
      coord += (f & 32) ? mData[p] : -int32_t(mData[p]);
      ++p;
    } else if (!(f & 32)) {
      if (p + 2 > end) return kErrShortFile;
      coord += int16_t(U16(p));
      p += 2;
    }
    mPoints[base + i].y = float(coord);
  }
  int contour = 0;
  for (int i = 0; i < points; ++i) {
    // From here on the flags mean something else: 1 is a point on the curve, 2 the last point of a
    // contour.
    uint8_t f = uint8_t(flags[i] & 1);
    // The end points are the contour ends; an unordered list ends its contours where it can.
    while (contour < contours && int(U16(endPts + size_t(contour) * 2)) < i) ++contour;
    if (contour < contours && int(U16(endPts + size_t(contour) * 2)) == i) {
      f |= 2;
      ++contour;
    }
    // The final point closes its contour whatever the list says, so a following component's points
    // cannot join it.
    if (i == points - 1) f |= 2;
    Point& pt = mPoints[base + i];
    pt.flags = f;
    if (m) {
      const float x = pt.x, y = pt.y;
      // The offset is scaled by the larger factor of its matrix pair, doubled when the two are
      // nearly equal. A plain scale of 0.5 turns an offset of 100 into 50; a 45 degree turn, with
      // both near 0.707, gives about 1.414.
      float mm = std::fabs(m->a) > std::fabs(m->b) ? std::fabs(m->a) : std::fabs(m->b);
      float nn = std::fabs(m->c) > std::fabs(m->d) ? std::fabs(m->c) : std::fabs(m->d);
      if (std::fabs(std::fabs(m->a) - std::fabs(m->b)) <= 33.0f / 65536.0f) mm *= 2;
      if (std::fabs(std::fabs(m->c) - std::fabs(m->d)) <= 33.0f / 65536.0f) nn *= 2;
      pt.x = m->a * x + m->c * y + mm * m->dx;
      pt.y = m->b * x + m->d * y + nn * m->dy;
    }
    // Comes last, because the component offsets are in font units.
    pt.x *= scale;
    pt.y *= scale;
  }
  *count += points;
  return 0;
}

// Takes component records one after another until bit 32, more to come, is clear.
int32_t TrueTypeFace::DecodeComposite(size_t offset, size_t length, float scale, int* count) {
  const size_t end = offset + length;
  size_t p = offset + 10;
  for (;;) {
    if (p + 4 > end) return kErrShortFile;
    const uint16_t flags = U16(p), glyph = U16(p + 2);
    p += 4;
    int32_t arg1, arg2;
    if (flags & 1) {
      if (p + 4 > end) return kErrShortFile;
      // Bit 2 decides what the arguments are: signed x and y offsets if set, unsigned point
      // numbers if not.
      arg1 = (flags & 2) ? int16_t(U16(p)) : U16(p);
      arg2 = (flags & 2) ? int16_t(U16(p + 2)) : U16(p + 2);
      p += 4;
    } else {
      if (p + 2 > end) return kErrShortFile;
      arg1 = (flags & 2) ? int8_t(mData[p]) : mData[p];
      arg2 = (flags & 2) ? int8_t(mData[p + 1]) : mData[p + 1];
      p += 2;
    }
    Matrix m{1, 0, 0, 1, 0, 0};
    if (flags & 8) {
      if (p + 2 > end) return kErrShortFile;
      m.a = m.d = F2Dot14(U16(p));
      p += 2;
    } else if (flags & 64) {
      if (p + 4 > end) return kErrShortFile;
      m.a = F2Dot14(U16(p));
      m.d = F2Dot14(U16(p + 2));
      p += 4;
    } else if (flags & 128) {
      if (p + 8 > end) return kErrShortFile;
      m.a = F2Dot14(U16(p));
      m.b = F2Dot14(U16(p + 2));
      m.c = F2Dot14(U16(p + 4));
      m.d = F2Dot14(U16(p + 6));
      p += 8;
    }
    if (flags & 2) {
      m.dx = float(arg1);
      m.dy = float(arg2);
    }
    size_t co, cl;
    if (!GlyphData(glyph, &co, &cl)) return kErrShortFile;
    const int before = *count;
    // A component too short for a glyph header adds no points, but the records after it are still
    // read.
    if (cl >= 10) {
      if (const int32_t err = DecodeSimple(co, cl, &m, scale, count)) return err;
    }
    if (!(flags & 2) && *count > before) {
      // Matched points: the parent's point arg1 and the component's point arg2, after scaling.
      const int parent = arg1, child = before + arg2;
      // Point numbers out of range leave the component where it is. Both points are already scaled
      // to the output size, so their difference can be added as it stands.
      if (parent < before && child < *count) {
        const float dx = mPoints[parent].x - mPoints[child].x,
                    dy = mPoints[parent].y - mPoints[child].y;
        for (int i = before; i < *count; ++i) {
          mPoints[i].x += dx;
          mPoints[i].y += dy;
        }
      }
    }
    if (!(flags & 32)) return 0;
  }
}

// Walks each contour with at most one control point pending. Two control points in a row imply a
// curve point halfway between them.
void TrueTypeFace::Emit(int count, OutlineSink& sink) const {
  int start = 0;
  while (start < count) {
    int last = start;
    while (last < count - 1 && !(mPoints[last].flags & 2)) ++last;
    // A contour of a single point is dropped.
    if (last > start) {
      const Point& first = mPoints[start];
      const Point& end = mPoints[last];
      float sx, sy, cx = 0, cy = 0;
      bool pending;
      if (first.flags & 1) {
        sx = first.x, sy = first.y;
        pending = false;
      } else {
        // A contour that starts with a control point begins at its last point if that is on the
        // curve, otherwise midway between the two; the first point then waits as the pending
        // control.
        if (end.flags & 1) {
          sx = end.x, sy = end.y;
        } else {
          sx = (first.x + end.x) * 0.5f, sy = (first.y + end.y) * 0.5f;
        }
        cx = first.x, cy = first.y;
        pending = true;
      }
      float minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
      // Control points count too, so the box may be larger than the curve but never cuts into it.
      // FinishGlyph finds holes by these boxes.
      for (int i = start; i <= last; ++i) {
        if (mPoints[i].x < minX) minX = mPoints[i].x;
        if (mPoints[i].x > maxX) maxX = mPoints[i].x;
        if (mPoints[i].y < minY) minY = mPoints[i].y;
        if (mPoints[i].y > maxY) maxY = mPoints[i].y;
      }
      sink.BeginContour(sx, sy, minX, minY, maxX, maxY);
      float px = sx, py = sy;
      for (int i = start + 1; i <= last; ++i) {
        const Point& q = mPoints[i];
        if (pending) {
          if (q.flags & 1) {
            sink.QuadTo(px, py, cx, cy, q.x, q.y);
            px = q.x, py = q.y;
            pending = false;
          } else {
            // Controls at 10 and 20 join at 15, where one curve ends and the next begins.
            const float mx = (cx + q.x) * 0.5f, my = (cy + q.y) * 0.5f;
            sink.QuadTo(px, py, cx, cy, mx, my);
            px = mx, py = my;
            cx = q.x, cy = q.y;
          }
        } else if (q.flags & 1) {
          sink.LineTo(q.x, q.y);
          px = q.x, py = q.y;
        } else {
          cx = q.x, cy = q.y;
          pending = true;
        }
      }
      // Closes the contour at its start. If the first point was a control and the last lies on the
      // curve, the loop has already arrived there and nothing is left to draw.
      if (first.flags & 1) {
        if (pending) {
          sink.QuadTo(px, py, cx, cy, sx, sy);
        } else {
          sink.LineTo(sx, sy);
        }
      } else if (pending) {
        sink.QuadTo(px, py, cx, cy, sx, sy);
      }
    }
    start = last + 1;
  }
}

}  // namespace text
