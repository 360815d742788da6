// The recovery copy of the open project, written when the program is about to end by a fault it
// cannot contain, and offered at the next start.
//
// The copy lies beside the project ("shot.cpj" gives "shot (recovered).cpj"; an untitled
// project's lies in the program's folder, named by its title), and the file "Vistrel Recovery" in
// the program's folder names it until the next start has offered it.
#pragma once

#include <string>

class ProjectDoc;
class CZoetropeApp;

// Where the document's copy goes; `programFolder` ends with a separator.
std::string RecoveryCopyPath(const ProjectDoc& doc, const std::string& programFolder);
// Writes the copy and the note naming it. False when either was not written.
bool WriteRecoveryCopy(ProjectDoc& doc, const std::string& programFolder) noexcept;
// When the note names a copy that is there: asks whether to open it and opens it on OK. The note
// goes either way (the copy stays for the user).
void OfferRecoveryCopy(CZoetropeApp& app, const std::string& programFolder);
