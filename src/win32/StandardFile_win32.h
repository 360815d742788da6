// Standard File on the common file dialogs: GetOpenFileName for the get dialogs and
// GetSaveFileName for the put dialogs, with a hook that gives Standard File's hook its first call
// and the Open or Save button (the other items of a custom dialog live in memory, unshown).
#pragma once

// Makes the common dialogs Standard File's backend; the application calls it at start-up.
void InstallWin32StandardFile();
