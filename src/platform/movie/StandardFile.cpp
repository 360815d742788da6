#include "platform/movie/StandardFile.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

std::deque<SFScriptAction>& Script() {
  static std::deque<SFScriptAction> script;
  return script;
}

std::string FromPascal(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

std::string SpecName(const FSSpec& spec) {
  return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

// The headless dialogs: the queued actions are the user. A script that runs out cancels.
class HeadlessStandardFile : public StandardFileBackend {
 public:
  void GetFile(const SFGetRequest& request, StandardFileReply& reply) override {
    SFMemoryModel model(reply);
    if (!Call(request.hook, sfHookFirstCall, model)) return;
    while (!Script().empty()) {
      SFScriptAction a = Script().front();
      Script().pop_front();
      if (a.kind == SFScriptAction::kChooseFile) {
        FSSpec spec;
        FSMakeFSSpecFromPath(a.text.c_str(), &spec);
        if (SFFileOffered(request, spec)) {  // a file not listed cannot be chosen
          reply.sfFile = spec;
          FInfo info{};
          if (FSpGetFInfo(&spec, &info) == noErr) reply.sfType = info.fdType;
        }
        continue;
      }
      SInt16 item = Item(a, model);
      if (item == 0) continue;
      SInt16 result = request.hook ? request.hook(item, model) : item;
      if (result == sfItemOpenButton && reply.sfFile.name[0] != 0) {
        reply.sfGood = true;
        return;
      }
      if (result == sfItemCancelButton) return;
    }
  }

  void PutFile(const SFPutRequest& request, StandardFileReply& reply) override {
    SFMemoryModel model(reply);
    model.SetItemText(sfPutFileNameItem, request.defaultName);
    if (!Call(request.hook, sfHookFirstCall, model)) return;
    while (!Script().empty()) {
      SFScriptAction a = Script().front();
      Script().pop_front();
      if (a.kind == SFScriptAction::kTypeName) {
        model.SetItemText(sfPutFileNameItem, a.text);
        continue;
      }
      SInt16 item = Item(a, model);
      if (item == 0) continue;
      if (item == sfItemOpenButton) {
        FSMakeFSSpecFromPath(model.ItemText(sfPutFileNameItem).c_str(), &reply.sfFile);
      }
      SInt16 result = request.hook ? request.hook(item, model) : item;
      if (result == sfHookChangeSelection)  // the hook put a new name into the reply
        model.SetItemText(sfPutFileNameItem, SpecName(reply.sfFile));
      if (result == sfItemOpenButton) {
        // The standard Save: the file in the reply, replacing what is there (the script agrees).
        FInfo info{};
        reply.sfReplacing = FSpGetFInfo(&reply.sfFile, &info) == noErr;
        reply.sfGood = reply.sfFile.name[0] != 0;
        return;
      }
      if (result == sfItemCancelButton) return;  // closed; the reply is as the hook left it
    }
  }

 private:
  // The first call; false when the hook closed the dialog at once.
  static bool Call(const SFDialogHook& hook, SInt16 item, SFDialogModel& model) {
    return !hook || hook(item, model) != sfItemCancelButton;
  }
  static SInt16 Item(const SFScriptAction& a, SFMemoryModel& model) {
    switch (a.kind) {
      case SFScriptAction::kConfirm:
        return sfItemOpenButton;
      case SFScriptAction::kCancel:
        return sfItemCancelButton;
      case SFScriptAction::kUseItem:
        return a.item;
      case SFScriptAction::kSetItemValue:
        model.SetItemValue(a.item, a.value);
        return a.item;
      default:
        return 0;
    }
  }
};

HeadlessStandardFile gHeadless;
StandardFileBackend* gBackend = &gHeadless;

}  // namespace

SFMemoryModel::Item& SFMemoryModel::At(SInt16 item) {
  for (Item& i : mItems)
    if (i.number == item) return i;
  mItems.push_back(Item{item, {}, 0, true, {}});
  return mItems.back();
}
const SFMemoryModel::Item* SFMemoryModel::Find(SInt16 item) const {
  for (const Item& i : mItems)
    if (i.number == item) return &i;
  return nullptr;
}
std::string SFMemoryModel::ItemText(SInt16 item) const {
  const Item* i = Find(item);
  return i ? i->text : std::string();
}
void SFMemoryModel::SetItemText(SInt16 item, const std::string& text) { At(item).text = text; }
SInt16 SFMemoryModel::ItemValue(SInt16 item) const {
  const Item* i = Find(item);
  return i ? i->value : 0;
}
void SFMemoryModel::SetItemValue(SInt16 item, SInt16 value) { At(item).value = value; }
bool SFMemoryModel::ItemEnabled(SInt16 item) const {
  const Item* i = Find(item);
  return i == nullptr || i->enabled;
}
void SFMemoryModel::SetItemEnabled(SInt16 item, bool enabled) { At(item).enabled = enabled; }
void SFMemoryModel::AppendMenuItem(SInt16 item, const std::string& text) {
  At(item).menu.push_back(text);
}
std::vector<std::string> SFMemoryModel::MenuItems(SInt16 item) const {
  const Item* i = Find(item);
  return i ? i->menu : std::vector<std::string>();
}

bool SFFileOffered(const SFGetRequest& request, const FSSpec& file) {
  FInfo info{};
  if (FSpGetFInfo(&file, &info) != noErr) return false;
  if (!request.types.empty() &&
      std::find(request.types.begin(), request.types.end(), info.fdType) == request.types.end())
    return false;
  return !(request.filter && request.filter(file, info));
}

StandardFileBackend* SetStandardFileBackend(StandardFileBackend* backend) {
  StandardFileBackend* old = gBackend;
  gBackend = backend ? backend : &gHeadless;
  return old;
}

void QueueStandardFileActions(const std::vector<SFScriptAction>& actions) {
  Script().insert(Script().end(), actions.begin(), actions.end());
}
void ClearStandardFileActions() { Script().clear(); }

void StandardGetFile(const SFFileFilter& filter, SInt16 numTypes, const OSType* typeList,
                     StandardFileReply* reply) {
  CustomGetFile(filter, numTypes, typeList, reply, 0, SFDialogHook());
}

void StandardPutFile(ConstStr255Param prompt, ConstStr255Param defaultName,
                     StandardFileReply* reply) {
  CustomPutFile(prompt, defaultName, reply, 0, SFDialogHook());
}

void CustomGetFile(const SFFileFilter& filter, SInt16 numTypes, const OSType* typeList,
                   StandardFileReply* reply, SInt16 dlgID, const SFDialogHook& hook,
                   const std::string& prompt) {
  if (reply == nullptr) return;
  *reply = StandardFileReply();
  SFGetRequest request;
  request.prompt = prompt;
  if (numTypes > 0 && typeList) request.types.assign(typeList, typeList + numTypes);
  request.filter = filter;
  request.dialogID = dlgID;
  request.hook = hook;
  gBackend->GetFile(request, *reply);
}

void CustomPutFile(ConstStr255Param prompt, ConstStr255Param defaultName, StandardFileReply* reply,
                   SInt16 dlgID, const SFDialogHook& hook) {
  if (reply == nullptr) return;
  *reply = StandardFileReply();
  SFPutRequest request;
  request.prompt = FromPascal(prompt);
  request.defaultName = FromPascal(defaultName);
  request.dialogID = dlgID;
  request.hook = hook;
  gBackend->PutFile(request, *reply);
}
