#pragma once
// The self-updater's arithmetic and checks that need no window.

#include <functional>
#include <string>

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
