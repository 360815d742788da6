#include "app/core/RecoveryCopy.h"

#include <cstdio>

#include "app/core/CZoetropeApp.h"
#include "app/project/ProjectDoc.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "platform/toolbox/Files.h"

namespace {

constexpr char kNoteName[] = "Vistrel Recovery";
constexpr char kSuffix[] = " (recovered).cpj";

std::string LeafOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string RecoveryCopyPath(const ProjectDoc& doc, const std::string& programFolder) {
  std::string base;
  if (doc.IsSpecified()) {
    FSSpec spec;
    doc.GetFileSpec(spec);
    base = PStrToStdString(spec.name);
  } else {
    base = programFolder + LeafOf(doc.GetBinWindowTitle());
  }
  const size_t slash = base.find_last_of("\\/"), dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
  return base + kSuffix;
}

bool WriteRecoveryCopy(ProjectDoc& doc, const std::string& programFolder) noexcept {
  try {
    const std::string path = RecoveryCopyPath(doc, programFolder);
    if (path.size() > 255) return false;  // no file spec holds it
    FSSpec spec{};
    StdStringToPStr(path, spec.name);
    if (!doc.WriteCopyQuietly(spec)) return false;
    std::FILE* note = std::fopen((programFolder + kNoteName).c_str(), "wb");
    if (note == nullptr) return false;
    const bool written = std::fwrite(path.data(), 1, path.size(), note) == path.size();
    return std::fclose(note) == 0 && written;
  } catch (...) {
    return false;
  }
}

void OfferRecoveryCopy(CZoetropeApp& app, const std::string& programFolder) {
  const std::string notePath = programFolder + kNoteName;
  std::FILE* note = std::fopen(notePath.c_str(), "rb");
  if (note == nullptr) return;
  char buffer[512];
  const size_t n = std::fread(buffer, 1, sizeof buffer, note);
  std::fclose(note);
  std::remove(notePath.c_str());
  const std::string path(buffer, n < sizeof buffer ? n : 0);
  FSSpec spec{};
  if (path.empty() || path.size() > 255 || FSMakeFSSpecFromPath(path.c_str(), &spec) != noErr)
    return;
  const std::string question =
      "Vistrel ended before it could save your work. The recovery copy \"" + LeafOf(path) +
      "\" holds the project as it was then. Open the recovery copy?";
  Str255 text;
  StdStringToPStr(question, text);
  if (AskOKCancel(text)) app.OpenDocument(&spec);
}
