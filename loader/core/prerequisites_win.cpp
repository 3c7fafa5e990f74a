/*
 * Probes Windows for what the launcher needs and runs the bundled installers hidden. The checks
 * collect raw facts from system calls, loaded libraries, a file's version block or the registry,
 * and leave the msi version test and the PhysX state to prerequisites.cpp. The install and
 * uninstall calls build their paths from the launcher's folder and go through RunHiddenAndWait,
 * which returns only when the started process has ended. No result is cached here, so a check
 * repeated after an installer asks the system again.
 */
#include "loader/core/prerequisites_win.h"

#include <windows.h>
#include <ddraw.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "loader/core/loader_settings.h"
#include "loader/core/patch_plan_win.h"
#include "loader/core/prerequisites.h"

namespace {

const char* const kPhysXEngineKey = "SOFTWARE\\AGEIA Technologies\\PhysX_A32_Engines";
const char* const kPhysXUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    "{5C9530C0-957F-4CC4-ADA9-A7195BD9394C}";

using DirectDrawCreateExFn = HRESULT(WINAPI*)(GUID*, LPVOID*, REFIID, IUnknown*);

// An empty setting falls back to the running executable's folder; otherwise InstallerPath would
// yield "\Installer\...", which starts at the root of the current drive.
std::string LauncherFolder() {
    const std::string& folder = CLoaderSettings::Instance()->m_strExeDir;
    return folder.empty() ? GetExeDir() : folder;
}

// Starts the file hidden by its default verb and waits for the started process, if any.
void RunHiddenAndWait(const std::string& file, const std::string& parameters) {
    SHELLEXECUTEINFOA info;
    std::memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    // No error box: a missing installer returns at once and nothing is shown.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    // The call can succeed without handing back a process, and then there is nothing to wait for
    // or close.
    if (!ShellExecuteExA(&info) || !info.hProcess) return;
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
}

// True when the key opens with read and write access and the value is a DWORD of 4 bytes.
bool HasDwordValue(const char* key, const char* value) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WRITE, &handle) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    // The size passed in limits the copy to 4 bytes, so a longer value returns an error instead of
    // overrunning data. A short value of another type is turned away by the type test.
    const LONG rc = RegQueryValueExA(handle, value, nullptr, &type,
                                     reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS && type == REG_DWORD;
}

}  // namespace

bool CheckOsVersion() {
    OSVERSIONINFOEXA info;
    std::memset(&info, 0, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return true;
    // The retry can reuse the same buffer because the extended record begins with the members of
    // the basic one; only the size tells the system which is meant.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != FALSE;
}

bool CheckDirectDraw() {
    char folder[MAX_PATH] = {0};
    const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    // When the buffer is too small the function returns the size it needs, so a result of MAX_PATH
    // or more means no usable path was written.
    if (n == 0 || n >= MAX_PATH) return false;
    return CheckDirectDrawAt(std::string(folder) + "\\ddraw.dll");
}

bool CheckDirectDrawAt(const std::string& ddrawPath) {
    const HMODULE library = LoadLibraryA(ddrawPath.c_str());
    if (!library) return false;
    DirectDrawCreateExFn create = nullptr;
    const FARPROC proc = GetProcAddress(library, "DirectDrawCreateEx");
    static_assert(sizeof(proc) == sizeof(create), "function pointers of one size");
    // Copies the pointer's bits rather than casting between unrelated function types; the
    // assertion above ensures the sizes match. A missing export leaves create null, which is
    // tested before the call.
    std::memcpy(&create, &proc, sizeof(create));
    bool ok = false;
    IDirectDraw7* draw = nullptr;
    if (create && SUCCEEDED(create(nullptr, reinterpret_cast<LPVOID*>(&draw), IID_IDirectDraw7,
                                   nullptr)) &&
        draw) {
        draw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        DDSCAPS2 caps;
        std::memset(&caps, 0, sizeof(caps));
        caps.dwCaps = DDSCAPS_LOCALVIDMEM | DDSCAPS_3DDEVICE;
        DWORD total = 0;
        DWORD free = 0;
        // Only the success of the query counts: the amounts are not looked at, so 0 free bytes
        // still passes.
        ok = SUCCEEDED(draw->GetAvailableVidMem(&caps, &total, &free));
        draw->Release();
    }
    // Must come after draw->Release(), since the object's code lives in this library.
    FreeLibrary(library);
    return ok;
}

bool IsMsiVersion3() {
    char windows[MAX_PATH] = {0};
    if (!SHGetSpecialFolderPathA(nullptr, windows, CSIDL_WINDOWS, FALSE)) return false;
    return IsMsiVersion3At(std::string(windows) + "\\system32\\msi.dll");
}

bool IsMsiVersion3At(const std::string& msiPath) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(msiPath.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<char> block(size + 1, 0);
    if (!GetFileVersionInfoA(msiPath.c_str(), 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block "\" holds the fixed version record. The pointer returned points into block,
    // which therefore has to outlive the read of dwFileVersionMS.
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    return IsMajorVersion3(fixed->dwFileVersionMS);
}

bool InstallWindowsInstaller() {
    RunHiddenAndWait(InstallerPath(LauncherFolder(), kWindowsInstallerPackage), kQuietParameters);
    return true;
}

bool InstallPhysX() {
    RunHiddenAndWait(InstallerPath(LauncherFolder(), kPhysXPackage), kQuietParameters);
    return true;
}

bool UninstallPhysX() {
    // By its full path: the program search would look in our own and the current folder first.
    char system[MAX_PATH] = {0};
    const UINT n = GetSystemDirectoryA(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return true;
    RunHiddenAndWait(std::string(system) + "\\msiexec.exe",
                     UninstallParameters(InstallerPath(LauncherFolder(), kPhysXPackage)));
    return true;
}

int GetPhysXState() {
    const bool engine = HasDwordValue(kPhysXEngineKey, "2.8.0");
    // The uninstall entry is looked up only when the engine is missing; PhysXState returns 0 for a
    // registered engine whatever the second argument is.
    return PhysXState(engine, !engine && HasDwordValue(kPhysXUninstallKey, "Version"));
}
