// Regions as y-bands of x-spans. Every operation loads the handles into qd::Region, works there and
// stores a normalised result, so equal regions always have equal bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QDInternal.h"

namespace qd {

namespace {

// Regions past this size are refused (rgnOverflowErr / rgnTooBigErr): far beyond any mask the
// program makes, small enough to keep a handle size in 32 bits.
constexpr size_t kMaxRegionBytes = 64u << 20;

// Saturates instead of wrapping, so 40000 becomes 32767 and an edge far outside the 16-bit range
// stays on its own side.
int16_t Clamp16(int32_t v) {
  return int16_t(std::min<int32_t>(32767, std::max<int32_t>(-32768, v)));
}

// One-dimensional boolean of two sorted span lists.
std::vector<int32_t> Combine1D(const std::vector<int32_t>& a, const std::vector<int32_t>& b,
                               RgnOp op) {
  // Walks both lists as toggles: each edge flips whether the sweep is inside that list's spans,
  // and an edge goes out only when the result of op changes. With a = {0,10} and b = {5,15}, union
  // gives {0,15}, sect {5,10}, diff {0,5} and xor {0,5,10,15}.
  std::vector<int32_t> out;
  size_t i = 0, j = 0;
  bool inA = false, inB = false, inOut = false;
  while (i < a.size() || j < b.size()) {
    int32_t x;
    // Takes the smaller head of the two lists. On a tie the branch does not matter, since both
    // heads hold the same x.
    if (j >= b.size() || (i < a.size() && a[i] < b[j])) {
      x = a[i];
    } else {
      x = b[j];
    }
    // Both lists are tested against x before op is evaluated, so a shared edge flips both at once.
    // That is why {0,5} united with {5,9} yields {0,9}, with no edge at 5.
    if (i < a.size() && a[i] == x) {
      inA = !inA;
      ++i;
    }
    if (j < b.size() && b[j] == x) {
      inB = !inB;
      ++j;
    }
    bool now = false;
    switch (op) {
      case RgnOp::kSect:
        now = inA && inB;
        break;
      case RgnOp::kUnion:
        now = inA || inB;
        break;
      case RgnOp::kDiff:
        now = inA && !inB;
        break;
      case RgnOp::kXor:
        now = inA != inB;
        break;
    }
    if (now != inOut) {
      // A span that closes where another opens merges with it.
      if (!out.empty() && out.back() == x) {
        out.pop_back();
      } else {
        out.push_back(x);
      }
      inOut = now;
    }
  }
  return out;
}

// Turns loose start/end pairs, in any order and possibly overlapping, into a strictly ascending
// edge list. Pairs with start >= end are dropped. {5,9, 0,5, 7,12} sorts to 0-5, 5-9, 7-12 and
// comes out as {0,12}.
std::vector<int32_t> MergePairs(std::vector<int32_t>& pairs) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
    if (pairs[k] < pairs[k + 1]) v.emplace_back(pairs[k], pairs[k + 1]);
  }
  std::sort(v.begin(), v.end());
  std::vector<int32_t> out;
  for (auto& s : v) {
    if (!out.empty() && s.first <= out.back()) {
      // The maximum is needed because a pair lying wholly inside the previous one must not shorten
      // it.
      out.back() = std::max(out.back(), s.second);
    } else {
      out.push_back(s.first);
      out.push_back(s.second);
    }
  }
  return out;
}

// Works on a copy, so DilateDown can combine a region with its own shifted self.
Region Shift(const Region& r, int32_t dv) {
  Region out = r;
  out.Offset(0, dv);
  return out;
}

// Union of r shifted by 0 .. length-1 rows down (doubling, so log(length) combines).
Region DilateDown(const Region& r, int32_t length) {
  Region cur = r;
  int32_t have = 1;
  while (have < length) {
    // cur already covers shifts 0 to have-1, so a step of at most have leaves no gap. For length 5
    // the steps are 1, 2 and 1, taking have from 1 to 2, 4 and 5.
    int32_t step = std::min(have, length - have);
    cur = Combine(cur, Shift(cur, step), RgnOp::kUnion);
    have += step;
  }
  return cur;
}

}  // namespace

// Relies on the bands being in order from top to bottom and none having an empty span list, which
// AppendBand sees to. An empty region reports all zeros.
void Region::Bounds(int32_t* l, int32_t* t, int32_t* r, int32_t* b) const {
  if (bands.empty()) {
    *l = *t = *r = *b = 0;
    return;
  }
  int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
  for (const Band& band : bands) {
    lo = std::min(lo, band.xs.front());
    hi = std::max(hi, band.xs.back());
  }
  *l = lo;
  *r = hi;
  *t = bands.front().top;
  *b = bands.back().bottom;
}

// Edges are half open: r and b lie just outside. A rectangle of zero or negative width or height
// gives the empty region.
Region Region::FromRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  Region out;
  if (l < r && t < b) out.bands.push_back(Band{t, b, {l, r}});
  return out;
}

// Keeps the form normalised: bands without spans or rows are dropped, and a band that continues
// the previous one with equal spans extends it. Rows 3-4 and 4-5, both {0,8}, become one band 3-5.
// Callers must append from top to bottom, as the order is not checked here.
void Region::AppendBand(int32_t top, int32_t bottom, std::vector<int32_t> xs) {
  if (xs.empty() || top >= bottom) return;
  if (!bands.empty() && bands.back().bottom == top && bands.back().xs == xs) {
    bands.back().bottom = bottom;
    return;
  }
  bands.push_back(Band{top, bottom, std::move(xs)});
}

// Moves all edges by the same amount, so order and gaps are kept and no new normalising is needed.
// Nothing is clamped here; Store does that.
void Region::Offset(int32_t dh, int32_t dv) {
  for (Band& band : bands) {
    band.top += dv;
    band.bottom += dv;
    for (int32_t& x : band.xs) x += dh;
  }
}

// Cuts the plane at each top and bottom of both regions. Between two neighbouring cuts neither
// input changes, so one Combine1D settles the whole strip. Rows 0-10 and 5-15 give the strips 0-5,
// 5-10 and 10-15.
Region Combine(const Region& a, const Region& b, RgnOp op) {
  std::vector<int32_t> ys;
  ys.reserve((a.bands.size() + b.bands.size()) * 2);
  for (const Band& band : a.bands) {
    ys.push_back(band.top);
    ys.push_back(band.bottom);
  }
  for (const Band& band : b.bands) {
    ys.push_back(band.top);
    ys.push_back(band.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Stands in for a region that has no band in the strip, so the choices below can bind a
  // reference without copying spans.
  static const std::vector<int32_t> kNone;
  Region out;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int32_t y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.bands.size() && a.bands[ia].bottom <= y0) ++ia;
    while (ib < b.bands.size() && b.bands[ib].bottom <= y0) ++ib;
    const std::vector<int32_t>& sa =
        (ia < a.bands.size() && a.bands[ia].top <= y0) ? a.bands[ia].xs : kNone;
    const std::vector<int32_t>& sb =
        (ib < b.bands.size() && b.bands[ib].top <= y0) ? b.bands[ib].xs : kNone;
    // With neither input present, all four operations give nothing, so the gap is skipped.
    if (sa.empty() && sb.empty()) continue;
    out.AppendBand(y0, y1, Combine1D(sa, sb, op));
  }
  return out;
}

// Works in two passes, first sideways within each band and then up and down over the whole region.
// Positive amounts shrink and negative ones grow; each axis has its own sign.
Region Inset(const Region& r, int32_t dh, int32_t dv) {
  Region h;
  for (const Band& band : r.bands) {
    std::vector<int32_t> xs;
    if (dh >= 0) {
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        // A span no wider than 2 * dh disappears. With dh = 2, a span 0-4 is dropped and 0-5
        // becomes 2-3.
        if (band.xs[k] + dh < band.xs[k + 1] - dh) {
          xs.push_back(band.xs[k] + dh);
          xs.push_back(band.xs[k + 1] - dh);
        }
      }
    } else {
      // Grown spans can run into each other, so they must be merged before they form a valid list:
      // with dh = -2, {0,3,5,8} grows to -2..5 and 3..10 and ends as {-2,10}.
      std::vector<int32_t> grown;
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        grown.push_back(band.xs[k] + dh);
        grown.push_back(band.xs[k + 1] - dh);
      }
      xs = MergePairs(grown);
    }
    h.AppendBand(band.top, band.bottom, std::move(xs));
  }
  if (dv == 0 || h.Empty()) return h;
  if (dv < 0) {
    // DilateDown only spreads downwards, so the result is moved back up by half the spread. With
    // dv = -2 each row first covers itself and 4 rows below, then lands on 2 above to 2 below.
    return Shift(DilateDown(h, -2 * dv + 1), dv);
  }
  // Erosion is the complement of the dilated complement; the complement only matters within dv of
  // the region's bounds.
  int32_t l, t, rr, b;
  h.Bounds(&l, &t, &rr, &b);
  // For rows 0-10 and dv = 3, outside holds rows -3 to 0 and 10 to 13 over the full width. Spread
  // by 3 both ways they reach row 3 from above and row 7 from below, which leaves rows 3-7 of h.
  Region outside = Combine(Region::FromRect(l - 1, t - dv, rr + 1, b + dv), h, RgnOp::kDiff);
  Region grown = Shift(DilateDown(outside, 2 * dv + 1), -dv);
  return Combine(h, grown, RgnOp::kDiff);
}

// Row i of rs stands for y = top + i. The pairs in a row may be unsorted or overlap, because
// MergePairs orders them, and AppendBand then joins equal neighbouring rows.
Region FromRowSpans(RowSpans& rs) {
  Region out;
  for (size_t i = 0; i < rs.rows.size(); ++i) {
    int32_t y = rs.top + int32_t(i);
    out.AppendBand(y, y + 1, MergePairs(rs.rows[i]));
  }
  return out;
}

// Reads a handle into a Region. A null, too short or malformed handle gives the empty region as a
// whole, never a partly read one.
Region Load(RgnHandle rgn) {
  Region out;
  if (rgn == nullptr || *rgn == nullptr) return out;
  Size size = GetHandleSize(Handle(rgn));
  if (size < Size(sizeof(MacRegion))) return out;
  const MacRegion& head = **rgn;
  const Rect& bb = head.rgnBBox;
  // The short form has no band data: the bounding box is the region. A zeroed box becomes the
  // empty region through FromRect.
  if (size == Size(sizeof(MacRegion)) || head.rgnSize == kRectRgnSize) {
    return Region::FromRect(bb.left, bb.top, bb.right, bb.bottom);
  }
  // After the header come 16-bit words: for each band its top, its bottom, the number of edges and
  // the edges themselves, then 0x7FFF as the end mark.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*rgn) + sizeof(MacRegion);
  size_t avail = size_t(size) - sizeof(MacRegion);
  // Takes a word index and refuses to read past the handle's real size. memcpy avoids any demand
  // on alignment.
  auto read = [&](size_t index, int16_t* v) {
    if ((index + 1) * 2 > avail) return false;
    std::memcpy(v, p + index * 2, 2);
    return true;
  };
  size_t at = 0;
  for (;;) {
    int16_t top, bottom, count;
    if (!read(at, &top)) return Region();
    // The mark cannot be confused with a band: Store clamps to 32767, so a band starting there
    // would have no rows and is dropped.
    if (top == 0x7FFF) break;
    // Edges come in pairs, so an odd count is rejected, as is a band without rows.
    if (!read(at + 1, &bottom) || !read(at + 2, &count) || count < 0 || (count & 1) ||
        bottom <= top) {
      return Region();
    }
    std::vector<int32_t> xs(static_cast<size_t>(count));
    for (int16_t k = 0; k < count; ++k) {
      int16_t x;
      if (!read(at + 3 + size_t(k), &x)) return Region();
      // The edges must rise strictly, because Combine1D and the span loops depend on that order.
      if (k > 0 && x <= xs[size_t(k) - 1]) return Region();
      xs[size_t(k)] = x;
    }
    if (!out.bands.empty() && top < out.bands.back().bottom) return Region();
    out.AppendBand(top, bottom, std::move(xs));
    // Three header words plus the edges: a band with two spans has 4 edges and takes 7 words.
    at += 3 + size_t(count);
  }
  return out;
}

// Writes the region back as 16-bit data, replacing what the handle held. When the data is too
// large or memory runs out, an error is recorded and the handle is left holding the empty region.
void Store(const Region& in, RgnHandle rgn) {
  if (rgn == nullptr) return;
  // Clamp to 16-bit coordinates; clamping can empty or join bands, so normalise again.
  Region r;
  for (const Band& band : in.bands) {
    std::vector<int32_t> xs;
    for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
      int32_t a = Clamp16(band.xs[k]), b = Clamp16(band.xs[k + 1]);
      if (a < b) {
        // Touching spans are joined here, which keeps the edges strictly rising as Load demands.
        if (!xs.empty() && xs.back() == a) {
          xs.back() = b;
        } else {
          xs.push_back(a);
          xs.push_back(b);
        }
      }
    }
    int32_t top = Clamp16(band.top), bottom = Clamp16(band.bottom);
    // A band may not begin above the end of the one before it, since Load rejects overlapping
    // bands.
    if (!r.bands.empty() && top < r.bands.back().bottom) top = r.bands.back().bottom;
    r.AppendBand(top, bottom, std::move(xs));
  }
  int32_t l, t, rr, b;
  r.Bounds(&l, &t, &rr, &b);
  size_t bytes = sizeof(MacRegion);
  // Empty regions and plain rectangles keep the header only. Otherwise two bands of one span each
  // need 2 + 2 * 10 = 22 bytes after it.
  if (!r.Empty() && !r.IsRect()) {
    bytes += 2;  // terminator
    for (const Band& band : r.bands) bytes += 2 * (3 + band.xs.size());
  }
  if (bytes > kMaxRegionBytes) {
    SetError(rgnOverflowErr);
    r = Region();
    bytes = sizeof(MacRegion);
    l = t = rr = b = 0;
  }
  // Resizing can move the block, so pointers into it are taken only after this call.
  SetHandleSize(Handle(rgn), Size(bytes));
  if (MemError() != noErr) {
    SetError(memFullErr);
    SetHandleSize(Handle(rgn), Size(sizeof(MacRegion)));
    r = Region();
    bytes = sizeof(MacRegion);
    l = t = rr = b = 0;
  }
  MacRegion& head = **rgn;
  // The field has 16 bits and sticks at 0xFFFF for larger regions. Load therefore measures the
  // data by the handle size and uses this field only to recognise the rectangle form.
  head.rgnSize = UInt16(std::min<size_t>(bytes, 0xFFFF));
  head.rgnBBox = Rect{int16_t(t), int16_t(l), int16_t(b), int16_t(rr)};
  if (bytes == sizeof(MacRegion)) return;
  uint8_t* p = reinterpret_cast<uint8_t*>(*rgn) + sizeof(MacRegion);
  auto put = [&](int32_t v) {
    int16_t s = int16_t(v);
    std::memcpy(p, &s, 2);
    p += 2;
  };
  for (const Band& band : r.bands) {
    put(band.top);
    put(band.bottom);
    put(int32_t(band.xs.size()));
    for (int32_t x : band.xs) put(x);
  }
  put(0x7FFF);
}

// Samples each row at its pixel centre and keeps the pixels whose centres fall within the ellipse.
// In a 4 by 4 box, row 0 has a half width of about 1.32 around 2 and gives 1-3, while row 1 gives
// 0-4.
Region OvalRegion(int32_t l, int32_t t, int32_t r, int32_t b) {
  Region out;
  if (l >= r || t >= b) return out;
  double cx = (double(l) + r) / 2, cy = (double(t) + b) / 2, rx = (double(r) - l) / 2,
         ry = (double(b) - t) / 2;
  for (int32_t y = t; y < b; ++y) {
    double dy = (y + 0.5 - cy) / ry;
    double q = 1.0 - dy * dy;
    if (q <= 0) continue;
    double hw = rx * std::sqrt(q);
    int32_t x0 = int32_t(std::ceil(cx - hw - 0.5));
    int32_t x1 = int32_t(std::floor(cx + hw - 0.5)) + 1;
    // Limits the span to the rectangle should rounding carry it past a side.
    x0 = std::max(x0, l);
    x1 = std::min(x1, r);
    if (x0 < x1) out.AppendBand(y, y + 1, {x0, x1});
  }
  return out;
}

// Takes the rows of one ow by oh oval for the top and bottom of the rectangle and fills the rows
// between at full width. The oval is first limited to the rectangle's size; if either diameter is
// below 2 the corners are square.
Region RoundRectRegion(int32_t l, int32_t t, int32_t r, int32_t b, int32_t ow, int32_t oh) {
  if (l >= r || t >= b) return Region();
  ow = std::min(std::max(ow, 0), r - l);
  oh = std::min(std::max(oh, 0), b - t);
  if (ow < 2 || oh < 2) return Region::FromRect(l, t, r, b);
  Region corner = OvalRegion(0, 0, ow, oh);
  // Span of the corner oval in each of its rows.
  std::vector<std::pair<int32_t, int32_t>> rows(size_t(oh), {0, 0});
  // An oval has one span per row, so the first and last edge describe the whole row.
  for (const Band& band : corner.bands) {
    for (int32_t y = band.top; y < band.bottom; ++y)
      rows[size_t(y)] = {band.xs.front(), band.xs.back()};
  }
  Region out;
  int32_t half = oh / 2;
  for (int32_t y = t; y < b; ++y) {
    int32_t oy = -1;
    if (y - t < half) {
      oy = y - t;
    } else if (b - 1 - y < half) {
      // Counts from the bottom, so the rectangle's last row uses the oval's last row. With oh = 8
      // and rows 0-20, row 16 uses oval row 4 and row 19 uses row 7.
      oy = oh - (b - y);
    }
    if (oy < 0) {
      out.AppendBand(y, y + 1, {l, r});
    } else {
      // The right side is inset by what the oval row lacks on its right. With ow = 4, an oval row
      // 1-3 and a rectangle 0-10, the row becomes 1-9.
      int32_t x0 = l + rows[size_t(oy)].first, x1 = r - (ow - rows[size_t(oy)].second);
      if (x0 < x1) out.AppendBand(y, y + 1, {x0, x1});
    }
  }
  return out;
}

Region ArcRegion(int32_t l, int32_t t, int32_t r, int32_t b, int32_t start, int32_t arc,
                 const Rect& within) {
  // Cutting the oval to within comes first because the wedge test below runs once per remaining
  // pixel.
  Region oval =
      Combine(OvalRegion(l, t, r, b),
              Region::FromRect(within.left, within.top, within.right, within.bottom), RgnOp::kSect);
  if (arc == 0 || oval.Empty()) return Region();
  if (arc >= 360 || arc <= -360 || oval.Empty()) return oval;
  // A negative arc runs the other way, so it is rewritten from its other end: start 90 with arc
  // -30 becomes start 60 with arc 30.
  if (arc < 0) {
    start += arc;
    arc = -arc;
  }
  // The second modulo brings negative starts into 0-359, so -30 becomes 330.
  start = ((start % 360) + 360) % 360;
  // Angles are taken in the rectangle's own proportions (45 degrees points at a corner), so the
  // test uses coordinates normalised by the half sizes.
  double cx = (double(l) + r) / 2, cy = (double(t) + b) / 2, rx = (double(r) - l) / 2,
         ry = (double(b) - t) / 2;
  const double kPi = 3.14159265358979323846;
  RowSpans rs;
  rs.top = t;
  rs.rows.resize(size_t(b - t));
  for (const Band& band : oval.bands) {
    for (int32_t y = band.top; y < band.bottom; ++y) {
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        for (int32_t x = band.xs[k]; x < band.xs[k + 1]; ++x) {
          double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
          // With y growing downwards, this argument order puts 0 degrees straight up and counts
          // clockwise, with 90 at the right.
          double deg = std::atan2(dx, -dy) * 180.0 / kPi;
          if (deg < 0) deg += 360;
          double rel = deg - start;
          if (rel < 0) rel += 360;
          // The end angle is excluded, so an arc 0-90 and the arc that continues at 90 share no
          // pixel. Pixels go in one by one, and FromRowSpans joins them, also where a wide wedge
          // leaves two runs in a row.
          if (rel < arc) {
            rs.rows[size_t(y - t)].push_back(x);
            rs.rows[size_t(y - t)].push_back(x + 1);
          }
        }
      }
    }
  }
  return FromRowSpans(rs);
}

// Fills between pairs of edge crossings taken at each row's centre. The edges may come in any
// order and direction.
Region EvenOddRegion(const std::vector<Edge>& edges, int32_t minRow, int32_t maxRow) {
  if (edges.empty()) return Region();
  double minY = edges[0].y0, maxY = edges[0].y0;
  for (const Edge& e : edges) {
    minY = std::min({minY, e.y0, e.y1});
    maxY = std::max({maxY, e.y0, e.y1});
  }
  // The row limits are applied before the rows are allocated, so edges reaching far outside cost
  // nothing for the rows that are cut off.
  int32_t top = std::max(int32_t(std::floor(minY)), minRow),
          bottom = std::min(int32_t(std::ceil(maxY)), maxRow);
  if (top >= bottom) return Region();
  RowSpans rs;
  rs.top = top;
  rs.rows.resize(size_t(std::max(0, bottom - top)));
  std::vector<double> xs;
  for (int32_t y = top; y < bottom; ++y) {
    double yc = y + 0.5;
    xs.clear();
    for (const Edge& e : edges) {
      // Each edge holds its upper end and not its lower one, so a corner exactly on a row centre
      // counts once for an edge passing through. Horizontal edges match neither test, which also
      // keeps the division below away from zero.
      if ((e.y0 <= yc && yc < e.y1) || (e.y1 <= yc && yc < e.y0)) {
        xs.push_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0));
      }
    }
    std::sort(xs.begin(), xs.end());
    std::vector<int32_t>& row = rs.rows[size_t(y - top)];
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Picks the first pixel whose centre is at or right of the crossing. Crossings 2.6 and 5.2
      // give 3 and 5, the pixels with centres 3.5 and 4.5. Shapes sharing an edge neither overlap
      // nor leave a gap.
      int32_t a = int32_t(std::ceil(xs[k] - 0.5)), b = int32_t(std::ceil(xs[k + 1] - 0.5));
      if (a < b) {
        row.push_back(a);
        row.push_back(b);
      }
    }
  }
  return FromRowSpans(rs);
}

}  // namespace qd

using qd::Region;
using qd::RgnOp;

// The zeroed box together with the rectangle size makes the new handle a valid empty region at
// once.
RgnHandle NewRgn() {
  Handle h = NewHandleClear(Size(sizeof(MacRegion)));
  if (h == nullptr) {
    qd::SetError(memFullErr);
    return nullptr;
  }
  RgnHandle rgn = RgnHandle(h);
  (**rgn).rgnSize = kRectRgnSize;
  return rgn;
}

void DisposeRgn(RgnHandle rgn) {
  if (rgn != nullptr) DisposeHandle(Handle(rgn));
}

// Goes through Load and Store instead of copying bytes, so dst gets the normalised form, and an
// unreadable src arrives as empty.
void CopyRgn(RgnHandle src, RgnHandle dst) {
  if (src == nullptr || dst == nullptr || src == dst) return;
  qd::Store(qd::Load(src), dst);
}

void SetEmptyRgn(RgnHandle rgn) { qd::Store(Region(), rgn); }

void MacSetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  qd::Store(Region::FromRect(left, top, right, bottom), rgn);
}

void RectRgn(RgnHandle rgn, const Rect* r) {
  if (r == nullptr) return;
  MacSetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

// The sums are made in 32 bits and clamped by Store, so parts moved past the 16-bit range are cut
// off and do not wrap round.
void MacOffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  Region r = qd::Load(rgn);
  r.Offset(dh, dv);
  qd::Store(r, rgn);
}

void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  qd::Store(qd::Inset(qd::Load(rgn), dh, dv), rgn);
}

// Both inputs are loaded in full before dst is written, so dst may be the same handle as a or b.
// TETextBox uses it that way.
static void Op(RgnHandle a, RgnHandle b, RgnHandle dst, RgnOp op) {
  if (a == nullptr || b == nullptr || dst == nullptr) return;
  qd::Store(qd::Combine(qd::Load(a), qd::Load(b), op), dst);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Op(a, b, dst, RgnOp::kSect); }
void MacUnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Op(a, b, dst, RgnOp::kUnion); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Op(a, b, dst, RgnOp::kDiff); }
void MacXorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Op(a, b, dst, RgnOp::kXor); }

bool EmptyRgn(RgnHandle rgn) { return qd::Load(rgn).Empty(); }

// Band by band comparison is enough because Load yields one form for each area. Two unreadable
// handles both load as empty and so compare equal.
bool MacEqualRgn(RgnHandle a, RgnHandle b) {
  Region ra = qd::Load(a), rb = qd::Load(b);
  if (ra.bands.size() != rb.bands.size()) return false;
  for (size_t k = 0; k < ra.bands.size(); ++k) {
    const qd::Band &x = ra.bands[k], &y = rb.bands[k];
    if (x.top != y.top || x.bottom != y.bottom || x.xs != y.xs) return false;
  }
  return true;
}

// A point on the right or bottom edge is outside, in line with the half-open spans.
bool PtInRgn(Point pt, RgnHandle rgn) {
  Region r = qd::Load(rgn);
  for (const qd::Band& band : r.bands) {
    if (pt.v < band.top || pt.v >= band.bottom) continue;
    for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
      if (pt.h >= band.xs[k] && pt.h < band.xs[k + 1]) return true;
    }
  }
  return false;
}

// Tests for real overlap with the region's area, so a rectangle that lies in a hole gives false
// although it is inside the bounding box.
bool RectInRgn(const Rect* rect, RgnHandle rgn) {
  if (rect == nullptr) return false;
  Region r = Region::FromRect(rect->left, rect->top, rect->right, rect->bottom);
  return !qd::Combine(r, qd::Load(rgn), RgnOp::kSect).Empty();
}

bool IsRegionRectangular(RgnHandle rgn) {
  Region r = qd::Load(rgn);
  return r.Empty() || r.IsRect();
}

// Reads the box from the header without loading the bands. An unusable handle gives the zero
// rectangle.
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
  if (bounds == nullptr) return nullptr;
  *bounds = Rect{0, 0, 0, 0};
  if (rgn != nullptr && *rgn != nullptr && GetHandleSize(Handle(rgn)) >= Size(sizeof(MacRegion))) {
    *bounds = (**rgn).rgnBBox;
  }
  return bounds;
}

// Scales the region from one rectangle to the other in place. If either rectangle is empty or
// inverted, the region is left as it was.
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect) {
  if (rgn == nullptr || srcRect == nullptr || dstRect == nullptr) return;
  int64_t sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
  int64_t dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  Region src = qd::Load(rgn);
  if (src.Empty()) return;
  // A destination pixel belongs to the region when the source pixel under its centre does
  // (qd::MapCoord, as CopyBits samples); firstDst is the first destination coordinate that maps at
  // or after source coordinate s.
  auto firstDst = [](int64_t s, int64_t s0, int64_t sn, int64_t d0, int64_t dn) {
    // Destination pixel i samples the source at (i + 0.5) * sn / dn, and solving for the first i
    // at or past s gives this quotient. Scaling 4 to 8, source offset 1 gives ceil((16 - 4) / 8) =
    // 2. The factor 2 keeps the half pixel in whole numbers.
    return d0 + qd::CeilDiv(2 * (s - s0) * dn - sn, 2 * sn);
  };
  // Each source band maps to a run of destination rows with the same spans.
  Region out;
  for (const qd::Band& band : src.bands) {
    int64_t y0 = firstDst(band.top, srcRect->top, sh, dstRect->top, dh);
    int64_t y1 = firstDst(band.bottom, srcRect->top, sh, dstRect->top, dh);
    // When shrinking, a band that no destination row samples vanishes.
    if (y0 >= y1) continue;
    std::vector<int32_t> xs;
    for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
      int64_t x0 = firstDst(band.xs[k], srcRect->left, sw, dstRect->left, dw);
      int64_t x1 = firstDst(band.xs[k + 1], srcRect->left, sw, dstRect->left, dw);
      if (x0 >= x1) continue;
      // The gap between two spans can shrink to nothing, so spans that now touch are joined to
      // keep the edges rising.
      if (!xs.empty() && xs.back() >= x0) {
        xs.back() = int32_t(std::max<int64_t>(xs.back(), x1));
      } else {
        xs.push_back(int32_t(x0));
        xs.push_back(int32_t(x1));
      }
    }
    out.AppendBand(int32_t(y0), int32_t(y1), std::move(xs));
  }
  qd::Store(out, rgn);
}

// Collects the set pixels of each row as runs. A set bit counts in a plain 1-bit map; in other
// formats, any colour but white.
OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap) {
  if (region == nullptr || bMap == nullptr) return paramErr;
  qd::Raster raster;
  if (!qd::ResolveRaster(bMap, &raster)) {
    SetEmptyRgn(region);
    return paramErr;
  }
  const Rect& bd = raster.bounds;
  int32_t w = bd.right - bd.left;
  qd::RowSpans rs;
  rs.top = bd.top;
  rs.rows.resize(size_t(std::max(0, bd.bottom - bd.top)));
  std::vector<uint32_t> px(static_cast<size_t>(std::max(0, w)));
  qd::Palette pal;
  // Plain 1-bit maps are read straight from the bits, without asking the colour table. Grey ones
  // go through the palette.
  bool onebit = raster.format->bits == 1 && !raster.format->grey;
  if (raster.format->indexed) pal.Set(raster.ctab, raster.format->bits);
  if (raster.format->grey) pal.SetGrey(raster.format->bits);
  size_t bytes = sizeof(MacRegion);
  for (int32_t y = bd.top; y < bd.bottom && w > 0; ++y) {
    const uint8_t* row = raster.Row(y);
    std::vector<int32_t>& out = rs.rows[size_t(y - bd.top)];
    bool in = false;
    for (int32_t x = 0; x < w; ++x) {
      bool set;
      if (onebit) {
        // The highest bit is the leftmost pixel: x = 10 reads byte 1, shifted right by 5.
        set = (row[x >> 3] >> (7 - (x & 7))) & 1;
      } else {
        // The whole row is converted once, at its first pixel, and the later columns read from px.
        if (x == 0) raster.format->loadRow(row, 0, w, px.data(), &pal);
        set = (px[size_t(x)] & 0xFFFFFF) != 0xFFFFFF;
      }
      if (set != in) {
        out.push_back(bd.left + x);
        in = set;
      }
    }
    // Closes a run that reaches the right edge, so each row ends with an even number of edges.
    if (in) out.push_back(bd.left + w);
    // Counts each row as a band of its own, before equal rows are joined, so that the work stops
    // early on a very busy map.
    bytes += 2 * (3 + out.size());
    if (bytes > qd::kMaxRegionBytes) {
      SetEmptyRgn(region);
      return rgnTooBigErr;
    }
  }
  qd::Store(qd::FromRowSpans(rs), region);
  return noErr;
}
