/*
 * Reads processor, memory, display, network and version values from the registry and the Win32 API
 * and hands them to the formatting functions. BuildMachineReport collects the five parts and
 * composes them; the network part fills the caller's machineId on the way. A source that cannot be
 * read leaves its own part empty or reduced and does not stop the others. The process-wide id
 * lives behind MachineId() until ReleaseMachineId() frees it.
 */
#include "loader/link/machine_report_win.h"

#include <iphlpapi.h>

#include <cstring>
#include <vector>

#include "loader/link/machine_report.h"

namespace {

constexpr DWORD kTextBuffer = 260;   // registry texts: at most 259 characters
constexpr DWORD kClassBuffer = 100;  // the display class value
constexpr DWORD kSubkeyBuffer = 100; // subkey names: at most 99 characters
constexpr DWORD kProductTypeMax = 255;

const char kProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class";
const char kProductOptionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
const char kHotfixKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";

class RegKey {
public:
    RegKey(HKEY root, const std::string& path, REGSAM access) {
        // IsOpen and the destructor rely on this null, so a key that failed to open is not closed.
        if (RegOpenKeyExA(root, path.c_str(), 0, access, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    }
    ~RegKey() {
        if (m_key) RegCloseKey(m_key);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    bool IsOpen() const { return m_key != nullptr; }
    HKEY Get() const { return m_key; }

    // A text value into a buffer of `buffer` bytes; false when missing or longer.
    bool ReadText(const char* name, DWORD buffer, std::string& out) const {
        // Registry text need not end in a zero. The buffer starts zeroed and its byte at buffer -
        // 1 is forced to zero below, so the conversion to a string stops inside it.
        std::vector<char> buf(buffer + 1, '\0');
        DWORD size = buffer;
        if (RegQueryValueExA(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()),
                             &size) != ERROR_SUCCESS)
            return false;
        buf[buffer - 1] = '\0';
        out = buf.data();
        return true;
    }
    std::string Text(const char* name) const {
        std::string s;
        return ReadText(name, kTextBuffer, s) ? s : std::string();
    }
    DWORD Number(const char* name) const {
        DWORD value = 0, size = sizeof(value);
        // A value of another size counts as missing and gives 0: a larger one fails the call, a
        // smaller one is caught by the size test.
        if (RegQueryValueExA(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                             &size) != ERROR_SUCCESS || size != sizeof(value))
            return 0;
        return value;
    }

private:
    HKEY m_key = nullptr;
};

// Owned here; null until MachineId() is first called and again after ReleaseMachineId().
std::string* g_machineId = nullptr;

}  // namespace

std::string GetCpuInfoFrom(HKEY root, const std::string& processorKey) {
    RegKey key(root, processorKey, KEY_READ);
    CpuValues cpu;
    // A missing key leaves keyOpened false, which yields an empty part; a missing value in an open
    // key leaves just that field empty or 0.
    if (key.IsOpen()) {
        cpu.keyOpened = true;
        cpu.mhz = key.Number("~MHz");
        cpu.name = key.Text("ProcessorNameString");
        cpu.vendor = key.Text("VendorIdentifier");
    }
    return FormatCpuInfo(cpu);
}

std::string GetCpuInfo() { return GetCpuInfoFrom(HKEY_LOCAL_MACHINE, kProcessorKey); }

std::string GetMemoryInfo() {
    MEMORYSTATUS status;
    std::memset(&status, 0, sizeof(status));
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    return FormatMemoryInfo(static_cast<uint32_t>(status.dwTotalPhys));
}

std::string GetDisplayInfoFrom(HKEY root, const std::string& classKey) {
    DisplayValues display;
    RegKey classes(root, classKey, KEY_READ);
    if (classes.IsOpen()) {
        const auto next = [&](uint32_t index, std::string& name) {
            char buffer[kSubkeyBuffer] = {0};
            // RegEnumKeyExA takes the buffer size here and overwrites it with the name's length,
            // so it has to be set anew for each index.
            DWORD length = kSubkeyBuffer;
            const LONG r = RegEnumKeyExA(classes.Get(), index, buffer, &length, nullptr, nullptr,
                                         nullptr, nullptr);
            if (r == ERROR_NO_MORE_ITEMS) return SubkeyStep::End;
            // Kept apart from the other errors because the walk goes on after this one and ends at
            // the others.
            if (r == ERROR_MORE_DATA) return SubkeyStep::NameTooLong;
            if (r != ERROR_SUCCESS) return SubkeyStep::Failed;
            name = buffer;
            return SubkeyStep::Name;
        };
        const auto isDisplay = [&](const std::string& name) {
            RegKey sub(root, classKey + "\\" + name, KEY_READ);
            std::string cls;
            // The comparison is case-sensitive. A subkey that cannot be opened or has no class
            // value is just not a match, and the walk goes on.
            return sub.IsOpen() && sub.ReadText("class", kClassBuffer, cls) && cls == "Display";
        };
        const std::string name = FindDisplayClass(next, isDisplay);
        if (!name.empty()) {
            const std::string match = classKey + "\\" + name;
            // Set before instance 0000 is opened: if that key is missing, the part still has its
            // labels, with empty values.
            display.classFound = true;
            RegKey instance(root, match + "\\0000", KEY_READ);
            if (instance.IsOpen()) {
                display.driverDesc = instance.Text("DriverDesc");
                display.driverVersion = instance.Text("DriverVersion");
                display.infSection = instance.Text("InfSection");
                display.matchingDeviceId = instance.Text("MatchingDeviceId");
                display.providerName = instance.Text("ProviderName");
            }
        }
    }
    return FormatDisplayInfo(display);
}

std::string GetDisplayInfo() { return GetDisplayInfoFrom(HKEY_LOCAL_MACHINE, kClassKey); }

std::vector<std::string> GetNetworkEntries(std::string& machineId) {
    ULONG size = 0;
    // With no buffer the call is expected to fail and report the size needed; another result, as
    // on a machine without adapters, gives an empty list.
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return {};
    std::vector<unsigned char> buffer(size);
    auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    // If the list has outgrown the buffer since the first call, this one fails too and the result
    // is empty.
    if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return {};
    std::vector<AdapterValues> adapters;
    for (const IP_ADAPTER_INFO* a = list; a && adapters.size() < MAX_REPORT_ADAPTERS;
         a = a->Next) {
        AdapterValues v;
        // A reported length above 8 is cut to 8, the size of the Address array.
        const UINT n = a->AddressLength < MAX_ADAPTER_ADDRESS_BYTES ? a->AddressLength
                                                                    : MAX_ADAPTER_ADDRESS_BYTES;
        v.address.assign(a->Address, a->Address + n);
        // The first address node is part of the adapter record itself, so each adapter yields at
        // least one text; the platform shows a missing address as 0.0.0.0.
        for (const IP_ADDR_STRING* ip = &a->IpAddressList; ip && v.ipv4.size() < MAX_ADAPTER_IPV4;
             ip = ip->Next) {
            // One byte more than is copied stays zero, so the text is terminated even if the
            // source field is full.
            char text[MAX_IPV4_TEXT + 1] = {0};
            std::memcpy(text, ip->IpAddress.String, MAX_IPV4_TEXT);
            v.ipv4.push_back(text);
        }
        adapters.push_back(v);
    }
    return FormatNetworkEntries(adapters, machineId);
}

std::string GetNetworkInfo(std::string& machineId) {
    return JoinEntries(GetNetworkEntries(machineId));
}

std::string GetOsName() {
    OsVersionValues v;
    OSVERSIONINFOEXA ex;
    std::memset(&ex, 0, sizeof(ex));
    // The size tells GetVersionExA which structure it is given. The extended one is tried first
    // because it alone carries the product type and suite mask.
    ex.dwOSVersionInfoSize = sizeof(ex);
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) {
        v.ok = true;
        v.extended = true;
        v.productType = ex.wProductType;
        v.suiteMask = ex.wSuiteMask;
    } else {
        // Second try with the older, shorter structure. Its fields are the leading ones of the
        // extended structure, so the copies below can read ex in both cases; extended stays false,
        // which sends FormatOsName to the registry for an NT edition.
        std::memset(&ex, 0, sizeof(ex));
        ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) v.ok = true;
    }
    if (v.ok) {
        v.platformId = ex.dwPlatformId;
        v.major = ex.dwMajorVersion;
        v.minor = ex.dwMinorVersion;
        v.build = ex.dwBuildNumber;
        // One byte longer than the source, so csd ends in a zero even if szCSDVersion is full.
        char csd[sizeof(ex.szCSDVersion) + 1] = {0};
        std::memcpy(csd, ex.szCSDVersion, sizeof(ex.szCSDVersion));
        v.servicePack = csd;
    }
    OsRegistry registry;
    registry.readProductType = [](std::string& type) {
        RegKey key(HKEY_LOCAL_MACHINE, kProductOptionsKey, KEY_QUERY_VALUE);
        return key.IsOpen() && key.ReadText("ProductType", kProductTypeMax, type);
    };
    registry.hasHotfixQ246009 = [] {
        // The temporary key is closed at the end of this statement, after IsOpen has given its
        // answer.
        return RegKey(HKEY_LOCAL_MACHINE, kHotfixKey, KEY_QUERY_VALUE).IsOpen();
    };
    return FormatOsName(v, registry);
}

std::string BuildMachineReport(std::string& machineId) {
    MachineReportParts parts;
    parts.cpu = GetCpuInfo();
    parts.memory = GetMemoryInfo();
    parts.display = GetDisplayInfo();
    // Must come before ComposeMachineReport, which subtracts the length of machineId from the room
    // for the text. The id itself is not part of the returned text.
    parts.network = GetNetworkEntries(machineId);
    parts.os = GetOsName();
    return ComposeMachineReport(parts, machineId);
}

std::string& MachineId() {
    // Created on first use. The returned reference is valid until ReleaseMachineId(), so a caller
    // must not keep it beyond that.
    if (!g_machineId) g_machineId = new std::string();
    return *g_machineId;
}

void ReleaseMachineId() {
    delete g_machineId;
    // Without this reset a later MachineId() would return the deleted string; with it, that call
    // starts again with an empty id. A second release then deletes null, which does nothing.
    g_machineId = nullptr;
}
