// The decisions of the prerequisite checks that need no system: paths, parameters, the version
// test's boundary and the PhysX state table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "loader/core/prerequisites.h"

TEST(InstallerPath, BelowTheLauncherFolder) {
    EXPECT_EQ(InstallerPath("C:\\Game", kPhysXPackage), "C:\\Game\\Installer\\PhysX_Game_installer_280.msi");
    EXPECT_EQ(InstallerPath("C:\\Game", kWindowsInstallerPackage),
              "C:\\Game\\Installer\\WindowsInstaller-KB893803-v2-x86.exe");
}

TEST(UninstallParameters, QuietThenThePackageInQuotes) {
    // A folder with blanks stays one argument.
    EXPECT_EQ(UninstallParameters("C:\\Program Files\\Game\\Installer\\PhysX_Game_installer_280.msi"),
              "/quiet /norestart /uninstall \"C:\\Program Files\\Game\\Installer\\PhysX_Game_installer_280.msi\"");
}

TEST(IsMajorVersion3, TheHighWordOnly) {
    const struct {
        uint32_t ms;
        bool expected;
    } cases[] = {
        {0x00000000u, false}, {0x0002FFFFu, false},  // 2.65535: the minor number does not count
        {0x00030000u, true},  {0x00040005u, true},   {0xFFFF0000u, true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMajorVersion3(c.ms), c.expected) << std::hex << c.ms;
}

TEST(PhysXState, TheEngineValueFirstThenTheUninstallEntry) {
    EXPECT_EQ(PhysXState(true, true), 0);
    EXPECT_EQ(PhysXState(true, false), 0);
    EXPECT_EQ(PhysXState(false, true), 1);
    EXPECT_EQ(PhysXState(false, false), 2);
}
