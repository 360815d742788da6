/*
 * Writes tracker motion as keyframe text in the layouts of several compositing programs. Each
 * Build function appends to a text buffer it is handed; its Export partner goes through
 * WriteKeyframeFile, which checks the range and sizes the buffer, to WriteTrackerTextFile, which
 * builds the whole text before it creates the file. After Effects and Effetto Pronto share
 * BuildKeyframeText, while the other layouts have builders of their own. Frame ranges include both
 * ends, and exportRelative chooses between tracker positions and computed offsets. A table of file
 * types serves the save dialog's pop-up.
 */
#include "track/TrackerExports.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "anim/KeyframeText.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFileStream.h"
#include "track/TrackerAngles.h"
#include "track/TrackerFiles.h"

namespace {

// Row order is the pop-up's order, since an item number less one indexes the table: item 3 is
// After Effects. The separator needs its row to keep later items in step.
const TrackerExportType kTypes[kTrackerExportTypeCount] = {
    {"Vistrel", kTrackerFileType, ".mtd", nullptr, 0},
    {"-", 0, nullptr, nullptr, 0},
    {"After Effects", kTrackerAfterEffectsType, ".atd", "Export to AfterEffects",
     kAppliedKeyframeExport},
    {"Composer", kTrackerComposerType, ".ctd", "Export to Composer", kAppliedGenericExport},
    {"Flame", kTrackerFlameType, ".ftd", "Export to Flame", kAppliedGenericExport},
    {"Sphere", kTrackerSphereType, ".std", "Export to Sphere", kAppliedGenericExport},
    {"Generic Text", kTrackerRawTextType, ".ttd", nullptr, 0},
    {"3D Pan and Tilt", kTracker3DType, ".tdd", "Export to 3D", kAppliedGenericExport},
    {"Effetto Pronto", kTrackerEffettoType, ".etd", "Export to Effetto Pronto",
     kAppliedKeyframeExport},
};

void Line(PtrString& text, const char* s) { text.AppendCStringLine(s); }

void TabFloat(PtrString& text, float value, SInt16 decimals) {
  text.AppendTab();
  AppendKeyframeNumber(text, value, decimals);
}

void ColumnHeader(PtrString& text, const char* x, const char* y) {
  text.AppendCString("\tFrame\t");
  text.AppendCString(x);
  text.AppendTab();
  if (y != nullptr) {
    text.AppendCString(y);
    text.AppendTab();
  }
  text.AppendNewline();
}

// One keyframe: tab, frame, then each value after a tab; a tab at the end when asked.
void Keyframe(PtrString& text, SInt32 frame, const float* values, int count, bool endTab) {
  text.AppendTabLong(frame);
  for (int i = 0; i < count; ++i) TabFloat(text, values[i], 3);
  if (endTab) text.AppendTab();
  text.AppendNewline();
}

void RelativeTo(PtrString& text, const AppliedTracker& s) {
  text.AppendCString("\trelative to");
  text.AppendTabLong(s.frameWidth);
  text.AppendTabLong(s.frameHeight);
}

// Writes a fixed point and a moving one, and exportRelative decides which is which. Absolute:
// Anchor Point holds the single reference key (left out for version 4) and Position has a key for
// every frame. Relative: Anchor Point has the key for every frame and Position the single
// reference key.
void PositionSections(PtrString& text, SInt32 k, SInt32 first, SInt32 last, bool v4,
                      const AppliedTracker& s) {
  const SInt32 r = s.GetReferenceFrame();
  const float reference[2] = {s.GetTrackerX(r), s.GetTrackerY(r)};
  if (!s.exportRelative && !v4) {
    text.AppendNewline();
    text.AppendCString("Anchor Point");
    RelativeTo(text, s);
    text.AppendNewline();
    ColumnHeader(text, "X pixels", "Y pixels");
    Keyframe(text, r * k, reference, 2, false);
  }
  text.AppendNewline();
  if (s.exportRelative) {
    text.AppendCString("Anchor Point");
    if (!v4) RelativeTo(text, s);
    text.AppendNewline();
  } else {
    Line(text, "Position");
  }
  ColumnHeader(text, "X pixels", "Y pixels");
  for (SInt32 f = first; f <= last; ++f) {
    float xy[2];
    if (s.exportRelative) {
      xy[0] = s.ComputeOffsetX(f, true) + reference[0];
      xy[1] = s.ComputeOffsetY(f, true) + reference[1];
    } else {
      const float x = s.applyX ? s.GetTrackerX(f) : 0.0f;
      const float y = s.applyY ? s.GetTrackerY(f) : 0.0f;
      xy[0] = s.invertX ? -x : x;
      xy[1] = s.invertY ? -y : y;
    }
    Keyframe(text, f * k, xy, 2, true);
  }
  text.AppendNewline();
  if (s.exportRelative) {
    Line(text, "Position");
    ColumnHeader(text, "X pixels", "Y pixels");
    Keyframe(text, r * k, reference, 2, true);
  }
}

void ScaleSection(PtrString& text, SInt32 k, SInt32 first, SInt32 last, const AppliedTracker& s) {
  text.AppendNewline();
  Line(text, "Scale");
  ColumnHeader(text, "X percent", "Y percent");
  for (SInt32 f = first; f <= last; ++f) {
    const float ratio = s.ComputeScale(f, true);
    // One factor fills both columns. Relative output takes the reciprocal: a ratio of 2 is written
    // as 200 percent absolute but as 50 percent relative.
    const float p = s.exportRelative ? 100.0f / ratio : 100.0f * ratio;
    const float both[2] = {p, p};
    Keyframe(text, f * k, both, 2, true);
  }
}

void RotationSection(PtrString& text, SInt32 k, SInt32 first, SInt32 last,
                     const AppliedTracker& s) {
  text.AppendNewline();
  Line(text, "Rotation");
  ColumnHeader(text, "Degrees", nullptr);
  for (SInt32 f = first; f <= last; ++f) {
    double d = RadiansToDegrees(s.ComputeRotation(f, true));
    // The sign is turned before the range step below. A rotation of 190 degrees becomes -190 and
    // then 170 in absolute output; in relative output it stays 190 and becomes -170.
    if (!s.exportRelative) d = -d;
    // Once toward zero: a turn accumulated past a whole one keeps the rest.
    if (d < -180.0)
      d += 360.0;
    else if (d > 180.0)
      d -= 360.0;
    const float degrees = float(d);
    Keyframe(text, f * k, &degrees, 1, true);
  }
}

// BuildKeyframeText calls this before it appends anything. The other builders call it after their
// early returns, so with no position box on, or for Sphere an empty range, the kind is not looked
// at.
void CheckKind(const AppliedTracker& s) {
  if (s.kind != kAppliedGenericExport && s.kind != kAppliedKeyframeExport)
    ThrowLException(kGenericError, "tracker export: settings of kind {}, 3 or 4 allowed", s.kind);
}

// capacity 0: a hundred bytes a frame and room for the headers.
OSErr WriteKeyframeFile(const FSSpec& spec, const std::function<void(PtrString&)>& build,
                        SInt32 first, SInt32 last, OSType creator, SInt32 fixedCapacity = 0) {
  if (last < first)
    ThrowLException(kGenericError, "tracker export: frames {} to {}, an empty range", first, last);
  // The difference is taken in 64 bits so that distant ends cannot overflow. Frames 1 to 10 give
  // (10 - 1 + 11) * 100 = 2000 bytes, half of it for the headers.
  const SInt64 capacity =
      fixedCapacity != 0 ? SInt64(fixedCapacity) : (SInt64(last) - first + 11) * 100;
  if (capacity > SInt64(1) << 30)
    ThrowLException(kGenericError, "tracker export: frames {} to {}, too many for one text", first,
                    last);
  return WriteTrackerTextFile(spec, creator, SInt32(capacity), build);
}

// Compared exactly, so 4.0 alone picks the newer layout; 4.1 or 5.0 is treated like 3.0.
bool IsVersion4(const AppliedTracker& s) { return s.aeVersion == 4.0f; }

}  // namespace

const TrackerExportType* TrackerExportTypeAt(SInt16 item) {
  return item >= 1 && item <= kTrackerExportTypeCount ? &kTypes[item - 1] : nullptr;
}

// Zero is kept from matching, because the separator's row has type 0 and would be found as item 2.
SInt16 TrackerExportItemOf(OSType fileType) {
  for (SInt16 i = 0; i < kTrackerExportTypeCount; ++i)
    if (fileType != 0 && kTypes[i].fileType == fileType) return SInt16(i + 1);
  return 0;
}

// A dot counts only after the last separator: clip.v2.mtd with .atd becomes clip.v2.atd, while
// a.b/clip has its dot in the folder part and becomes a.b/clip.atd. The extension must not be
// null.
std::string ReplaceTrackerExtension(const std::string& name, const char* extension) {
  const size_t separator = name.find_last_of("/\\:");
  const size_t dot = name.rfind('.');
  std::string out = name;
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
    out.erase(dot);
  out += extension;
  return out.size() <= 255 ? out : name;
}

// k scales the time unit and the frame numbers together, so the times do not change: at 24 frames
// per second, k 10 writes 240 units per second and frame 12 as 120, half a second either way.
void BuildKeyframeText(const std::string& title, SInt32 k, SInt32 first, SInt32 last,
                       const AppliedTracker& s, PtrString& text) {
  CheckKind(s);
  const bool v4 = IsVersion4(s);
  if (v4) {
    AppendKeyframeDataHeader(text, title.c_str(), s.framesPerSecond * float(k), s.frameWidth,
                             s.frameHeight, s.aspectRatio);
  } else {
    Line(text, title.c_str());
    text.AppendCString("Units per second");
    TabFloat(text, s.framesPerSecond * float(k), 3);
    text.AppendNewline();
  }
  if (s.applyX || s.applyY) PositionSections(text, k, first, last, v4, s);
  if (s.secondTracker != nullptr && s.applyScale) ScaleSection(text, k, first, last, s);
  if (s.secondTracker != nullptr && s.applyRotation) RotationSection(text, k, first, last, s);
  text.AppendNewline();
  text.AppendNewline();
  Line(text, "End of Keyframe Data");
}

void BuildAfterEffectsText(SInt32 first, SInt32 last, const AppliedTracker& settings,
                           PtrString& text) {
  const bool v4 = IsVersion4(settings);
  BuildKeyframeText(
      v4 ? "Adobe After Effects 4.0 Keyframe Data" : "After Effects 3.0 Keyframe Data", v4 ? 1 : 10,
      first, last, settings, text);
}

OSErr ExportAfterEffectsText(const FSSpec& spec, SInt32 first, SInt32 last,
                             const AppliedTracker& settings) {
  return WriteKeyframeFile(
      spec, [&](PtrString& text) { BuildAfterEffectsText(first, last, settings, text); }, first,
      last, kTrackerFileCreator);
}

OSErr ExportEffettoText(const FSSpec& spec, SInt32 first, SInt32 last,
                        const AppliedTracker& settings) {
  return WriteKeyframeFile(
      spec,
      [&](PtrString& text) {
        // k stays 1, yet aeVersion still chooses the header layout and whether absolute output has
        // an Anchor Point section.
        BuildKeyframeText("Effetto Pronto 1.0 Keyframe Data", 1, first, last, settings, text);
      },
      first, last, kEffettoTextCreator);
}

void BuildComposerText(SInt32 first, SInt32 last, const AppliedTracker& s, PtrString& text) {
  if (!s.applyX && !s.applyY) return;
  CheckKind(s);
  // Ends one spline key. Frames 1 to 3 end with '@1,', '@2,' and '@3)'; the last closes the
  // parenthesis opened by the Spline line.
  auto end = [&](SInt32 f) {
    text.AppendChar('@');
    text.AppendLong(f);
    text.AppendChar(f == last ? ')' : ',');
    text.AppendNewline();
  };
  if (s.applyX) {
    Line(text, "Global_Pan_X1 = Spline( ");
    for (SInt32 f = first; f <= last; ++f) {
      const float x = s.exportRelative ? s.ComputeOffsetX(f, true)
                                       : (s.invertX ? -s.GetTrackerX(f) : s.GetTrackerX(f));
      TabFloat(text, x, 3);
      end(f);
    }
  }
  if (s.applyY) {
    Line(text, "Global_Pan_Y1 = Spline( ");
    for (SInt32 f = first; f <= last; ++f) {
      float y;
      if (s.exportRelative) {
        // An offset has no origin, so turning the axis upward only flips its sign. The absolute
        // branch must use the frame height too: y 100 in a frame 486 high becomes 386, or -386
        // when inverted.
        y = -s.ComputeOffsetY(f, true);
      } else {
        y = float(s.frameHeight) - s.GetTrackerY(f);
        if (s.invertY) y = -y;
      }
      AppendKeyframeNumber(text, y, 3);
      end(f);
    }
  }
}

void BuildFlameText(SInt32 first, SInt32 last, const AppliedTracker& s, PtrString& text) {
  if (!s.applyX && !s.applyY) return;
  CheckKind(s);
  auto signedValue = [&](float v) {
    if (v >= 0) text.AppendChar('+');
    AppendKeyframeNumber(text, v, 3);
  };
  for (SInt32 f = first; f <= last; ++f) {
    const float x = s.exportRelative ? s.ComputeOffsetX(f, true) : s.GetTrackerX(f);
    // Y is flipped here as well, but absolute values are only negated, not measured from the frame
    // height as in the Composer text: y 100 becomes -100.
    const float y = s.exportRelative ? -s.ComputeOffsetY(f, true) : -s.GetTrackerY(f);
    text.AppendCString("    ");
    AppendKeyframeNumber(text, float(f), 1);
    text.AppendCString(" : ");
    signedValue(x);
    text.AppendCString(", ");
    signedValue(y);
    text.AppendNewline();
  }
}

OSErr ExportComposerText(const FSSpec& spec, SInt32 first, SInt32 last,
                         const AppliedTracker& settings) {
  return WriteKeyframeFile(
      spec, [&](PtrString& text) { BuildComposerText(first, last, settings, text); }, first, last,
      kTrackerFileCreator, kTrackerTextCapacity);
}

OSErr ExportFlameText(const FSSpec& spec, SInt32 first, SInt32 last,
                      const AppliedTracker& settings) {
  static const char kSuffix[] = ".ascii";
  // The name is a Pascal string with its length in byte 0, so a count past 255 could not be
  // stored. The suffix adds six characters, which leaves room for names of up to 249.
  const size_t n = spec.name[0], add = sizeof kSuffix - 1;
  if (n + add > 255)
    ThrowLException(kNilPointerError, "tracker export: a Flame name of {} characters, {} fit",
                    SInt32(n), SInt32(255 - add));
  FSSpec named = spec;
  std::memcpy(named.name + 1 + n, kSuffix, add);
  named.name[0] = UInt8(n + add);
  return WriteKeyframeFile(
      named, [&](PtrString& text) { BuildFlameText(first, last, settings, text); }, first, last,
      kTrackerFileCreator, kTrackerTextCapacity);
}

namespace {

struct SpherePoint {
  float x, y;
};

float SphereDistance(SpherePoint a, SpherePoint b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Coinciding points give a tiny distance in place of zero, as BuildSphereText divides by the
  // result and then takes reciprocals of the ratio.
  return d == 0.0f ? 0.000001f : d;
}

void SphereBlock(PtrString& text, const char* name, const char* version, SInt32 frame) {
  Line(text, name);
  Line(text, version);
  text.AppendCString("Frame ");
  text.AppendLong(frame);
  text.AppendNewline();
  Line(text, "Interpolation S-Linear");
}

void BlankSeparated(PtrString& text, std::initializer_list<float> values) {
  bool firstValue = true;
  for (float v : values) {
    if (!firstValue) text.AppendChar(' ');
    AppendKeyframeNumber(text, v, 3);
    firstValue = false;
  }
  text.AppendNewline();
}

}  // namespace

// Compares the trackers' mapped points p and q with pr and qr, the same points at the reference
// frame. From them come a size k, a shift u, v and a pivot c. The blocks of a frame share these,
// so changing one of them affects several blocks.
void BuildSphereText(SInt32 first, SInt32 last, const AppliedTracker& s, PtrString& text) {
  const bool position = s.applyX || s.applyY;
  const bool rotation = s.secondTracker != nullptr && s.applyRotation;
  const bool scale = s.secondTracker != nullptr && s.applyScale;
  const float w = float(s.frameWidth), h = float(s.frameHeight);
  // The clip is centred in the 720 x 486 frame before scaling, so its middle maps to 0, 0 whatever
  // its size: x 320 of a 640 wide clip gives (320 + 40 - 360) / 90 = 0.
  auto map = [&](const RoundedFloatPoint& p) {
    return SpherePoint{(p.x + (720.0f - w) / 2.0f - 360.0f) / 90.0f,
                       (243.0f - (p.y + (486.0f - h) / 2.0f)) / 81.0f};
  };
  Line(text, "Scitex SphereOUS Keyframe Set");
  Line(text, "Version 1");
  text.AppendCString("Keyframes ");
  text.AppendLong((last - first + 1) * (SInt32(position) + SInt32(rotation) + SInt32(scale)));
  text.AppendNewline();
  text.AppendCString("Duration ");
  text.AppendLong(last - first);
  text.AppendNewline();
  text.AppendNewline();
  if (first > last) return;
  CheckKind(s);
  const SInt32 r = s.GetReferenceFrame();
  const SpherePoint pr = map(RoundedFloatPoint{s.GetTrackerX(r), s.GetTrackerY(r)});
  SpherePoint qr{0, 0};
  if (s.secondTracker != nullptr) qr = map(s.secondTracker->GetFloatPoint(r, true));
  for (SInt32 f = first; f <= last; ++f) {
    const SpherePoint p = map(RoundedFloatPoint{s.GetTrackerX(f), s.GetTrackerY(f)});
    SpherePoint q{0, 0};
    if (s.secondTracker != nullptr) q = map(s.secondTracker->GetFloatPoint(f, true));
    float k = 1.0f;
    // Reference distance over current distance. If the trackers were 2 apart and are now 4 apart,
    // k is 0.5; absolute output turns it into 2, relative output keeps 0.5, and invertScale swaps
    // it once more.
    if (scale) k = SphereDistance(pr, qr) / SphereDistance(p, q);
    float u, v;
    SpherePoint c;
    if (!s.exportRelative) {
      k = 1.0f / k;
      u = p.x - pr.x;
      v = p.y - pr.y;
      c = pr;
    } else {
      u = pr.x - p.x;
      v = pr.y - p.y;
      c = p;
    }
    if (s.invertScale) k = 1.0f / k;
    if (s.invertX) u = -u;
    if (s.invertY) v = -v;
    // Scaling by k about the origin would carry the pivot from c to k * c, and the term c * (1 -
    // k) brings it back: c.x 1 and k 2 give -1. So the block is needed even without a position box
    // when k is not 1.
    if (position || k != 1.0f) {
      SphereBlock(text, "Picture_Center", "Version 1", f - 1);
      BlankSeparated(text, {c.x * (1.0f - k) + (s.applyX ? u : 0.0f),
                            c.y * (1.0f - k) + (s.applyY ? v : 0.0f), 0.0f});
      text.AppendNewline();
    }
    if (rotation) {
      const float a[2] = {p.x, p.y}, b[2] = {q.x, q.y}, ar[2] = {pr.x, pr.y}, br[2] = {qr.x, qr.y};
      double d = RadiansToDegrees(float(PointsAngle(a, b) - PointsAngle(ar, br)));
      if (s.exportRelative) d = -d;
      if (s.invertRotation) d = -d;
      // Brings a negative turn into positive degrees: -30 is written as 330.
      if (d < 0) d += 360.0;
      SphereBlock(text, "Rotation", "Version 2", f - 1);
      BlankSeparated(text, {0.0f, 0.0f, float(d)});
      Line(text, "0 0 0");
      text.AppendNewline();
      SphereBlock(text, "Rotation_Center", "Version 1", f - 1);
      // The pivot is given where scaling by k puts it, so this must use the same k as the Size
      // block.
      BlankSeparated(text, {k * c.x, k * c.y, 0.0f});
      text.AppendNewline();
    }
    if (scale) {
      SphereBlock(text, "Size", "Version 1", f - 1);
      BlankSeparated(text, {k, k});
      text.AppendNewline();
    }
  }
}

OSErr ExportSphereText(const FSSpec& spec, SInt32 first, SInt32 last,
                       const AppliedTracker& settings) {
  return WriteKeyframeFile(
      spec, [&](PtrString& text) { BuildSphereText(first, last, settings, text); }, first, last,
      kTrackerFileCreator, kTrackerTextCapacity);
}

void Build3DMotionText(SInt32 first, SInt32 last, const AppliedTracker& s, float fieldOfView,
                       PtrString& text) {
  if (!s.applyX && !s.applyY) return;
  CheckKind(s);
  // Pixels per degree, so fieldOfView must not be zero. A frame 720 wide over 60 degrees gives 12,
  // and an absolute x of 24 becomes a YROT of -2.
  const float perDegree = float(s.frameWidth) / fieldOfView;
  Line(text, "MOTION SECTION");
  Line(text, "Object:     \"Tracked Motion Camera\"");
  text.AppendCString("Frames:");
  text.AppendTabLong(last - first + 1);
  text.AppendNewline();
  text.AppendCString("Frame Time:");
  TabFloat(text, 1.0f / s.framesPerSecond, 6);
  text.AppendNewline();
  Line(text, "Channels:\t7");
  Line(text, "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tFOV");
  Line(text, "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tDEGREES");
  for (SInt32 f = first; f <= last; ++f) {
    float y, x;
    if (s.exportRelative) {
      y = s.ComputeOffsetY(f, true);
      x = s.ComputeOffsetX(f, true);
    } else {
      y = s.invertY ? -s.GetTrackerY(f) : s.GetTrackerY(f);
      x = s.invertX ? -s.GetTrackerX(f) : s.GetTrackerX(f);
    }
    // The seven values follow the order of the channel header. Vertical position turns about X and
    // horizontal about Y, so y comes before x.
    for (float value : {0.0f, 0.0f, 0.0f, -y / perDegree, -x / perDegree, 0.0f, fieldOfView})
      TabFloat(text, value, 3);
    text.AppendNewline();
  }
}

OSErr Export3DMotionText(const FSSpec& spec, SInt32 first, SInt32 last,
                         const AppliedTracker& settings, float fieldOfView) {
  return WriteKeyframeFile(
      spec, [&](PtrString& text) { Build3DMotionText(first, last, settings, fieldOfView, text); },
      first, last, kTrackerFileCreator, kTrackerTextCapacity);
}
