// The prerequisite checks and installers under Wine: the real registry of the test prefix, a real
// Windows Installer package installed and removed by msiexec, and stand-ins (from PREREQ_PEER_DIR)
// for the Windows Installer redistributable, msi.dll and ddraw.dll.
#include <windows.h>
#include <ddraw.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "loader/core/loader_settings.h"
#include "loader/core/prerequisites_win.h"
#include "tests/core/core_test_files.h"
#include "tests/peers/prereq_fake_ddraw_win.h"
#include "tests/peers/record_file_win.h"

using coretest::TempDir;

namespace {

const char* const kEngineKey = "SOFTWARE\\AGEIA Technologies\\PhysX_A32_Engines";
const char* const kVendorKey = "SOFTWARE\\AGEIA Technologies";
const char* const kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{5C9530C0-957F-4CC4-ADA9-A7195BD9394C}";

// The peers' folder, given by the build as a Unix path (Wine's Z: drive).
std::string PeerFile(const char* name) {
    const char* dir = std::getenv("PREREQ_PEER_DIR");
    std::string path = std::string("Z:") + (dir ? dir : "") + "/" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Shares delete too: the installer stand-in's notes are still held by their rename when they appear.
std::string ReadAll(const std::string& path) { return record::Read(path); }

bool KeyExists(const char* key) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

// Sets a value of the kind, creating the key; kAbsent leaves the key out, kKeyOnly the value.
enum Kind { kAbsent, kKeyOnly, kDword, kShortText, kLongText, kBinary };

void Put(const char* key, const char* value, Kind kind) {
    if (kind == kAbsent) return;
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 0x02080000;
    const char shortText[] = "1";  // fits in the 4 bytes that are read
    const char longText[] = "2.8.0.1 registered";
    LONG rc = ERROR_SUCCESS;
    switch (kind) {
    case kDword:
        rc = RegSetValueExA(h, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
        break;
    case kShortText:
        rc = RegSetValueExA(h, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(shortText), sizeof(shortText));
        break;
    case kLongText:
        rc = RegSetValueExA(h, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(longText), sizeof(longText));
        break;
    case kBinary:
        rc = RegSetValueExA(h, value, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&number), sizeof(number));
        break;
    default:
        break;
    }
    RegCloseKey(h);
    ASSERT_EQ(rc, ERROR_SUCCESS);
}

void DeleteKey(const char* key) { RegDeleteTreeA(HKEY_LOCAL_MACHINE, key); }

std::string TextValue(const char* key, const char* value) {
    char text[256] = {0};
    DWORD size = sizeof(text) - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return "(none)";
    return text;
}

// Points the settings' executable folder at a folder of the test, and back afterwards.
class LauncherFolder {
public:
    explicit LauncherFolder(const std::string& folder) : m_saved(CLoaderSettings::Instance()->m_strExeDir) {
        CLoaderSettings::Instance()->m_strExeDir = folder;
    }
    ~LauncherFolder() { CLoaderSettings::Instance()->m_strExeDir = m_saved; }

private:
    std::string m_saved;
};

// Watches for a dialog box of this process while it lives; a box found is noted and closed.
class BoxWatch {
public:
    BoxWatch() : m_thread([this] { Run(); }) {}
    ~BoxWatch() {
        m_stop = true;
        m_thread.join();
    }
    int Seen() const { return m_seen; }

private:
    static BOOL CALLBACK Look(HWND window, LPARAM self) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        char cls[32] = {0};
        GetClassNameA(window, cls, sizeof(cls));
        if (pid == GetCurrentProcessId() && std::string(cls) == "#32770" && IsWindowVisible(window)) {
            ++reinterpret_cast<BoxWatch*>(self)->m_seen;
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
        return TRUE;
    }
    void Run() {
        while (!m_stop) {
            EnumWindows(Look, reinterpret_cast<LPARAM>(this));
            Sleep(20);
        }
    }
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_seen{0};
    std::thread m_thread;
};

// A launcher folder with an Installer folder below it; the folder's name has a blank in it.
class InstallerFolder {
public:
    InstallerFolder() {
        if (!m_temp.Ok()) return;
        m_launcher = m_temp.Path() + "\\Game Folder";
        m_ok = CreateDirectoryA(m_launcher.c_str(), nullptr) &&
               CreateDirectoryA(Installer().c_str(), nullptr);
    }
    bool Ok() const { return m_ok; }
    const std::string& Launcher() const { return m_launcher; }
    std::string Installer() const { return m_launcher + "\\Installer"; }
    std::string File(const char* name) const { return Installer() + "\\" + name; }
    bool Add(const char* peer, const char* name) const {
        return CopyFileA(PeerFile(peer).c_str(), File(name).c_str(), FALSE) != FALSE;
    }

private:
    TempDir m_temp;
    std::string m_launcher;
    bool m_ok = false;
};

const char* const kPackage = "PhysX_Game_installer_280.msi";
const char* const kRedistributable = "WindowsInstaller-KB893803-v2-x86.exe";

}  // namespace

TEST(SystemChecks, TheOperatingSystemAndDirectDrawAnswerHere) {
    EXPECT_TRUE(CheckOsVersion());
    EXPECT_TRUE(CheckDirectDraw());
    // Wine's msi.dll is 4.5.
    EXPECT_TRUE(IsMsiVersion3());
}

TEST(IsMsiVersion3At, TheMajorNumberOfTheFileVersion) {
    const struct {
        const char* peer;
        bool expected;
    } cases[] = {
        {"msi_v2.dll", false},    // 2.0 (its product version is 9.0)
        {"msi_v3.dll", true},     // 3.0 (its product version is 1.0)
        {"msi_none.dll", false},  // no version block
        {"msi_missing.dll", false},
    };
    for (const auto& c : cases) {
        if (std::string(c.peer) != "msi_missing.dll") {
            ASSERT_TRUE(Exists(PeerFile(c.peer))) << c.peer;
        }
        EXPECT_EQ(IsMsiVersion3At(PeerFile(c.peer)), c.expected) << c.peer;
    }
}

// DirectDraw's failure paths through the stand-in library, which the test holds loaded so that
// it can read what was asked and then see the checker's own reference go.
TEST(CheckDirectDrawAt, EachFailureAndTheObjectAndLibraryReleased) {
    const std::string fake = PeerFile("prereq_fake_ddraw.dll");
    const struct {
        int mode;
        bool expected;
        bool reachesObject;
    } cases[] = {
        {kFakeDrawWorks, true, true},
        {kFakeDrawCreateFails, false, false},
        {kFakeDrawVidMemFails, false, true},
        {kFakeDrawCooperativeFails, true, true},  // its result is not used
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const HMODULE held = LoadLibraryA(fake.c_str());
        ASSERT_NE(held, nullptr);
        auto setMode = reinterpret_cast<FakeDrawSetModeFn>(reinterpret_cast<void*>(GetProcAddress(held, "FakeDrawSetMode")));
        auto getSeen = reinterpret_cast<FakeDrawSeenFn>(reinterpret_cast<void*>(GetProcAddress(held, "FakeDrawGetSeen")));
        ASSERT_TRUE(setMode && getSeen);
        setMode(c.mode);

        EXPECT_EQ(CheckDirectDrawAt(fake), c.expected);

        const FakeDrawSeen seen = *getSeen();
        EXPECT_EQ(seen.creates, 1);
        EXPECT_TRUE(seen.guidNull);
        EXPECT_TRUE(seen.iidIsDirectDraw7);
        EXPECT_TRUE(seen.outerNull);
        EXPECT_EQ(seen.liveObjects, 0);
        if (c.reachesObject) {
            EXPECT_EQ(seen.cooperativeCalls, 1);
            EXPECT_EQ(seen.cooperativeWindow, nullptr);
            EXPECT_EQ(seen.cooperativeFlags, static_cast<DWORD>(DDSCL_NORMAL));
            EXPECT_EQ(seen.vidMemCalls, 1);
            EXPECT_EQ(seen.caps[0], static_cast<DWORD>(DDSCAPS_LOCALVIDMEM | DDSCAPS_3DDEVICE));
            EXPECT_EQ(seen.caps[1], 0u);
            EXPECT_EQ(seen.caps[2], 0u);
            EXPECT_EQ(seen.caps[3], 0u);
        } else {
            EXPECT_EQ(seen.cooperativeCalls, 0);
            EXPECT_EQ(seen.vidMemCalls, 0);
        }
        FreeLibrary(held);
        EXPECT_EQ(GetModuleHandleA(fake.c_str()), nullptr) << "the checker kept the library loaded";
    }
}

TEST(CheckDirectDrawAt, ALibraryWithoutTheEntryPointOrNoLibrary) {
    const std::string plain = PeerFile("msi_none.dll");
    const HMODULE held = LoadLibraryA(plain.c_str());
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(CheckDirectDrawAt(plain));
    FreeLibrary(held);
    EXPECT_EQ(GetModuleHandleA(plain.c_str()), nullptr) << "the checker kept the library loaded";

    EXPECT_FALSE(CheckDirectDrawAt(PeerFile("ddraw_missing.dll")));
}

// The stand-in holds on until the test releases it, and the test releases it only while the
// installer function has not yet returned; so it can end only inside the call.
TEST(InstallerFunctions, TheRedistributableRunsHiddenQuietAndIsWaitedFor) {
    InstallerFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.Add(kRedistributable, kRedistributable));
    LauncherFolder launcher(folder.Launcher());

    const std::string started = folder.File("started.txt");
    const std::string ended = folder.File("ended.txt");
    std::atomic<bool> returned{false};
    std::atomic<bool> startedBeforeReturn{false};
    std::thread helper([&] {
        for (int i = 0; i < 3000 && !Exists(started) && !returned; ++i) Sleep(10);
        startedBeforeReturn = Exists(started) && !returned;
        CloseHandle(CreateFileA(folder.File("release").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    });
    EXPECT_TRUE(InstallWindowsInstaller());
    const bool endedAtReturn = Exists(ended);
    returned = true;
    helper.join();

    EXPECT_TRUE(startedBeforeReturn);
    EXPECT_TRUE(endedAtReturn) << "returned before the installer ended";
    EXPECT_EQ(ReadAll(started), "args=/quiet /norestart\r\nshow=0\r\n");  // SW_HIDE
    // Whatever happened, the stand-in is gone before its folder is.
    for (int i = 0; i < 500 && !Exists(ended); ++i) Sleep(10);
}

// The PhysX keys belong to this program in the test prefix: they are cleared before and after each
// test, a product left installed by an interrupted run included.
class PhysXRegistry : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        if (KeyExists(kUninstallKey) || KeyExists(kEngineKey)) {
            InstallerFolder folder;
            if (folder.Ok() && folder.Add(kPackage, kPackage)) {
                LauncherFolder launcher(folder.Launcher());
                UninstallPhysX();
            }
        }
        DeleteKey(kUninstallKey);
        DeleteKey(kEngineKey);
        HKEY vendor = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, KEY_READ, &vendor) == ERROR_SUCCESS) {
            DWORD subkeys = 0, values = 0;
            RegQueryInfoKeyA(vendor, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr);
            RegCloseKey(vendor);
            if (subkeys == 0 && values == 0) RegDeleteKeyA(HKEY_LOCAL_MACHINE, kVendorKey);
        }
    }
};

TEST_F(PhysXRegistry, StateFromTheTwoKeys) {
    const struct {
        Kind engine;
        Kind uninstall;
        int expected;
    } cases[] = {
        {kAbsent, kAbsent, 2},
        {kDword, kAbsent, 0},
        {kDword, kDword, 0},
        {kShortText, kAbsent, 2},  // the engine value as a text: the uninstall key decides
        {kShortText, kDword, 1},
        {kLongText, kDword, 1},
        {kBinary, kAbsent, 2},
        {kKeyOnly, kAbsent, 2},
        {kAbsent, kDword, 1},
        {kAbsent, kShortText, 2},
        {kAbsent, kKeyOnly, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "engine " << c.engine << ", uninstall " << c.uninstall);
        Put(kEngineKey, "2.8.0", c.engine);
        Put(kUninstallKey, "Version", c.uninstall);
        EXPECT_EQ(GetPhysXState(), c.expected);
        DeleteKey(kEngineKey);
        DeleteKey(kUninstallKey);
    }
}

// A key that can be read but not written counts as absent.
TEST_F(PhysXRegistry, AKeyWithoutWriteAccessCountsAsAbsent) {
    for (const char* key : {kEngineKey, kUninstallKey}) {
        SCOPED_TRACE(key);
        Put(key, key == kEngineKey ? "2.8.0" : "Version", kDword);
        HKEY held = nullptr;  // opened before the change, so it keeps every right
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &held), ERROR_SUCCESS);
        const auto setDacl = [held](const char* sddl) {
            PSECURITY_DESCRIPTOR sd = nullptr;
            if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr))
                return false;
            const bool ok = RegSetKeySecurity(held, DACL_SECURITY_INFORMATION, sd) == ERROR_SUCCESS;
            LocalFree(sd);
            return ok;
        };
        ASSERT_TRUE(setDacl("D:P(A;;KR;;;WD)"));  // everyone may read, nobody may write

        HKEY probe = nullptr;
        const LONG writable = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WRITE, &probe);
        if (probe) RegCloseKey(probe);
        const int state = GetPhysXState();

        EXPECT_TRUE(setDacl("D:P(A;;KA;;;WD)"));
        RegCloseKey(held);
        DeleteKey(kEngineKey);
        DeleteKey(kUninstallKey);
        EXPECT_EQ(writable, ERROR_ACCESS_DENIED);
        EXPECT_EQ(state, 2);
    }
}

// The real road: the package installed and removed by msiexec, from a folder whose path has a blank.
TEST_F(PhysXRegistry, InstallUninstallAndABrokenInstallRepaired) {
    InstallerFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.Add(kPackage, kPackage));
    LauncherFolder launcher(folder.Launcher());
    char programFiles[MAX_PATH] = {0};
    ASSERT_GT(GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH), 0u);
    const std::string runtime = std::string(programFiles) + "\\PhysX runtime stand-in\\physx_runtime.txt";

    ASSERT_EQ(GetPhysXState(), 2);
    EXPECT_TRUE(InstallPhysX());
    EXPECT_EQ(GetPhysXState(), 0);
    EXPECT_TRUE(Exists(runtime));
    // The package was run with "/quiet": no user interface (2).
    EXPECT_EQ(TextValue(kEngineKey, "Stand-in UILevel"), "2");

    EXPECT_TRUE(UninstallPhysX());
    EXPECT_EQ(GetPhysXState(), 2);
    EXPECT_FALSE(Exists(runtime));

    // An install whose engine value went missing: only the uninstall entry is left.
    EXPECT_TRUE(InstallPhysX());
    ASSERT_EQ(GetPhysXState(), 0);
    HKEY engine = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEngineKey, 0, KEY_SET_VALUE, &engine), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(engine, "2.8.0"), ERROR_SUCCESS);
    RegCloseKey(engine);
    EXPECT_EQ(GetPhysXState(), 1);

    EXPECT_TRUE(UninstallPhysX());
    EXPECT_EQ(GetPhysXState(), 2);
    EXPECT_TRUE(InstallPhysX());
    EXPECT_EQ(GetPhysXState(), 0);
    EXPECT_TRUE(Exists(runtime));

    EXPECT_TRUE(UninstallPhysX());
    EXPECT_EQ(GetPhysXState(), 2);
    EXPECT_FALSE(Exists(runtime));
}

TEST_F(PhysXRegistry, AMissingInstallerStartsNothingAndShowsNothing) {
    InstallerFolder folder;
    ASSERT_TRUE(folder.Ok());
    LauncherFolder launcher(folder.Launcher());
    ASSERT_EQ(GetPhysXState(), 2);
    {
        BoxWatch boxes;
        EXPECT_TRUE(InstallWindowsInstaller());
        EXPECT_TRUE(InstallPhysX());
        EXPECT_TRUE(UninstallPhysX());  // msiexec itself runs and ends: no package
        EXPECT_EQ(boxes.Seen(), 0) << "a message box was shown";
    }
    EXPECT_EQ(GetPhysXState(), 2);
}

// A program named msiexec.exe in the current folder or in the launcher's folder is not started
// in place of the system's: the removal runs the system folder's msiexec.
TEST_F(PhysXRegistry, TheRemovalRunsTheSystemsMsiexecOnly) {
    InstallerFolder folder;
    ASSERT_TRUE(folder.Ok());
    LauncherFolder launcher(folder.Launcher());
    TempDir current;
    ASSERT_TRUE(current.Ok());
    const std::string places[] = {current.Path(), folder.Launcher()};
    for (const std::string& place : places) {
        // The stand-in notes its start and ends at once.
        ASSERT_TRUE(CopyFileA(PeerFile(kRedistributable).c_str(), (place + "\\msiexec.exe").c_str(), FALSE));
        ASSERT_TRUE(CreateDirectoryA((place + "\\release").c_str(), nullptr));
    }
    char saved[MAX_PATH] = {0};
    GetCurrentDirectoryA(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
    {
        BoxWatch boxes;
        EXPECT_TRUE(UninstallPhysX());
        EXPECT_EQ(boxes.Seen(), 0);
    }
    SetCurrentDirectoryA(saved);
    for (const std::string& place : places)
        EXPECT_FALSE(Exists(place + "\\started.txt")) << place;
}
