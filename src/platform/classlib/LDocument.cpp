#include "platform/classlib/LDocument.h"

#include <cstring>

namespace {

class NoDialogQuestions : public LDocumentQuestions {
 public:
  SInt16 AskSaveChanges(ConstStr255Param) override { return kSaveChangesCancel; }
  bool AskSaveFile(ConstStr255Param, ConstStr255Param, FSSpec&) override { return false; }
  bool AskRevert(ConstStr255Param) override { return false; }
};

LDocumentQuestions* gQuestions = nullptr;

void Append(Str255 dst, const void* src, size_t length) {
  size_t room = 255 - dst[0];
  if (length > room) length = room;
  std::memcpy(dst + 1 + dst[0], src, length);
  dst[0] = UInt8(dst[0] + length);
}

void AppendC(Str255 dst, const char* text) { Append(dst, text, std::strlen(text)); }

}  // namespace

void SetDocumentQuestions(LDocumentQuestions* questions) { gQuestions = questions; }

LDocumentQuestions& GetDocumentQuestions() {
  static NoDialogQuestions none;
  return gQuestions != nullptr ? *gQuestions : none;
}

void MakeSaveChangesCaption(ConstStr255Param name, bool closing, Str255 outCaption) {
  outCaption[0] = 0;
  AppendC(outCaption, "Save ");
  Append(outCaption, name + 1, name[0]);
  AppendC(outCaption, closing ? " before closing?" : "?");
}

void MakeRevertQuestion(ConstStr255Param descriptor, Str255 outQuestion) {
  outQuestion[0] = 0;
  AppendC(outQuestion, "Discard All Changes To ");
  Append(outQuestion, descriptor + 1, descriptor[0]);
  AppendC(outQuestion, "?");
}

LDocument::LDocument(LCommander* superCommander) : LCommander(superCommander) {}

void LDocument::SetModified(bool modified) {
  if (modified == mIsModified) return;
  mIsModified = modified;
  SetUpdateCommandStatus(true);
}

StringPtr LDocument::GetDescriptor(Str255 outDescriptor) const {
  outDescriptor[0] = 0;
  AppendC(outDescriptor, "untitled");
  return outDescriptor;
}

bool LDocument::UsesFileSpec(const FSSpec&) const { return false; }

OSType LDocument::GetFileType() const { return '****'; }

bool LDocument::AttemptClose(bool recordIt) {
  if (IsModified()) {
    Str255 descriptor, caption;
    GetDescriptor(descriptor);
    MakeSaveChangesCaption(descriptor, true, caption);
    switch (GetDocumentQuestions().AskSaveChanges(caption)) {
      case kSaveChangesSave:
        if (IsSpecified()) {
          DoSave();
        } else if (!AskSaveAs(recordIt)) {
          return false;
        }
        break;
      case kSaveChangesDontSave:
        break;
      default:
        return false;
    }
  }
  Close();
  return true;
}

void LDocument::Close() {
  LCommander* super = GetSuperCommander();
  if (super == nullptr || super->AllowSubRemoval(this)) delete this;
}

bool LDocument::Save() {
  if (IsSpecified()) {
    DoSave();
    return true;
  }
  return AskSaveAs(true);
}

bool LDocument::AskSaveAs(bool) {
  Str255 descriptor;
  GetDescriptor(descriptor);
  FSSpec spec;
  std::memset(&spec, 0, sizeof spec);
  if (!GetDocumentQuestions().AskSaveFile(descriptor, descriptor, spec)) return false;
  DoAESave(spec, '****');
  return true;
}

void LDocument::AttemptRevert() {
  if (!IsModified() || !IsSpecified()) return;  // nothing to go back to
  Str255 descriptor, question;
  GetDescriptor(descriptor);
  MakeRevertQuestion(descriptor, question);
  if (GetDocumentQuestions().AskRevert(question)) DoRevert();
}

void LDocument::DoAESave(FSSpec&, OSType) {}

bool LDocument::AttemptQuitSelf(SInt32 saveOption) {
  if (IsModified() && saveOption != kSaveOptionNo) {
    SInt16 answer = kSaveChangesSave;
    if (saveOption == kSaveOptionAsk) {
      Str255 descriptor, caption;
      GetDescriptor(descriptor);
      MakeSaveChangesCaption(descriptor, true, caption);
      answer = GetDocumentQuestions().AskSaveChanges(caption);
    }
    if (answer == kSaveChangesSave) {
      if (!Save()) return false;
    } else if (answer != kSaveChangesDontSave) {
      return false;
    }
  }
  delete this;
  return true;
}
