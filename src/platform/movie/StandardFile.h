// Standard File: the get-file and put-file dialogs, plain and custom (with a file filter, a
// dialog hook and the extra items of the program's own dialog resources).
//
// The calls run through a backend: on Windows the common file dialogs (installed by the Windows
// layer), elsewhere and in tests a headless one that plays a script of user actions. Hooks see the
// dialog through SFDialogModel, which both backends provide, so a hook's logic is the same
// everywhere: item text, item value, enabling, the pop-up's menu, the reply.
//
// A hook is called with sfHookFirstCall before the user acts, then with each item the user used;
// what it returns is what the dialog does: sfItemOpenButton (or the put dialog's Save, also 1)
// goes on as if the button was pressed, sfItemCancelButton closes the dialog as cancelled,
// sfHookRebuildList rebuilds the file list, sfHookChangeSelection takes the reply's name as the
// name typed, sfHookNullEvent and any other item keep the dialog open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

struct StandardFileReply {
  Boolean sfGood = false;
  Boolean sfReplacing = false;
  OSType sfType = 0;
  FSSpec sfFile{};
  SInt16 sfScript = 0;
  SInt16 sfFlags = 0;
  Boolean sfIsFolder = false;
  Boolean sfIsVolume = false;
};

enum : SInt16 {
  sfItemOpenButton = 1,
  sfItemCancelButton = 2,
  sfPutFileNameItem = 10,  // the put dialog's name field
  sfHookFirstCall = -1,
  sfHookLastCall = -2,
  sfHookNullEvent = 100,
  sfHookRebuildList = 101,
  sfHookChangeSelection = 110,
};
constexpr OSType sfMainDialogRefCon = 0x73746466;  // 'stdf'

// The dialog as a hook sees it. Items are numbered as in the dialog resource.
class SFDialogModel {
 public:
  virtual ~SFDialogModel() = default;
  // 'stdf' for the main dialog; another value for a dialog the main one opened.
  virtual OSType RefCon() const = 0;
  virtual std::string ItemText(SInt16 item) const = 0;
  virtual void SetItemText(SInt16 item, const std::string& text) = 0;
  virtual SInt16 ItemValue(SInt16 item) const = 0;
  virtual void SetItemValue(SInt16 item, SInt16 value) = 0;
  virtual bool ItemEnabled(SInt16 item) const = 0;
  virtual void SetItemEnabled(SInt16 item, bool enabled) = 0;
  // The menu of a pop-up item: its entries, appended in order, numbered from 1.
  virtual void AppendMenuItem(SInt16 item, const std::string& text) = 0;
  virtual std::vector<std::string> MenuItems(SInt16 item) const = 0;
  virtual StandardFileReply& Reply() = 0;
};

// true hides the file.
using SFFileFilter = std::function<bool(const FSSpec& file, const FInfo& info)>;
using SFDialogHook = std::function<SInt16(SInt16 item, SFDialogModel& dialog)>;

struct SFGetRequest {
  std::vector<OSType> types;  // empty: every type
  SFFileFilter filter;        // may be empty
  SInt16 dialogID = 0;        // 0: the plain dialog
  SFDialogHook hook;          // may be empty
  std::string prompt;         // the dialog's title; empty: the system's ("Open")
};
struct SFPutRequest {
  std::string prompt;
  std::string defaultName;
  SInt16 dialogID = 0;
  SFDialogHook hook;
};

// Where the dialogs come from.
class StandardFileBackend {
 public:
  virtual ~StandardFileBackend() = default;
  virtual void GetFile(const SFGetRequest& request, StandardFileReply& reply) = 0;
  virtual void PutFile(const SFPutRequest& request, StandardFileReply& reply) = 0;
};
// Installs a backend (null: the headless one); the previous one is returned. Process-wide: the
// system's file dialogs, which the Toolbox calls open without an object to carry a backend.
StandardFileBackend* SetStandardFileBackend(StandardFileBackend* backend);

void StandardGetFile(const SFFileFilter& filter, SInt16 numTypes, const OSType* typeList,
                     StandardFileReply* reply);
void StandardPutFile(ConstStr255Param prompt, ConstStr255Param defaultName,
                     StandardFileReply* reply);
void CustomGetFile(const SFFileFilter& filter, SInt16 numTypes, const OSType* typeList,
                   StandardFileReply* reply, SInt16 dlgID, const SFDialogHook& hook,
                   const std::string& prompt = std::string());
void CustomPutFile(ConstStr255Param prompt, ConstStr255Param defaultName, StandardFileReply* reply,
                   SInt16 dlgID, const SFDialogHook& hook);

// The headless backend's script: what the user does in the next dialogs, one action at a time.
struct SFScriptAction {
  enum Kind { kChooseFile, kTypeName, kUseItem, kSetItemValue, kConfirm, kCancel };
  Kind kind = kConfirm;
  std::string text;  // kChooseFile: the file's path; kTypeName: the name typed
  SInt16 item = 0;   // kUseItem, kSetItemValue
  SInt16 value = 0;  // kSetItemValue

  static SFScriptAction ChooseFile(const std::string& path) { return {kChooseFile, path, 0, 0}; }
  static SFScriptAction TypeName(const std::string& name) { return {kTypeName, name, 0, 0}; }
  static SFScriptAction UseItem(SInt16 item) { return {kUseItem, {}, item, 0}; }
  static SFScriptAction SetItemValue(SInt16 item, SInt16 v) { return {kSetItemValue, {}, item, v}; }
  static SFScriptAction Confirm() { return {kConfirm, {}, 0, 0}; }
  static SFScriptAction Cancel() { return {kCancel, {}, 0, 0}; }
};
void QueueStandardFileActions(const std::vector<SFScriptAction>& actions);
void ClearStandardFileActions();

// The dialog model of the headless backend, also what a native backend keeps the items it does
// not show in: values in memory, main dialog.
class SFMemoryModel : public SFDialogModel {
 public:
  explicit SFMemoryModel(StandardFileReply& reply) : mReply(reply) {}
  OSType RefCon() const override { return sfMainDialogRefCon; }
  std::string ItemText(SInt16 item) const override;
  void SetItemText(SInt16 item, const std::string& text) override;
  SInt16 ItemValue(SInt16 item) const override;
  void SetItemValue(SInt16 item, SInt16 value) override;
  bool ItemEnabled(SInt16 item) const override;
  void SetItemEnabled(SInt16 item, bool enabled) override;
  void AppendMenuItem(SInt16 item, const std::string& text) override;
  std::vector<std::string> MenuItems(SInt16 item) const override;
  StandardFileReply& Reply() override { return mReply; }

 private:
  struct Item {
    SInt16 number;
    std::string text;
    SInt16 value = 0;
    bool enabled = true;
    std::vector<std::string> menu;
  };
  Item& At(SInt16 item);
  const Item* Find(SInt16 item) const;
  std::vector<Item> mItems;
  StandardFileReply& mReply;
};

// Whether the get dialog lists a file: its type in the list (when there is one) and not hidden by
// the filter.
bool SFFileOffered(const SFGetRequest& request, const FSSpec& file);
