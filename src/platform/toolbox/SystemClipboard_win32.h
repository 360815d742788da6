// Opening the Windows clipboard to put the program's data on it.
#pragma once

// Opens the clipboard to replace what it holds, for a hidden window of the program's own: with no
// window, another program's opening without one (a clipboard viewer, a reader of the text) takes
// over the clipboard the program has open under Wine, and the program's data then never lands.
// Another program holding it open is waited for a moment. False when it stays held; the caller
// empties it and puts its data on it, then closes it.
bool OpenClipboardToReplace();
