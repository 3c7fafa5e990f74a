#pragma once
// The self-updater's arithmetic and checks that need no window.

#include <cstdint>
#include <functional>
#include <string>

#include "tovrin/minisign.h"

// The bar's position in whole percent for `received` of `total` bytes, truncated toward zero and
// kept within 0..100. An empty archive (total 0) is complete from the start: 100.
int ProgressPosition(double received, double total);

// The archive name comes from outside and becomes part of a path and of the unpack command: a
// safe file name (IsSafeFileName: no folder, drive, parent step, device, quote or wildcard, not
// empty) without a blank.
bool IsSafeArchiveName(const std::string& name);

// The executable that the command line `folder` + "\\" + `name` names, found as the system finds
// a program from its command line but only within the folder: the name is cut at each blank in
// turn, ".exe" is added to a part without an extension, and the first part that `isFile` accepts
// is taken; when none is, the whole name.
std::string NextProgramModule(const std::string& folder, const std::string& name,
                              const std::function<bool(const std::string&)>& isFile);

// The operator's key, `UpdatePublicKey` of the updater's own section: empty, and no signature is
// asked for; or a key; or a text that is not one, which refuses every update.
enum class UpdateKeySetting { None, Key, Unreadable };
UpdateKeySetting ReadUpdateKeySetting(const std::string& value, MinisignPublicKey& key);

// A signature file is four short lines; a larger one is not read.
constexpr std::uint64_t kSignatureFileLimit = 16 * 1024;
