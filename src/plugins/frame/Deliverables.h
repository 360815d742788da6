// The effect deliverables, classic filters and single-file effects: what each one's PiPL carries
// and what its ABOUT and GLOBAL_SETUP answer. One row per deliverable; a plug-in takes its own row
// with frame::Deliverable("name") (a compile-time lookup, so only that row's values end up in its
// DLL), and the frame tests check every .pipl table and every plug-in's answers against it.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace frame {

// What GLOBAL_SETUP does to out_flags.
enum class FlagsMode : uint8_t { kOr, kSet, kNone };

// An aggregate that the table fills by position, so the order of the fields is part of every row's
// meaning. A field inserted in the middle shifts the values after it in all the rows, and
// neighbours of the same type, such as the five strings or the run of integers, would be mixed up
// without a compile error. New fields belong at the end with a default, as the last two have.
struct DeliverableInfo {
  // The lookup key for Deliverable(), compared exactly and with case: "sharpen" finds its row,
  // "Sharpen" does not. The keys must stay distinct, because the search stops at the first match
  // and a second row with the same key could not be reached.
  const char* deliverable;  // the DLL's name, without ".aex"
  // Not usable as a key, since it often differs from the DLL's name: the row "Bandsoften" is named
  // "Channel Blur" here, and "Extremal" is "Min/Max".
  const char* name;         // PiPL 'name'
  // Free text repeated in each row, so a spelling that differs in one row would make a category of
  // its own. "Blur & Sharpen" is shared by classic filters and framework effects alike.
  const char* category;     // PiPL 'catg'
  // The identifier by which the host recognises an effect in saved projects, so it has to stay
  // fixed even when the displayed name changes. Do not derive it from the name: "Rim Soften"
  // carries "GMBX Rim Soften Pro", while "GMBX Rim Soften" belongs to "Rim Soften Quick".
  const char* matchName;    // PiPL 'eMNA'
  // WriteAbout prints this one and not name. The two differ in punctuation or spacing for some
  // rows, as with "Color Balance (RGB)" and "Color Balance RGB", and for "numbers" this field
  // holds a whole phrase.
  const char* aboutName;    // the About text's name, which may differ from the PiPL's
  // Printed as "v%d.%d" in the About text, so 1, 5 reads v1.5. They are typed by hand and not
  // computed from the version words below, so a version change has to be made in each place.
  int32_t aboutMajor, aboutMinor;
  // Kept apart from myVersion because the two are not equal in every row: "levels" has 0x80600
  // here and 0x180600 there. The rows "Primarytrim", "DUZORIRA" and "Chromavel" differ as well, so
  // neither field can be replaced by the other.
  int32_t piplVersion;   // PiPL 'eVER'
  // GlobalSetup copies this value as it stands, whatever flagsMode says.
  int32_t myVersion;     // out_data->my_version at GLOBAL_SETUP
  // May differ from what GLOBAL_SETUP answers: "blur" has 0x40 here but ORs in 0x40000040, and
  // "Castshade" has 0x440 here but sets 0x200. GlobalSetup does not read this field.
  int32_t piplFlags;     // PiPL 'eGLO'
  // Its effect depends on flagsMode. With kOr, bits already in out_flags survive; with kSet they
  // are replaced, so a kSet row must list every flag it wants. With kNone the value is not used,
  // and "Specklelift", the one such row, holds 0.
  PF_OutFlags outFlags;  // what GLOBAL_SETUP ORs in or sets
  // Has no default of its own, and the enumerator with value 0 is kOr, so a row that ended before
  // this field would OR its flags in.
  FlagsMode flagsMode;
  // The last fields, so rows content with 11 and 0 can leave them out. "Chromavel" is the one row
  // that states its own, 12 and 1.
  int16_t supportMajor = 11, supportMinor = 0;  // PiPL 'eSVR'
};

// Being inline, the table is one object however many sources include this header, and its static
// storage lets a constexpr SimpleEffect hold a reference to a row. Deliverable() searches by key
// and not by position, so rows can be moved or added freely. The formatter is switched off inside
// to keep one row to a line, which makes columns easy to compare.
inline constexpr DeliverableInfo kDeliverables[] = {
    // clang-format off
    // The classic filters (src/plugins/classic/).
    // Blur writes every pixel of its output (PF_OutFlag_WRITES_WHOLE_OUTPUT, the host's own).
    {"blur", "Blur", "Blur & Sharpen", "Blur", "Blur", 1, 0, 0x80600, 0x80600, 0x40, 0x40000040, FlagsMode::kOr},
    {"emboss", "Emboss", "Stylize", "Emboss", "Emboss", 1, 0, 0x80600, 0x80600, 0x40, 0x40, FlagsMode::kOr},
    {"Extremal", "Min/Max", "Noise", "Min/Max", "Min/Max", 1, 0, 0x80600, 0x80600, 0x40, 0x40, FlagsMode::kOr},
    {"Bandsoften", "Channel Blur", "Blur & Sharpen", "Channel Blur", "Channel Blur", 1, 0, 0x80600, 0x80600, 0x40, 0x40, FlagsMode::kOr},
    {"sharpen", "Sharpen", "Blur & Sharpen", "Sharpen", "Sharpen", 1, 0, 0x80600, 0x80600, 0x40, 0x40, FlagsMode::kOr},
    {"Edgecrisp", "Unsharpen Mask", "Blur & Sharpen", "Unsharpen Mask", "Unsharpen Mask", 1, 0, 0x80600, 0x80600, 0x40, 0x40, FlagsMode::kOr},
    // The single-file effects (src/plugins/single/).
    {"invert", "Invert", "Image Control", "Invert", "Invert", 1, 0, 0x80600, 0x80600, 0x440, 0x440, FlagsMode::kOr},
    {"Lumaspread", "Brightness and Contrast", "Image Control", "Brightness and Contrast", "Brightness and Contrast", 1, 0, 0x80600, 0x80600, 0x440, 0x440, FlagsMode::kOr},
    {"tint", "Tint", "Color Correct", "Tint", "Tint", 1, 0, 0x80600, 0x80600, 0x440, 0x440, FlagsMode::kOr},
    {"Primarytrim", "Color Balance (RGB)", "Color Correct", "Color Balance (RGB)", "Color Balance RGB", 1, 1, 0x80600, 0x88600, 0x440, 0x440, FlagsMode::kOr},
    {"Tonetrim", "Color Balance (HLS)", "Color Correct", "Color Balance (HLS)", "Color Balance HLS", 1, 0, 0x80600, 0x80600, 0x440, 0x440, FlagsMode::kOr},
    {"noise", "Noise", "Noise", "Noise", "Noise", 1, 0, 0x80600, 0x80600, 0x444, 0x444, FlagsMode::kOr},
    {"Bandgrain", "Channel Noise", "Noise", "Channel Noise", "Channel Noise", 1, 0, 0x80600, 0x80600, 0x444, 0x444, FlagsMode::kOr},
    {"ORVFGREENKEY", "GreenScreen Key", "Keying", "GreenScreen Key", "GreenScreen Key", 1, 2, 0x90600, 0x90600, 0x40, 0x40, FlagsMode::kOr},
    {"ROVAZAREVUVEDU", "BlueScreen Key", "Keying", "BlueScreen Key", "BlueScreen Key", 1, 2, 0x90600, 0x90600, 0x40, 0x40, FlagsMode::kOr},
    {"DARODAVEVEVA", "ColorKey", "Keying", "ColorKey", "Color Key", 1, 2, 0x90600, 0x90600, 0x40, 0x40, FlagsMode::kOr},
    {"VEDUROZOZAD", "LumiKey", "Keying", "LumiKey", "LumiKey", 1, 2, 0x90600, 0x90600, 0x40, 0x40, FlagsMode::kOr},
    {"VOZODIVOVIRAREREDAR", "Difference Matte", "Keying", "Difference Matte", "DifferenceMatte", 1, 1, 0x88600, 0x88600, 0x40, 0x40, FlagsMode::kOr},
    {"Huesubstitute", "Replace Color", "Color Correct", "Replace Color", "Replace Color", 1, 0, 0x80600, 0x80600, 0x440, 0x440, FlagsMode::kOr},
    {"Castshade", "Drop Shadow", "Stylize", "Drop Shadow", "Drop Shadow", 1, 0, 0x80600, 0x80600, 0x440, 0x200, FlagsMode::kSet},
    {"Specklelift", "Remove Dirt", "Noise", "Remove Dirt", "Remove Dirt", 1, 0, 0x80600, 0x80600, 0x440, 0, FlagsMode::kNone},
    {"Legalhue", "Broadcast Safe Colors", "Video", "Broadcast Safe Colors", "Broadcast Safe Colors", 1, 0, 0x80600, 0x80600, 0x440, 0x440, FlagsMode::kOr},
    {"median", "Median", "Noise", "Median", "Median", 1, 0, 0x80600, 0x80600, 0x40, 0x40, FlagsMode::kOr},
    {"levels", "Levels", "Image Control", "Levels", "Levels", 3, 0, 0x80600, 0x180600, 0x440, 0x8440, FlagsMode::kOr},
    {"Quadwarp", "Corner Pin", "Distort", "Corner Pin", "Corner Pin", 1, 0, 0x80600, 0x80600, 0x440, 0x8201, FlagsMode::kSet},
    {"mosaic", "Mosaic", "Stylize", "Mosaic", "Mosaic", 1, 0, 0x80600, 0x80600, 0x40, 0x40, FlagsMode::kOr},
    {"DUZORIRA", "Motion Text", "Text", "ORVN Path Text", "Motion text plug-in", 1, 5, 0x88600, 0xa8600, 0x8461, 0x8461, FlagsMode::kOr},
    {"numbers", "Numbers", "Text", "Numbers", "Numbers - renders frame numbers in a specified format", 1, 0, 0x80600, 0x80600, 0x461, 0x461, FlagsMode::kOr},
    // The framework's effects (src/plugins/fx/): GLOBAL_SETUP answers the PiPL's own words.
    {"Widesoften", "Wide Soften", "Blur & Sharpen", "GMBX Quick Soften", "Wide Soften", 1, 0, 0x81600, 0x81600, 0x1, 0x1, FlagsMode::kSet},
    {"Rimsoften", "Rim Soften", "Blur & Sharpen", "GMBX Rim Soften Pro", "Rim Soften", 1, 0, 0x81600, 0x81600, 0x1, 0x1, FlagsMode::kSet},
    {"RimsoftenQuick", "Rim Soften Quick", "Blur & Sharpen", "GMBX Rim Soften", "Rim Soften Quick", 1, 0, 0x81600, 0x81600, 0x1, 0x1, FlagsMode::kSet},
    {"Fringefix", "Fringe Fix", "Keying", "GMBX Fringe Fix Pro", "Fringe Fix", 1, 0, 0x81600, 0x81600, 0x441, 0x441, FlagsMode::kSet},
    {"FringefixQuick", "Fringe Fix Quick", "Keying", "GMBX Fringe Fix", "Fringe Fix Quick", 1, 0, 0x81600, 0x81600, 0x441, 0x441, FlagsMode::kSet},
    {"Backdropeven", "Backdrop Even", "Keying", "GMBX Backdrop Even", "Backdrop Even", 1, 0, 0x81600, 0x81600, 0x441, 0x441, FlagsMode::kSet},
    {"Opacityslope", "Opacity Slope", "Stylize", "GMBX Opacity Slope", "Opacity Slope", 1, 1, 0x89600, 0x89600, 0x441, 0x441, FlagsMode::kSet},
    {"Bordercraft", "Bordercraft", "Stylize", "GMBX Bordercraft", "Bordercraft", 1, 0, 0x80E00, 0x80E00, 0x401, 0x401, FlagsMode::kSet},
    {"Keyrebuild", "Key Rebuild", "Matte", "GMBX Matte Carver", "Key Rebuild", 1, 0, 0x80E00, 0x80E00, 0x441, 0x441, FlagsMode::kSet},
    {"Mattescrub", "Matte Scrub", "Matte", "GMBX Opacity Clean", "Matte Scrub", 1, 0, 0x82600, 0x82600, 0x1, 0x1, FlagsMode::kSet},
    {"HemfadeQuick", "Hem Fade Quick", "Matte", "Rim Feather", "Hem Fade Quick", 1, 0, 0x81600, 0x81600, 0x1, 0x1, FlagsMode::kSet},
    {"HemfadeCrisp", "Hem Fade Crisp", "Matte", "GMBX Rim Feather Crisp", "Hem Fade Crisp", 1, 0, 0x81600, 0x81600, 0x1, 0x1, FlagsMode::kSet},
    {"Hemfade", "Hem Fade", "Matte", "GMBX Rim Feather Pro", "Hem Fade", 1, 0, 0x81E00, 0x81E00, 0x1, 0x1, FlagsMode::kSet},
    {"Contourseek", "Contour Seek", "Matte", "GMBX Rim Border Pro", "Contour Seek", 1, 0, 0x80E00, 0x80E00, 0x1, 0x1, FlagsMode::kSet},
    {"ContourseekQuick", "Contour Seek Quick", "Matte", "GMBX Rim Border", "Contour Seek Quick", 1, 0, 0x81600, 0x81600, 0x1, 0x1, FlagsMode::kSet},
    {"Grimewash", "Grimewash", "Stylize", "GMBX Grimewash", "Grimewash", 1, 0, 0x80E00, 0x80E00, 0x1, 0x1, FlagsMode::kSet},
    // Distortions and time effects.
    {"Swirlwarp", "Swirl Warp", "Distort", "GMBX Swirl Warp Pro", "Swirl Warp", 1, 0, 0x80E00, 0x80E00, 0x8005, 0x8005, FlagsMode::kSet},
    {"SwirlwarpQuick", "Swirl Warp Quick", "Distort", "GMBX Swirl Warp", "Swirl Warp Quick", 1, 0, 0x80E00, 0x80E00, 0x5, 0x5, FlagsMode::kSet},
    {"Echocorridor", "Echo Corridor", "Distort", "GMBX Echo Corridor", "Echo Corridor", 1, 0, 0x80E00, 0x80E00, 0x7, 0x7, FlagsMode::kSet},
    {"Reflectcorridor", "Reflect Corridor", "Distort", "GMBX Reflect Corridor", "Reflect Corridor", 1, 0, 0x80E00, 0x80E00, 0x5, 0x5, FlagsMode::kSet},
    {"Pixelshove", "Pixel Shove", "Distort", "GMBX Pixel Push", "Pixel Shove", 1, 0, 0x80E00, 0x80E00, 0x1, 0x1, FlagsMode::kSet},
    {"Raggedrim", "Ragged Rim", "Distort", "GMBX Ragged Rim", "Ragged Rim", 1, 0, 0x81E00, 0x81E00, 0x47, 0x47, FlagsMode::kSet},
    {"Looptrail", "Loop Trail", "Stylize", "GMBX Loop Trail", "Loop Trail", 1, 0, 0x80E00, 0x80E00, 0x15, 0x15, FlagsMode::kSet},
    {"Shimmerglass", "Shimmerglass", "Distort", "GMBX Shimmerglass", "Shimmerglass", 1, 0, 0x80E00, 0x80E00, 0x8044, 0x8044, FlagsMode::kSet},
    // Shadows, outlines and wire removal.
    {"Umbracast", "Umbra Cast", "Stylize", "GMBX Umbra Cast", "Umbra Cast", 1, 0, 0x80E00, 0x80E00, 0x8200, 0x8200, FlagsMode::kSet},
    {"Edgeguard", "Edge Guard", "Stylize", "GMBX Edge Liner 2", "Edge Guard", 1, 0, 0x82600, 0x82600, 0x201, 0x201, FlagsMode::kSet},
    {"Strandwipe", "Strand Wipe", "Keying", "GMBX Strand Erase", "Strand Wipe", 1, 0, 0x82E00, 0x82E00, 0x8042, 0x8042, FlagsMode::kSet},
    // The colour-space keyer (src/plugins/Chromavel/), a folder of its own.
    {"Chromavel", "Chromavel Keyer", "Keying", "Chromavel Keyer", "Chromavel Keyer", 1, 3, 0x88600, 0x98600, 0x8450, 0x8450, FlagsMode::kOr, 12, 1},
    {"Huegrade", "Hue Grade", "Color Correct", "GMBX Hue Grade", "Hue Grade", 1, 0, 0x81600, 0x81600, 0x441, 0x441, FlagsMode::kSet},
    {"Nimbusweave", "Nimbus Weave", "Particles", "GMBX Nimbus", "Nimbus Weave", 1, 0, 0x81E00, 0x81E00, 0x8445, 0x8445, FlagsMode::kSet},
    {"Cinderveil", "Cinder Veil", "Particles", "GMBX Cinder", "Cinder Veil", 1, 0, 0x82600, 0x82600, 0x8007, 0x8007, FlagsMode::kSet},
    {"Vortexway", "Vortex Way", "Particles", "GMBX Vortex", "Vortex Way", 1, 0, 0x81600, 0x81600, 0x8445, 0x8445, FlagsMode::kSet},
    {"Emberstorm", "Ember Storm", "Particles", "GMBX Ember", "Ember Storm", 1, 0, 0x81600, 0x81600, 0x8445, 0x8445, FlagsMode::kSet},
    {"Multisoften", "Multi Soften", "Blur & Sharpen", "GMBX Compound Soften 2", "Multi Soften", 1, 0, 0x81600, 0x81600, 0x1, 0x1, FlagsMode::kSet},
    {"Depthpull", "Depth Pull", "Blur & Sharpen", "GMBX Depth Shift", "Depth Pull", 1, 0, 0x80E00, 0x80E00, 0x1, 0x1, FlagsMode::kSet},
    {"Resultmix", "Result Mix", "Stylize", "GMBX Mixer", "Result Mix", 1, 0, 0x81600, 0x81600, 0x441, 0x441, FlagsMode::kSet},
    {"Glowhem", "Glow Hem", "Color Correct", "GMBX Glow Hem", "Glow Hem", 1, 0, 0x81600, 0x81600, 0x1, 0x1, FlagsMode::kSet},
    {"Lenspull", "Lens Pull", "Blur & Sharpen", "GMBX Optic Soften Pro", "Lens Pull", 1, 0, 0x81600, 0x81600, 0x41, 0x41, FlagsMode::kSet},
    {"Lenssoften", "Lens Soften", "Blur & Sharpen", "GMBX Optic Soften", "Lens Soften", 1, 0, 0x80E00, 0x80E00, 0x41, 0x41, FlagsMode::kSet},
    {"Grainquiet", "Grainquiet", "Noise", "GMBX Grainquiet", "Grainquiet", 1, 0, 0x81600, 0x81600, 0x3, 0x3, FlagsMode::kSet},
    {"Tonealign", "Tone Align", "Color Correct", "GMBX Tone Matcher", "Tone Align", 1, 0, 0x8A600, 0x8A600, 0x8401, 0x8401, FlagsMode::kSet},
    {"Regiontone", "Region Tone", "Image Control", "GMBX Region Tone", "Region Tone", 1, 0, 0x81600, 0x81600, 0x441, 0x441, FlagsMode::kSet},
    // Text.
    {"Keystrike", "Key Strike", "Text", "GMBX Keystrike", "Key Strike", 1, 0, 0x84600, 0x84600, 0x8425, 0x8425, FlagsMode::kSet},
    {"Crawltype", "Crawl Type", "Text", "GMBX Crawl Title 2", "Crawl Type", 1, 0, 0x81600, 0x81600, 0x25, 0x25, FlagsMode::kSet},
    // clang-format on
};

// Written out as a loop because the standard strcmp cannot be relied on in constant evaluation.
// Testing only a for its end is enough: if b ends first, the characters differ and the loop stops
// there. Both pointers must be non-null.
constexpr bool SameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  // The loop stops at the first difference or at the end of a, so equality here means that both
  // strings ended together. "Hemfade" against "HemfadeQuick" stops with the terminator facing 'Q'
  // and gives false, so a prefix does not match.
  return *a == *b;
}

// The row of a deliverable; naming one that is not in the table does not compile when the result
// initialises a constexpr variable.
constexpr const DeliverableInfo& Deliverable(const char* deliverable) {
  // A linear search in table order; "sharpen" passes over four rows and matches the fifth. The
  // loop variable must stay a reference, since a copy would leave the caller with a reference to a
  // dead local.
  for (const DeliverableInfo& d : kDeliverables)
    if (SameText(d.deliverable, deliverable)) return d;
  // Reaching a throw ends constant evaluation, which is what turns an unknown name into a compile
  // error. In a call evaluated at run time the same line throws a const char*, so results should
  // go into constexpr variables.
  throw "unknown deliverable";
}

}  // namespace frame
