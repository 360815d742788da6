// The main road's composition rendered by a build's own code from the project the program saved
// under Wine (on the host, and on the 64-bit twin under wine64): the project opened as the program
// opens it (its classes, the media importers, Blur bound to the plug-in linked in), then rendered
// as Composite > Render Composite renders it with the dialog's first values, to a PNG sequence and
// a Photo - JPEG movie (the quality the compression dialog starts at) in VISTREL_ROAD_HOST_OUT.
// check_road.py compares them with the program's renders. Without VISTREL_ROAD_FOLDER (a build's
// own test run) it has nothing to render and skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/composition/RenderComposite.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "comp/CompGraph.h"
#include "comp/LayerEffect.h"
#include "effects/CompEffectNode.h"
#include "media/Exporters.h"
#include "media/MediaImport.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/movie/ImageCompression.h"
#include "plugins/frame/EffectFrame.h"
#include "tests/app/project/ProjectTestSupport.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/media/SaveTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The program's Blur is its plug-in's library; here the same plug-in is linked in.
struct LinkedBlur : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    if (kind != "Blur") return nullptr;
    auto node = std::make_unique<CompEffectNode>(kind, &id);
    node->Bind(EffectMain);
    return node;
  }
};

const IOType* WritableRow(OSType type) {
  for (const IOType& row : GetIOTypeList().Rows())
    if (row.type == type && row.writable) return &row;
  return nullptr;
}

// The project names footage outside its folder by its Wine path ("Z:\..." for "/..."). On the
// host such a path is one relative file name: links by those names in the working folder lead to
// the footage. Under Wine the path is the footage's own.
#ifndef _WIN32
void LinkWinePaths(const fs::path& footage, const fs::path& into) {
  for (const fs::directory_entry& entry : fs::directory_iterator(footage)) {
    std::string wine = "Z:" + fs::absolute(entry.path()).lexically_normal().string();
    for (char& c : wine)
      if (c == '/') c = '\\';
    fs::create_symlink(fs::absolute(entry.path()), into / wine);
  }
}
#endif

class RoadHostRender : public ClipTest {
 protected:
  static void SetUpTestSuite() { ProgramStrings::Open(); }
  static void TearDownTestSuite() { ProgramStrings::Close(); }
  void SetUp() override {
    ClipTest::SetUp();
    SetToolboxClockSource(&mClock);
    RegisterAppClasses();
    RegisterMediaImporters();
    SetDocumentQuestions(&mQuestions);
    // The project finds its effects' maker up its document's chain, as under the application.
    mLent.Lend<EffectNodeMaker>(&mBlur);
    mRoot.LendServices(&mLent);
  }
  void TearDown() override {
    delete ProjectDocument();
    SetDocumentQuestions(nullptr);
    ClearStreamClassRegistry();
    SetToolboxClockSource(nullptr);
    ClipTest::TearDown();
  }

  FixedClock mClock;
  ScriptedQuestions mQuestions;
  LinkedBlur mBlur;
  ServiceSet mLent;
  LCommander mRoot;
};

TEST_F(RoadHostRender, RendersTheSavedCompositionAsTheProgramDoes) {
  const std::string road = Env("VISTREL_ROAD_FOLDER"), out = Env("VISTREL_ROAD_HOST_OUT");
  if (road.empty() || out.empty()) GTEST_SKIP() << "no road folder: the Wine road test gives one";
  const fs::path project = fs::absolute(fs::path(road) / "out" / "road.cpj");
  ASSERT_TRUE(fs::exists(project)) << project;
  fs::remove_all(out);
  fs::create_directories(out);
  const fs::path before = fs::current_path();
#ifndef _WIN32
  const fs::path links = fs::absolute(fs::path(out) / "wine-paths");
  fs::create_directories(links);
  LinkWinePaths(fs::path(road) / "footage", links);
  fs::current_path(links);
#endif

  FSSpec spec;
  ASSERT_EQ(FSMakeFSSpecFromPath(project.string().c_str(), &spec), noErr);
  ProjectDoc* doc = nullptr;
  try {
    doc = ProjectDoc::OpenFile(spec, &mRoot);
  } catch (const LException& e) {
    FAIL() << project << ": " << e.what();
  }
  CorvaxCompGraph* composition = doc->GetProject()->GetFirstComposition();
  ASSERT_NE(composition, nullptr) << project << " holds no composition";
  const RenderCompChoice choice = LoadRenderChoice(*composition);

  const IOType* movie = WritableRow('MooV');
  ASSERT_NE(movie, nullptr);
  const IOType* png = nullptr;
  for (const IOType& row : GetIOTypeList().Rows())
    if (row.writable && row.sequence && row.extension == ".png") png = &row;
  ASSERT_NE(png, nullptr) << "no PNG sequence type";
  // Photo - JPEG chosen in the compression dialog, its quality as the dialog starts.
  ExportCompression jpeg;
  jpeg.codecType = kPhotoJpegCodecType;
  jpeg.depth = 24;
  // The names the save dialog gives "road-render" with each type's extension.
  const struct {
    const IOType* type;
    const ExportCompression* compression;
    const char* name;
  } renders[] = {{movie, &jpeg, "road-render.mov"}, {png, nullptr, "road-render.png"}};
  for (const auto& r : renders) {
    FSSpec destination;
    FSMakeFSSpecFromPath((fs::absolute(out) / r.name).string().c_str(), &destination);
    EXPECT_EQ(RenderComposition(*composition, choice, &destination, r.type, r.compression), 0)
        << r.type->description;
  }
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(fs::path(out) / "road-render.mov"));
  EXPECT_TRUE(fs::exists(fs::path(out) / "road-render0001.png"));
}

}  // namespace
