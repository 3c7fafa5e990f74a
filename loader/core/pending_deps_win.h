// TEMPORARY until the prerequisites and game settings branches merge.
#pragma once
// Declarations the controller calls under their own names; the real ones come with
// loader/core/prerequisites_win.h and loader/core/game_set_dialog_win.h.

#include <windows.h>

bool CheckOsVersion();
bool CheckDirectDraw();
bool IsMsiVersion3();
bool InstallWindowsInstaller();
int GetPhysXState();
bool InstallPhysX();
bool UninstallPhysX();

class CGameSetDialog {
public:
    explicit CGameSetDialog(HWND parent) : m_hParent(parent) {}
    INT_PTR DoModal();

private:
    HWND m_hParent;
};
