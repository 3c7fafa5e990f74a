// TEMPORARY until the prerequisites and game settings branches merge.
// Throwaway definitions so that the launcher links: the system counts as ready and nothing is
// installed; the settings dialog opens nothing.
#include "loader/core/pending_deps_win.h"

bool CheckOsVersion() { return true; }
bool CheckDirectDraw() { return true; }
bool IsMsiVersion3() { return true; }
bool InstallWindowsInstaller() { return true; }
int GetPhysXState() { return 0; }
bool InstallPhysX() { return true; }
bool UninstallPhysX() { return true; }

INT_PTR CGameSetDialog::DoModal() { return IDCANCEL; }
