// PlatformFolders: the Linux answers to "where is home, the settings folder, the executable", as raw bytes.
#pragma once

#include <string>

namespace PlatformFolders {

// The bytes of $HOME; false when HOME is unset or empty.
bool homeDirBytes(std::string& out);
// The bytes of $XDG_CONFIG_HOME when it is set, non-empty and absolute; false otherwise.
bool configHomeBytes(std::string& out);
// The bytes of the running executable's path (from /proc/self/exe); false when it cannot be read.
bool executablePathBytes(std::string& out);
// Creates the folder (one level, mode 0700) when it is missing and its parent exists; no message.
void ensureFolder(const std::string& utf8Path);

}  // namespace PlatformFolders
