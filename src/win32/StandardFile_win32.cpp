#include "win32/StandardFile_win32.h"

#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <dlgs.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/movie/StandardFile.h"

namespace {

struct HookState {
  const SFDialogHook* hook = nullptr;
  SFMemoryModel* model = nullptr;
  const SFGetRequest* get = nullptr;  // null for a put dialog
  bool firstCallCancelled = false;
  bool firstCallDone = false;  // a put dialog with a file-type pop-up calls it before it opens
  bool frameFields = false;    // the start and end fields are shown
  bool settingFields = false;  // the fields are being set from the model, not typed in
};

// The put dialog's file-type pop-up (item 13 of the program's save dialogs) is the dialog's own
// "Save as type" list: its entries become the filter, its value the filter index.
constexpr SInt16 kFileTypeItem = 13;
// The get dialog's "Open File As :" box (item 17) and its format pop-up (item 16) are the open
// dialog's type list: "All files" for the box off, then one entry per pop-up item.
constexpr SInt16 kOpenAsPopUpItem = 16;
constexpr SInt16 kOpenAsBoxItem = 17;
// The dialog's "Settings..." (item 23), shown as a button below the standard controls when the
// hook has given it a title.
constexpr SInt16 kSettingsItem = 23;
constexpr WORD kSettingsButtonID = 0x4017;
// The save dialog's start and end fields (items 18 and 19) with their labels, on a row above
// "Settings...", when the hook has given them their frames; the render save dialog (184) keeps
// them off the dialog. Tab walks the name, the start, the end and the file list, in that order.
constexpr SInt16 kStartItem = 18, kEndItem = 19;
constexpr WORD kStartFieldID = 0x4012, kEndFieldID = 0x4013;
constexpr SInt16 kRenderSaveDialogID = 184;

SInt16 ItemOfField(WORD id) { return id == kStartFieldID ? kStartItem : kEndItem; }

// An in-memory child dialog template holding the button, and the frame fields when asked
// (DLGTEMPLATE, then one DLGITEMTEMPLATE per item, each DWORD-aligned, strings as UTF-16). The
// button takes no Tab stop: the dialog's Tab order is the name, the frame fields and the list.
std::vector<WORD> ChildTemplate(const std::string& title, bool frameFields) {
  std::vector<WORD> t;
  auto dword = [&t](DWORD v) {
    t.push_back(WORD(v & 0xFFFF));
    t.push_back(WORD(v >> 16));
  };
  auto text = [&t](const std::string& s) {
    for (char c : s) t.push_back(WORD(UInt8(c)));
    t.push_back(0);
  };
  auto item = [&](DWORD style, WORD x, WORD y, WORD w, WORD h, WORD id, WORD kind,
                  const std::string& caption) {
    while (t.size() % 2 != 0) t.push_back(0);
    dword(WS_CHILD | WS_VISIBLE | style);
    dword(0);
    for (WORD v : {x, y, w, h, id}) t.push_back(v);
    t.push_back(0xFFFF);
    t.push_back(kind);
    text(caption);
    t.push_back(0);  // no creation data
  };
  dword(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL | DS_SETFONT);
  dword(0);
  t.push_back(frameFields ? 6 : 1);
  for (WORD v : {WORD(0), WORD(0), WORD(300), WORD(frameFields ? 40 : 22)}) t.push_back(v);
  for (int i = 0; i < 3; ++i) t.push_back(0);  // no menu, default class, no title
  t.push_back(8);                              // the standard controls' font
  text("MS Shell Dlg");
  constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;
  if (frameFields) {
    const DWORD field = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER;
    item(SS_LEFT, 6, 6, 24, 10, 0xFFFF, kStatic, "Start:");
    item(field, 32, 4, 40, 12, kStartFieldID, kEdit, "");
    item(SS_LEFT, 80, 6, 20, 10, 0xFFFF, kStatic, "End:");
    item(field, 102, 4, 40, 12, kEndFieldID, kEdit, "");
    item(SS_LEFT, 148, 6, 30, 10, 0xFFFF, kStatic, "frames");
  }
  item(BS_PUSHBUTTON, 6, WORD(frameFields ? 22 : 4), 70, 14, kSettingsButtonID, kButton, title);
  return t;
}

// The frame fields show what the model holds.
void ShowFrameFields(HWND child, HookState& s) {
  if (!s.frameFields) return;
  s.settingFields = true;
  for (WORD id : {kStartFieldID, kEndFieldID}) {
    const std::string want = s.model->ItemText(ItemOfField(id));
    char shown[64] = {0};
    GetDlgItemTextA(child, id, shown, sizeof shown);
    if (want != shown) SetDlgItemTextA(child, id, want.c_str());
  }
  s.settingFields = false;
}

// Keeps the dialog open after its OK (the hook or the file list said no).
UINT_PTR Reject(HWND dlg) {
  SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 1);
  return 1;
}

UINT_PTR CALLBACK DialogHook(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const OPENFILENAMEA* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
    SetWindowLongPtrA(dlg, DWLP_USER, LONG_PTR(ofn->lCustData));
    if (auto* s = reinterpret_cast<HookState*>(ofn->lCustData)) ShowFrameFields(dlg, *s);
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE &&
      (LOWORD(wParam) == kStartFieldID || LOWORD(wParam) == kEndFieldID)) {
    HookState* s = reinterpret_cast<HookState*>(GetWindowLongPtrA(dlg, DWLP_USER));
    if (s == nullptr || s->settingFields || !*s->hook) return 0;
    // Every change goes to the hook, which may put the field back.
    char typed[64] = {0};
    GetDlgItemTextA(dlg, LOWORD(wParam), typed, sizeof typed);
    const SInt16 item = ItemOfField(LOWORD(wParam));
    s->model->SetItemText(item, typed);
    (*s->hook)(item, *s->model);
    ShowFrameFields(dlg, *s);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kSettingsButtonID &&
      HIWORD(wParam) == BN_CLICKED) {
    HookState* s = reinterpret_cast<HookState*>(GetWindowLongPtrA(dlg, DWLP_USER));
    // The settings dialog is a window of its own, modal over this one: disabled meanwhile, the
    // save dialog cannot take the activation back from it; then it takes the keys again.
    HWND box = GetParent(dlg);
    EnableWindow(box, FALSE);
    if (s != nullptr && *s->hook) (*s->hook)(kSettingsItem, *s->model);
    EnableWindow(box, TRUE);
    SetForegroundWindow(box);
    SetActiveWindow(box);
    return 1;
  }
  if (message != WM_NOTIFY) return 0;
  HookState* s = reinterpret_cast<HookState*>(GetWindowLongPtrA(dlg, DWLP_USER));
  const OFNOTIFYA* n = reinterpret_cast<const OFNOTIFYA*>(lParam);
  if (s == nullptr) return 0;
  HWND box = GetParent(dlg);  // the explorer-style dialog around the hook's child
  if (n->hdr.code == CDN_TYPECHANGE && s->get == nullptr && *s->hook) {
    // The typed name goes to the hook, which renames it for the new type.
    char typed[MAX_PATH] = {0};
    SendMessageA(box, CDM_GETSPEC, WPARAM(sizeof typed), LPARAM(typed));
    FSMakeFSSpecFromPath(typed, &s->model->Reply().sfFile);
    s->model->SetItemValue(kFileTypeItem, SInt16(n->lpOFN->nFilterIndex));
    const SInt16 result = (*s->hook)(kFileTypeItem, *s->model);
    if (HWND settings = GetDlgItem(dlg, kSettingsButtonID))
      EnableWindow(settings, s->model->ItemEnabled(kSettingsItem));
    if (result == sfHookChangeSelection) {
      const FSSpec& file = s->model->Reply().sfFile;
      const std::string name(reinterpret_cast<const char*>(file.name + 1), file.name[0]);
      SendMessageA(box, CDM_SETCONTROLTEXT, WPARAM(cmb13), LPARAM(name.c_str()));
      SendMessageA(box, CDM_SETCONTROLTEXT, WPARAM(edt1), LPARAM(name.c_str()));
    }
    return 0;
  }
  if (n->hdr.code == CDN_INITDONE) {
    if (HWND settings = GetDlgItem(dlg, kSettingsButtonID))
      EnableWindow(settings, s->model->ItemEnabled(kSettingsItem));
    if (s->frameFields) {
      // Tab order follows the window order: the fields (inside this child) right after the name,
      // then the file list.
      HWND name = GetDlgItem(box, cmb13);
      if (name == nullptr) name = GetDlgItem(box, edt1);
      HWND list = FindWindowExA(box, nullptr, "SHELLDLL_DefView", nullptr);
      const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
      if (name != nullptr) SetWindowPos(dlg, name, 0, 0, 0, 0, keep);
      if (list != nullptr) SetWindowPos(list, dlg, 0, 0, 0, 0, keep);
    }
    if (s->firstCallDone) return 0;
    if (*s->hook && (*s->hook)(sfHookFirstCall, *s->model) == sfItemCancelButton) {
      s->firstCallCancelled = true;
      PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    }
    return 0;
  }
  if (n->hdr.code != CDN_FILEOK) return 0;
  const char* path = n->lpOFN->lpstrFile;
  StandardFileReply& reply = s->model->Reply();
  if (std::strlen(path) > 255) return Reject(dlg);
  FSMakeFSSpecFromPath(path, &reply.sfFile);
  if (s->get && !SFFileOffered(*s->get, reply.sfFile)) return Reject(dlg);
  s->model->SetItemText(sfPutFileNameItem, path);
  if (s->get && *s->hook && !s->model->MenuItems(kOpenAsPopUpItem).empty()) {
    const DWORD index = n->lpOFN->nFilterIndex;
    s->model->SetItemValue(kOpenAsBoxItem, index > 1 ? 1 : 0);
    if (index > 1) s->model->SetItemValue(kOpenAsPopUpItem, SInt16(index - 1));
    (*s->hook)(kOpenAsPopUpItem, *s->model);
  }
  SInt16 result = sfItemOpenButton;
  if (*s->hook) {
    // The hook may ask (the replace question, an alert) in a window of its own: this one is
    // disabled meanwhile, as for Settings..., and takes the keys again when it stays open.
    EnableWindow(box, FALSE);
    result = (*s->hook)(sfItemOpenButton, *s->model);
    EnableWindow(box, TRUE);
    ShowFrameFields(dlg, *s);  // a refused range is put back
    if (result != sfItemOpenButton && result != sfItemCancelButton) {
      SetForegroundWindow(box);
      SetActiveWindow(box);
    }
  }
  if (result == sfItemOpenButton) return 0;
  if (result == sfHookChangeSelection) {  // the hook put another name into the reply
    std::string name(reinterpret_cast<const char*>(reply.sfFile.name + 1), reply.sfFile.name[0]);
    SendMessageA(box, CDM_SETCONTROLTEXT, WPARAM(cmb13), LPARAM(name.c_str()));
    SendMessageA(box, CDM_SETCONTROLTEXT, WPARAM(edt1), LPARAM(name.c_str()));
  }
  if (result == sfItemCancelButton) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
  return Reject(dlg);
}

void Prepare(OPENFILENAMEA& ofn, char* file, HookState& state) {
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = "All files (*.*)\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  ofn.lpfnHook = DialogHook;
  ofn.lCustData = LPARAM(&state);
}

class CommonDialogs : public StandardFileBackend {
 public:
  void GetFile(const SFGetRequest& request, StandardFileReply& reply) override {
    SFMemoryModel model(reply);
    HookState state{&request.hook, &model, &request};
    char file[MAX_PATH] = {0};
    OPENFILENAMEA ofn;
    Prepare(ofn, file, state);
    ofn.lpstrTitle = request.prompt.empty() ? nullptr : request.prompt.c_str();
    ofn.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // A dialog with a format pop-up: the hook fills it before the dialog opens, since the type
    // list cannot change once it is up.
    std::string filter;
    if (request.hook) {
      state.firstCallDone = true;
      if (request.hook(sfHookFirstCall, model) == sfItemCancelButton) return;
      const std::vector<std::string> formats = model.MenuItems(kOpenAsPopUpItem);
      if (!formats.empty()) {
        filter = std::string("All files (*.*)") + '\0' + "*.*" + '\0';
        for (const std::string& entry : formats) {
          std::string text = entry;
          while (!text.empty() && text.back() == ' ') text.pop_back();
          filter += text + '\0' + "*.*" + '\0';
        }
        filter += '\0';
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex =
            model.ItemValue(kOpenAsBoxItem) != 0 ? DWORD(model.ItemValue(kOpenAsPopUpItem)) + 1 : 1;
      }
    }
    if (!GetOpenFileNameA(&ofn) || state.firstCallCancelled) return;
    FSMakeFSSpecFromPath(file, &reply.sfFile);
    FInfo info{};
    if (FSpGetFInfo(&reply.sfFile, &info) == noErr) reply.sfType = info.fdType;
    reply.sfGood = true;
  }

  void PutFile(const SFPutRequest& request, StandardFileReply& reply) override {
    SFMemoryModel model(reply);
    model.SetItemText(sfPutFileNameItem, request.defaultName);
    HookState state{&request.hook, &model, nullptr};
    char file[MAX_PATH] = {0};
    std::strncpy(file, request.defaultName.c_str(), MAX_PATH - 1);
    OPENFILENAMEA ofn;
    Prepare(ofn, file, state);
    ofn.lpstrTitle = request.prompt.empty() ? nullptr : request.prompt.c_str();
    // A dialog with a file-type pop-up: the hook fills it (and renames the default name for its
    // row) before the dialog opens, since the filter cannot change once it is up.
    std::string filter;
    std::vector<WORD> settingsTemplate;
    if (request.hook) {
      state.firstCallDone = true;
      if (request.hook(sfHookFirstCall, model) == sfItemCancelButton) return;
      for (const std::string& entry : model.MenuItems(kFileTypeItem)) {
        std::string text = entry;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        filter += text + '\0' + "*.*" + '\0';
      }
      if (!filter.empty()) {
        filter += '\0';
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = DWORD(model.ItemValue(kFileTypeItem));
      }
      state.frameFields = request.dialogID != kRenderSaveDialogID &&
                          !model.ItemText(kStartItem).empty() && !model.ItemText(kEndItem).empty();
      if (!model.ItemText(kSettingsItem).empty()) {
        settingsTemplate = ChildTemplate(model.ItemText(kSettingsItem), state.frameFields);
        ofn.hInstance = reinterpret_cast<HINSTANCE>(settingsTemplate.data());
        ofn.Flags |= OFN_ENABLETEMPLATEHANDLE;
      }
      if (model.Reply().sfFile.name[0] != 0) {
        const FSSpec& named = model.Reply().sfFile;
        std::string name(reinterpret_cast<const char*>(named.name + 1), named.name[0]);
        std::strncpy(file, name.c_str(), MAX_PATH - 1);
      }
    }
    ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameA(&ofn) || state.firstCallCancelled) return;
    FSMakeFSSpecFromPath(file, &reply.sfFile);
    reply.sfReplacing = GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES;
    reply.sfGood = true;
  }
};

CommonDialogs gCommonDialogs;

}  // namespace

void InstallWin32StandardFile() { SetStandardFileBackend(&gCommonDialogs); }
