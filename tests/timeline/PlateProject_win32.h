// A project for the timeline's program tests: one clip, one composition, its window open.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/ProgramUnderTest_win32.h"

// projects\\<name> in workFolder: one 64 x 48 clip of 10 grey frames, "Plate", the only layer of
// "Comp 1" (duration frames), saved with the composition's window open.
inline bool WritePlateProject(const std::string& workFolder, const std::string& name,
                              SInt32 duration, std::string* why) {
  const std::string folder = workFolder + "\\projects";
  // CreateDirectoryA makes one level at a time, so workFolder comes before the folder inside it.
  // The results go unchecked, so folders that already exist do not stop the run.
  CreateDirectoryA(workFolder.c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  RawFootageHeader header;
  header.width = 64;
  header.height = 48;
  header.frameCount = 10;
  header.timeScale = 30000;
  std::vector<std::vector<UInt8>> pixels;
  // Four equal bytes a pixel, 8 lighter with each frame: 40 in the first, 112 in the tenth, so a
  // frame can be told by its grey.
  for (int f = 0; f < 10; ++f) pixels.push_back(std::vector<UInt8>(64 * 48 * 4, UInt8(40 + f * 8)));
  const std::string footage = folder + "\\plate.raw";
  if (!WriteRawFootage(footage, header, pixels)) return *why = "footage", false;
  InitPortSystem();
  RegisterAppClasses();
  RegisterRawFrameImporter();
  FSSpec spec;
  if (FSMakeFSSpecFromPath(footage.c_str(), &spec) != noErr) return *why = "footage spec", false;
  auto* doc = new ProjectDoc(nullptr, name.c_str());
  auto* clip = new Clip();
  clip->SetName("plate.raw");
  clip->SetFootage(spec, kRawFootageType);
  // Rect runs top, left, bottom, right: 48 high and 64 wide, matching the footage header.
  clip->SetFullRect(Rect{0, 0, 48, 64});
  // Numbered from 1 with both ends counted, so 1 to 10 covers the header's ten frames.
  clip->SetFrameRange(ClipFrameRange{false, 1, 10});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 10};
  clip->SetFrameRate(30.0);
  doc->GetProject()->AddClip(ClipRef(clip));
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp 1");
  comp->SetBounds(Rect{0, 0, 48, 64});
  comp->SetDuration(duration);
  doc->GetProject()->AddComposition(comp);
  // Looked up by the clip's ID among the project's sources, so the clip has to be added first.
  ClipFrameSource* source = doc->GetProject()->GetClipSources().FindClip(clip->GetObjectID());
  if (source == nullptr) return *why = "clip source", false;
  comp->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(source)).SetName("Plate");
  *why = "save";
  // Saved with every composition's window open.
  ProjectDocHooks hooks;
  hooks.compositionIsOpen = [](const CorvaxCompGraph&) { return true; };
  ServiceSet lent;
  lent.Lend(&hooks);
  doc->LendServices(&lent);
  FSSpec project;
  FSMakeFSSpecFromPath((folder + "\\" + name).c_str(), &project);
  doc->SetFileSpec(project);
  // If the save throws, *why already reads "save" for the caller's message.
  doc->DoSave();
  // Deleted while hooks and lent, locals lent to it by address, still exist.
  delete doc;
  return true;
}
