// Tests of the debug log. Each case runs in a forked child, so that the log is first used there,
// with the HOME that the case chooses, as at the start of a real process.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <ctime>
#include <functional>

#include "Orbwell/helper/DebugLogFile.h"
#include "support/HelperTestSupport.h"

using helpertest::readBytes;
using helpertest::TempDir;

namespace {

const int WrongLog = 99;  // the child's log existed before the child chose its HOME

// Runs body in a child process whose HOME is `home`; returns the child's exit code.
int runInChild(const std::string& home, const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    const std::string expected = home + "/TovekDebugFile-";
    if (DebugLogFile::getInstance().file.getFilePath().utf8Path.compare(0, expected.size(), expected) != 0) {
      _exit(WrongLog);
    }
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The names in the folder that look like log files.
std::vector<std::string> logFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.compare(0, 15, "TovekDebugFile-") == 0) names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

std::string location(int line) {
  return std::string("\t\t\t\t\t\t\t\t\t\t(") + __FILE__ + "  line:" + std::to_string(line) + ")\n\n";
}

// Each logs one message (unless asked only for the line) and returns the line of its logging
// statement. The parent asks only for lines: it must never use the log itself.
int logFirst(bool write = true) { if (write) OBW_LOG(L"DebugLogFileTest: first " << 42 << " " << std::string("narrow").c_str() << " " << 2.5); return __LINE__; }
int logSecond(bool write = true) { if (write) OBW_LOG(L"DebugLogFileTest: second \u00E9\u20AC"); return __LINE__; }
int logEarly(bool write = true) { if (write) OBW_LOG(L"DebugLogFileTest: early"); return __LINE__; }

TEST(DebugLogFile, WritesThreeLinesPerMessageAfterAByteOrderMark) {
  TempDir home;
  const long long before = static_cast<long long>(std::time(nullptr));
  ASSERT_EQ(runInChild(home.path, [] {
              DebugLogFile::getInstance().setLogging(true);
              int first = logFirst();
              int second = logSecond();
              return first == 0 || second == 0 ? 1 : 0;
            }),
            0);
  const long long after = static_cast<long long>(std::time(nullptr));
  std::vector<std::string> files = logFiles(home.path);
  ASSERT_EQ(files.size(), 1u);
  // The name holds the seconds since 1970 taken when the log was first used.
  const std::string digits = files[0].substr(15, files[0].size() - 15 - 4);
  EXPECT_EQ(files[0].substr(files[0].size() - 4), ".txt");
  ASSERT_FALSE(digits.empty());
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_GE(std::stoll(digits), before);
  EXPECT_LE(std::stoll(digits), after);
  EXPECT_EQ(readBytes(home.sub(files[0])),
            "\xEF\xBB\xBF"
            "DebugLogFileTest: first 42 narrow 2.5\n" + location(logFirst(false)) +
            "DebugLogFileTest: second \xC3\xA9\xE2\x82\xAC\n" + location(logSecond(false)));
}

TEST(DebugLogFile, WritesNoFileWithoutLogging) {
  TempDir home;
  ASSERT_EQ(runInChild(home.path, [] {
              logFirst();
              DebugLogFile& log = DebugLogFile::getInstance();
              // The buffer is emptied by every message, written or not.
              return log.stream.str().empty() && !log.file.isOpen() ? 0 : 1;
            }),
            0);
  EXPECT_TRUE(logFiles(home.path).empty());
}

TEST(DebugLogFile, DropsMessagesLoggedWhileOff) {
  TempDir home;
  ASSERT_EQ(runInChild(home.path, [] {
              logEarly();
              DebugLogFile::getInstance().setLogging(true);
              logFirst();
              DebugLogFile::getInstance().setLogging(false);
              logEarly();
              DebugLogFile::getInstance().setLogging(true);  // the file stays open: appended
              logSecond();
              return 0;
            }),
            0);
  std::vector<std::string> files = logFiles(home.path);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(readBytes(home.sub(files[0])), "\xEF\xBB\xBF" "DebugLogFileTest: first 42 narrow 2.5\n" +
                                               location(logFirst(false)) + "DebugLogFileTest: second \xC3\xA9\xE2\x82\xAC\n" +
                                               location(logSecond(false)));
}

TEST(DebugLogFile, MessagesLoggedWhileWritingDoNotRecurse) {
  TempDir dir;
  // HOME is missing (its parent exists): opening the log logs from inside the log's own write.
  const std::string home = dir.sub("home");
  ASSERT_EQ(runInChild(home, [] {
              DebugLogFile& log = DebugLogFile::getInstance();
              log.setLogging(true);
              logEarly();
              // Code points without a UTF-8 form: their conversion error would repeat the text.
              OBW_LOG(L"DebugLogFileTest: bad " << wchar_t(0xD800) << wchar_t(0x110000) << L" end");
              // A listener that logs from inside the log.
              log.setListener([](const std::wstring&) { OBW_LOG(L"DebugLogFileTest: from the listener"); });
              logFirst();
              log.setListener(nullptr);
              return log.stream.str().empty() ? 0 : 1;
            }),
            0);
  std::vector<std::string> files = logFiles(home);
  ASSERT_EQ(files.size(), 1u);
  const std::string text = readBytes(home + "/" + files[0]);
  const std::string expectedStart = "\xEF\xBB\xBF" "DebugLogFileTest: early\n" + location(logEarly(false)) +
                                    "UTF8File: !filePath.getParent().exists()\n";
  EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(text.find("UTF8File: Created parent dir: " + home + "/TovekDebugFile-"), std::string::npos);
  EXPECT_NE(text.find("DebugLogFileTest: bad \xEF\xBF\xBD\xEF\xBF\xBD end\n"), std::string::npos);
  EXPECT_NE(text.find("DebugLogFileTest: first 42"), std::string::npos);
  EXPECT_EQ(text.find("wstringToChar() error"), std::string::npos);
  // The listener's messages are written once per message it heard, never in a loop.
  size_t count = 0;
  for (size_t at = text.find("from the listener"); at != std::string::npos; at = text.find("from the listener", at + 1)) ++count;
  EXPECT_EQ(count, 1u);
}

TEST(DebugLogFile, AHomeThatIsNotUTF8StillGetsItsLog) {
  TempDir dir;
  const std::string home = dir.sub("h\xFFme");
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(runInChild(home, [] {
              DebugLogFile::getInstance().setLogging(true);
              logEarly();
              return 0;
            }),
            0);
  std::vector<std::string> files = logFiles(home);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(readBytes(home + "/" + files[0]), "\xEF\xBB\xBF" "DebugLogFileTest: early\n" + location(logEarly(false)));
}

TEST(DebugLogFile, AnUncreatableLogIsDroppedQuietly) {
  TempDir dir;
  const std::string home = dir.sub("missing/home");
  ASSERT_EQ(runInChild(home, [] {
              DebugLogFile& log = DebugLogFile::getInstance();
              log.setLogging(true);
              logEarly();
              logFirst();
              return log.file.hasFailed() && log.stream.str().empty() ? 0 : 1;
            }),
            0);
  EXPECT_FALSE(helpertest::pathExists(dir.sub("missing")));
}

}  // namespace
