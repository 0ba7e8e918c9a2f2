// Tests of FilePath: name parts, folder queries and listings, copying and the platform folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Orbwell/helper/FilePath.h"
#include "Orbwell/helper/UTF8File.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

using helpertest::readBytes;
using helpertest::ScopedEnv;
using helpertest::TempDir;
using helpertest::writeBytes;

namespace {

// Rows fill these fields by position, so a new field must go at the end or be added to every row.
struct NameCase {
  std::wstring path;
  std::wstring extension;
  std::wstring name;
  std::wstring nameWithExtension;
  std::wstring parent;
};

// The paths must not name folders on the machine running the test, because getExtension() looks at
// the disk and returns an empty string for a folder.
TEST(FilePath, NamePartsOfPathsThatAreNotFolders) {
  // The extension is whatever follows the last dot of the whole path, so "/a.b/c" yields "b/c",
  // and a path without a dot is returned whole. The name is cut at the last slash first and then
  // at its own last dot: "archive.tar.gz" becomes "archive.tar" and ".hidden" becomes empty. A
  // path without a slash is its own parent, while "/x" has an empty one.
  const NameCase cases[] = {
      {L"sounds/Music.ogg", L"ogg", L"Music", L"Music.ogg", L"sounds"},
      {L"/a.b/c", L"b/c", L"c", L"c", L"/a.b"},
      {L"/a/b", L"/a/b", L"b", L"b", L"/a"},
      {L"/x/.hidden", L"hidden", L"", L".hidden", L"/x"},
      {L"file", L"file", L"file", L"file", L"file"},
      {L"/x", L"/x", L"x", L"x", L""},
      {L"/x/y/", L"/x/y/", L"", L"", L"/x/y"},
      {L"a/archive.tar.gz", L"gz", L"archive.tar", L"archive.tar.gz", L"a"},
      {L"", L"", L"", L"", L""},
  };
  for (const NameCase& c : cases) {
    // Copying wide characters one by one into a narrow string works only because these paths are
    // plain ASCII.
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    FilePath path(c.path);
    EXPECT_EQ(path.getExtension(), c.extension);
    EXPECT_EQ(path.getName(), c.name);
    EXPECT_EQ(path.getNameWithExtension(), c.nameWithExtension);
    EXPECT_EQ(path.getParent().path, c.parent);
  }
}

TEST(FilePath, ChildrenAreJoinedWithASlashUntested) {
  EXPECT_EQ(FilePath().getChild(L"fonts").path, L"/fonts");
  EXPECT_EQ(FilePath(L"a/").getChild(L"b").path, L"a//b");
  FilePath child = FilePath(L"/tmp").getChild(L"\u00E9t\u00E9");
  EXPECT_EQ(child.path, L"/tmp/\u00E9t\u00E9");
  EXPECT_EQ(child.utf8Path, "/tmp/\xC3\xA9t\xC3\xA9");
}

TEST(FilePath, QueriesOnFilesFoldersAndTheEmptyPath) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir.sub("f.txt"), "x"));
  ASSERT_EQ(mkdir(dir.sub("d.dir").c_str(), 0755), 0);
  struct Case {
    FilePath path;
    bool exists, isDirectory, isFile;
    int children;
    std::wstring extension;
  };
  // The folder has a dot in its name and still reports no extension, while the missing file
  // reports "txt": only an existing folder suppresses it.
  const Case cases[] = {
      {FilePath(), false, false, false, 0, L""},
      {FilePath(dir.wsub("f.txt")), true, false, true, 0, L"txt"},
      {FilePath(dir.wsub("d.dir")), true, true, false, 0, L""},
      {FilePath(dir.wsub("missing.txt")), false, false, false, 0, L"txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.utf8Path);
    EXPECT_EQ(c.path.exists(), c.exists);
    EXPECT_EQ(c.path.isDirectory(), c.isDirectory);
    EXPECT_EQ(c.path.isFile(), c.isFile);
    EXPECT_EQ(c.path.getNumChildren(), c.children);
    EXPECT_EQ(c.path.getExtension(), c.extension);
    // No case has children, so index 0 is already out of range and has to give an empty path.
    EXPECT_EQ(c.path.getChild(0).path, L"");
  }
}

// The files are made in the order b, C, a, so neither creation order nor a case-blind sort passes:
// "C" is 0x43 and sorts before "a", 0x61.
TEST(FilePath, ListsChildrenInByteOrder) {
  TempDir dir;
  for (const char* name : {"b", "C", "a"}) ASSERT_TRUE(writeBytes(dir.sub(name), ""));
  FilePath folder(dir.wide());
  EXPECT_EQ(folder.getNumChildren(), 3);
  EXPECT_EQ(folder.getChild(0).path, dir.wsub("C"));
  EXPECT_EQ(folder.getChild(1).path, dir.wsub("a"));
  EXPECT_EQ(folder.getChild(2).path, dir.wsub("b"));
  // One past the end and a negative index both give an empty path, so a caller may probe without
  // checking the count.
  EXPECT_EQ(folder.getChild(3).path, L"");
  EXPECT_EQ(folder.getChild(-1).path, L"");
}

TEST(FilePath, ListingCountsHiddenEntriesAndSortsNonASCIIAfterASCII) {
  TempDir dir;
  for (const char* name : {"\xC3\xA9", ".hidden", "z", "B.png", "a.png", "ab"}) ASSERT_TRUE(writeBytes(dir.sub(name), ""));
  FilePath folder(dir.wide());
  ASSERT_EQ(folder.getNumChildren(), 6);
  // Byte values decide: "." (0x2E) comes before "B", and "a.png" before "ab" because "." is below
  // "b". The accented name starts with byte C3, which sorts last only if bytes compare as
  // unsigned. "." and ".." are not counted.
  const std::wstring expected[] = {L".hidden", L"B.png", L"a.png", L"ab", L"z", L"\u00E9"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(folder.getChild(i).path, dir.wide() + L"/" + expected[i]) << i;
}

TEST(FilePath, CreateAsDirectoryMakesOneLevel) {
  TempDir dir;
  FilePath made(dir.wsub("new"));
  EXPECT_TRUE(made.createAsDirectory());
  EXPECT_TRUE(made.isDirectory());
  struct stat info;
  ASSERT_EQ(stat(made.utf8Path.c_str(), &info), 0);
  // 0775 less whatever the process's umask removes.
  mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is put back at once. It belongs to the whole
  // process, and files made in between would get the wider rights. With a mask of 022 the expected
  // mode is 0755.
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0775u & ~mask);
  EXPECT_FALSE(made.createAsDirectory());  // exists already

  // Only the last level is ever made: with "missing" absent the call fails and must not leave
  // "missing" behind.
  FilePath deep(dir.wsub("missing/child"));
  EXPECT_FALSE(deep.createAsDirectory());
  EXPECT_FALSE(FilePath(dir.wsub("missing")).exists());
  EXPECT_FALSE(FilePath().createAsDirectory());
}

TEST(FilePath, AnUnconvertiblePathReachesNoFile) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir.sub("real.txt"), "x"));
  // The path starts out valid so that the failed conversion has something to clear. If the old
  // UTF-8 form survived setPath(), the queries below would still find real.txt.
  FilePath path(dir.wsub("real.txt"));
  ASSERT_TRUE(path.exists());
  LogCapture log;
  // A lone surrogate has no UTF-8 form, so the conversion fails and is logged.
  path.setPath(dir.wide() + L"/" + wchar_t(0xDC00));
  EXPECT_TRUE(log.anyStartingWith(L"UTF8File::wstringToChar() error"));
  EXPECT_EQ(path.utf8Path, "");
  EXPECT_FALSE(path.exists());
  EXPECT_FALSE(path.isFile());
}

TEST(FilePath, CopyToCopiesTheBytes) {
  TempDir dir;
  std::string content;
  // As 7 is odd, the low byte runs through all 256 values before repeating, so zero bytes and line
  // ends are included and a copy that treats the data as text would show.
  for (int i = 0; i < 200000; ++i) content += static_cast<char>(i * 7);
  ASSERT_TRUE(writeBytes(dir.sub("src.bin"), content));
  // The target starts 100000 bytes longer than the source, so a copy that overwrites without
  // truncating would leave a tail of "z".
  ASSERT_TRUE(writeBytes(dir.sub("dst.bin"), std::string(300000, 'z')));
  EXPECT_TRUE(FilePath(dir.wsub("src.bin")).copyTo(dir.wsub("dst.bin")));
  EXPECT_EQ(readBytes(dir.sub("dst.bin")), content);
  EXPECT_FALSE(FilePath().copyTo(dir.wsub("x")));
  EXPECT_FALSE(FilePath(dir.wsub("missing")).copyTo(dir.wsub("x")));
  EXPECT_FALSE(FilePath(dir.wsub("src.bin")).copyTo(dir.wsub("no/such/folder")));
  // This device opens normally but refuses data with a "no space" error, so the copy has to report
  // failed writes and not just failed opens.
  EXPECT_FALSE(FilePath(dir.wsub("src.bin")).copyTo(L"/dev/full"));
}

TEST(PlatformFolders, HomeAndAppDataFollowTheEnvironment) {
  TempDir dir;
  const std::string home = dir.sub("h\xC3\xB6me \xE2\x82\xAC");
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  const std::wstring wideHome = dir.wide() + L"/h\u00F6me \u20AC";
  ScopedEnv setHome("HOME", home);
  {
    ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(FilePath::getHomeDir().path, wideHome);
    EXPECT_EQ(FilePath::getHomeDir().utf8Path, home);
    // A fresh account has no ~/.config: it is created so the application's folder is one level deep.
    FilePath appData = FilePath::getAppDataPath();
    EXPECT_EQ(appData.path, wideHome + L"/.config");
    EXPECT_TRUE(appData.isDirectory());
    // The user's folders come before the system's. They are listed although this test never makes
    // them, so callers must expect missing ones.
    std::vector<FilePath> fonts = FilePath::getFontsDirs();
    ASSERT_EQ(fonts.size(), 4u);
    EXPECT_EQ(fonts[0].path, wideHome + L"/.local/share/fonts");
    EXPECT_EQ(fonts[1].path, wideHome + L"/.fonts");
    EXPECT_EQ(fonts[2].path, L"/usr/local/share/fonts");
    EXPECT_EQ(fonts[3].path, L"/usr/share/fonts");
  }
  struct XdgCase {
    const char* value;
    std::wstring appData;
  };
  const std::string xdg = dir.sub("x\xC3\xA9g");
  // An absolute value is taken as it is; an empty or relative one counts as unset and leads back
  // to ~/.config. The first row points into xdg, which must outlive the table.
  const XdgCase cases[] = {
      {xdg.c_str(), dir.wide() + L"/x\u00E9g"},
      {"", wideHome + L"/.config"},
      {"relative/config", wideHome + L"/.config"},
  };
  for (const XdgCase& c : cases) {
    SCOPED_TRACE(c.value);
    ScopedEnv setXdg("XDG_CONFIG_HOME", c.value);
    EXPECT_EQ(FilePath::getAppDataPath().path, c.appData);
  }
}

TEST(PlatformFolders, UnsetOrUndecodableHomeFallsBackToTilde) {
  ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
  {
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(FilePath::getHomeDir().path, L"~");
    EXPECT_EQ(FilePath::getAppDataPath().path, L"~/.config");
    EXPECT_FALSE(helpertest::pathExists("~"));  // nothing created in the current folder
  }
  LogCapture log;
  // Byte FF never occurs in UTF-8, so HOME is set but cannot be decoded, and the result is the
  // same as for an unset one.
  ScopedEnv badHome("HOME", "/tmp/\xFF");
  EXPECT_EQ(FilePath::getHomeDir().path, L"~");
  EXPECT_TRUE(log.anyStartingWith(L"UTF8File::charToWstring() error"));
}

// With no usable HOME nothing is created in the "~" that stands in for it: no folder, no file, and
// not even inside a "~" folder that happens to exist in the working folder.
TEST(PlatformFolders, NothingIsCreatedInTheMissingHome) {
  // The cast gives both list elements one type; a bare nullptr beside "" would not compile.
  for (const char* home : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(home ? "HOME empty" : "HOME unset");
    TempDir work;
    // "~" is a relative path here, so the case moves into an empty folder where anything created
    // by mistake can be counted.
    helpertest::ScopedCurrentDir cwd(work.path);
    ASSERT_TRUE(cwd.changed());
    ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv setHome("HOME", home);
    const FilePath missing = FilePath::getHomeDir();
    ASSERT_EQ(missing.path, L"~");
    const FilePath appFolder = FilePath::getAppDataPath().getChild(L"VortaneTest");
    EXPECT_FALSE(missing.createAsDirectory());
    EXPECT_FALSE(FilePath::getAppDataPath().createAsDirectory());
    {
      LogCapture log;
      UTF8File config(appFolder.getChild(L"config.txt"));
      config.writeText(L"-w 640\n", true);
      EXPECT_TRUE(config.hasFailed());
      EXPECT_TRUE(log.anyStartingWith(L"UTF8File: Could not open file: ~/.config/VortaneTest/config.txt"));
    }
    // Hidden entries are counted too, so a stray ".config" would show up as well as "~".
    EXPECT_EQ(FilePath(work.wide()).getNumChildren(), 0);

    // Now that "~" exists, creating something in it could succeed. The refusals below must
    // therefore come from the path itself and not from a missing parent.
    ASSERT_EQ(mkdir("~", 0700), 0);  // left by some other program
    UTF8File debugLog(missing.getChild(L"TovekDebugFile-1.txt"));
    debugLog.writeText(L"x", true);
    EXPECT_TRUE(debugLog.hasFailed());
    EXPECT_FALSE(missing.getChild(L".config").createAsDirectory());
    // The absolute path to the same folder does not count as the missing home, so its contents can
    // be queried normally.
    EXPECT_EQ(FilePath(work.wsub("~")).getNumChildren(), 0);
  }
  // Only "~" itself and the paths below it stand for the missing home.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"~", true}, {L"~/.config", true}, {L"~user", false}, {L"/tmp/~", false}, {L"a/~/b", false}, {L"", false}};
  for (const auto& c : cases) EXPECT_EQ(FilePath(c.first).isInMissingHome(), c.second) << c.first;
}

TEST(PlatformFolders, AppDataIsNotCreatedWhenItsParentIsMissing) {
  TempDir dir;
  ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
  // Creating ~/.config would need two levels here. The path is still returned, but nothing is made
  // on disk.
  ScopedEnv home("HOME", dir.sub("gone"));
  EXPECT_EQ(FilePath::getAppDataPath().path, dir.wsub("gone") + L"/.config");
  EXPECT_FALSE(helpertest::pathExists(dir.sub("gone")));
}

TEST(PlatformFolders, ExecutableAndDataFolders) {
  FilePath exeDir = FilePath::getCurrentExecutableDir();
  ASSERT_FALSE(exeDir.path.empty());
  EXPECT_TRUE(exeDir.isDirectory());
  // The test program must be built under exactly this name.
  EXPECT_TRUE(exeDir.getChild(L"HelperFilePathTest").isFile());
  // Without a "data" folder beside the executable the install tree's folder is named; with one, it.
  const std::string beside = exeDir.utf8Path + "/data";
  // Clears an empty folder left by an interrupted run. rmdir() refuses a folder with contents, and
  // the assertion below then stops the test before it can touch real data.
  rmdir(beside.c_str());
  ASSERT_FALSE(helpertest::pathExists(beside));
  EXPECT_EQ(FilePath::getDataFilesDir().path, exeDir.path + L"/../share/vortane/data");
  ASSERT_EQ(mkdir(beside.c_str(), 0755), 0);
  // The answer changes within one process, so the folder is looked up on every call. A failed
  // EXPECT goes on to the cleanup, where an ASSERT would leave the folder behind.
  EXPECT_EQ(FilePath::getDataFilesDir().path, exeDir.path + L"/data");
  rmdir(beside.c_str());
}

}  // namespace
