/*
 * Feeds hand-built operating system, processor, memory, display and adapter values to the
 * functions that format the machine report, and compares the resulting texts exactly. Registry
 * access comes in as callbacks, so a case can script an answer or a failure and does not depend on
 * the machine it runs on. The parts are checked singly first, then joined by ComposeMachineReport
 * under a length limit that also reserves room for "||" and the machine id. That id is filled in
 * by FormatNetworkEntries through a string the caller owns. The tests share two small builders but
 * no state, so they can run in any order.
 */
#include "loader/link/machine_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The baseline for every case: the product type cannot be read and the hotfix is absent. Tests
// copy it and replace only the callback they are about, so both callbacks are set whichever one
// the formatter calls.
OsRegistry NoRegistry() {
    OsRegistry r;
    r.readProductType = [](std::string&) { return false; };
    r.hasHotfixQ246009 = [] { return false; };
    return r;
}

// Values of an NT system whose extended data was read. The defaults, product type 1 and no suite
// bits, lead to the Workstation and Professional names; the server cases pass 3 and their own
// suite bits.
OsVersionValues Nt(uint32_t major, uint32_t minor, uint32_t build, const char* sp,
                   uint8_t productType = 1, uint16_t suite = 0) {
    OsVersionValues v;
    v.ok = true;
    v.extended = true;
    v.platformId = 2;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.servicePack = sp;
    v.productType = productType;
    v.suiteMask = suite;
    return v;
}

TEST(MachineReportOs, PartExamples) {
    // The hotfix turns "Service Pack 6" into "6a" on NT 4.0, whatever the case of the letters. The
    // Service Pack 5 row uses the same registry and must stay as it is.
    OsRegistry hotfix = NoRegistry();
    hotfix.hasHotfixQ246009 = [] { return true; };
    struct Case {
        OsVersionValues os;
        OsRegistry reg;
        const char* want;
    };
    // Some rows pin rules that are easy to lose. Only the low 16 bits of the build count:
    // 0x0A280A28 gives 0x0A28, which is 2600. Suite 0x0082 has both the Datacenter and Enterprise
    // bits, and Datacenter wins. Suite 0x0410 contains 0x0400 but still reads as Standard, so that
    // bit alone does not make a Web Edition. An empty service pack leaves two spaces before
    // "(Build", and a version without a known product name, such as 6.1, starts with the space
    // before the edition.
    const Case cases[] = {
        {Nt(5, 1, 2600, "Service Pack 2"), NoRegistry(),
         "Microsoft Windows XP Professional Service Pack 2 (Build 2600)\r\n"},
        {Nt(4, 0, 1381, "Service Pack 6"), hotfix,
         "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)\r\n"},
        {Nt(4, 0, 1381, "Service Pack 6"), NoRegistry(),
         "Microsoft Windows NT Workstation 4.0 Service Pack 6 (Build 1381)\r\n"},
        {Nt(4, 0, 1381, "service pack 6"), hotfix,
         "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)\r\n"},
        {Nt(4, 0, 1381, "Service Pack 5"), hotfix,
         "Microsoft Windows NT Workstation 4.0 Service Pack 5 (Build 1381)\r\n"},
        {Nt(6, 1, 7601, "Service Pack 1"), NoRegistry(), " Professional Service Pack 1 (Build 7601)\r\n"},
        {Nt(5, 1, 2600, ""), NoRegistry(), "Microsoft Windows XP Professional  (Build 2600)\r\n"},
        {Nt(5, 1, 0x0A280A28, "Service Pack 3", 1, 0x0200), NoRegistry(),
         "Microsoft Windows XP Home Edition Service Pack 3 (Build 2600)\r\n"},
        {Nt(5, 2, 3790, "Service Pack 2", 3, 0x0080), NoRegistry(),
         "Microsoft Windows Server 2003 family Datacenter Edition Service Pack 2 (Build 3790)\r\n"},
        {Nt(5, 2, 3790, "", 3, 0x0082), NoRegistry(),
         "Microsoft Windows Server 2003 family Datacenter Edition  (Build 3790)\r\n"},
        {Nt(5, 2, 3790, "", 3, 0x0002), NoRegistry(),
         "Microsoft Windows Server 2003 family Enterprise Edition  (Build 3790)\r\n"},
        {Nt(5, 2, 3790, "", 3, 0x0400), NoRegistry(),
         "Microsoft Windows Server 2003 family Web Edition  (Build 3790)\r\n"},
        {Nt(5, 2, 3790, "", 3, 0x0410), NoRegistry(),
         "Microsoft Windows Server 2003 family Standard Edition  (Build 3790)\r\n"},
        {Nt(5, 0, 2195, "Service Pack 4", 3, 0x0080), NoRegistry(),
         "Microsoft Windows 2000 Datacenter Server Service Pack 4 (Build 2195)\r\n"},
        {Nt(5, 0, 2195, "Service Pack 4", 3, 0x0002), NoRegistry(),
         "Microsoft Windows 2000 Advanced Server Service Pack 4 (Build 2195)\r\n"},
        {Nt(5, 0, 2195, "Service Pack 4", 3, 0), NoRegistry(),
         "Microsoft Windows 2000 Server Service Pack 4 (Build 2195)\r\n"},
        {Nt(4, 0, 1381, "Service Pack 6", 3, 0x0002), NoRegistry(),
         "Microsoft Windows NT Server 4.0, Enterprise Edition Service Pack 6 (Build 1381)\r\n"},
        {Nt(6, 0, 6002, "Service Pack 2", 3, 0), NoRegistry(),
         " Server 4.0 Service Pack 2 (Build 6002)\r\n"},
        {Nt(5, 1, 2600, "Service Pack 2", 2, 0), NoRegistry(),
         "Microsoft Windows XP Service Pack 2 (Build 2600)\r\n"},
        {Nt(5, 3, 1, "x"), NoRegistry(), " Professional x (Build 1)\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatOsName(c.os, c.reg), c.want) << c.want;
}

TEST(MachineReportOs, WithoutExtendedDataTheProductOptionsKeyNamesTheEdition) {
    OsVersionValues nt4 = Nt(4, 0, 1381, "Service Pack 3");
    // Clearing this flag sends the formatter to the registry's product type instead of the product
    // type and suite mask that Nt filled in.
    nt4.extended = false;
    struct Case {
        const char* type;  // null: the value cannot be read
        const char* want;
    };
    // The value has to match as a whole: "WINNTX" gets no edition although it begins like a known
    // name. An unknown value still gives a line, while an unreadable one empties the part.
    const Case cases[] = {
        {"WinNT", "Microsoft Windows NT Workstation Service Pack 3 (Build 1381)\r\n"},
        {"LANMANNT", "Microsoft Windows NT Server Service Pack 3 (Build 1381)\r\n"},
        {"ServerNT", "Microsoft Windows NT Advanced Server Service Pack 3 (Build 1381)\r\n"},
        {"Other", "Microsoft Windows NT Service Pack 3 (Build 1381)\r\n"},
        {"WINNTX", "Microsoft Windows NT Service Pack 3 (Build 1381)\r\n"},
        {nullptr, ""},  // the whole part is empty, without a line end
    };
    for (const auto& c : cases) {
        OsRegistry reg = NoRegistry();
        if (c.type) {
            const std::string type = c.type;
            // The string is captured by value because the local one is gone when this block ends,
            // before FormatOsName runs the callback.
            reg.readProductType = [type](std::string& out) {
                out = type;
                return true;
            };
        }
        EXPECT_EQ(FormatOsName(nt4, reg), c.want) << (c.type ? c.type : "(none)");
    }
}

TEST(MachineReportOs, OlderPlatformsAndFailures) {
    auto v9x = [](uint32_t minor, const char* sp) {
        OsVersionValues v;
        v.ok = true;
        v.platformId = 1;
        v.major = 4;
        v.minor = minor;
        v.servicePack = sp;
        return v;
    };
    bool asked = false;
    OsRegistry reg = NoRegistry();
    // Notes that it was called and also reports success, so a wrong lookup shows up in the flag
    // checked below.
    reg.readProductType = [&asked](std::string&) { return asked = true; };
    // The letter counts only after a leading space: " C" gives OSR2, plain "C" does not. A
    // trailing space, as in " A ", does no harm.
    EXPECT_EQ(FormatOsName(v9x(0, " C"), reg), "Microsoft Windows 95 OSR2\r\n");
    EXPECT_EQ(FormatOsName(v9x(0, " B"), reg), "Microsoft Windows 95 OSR2\r\n");
    EXPECT_EQ(FormatOsName(v9x(0, "C"), reg), "Microsoft Windows 95\r\n");
    EXPECT_EQ(FormatOsName(v9x(10, " A "), reg), "Microsoft Windows 98 SE\r\n");
    EXPECT_EQ(FormatOsName(v9x(10, ""), reg), "Microsoft Windows 98\r\n");
    EXPECT_EQ(FormatOsName(v9x(90, ""), reg), "Microsoft Windows Millennium Edition\r\n");
    // An unknown minor version leaves only the line end, not an empty part.
    EXPECT_EQ(FormatOsName(v9x(20, ""), reg), "\r\n");
    EXPECT_FALSE(asked);  // the registry is for NT without the extended data only

    OsVersionValues s;
    s.ok = true;
    s.platformId = 0;
    EXPECT_EQ(FormatOsName(s, reg), "Microsoft Win32s\r\n");
    s.platformId = 3;
    EXPECT_EQ(FormatOsName(s, reg), "\r\n");
    // Failed version data differs from an unknown platform: there is no line end either, so the
    // part disappears from the report.
    s.ok = false;
    EXPECT_EQ(FormatOsName(s, reg), "");
}

TEST(MachineReportParts, ProcessorMemoryAndDisplay) {
    CpuValues cpu;
    EXPECT_EQ(FormatCpuInfo(cpu), "");  // key missing: no part, no line end
    // With the key open but no values in it, the line still comes, with 0 and empty texts.
    cpu.keyOpened = true;
    EXPECT_EQ(FormatCpuInfo(cpu), "CPU Frequency:0;CPU Type:;CPU Manufacturers:.\r\n");
    cpu.mhz = 2394;
    cpu.name = "Intel(R) Core(TM)2 CPU";
    cpu.vendor = "GenuineIntel";
    EXPECT_EQ(FormatCpuInfo(cpu),
              "CPU Frequency:2394;CPU Type:Intel(R) Core(TM)2 CPU;CPU Manufacturers:GenuineIntel.\r\n");

    // Bytes become kilobytes by whole division: 3221225472 / 1024 is 3145728, 4294967295 rounds
    // down to 4194303, and 1023 gives 0.
    EXPECT_EQ(FormatMemoryInfo(3u * 1024u * 1024u * 1024u), "Memory Capacity3145728.\r\n");
    EXPECT_EQ(FormatMemoryInfo(4294967295u), "Memory Capacity4194303.\r\n");
    EXPECT_EQ(FormatMemoryInfo(1023u), "Memory Capacity0.\r\n");

    DisplayValues d;
    // The two dots are the one that ends the label and the one that ends the line, with nothing
    // between them when no display class was found.
    EXPECT_EQ(FormatDisplayInfo(d), "Graphics Info..\r\n");
    d.classFound = true;
    d.driverDesc = "Wine Display";
    d.driverVersion = "1.0";
    d.infSection = "inf";
    d.matchingDeviceId = "pci\\ven_1";
    d.providerName = "Wine";
    EXPECT_EQ(FormatDisplayInfo(d),
              "Graphics Info.DriverDesc:Wine Display;DriverVersion:1.0;InfSection:inf;"
              "MatchingDeviceId:pci\\ven_1;ProviderName:Wine.\r\n");
}

// The walk over the class key's subkeys, scripted step by step.
TEST(MachineReportParts, DisplayClassWalk) {
    struct Step {
        SubkeyStep step;
        const char* name;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;  // then `after`, for every further index
        SubkeyStep after;
        std::string found;
        // Counts the calls, including the one that ends the walk. It shows that the walk stops in
        // time, which the found name alone cannot.
        uint32_t indicesAsked;
    };
    // A match at index 1 takes two calls; two names without a match take a third call that returns
    // End. A name that is too long is skipped, but a failure ends the walk at once, even with a
    // display class at the next index.
    const Case cases[] = {
        {"the first display class", {{SubkeyStep::Name, "a"}, {SubkeyStep::Name, "disp"},
                                     {SubkeyStep::Name, "disp2"}},
         SubkeyStep::End, "disp", 2},
        {"no display class", {{SubkeyStep::Name, "a"}, {SubkeyStep::Name, "b"}}, SubkeyStep::End,
         "", 3},
        {"a name too long is passed over", {{SubkeyStep::NameTooLong, ""},
                                            {SubkeyStep::Name, "disp"}},
         SubkeyStep::End, "disp", 2},
        // The key deleted during the walk: the same error for every index from here on.
        {"an error that repeats", {{SubkeyStep::Name, "a"}}, SubkeyStep::Failed, "", 2},
        {"an error once", {{SubkeyStep::Failed, ""}, {SubkeyStep::Name, "disp"}},
         SubkeyStep::End, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t asked = 0;
        const auto next = [&](uint32_t index, std::string& name) {
            // The indices must come as 0, 1, 2 and so on, without gaps or repeats.
            EXPECT_EQ(index, asked);
            ++asked;
            if (index < c.steps.size()) {
                name = c.steps[index].name;
                return c.steps[index].step;
            }
            // The cap makes a walk that ignores the repeated failure end and fail on its count,
            // instead of hanging the test run.
            return asked > 1000 ? SubkeyStep::End : c.after;  // a walk that would not end
        };
        const auto isDisplay = [](const std::string& name) { return name.rfind("disp", 0) == 0; };
        EXPECT_EQ(FindDisplayClass(next, isDisplay), c.found);
        EXPECT_EQ(asked, c.indicesAsked);
    }
}

TEST(MachineReportNetwork, AdaptersAddressesAndMachineId) {
    std::vector<AdapterValues> adapters(3);
    adapters[0].address = {};  // no address bytes
    adapters[0].ipv4 = {"0.0.0.0"};
    adapters[1].address = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    adapters[1].ipv4 = {"10.1.2.3", "10.0.0.2"};
    adapters[2].address = {0xff, 0x0a};
    std::string id;
    const auto entries = FormatNetworkEntries(adapters, id);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "MAC Address   =IP Address 00.0.0.0");
    EXPECT_EQ(entries[1], "MAC Address 00-1A-2B-3C-4D-5E  =IP Address 010.1.2.3=IP Address 110.0.0.2");
    EXPECT_EQ(entries[2], "MAC Address FF-0A  ");
    EXPECT_EQ(id, "00-1A-2B-3C-4D-5E");  // the first adapter with an address

    // An id set by an earlier report stays.
    std::string kept = "AA-BB";
    FormatNetworkEntries(adapters, kept);
    EXPECT_EQ(kept, "AA-BB");

    std::string none;
    EXPECT_TRUE(FormatNetworkEntries({}, none).empty());
    EXPECT_EQ(none, "");
}

TEST(MachineReportNetwork, TableLimitsTenAdaptersTwentyAddressesEightBytes) {
    // Every dimension goes over its limit: 12 adapters, 10 address bytes and 25 addresses each.
    // The first byte is the adapter's index, so an entry shows which adapter it came from.
    std::vector<AdapterValues> adapters(12);
    for (size_t i = 0; i < adapters.size(); ++i) {
        adapters[i].address = {static_cast<unsigned char>(i), 1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (int a = 0; a < 25; ++a) adapters[i].ipv4.push_back("10.0.0." + std::to_string(a));
    }
    std::string id;
    const auto entries = FormatNetworkEntries(adapters, id);
    ASSERT_EQ(entries.size(), 10u);
    // The id is cut to eight bytes as well, like the address in the entry.
    EXPECT_EQ(id, "00-01-02-03-04-05-06-07");
    const std::string& e = entries[9];
    EXPECT_EQ(e.find("MAC Address 09-01-02-03-04-05-06-07  "), 0u);
    EXPECT_NE(e.find("=IP Address 1910.0.0.19"), std::string::npos);
    EXPECT_EQ(e.find("=IP Address 20"), std::string::npos);
}

TEST(MachineReportCompose, FitsIn984BytesWithWholePartsAndWholeAdapters) {
    MachineReportParts parts;
    parts.cpu = "CPU Frequency:1;CPU Type:x;CPU Manufacturers:y.\r\n";
    parts.memory = "Memory Capacity1.\r\n";
    parts.display = "Graphics Info..\r\n";
    parts.network = {"MAC Address 00-1A-2B-3C-4D-5E  =IP Address 010.1.2.3"};
    parts.os = " Professional Service Pack 1 (Build 7601)\r\n";
    const std::string id = "00-1A-2B-3C-4D-5E";
    EXPECT_EQ(ComposeMachineReport(parts, id),
              parts.cpu + parts.memory + parts.display + parts.network[0] + parts.os);

    // No adapter at all: the text ends with the OS part; the report then ends with "||".
    MachineReportParts bare = parts;
    bare.network.clear();
    EXPECT_EQ(ComposeMachineReport(bare, "") + "||",
              parts.cpu + parts.memory + parts.display + parts.os + "||");

    // Too many adapter entries: the leading whole ones that fit, and the OS part still comes.
    MachineReportParts many = parts;
    // Each entry is 31 + 120 = 151 bytes, so ten of them (1510) cannot fit.
    many.network.assign(10, "MAC Address 00-1A-2B-3C-4D-5E  " + std::string(120, 'i'));
    std::string text = ComposeMachineReport(many, id);
    EXPECT_LE(text.size() + 2 + id.size(), MACHINE_REPORT_TEXT_MAX);
    const size_t fixed = parts.cpu.size() + parts.memory.size() + parts.display.size();
    const size_t entry = many.network[0].size();
    // With the limit of 984 and a 17-byte id, the fixed parts take 85 bytes and 880 remain. Five
    // entries use 755 of them, and the 125 left over hold the 43-byte OS part.
    const size_t room = MACHINE_REPORT_TEXT_MAX - 2 - id.size() - fixed;
    const size_t kept = room / entry;
    EXPECT_EQ(text.substr(0, fixed), parts.cpu + parts.memory + parts.display);
    EXPECT_EQ(text.size(), fixed + kept * entry + ((room - kept * entry) >= parts.os.size() ? parts.os.size() : 0));

    // A part that cannot fit whole is left out; later parts that fit still come.
    MachineReportParts longDisplay = parts;
    // Over 1200 bytes, more than the whole report may have, so it can only be dropped.
    longDisplay.display = "Graphics Info." + std::string(1200, 'd') + ".\r\n";
    EXPECT_EQ(ComposeMachineReport(longDisplay, id),
              parts.cpu + parts.memory + parts.network[0] + parts.os);

    // Exactly at the limit is kept whole.
    MachineReportParts exact;
    // The limit less "||" and the id is the longest text allowed. One byte more loses the whole
    // part, because a part is never cut.
    exact.cpu = std::string(MACHINE_REPORT_TEXT_MAX - 2 - id.size(), 'c');
    EXPECT_EQ(ComposeMachineReport(exact, id).size(), MACHINE_REPORT_TEXT_MAX - 2 - id.size());
    exact.cpu += 'c';
    EXPECT_EQ(ComposeMachineReport(exact, id), "");
}

TEST(MachineReportNetwork, UploadAdapterListKeepsWholeEntries) {
    const std::vector<std::string> entries = {"aaaa", "bbb", "cc"};
    EXPECT_EQ(JoinWholeEntries(entries, 9), "aaaabbbcc");
    EXPECT_EQ(JoinWholeEntries(entries, 8), "aaaabbb");
    // The join stops at the first entry that does not fit: "cc" would fit in 3 bytes, but "aaaa"
    // before it does not, so nothing is kept.
    EXPECT_EQ(JoinWholeEntries(entries, 3), "");
    EXPECT_EQ(JoinEntries(entries), "aaaabbbcc");
}

}  // namespace
