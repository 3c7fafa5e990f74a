/*
 * Works out which patch archives lead from the current version to the latest and checks a server
 * reply before it is used. PlanPatchesWithFolder takes a direct patch if one is listed, otherwise
 * walks the chain, and hands each step to AddJob, which compares digests to decide between present
 * and download. PatchReplyUsable runs the same planner on a scratch object to test the names it
 * would build.
 */
#include "loader/core/patch_plan.h"

#include "loader/core/outside_text.h"
#include "loader/core/version.h"

namespace {

void AddJob(const std::string& name, const std::string& mode, const FolderDigest& folder,
            const DigestMap& replyDigests, CLoaderSettings& settings) {
    const auto inFolder = folder.find(name);
    const auto listed = replyDigests.find(name);
    // An archive the reply gives no digest for counts as missing, even if the folder holds it.
    const bool present = inFolder != folder.end() && listed != replyDigests.end() &&
                         inFolder->second == listed->second.m_md5;
    if (present) {
        settings.m_patchJobs.emplace_back(name, JOB_PRESENT);
        return;
    }
    // The comparison is exact, so any other mode, such as "FTP", enters neither list, yet the job
    // is still recorded below.
    if (mode == "Ftp")
        settings.m_ftpFiles.push_back(name);
    else if (mode == "Http")
        settings.m_httpFiles.push_back(name);
    settings.m_patchJobs.emplace_back(name, JOB_DOWNLOAD);
}

std::string ArchiveName(const std::string& from, const std::string& to) {
    return from + "TO" + to + ".zip";
}

}  // namespace

// Entries already in fileDigests are overwritten when the name matches and kept otherwise.
void CopyDigests(const DigestMap& replyDigests, std::map<std::string, Md5Digest>& fileDigests) {
    for (const auto& entry : replyDigests) fileDigests[entry.first] = entry.second.m_md5;
}

void PlanPatchesWithFolder(const FolderDigest& folder, const DigestMap& replyDigests,
                           const DirectPatchMap& directPatches, const PatchChain& chain,
                           CLoaderSettings& settings) {
    const std::string current = settings.m_strFileVersion;
    const std::string latest = settings.m_strLatestVersion;

    const auto direct = directPatches.find(current);
    if (direct != directPatches.end()) {
        AddJob(ArchiveName(current, latest), direct->second, folder, replyDigests, settings);
        return;
    }

    // The mode of a job is the one the pair before it set; "FTP" (no list) before any pair.
    std::string firstBase = current;
    std::string chainBase = current;
    VersionNumber chainBaseNumber = ParseVersion(chainBase);
    std::string mode = "FTP";
    bool firstJobMade = false;
    for (const auto& pair : chain) {
        const VersionNumber v = ParseVersion(pair.first);
        if (VersionLess(chainBaseNumber, v)) {
            AddJob(ArchiveName(firstJobMade ? chainBase : firstBase, pair.first), mode, folder,
                   replyDigests, settings);
            firstJobMade = true;
            mode = pair.second;
            chainBase = pair.first;
            chainBaseNumber = v;
        } else {
            mode = pair.second;
            // Affects only the start version in the first job's name; chainBase, which later jobs
            // and the comparison use, stays put.
            firstBase = pair.first;
        }
    }
    AddJob(ArchiveName(chainBase, latest), mode, folder, replyDigests, settings);
}

bool PatchReplyUsable(const PatchReplyHead& head, const PatchReplyLists& lists,
                      const std::string& currentVersion) {
    // The version texts are checked before planning, which parses them and joins them into file
    // names.
    if (!IsVersionText(head.latestVersion) || !IsVersionText(head.minVersion)) return false;
    for (const auto& pair : lists.directPatches)
        if (!IsVersionText(pair.first)) return false;
    for (const auto& pair : lists.chain)
        if (!IsVersionText(pair.first)) return false;
    for (const auto& entry : lists.digests)
        if (!IsSafeFileName(entry.first)) return false;
    // The names come from the plan itself, made on an empty folder: which names it builds does
    // not depend on what the folder holds.
    CLoaderSettings scratch;
    scratch.m_strFileVersion = currentVersion;
    scratch.m_strLatestVersion = head.latestVersion;
    PlanPatchesWithFolder(FolderDigest(), lists.digests, lists.directPatches, lists.chain, scratch);
    for (const PatchJob& job : scratch.m_patchJobs)
        if (!IsSafeFileName(job.name)) return false;
    return true;
}
