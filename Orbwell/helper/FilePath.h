// FilePath: a path held as a wide string with its UTF-8 form, and the platform folders.
#pragma once

#include <string>
#include <vector>

class FilePath {
public:
  FilePath();
  explicit FilePath(const std::wstring& path);
  FilePath(const FilePath&) = default;
  FilePath& operator=(const FilePath&) = default;

  // Replaces the path; an unconvertible path leaves the UTF-8 form empty (no file is reached).
  void setPath(const std::wstring& path);

  bool exists() const;
  // By the entry's kind: an unreadable folder is still a folder.
  bool isDirectory() const;
  bool isFile() const;
  // Creates the folder (one level, mode 0775); false when it fails or already exists, and for a
  // path in the missing home.
  bool createAsDirectory() const;
  // True for "~", the home folder's stand-in when HOME is unset, empty or not UTF-8, and for the
  // paths inside it. It names no real folder: nothing is ever created there (no folder, no file
  // written through UTF8File), so that such a run leaves nothing in its working folder.
  bool isInMissingHome() const;
  // Entries other than "." and ".."; 0 for anything that is not a listable folder.
  int getNumChildren() const;
  // path + "/" + name; nothing is tested.
  FilePath getChild(const std::wstring& name) const;
  // The index-th entry in byte order of the UTF-8 names; the empty path when out of range.
  FilePath getChild(int index) const;
  std::wstring getExtension() const;
  std::wstring getName() const;
  std::wstring getNameWithExtension() const;
  FilePath getParent() const;

  // Copies the file's bytes to the destination directly (no shell); true when all was copied.
  bool copyTo(const std::wstring& destination) const;

  // Platform folders. On Linux: HOME ("~" when unset, empty or not UTF-8); $XDG_CONFIG_HOME (when absolute)
  // or $HOME/.config, created (one level) when missing so that a fresh account can store its
  // settings; the "data" folder beside the executable (or the install tree's share/vortane/data);
  // the executable's folder; and the user's and the system's font folders.
  static FilePath getHomeDir();
  static FilePath getAppDataPath();
  static FilePath getDataFilesDir();
  static FilePath getCurrentExecutableDir();
  static std::vector<FilePath> getFontsDirs();

  std::wstring path;
  std::string utf8Path;
};
