// Shared set-up of the project tests: a fixed clock, the program's message
// strings (from the resource file appended to the test program), the stream
// classes, and question doubles that answer from a script and record what they
// were asked.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/BinItems.h"
#include "app/project/ProjectDoc.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/streams/StreamClassRegistry.h"
#include "platform/classlib/LDocument.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/base/ExecutablePath.h"

// As the application's undo fallback: steps posted where the target's chain holds no undo
// commander (a dialog, a palette, the application) go to the open project's document.
struct ProjectDocUndoFallback : UndoFallback {
  CUndoCommander* GetUndoCommander() override { return ProjectDocument(); }
};

class FixedClock : public ToolboxClockSource {
 public:
  UInt32 Ticks() override { return 0; }
  UInt32 Milliseconds() override { return 0; }
  UInt32 SecondsSince1904() override { return 0; }
  SInt64 UtcSecondsSince1970() override { return utc; }
  SInt64 utc = 1704063600;  // 2023-12-31 23:00 UTC
};

// Answers the document questions from scripted lists; an exhausted list answers
// Cancel / No.
class ScriptedQuestions : public LDocumentQuestions, public ClipSaveServices {
 public:
  SInt16 AskSaveChanges(ConstStr255Param caption) override {
    asked.push_back(PStrToStdString(caption));
    if (saveAnswers.empty()) return kSaveChangesCancel;
    SInt16 a = saveAnswers.front();
    saveAnswers.pop_front();
    return a;
  }
  bool AskSaveFile(ConstStr255Param, ConstStr255Param, FSSpec& outSpec) override {
    ++fileDialogs;
    if (saveFiles.empty()) return false;
    outSpec = saveFiles.front();
    saveFiles.pop_front();
    return true;
  }
  bool AskRevert(ConstStr255Param question) override {
    asked.push_back(PStrToStdString(question));
    return revertAnswer;
  }
  bool SaveClip(Clip& clip, SInt32 mode, const FSSpec&) override {
    saves.push_back(clip.GetName() + ":" + std::to_string(mode));
    return clipSaveResult;
  }
  // Answers Revert with the next scripted scope; none left: Cancel.
  bool AskRevertClip(ConstStr255Param name, SInt16& scope) override {
    asked.push_back("revert " + PStrToStdString(name) + " from " + std::to_string(scope));
    if (revertScopes.empty()) return false;
    scope = revertScopes.front();
    revertScopes.pop_front();
    return true;
  }
  SInt16 GetRevertScope() const override { return revertScope; }
  void SetRevertScope(SInt16 scope) override { revertScope = scope; }

  std::deque<SInt16> saveAnswers;
  std::deque<FSSpec> saveFiles;
  std::deque<SInt16> revertScopes;
  bool revertAnswer = false;
  SInt16 revertScope = kRevertCurrentFrame;
  bool clipSaveResult = true;
  int fileDialogs = 0;
  std::vector<std::string> asked;
  std::vector<std::string> saves;
};

class ProjectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FSSpec spec;
    std::string path = GetExecutablePath();
    ASSERT_EQ(FSMakeFSSpecFromPath(path.c_str(), &spec), noErr) << path;
    sResources = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(sResources, kResFileNotOpened) << path;
  }
  static void TearDownTestSuite() {
    FreeAppStrings();
    if (sResources != kResFileNotOpened) CloseResFile(sResources);
  }
  void SetUp() override {
    SetToolboxClockSource(&clock);
    RegisterAppClasses();
    SetDocumentQuestions(&questions);
  }
  void TearDown() override {
    SetDocumentQuestions(nullptr);
    ClearStreamClassRegistry();
    SetToolboxClockSource(nullptr);
  }

  FixedClock clock;
  // Also the clip saves a fixture hands the projects it makes (ProjectDocHooks::clipSaves).
  ScriptedQuestions questions;
  static SInt16 sResources;
};

inline SInt16 ProjectTest::sResources = kResFileNotOpened;

inline FSSpec PathSpec(const char* path) {
  FSSpec spec{};
  PStrFromCStr(spec.name, path);
  return spec;
}
