/*
 * Turns values already read from the system into the report's text parts and fits them into a byte
 * limit. The Format functions build one part each and ComposeMachineReport joins them; the network
 * part stays a list of entries so that it can be cut between adapters. The machine id comes out of
 * FormatNetworkEntries, which therefore has to run before ComposeMachineReport reserves room for
 * that id.
 */
#include "loader/link/machine_report.h"


namespace {

bool SameNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z') ca = char(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = char(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    // Both texts must end together; otherwise "WIN" would match "WINNT".
    return i == a.size() && b[i] == '\0';
}

constexpr uint32_t PLATFORM_WIN32S = 0;
constexpr uint32_t PLATFORM_WINDOWS = 1;
constexpr uint32_t PLATFORM_NT = 2;
constexpr uint8_t PRODUCT_WORKSTATION = 1;
constexpr uint8_t PRODUCT_SERVER = 3;
constexpr uint16_t SUITE_ENTERPRISE = 0x0002;
constexpr uint16_t SUITE_DATACENTER = 0x0080;
constexpr uint16_t SUITE_PERSONAL = 0x0200;
constexpr uint16_t SUITE_BLADE = 0x0400;

std::string Edition(const OsVersionValues& os) {
    if (os.productType == PRODUCT_WORKSTATION) {
        if (os.major == 4) return " Workstation 4.0";
        return (os.suiteMask & SUITE_PERSONAL) ? " Home Edition" : " Professional";
    }
    if (os.productType == PRODUCT_SERVER) {
        if (os.major == 5 && os.minor == 2) {
            // Tested before Enterprise because a mask may carry both bits: 0x0082 gives
            // Datacenter.
            if (os.suiteMask & SUITE_DATACENTER) return " Datacenter Edition";
            if (os.suiteMask & SUITE_ENTERPRISE) return " Enterprise Edition";
            // An exact comparison, unlike the bit tests above: 0x0400 alone gives the Web Edition,
            // while 0x0600 falls through to Standard.
            if (os.suiteMask == SUITE_BLADE) return " Web Edition";
            return " Standard Edition";
        }
        if (os.major == 5 && os.minor == 0) {
            if (os.suiteMask & SUITE_DATACENTER) return " Datacenter Server";
            if (os.suiteMask & SUITE_ENTERPRISE) return " Advanced Server";
            return " Server";
        }
        return (os.suiteMask & SUITE_ENTERPRISE) ? " Server 4.0, Enterprise Edition"
                                                 : " Server 4.0";
    }
    return std::string();
}

}  // namespace

std::string FormatCpuInfo(const CpuValues& cpu) {
    if (!cpu.keyOpened) return std::string();
    return "CPU Frequency:" + std::to_string(cpu.mhz) + ";" + "CPU Type:" + cpu.name + ";" +
           "CPU Manufacturers:" + cpu.vendor + ".\r\n";
}

std::string FormatMemoryInfo(uint32_t totalPhysBytes) {
    // Kilobytes by whole division: 536870912 bytes become "Memory Capacity524288." and a line end.
    return "Memory Capacity" + std::to_string(totalPhysBytes / 1024u) + ".\r\n";
}

std::string FormatDisplayInfo(const DisplayValues& d) {
    std::string part = "Graphics Info.";
    // Without a display class just the heading is left, which makes the part "Graphics Info.." and
    // a line end.
    if (d.classFound) {
        part += "DriverDesc:" + d.driverDesc + ";" + "DriverVersion:" + d.driverVersion + ";" +
                "InfSection:" + d.infSection + ";" + "MatchingDeviceId:" + d.matchingDeviceId +
                ";" + "ProviderName:" + d.providerName;
    }
    return part + ".\r\n";
}

std::string FindDisplayClass(const std::function<SubkeyStep(uint32_t index, std::string& name)>& next,
                             const std::function<bool(const std::string& name)>& isDisplay) {
    for (uint32_t index = 0;; ++index) {
        // Fresh for each index, so a name from an earlier step cannot reach isDisplay.
        std::string name;
        const SubkeyStep step = next(index, name);
        if (step == SubkeyStep::NameTooLong) continue;
        // An error that is not the end (the key deleted meanwhile, say) may come again for every
        // index: going on would walk them all.
        if (step != SubkeyStep::Name) return std::string();
        if (isDisplay(name)) return name;
    }
}

std::string HardwareAddressText(const std::vector<unsigned char>& address) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    const size_t n = address.size() < MAX_ADAPTER_ADDRESS_BYTES ? address.size()
                                                                : MAX_ADAPTER_ADDRESS_BYTES;
    for (size_t i = 0; i < n; ++i) {
        // The dash goes before each byte but the first: 00 1A 2B gives "00-1A-2B".
        if (i) text += '-';
        // High four bits first; as the bytes are unsigned, the index stays within 0 to 15.
        text += kHex[address[i] >> 4];
        text += kHex[address[i] & 0x0f];
    }
    return text;
}

std::vector<std::string> FormatNetworkEntries(const std::vector<AdapterValues>& adapters,
                                              std::string& machineId) {
    std::vector<std::string> entries;
    for (size_t a = 0; a < adapters.size() && a < MAX_REPORT_ADAPTERS; ++a) {
        const std::string mac = HardwareAddressText(adapters[a].address);
        std::string entry = "MAC Address " + mac + "  ";
        // Stays empty after an adapter without address bytes, so the next one gets its turn; an id
        // that is already set is kept.
        if (machineId.empty()) machineId = mac;
        const auto& ips = adapters[a].ipv4;
        for (size_t i = 0; i < ips.size() && i < MAX_ADAPTER_IPV4; ++i)
            entry += "=IP Address " + std::to_string(i) + ips[i].substr(0, MAX_IPV4_TEXT);
        entries.push_back(entry);
    }
    return entries;
}

std::string JoinWholeEntries(const std::vector<std::string>& entries, size_t budget) {
    std::string text;
    for (const auto& e : entries) {
        // Stops at the first entry that does not fit, even if a later one would: sizes 10, 20 and
        // 5 with a budget of 25 keep just the first.
        if (text.size() + e.size() > budget) break;
        text += e;
    }
    return text;
}

std::string JoinEntries(const std::vector<std::string>& entries) {
    std::string text;
    for (const auto& e : entries) text += e;
    return text;
}

std::string FormatOsName(const OsVersionValues& os, const OsRegistry& registry) {
    if (!os.ok) return std::string();
    std::string name;
    // A text shorter than two characters gives a zero here, which matches none of the letters
    // tested below.
    const char second = os.servicePack.size() > 1 ? os.servicePack[1] : '\0';
    if (os.platformId == PLATFORM_WIN32S) {
        name = "Microsoft Win32s";
    } else if (os.platformId == PLATFORM_WINDOWS) {
        if (os.major == 4 && os.minor == 0) {
            name = "Microsoft Windows 95";
            if (second == 'C' || second == 'B') name += " OSR2";
        } else if (os.major == 4 && os.minor == 10) {
            name = "Microsoft Windows 98";
            if (second == 'A') name += " SE";
        } else if (os.major == 4 && os.minor == 90) {
            name = "Microsoft Windows Millennium Edition";
        }
    } else if (os.platformId == PLATFORM_NT) {
        if (os.major == 5 && os.minor == 2)
            name = "Microsoft Windows Server 2003 family";
        else if (os.major == 5 && os.minor == 1)
            name = "Microsoft Windows XP";
        else if (os.major == 5 && os.minor == 0)
            name = "Microsoft Windows 2000";
        else if (os.major <= 4)
            name = "Microsoft Windows NT";

        // Without the extended values the edition comes from the registry; if that cannot be read,
        // the whole OS text is dropped, not just the edition.
        if (os.extended) {
            name += Edition(os);
        } else {
            std::string type;
            if (!registry.readProductType || !registry.readProductType(type)) return std::string();
            // At most one of the three can match; another type adds nothing.
            if (SameNoCase(type, "WINNT")) name += " Workstation";
            if (SameNoCase(type, "LANMANNT")) name += " Server";
            if (SameNoCase(type, "SERVERNT")) name += " Advanced Server";
        }

        const unsigned build = os.build & 0xffffu;
        // The order of the tests keeps the registry query for version 4 with Service Pack 6. The
        // callback is tested first because calling an empty std::function throws.
        if (os.major == 4 && SameNoCase(os.servicePack, "Service Pack 6") &&
            registry.hasHotfixQ246009 && registry.hasHotfixQ246009()) {
            name += " Service Pack 6a (Build " + std::to_string(build) + ")";
        } else {
            // Version 5.1 as a workstation without the personal bit, "Service Pack 2" and build
            // 2600 give "Microsoft Windows XP Professional Service Pack 2 (Build 2600)". Without a
            // service pack two spaces stand before the bracket.
            name += " " + os.servicePack + " (Build " + std::to_string(build) + ")";
        }
    }
    return name + "\r\n";
}

std::string ComposeMachineReport(const MachineReportParts& parts, const std::string& machineId) {
    // The 2 is for "||". A 17-character id leaves 984 - 19 = 965 bytes; an id too long for the
    // limit leaves 0 instead of wrapping.
    const size_t tail = 2 + machineId.size();
    size_t budget = MACHINE_REPORT_TEXT_MAX > tail ? MACHINE_REPORT_TEXT_MAX - tail : 0;
    std::string text;
    auto add = [&](const std::string& part) {
        // A part that is too big uses up nothing, so a later, smaller one can still go in.
        if (part.size() <= budget) {
            text += part;
            budget -= part.size();
        }
    };
    add(parts.cpu);
    add(parts.memory);
    add(parts.display);
    // The join gets the budget as it stands after the first three parts, so its result fits and
    // add takes it.
    add(JoinWholeEntries(parts.network, budget));
    add(parts.os);
    return text;
}
