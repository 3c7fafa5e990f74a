#pragma once
// Planning the patch archives that lead from the client's version to the latest one.

#include <map>
#include <string>

#include "loader/core/loader_settings.h"
#include "loader/core/version_reply.h"

// File name (without folder) -> MD5 of each non-empty file of a folder that could be digested.
using FolderDigest = std::map<std::string, Md5Digest>;

// Copies every digest of the reply into the settings' map; a name already there gets the new one.
void CopyDigests(const DigestMap& replyDigests, std::map<std::string, Md5Digest>& fileDigests);

// The plan against a folder digest already made: appends to m_patchJobs, m_ftpFiles and
// m_httpFiles, from m_strFileVersion to m_strLatestVersion. A direct patch for the current version
// is the whole plan; otherwise the chain is walked and a final job leads to the latest version.
// An archive is JOB_PRESENT only when the folder and the reply both list its exact name with
// equal digests; the names of the other jobs go to the list their mode ("Ftp", "Http") names.
void PlanPatchesWithFolder(const FolderDigest& folder, const DigestMap& replyDigests,
                           const DirectPatchMap& directPatches, const PatchChain& chain,
                           CLoaderSettings& settings);

// Whether a patch reply may be used for the client at `currentVersion`: the latest and minimum
// versions and those of the direct patches and of the chain are versions, the digest list's names
// are safe file names, and so is every archive name the plan would build (the current version,
// read from UpdateConfig.ini, is part of them). A reply that is not usable is refused as a whole.
bool PatchReplyUsable(const PatchReplyHead& head, const PatchReplyLists& lists,
                      const std::string& currentVersion);
