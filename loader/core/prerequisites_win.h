#pragma once
// The launcher's checks of the machine and the installers of its runtime prerequisites. They hold
// no state and block the calling (UI) thread; the installers are looked for in the Installer
// folder below the launcher's folder, which is the settings object's executable folder.

#include <string>

// True when the system answers a version query (extended record, else the basic one).
bool CheckOsVersion();
// True when a DirectDraw 7 object of the active display driver reports its local 3D video memory.
bool CheckDirectDraw();
// True when the system's msi.dll has file version 3 or later.
bool IsMsiVersion3();
// Run their package hidden with "/quiet /norestart" and wait for it without a time limit.
// Always true: whether the installer could be started or succeeded is not reported.
bool InstallWindowsInstaller();
bool InstallPhysX();
// Removes the runtime installed from the PhysX package through msiexec; always true.
bool UninstallPhysX();
// 0: the PhysX 2.8.0 engine is registered; 1: it is not, but the runtime's uninstall entry is;
// 2: neither.
int GetPhysXState();

// CheckDirectDraw with the DirectDraw library at this path.
bool CheckDirectDrawAt(const std::string& ddrawPath);
// IsMsiVersion3 for the file at this path.
bool IsMsiVersion3At(const std::string& msiPath);
