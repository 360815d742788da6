// The system's tablet as the tablet layer's source: the tablet library ("Wintab32.dll") loaded on
// the first call, each of its entries bound by name on its own first call. Without the library,
// or without an entry, a call answers 0, which reads as no tablet, no context or no packets.
#pragma once

class TabletSource;

// The one source (installed by the program entry before the application opens the context).
TabletSource& WinTabTablet();
