#pragma once
// The texts of the machine report, built from plain values that the collectors read from the
// registry and the platform. All texts are ANSI bytes as the platform hands them over.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The report text may take at most this many bytes (a 1000-byte packet less header and count).
constexpr size_t MACHINE_REPORT_TEXT_MAX = 984;
// The adapter list and the file name of an upload begin packet together (1000 less 24 bytes).
constexpr size_t UPLOAD_BEGIN_TEXT_MAX = 976;

// The adapter table holds no more than these.
constexpr size_t MAX_REPORT_ADAPTERS = 10;
constexpr size_t MAX_ADAPTER_ADDRESS_BYTES = 8;
constexpr size_t MAX_ADAPTER_IPV4 = 20;
constexpr size_t MAX_IPV4_TEXT = 15;

// The processor key's values; `keyOpened` false when the key is missing.
struct CpuValues {
    bool keyOpened = false;
    uint32_t mhz = 0;
    std::string name;
    std::string vendor;
};
std::string FormatCpuInfo(const CpuValues& cpu);

// The total physical memory in bytes, as the 32-bit memory status reports it.
std::string FormatMemoryInfo(uint32_t totalPhysBytes);

// The values of instance 0000 of the first display class key; `classFound` false without one.
struct DisplayValues {
    bool classFound = false;
    std::string driverDesc;
    std::string driverVersion;
    std::string infSection;
    std::string matchingDeviceId;
    std::string providerName;
};
std::string FormatDisplayInfo(const DisplayValues& display);

// One step of the walk over the display class key's subkeys by index.
enum class SubkeyStep {
    Name,         // `name` holds the subkey's name
    NameTooLong,  // the name does not fit the walk's buffer
    End,          // no more subkeys
    Failed,       // any other error; it may come again for every index
};
// The walk of the display part: the first subkey name, by index from 0, that `isDisplay` accepts;
// empty when none. A name too long is passed over; the end of the list or any other failure ends
// the walk.
std::string FindDisplayClass(const std::function<SubkeyStep(uint32_t index, std::string& name)>& next,
                             const std::function<bool(const std::string& name)>& isDisplay);

struct AdapterValues {
    std::vector<unsigned char> address;  // hardware address bytes, possibly none
    std::vector<std::string> ipv4;       // dotted addresses in list order
};
// "00-1A-2B-..." in upper-case hexadecimal; empty without address bytes.
std::string HardwareAddressText(const std::vector<unsigned char>& address);
// One entry per adapter (the first ten, each with its first twenty addresses): "MAC Address %s  "
// followed by "=IP Address %d%s" for each address. Sets `machineId` to the first non-empty
// hardware address text while it is empty.
std::vector<std::string> FormatNetworkEntries(const std::vector<AdapterValues>& adapters,
                                              std::string& machineId);
// The leading whole entries that fit in `budget` bytes, joined.
std::string JoinWholeEntries(const std::vector<std::string>& entries, size_t budget);
std::string JoinEntries(const std::vector<std::string>& entries);

// What GetVersionExA said, and the two registry reads that some versions need (asked only then).
struct OsVersionValues {
    bool ok = false;        // one of the two calls succeeded
    bool extended = false;  // product type and suite mask are known
    uint32_t platformId = 0;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    std::string servicePack;
    uint8_t productType = 0;
    uint16_t suiteMask = 0;
};
struct OsRegistry {
    // The ProductOptions key's "ProductType" text; false when it cannot be read.
    std::function<bool(std::string& productType)> readProductType;
    // Whether the Q246009 hotfix key can be opened.
    std::function<bool()> hasHotfixQ246009;
};
std::string FormatOsName(const OsVersionValues& os, const OsRegistry& registry);

// The report's parts 1 to 5 in order, the network part as its adapter entries.
struct MachineReportParts {
    std::string cpu;
    std::string memory;
    std::string display;
    std::vector<std::string> network;
    std::string os;
};
// Parts 1 to 5 joined, fitted so that with "||" and `machineId` the text stays within 984 bytes:
// a part that does not fit whole is left out, except the network part, which keeps its leading
// whole adapter entries.
std::string ComposeMachineReport(const MachineReportParts& parts, const std::string& machineId);
