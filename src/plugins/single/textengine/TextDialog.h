// The text dialog of Motion Text and Numbers (PF_Cmd_DO_DIALOG): the user types the text and picks
// a TrueType font of the Windows Fonts folder; on OK the chosen file is read whole and the
// instance's sequence data is rewritten with the text, the font's name and kind and the file.
//
// DoTextDialog and the font list are portable; the modal Win32 dialog itself, its procedures and
// the folder search live in TextDialog_win32.cpp, behind TextDialogPlatform, which tests replace.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/single/textengine/Messages.h"
#include "plugins/single/textengine/TextRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace text {

enum class DialogKind { kMotionText, kNumbers };

// Control ids of dialog resource 1000.
enum : int { kDialogResource = 1000, kTextField = 10, kFontMenu = 11, kPreviewBox = 12 };

struct FontListEntry {
  std::string path;     // full native path, at most 255 characters
  char name[255] = {};  // full font name; empty when it cannot be read
  uint8_t kind = 0;     // 0 TrueType: the list holds TrueType files only
};

struct TextDialogRecord {
  PF_InData* in_data = nullptr;
  PF_OutData* out_data = nullptr;
  DialogKind kind = DialogKind::kMotionText;
  void* window = nullptr;
  std::vector<FontListEntry> fonts;
  bool hasText = false;  // the text handle exists
  std::string text;
  int32_t selected = 0;  // index into fonts
  bool ok = false;
  void* previewFont = nullptr;
  TextRenderer* renderer = nullptr;
  char currentName[260] = {};
  std::vector<int32_t> menuLines;  // the entry of every font menu line (FontMenuLines)
};

struct TextDialogPlatform {
  virtual ~TextDialogPlatform() = default;
  // Runs dialog 1000 modally, owned by parent's last active pop-up; the result is the OK flag. The
  // dialog fills record.fonts (BuildFontList), record.selected, record.text and record.ok.
  virtual bool ShowTextDialog(void* parent, TextDialogRecord& record) = 0;
};
// The platform's own (on non-Windows builds no dialog opens: Cancel).
TextDialogPlatform& SystemTextDialogPlatform();

// PF_Cmd_DO_DIALOG with the dialog platform shows, messages shown through alert: 0 after a change
// (REFRESH_UI set), PF_Interrupt_CANCEL when nothing changed.
PF_Err DoTextDialog(PF_InData* in_data, PF_OutData* out_data, DialogKind kind,
                    TextDialogPlatform& platform, AlertFn alert);

// One entry per file name, in the given order, with its path folder + name and the name its file
// gives. Paths longer than 255 characters are left out (they do not fit the entry).
void BuildFontList(TextDialogRecord& record, const std::string& folder,
                   const std::vector<std::string>& files);

// Case-insensitive order of font names.
int CompareFontNames(const FontListEntry& a, const FontListEntry& b);

// What the font menu shows: sorts record.fonts by name and gives, line by line, the index of the
// entry each line designates (Numbers leaves nameless fonts out).
std::vector<int32_t> FontMenuLines(TextDialogRecord& record);
// The line preselected: the first whose name equals the current name ignoring case, else 0.
int32_t FontMenuSelection(const TextDialogRecord& record, const std::vector<int32_t>& lines);
// Rows the drop-down shows: all fonts up to 24.
int32_t FontMenuRows(size_t count);

}  // namespace text
