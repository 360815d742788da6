// The keyframe texts of a small known pair of trackers (every layout the export options give),
// the files they go to, and the save dialog's types and extensions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "base/PtrString.h"
#include "platform/toolbox/Files.h"
#include "tests/track/TrackTestSupport.h"
#include "track/MultiTrackers.h"
#include "track/TrackerExports.h"
#include "track/TrackerFiles.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Copies by the stored length, not up to a terminator, so a comparison covers exactly the bytes
// the builder appended.
std::string Text(const PtrString& t) { return std::string(t.GetData(), size_t(t.GetLength())); }

// Fixture shared by the export tests: a 720 x 486 clip and two trackers whose positions, distances
// and angles are known for frames 0 to 2. Each test gets its own copy, so a test may move points
// freely; within a test, though, a moved point stays moved for the table rows that follow.
class TrackerExportTest : public TrackClipTest {
 protected:
  void SetUp() override {
    TrackClipTest::SetUp();
    MakeClip(720, 486, 0, 9);
    mClip->SetInOutRange(ClipFrameRange{false, 0, 2});
    // The set is built after the clip, since it takes the clip's reference. The addresses of both
    // trackers are kept, so adding the second one must leave the first where it is.
    mSet = std::make_unique<MultiTrackers>(Ref(), true);
    // Frames 0 to 2; the second tracker sits 10, 20, 40 pixels from the first, its direction
    // turning by 95 degrees a frame (y down).
    mFirst = &mSet->NewTracker(0, 0);
    mSecond = &mSet->NewTracker(0, 0);
    const float xs[] = {100.5f, 102.0f, 104.125f}, ys[] = {200.25f, 198.75f, 197.0f};
    // The distances give round scales: against frame 0 they are 100, 200 and 400 percent, and
    // against frame 2, where the ratio is turned over, 400, 200 and 100.
    const double radius[] = {10, 20, 40};
    for (SInt32 f = 0; f <= 2; ++f) {
      // Frame 2 lies at 190 degrees, past half a turn, so a rotation measured from frame 0 has to
      // come out near 190 - 360 = -170. Frame 1, at 95, needs no such correction.
      const double a = 95.0 * f * kPi / 180.0;
      mFirst->SetPoint(f, xs[f], ys[f]);
      mSecond->SetPoint(f, float(xs[f] + radius[f] * std::cos(a)),
                        float(ys[f] + radius[f] * std::sin(a)));
    }
  }
  // What the After Effects dialog gives with its defaults: the first tracker alone, version 4,
  // absolute positions, 30 frames a second.
  AppliedTracker Settings() {
    // The apply and invert boxes keep the defaults of the struct. The tables below rely on that:
    // position, rotation and scale are on and nothing is inverted, so setting secondTracker is
    // enough to add the scale and rotation sections.
    AppliedTracker s;
    s.clipRef = Ref();
    s.kind = kAppliedKeyframeExport;
    s.positionTracker = mFirst;
    s.frameWidth = 720;
    s.frameHeight = 486;
    s.framesPerSecond = 30.0f;
    s.aeVersion = 4.0f;
    s.exportRelative = false;
    s.referenceMode = kReferenceFrame;
    s.referenceFrame = 0;
    return s;
  }
  // Builds with a fixed title, so the layout can be tested apart from the titles that the file
  // exporters choose. The multiplier k scales both the units per second and the frame numbers:
  // with k = 10, 30 frames a second is written as 300.000 and frame 2 as 20.
  std::string Build(const AppliedTracker& s, SInt32 k = 1, SInt32 first = 0, SInt32 last = 2) {
    PtrString text(kTrackerTextCapacity);
    BuildKeyframeText("Title", k, first, last, s, text);
    return Text(text);
  }
  // Opens in binary so the \r\n pairs arrive unchanged on each platform. The function returns a
  // value, which rules out ASSERT_TRUE here; a file that can't be opened is reported and then read
  // as an empty string.
  std::string FileText(const std::string& name) {
    std::ifstream file(mDir.Path(name), std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // Owns both trackers; mFirst and mSecond point into it and are valid just as long as it is. As a
  // member of the derived fixture it is destroyed before the members of TrackClipTest.
  std::unique_ptr<MultiTrackers> mSet;
  Tracker* mFirst = nullptr;
  Tracker* mSecond = nullptr;
};

// The version 4 header for the values in Settings() with multiplier 1. Version 3 has a different,
// shorter header with a lower-case "per second" and no source size lines, so its cases spell it
// out themselves.
const char kVersion4Header[] =
    "Title\r\n\r\n"
    "\tUnits Per Second\t30.000\r\n"
    "\tSource Width\t720\r\n"
    "\tSource Height\t486\r\n"
    "\tSource Pixel Aspect Ratio\t1.000\r\n"
    "\tComp Pixel Aspect Ratio\t1.000\r\n"
    "\r\n";
// Column titles end with a tab before the line end, as do the data rows, except for the single
// anchor row of the absolute version 3 layout, which stops right after its last number.
const char kColumns[] = "\tFrame\tX pixels\tY pixels\t\r\n";
// Starts with two line ends of its own. The absolute position section adds one more \r\n in front
// of it, while the relative position and the rotation sections go straight into it; the expected
// texts below keep that difference.
const char kEnd[] = "\r\n\r\nEnd of Keyframe Data\r\n";

// Compares whole texts, not fragments, so an extra section, a missing tab or a changed order of
// sections fails just as a wrong number does.
TEST_F(TrackerExportTest, KeyframeTextLayoutsFollowTheOptions) {
  const std::string v4 = kVersion4Header, columns = kColumns, end = kEnd;
  const std::string absolute4 = v4 + "\r\nPosition\r\n" + columns +
                                "\t0\t100.500\t200.250\t\r\n"
                                "\t1\t102.000\t198.750\t\r\n"
                                "\t2\t104.125\t197.000\t\r\n"
                                "\r\n" +
                                end;
  // One row is a change to fresh default settings, the frame multiplier and the complete text it
  // must give. The name goes into the trace to tell which row failed.
  struct Case {
    const char* name;
    std::function<void(AppliedTracker&)> change;
    SInt32 multiplier;
    std::string expected;
  } cases[] = {
      {"version 4, absolute, position only", [](AppliedTracker&) {}, 1, absolute4},
      {"a second tracker with its boxes off adds nothing",
       [this](AppliedTracker& s) {
         // With a second tracker present but rotation and scale off, the text must equal the one
         // for the first tracker alone: the boxes, not the mere presence of the tracker, bring in
         // the sections.
         s.secondTracker = mSecond;
         s.applyRotation = s.applyScale = false;
       },
       1, absolute4},
      {"version 3, absolute: an anchor keyframe first, frames x 10",
       [](AppliedTracker& s) { s.aeVersion = 3.0f; }, 10,
       "Title\r\nUnits per second\t300.000\r\n"
       "\r\nAnchor Point\trelative to\t720\t486\r\n" +
           columns + "\t0\t100.500\t200.250\r\n" + "\r\nPosition\r\n" + columns +
           "\t0\t100.500\t200.250\t\r\n"
           "\t10\t102.000\t198.750\t\r\n"
           "\t20\t104.125\t197.000\t\r\n"
           "\r\n" +
           end},
      {"version 3, relative to frame 1: the motion under the anchor point",
       [](AppliedTracker& s) {
         // Inverting X in a relative export mirrors the motion about the reference point instead
         // of changing the sign of the coordinate. The reference is x = 102 at frame 1, so frame 0
         // at 100.5 becomes 102 + 1.5 = 103.5 and frame 2 at 104.125 becomes 102 - 2.125 = 99.875.
         // The motion goes to the anchor point, and Position gets one keyframe, at the reference
         // frame: 1 x 10 = 10.
         s.aeVersion = 3.0f;
         s.exportRelative = true;
         s.referenceFrame = 1;
         s.invertX = true;
       },
       10,
       "Title\r\nUnits per second\t300.000\r\n"
       "\r\nAnchor Point\trelative to\t720\t486\r\n" +
           columns +
           "\t0\t103.500\t200.250\t\r\n"
           "\t10\t102.000\t198.750\t\r\n"
           "\t20\t99.875\t197.000\t\r\n"
           "\r\nPosition\r\n" +
           columns + "\t10\t102.000\t198.750\t\r\n" + end},
      {"version 4, absolute, X inverted and Y off",
       [](AppliedTracker& s) {
         // In an absolute export there is no reference to mirror about, so inverting X just
         // negates it (100.5 gives -100.500), and a Y that is switched off is written as 0.000,
         // not left out.
         s.invertX = true;
         s.applyY = false;
       },
       1,
       v4 + "\r\nPosition\r\n" + columns +
           "\t0\t-100.500\t0.000\t\r\n"
           "\t1\t-102.000\t0.000\t\r\n"
           "\t2\t-104.125\t0.000\t\r\n"
           "\r\n" +
           end},
      {"version 4, relative, Y off: Y stays at the reference",
       [](AppliedTracker& s) {
         // The same box behaves differently here: a relative export holds the switched-off Y at
         // its value in the reference frame, 200.25, in each anchor row. Position again is a
         // single keyframe, holding the reference point.
         s.exportRelative = true;
         s.applyY = false;
       },
       1,
       v4 + "\r\nAnchor Point\r\n" + columns +
           "\t0\t100.500\t200.250\t\r\n"
           "\t1\t102.000\t200.250\t\r\n"
           "\t2\t104.125\t200.250\t\r\n"
           "\r\nPosition\r\n" +
           columns + "\t0\t100.500\t200.250\t\r\n" + end},
      {"no position box: only rotation and scale",
       [this](AppliedTracker& s) {
         // With X and Y both off the position section disappears altogether, titles included.
         // Scale comes from the distance between the trackers, 20 / 10 = 200 percent at frame 1,
         // and rotation from the direction. The thousandths in 95.001 and -169.999 belong to the
         // exporter's arithmetic and are compared as text, so they can't be rounded to 95 and
         // -170.
         s.applyX = s.applyY = false;
         s.secondTracker = mSecond;
       },
       1,
       v4 + "\r\nScale\r\n\tFrame\tX percent\tY percent\t\r\n" +
           "\t0\t100.000\t100.000\t\r\n"
           "\t1\t200.000\t200.000\t\r\n"
           "\t2\t400.000\t400.000\t\r\n"
           "\r\nRotation\r\n\tFrame\tDegrees\t\r\n"
           "\t0\t0.000\t\r\n"
           "\t1\t95.001\t\r\n"
           "\t2\t-169.999\t\r\n" +
           end},
      {"relative: scale inverted to percent, rotation turned back",
       [this](AppliedTracker& s) {
         // Relative to frame 2 each value is what brings the frame to the reference: scale is 40 /
         // 10 = 400 percent at frame 0 and 40 / 20 = 200 at frame 1. The turn left at frame 1 is
         // 190 - 95 = 95 degrees, and at frame 0 it is 190, which is brought back by 360 to about
         // -170.
         s.applyX = s.applyY = false;
         s.secondTracker = mSecond;
         s.exportRelative = true;
         s.referenceFrame = 2;
       },
       1,
       v4 + "\r\nScale\r\n\tFrame\tX percent\tY percent\t\r\n" +
           "\t0\t400.000\t400.000\t\r\n"
           "\t1\t200.000\t200.000\t\r\n"
           "\t2\t100.000\t100.000\t\r\n"
           "\r\nRotation\r\n\tFrame\tDegrees\t\r\n"
           "\t0\t-169.999\t\r\n"
           "\t1\t95.000\t\r\n"
           "\t2\t0.000\t\r\n" +
           end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings are made anew for each row, so no change leaks into the next one.
    AppliedTracker s = Settings();
    c.change(s);
    EXPECT_EQ(Build(s, c.multiplier), c.expected);
  }
}

// The trackers have points up to frame 2 while frames 1 to 4 are asked for. Frames 3 and 4 must
// still get rows, each repeating the point of frame 2, so the number of keyframes follows the
// range asked for.
TEST_F(TrackerExportTest, FramesOutsideTheTrackRepeatItsEnds) {
  AppliedTracker s = Settings();
  const std::string text = Build(s, 1, 1, 4);
  EXPECT_NE(text.find("\t1\t102.000\t198.750\t\r\n"
                      "\t2\t104.125\t197.000\t\r\n"
                      "\t3\t104.125\t197.000\t\r\n"
                      "\t4\t104.125\t197.000\t\r\n"),
            std::string::npos)
      << text;
}

// A relative export reverses the sign of the turn before the correction by 360 degrees. A turn of
// 190 becomes -190, then -190 + 360 = 170, written 169.999; -190 gives the mirror image. The
// absolute turns of 170 and the relative 179.99 stay within half a turn, so they are written
// without the correction.
TEST_F(TrackerExportTest, RotationIsBroughtOnceTowardZero) {
  // Frame 1 turned by the given angle from frame 0 (the second tracker at one distance).
  struct Case {
    double turn;  // degrees, y down
    bool relative;
    const char* written;
  } cases[] = {{190, true, "\t1\t169.999\t"},
               {-190, true, "\t1\t-169.999\t"},
               {170, false, "\t1\t170.001\t"},
               {-170, false, "\t1\t-170.001\t"},
               {179.99, true, "\t1\t-179.991\t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    // At frame 0 the first tracker is at (100.5, 200.25), so this puts the second one 10 pixels to
    // its right, at angle zero.
    mSecond->SetPoint(0, 110.5f, 200.25f);
    // Two steps so each stays within half a turn and the sum is the whole turn.
    const double half = c.turn / 2 * kPi / 180.0;
    // The centre (102, 198.75) is where SetUp put the first tracker at frame 1. With c.turn = 190
    // this step covers 95 degrees and the next another 95; taken in a single step, 190 would end
    // at the same point as -170 and could not be told from it.
    mSecond->SetPoint(1, float(102.0 + 10 * std::cos(half)), float(198.75 + 10 * std::sin(half)));
    // Moves the first tracker back to its place at frame 1, so the circle keeps one centre and the
    // second tracker's angle is the sum of the two steps.
    mFirst->SetPoint(2, 102.0f, 198.75f);
    mSecond->SetPoint(2, float(102.0 + 10 * std::cos(2 * half)),
                      float(198.75 + 10 * std::sin(2 * half)));
    AppliedTracker s = Settings();
    // Leaves rotation as the one section in the text, so the row searched for can't be matched by
    // a position or scale row.
    s.applyX = s.applyY = s.applyScale = false;
    s.secondTracker = mSecond;
    s.exportRelative = c.relative;
    const std::string text = Build(s, 1, 2, 2);
    // Frame 2 is written as frame 1 of the case: the turn from frame 0.
    const std::string line = std::string(c.written).replace(1, 1, "2");
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

TEST_F(TrackerExportTest, SettingsNoExportDialogFilledAreRefused) {
  AppliedTracker s = Settings();
  // Kinds other than the two export kinds are refused with -1, and the check comes before the
  // title is appended, so the caller's text stays empty.
  for (UInt32 kind : {0u, 1u, 2u, 5u}) {
    s.kind = kind;
    PtrString text(kTrackerTextCapacity);
    EXPECT_EQ(ThrownCode([&] { BuildKeyframeText("Title", 1, 0, 2, s, text); }), -1) << kind;
    EXPECT_EQ(text.GetLength(), 0) << kind;
  }
  s.kind = kAppliedGenericExport;
  // rfind with position 0 can match at the very start and nowhere else, which makes it a
  // starts-with test; the other tests use it the same way. The generic export kind is accepted
  // here as well as the keyframe kind.
  EXPECT_EQ(Build(s).rfind("Title\r\n", 0), 0u);
}

// The title and the multiplier are chosen by the file exporters. An After Effects 3 file
// multiplies by 10 (300.000 units, frame 2 written as 20), while the Effetto file keeps 1 even in
// the version 3 layout (30.000 units, frame 2 as 2) and has the same title for both versions.
TEST_F(TrackerExportTest, FilesCarryTheirTitlesAndMultipliers) {
  AppliedTracker s = Settings();
  struct Case {
    const char* file;
    float version;
    bool effetto;
    const char* start;
    const char* lastFrame;
  } cases[] = {
      {"v4.atd", 4.0f, false, "Adobe After Effects 4.0 Keyframe Data\r\n\r\n\tUnits Per Second\t30",
       "\t2\t104.125"},
      {"v3.atd", 3.0f, false, "After Effects 3.0 Keyframe Data\r\nUnits per second\t300.000",
       "\t20\t104.125"},
      {"v4.etd", 4.0f, true, "Effetto Pronto 1.0 Keyframe Data\r\n\r\n\tUnits Per Second\t30",
       "\t2\t104.125"},
      {"v3.etd", 3.0f, true, "Effetto Pronto 1.0 Keyframe Data\r\nUnits per second\t30.000",
       "\t2\t104.125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    s.aeVersion = c.version;
    const FSSpec spec = mDir.Spec(c.file);
    // Each row needs a file name of its own, because an exporter doesn't replace a file that
    // exists.
    EXPECT_EQ(c.effetto ? ExportEffettoText(spec, 0, 2, s) : ExportAfterEffectsText(spec, 0, 2, s),
              noErr);
    const std::string text = FileText(c.file);
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    EXPECT_NE(text.find(c.lastFrame), std::string::npos) << text;
    // Holds when the last occurrence of the closing lines reaches exactly to the end of the file,
    // so nothing may follow them.
    EXPECT_EQ(text.size() - text.rfind(kEnd), std::string(kEnd).size());
  }
  // The name is taken: the Toolbox's error, the file as it was.
  EXPECT_EQ(ThrownCode([&] { ExportAfterEffectsText(mDir.Spec("v4.atd"), 0, 2, s); }), dupFNErr);
  // The loop left aeVersion at 3, so a rewritten file would start with the version 3 title;
  // finding the version 4 title shows that the old contents survived.
  EXPECT_EQ(FileText("v4.atd").rfind("Adobe After Effects 4.0", 0), 0u);
}

// The text built in memory and the one written to the file must be identical for both versions,
// title and multiplier included, so a caller may use either way and get the same keyframes.
TEST_F(TrackerExportTest, TheAfterEffectsTextFollowsTheVersion) {
  AppliedTracker s = Settings();
  for (float version : {4.0f, 3.0f}) {
    s.aeVersion = version;
    PtrString text(kTrackerTextCapacity);
    BuildAfterEffectsText(0, 2, s, text);
    const FSSpec spec = mDir.Spec(version == 4.0f ? "4.atd" : "3.atd");
    ASSERT_EQ(ExportAfterEffectsText(spec, 0, 2, s), noErr);
    EXPECT_EQ(Text(text), FileText(version == 4.0f ? "4.atd" : "3.atd"));
  }
}

// Six hundred and one frames are asked for although points exist for three; the rest repeat the
// last point, so each row is equally long. The overflow must surface as an exception, not as a
// shortened text.
TEST_F(TrackerExportTest, ATextPastItsBufferWritesNoFile) {
  // A hundred bytes a frame is not enough for three sections of long numbers.
  for (SInt32 f = 0; f <= 2; ++f) {
    // 1e30 has 31 digits before the decimal point, which makes the position rows alone very wide;
    // the second tracker adds the scale and rotation sections on top.
    mFirst->SetPoint(f, -1e30f, -1e30f);
    mSecond->SetPoint(f, 1e30f, 1e30f);
  }
  AppliedTracker s = Settings();
  s.secondTracker = mSecond;
  s.aeVersion = 3.0f;
  EXPECT_EQ(ThrownCode([&] { ExportAfterEffectsText(mDir.Spec("big.atd"), 0, 600, s); }), -1);
  // That the file can't be opened shows that the failed export left nothing under that name, not
  // even an empty or partial file.
  std::ifstream file(mDir.Path("big.atd"), std::ios::binary);
  EXPECT_FALSE(file.good());
  // An empty range has no text at all.
  EXPECT_EQ(ThrownCode([&] { ExportEffettoText(mDir.Spec("none.etd"), 3, 2, s); }), -1);
}

// Both formats turn y around, each in its own way. Composer measures it from the bottom, 486 -
// 200.25 = 285.750, and then applies the inverse boxes by negating the result; Flame writes
// -200.250. In Composer text the X rows begin with a tab and the Y rows don't.
TEST_F(TrackerExportTest, ComposerAndFlameTexts) {
  // Frames 0 to 2 of the first tracker: (100.5, 200.25), (102, 198.75), (104.125, 197); the
  // clip's frame is 486 high; relative values against frame 0.
  struct Case {
    const char* name;
    bool flame;
    std::function<void(AppliedTracker&)> change;
    std::string expected;
  } cases[] = {
      {"Composer, absolute: y measured up from the bottom", false, [](AppliedTracker&) {},
       "Global_Pan_X1 = Spline( \r\n"
       "\t100.500@0,\r\n\t102.000@1,\r\n\t104.125@2)\r\n"
       "Global_Pan_Y1 = Spline( \r\n"
       "285.750@0,\r\n287.250@1,\r\n289.000@2)\r\n"},
      {"Composer, absolute, both inverted", false,
       [](AppliedTracker& s) { s.invertX = s.invertY = true; },
       "Global_Pan_X1 = Spline( \r\n"
       "\t-100.500@0,\r\n\t-102.000@1,\r\n\t-104.125@2)\r\n"
       "Global_Pan_Y1 = Spline( \r\n"
       "-285.750@0,\r\n-287.250@1,\r\n-289.000@2)\r\n"},
      {"Composer, relative, Y only: the negated motion", false,
       [](AppliedTracker& s) {
         // Relative Y is the reference minus the value: 200.25 - 198.75 = 1.500 at frame 1 and
         // 200.25 - 197 = 3.250 at frame 2. With X off its whole spline is left out.
         s.exportRelative = true;
         s.applyX = false;
       },
       "Global_Pan_Y1 = Spline( \r\n"
       "0.000@0,\r\n1.500@1,\r\n3.250@2)\r\n"},
      {"Composer without position writes nothing", false,
       [](AppliedTracker& s) {
         // The kind is set to 0, which is refused when there is a position to write. Here the
         // result is an empty text and no exception, so the check for position has to come before
         // the check of the kind.
         s.applyX = s.applyY = false;
         s.kind = 0;
       },
       ""},
      {"Flame, absolute: y negated, the inverse boxes ignored", true,
       [](AppliedTracker& s) { s.invertX = true; },
       "    0.0 : +100.500, -200.250\r\n"
       "    1.0 : +102.000, -198.750\r\n"
       "    2.0 : +104.125, -197.000\r\n"},
      {"Flame, relative: a zero gets its plus", true,
       [](AppliedTracker& s) {
         // Values are again the reference minus the point, so x at frame 1 is 100.5 - 102 =
         // -1.500. A sign is written in front of each number, and the zero of the reference frame
         // takes a plus, not a minus.
         s.exportRelative = true;
         s.invertX = true;
       },
       "    0.0 : +0.000, +0.000\r\n"
       "    1.0 : -1.500, +1.500\r\n"
       "    2.0 : -3.625, +3.250\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppliedTracker s = Settings();
    c.change(s);
    PtrString text(kTrackerTextCapacity);
    if (c.flame)
      BuildFlameText(0, 2, s, text);
    else
      BuildComposerText(0, 2, s, text);
    EXPECT_EQ(Text(text), c.expected);
  }
  AppliedTracker s = Settings();
  // With the position boxes on, the wrong kind is refused by both builders, and the text they
  // share stays empty through both calls.
  s.kind = 0;
  PtrString text(kTrackerTextCapacity);
  EXPECT_EQ(ThrownCode([&] { BuildComposerText(0, 2, s, text); }), -1);
  EXPECT_EQ(ThrownCode([&] { BuildFlameText(0, 2, s, text); }), -1);
  EXPECT_EQ(text.GetLength(), 0);
}

// The exporter appends ".ascii" to the whole name it is given, extension included, so the file on
// disk is not the one named in the FSSpec.
TEST_F(TrackerExportTest, TheFlameFileNameEndsInAscii) {
  AppliedTracker s = Settings();
  // Frame 12 lies past the last point, so the row repeats frame 2. The four spaces in front are
  // fixed, not padding to a width: "12.0" is indented just like "0.0".
  ASSERT_EQ(ExportFlameText(mDir.Spec("shot.ftd"), 12, 12, s), noErr);
  EXPECT_EQ(FileText("shot.ftd.ascii"), "    12.0 : +104.125, -197.000\r\n");
  // Not replaced: the dialog deleted only the name it was given.
  EXPECT_EQ(ThrownCode([&] { ExportFlameText(mDir.Spec("shot.ftd"), 12, 12, s); }), dupFNErr);
  FSSpec full{};
  // The name is a Pascal string whose length byte can count up to 255. 250 characters and the 6 of
  // ".ascii" make 256, one too many, and the export throws instead of cutting the name.
  full.name[0] = 250;
  std::memset(full.name + 1, 'n', 250);
  EXPECT_EQ(ThrownCode([&] { ExportFlameText(full, 12, 12, s); }), 'nilP');
  // With a single frame the first value is also the last, so its row closes the spline with a
  // parenthesis and has no comma.
  ASSERT_EQ(ExportComposerText(mDir.Spec("shot.ctd"), 0, 0, s), noErr);
  EXPECT_EQ(FileText("shot.ctd").rfind("Global_Pan_X1 = Spline( \r\n\t100.500@0)\r\n", 0), 0u);
}

// Picture units differ by axis: the 360 pixels from centre to edge are 4 units, 90 pixels each,
// and the 243 pixels above the centre are 3 units, 81 each. The second tracker's offsets of 90 and
// 162 pixels are thus 1 and 2 units, and Size is 2.000; measured in pixels the ratio would be 1.8.
TEST_F(TrackerExportTest, SphereKeyframeSets) {
  // On the 720 x 486 frame: frame 0 at the centre, frame 1 at the top-left corner; the second
  // tracker 1 unit right of the first at frame 0 and 2 units above it at frame 1 (a quarter turn,
  // twice the distance).
  mFirst->SetPoint(0, 360.0f, 243.0f);
  mFirst->SetPoint(1, 0.0f, 0.0f);
  mSecond->SetPoint(0, 450.0f, 243.0f);
  mSecond->SetPoint(1, 0.0f, -162.0f);
  const std::string head = "Scitex SphereOUS Keyframe Set\r\nVersion 1\r\n";
  // Builds one expected keyframe. The frame number written is one less than the clip's, so frames
  // 0 and 1 appear as -1 and 0. The values bring their own line ends, and the last \r\n makes the
  // empty line between blocks.
  auto block = [](const char* name, const char* version, int frame, const std::string& values) {
    return std::string(name) + "\r\n" + version + "\r\nFrame " + std::to_string(frame) +
           "\r\nInterpolation S-Linear\r\n" + values + "\r\n";
  };
  struct Case {
    const char* name;
    std::function<void(AppliedTracker&)> change;
    std::string expected;
  } cases[] = {
      {"absolute position: the centre is 0, 0 and the corner -4, 3", [](AppliedTracker&) {},
       head + "Keyframes 2\r\nDuration 1\r\n\r\n" +
           block("Picture_Center", "Version 1", -1, "0.000 0.000 0.000\r\n") +
           block("Picture_Center", "Version 1", 0, "-4.000 3.000 0.000\r\n")},
      {"relative, X inverted",
       [](AppliedTracker& s) {
         // Relative to the centre at frame 0, the corner (-4, 3) becomes reference minus value,
         // (4, -3), and inverting X then gives (-4, -3).
         s.exportRelative = true;
         s.invertX = true;
       },
       head + "Keyframes 2\r\nDuration 1\r\n\r\n" +
           block("Picture_Center", "Version 1", -1, "0.000 0.000 0.000\r\n") +
           block("Picture_Center", "Version 1", 0, "-4.000 -3.000 0.000\r\n")},
      {"no position and no second tracker: the header alone",
       [](AppliedTracker& s) { s.applyX = s.applyY = false; },
       head + "Keyframes 0\r\nDuration 1\r\n\r\n"},
      {"a second tracker: rotation, its centre and size",
       [this](AppliedTracker& s) { s.secondTracker = mSecond; },
       head + "Keyframes 6\r\nDuration 1\r\n\r\n" +
           block("Picture_Center", "Version 1", -1, "0.000 0.000 0.000\r\n") +
           block("Rotation", "Version 2", -1, "0.000 0.000 0.000\r\n0 0 0\r\n") +
           block("Rotation_Center", "Version 1", -1, "0.000 0.000 0.000\r\n") +
           block("Size", "Version 1", -1, "1.000 1.000\r\n") +
           block("Picture_Center", "Version 1", 0, "-4.000 3.000 0.000\r\n") +
           block("Rotation", "Version 2", 0, "0.000 0.000 90.000\r\n0 0 0\r\n") +
           block("Rotation_Center", "Version 1", 0, "0.000 0.000 0.000\r\n") +
           block("Size", "Version 1", 0, "2.000 2.000\r\n")},
      {"relative: the turn comes out positive, the size inverted",
       [this](AppliedTracker& s) {
         // Against frame 0 both values are turned over: the quarter turn of 90 becomes -90,
         // written as -90 + 360 = 270, and the doubled distance becomes 1 / 2 = 0.5. Although the
         // position boxes are off, the second keyframe carries a Picture_Center, at half the
         // corner's -4, 3.
         s.secondTracker = mSecond;
         s.exportRelative = true;
         s.applyX = s.applyY = false;
       },
       head + "Keyframes 4\r\nDuration 1\r\n\r\n" +
           block("Rotation", "Version 2", -1, "0.000 0.000 0.000\r\n0 0 0\r\n") +
           block("Rotation_Center", "Version 1", -1, "0.000 0.000 0.000\r\n") +
           block("Size", "Version 1", -1, "1.000 1.000\r\n") +
           block("Picture_Center", "Version 1", 0, "-2.000 1.500 0.000\r\n") +
           block("Rotation", "Version 2", 0, "0.000 0.000 270.000\r\n0 0 0\r\n") +
           block("Rotation_Center", "Version 1", 0, "-2.000 1.500 0.000\r\n") +
           block("Size", "Version 1", 0, "0.500 0.500\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppliedTracker s = Settings();
    c.change(s);
    PtrString text(kTrackerTextCapacity);
    // Only frames 0 and 1 are built; the points that SetUp gave frame 2 have no part in the
    // expected sets.
    BuildSphereText(0, 1, s, text);
    EXPECT_EQ(Text(text), c.expected);
  }
}

// The vertical position drives XROT and the horizontal one YROT, both negated: the point (16, 32)
// is 1 and 2 degrees, written as -1.000 in YROT and -2.000 in XROT. Pixels count from the frame's
// corner, not its centre. Frame Time is 1 / 30 of a second.
TEST_F(TrackerExportTest, PanAndTiltFromTheFieldOfView) {
  // 720 pixels over 45 degrees: 16 pixels a degree.
  mFirst->SetPoint(0, 16.0f, 32.0f);
  const std::string head =
      "MOTION SECTION\r\nObject:     \"Tracked Motion Camera\"\r\nFrames:\t1\r\n"
      "Frame Time:\t0.033333\r\nChannels:\t7\r\n"
      "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tFOV\r\n"
      "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tDEGREES\r\n";
  struct Case {
    const char* name;
    // The field of view is passed to the builder beside the settings and repeated in the last
    // column. At 0 the angles must read 0.000, without the minus that a negated zero could bring.
    float fov;
    std::function<void(AppliedTracker&)> change;
    std::string expected;
  } cases[] = {
      {"absolute", 45.0f, [](AppliedTracker&) {},
       head + "\t0.000\t0.000\t0.000\t-2.000\t-1.000\t0.000\t45.000\r\n"},
      {"absolute, Y inverted", 45.0f, [](AppliedTracker& s) { s.invertY = true; },
       head + "\t0.000\t0.000\t0.000\t2.000\t-1.000\t0.000\t45.000\r\n"},
      {"no field of view yet: no turn", 0.0f, [](AppliedTracker&) {},
       head + "\t0.000\t0.000\t0.000\t0.000\t0.000\t0.000\t0.000\r\n"},
      {"no position: nothing", 45.0f, [](AppliedTracker& s) { s.applyX = s.applyY = false; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppliedTracker s = Settings();
    c.change(s);
    PtrString text(kTrackerTextCapacity);
    Build3DMotionText(0, 0, s, c.fov, text);
    EXPECT_EQ(Text(text), c.expected);
  }
}

// Walks the popup's items and checks the table in both directions, from item to row and from file
// type back to item. A dialog title exists exactly for the items whose settings kind is not 0.
TEST(TrackerExportTypesTest, PopupItemsGiveTypesAndExtensions) {
  struct Case {
    SInt16 item;
    // Types are four characters, so the three-letter ones carry a trailing space that is part of
    // the value.
    OSType type;
    const char* extension;
    UInt32 kind;
  } cases[] = {{1, 'mtd ', ".mtd", 0},
               {3, 'atd ', ".atd", kAppliedKeyframeExport},
               {4, 'ctd ', ".ctd", kAppliedGenericExport},
               {5, 'ftd ', ".ftd", kAppliedGenericExport},
               {6, 'std ', ".std", kAppliedGenericExport},
               {7, 'ttd ', ".ttd", 0},
               {8, 'tdd ', ".tdd", kAppliedGenericExport},
               {9, 'etd ', ".etd", kAppliedKeyframeExport}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const TrackerExportType* row = TrackerExportTypeAt(c.item);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->fileType, c.type);
    EXPECT_STREQ(row->extension, c.extension);
    EXPECT_EQ(row->dialogKind, c.kind);
    EXPECT_EQ(row->dialogTitle != nullptr, c.kind != 0);
    EXPECT_EQ(TrackerExportItemOf(c.type), c.item);
  }
  // Item 2 has a row, but its file type is 0. Items count from 1 to 9, and a number outside them
  // gives null.
  EXPECT_EQ(TrackerExportTypeAt(2)->fileType, 0u);
  EXPECT_EQ(TrackerExportTypeAt(0), nullptr);
  EXPECT_EQ(TrackerExportTypeAt(10), nullptr);
  // A type of 0 must answer "no item" and not 2, even though the row of item 2 holds that very
  // value.
  EXPECT_EQ(TrackerExportItemOf(0), 0);
  EXPECT_EQ(TrackerExportItemOf('TEXT'), 0);
}

// A dot counts as the start of an extension when it comes after the last separator, slash or
// backslash, so the folder "a.b" keeps its dot. The result may have 255 characters at most: 251 +
// 4 just fits, while 252 + 4 = 256 doesn't and leaves the name unchanged.
TEST(TrackerExportTypesTest, ExtensionsAreReplacedAfterTheLastSeparator) {
  struct Case {
    std::string name;
    const char* extension;
    std::string renamed;
  } cases[] = {{"shot.mtd", ".ftd", "shot.ftd"},
               {"shot", ".atd", "shot.atd"},
               {"my.shot.mtd", ".etd", "my.shot.etd"},
               {"C:\\a.b\\shot", ".ttd", "C:\\a.b\\shot.ttd"},
               {"/a.b/shot.x", ".ctd", "/a.b/shot.ctd"},
               {std::string(251, 'n') + ".x", ".mtd", std::string(251, 'n') + ".mtd"},
               {std::string(252, 'n'), ".mtd", std::string(252, 'n')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplaceTrackerExtension(c.name, c.extension), c.renamed);
  }
}

}  // namespace
