#include "plugins/single/textengine/TextDialog.h"

#include "plugins/single/textengine/EngineErrors.h"
#include "plugins/single/textengine/FontFiles.h"
#include "plugins/single/textengine/Messages.h"
#include "plugins/single/textengine/TextEffect.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace text {

namespace {

constexpr PF_Err kMemFullErr = -108;

int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = std::tolower(static_cast<unsigned char>(*a)),
              cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

// The interface has no call that resizes a handle: the state goes into a new handle, which
// replaces the old one only once it is complete (the host takes out_data's handle after the call).
void RewriteSequenceData(PF_InData* in_data, PF_OutData* out_data, const TextState& state,
                         AlertFn alert) {
  const std::string bytes = WriteState(state);
  PF_Handle h = in_data->utils->host_new_handle(PF_HandleSize(bytes.size()));
  void* data = h ? in_data->utils->host_lock_handle(h) : nullptr;
  if (!data) {
    if (h) in_data->utils->host_dispose_handle(h);
    char message[256];
    std::snprintf(message, sizeof message, "Error while saving data (%s).",
                  OsErrorText(kMemFullErr));
    ShowMessage(alert, 0, message);
    return;
  }
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  in_data->utils->host_unlock_handle(h);
  PF_Handle old = out_data->sequence_data;
  out_data->sequence_data = h;
  out_data->flat_sdata_size = int32_t(bytes.size());
  if (old) {
    in_data->utils->host_dispose_handle(old);
    if (in_data->sequence_data == old) in_data->sequence_data = h;
  }
}

}  // namespace

int CompareFontNames(const FontListEntry& a, const FontListEntry& b) {
  return CompareNoCase(a.name, b.name);
}

void BuildFontList(TextDialogRecord& record, const std::string& folder,
                   const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    FontListEntry entry;
    entry.path = folder + file;
    if (entry.path.size() > 255) continue;
    entry.kind = 0;
    ReadFontName(entry.path, entry.name, sizeof entry.name);
    record.fonts.push_back(entry);
  }
}

std::vector<int32_t> FontMenuLines(TextDialogRecord& record) {
  std::sort(
      record.fonts.begin(), record.fonts.end(),
      [](const FontListEntry& a, const FontListEntry& b) { return CompareFontNames(a, b) < 0; });
  std::vector<int32_t> lines;
  for (size_t i = 0; i < record.fonts.size(); ++i) {
    if (record.kind == DialogKind::kNumbers && record.fonts[i].name[0] == 0) continue;
    lines.push_back(int32_t(i));
  }
  return lines;
}

int32_t FontMenuSelection(const TextDialogRecord& record, const std::vector<int32_t>& lines) {
  if (record.currentName[0] == 0) return 0;
  for (size_t line = 0; line < lines.size(); ++line)
    if (CompareNoCase(record.fonts[size_t(lines[line])].name, record.currentName) == 0)
      return int32_t(line);
  return 0;
}

int32_t FontMenuRows(size_t count) { return count < 24 ? int32_t(count) : 24; }

namespace {

PF_Err RunTextDialog(PF_InData* in_data, PF_OutData* out_data, DialogKind kind,
                     TextDialogPlatform& platform, AlertFn alert) {
  std::unique_ptr<TextRenderer> renderer =
      RendererOfHandle(in_data, out_data->sequence_data, in_data->width, in_data->height, alert);
  TextState& state = renderer->State();
  void* mainWindow = nullptr;
  in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_MAIN_WND, &mainWindow);

  TextDialogRecord record;
  record.in_data = in_data;
  record.out_data = out_data;
  record.kind = kind;
  record.renderer = renderer.get();
  if (state.text[0]) {
    record.hasText = true;
    record.text = state.text;
  }
  std::snprintf(record.currentName, sizeof record.currentName, "%s", state.fontName);

  if (!platform.ShowTextDialog(mainWindow, record) || record.fonts.empty())
    return PF_Interrupt_CANCEL;
  if (record.hasText) {
    // The state holds 999 characters; a longer entry is cut.
    std::snprintf(state.text, kTextCapacity, "%s", record.text.c_str());
  }
  if (record.selected < 0 || size_t(record.selected) >= record.fonts.size())
    return PF_Interrupt_CANCEL;
  const FontListEntry& entry = record.fonts[size_t(record.selected)];
  std::vector<uint8_t> file;
  if (!ReadWholeFile(entry.path, file)) return PF_Interrupt_CANCEL;
  state.font = std::move(file);
  state.hasFont = !state.font.empty();
  state.fontKind = 0;
  std::snprintf(state.fontName, kFontNameCapacity, "%s", entry.name);
  RewriteSequenceData(in_data, out_data, state, alert);
  out_data->out_flags |= PF_OutFlag_REFRESH_UI;
  return PF_Err_NONE;
}

}  // namespace

PF_Err DoTextDialog(PF_InData* in_data, PF_OutData* out_data, DialogKind kind,
                    TextDialogPlatform& platform, AlertFn alert) {
  // Nothing may leave the DLL as an exception: the host sees a failed command instead.
  try {
    return RunTextDialog(in_data, out_data, kind, platform, alert);
  } catch (const INErr& e) {
    return e.code == kErrMemory ? PF_Err_OUT_OF_MEMORY : PF_Err_INTERNAL_STRUCT_DAMAGED;
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  }
}

#if !defined(_WIN32)
TextDialogPlatform& SystemTextDialogPlatform() {
  struct None : TextDialogPlatform {
    bool ShowTextDialog(void*, TextDialogRecord&) override { return false; }
  };
  static None none;
  return none;
}
#endif

}  // namespace text
