// The version reply's readers and bodies on any bytes, and the plan made from what they read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "loader/core/patch_plan.h"
#include "loader/core/version.h"
#include "loader/core/version_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    Binary_Stream stream(static_cast<int32_t>(size));
    if (size) std::memcpy(stream.Data(), data, size);
    stream.SetWritePos(static_cast<int32_t>(size));

    CLoaderSettings settings;
    switch (selector % 7) {
    case 0: {
        StoreUpToDate(ReadUpToDateReply(stream), settings);
        break;
    }
    case 1: {
        const std::string line = BuildTovrinCommandLine(ReadSelfUpdateReply(stream));
        if (line.size() < 5) std::abort();  // five colons at least
        break;
    }
    case 2: {
        StorePatchReplyHead(ReadPatchReplyHead(stream), settings);
        const PatchReplyLists lists = ReadPatchReplyLists(stream);
        CopyDigests(lists.digests, settings.m_fileDigests);
        settings.m_strFileVersion = settings.m_strMinVersion;
        CheckPatchVersions(settings.m_strFileVersion, settings.m_strMinVersion,
                           settings.m_strLatestVersion);
        PlanPatchesWithFolder({}, lists.digests, lists.directPatches, lists.chain, settings);
        // A direct patch or a final job, and one job per chain pair at most besides.
        if (settings.m_patchJobs.empty() || settings.m_patchJobs.size() > lists.chain.size() + 1)
            std::abort();
        break;
    }
    case 3: {
        ServerList servers;
        ReadServerList(stream, servers);
        break;
    }
    case 4: {
        DirectPatchMap direct;
        ReadDirectPatches(stream, direct);
        break;
    }
    case 5: {
        PatchChain chain;
        ReadPatchChain(stream, chain);
        for (const auto& p : chain) VersionLess(ParseVersion(p.first), ParseVersion(p.second));
        break;
    }
    default: {
        DigestMap digests;
        ReadDigestList(stream, digests);
        for (const auto& e : digests)
            if (e.first != e.second.m_strFileName) std::abort();
        break;
    }
    }
    if (stream.ReadPos() < 0 || stream.ReadPos() > stream.Capacity()) std::abort();
    return 0;
}
