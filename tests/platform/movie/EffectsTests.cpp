// The effects list, the effect decompressor with its data sources and the standard parameter
// dialog (headless).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/movie/Effects.h"
#include "platform/movie/ImageCompression.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"
#include "tests/platform/movie/MovieTestSupport.h"

namespace {

constexpr OSType kSrcA = 0x73726341;  // 'srcA'
constexpr OSType kSrcB = 0x73726342;  // 'srcB'

struct ListEntry {
  std::string name;
  OSType type;
};

std::vector<ListEntry> ListOf(QTAtomContainer list) {
  std::vector<ListEntry> out;
  const SInt16 n = QTCountChildrenOfType(list, kParentAtomIsContainer, kEffectTypeAtom);
  for (SInt16 i = 1; i <= n; ++i) {
    SInt32 size = 0;
    Ptr data = nullptr;
    QTAtom name = QTFindChildByID(list, kParentAtomIsContainer, kEffectNameAtom, i, nullptr);
    QTAtom type = QTFindChildByID(list, kParentAtomIsContainer, kEffectTypeAtom, i, nullptr);
    EXPECT_EQ(QTGetAtomDataPtr(list, name, &size, &data), noErr);
    ListEntry e{std::string(data, size_t(size)), 0};
    EXPECT_EQ(QTGetAtomDataPtr(list, type, &size, &data), noErr);
    EXPECT_EQ(size, 4);
    e.type = ReadBE32(data);
    out.push_back(e);
  }
  return out;
}

void PutWord(QTAtomContainer c, OSType type, QTAtomID id, UInt32 v) {
  UInt8 b[4];
  WriteBE32(b, v);
  ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, type, id, 0, 4, b, nullptr), noErr);
}

// An effect description as the film command builds it.
QTAtomContainer Description(OSType effect, SInt16 sources) {
  QTAtomContainer c = nullptr;
  EXPECT_EQ(QTNewAtomContainer(&c), noErr);
  PutWord(c, kEffectWhatAtom, 1, effect);
  PutWord(c, kEffectSourceAtom, 1, kSrcA);
  if (sources == 2) PutWord(c, kEffectSourceAtom, 2, kSrcB);
  return c;
}

SInt32 RootWord(QTAtomContainer c, OSType type) {
  QTAtom a = QTFindChildByID(c, kParentAtomIsContainer, type, 1, nullptr);
  SInt32 size = 0;
  Ptr data = nullptr;
  if (a == 0 || QTGetAtomDataPtr(c, a, &size, &data) != noErr || size != 4) return -99999;
  return SInt32(ReadBE32(data));
}

TestFrame Solid(SInt16 w, SInt16 h, UInt8 b, UInt8 g, UInt8 r, UInt8 a) {
  TestFrame f;
  f.width = w;
  f.height = h;
  for (int i = 0; i < w * h; ++i) f.bgra.insert(f.bgra.end(), {b, g, r, a});
  return f;
}

// An effect sequence drawing into a world of the frame size, as the film command runs one.
class EffectRun {
 public:
  EffectRun(OSType effect, SInt16 width, SInt16 height, SInt16 sources)
      : mDest(width, height), mDescription(Description(effect, sources)) {
    mImage = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(sizeof(ImageDescription)));
    (**mImage).idSize = 86;
    (**mImage).cType = effect;
    (**mImage).width = width;
    (**mImage).height = height;
  }
  ~EffectRun() {
    if (mSequence) CDSequenceEnd(mSequence);
    for (ImageDescriptionHandle d : mSourceDescriptions) DisposeHandle(reinterpret_cast<Handle>(d));
    DisposeHandle(reinterpret_cast<Handle>(mImage));
    QTDisposeAtomContainer(mDescription);
  }
  OSErr Begin() {
    HLock(mDescription);
    OSErr err = DecompressSequenceBeginS(
        &mSequence, mImage, *mDescription, SInt32(GetHandleSize(mDescription)), mDest.world(),
        nullptr, nullptr, nullptr, ditherCopy, nullptr, 0, codecLosslessQuality, anyCodec);
    HUnlock(mDescription);
    return err;
  }
  OSErr AddSource(OSType type, SInt16 input, const FrameWorld& frame,
                  ImageSequenceDataSource* id = nullptr) {
    ImageDescriptionHandle d = nullptr;
    EXPECT_EQ(MakeImageDescriptionForPixMap(frame.pm(), &d), noErr);
    mSourceDescriptions.push_back(d);
    ImageSequenceDataSource source = 0;
    OSErr err = CDSequenceNewDataSource(mSequence, &source, type, input,
                                        reinterpret_cast<Handle>(d), nullptr, nullptr);
    if (err == noErr) {
      EXPECT_EQ(CDSequenceSetSourceData(source, GetPixBaseAddr(frame.pm()), (**d).dataSize), noErr);
    }
    if (id) *id = source;
    return err;
  }
  OSErr Draw(SInt32 time, SInt32 duration) {
    ICMFrameTimeRecord t{};
    t.value = time;
    t.scale = duration;
    t.duration = duration;
    t.flags = icmFrameTimeHasVirtualStartTimeAndDuration;
    t.virtualDuration = duration;
    HLock(mDescription);
    OSErr err = DecompressSequenceFrameWhen(
        mSequence, *mDescription, SInt32(GetHandleSize(mDescription)), 0, nullptr, nullptr, &t);
    HUnlock(mDescription);
    return err;
  }
  QTAtomContainer description() const { return mDescription; }
  ImageSequence sequence() const { return mSequence; }
  const FrameWorld& dest() const { return mDest; }

 private:
  FrameWorld mDest;
  QTAtomContainer mDescription;
  ImageDescriptionHandle mImage = nullptr;
  std::vector<ImageDescriptionHandle> mSourceDescriptions;
  ImageSequence mSequence = 0;
};

std::vector<UInt8> Pixel(const FrameWorld& w, int x, int y) {
  const UInt8* p = w.Row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(Effects, ListHoldsTheEffectsOfTheSourceCount) {
  struct Case {
    SInt32 min, max;
    std::vector<std::string> names;
    std::vector<OSType> types;
  } cases[] = {
      {1, 1, {"Brightness and Contrast"}, {kBrightnessContrastEffectType}},
      {2, 2, {"Cross Fade"}, {kCrossFadeEffectType}},
      {0,
       2,
       {"Cross Fade", "Brightness and Contrast"},
       {kCrossFadeEffectType, kBrightnessContrastEffectType}},
      {3, 5, {}, {}},
  };
  for (const Case& c : cases) {
    QTAtomContainer list = nullptr;
    ASSERT_EQ(QTGetEffectsList(&list, c.min, c.max, 0), noErr);
    std::vector<ListEntry> got = ListOf(list);
    ASSERT_EQ(got.size(), c.names.size()) << c.min << ".." << c.max;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.names[i]);
      EXPECT_EQ(got[i].type, c.types[i]);
    }
    QTDisposeAtomContainer(list);
  }
  QTAtomContainer list = nullptr;
  EXPECT_EQ(QTGetEffectsList(&list, 2, 1, 0), paramErr);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(QTGetEffectsList(nullptr, 1, 1, 0), paramErr);
}

// A from black transparent to B white opaque: every channel is the weight round(255 x progress).
TEST(Effects, CrossFadeIsExactAtEveryProgress) {
  struct Case {
    SInt32 time, duration;
    UInt8 expected;
  } cases[] = {{0, 10, 0}, {5, 10, 128}, {10, 10, 255}, {1, 4, 64}, {3, 4, 191}, {12, 10, 255}};
  FrameWorld a(Solid(3, 2, 0, 0, 0, 0)), b(Solid(3, 2, 255, 255, 255, 255));
  for (const Case& c : cases) {
    EffectRun run(kCrossFadeEffectType, 3, 2, 2);
    ASSERT_EQ(run.Begin(), noErr);
    ASSERT_EQ(run.AddSource(kSrcA, 1, a), noErr);
    ASSERT_EQ(run.AddSource(kSrcB, 2, b), noErr);
    ASSERT_EQ(run.Draw(c.time, c.duration), noErr) << MovieCodecErrorText();
    const UInt8 e = c.expected;
    EXPECT_EQ(Pixel(run.dest(), 2, 1), (std::vector<UInt8>{e, e, e, e}))
        << c.time << " of " << c.duration;
  }
  // Mixed colours: halfway between (10, 20, 30, 40) and (250, 120, 0, 255), by pixel::Mix.
  FrameWorld c(Solid(1, 1, 10, 20, 30, 40)), d(Solid(1, 1, 250, 120, 0, 255));
  EffectRun run(kCrossFadeEffectType, 1, 1, 2);
  ASSERT_EQ(run.Begin(), noErr);
  ASSERT_EQ(run.AddSource(kSrcA, 1, c), noErr);
  ASSERT_EQ(run.AddSource(kSrcB, 2, d), noErr);
  ASSERT_EQ(run.Draw(1, 2), noErr);
  EXPECT_EQ(Pixel(run.dest(), 0, 0), (std::vector<UInt8>{130, 70, 15, 148}));
}

TEST(Effects, BrightnessAndContrastByTheirValues) {
  struct Case {
    SInt32 brightness, contrast;
    std::vector<UInt8> expected;  // of (B 0, G 100, R 200, A 77)
  } cases[] = {
      {0, 0, {0, 100, 200, 77}},    {100, 0, {255, 255, 255, 77}},  {-50, 0, {0, 0, 72, 77}},
      {0, 100, {0, 72, 255, 77}},   {0, -100, {128, 128, 128, 77}}, {10, 50, {0, 112, 255, 77}},
      {0, -50, {64, 114, 164, 77}},
  };
  FrameWorld a(Solid(2, 2, 0, 100, 200, 77));
  for (const Case& c : cases) {
    EffectRun run(kBrightnessContrastEffectType, 2, 2, 1);
    PutWord(run.description(), kBrightnessParameter, 1, UInt32(c.brightness));
    PutWord(run.description(), kContrastParameter, 1, UInt32(c.contrast));
    ASSERT_EQ(run.Begin(), noErr);
    ASSERT_EQ(run.AddSource(kSrcA, 1, a), noErr);
    ASSERT_EQ(run.Draw(0, 1), noErr) << MovieCodecErrorText();
    EXPECT_EQ(Pixel(run.dest(), 1, 1), c.expected) << c.brightness << " " << c.contrast;
  }
}

// Sources are found by the name in the description and their input number; each is made once.
TEST(Effects, DataSourceRules) {
  FrameWorld a(Solid(2, 2, 1, 2, 3, 4)), b(Solid(2, 2, 5, 6, 7, 8));
  {
    EffectRun run(kCrossFadeEffectType, 2, 2, 2);
    ASSERT_EQ(run.Begin(), noErr);
    ImageSequenceDataSource first = 0;
    ASSERT_EQ(run.AddSource(kSrcA, 1, a, &first), noErr);
    EXPECT_EQ(run.AddSource(kSrcA, 1, b), paramErr);
    EXPECT_STREQ(MovieCodecErrorText(), ("sequence " + std::to_string(run.sequence()) +
                                         ": data source 'srcA' input 1 "
                                         "made twice")
                                            .c_str());
    // The second source as input 1 (as for a source of another type) is not input 2.
    ASSERT_EQ(run.AddSource(kSrcB, 1, b), noErr);
    EXPECT_EQ(run.Draw(0, 2), paramErr);
    EXPECT_STREQ(MovieCodecErrorText(), "effect 'dslv': no data source 'srcB' as input 2");
    ASSERT_EQ(run.AddSource(kSrcB, 2, b), noErr);
    EXPECT_EQ(run.Draw(0, 2), noErr);
    EXPECT_EQ(Pixel(run.dest(), 0, 0), (std::vector<UInt8>{1, 2, 3, 4}));
    // New pixels for a source already made.
    ASSERT_EQ(CDSequenceSetSourceData(first, GetPixBaseAddr(b.pm()),
                                      SInt32(QTGetPixMapHandleRowBytes(b.pm()) * 2)),
              noErr);
    EXPECT_EQ(run.Draw(0, 2), noErr);
    EXPECT_EQ(Pixel(run.dest(), 0, 0), (std::vector<UInt8>{5, 6, 7, 8}));
    EXPECT_EQ(CDSequenceSetSourceData(first, nullptr, -1), paramErr);
    ASSERT_EQ(CDSequenceEnd(run.sequence()), noErr);
    EXPECT_EQ(CDSequenceSetSourceData(first, GetPixBaseAddr(a.pm()), 16), paramErr);
    ImageSequenceDataSource none = 0;
    EXPECT_EQ(CDSequenceNewDataSource(run.sequence(), &none, kSrcA, 1, nullptr, nullptr, nullptr),
              paramErr);
  }
  // A source that is not 'BGRA' pixels, and one without data.
  FrameWorld argb(2, 2, k32ARGBPixelFormat);
  EffectRun run(kBrightnessContrastEffectType, 2, 2, 1);
  ASSERT_EQ(run.Begin(), noErr);
  EXPECT_EQ(run.Draw(0, 1), paramErr);
  EXPECT_STREQ(MovieCodecErrorText(), "effect 'brco': no data source 'srcA' as input 1");
  ASSERT_EQ(run.AddSource(kSrcA, 1, argb), noErr);
  EXPECT_EQ(run.Draw(0, 1), paramErr);
  EXPECT_STREQ(MovieCodecErrorText(), "effect 'brco': source 1 is 'raw ', BGRA pixels needed");
}

TEST(Effects, DamagedDescriptionsNameTheParameter) {
  struct Case {
    const char* label;
    std::vector<UInt8> brightness;
    const char* error;
  } cases[] = {
      {"short", {0, 0, 1}, "effect 'brco': parameter 'brit' holds 3 bytes, 4 needed"},
      {"too bright", {0, 0, 0, 101}, "effect 'brco': parameter 'brit' 101, -100 to 100 allowed"},
  };
  FrameWorld a(Solid(1, 1, 9, 9, 9, 9));
  for (const Case& c : cases) {
    EffectRun run(kBrightnessContrastEffectType, 1, 1, 1);
    ASSERT_EQ(QTInsertChild(run.description(), kParentAtomIsContainer, kBrightnessParameter, 1, 0,
                            SInt32(c.brightness.size()), c.brightness.data(), nullptr),
              noErr);
    EXPECT_EQ(run.Begin(), codecBadDataErr) << c.label;
    EXPECT_STREQ(MovieCodecErrorText(), c.error);
  }
  // A description without its source's name.
  EffectRun run(kCrossFadeEffectType, 1, 1, 1);
  ASSERT_EQ(run.Begin(), noErr);
  ASSERT_EQ(run.AddSource(kSrcA, 1, a), noErr);
  EXPECT_EQ(run.Draw(0, 1), codecBadDataErr);
  EXPECT_STREQ(MovieCodecErrorText(), "effect 'dslv': no source 2 named in its description");
}

// The bytes reader under every damaged record size.
TEST(Effects, RootAtomsInBytesAreBoundsChecked) {
  QTAtomContainer c = Description(kCrossFadeEffectType, 2);
  const UInt8* base = reinterpret_cast<const UInt8*>(*c);
  const size_t size = size_t(GetHandleSize(c));
  std::vector<UInt8> bytes(base, base + size);
  const UInt8* data = nullptr;
  SInt32 length = 0;
  EXPECT_TRUE(
      FindRootAtomInBytes(bytes.data(), bytes.size(), kEffectSourceAtom, 2, &data, &length));
  EXPECT_EQ(length, 4);
  for (size_t cut = 0; cut < size; ++cut)
    EXPECT_FALSE(FindRootAtomInBytes(bytes.data(), cut, kEffectSourceAtom, 2, &data, &length))
        << cut;
  for (UInt32 bad : {0u, 19u, 0x7FFFFFFFu}) {
    std::vector<UInt8> damaged = bytes;
    std::memcpy(damaged.data(), &bad, 4);
    EXPECT_FALSE(
        FindRootAtomInBytes(damaged.data(), damaged.size(), kEffectSourceAtom, 2, &data, &length))
        << bad;
  }
  QTDisposeAtomContainer(c);
}

class ParameterDialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ClearParameterDialogActions();
    for (QTParameterDialog d : OpenParameterDialogs()) QTDismissStandardParameterDialog(d);
  }
  // Opens the dialog on the effects of that source count and plays null events until it closes.
  OSErr RunDialog(QTAtomContainer description, SInt32 sources) {
    QTAtomContainer list = nullptr;
    EXPECT_EQ(QTGetEffectsList(&list, sources, sources, 0), noErr);
    QTParameterDialog dialog = 0;
    EXPECT_EQ(QTCreateStandardParameterDialog(list, description, 0, &dialog), noErr);
    sResult = noErr;
    EXPECT_EQ(SetParameterDialogCallback(dialog, Callback), noErr);
    for (int i = 0; i < 20 && sResult == noErr; ++i) RunParameterDialogEvents();
    QTDismissStandardParameterDialog(dialog);
    QTDisposeAtomContainer(list);
    return sResult;
  }
  static void Callback(EventRecord* event, QTParameterDialog dialog, SInt16 item) {
    QTParamDialogEventRecord r{event, dialog, item};
    ASSERT_EQ(QTStandardParameterDialogDoAction(dialog, pdActionModelessCallback, &r), noErr);
    sResult = QTIsStandardParameterDialogEvent(event, dialog);
  }
  static inline OSErr sResult = noErr;
};

TEST_F(ParameterDialogTest, OkWritesTheChosenEffectAndItsValues) {
  QTAtomContainer d = Description(kCrossFadeEffectType, 1);
  QueueParameterDialogActions({ParameterDialogAction::SetValue(kBrightnessParameter, 40),
                               ParameterDialogAction::SetValue(kContrastParameter, -300),
                               ParameterDialogAction::Confirm()});
  EXPECT_EQ(RunDialog(d, 1), codecParameterDialogConfirm);
  EXPECT_EQ(RootWord(d, kEffectWhatAtom), SInt32(kBrightnessContrastEffectType));
  EXPECT_EQ(RootWord(d, kBrightnessParameter), 40);
  EXPECT_EQ(RootWord(d, kContrastParameter), -100);  // held to its range
  EXPECT_EQ(QTCountChildrenOfType(d, kParentAtomIsContainer, kEffectWhatAtom), 1);
  // Opened again on that description, the dialog starts from its values.
  QueueParameterDialogActions(
      {ParameterDialogAction::SetValue(kContrastParameter, 5), ParameterDialogAction::Confirm()});
  EXPECT_EQ(RunDialog(d, 1), codecParameterDialogConfirm);
  EXPECT_EQ(RootWord(d, kBrightnessParameter), 40);
  EXPECT_EQ(RootWord(d, kContrastParameter), 5);
  QTDisposeAtomContainer(d);
}

TEST_F(ParameterDialogTest, CancelAndAnEndedScriptLeaveTheDescription) {
  for (bool scripted : {true, false}) {
    QTAtomContainer d = Description(kCrossFadeEffectType, 2);
    const Size before = GetHandleSize(d);
    if (scripted)
      QueueParameterDialogActions({ParameterDialogAction::ChooseEffect(kCrossFadeEffectType),
                                   ParameterDialogAction::Cancel()});
    EXPECT_EQ(RunDialog(d, 2), userCanceledErr);
    EXPECT_EQ(GetHandleSize(d), before);
    EXPECT_EQ(RootWord(d, kEffectWhatAtom), SInt32(kCrossFadeEffectType));
    QTDisposeAtomContainer(d);
  }
}

TEST_F(ParameterDialogTest, Refusals) {
  QTAtomContainer d = Description(kCrossFadeEffectType, 2), empty = nullptr;
  ASSERT_EQ(QTGetEffectsList(&empty, 3, 3, 0), noErr);
  QTParameterDialog dialog = 0;
  EXPECT_EQ(QTCreateStandardParameterDialog(empty, d, 0, &dialog), paramErr);
  EXPECT_EQ(dialog, 0);
  EXPECT_EQ(QTStandardParameterDialogDoAction(77, pdActionSetPreviewPicture, &dialog), paramErr);
  EXPECT_EQ(QTIsStandardParameterDialogEvent(nullptr, 77), paramErr);
  EXPECT_EQ(QTDismissStandardParameterDialog(77), paramErr);
  QTAtomContainer list = nullptr;
  ASSERT_EQ(QTGetEffectsList(&list, 2, 2, 0), noErr);
  ASSERT_EQ(QTCreateStandardParameterDialog(list, d, 0, &dialog), noErr);
  QTParamPreviewRecord third{3, nullptr};
  EXPECT_EQ(QTStandardParameterDialogDoAction(dialog, pdActionSetPreviewPicture, &third), paramErr);
  EXPECT_EQ(QTStandardParameterDialogDoAction(dialog, 99, &third), paramErr);
  EXPECT_EQ(QTDismissStandardParameterDialog(dialog), noErr);
  QTDisposeAtomContainer(list);
  QTDisposeAtomContainer(empty);
  QTDisposeAtomContainer(d);
}

// A picture of width x height: its left half one colour, its right half another.
PicHandle TwoColourPicture(SInt16 width, SInt16 height, const RGBColor& left,
                           const RGBColor& right) {
  std::vector<UInt8> pixels(size_t(width) * size_t(height) * 4);
  const Rect all{0, 0, height, width};
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  GWorldPtr world = nullptr;
  EXPECT_EQ(NewGWorldFromPtr(&world, k32BGRAPixelFormat, &all, nullptr, nullptr, 0,
                             reinterpret_cast<Ptr>(pixels.data()), width * 4),
            noErr);
  SetGWorld(world, nullptr);
  PicHandle pic = OpenPicture(&all);
  const Rect l{0, 0, height, SInt16(width / 2)}, r{0, SInt16(width / 2), height, width};
  RGBForeColor(&left);
  PaintRect(&l);
  RGBForeColor(&right);
  PaintRect(&r);
  ClosePicture();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  return pic;
}

// The dialog's preview shows the chosen effect with the values being set over the source
// pictures, the pictures scaled to fit with black bars outside the effect.
TEST(ParameterDialogPreview, ChosenEffectOverTheFittedPictures) {
  const RGBColor red{0xFFFF, 0, 0}, green{0, 0xFFFF, 0}, blue{0, 0, 0xFFFF};
  PicHandle wide = TwoColourPicture(40, 20, red, green);
  PicHandle other = TwoColourPicture(40, 20, blue, blue);
  struct Case {
    const char* what;
    OSType effect;
    std::vector<SInt32> values;
    PicHandle second;
    // B, G, R of the preview's pixels at (20, 30) and (60, 30).
    UInt8 left[3], right[3];
  };
  const Case cases[] = {
      {"brightness +40",
       kBrightnessContrastEffectType,
       {40, 0},
       nullptr,
       {102, 102, 255},
       {102, 255, 102}},
      {"contrast -100",
       kBrightnessContrastEffectType,
       {0, -100},
       nullptr,
       {128, 128, 128},
       {128, 128, 128}},
      {"cross fade half way", kCrossFadeEffectType, {}, other, {128, 0, 127}, {128, 127, 0}},
      {"cross fade without a second picture",
       kCrossFadeEffectType,
       {},
       nullptr,
       {0, 0, 127},
       {0, 127, 0}},
  };
  for (const Case& c : cases) {
    ParameterDialogModel model;
    model.effects = {FindEffectInfo(c.effect)};
    model.values = c.values;
    model.previews[0] = wide;
    model.previews[1] = c.second;
    std::vector<UInt8> bgra;
    ASSERT_TRUE(RenderParameterDialogPreview(model, 80, 60, bgra)) << c.what;
    ASSERT_EQ(bgra.size(), size_t(80 * 60 * 4));
    const auto at = [&](int x, int y) { return &bgra[(size_t(y) * 80 + size_t(x)) * 4]; };
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(at(20, 30)[i], c.left[i], 1) << c.what << ", left byte " << i;
      EXPECT_NEAR(at(60, 30)[i], c.right[i], 1) << c.what << ", right byte " << i;
    }
    EXPECT_EQ(at(20, 30)[3], 255) << c.what;
    // 40 x 20 fits 80 x 60 as 80 x 40 from row 10: the rows above and below stay black.
    for (const int y : {0, 9, 50, 59})
      EXPECT_EQ((std::vector<UInt8>(at(40, y), at(40, y) + 4)), (std::vector<UInt8>{0, 0, 0, 255}))
          << c.what << ", row " << y;
    EXPECT_NE(at(40, 10)[0] + at(40, 10)[1] + at(40, 10)[2], 0) << c.what;
  }

  // Nothing to show: no picture of source 1, or no room.
  ParameterDialogModel model;
  model.effects = {FindEffectInfo(kCrossFadeEffectType)};
  std::vector<UInt8> bgra;
  EXPECT_FALSE(RenderParameterDialogPreview(model, 80, 60, bgra));
  EXPECT_EQ(bgra, std::vector<UInt8>(80 * 60 * 4, 0));
  model.previews[0] = wide;
  for (const auto& [w, h] : {std::pair{0, 60}, {80, 0}, {4097, 60}})
    EXPECT_FALSE(RenderParameterDialogPreview(model, w, h, bgra)) << w << " x " << h;
  KillPicture(wide);
  KillPicture(other);
}

}  // namespace
