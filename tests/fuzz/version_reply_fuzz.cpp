// The version reply's readers and bodies on any bytes, against a plain reference of the wire
// format, and the plan made from what they read against a reference walk (every job, its state,
// and both download lists), with the client's version and the Patch folder's digests taken from
// the input as well, so that both refusals and present archives happen. Whether the controller may
// use a patch reply at all is checked against a reference made from the same walk.
//
// Input: one selector byte; the current version (a length byte and its bytes); a folder of up to
// seven archives (a count byte, then a name as above and 16 digest bytes each); the reply body.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "loader/core/outside_text.h"
#include "loader/core/patch_plan.h"
#include "loader/core/version.h"
#include "loader/core/version_reply.h"
#include "tests/fuzz/fuzz_ref.h"

namespace {

ServerList RefServers(RefReader& r) {
    ServerList out;
    const int32_t count = r.Int();
    for (int32_t i = 0; i < count; ++i) {
        ServerEntry e;
        e.name = r.Text();
        e.address = r.Text();
        e.extra = r.Text();
        if (r.failed) break;
        out.push_back(e);
    }
    return out;
}

template <class Add>
void RefPairs(RefReader& r, Add add) {
    const int32_t count = r.Int();
    for (int32_t i = 0; i < count; ++i) {
        const std::string a = r.Text();
        const std::string b = r.Text();
        if (r.failed) break;
        add(a, b);
    }
}

DirectPatchMap RefDirect(RefReader& r) {
    DirectPatchMap out;
    RefPairs(r, [&](const std::string& v, const std::string& m) { out[v] = m; });
    return out;
}

PatchChain RefChain(RefReader& r) {
    PatchChain out;
    RefPairs(r, [&](const std::string& v, const std::string& m) { out.emplace_back(v, m); });
    return out;
}

DigestMap RefDigests(RefReader& r) {
    DigestMap out;
    const int32_t count = r.Int();
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = r.Text();
        const std::string md5 = r.Bytes(16);
        if (r.failed) break;
        Md5Digest d;
        std::memcpy(d.data(), md5.data(), 16);
        out[name] = CZFileNameAndMD5(name, d);
    }
    return out;
}

bool SameServers(const ServerList& a, const ServerList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].address != b[i].address || a[i].extra != b[i].extra)
            return false;
    return true;
}

bool SameDigests(const DigestMap& a, const DigestMap& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || i->second.m_strFileName != j->second.m_strFileName ||
            i->second.m_md5 != j->second.m_md5)
            return false;
    return true;
}

// The plan told as the walk goes: the next job starts where the last one ended, or, before the
// first one, at the last pair passed over (the current version when none was); it takes the mode
// of the pair before it ("FTP" when none); the last job ends at the latest version.
struct RefJob {
    std::string name, mode;
};

std::vector<RefJob> RefWalk(const std::string& current, const std::string& latest,
                            const DirectPatchMap& direct, const PatchChain& chain) {
    const auto zip = [](const std::string& a, const std::string& b) { return a + "TO" + b + ".zip"; };
    for (const auto& d : direct)
        if (d.first == current) return {{zip(current, latest), d.second}};
    std::vector<RefJob> jobs;
    std::string start = current, reached = current, mode = "FTP";
    for (size_t i = 0; i < chain.size(); ++i) {
        const std::string& v = chain[i].first;
        if (VersionLess(ParseVersion(reached), ParseVersion(v))) {
            jobs.push_back({zip(start, v), mode});
            start = reached = v;
        } else if (jobs.empty()) {
            start = v;
        }
        mode = chain[i].second;
    }
    jobs.push_back({zip(reached, latest), mode});
    return jobs;
}

// The whole plan, job by job, and both download lists, against the reference walk.
void CheckPlan(const CLoaderSettings& s, const FolderDigest& folder, const DigestMap& digests,
               const DirectPatchMap& direct, const PatchChain& chain) {
    const std::vector<RefJob> want = RefWalk(s.m_strFileVersion, s.m_strLatestVersion, direct, chain);
    Check(s.m_patchJobs.size() == want.size());
    std::vector<std::string> ftp, http;
    for (size_t i = 0; i < want.size(); ++i) {
        const auto f = folder.find(want[i].name);
        const auto d = digests.find(want[i].name);
        const bool present = f != folder.end() && d != digests.end() && f->second == d->second.m_md5;
        Check(s.m_patchJobs[i].name == want[i].name);
        Check(s.m_patchJobs[i].state == (present ? JOB_PRESENT : JOB_DOWNLOAD));
        if (present) continue;
        if (want[i].mode == "Ftp") ftp.push_back(want[i].name);
        if (want[i].mode == "Http") http.push_back(want[i].name);
    }
    Check(s.m_ftpFiles == ftp && s.m_httpFiles == http);
}

// Whether the controller may use the reply: every version a version, every name one that stays
// in its folder, the planned names included.
bool RefUsable(const PatchReplyHead& head, const PatchReplyLists& lists, const std::string& current) {
    bool ok = IsVersionText(head.latestVersion) && IsVersionText(head.minVersion);
    for (const auto& d : lists.directPatches) ok = ok && IsVersionText(d.first);
    for (const auto& c : lists.chain) ok = ok && IsVersionText(c.first);
    for (const auto& d : lists.digests) ok = ok && IsSafeFileName(d.first);
    if (!ok) return false;
    for (const RefJob& job : RefWalk(current, head.latestVersion, lists.directPatches, lists.chain))
        if (!IsSafeFileName(job.name)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    InputCursor in{data, size};
    const uint8_t selector = in.Byte();
    const std::string current = in.ShortText();
    FolderDigest folder;
    for (int n = in.Byte() % 8; n > 0; --n) {
        const std::string name = in.ShortText();
        const std::string md5 = in.Bytes(16);
        Md5Digest d{};
        std::memcpy(d.data(), md5.data(), md5.size());
        folder[name] = d;
    }
    Binary_Stream stream(static_cast<int32_t>(in.size));
    if (in.size) std::memcpy(stream.Data(), in.data, in.size);
    stream.SetWritePos(static_cast<int32_t>(in.size));
    RefReader ref{in.data, in.size};

    CLoaderSettings settings;
    settings.m_strFileVersion = current;
    switch (selector % 7) {
    case 0: {
        const UpToDateReply reply = ReadUpToDateReply(stream);
        Check(SameServers(reply.servers, RefServers(ref)));
        StoreUpToDate(reply, settings);
        Check(settings.m_strLatestVersion == current && SameServers(settings.m_servers, reply.servers));
        break;
    }
    case 1: {
        const SelfUpdateReply reply = ReadSelfUpdateReply(stream);
        const std::string version = ref.Text(), archive = ref.Text();
        const int32_t port = ref.Int();
        const std::string server = ref.Text(), user = ref.Text(), password = ref.Text();
        Check(reply.version == version && reply.archive == archive && reply.port == port &&
              reply.server == server && reply.user == user && reply.password == password);
        Check(BuildTovrinCommandLine(reply) == version + ":" + archive + ":" + server + ":" + user +
                                                   ":" + password + ":" + std::to_string(port));
        break;
    }
    case 2: {
        const PatchReplyHead head = ReadPatchReplyHead(stream);
        const std::string latest = ref.Text(), minimum = ref.Text();
        const int32_t port = ref.Int();
        const std::string server = ref.Text(), user = ref.Text(), password = ref.Text(),
                          extra = ref.Text();
        Check(head.latestVersion == latest && head.minVersion == minimum && head.port == port &&
              head.server == server && head.user == user && head.password == password &&
              head.extra == extra);
        StorePatchReplyHead(head, settings);
        const PatchReplyLists lists = ReadPatchReplyLists(stream);
        Check(lists.directPatches == RefDirect(ref) && lists.chain == RefChain(ref) &&
              SameServers(lists.servers, RefServers(ref)) && SameDigests(lists.digests, RefDigests(ref)));
        Check(PatchReplyUsable(head, lists, current) == RefUsable(head, lists, current));
        CopyDigests(lists.digests, settings.m_fileDigests);
        Check(settings.m_fileDigests.size() == lists.digests.size());
        const VersionNumber cur = ParseVersion(current);
        const bool older = VersionLess(cur, ParseVersion(minimum));
        const bool newer = VersionLess(ParseVersion(latest), cur);
        switch (CheckPatchVersions(current, minimum, latest)) {
        case PatchVersionCheck::OlderThanMinimum: Check(older); break;
        case PatchVersionCheck::NewerThanLatest: Check(newer); break;
        case PatchVersionCheck::Accepted:
            Check(!older && !newer);
            PlanPatchesWithFolder(folder, lists.digests, lists.directPatches, lists.chain, settings);
            CheckPlan(settings, folder, lists.digests, lists.directPatches, lists.chain);
            break;
        }
        break;
    }
    case 3: {
        ServerList servers;
        ReadServerList(stream, servers);
        Check(SameServers(servers, RefServers(ref)));
        break;
    }
    case 4: {
        DirectPatchMap direct;
        ReadDirectPatches(stream, direct);
        Check(direct == RefDirect(ref));
        break;
    }
    case 5: {
        PatchChain chain;
        ReadPatchChain(stream, chain);
        Check(chain == RefChain(ref));
        break;
    }
    default: {
        DigestMap digests;
        ReadDigestList(stream, digests);
        Check(SameDigests(digests, RefDigests(ref)));
        break;
    }
    }
    Check(stream.ReadPos() == ref.StreamPos());
    return 0;
}
