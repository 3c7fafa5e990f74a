#pragma once
// The patch plan's Windows side: the executable's folder and the digest of its Patch folder.

#include <string>

#include "loader/core/patch_plan.h"

// The folder of the running executable, without a trailing backslash.
std::string GetExeDir();

// Adds the MD5 of each non-empty file of the folder to the map. A missing folder adds nothing;
// a file whose digest fails (it cannot be opened, or it is empty by now) is left out, so a job
// that names it is downloaded.
void DigestFolder(const std::string& folder, FolderDigest& digests);

// The plan against the Patch folder beside the executable (PlanPatchesWithFolder).
void PlanPatches(const DigestMap& replyDigests, const DirectPatchMap& directPatches,
                 const PatchChain& chain, CLoaderSettings& settings);
