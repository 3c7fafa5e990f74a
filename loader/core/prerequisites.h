#pragma once
// What the prerequisite checks decide from plain values: the installer paths and parameters, the
// major number test of a file version, and the PhysX state from the two registry findings.

#include <cstdint>
#include <string>

extern const char* const kWindowsInstallerPackage;  // "WindowsInstaller-KB893803-v2-x86.exe"
extern const char* const kPhysXPackage;             // "PhysX_Game_installer_280.msi"
extern const char* const kQuietParameters;          // "/quiet /norestart"

// The launcher folder (no trailing backslash) + "\Installer\" + the file name.
std::string InstallerPath(const std::string& launcherFolder, const char* fileName);

// msiexec's parameters that remove the product of the package at this path.
std::string UninstallParameters(const std::string& packagePath);

// True when the major number (high word of the most significant file-version word) is 3 or more.
bool IsMajorVersion3(uint32_t fileVersionMS);

// 0: the engine value is registered; 1: only the runtime's uninstall entry is; 2: neither.
int PhysXState(bool engineRegistered, bool uninstallEntry);
