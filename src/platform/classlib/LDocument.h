// A document: a commander with a modified flag and, once it has a file, a
// specified flag. It runs the save, close, quit and revert protocol; the
// questions that protocol asks the user go through an LDocumentQuestions, so
// that the protocol runs (and is tested) without a screen.
//
//   AttemptClose   modified: "Save <descriptor> before closing?"  Save: DoSave
//   when specified,
//                  else Save As (a cancelled Save As keeps the document open),
//                  then close; Don't Save: close; Cancel: stay open. Not
//                  modified: close at once.
//   AttemptQuit    subcommanders first, then the same question; Cancel refuses
//   the quit. AttemptRevert  only when modified and specified: "Discard All
//   Changes To <descriptor>?"
//                  Yes: DoRevert.
// Closing deletes the document (it must have been made with new).
#pragma once

#include "platform/classlib/LApplication.h"
#include "platform/classlib/LCommander.h"
#include "platform/toolbox/MacTypes.h"

enum : SInt16 {
  kSaveChangesSave = 1,
  kSaveChangesCancel = 2,
  kSaveChangesDontSave = 3,
};

class LDocumentQuestions {
 public:
  virtual ~LDocumentQuestions() = default;
  // The Save Changes dialog with the caption MakeSaveChangesCaption gives;
  // kSaveChanges...
  virtual SInt16 AskSaveChanges(ConstStr255Param caption) = 0;
  // The put-file dialog; false when cancelled.
  virtual bool AskSaveFile(ConstStr255Param prompt, ConstStr255Param defaultName,
                           FSSpec& outSpec) = 0;
  // The Yes/No box titled "Revert Project" with the text MakeRevertQuestion
  // gives; true for Yes.
  virtual bool AskRevert(ConstStr255Param question) = 0;
};

// The questions every document asks; null puts the platform's default back
// (until the window layer provides dialogs, one that answers Cancel and No to
// everything).
void SetDocumentQuestions(LDocumentQuestions* questions);
LDocumentQuestions& GetDocumentQuestions();

// "Save " + name + " before closing?" when closing, else "Save " + name + "?";
// cut at 255.
void MakeSaveChangesCaption(ConstStr255Param name, bool closing, Str255 outCaption);
// "Discard All Changes To " + descriptor + "?"; cut at 255.
void MakeRevertQuestion(ConstStr255Param descriptor, Str255 outQuestion);

class LDocument : public LCommander {
 public:
  explicit LDocument(LCommander* superCommander = nullptr);

  bool IsModified() const { return mIsModified; }
  // A change of the flag asks for a refresh of the menus.
  virtual void SetModified(bool modified);
  bool IsSpecified() const { return mIsSpecified; }
  void SetSpecified(bool specified) { mIsSpecified = specified; }

  virtual StringPtr GetDescriptor(Str255 outDescriptor) const;
  virtual bool UsesFileSpec(const FSSpec& spec) const;
  virtual OSType GetFileType() const;

  // True when the document closed (and is deleted).
  virtual bool AttemptClose(bool recordIt);
  // Closes without questions: deletes the document when its super commander
  // allows.
  virtual void Close();
  // Save when specified, else Save As; false when Save As was cancelled.
  bool Save();
  // The put-file question, then DoAESave; false when cancelled.
  virtual bool AskSaveAs(bool recordIt);
  void AttemptRevert();

  virtual void DoSave() {}
  virtual void DoAESave(FSSpec& spec, OSType fileType);
  virtual void DoRevert() {}

 protected:
  bool AttemptQuitSelf(SInt32 saveOption) override;

 private:
  bool mIsModified = false;
  bool mIsSpecified = false;
};
