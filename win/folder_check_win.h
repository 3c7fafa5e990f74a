#pragma once
// Whether the program may keep files in its own folder. Without the system's per-user
// redirection (the programs' manifests ask for none), a folder the player cannot write makes
// every later write of the launcher and the updater fail unseen.

#include <string>

namespace win {

// Makes a file of its own in `folder` and removes it again; true when both succeed.
bool CanWriteFolder(const std::string& folder);

// The text of the one box shown when CanWriteFolder fails: the game folder cannot be written,
// updates cannot be kept, and which folder it is (ANSI code page 936).
std::string FolderNotWritableText(const std::string& folder);

}  // namespace win
