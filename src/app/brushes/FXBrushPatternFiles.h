// The FX-brush options dialog's pattern buttons: a click loads a new pattern for that end from a
// picture file or from a movie's picture at its start, an Alt-click saves the end's pattern as a
// picture file (512 zero bytes, then the picture; type 'PICT', creator "ZTRP"; ".pict" appended to
// the name unless it ends so).
#pragma once

#include <cstdint>

#include "graphics/GraphicPort.h"
#include "platform/toolbox/Files.h"

class PatternButton;

// The open dialog's list filter: true hides the file. Pictures and movies stay listed.
bool IsPICTFileFilter(const FSSpec& file, const FInfo& info);

// end 0 (A) or 1 (B). Loading replaces `pattern` with the new port, gives it to the engine as
// that end's tip (keeping its alpha only when some pixel's alpha is not 0), shows it in the
// button and answers true: changed patterns must be saved as a preset before the options dialog
// takes OK. Every failure is shown to the user and changes nothing; LException 'nilP' when no
// port can be had for the picture. Saving changes nothing but the file.
bool LoadOrSaveFXPattern(int32_t end, PatternButton& button, GrPortPtr& pattern);

// The two halves, for callers that know which they want.
bool LoadFXPattern(int32_t end, PatternButton& button, GrPortPtr& pattern);
void SaveFXPattern(const GrPortPtr& pattern);
