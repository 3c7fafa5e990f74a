// The version reply's readers and bodies on packets built byte by byte.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "loader/core/version_reply.h"
#include "loader/link/packet.h"
#include "tests/core/reply_bytes.h"

using coretest::Bytes;
using coretest::Md5Bytes;
using coretest::StreamOf;

namespace {

// Copies the digest as raw bytes, not as hex digits, so the result compares directly with the
// 16-byte strings from Md5Bytes.
std::string Md5Text(const Md5Digest& d) { return std::string(d.begin(), d.end()); }

std::string Servers(const ServerList& list) {
    std::string s;
    for (const auto& e : list) s += "[" + e.name + "|" + e.address + "|" + e.extra + "]";
    return s;
}

// Same idea for the chain: the pairs are written in stored order, so a lost, added or reordered
// step changes the string.
std::string Chain(const PatchChain& chain) {
    std::string s;
    for (const auto& p : chain) s += "(" + p.first + "," + p.second + ")";
    return s;
}

}  // namespace

TEST(ReadLists, CountsOfZeroOrLessAreEmptyAndOnlyTheCountIsRead) {
    // The smallest int32 is included because negating it or counting down from it would overflow;
    // it has to behave like zero.
    for (int32_t count : {0, -1, -5, std::numeric_limits<int32_t>::min()}) {
        // The count is followed by a whole server entry that must not be taken, then a chain pair
        // that the next reader must find.
        Bytes b;
        // The chain's own count of 1 sits between the untouched server entry and the single pair.
        b.I32(count).Text("name").Text("addr").Text("x").I32(1).Text("1.0.0.2").Text("Ftp");
        auto s = StreamOf(b.Str());
        ServerList servers;
        ReadServerList(*s, servers);
        EXPECT_TRUE(servers.empty()) << count;
        // Four bytes is the count alone, so the reader stopped before the entry's first text
        // length.
        EXPECT_EQ(s->ReadPos(), 4) << count;
        // Steps over the server entry by hand: three length prefixes of 4 bytes plus 4, 4 and 1
        // characters make 21, which moves the position from 4 to 25, where the chain count starts.
        s->SetReadPos(s->ReadPos() + 4 + 4 + 4 + 4 + 4 + 1);
        PatchChain chain;
        ReadPatchChain(*s, chain);
        EXPECT_EQ(Chain(chain), "(1.0.0.2,Ftp)") << count;
    }
}

TEST(ReadLists, ACountLargerThanThePacketKeepsTheWholeEntries) {
    // A count of 3 is one more than the two entries present. The largest int32 also shows that the
    // reader stops at the first short entry and does not size or loop by the claimed count.
    for (int32_t count : {3, std::numeric_limits<int32_t>::max()}) {
        Bytes b;
        // The first entry's empty extra is a whole field with length 0, so it must not be taken
        // for the end of the data.
        b.I32(count).Text("a").Text("1.1.1.1").Text("").Text("b").Text("2.2.2.2").Text("e");
        auto s = StreamOf(b.Str());
        ServerList servers;
        ReadServerList(*s, servers);
        EXPECT_EQ(Servers(servers), "[a|1.1.1.1|][b|2.2.2.2|e]") << count;
        // The failed third entry leaves the stream at its end: later reads give nothing.
        PatchChain chain;
        ReadPatchChain(*s, chain);
        EXPECT_TRUE(chain.empty());
    }
}

// Four lists lie back to back in one packet, each with a repeated key. The two maps keep one value
// per key, while the chain and the server list keep every entry.
TEST(ReadLists, DuplicateRules) {
    Bytes b;
    b.I32(3).Text("v1").Text("Ftp").Text("v2").Text("Http").Text("v1").Text("Bt");  // direct
    b.I32(3).Text("v1").Text("Ftp").Text("v1").Text("Ftp").Text("v0").Text("Bt");   // chain
    b.I32(2).Text("S").Text("a1").Text("x").Text("S").Text("a2").Text("y");         // servers
    b.I32(3).Text("p.zip").Raw(Md5Bytes(1)).Text("q.zip").Raw(Md5Bytes(2));         // digests
    b.Text("p.zip").Raw(Md5Bytes(3));
    auto s = StreamOf(b.Str());
    DirectPatchMap direct;
    PatchChain chain;
    ServerList servers;
    DigestMap digests;
    // The calls run from the inside out, each reader passing the stream on to the next: direct
    // patches, chain, servers, digests. That must match the order in which the packet was built.
    ReadDigestList(ReadServerList(ReadPatchChain(ReadDirectPatches(*s, direct), chain), servers),
                   digests);
    EXPECT_EQ(direct.size(), 2u);
    EXPECT_EQ(direct["v1"], "Bt");  // the later mode replaces the earlier one
    EXPECT_EQ(direct["v2"], "Http");
    EXPECT_EQ(Chain(chain), "(v1,Ftp)(v1,Ftp)(v0,Bt)");  // all stay, wire order
    EXPECT_EQ(Servers(servers), "[S|a1|x][S|a2|y]");
    // The size is asserted before the lookups, because operator[] would quietly add a missing
    // name.
    ASSERT_EQ(digests.size(), 2u);
    EXPECT_EQ(Md5Text(digests["p.zip"].m_md5), Md5Bytes(3));  // the later digest wins
    EXPECT_EQ(digests["p.zip"].m_strFileName, "p.zip");
    EXPECT_EQ(Md5Text(digests["q.zip"].m_md5), Md5Bytes(2));
    // The position ends exactly at the packet's length, so dropped duplicates were still read in
    // full and no list took bytes from its neighbour.
    EXPECT_EQ(s->ReadPos(), static_cast<int32_t>(b.Size()));
}

TEST(ReadLists, ABadTextLengthEndsTheList) {
    // The lengths are negative, the smallest int32, and 1000, which is far more than the 51 bytes
    // that follow the length field.
    for (int32_t badLength : {-1, std::numeric_limits<int32_t>::min(), 1000}) {
        Bytes b;
        b.I32(3).Text("ok.zip").Raw(Md5Bytes(9)).I32(badLength).Raw("bad.zip").Raw(Md5Bytes(8));
        // This entry is well formed but lies after the bad length. The reader must not search for
        // a place to resume, so it never appears in the result.
        b.Text("late.zip").Raw(Md5Bytes(7));
        auto s = StreamOf(b.Str());
        DigestMap digests;
        ReadDigestList(*s, digests);
        ASSERT_EQ(digests.size(), 1u) << badLength;
        EXPECT_EQ(Md5Text(digests["ok.zip"].m_md5), Md5Bytes(9));
    }
}

// Every cut of a full patch reply: a field survives exactly when it lies whole before the cut,
// an element when all its fields do; nothing after the first short field is read.
TEST(PatchReply, EveryCutKeepsExactlyWhatLiesWholeBeforeIt) {
    Bytes b;
    std::vector<size_t> head;  // end of each of the seven head fields
    // Each text takes 4 bytes plus its characters, so the first ends are 11 and 22, and the port
    // ends at 26.
    b.Text("1.0.0.9"); head.push_back(b.Size());
    b.Text("1.0.0.2"); head.push_back(b.Size());
    b.I32(2121); head.push_back(b.Size());
    b.Text("patch.example"); head.push_back(b.Size());
    b.Text("puser"); head.push_back(b.Size());
    b.Text("ppass"); head.push_back(b.Size());
    b.Text("extra"); head.push_back(b.Size());
    std::vector<size_t> direct, chain, servers, digests;  // end of each element
    b.I32(2);
    b.Text("1.0.0.3").Text("Http"); direct.push_back(b.Size());
    b.Text("1.0.0.4").Text("Ftp"); direct.push_back(b.Size());
    b.I32(2);
    b.Text("1.0.0.5").Text("Bt"); chain.push_back(b.Size());
    b.Text("1.0.0.7").Text("Ftp"); chain.push_back(b.Size());
    b.I32(2);
    b.Text("One").Text("10.0.0.1").Text(""); servers.push_back(b.Size());
    b.Text("Two").Text("10.0.0.2").Text("z"); servers.push_back(b.Size());
    b.I32(2);
    b.Text("a.zip").Raw(Md5Bytes(1)); digests.push_back(b.Size());
    b.Text("b.zip").Raw(Md5Bytes(2)); digests.push_back(b.Size());

    // Counts the leading ends at or before the cut. It relies on the ends rising, which holds
    // because they are recorded while the packet grows. With head ends 11, 22, 26, 43, a cut at 42
    // gives 3: the port survives and the server does not.
    auto wholeBefore = [](const std::vector<size_t>& ends, size_t cut) {
        size_t n = 0;
        while (n < ends.size() && ends[n] <= cut) ++n;
        return n;
    };
    // Both limits are included: cut 0 is an empty packet, and a cut at the full size removes
    // nothing.
    for (size_t cut = 0; cut <= b.Size(); ++cut) {
        auto s = StreamOf(b.Str().substr(0, cut));
        // The head has to be read first, since the lists continue from wherever it left the
        // stream. When the head is cut short, the lists must come out empty.
        const PatchReplyHead h = ReadPatchReplyHead(*s);
        const PatchReplyLists l = ReadPatchReplyLists(*s);
        const size_t fields = wholeBefore(head, cut);
        EXPECT_EQ(h.latestVersion, fields > 0 ? "1.0.0.9" : "") << cut;
        EXPECT_EQ(h.minVersion, fields > 1 ? "1.0.0.2" : "") << cut;
        EXPECT_EQ(h.port, fields > 2 ? 2121 : 0) << cut;
        EXPECT_EQ(h.server, fields > 3 ? "patch.example" : "") << cut;
        EXPECT_EQ(h.user, fields > 4 ? "puser" : "") << cut;
        EXPECT_EQ(h.password, fields > 5 ? "ppass" : "") << cut;
        EXPECT_EQ(h.extra, fields > 6 ? "extra" : "") << cut;
        EXPECT_EQ(l.directPatches.size(), wholeBefore(direct, cut)) << cut;
        EXPECT_EQ(l.chain.size(), wholeBefore(chain, cut)) << cut;
        EXPECT_EQ(l.servers.size(), wholeBefore(servers, cut)) << cut;
        EXPECT_EQ(l.digests.size(), wholeBefore(digests, cut)) << cut;
        // Contents are compared only for the uncut packet, where the keys passed to at() must
        // exist; shorter cuts compare the list sizes.
        if (cut == b.Size()) {
            EXPECT_EQ(l.directPatches.at("1.0.0.3"), "Http");
            EXPECT_EQ(Chain(l.chain), "(1.0.0.5,Bt)(1.0.0.7,Ftp)");
            EXPECT_EQ(Servers(l.servers), "[One|10.0.0.1|][Two|10.0.0.2|z]");
            EXPECT_EQ(Md5Text(l.digests.at("b.zip").m_md5), Md5Bytes(2));
        }
    }
}

TEST(PatchReply, HeadGoesIntoTheSettings) {
    Bytes b;
    // The negative port shows that the value is carried into the settings unchanged, without a
    // range check.
    b.Text("1.0.0.9").Text("1.0.0.2").I32(-7).Text("srv").Text("u").Text("p").Text("x");
    auto s = StreamOf(b.Str());
    CLoaderSettings settings;
    settings.m_strFileVersion = "1.0.0.5";
    StorePatchReplyHead(ReadPatchReplyHead(*s), settings);
    EXPECT_EQ(settings.m_strLatestVersion, "1.0.0.9");
    EXPECT_EQ(settings.m_strMinVersion, "1.0.0.2");
    EXPECT_EQ(settings.m_nPatchPort, -7);
    EXPECT_EQ(settings.m_strPatchServer, "srv");
    EXPECT_EQ(settings.m_strPatchUser, "u");
    EXPECT_EQ(settings.m_strPatchPassword, "p");
    EXPECT_EQ(settings.m_strPatchExtra, "x");
    // The client's own version is not part of the reply, so storing the head must leave it alone.
    EXPECT_EQ(settings.m_strFileVersion, "1.0.0.5");
}

TEST(PatchReply, VersionChecks) {
    const struct {
        const char* current;
        const char* minimum;
        const char* latest;
        PatchVersionCheck result;
    } cases[] = {
        {"1.0.0.5", "1.0.0.2", "1.0.0.9", PatchVersionCheck::Accepted},
        {"1.0.0.2", "1.0.0.2", "1.0.0.9", PatchVersionCheck::Accepted},  // equal to the minimum
        {"1.0.0.1", "1.0.0.2", "1.0.0.9", PatchVersionCheck::OlderThanMinimum},
        {"1.0.0.9", "1.0.0.2", "1.0.0.9", PatchVersionCheck::Accepted},  // equal to the latest
        {"1.0.0.10", "1.0.0.2", "1.0.0.9", PatchVersionCheck::NewerThanLatest},
        {"", "0.0.0.1", "1.0.0.9", PatchVersionCheck::OlderThanMinimum},  // empty is 0.0.0.0
        {"", "", "", PatchVersionCheck::Accepted},
        // Too old is decided first, even where the reply's versions are upside down.
        {"1.0.0.5", "1.0.0.6", "1.0.0.4", PatchVersionCheck::OlderThanMinimum},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPatchVersions(c.current, c.minimum, c.latest), c.result)
            << c.current << " " << c.minimum << " " << c.latest;
}

TEST(PatchReply, TheLongestListsFitInOnePacket) {
    Bytes b;
    b.Text("1.0.10000.0").Text("1.0.0.0").I32(21).Text("s").Text("u").Text("p").Text("x");
    // The direct patches are empty but their zero count still has to be written, as each list is
    // found only by following the one before it. The servers get the same zero further down.
    b.I32(0).I32(10000);
    for (int i = 0; i < 10000; ++i) b.Text("1.0." + std::to_string(i) + ".0").Text("Http");
    b.I32(0).I32(100000);
    // The seed wraps after 256, so digests repeat, but the names all differ and no entry replaces
    // another. The longest record has a 29-character name and takes 4 + 29 + 16 = 49 bytes.
    for (int i = 0; i < 100000; ++i)
        b.Text("1.0." + std::to_string(i) + ".0TO1.0." + std::to_string(i + 1) + ".0.zip")
            .Raw(Md5Bytes(static_cast<unsigned char>(i)));
    // The body must fit the packet limit together with its header; otherwise the counts below
    // would describe a packet that exceeds it.
    ASSERT_LE(b.Size() + PACKET_HEADER_SIZE, static_cast<size_t>(MAX_PACKET_LENGTH));
    auto s = StreamOf(b.Str());
    // The result is dropped on purpose: the call is needed to move the stream to the first list.
    ReadPatchReplyHead(*s);
    const PatchReplyLists l = ReadPatchReplyLists(*s);
    EXPECT_EQ(l.chain.size(), 10000u);
    EXPECT_EQ(l.digests.size(), 100000u);
}

TEST(UpToDateReply, ServersReplaceTheOldListAndTheClientCountsAsCurrent) {
    // The empty version checks that the copy into the latest version happens even when there is
    // nothing to copy.
    const char* fileVersions[] = {"1.0.0.4", ""};
    for (const char* fileVersion : fileVersions) {
        Bytes b;
        b.I32(2).Text("A").Text("1.1.1.1").Text("").Text("A").Text("2.2.2.2").Text("");
        auto s = StreamOf(b.Str());
        CLoaderSettings settings;
        settings.m_strFileVersion = fileVersion;
        // Differs from both file versions, so a value left in place would fail the comparison.
        settings.m_strLatestVersion = "9.9.9.9";
        settings.m_servers.push_back({"old", "0.0.0.0", ""});
        StoreUpToDate(ReadUpToDateReply(*s), settings);
        EXPECT_EQ(Servers(settings.m_servers), "[A|1.1.1.1|][A|2.2.2.2|]");
        EXPECT_EQ(settings.m_strLatestVersion, fileVersion);
    }
}

// On the wire the port comes third, but in the command line it comes last. Missing texts become
// empty and a missing port becomes 0, while all five colons stay, so each field keeps its place.
TEST(SelfUpdateReply, CommandLine) {
    Bytes full;
    full.Text("2.0.0.1").Text("Loader_2.0.0.1.zip");
    // The archive ends at byte 33 and the port at 37. Cutting at 35 leaves half a port, which
    // reads as 0; cutting at 43 leaves the server's length and two of its characters, which reads
    // as an empty server.
    const size_t afterArchive = full.Size();
    full.I32(21);
    const size_t afterPort = full.Size();
    full.Text("ftp.example").Text("fuser").Text("fpass");

    const struct {
        std::string bytes;
        const char* line;
    } cases[] = {
        {full.Str(), "2.0.0.1:Loader_2.0.0.1.zip:ftp.example:fuser:fpass:21"},
        {full.Str().substr(0, afterArchive), "2.0.0.1:Loader_2.0.0.1.zip::::0"},
        {full.Str().substr(0, afterArchive + 2), "2.0.0.1:Loader_2.0.0.1.zip::::0"},
        {full.Str().substr(0, afterPort + 6), "2.0.0.1:Loader_2.0.0.1.zip::::21"},
        {full.Str().substr(0, 3), ":::::0"},
        {"", ":::::0"},
        {Bytes().Text("v").Text("a").I32(-1).Text("").Text("").Text("").Str(), "v:a::::-1"},
    };
    for (const auto& c : cases) {
        auto s = StreamOf(c.bytes);
        EXPECT_EQ(BuildTovrinCommandLine(ReadSelfUpdateReply(*s)), c.line) << c.bytes.size();
    }
}

// The fields are joined with colons into one command line, so a colon inside a field would move
// those after it. The accepted password shows that a slash and an exclamation mark are allowed.
TEST(SelfUpdateReply, UsableOnlyWhenNoFieldCanShiftOrLeaveItsPlace) {
    const SelfUpdateReply good{"2.0.0.0", "loader-2.0.0.0.7z", 21, "127.0.0.1", "tovrin", "s3cr/et!"};
    EXPECT_TRUE(SelfUpdateReplyUsable(good));
    // User and password may be empty, unlike version, archive and server, whose empty values are
    // refused below.
    SelfUpdateReply anonymous = good;
    anonymous.user.clear();
    anonymous.password.clear();
    EXPECT_TRUE(SelfUpdateReplyUsable(anonymous));

    const struct {
        const char* what;
        // A pointer to member lets each row name the one text field it spoils.
        std::string SelfUpdateReply::*field;
        std::string value;
    } refused[] = {
        {"version with a line", &SelfUpdateReply::version, "2.0.0.0\r\n[BasicConfig]"},
        {"version of three parts", &SelfUpdateReply::version, "2.0.0"},
        {"empty version", &SelfUpdateReply::version, ""},
        {"archive leaving the folder", &SelfUpdateReply::archive, "..\\Loader.exe"},
        {"archive naming a device", &SelfUpdateReply::archive, "CONOUT$"},
        {"archive with a blank", &SelfUpdateReply::archive, "a b.7z"},
        {"empty archive", &SelfUpdateReply::archive, ""},
        {"empty server", &SelfUpdateReply::server, ""},
        {"server with a colon", &SelfUpdateReply::server, "host:2121"},
        {"user with a blank", &SelfUpdateReply::user, "to vrin"},
        {"user with a colon", &SelfUpdateReply::user, "a:b"},
        {"password with a blank", &SelfUpdateReply::password, "pass word"},
        {"password with a control character", &SelfUpdateReply::password, "pw\n"},
    };
    for (const auto& c : refused) {
        // Starts from a fresh copy of the accepted reply, so the single changed field must be the
        // reason for the refusal.
        SelfUpdateReply reply = good;
        reply.*c.field = c.value;
        EXPECT_FALSE(SelfUpdateReplyUsable(reply)) << c.what;
    }
}
