// Planning against a given folder digest: the direct patch, the chain walk and the final job.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loader/core/outside_text.h"
#include "loader/core/patch_plan.h"

namespace {

// Byte i is seed * 31 + i, cut to eight bits: seed 1 starts at 31, seed 9 at 279 - 256 = 23. As 31
// is odd, two different seeds never share a first byte, so unequal seeds mean unequal digests.
Md5Digest Digest(unsigned char seed) {
    Md5Digest d{};
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<unsigned char>(seed * 31 + i);
    return d;
}

// "name:state" per job, then the two download lists.
struct Plan {
    std::vector<std::string> jobs;
    std::vector<std::string> ftp;
    std::vector<std::string> http;
};

// The state is printed as its number: 2 is JOB_PRESENT, 1 an archive still to be downloaded.
Plan PlanOf(const CLoaderSettings& s) {
    Plan p;
    for (const auto& j : s.m_patchJobs) p.jobs.push_back(j.name + ":" + std::to_string(j.state));
    p.ftp = s.m_ftpFiles;
    p.http = s.m_httpFiles;
    return p;
}

class PlanTest : public ::testing::Test {
protected:
    // The test fills folder, reply, direct and chain before this call. Planning appends to the
    // settings, so a second Run in one test would also return the first one's jobs.
    Plan Run(const std::string& current, const std::string& latest) {
        settings.m_strFileVersion = current;
        settings.m_strLatestVersion = latest;
        PlanPatchesWithFolder(folder, reply, direct, chain, settings);
        return PlanOf(settings);
    }
    // The map key and the name inside the entry are kept the same, as in a reply that lists the
    // archive once.
    void Listed(const std::string& name, unsigned char seed) {
        reply[name] = CZFileNameAndMD5(name, Digest(seed));
    }

    CLoaderSettings settings;
    FolderDigest folder;
    DigestMap reply;
    DirectPatchMap direct;
    PatchChain chain;
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(PlanTest, WorkedExample) {
    chain = {{"1.0.0.1", "Ftp"}, {"1.0.0.3", "Http"}, {"1.0.0.6", "Ftp"}, {"1.0.0.5", "Bt"},
             {"1.0.0.8", "Http"}};
    const Plan p = Run("1.0.0.4", "1.0.0.9");
    EXPECT_EQ(p.jobs, (V{"1.0.0.3TO1.0.0.6.zip:1", "1.0.0.6TO1.0.0.8.zip:1", "1.0.0.8TO1.0.0.9.zip:1"}));
    EXPECT_EQ(p.http, (V{"1.0.0.3TO1.0.0.6.zip", "1.0.0.8TO1.0.0.9.zip"}));
    EXPECT_TRUE(p.ftp.empty());
}

// Here the first pair is already newer, so the first archive starts at the current version itself
// and no earlier pair has supplied a mode. From there the modes shift as before: 1TO3 gets "Ftp"
// from pair 1, 3TO6 "Http" from pair 3.
TEST_F(PlanTest, WorkedExampleFromAnOlderClient) {
    chain = {{"1.0.0.1", "Ftp"}, {"1.0.0.3", "Http"}, {"1.0.0.6", "Ftp"}, {"1.0.0.5", "Bt"},
             {"1.0.0.8", "Http"}};
    const Plan p = Run("1.0.0.0", "1.0.0.9");
    EXPECT_EQ(p.jobs, (V{"1.0.0.0TO1.0.0.1.zip:1", "1.0.0.1TO1.0.0.3.zip:1", "1.0.0.3TO1.0.0.6.zip:1",
                         "1.0.0.6TO1.0.0.8.zip:1", "1.0.0.8TO1.0.0.9.zip:1"}));
    EXPECT_EQ(p.ftp, (V{"1.0.0.1TO1.0.0.3.zip"}));  // the first job has "FTP": no list
    EXPECT_EQ(p.http, (V{"1.0.0.3TO1.0.0.6.zip", "1.0.0.8TO1.0.0.9.zip"}));
}

TEST_F(PlanTest, ADirectPatchForTheCurrentVersionIsTheWholePlan) {
    direct = {{"1.0.0.4", "Ftp"}, {"1.0.0.3", "Http"}};
    chain = {{"1.0.0.6", "Http"}, {"1.0.0.8", "Http"}};
    const Plan p = Run("1.0.0.4", "1.0.0.9");
    EXPECT_EQ(p.jobs, (V{"1.0.0.4TO1.0.0.9.zip:1"}));
    EXPECT_EQ(p.ftp, (V{"1.0.0.4TO1.0.0.9.zip"}));
    EXPECT_TRUE(p.http.empty());
}

// The fallback job for an empty chain has the same name as a direct patch would have, so only the
// empty HTTP list tells the two outcomes apart.
TEST_F(PlanTest, TheDirectLookupComparesTexts) {
    direct = {{"1.0.0.04", "Http"}};  // the same number, another text: no direct patch
    const Plan p = Run("1.0.0.4", "1.0.0.9");
    EXPECT_EQ(p.jobs, (V{"1.0.0.4TO1.0.0.9.zip:1"}));
    EXPECT_TRUE(p.http.empty());
}

TEST_F(PlanTest, ChainWalkEdgeCases) {
    const struct {
        const char* what;
        const char* current;
        const char* latest;
        PatchChain chain;
        V jobs;
        V ftp;
        V http;
    } cases[] = {
        {"empty chain", "1.0.0.4", "1.0.0.9", {}, {"1.0.0.4TO1.0.0.9.zip:1"}, {}, {}},
        {"no pair newer: current to latest with the last pair's mode", "1.0.0.4", "1.0.0.9",
         {{"1.0.0.1", "Http"}, {"1.0.0.4", "Ftp"}}, {"1.0.0.4TO1.0.0.9.zip:1"},
         {"1.0.0.4TO1.0.0.9.zip"}, {}},
        {"current equal to latest", "1.0.0.9", "1.0.0.9", {{"1.0.0.9", "Http"}},
         {"1.0.0.9TO1.0.0.9.zip:1"}, {}, {"1.0.0.9TO1.0.0.9.zip"}},
        {"an older pair after the first job only sets the mode", "1.0.0.4", "1.0.0.9",
         {{"1.0.0.6", "Http"}, {"1.0.0.2", "Ftp"}, {"1.0.0.8", "Http"}},
         {"1.0.0.4TO1.0.0.6.zip:1", "1.0.0.6TO1.0.0.8.zip:1", "1.0.0.8TO1.0.0.9.zip:1"},
         {"1.0.0.6TO1.0.0.8.zip"}, {"1.0.0.8TO1.0.0.9.zip"}},
        {"numbers, not text: 1.0.0.10 follows 1.0.0.9", "1.0.0.8", "1.0.0.11",
         {{"1.0.0.9", "Http"}, {"1.0.0.10", "Http"}},
         {"1.0.0.8TO1.0.0.9.zip:1", "1.0.0.9TO1.0.0.10.zip:1", "1.0.0.10TO1.0.0.11.zip:1"}, {},
         {"1.0.0.9TO1.0.0.10.zip", "1.0.0.10TO1.0.0.11.zip"}},
        {"mode texts are exact: ftp, HTTP and Bt name no list", "1.0.0.1", "1.0.0.4",
         {{"1.0.0.2", "ftp"}, {"1.0.0.3", "HTTP"}},
         {"1.0.0.1TO1.0.0.2.zip:1", "1.0.0.2TO1.0.0.3.zip:1", "1.0.0.3TO1.0.0.4.zip:1"}, {}, {}},
        {"empty current version reads as 0.0.0.0", "", "1.0.0.2", {{"1.0.0.1", "Ftp"}},
         {"TO1.0.0.1.zip:1", "1.0.0.1TO1.0.0.2.zip:1"}, {"1.0.0.1TO1.0.0.2.zip"}, {}},
    };
    for (const auto& c : cases) {
        // New settings for each row, because planning appends and the jobs of earlier rows would
        // remain.
        CLoaderSettings s;
        s.m_strFileVersion = c.current;
        s.m_strLatestVersion = c.latest;
        PlanPatchesWithFolder({}, {}, {}, c.chain, s);
        const Plan p = PlanOf(s);
        EXPECT_EQ(p.jobs, c.jobs) << c.what;
        EXPECT_EQ(p.ftp, c.ftp) << c.what;
        EXPECT_EQ(p.http, c.http) << c.what;
    }
}

// Five archives, each but the first failing one condition for state 2. The name has to match
// exactly, and the folder's digest has to equal the one in the reply; a failure of either leaves
// the job at state 1.
TEST_F(PlanTest, PresentOnlyWithTheSameDigestInFolderAndReply) {
    chain = {{"1.0.0.2", "Ftp"}, {"1.0.0.3", "Ftp"}, {"1.0.0.4", "Ftp"}, {"1.0.0.5", "Ftp"}};
    folder["1.0.0.1TO1.0.0.2.zip"] = Digest(1);  // listed with this digest: present
    Listed("1.0.0.1TO1.0.0.2.zip", 1);
    folder["1.0.0.2TO1.0.0.3.zip"] = Digest(2);  // the server lists another digest
    Listed("1.0.0.2TO1.0.0.3.zip", 9);
    folder["1.0.0.3TO1.0.0.4.zip"] = Digest(3);  // the server does not list it
    folder["1.0.0.4to1.0.0.5.ZIP"] = Digest(4);  // another letter case
    Listed("1.0.0.4TO1.0.0.5.zip", 4);
    Listed("1.0.0.5TO1.0.0.6.zip", 5);  // listed, but not in the folder
    const Plan p = Run("1.0.0.1", "1.0.0.6");
    EXPECT_EQ(p.jobs, (V{"1.0.0.1TO1.0.0.2.zip:2", "1.0.0.2TO1.0.0.3.zip:1", "1.0.0.3TO1.0.0.4.zip:1",
                         "1.0.0.4TO1.0.0.5.zip:1", "1.0.0.5TO1.0.0.6.zip:1"}));
    // The present archive goes to no list; the first job's mode is "FTP" anyway.
    EXPECT_EQ(p.ftp, (V{"1.0.0.2TO1.0.0.3.zip", "1.0.0.3TO1.0.0.4.zip", "1.0.0.4TO1.0.0.5.zip",
                        "1.0.0.5TO1.0.0.6.zip"}));
}

TEST_F(PlanTest, APresentArchiveWithAListModeStandsInNoList) {
    chain = {{"1.0.0.1", "Http"}};
    folder["1.0.0.1TO1.0.0.2.zip"] = Digest(7);
    Listed("1.0.0.1TO1.0.0.2.zip", 7);
    const Plan p = Run("1.0.0.1", "1.0.0.2");
    EXPECT_EQ(p.jobs, (V{"1.0.0.1TO1.0.0.2.zip:2"}));
    EXPECT_TRUE(p.http.empty());
}

// The old entries stay in front and are not planned again: old.zip remains in the HTTP list
// although its job is marked present. Whoever plans twice with the same settings has to empty the
// three lists in between.
TEST_F(PlanTest, PlanningAppendsToWhatTheSettingsHold) {
    settings.m_patchJobs.emplace_back("old.zip", JOB_PRESENT);
    settings.m_httpFiles.push_back("old.zip");
    chain = {{"1.0.0.1", "Http"}};
    const Plan p = Run("1.0.0.1", "1.0.0.2");
    EXPECT_EQ(p.jobs, (V{"old.zip:2", "1.0.0.1TO1.0.0.2.zip:1"}));
    EXPECT_EQ(p.http, (V{"old.zip", "1.0.0.1TO1.0.0.2.zip"}));
}

// A merge, not a replacement of the whole map: a.zip changes from seed 1 to seed 2, b.zip is
// added, and z.zip, which the reply does not name, keeps seed 26.
TEST(CopyDigests, CopiesEveryDigestAndReplacesKnownNames) {
    std::map<std::string, Md5Digest> kept;
    CopyDigests({}, kept);
    EXPECT_TRUE(kept.empty());
    kept["a.zip"] = Digest(1);
    kept["z.zip"] = Digest(26);
    DigestMap reply;
    reply["a.zip"] = CZFileNameAndMD5("a.zip", Digest(2));
    reply["b.zip"] = CZFileNameAndMD5("b.zip", Digest(3));
    CopyDigests(reply, kept);
    // Checked before the lookups, since operator[] would itself insert a missing name.
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept["a.zip"], Digest(2));
    EXPECT_EQ(kept["b.zip"], Digest(3));
    EXPECT_EQ(kept["z.zip"], Digest(26));
}

// A reply is refused as a whole for any version that is not one, any digest name that would leave
// the Patch folder, and any archive name the plan would build that could not stay in it.
TEST(PatchReplyUsable, EveryVersionAndNameOfTheReply) {
    PatchReplyHead head;
    head.latestVersion = "1.0.0.6";
    head.minVersion = "1.0.0.1";
    PatchReplyLists lists;
    lists.directPatches = {{"1.0.0.2", "Ftp"}};
    lists.chain = {{"1.0.0.3", "Ftp"}, {"1.0.0.5", "Http"}};
    lists.digests["1.0.0.3TO1.0.0.5.zip"] = CZFileNameAndMD5("1.0.0.3TO1.0.0.5.zip", Digest(1));
    // The unchanged reply has to pass first; otherwise the refusals below could come from the base
    // data and not from the one change each row makes.
    ASSERT_TRUE(PatchReplyUsable(head, lists, "1.0.0.3"));
    // A current version that is no version still plans names that stay in the folder.
    EXPECT_TRUE(PatchReplyUsable(head, lists, ""));
    EXPECT_TRUE(PatchReplyUsable(head, lists, "1.0.3"));

    // Begins with a complete valid version, so a check that stopped after the fourth number would
    // accept it.
    const std::string injected = "1.0.0.6\r\nGameProcessName=..\\x.exe";
    const struct {
        const char* what;
        // Edits one thing in the copies. Rows that test only the current version leave it null.
        std::function<void(PatchReplyHead&, PatchReplyLists&)> change;
        // The last row's text is exactly kMaxFileName long and would fit as a name alone, but
        // "TO", the target version and ".zip" push the archive name over the limit.
        std::string current;
    } refused[] = {
        {"latest", [&](PatchReplyHead& h, PatchReplyLists&) { h.latestVersion = injected; }, "1.0.0.3"},
        {"empty latest", [](PatchReplyHead& h, PatchReplyLists&) { h.latestVersion.clear(); }, "1.0.0.3"},
        {"minimum", [](PatchReplyHead& h, PatchReplyLists&) { h.minVersion = "1.0.0.1 "; }, "1.0.0.3"},
        {"direct patch", [](PatchReplyHead&, PatchReplyLists& l) { l.directPatches["..\\x"] = "Ftp"; },
         "1.0.0.3"},
        {"chain", [](PatchReplyHead&, PatchReplyLists& l) { l.chain.push_back({"1.0.0.9\n", "Ftp"}); },
         "1.0.0.3"},
        {"digest name leaving the folder",
         [](PatchReplyHead&, PatchReplyLists& l) { l.digests["..\\Loader.exe"] = CZFileNameAndMD5(); },
         "1.0.0.3"},
        {"digest name of a device",
         [](PatchReplyHead&, PatchReplyLists& l) { l.digests["nul.zip"] = CZFileNameAndMD5(); },
         "1.0.0.3"},
        {"empty digest name",
         [](PatchReplyHead&, PatchReplyLists& l) { l.digests[""] = CZFileNameAndMD5(); }, "1.0.0.3"},
        {"current version leaving the folder", nullptr, "..\\..\\x"},
        {"current version with a drive", nullptr, "C:x"},
        {"current version too long for a name", nullptr, std::string(kMaxFileName, '1')},
    };
    for (const auto& c : refused) {
        // Copied for each row, so that no change is carried into the next one.
        PatchReplyHead h = head;
        PatchReplyLists l = lists;
        // A std::function made from nullptr is empty, and calling it would throw
        // std::bad_function_call.
        if (c.change) c.change(h, l);
        EXPECT_FALSE(PatchReplyUsable(h, l, c.current)) << c.what;
    }
}
