// The machine report's collectors on this system and on registry keys of the test's own.

#include <gtest/gtest.h>

#include <string>

#include "loader/core/loader_settings.h"
#include "loader/link/machine_report_win.h"
#include "tests/link/link_test_support_win.h"

namespace linktest {
namespace {

// Gives each test a registry tree of its own under HKEY_CURRENT_USER, which the destructor deletes
// with everything below it. The process id and the tick count in its name keep it apart from the
// tree of another run.
class TestKeys {
public:
    // Only the name is put together here. No key exists until one of the helpers below makes it,
    // which is why a test can first ask a collector about a key that is missing.
    TestKeys() {
        base = "Software\\LoaderLinkTest_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(GetTickCount());
    }
    ~TestKeys() { RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str()); }
    // RegCreateKeyExA makes missing parent keys too and opens a key that already exists, so
    // repeated calls add values to the same key or replace one of the same name. The stored size
    // counts the closing null: 259 characters become 260 bytes.
    void Text(const std::string& key, const char* name, const std::string& value) {
        HKEY k;
        RegCreateKeyExA(HKEY_CURRENT_USER, (base + "\\" + key).c_str(), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &k, nullptr);
        RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(k);
    }
    void Number(const std::string& key, const char* name, DWORD value) {
        HKEY k;
        RegCreateKeyExA(HKEY_CURRENT_USER, (base + "\\" + key).c_str(), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &k, nullptr);
        RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(k);
    }
    // Makes a key without any value, for the case where a collector finds the key but not the
    // value it looks for.
    void Key(const std::string& key) {
        HKEY k;
        RegCreateKeyExA(HKEY_CURRENT_USER, (base + "\\" + key).c_str(), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &k, nullptr);
        RegCloseKey(k);
    }
    std::string Path(const std::string& key) const { return base + "\\" + key; }
    std::string base;
};

TEST(MachineReportCollectors, ProcessorKey) {
    TestKeys keys;
    // A missing key gives an empty text, not the labels with empty values.
    EXPECT_EQ(GetCpuInfoFrom(HKEY_CURRENT_USER, keys.Path("cpu")), "");
    keys.Number("cpu", "~MHz", 2394);
    keys.Text("cpu", "ProcessorNameString", "Test CPU @ 2.4GHz");
    // Only the value that is too long is lost. Its label stays, and the frequency and type before
    // it are still reported.
    keys.Text("cpu", "VendorIdentifier", std::string(300, 'v'));  // too long: reads as empty
    EXPECT_EQ(GetCpuInfoFrom(HKEY_CURRENT_USER, keys.Path("cpu")),
              "CPU Frequency:2394;CPU Type:Test CPU @ 2.4GHz;CPU Manufacturers:.\r\n");
    keys.Text("cpu", "VendorIdentifier", std::string(259, 'v'));  // the longest that fits
    EXPECT_EQ(GetCpuInfoFrom(HKEY_CURRENT_USER, keys.Path("cpu")),
              "CPU Frequency:2394;CPU Type:Test CPU @ 2.4GHz;CPU Manufacturers:" +
                  std::string(259, 'v') + ".\r\n");
}

// The steps build on one tree, so each expectation also covers the keys added before it. Without a
// match the text is the heading's dot followed directly by the closing dot.
TEST(MachineReportCollectors, DisplayClassWalk) {
    TestKeys keys;
    EXPECT_EQ(GetDisplayInfoFrom(HKEY_CURRENT_USER, keys.Path("Class")), "Graphics Info..\r\n");
    keys.Text("Class\\{a}", "class", "display");   // small letters do not match
    keys.Key("Class\\{b}");                          // no class value
    keys.Text("Class\\{c}", "class", "DisplayX");  // more after the word
    EXPECT_EQ(GetDisplayInfoFrom(HKEY_CURRENT_USER, keys.Path("Class")), "Graphics Info..\r\n");

    keys.Text("Class\\{d}", "class", "Display");
    // A matching class without instance 0000: the labels with empty values.
    EXPECT_EQ(GetDisplayInfoFrom(HKEY_CURRENT_USER, keys.Path("Class")),
              "Graphics Info.DriverDesc:;DriverVersion:;InfSection:;MatchingDeviceId:;"
              "ProviderName:.\r\n");
    keys.Text("Class\\{d}\\0000", "DriverDesc", "Wine Display");
    keys.Text("Class\\{d}\\0000", "DriverVersion", "8.0");
    keys.Text("Class\\{d}\\0000", "MatchingDeviceId", "pci\\ven_1234");
    keys.Text("Class\\{d}\\0000", "ProviderName", "Wine");
    // The expected text still shows the values of 0000, so a further instance under the same class
    // adds and replaces nothing.
    keys.Text("Class\\{d}\\0001", "DriverDesc", "second instance");
    keys.Text("Class\\{e}", "class", "Display");  // only the first match is described
    keys.Text("Class\\{e}\\0000", "DriverDesc", "other");
    EXPECT_EQ(GetDisplayInfoFrom(HKEY_CURRENT_USER, keys.Path("Class")),
              "Graphics Info.DriverDesc:Wine Display;DriverVersion:8.0;InfSection:;"
              "MatchingDeviceId:pci\\ven_1234;ProviderName:Wine.\r\n");
}

// A subkey name too long for the walk's buffer is passed over; the walk goes on behind it.
TEST(MachineReportCollectors, DisplayClassWalkPassesOverANameTooLong) {
    TestKeys keys;
    // This key would match by its class value, but it has no 0000 below it. If the walk used it,
    // every label would be empty instead of showing the text stored under "b".
    keys.Text("Class\\" + std::string(120, 'a'), "class", "Display");
    keys.Text("Class\\b", "class", "Display");
    keys.Text("Class\\b\\0000", "DriverDesc", "after the long name");
    EXPECT_EQ(GetDisplayInfoFrom(HKEY_CURRENT_USER, keys.Path("Class")),
              "Graphics Info.DriverDesc:after the long name;DriverVersion:;InfSection:;"
              "MatchingDeviceId:;ProviderName:.\r\n");
}

TEST(MachineReportCollectors, ThisSystem) {
    // Wine reports Windows 7 SP1 workstation: no base name, so the part begins with a blank.
    EXPECT_EQ(GetOsName(), " Professional Service Pack 1 (Build 7601)\r\n");

    const std::string memory = GetMemoryInfo();
    // Proves that something stands between the heading and the ending, and keeps the subtraction
    // two lines below from wrapping around.
    ASSERT_GT(memory.size(), std::string("Memory Capacity.\r\n").size());
    EXPECT_EQ(memory.rfind("Memory Capacity", 0), 0u);
    EXPECT_EQ(memory.substr(memory.size() - 3), ".\r\n");
    // The heading is 15 characters long and the ending 3, so just the number is checked. For
    // "Memory Capacity8.\r\n", 19 characters, the loop looks at index 15 alone.
    for (size_t i = 15; i + 3 < memory.size(); ++i) EXPECT_TRUE(isdigit((unsigned char)memory[i]));

    const std::string display = GetDisplayInfo();
    // The rest depends on the display adapter of the machine, so only the heading is fixed.
    EXPECT_EQ(display.rfind("Graphics Info.", 0), 0u);

    std::string id;
    const std::string network = GetNetworkInfo(id);
    // A machine may yield no id or no network text, so each check runs only when there is
    // something to look at.
    if (!id.empty()) {
        EXPECT_NE(network.find("MAC Address " + id + "  "), std::string::npos);
    }
    if (!network.empty()) {
        EXPECT_EQ(network.rfind("MAC Address ", 0), 0u);
    }

    std::string reportId;
    const std::string report = BuildMachineReport(reportId);
    // Both ids start out empty, so the report has to find the same one by itself as the direct
    // call did.
    EXPECT_EQ(reportId, id);
    // The report, the id and two more bytes share a limit of 984. With an id of 17 characters, 965
    // are left for the report.
    EXPECT_LE(report.size() + 2 + reportId.size(), 984u);
    // The system name has to be the last part of the report.
    EXPECT_EQ(report.substr(report.size() - GetOsName().size()), GetOsName());
}

TEST(MachineReportCollectors, MachineIdIsMadeOnceAndKept) {
    std::string& id = MachineId();
    // The addresses are compared, not the texts: both calls must return the same string object for
    // the id to be kept between reports.
    EXPECT_EQ(&MachineId(), &id);
    id = "AA-BB";
    GetNetworkInfo(MachineId());
    EXPECT_EQ(MachineId(), "AA-BB");  // a second report in the run keeps the first id
    ReleaseMachineId();
    EXPECT_EQ(MachineId(), "");
    // The check above went through MachineId() again, so the id is released once more and nothing
    // is left for later tests.
    ReleaseMachineId();
}

TEST(MachineReportCollectors, FailedSendLeavesRunAsItWas) {
    const std::string dir = MakeTempDir("link_report");
    const std::string ini = dir + "\\UpdateConfig.ini";
    WritePrivateProfileStringA("BasicConfig", "Run", "first", ini.c_str());
    // The settings object is shared by the whole process, so it is pointed at the temporary
    // directory before the socket is made and used.
    CLoaderSettings::Instance()->m_strExeDir = dir;
    {
        // The inner block destroys the socket before the file is read back, so the check also
        // covers whatever its destructor does.
        CUISocket socket;  // not connected
        EXPECT_FALSE(socket.SendMachineReport());
    }
    char run[16] = {0};
    // The default is empty, so a value that was removed fails the comparison just as a changed one
    // does.
    GetPrivateProfileStringA("BasicConfig", "Run", "", run, sizeof(run), ini.c_str());
    EXPECT_STREQ(run, "first");
    RemoveTree(dir);
}

}  // namespace
}  // namespace linktest
