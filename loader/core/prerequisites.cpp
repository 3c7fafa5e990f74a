/*
 * Builds installer paths and msiexec parameters and decides from plain values without asking the
 * system; prerequisites_win.cpp gathers those values and runs the results.
 */
#include "loader/core/prerequisites.h"

const char* const kWindowsInstallerPackage = "WindowsInstaller-KB893803-v2-x86.exe";
const char* const kPhysXPackage = "PhysX_Game_installer_280.msi";
const char* const kQuietParameters = "/quiet /norestart";

std::string InstallerPath(const std::string& launcherFolder, const char* fileName) {
    return launcherFolder + "\\Installer\\" + fileName;
}

std::string UninstallParameters(const std::string& packagePath) {
    return std::string(kQuietParameters) + " /uninstall \"" + packagePath + "\"";
}

// 0x00030001 shifts down to 3 and passes; 0x0002FFFF gives 2 and fails.
bool IsMajorVersion3(uint32_t fileVersionMS) { return (fileVersionMS >> 16) >= 3; }

int PhysXState(bool engineRegistered, bool uninstallEntry) {
    if (engineRegistered) return 0;
    return uninstallEntry ? 1 : 2;
}
