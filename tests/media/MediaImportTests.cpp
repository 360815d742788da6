// Footage made by ffmpeg and ImageMagick opened through the file-type table and the importers: a
// QuickTime Animation movie, a numbered PNG run and a PICT still, each with the right size, frame
// count, rate and pixels; and files no importer takes.
#include "media/MediaImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/movie/ImageCompression.h"
#include "platform/movie/Movies.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

const std::string kFootage = VISTREL_MEDIA_DATA "/footage/";

class MediaImportTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterMediaImporters();
  }
  static FSSpec Spec(const std::string& name) {
    FSSpec spec;
    FSMakeFSSpecFromPath((kFootage + name).c_str(), &spec);
    return spec;
  }
};

TEST_F(MediaImportTest, OutsideToolsFootageBecomesClips) {
  std::unique_ptr<Clip> movie(NewClipFromMediaFile(Spec("anim.mov")));
  std::unique_ptr<Clip> run(NewClipFromMediaFile(Spec("seq0004.png")));
  for (Clip* clip : {movie.get(), run.get()}) {
    SCOPED_TRACE(clip->GetName());
    EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 10}));
    EXPECT_EQ(clip->GetFrameBounds().right, 16);
    EXPECT_EQ(clip->GetFrameBounds().bottom, 8);
  }
  EXPECT_DOUBLE_EQ(movie->GetFrameRate(), 10.0);
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(PortBytes(movie->GetFrame(n)), PortBytes(run->GetFrame(n))) << "frame " << n;

  // Opened from the test's own folder: a still is numbered by the last digits of its path, and in
  // the checkout a checkout beside it numbered one more (run2, run3) made it a run of two frames.
  std::filesystem::copy_file(kFootage + "still.pict", mDir.Path("still.pict"));
  std::unique_ptr<Clip> still(NewClipFromMediaFile(mDir.Spec("still.pict")));
  // One frame, numbered by the last digits of its path (1 when the folders have none).
  const ClipFrameRange stillRange = still->GetFrameRange();
  EXPECT_FALSE(stillRange.empty);
  EXPECT_EQ(stillRange.first, stillRange.last);
  const std::vector<UInt8> rgba = [] {
    std::ifstream in(kFootage + "still.rgba", std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_EQ(rgba.size(), 12u * 6 * 4);
  std::vector<UInt8> bgra = rgba;
  for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  EXPECT_EQ(PortBytes(still->GetFrame(stillRange.first)), bgra);
}

TEST_F(MediaImportTest, FilesNoImporterTakesSaySo) {
  mDir.Write("notes.txt", {'h', 'i'});
  mDir.Write("take.omf", {'R', 'I', 'F', 'F'});
  struct Case {
    const char* name;
    const char* words;
  };
  for (const Case& c :
       {Case{"notes.txt", "no importer reads files of this kind"},
        Case{"take.omf",
             "OMF file \"take.omf\": Bento container: 4 bytes, a label of 24 needed"}}) {
    const Thrown t = ThrownError([&] { delete NewClipFromMediaFile(mDir.Spec(c.name)); });
    EXPECT_EQ(t.why, c.words) << c.name;
  }
}

// What a failed import's message begins with, by the kind of file it was read as.
TEST_F(MediaImportTest, AFailedImportBeginsWithAPlainSentenceOfItsKind) {
  struct Case {
    const char* name;
    SInt32 code;
    const char* sentence;
  };
  const Case cases[] = {
      {"notes.txt", kNoImporterError, "Vistrel cannot read files of this kind."},
      {"cut.mov", badPublicMovieAtom, "This file is not a movie Vistrel can read."},
      {"clip.avi", -1, "This file is not a movie Vistrel can read."},
      {"frame.png", codecBadDataErr, "This file is not a picture Vistrel can read."},
      {"frame.tif", codecBadDataErr, "This file is not a picture Vistrel can read."},
      {"frame.cin", -1, "This file is not a picture Vistrel can read."},
      {"take.omf", -1, "This file is not an OMF file Vistrel can read."},
      {"frame.png", kNoImporterError, "Vistrel cannot read files of this kind."},
  };
  for (const Case& c : cases) {
    mDir.Write(c.name, {'x'});
    EXPECT_EQ(ImportFailureSentence(mDir.Spec(c.name), nullptr, c.code), c.sentence) << c.name;
  }
}

}  // namespace
