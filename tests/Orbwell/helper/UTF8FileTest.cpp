// Tests of the UTF-8 codec and of UTF8File reading and writing.
#include <gtest/gtest.h>

#include "Orbwell/helper/UTF8File.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

using helpertest::readBytes;
using helpertest::TempDir;
using helpertest::writeBytes;

namespace {

// The codec tests convert strings in memory and check both the output and the captured log. The
// file tests put raw bytes on disk and read them through UTF8File, or write through UTF8File and
// compare the raw bytes, so a fault in one direction can't hide behind the other. Output strings
// start as "old", "kept" or "previous", which shows whether a call replaced, cleared or left them.
// Each file test works in a TempDir, apart from the device and path checks that create nothing.
struct ValidCase {
  const char* label;
  std::string bytes;
  std::wstring text;
};

// The cases sit on the first and last code point of each encoded length and on both sides of the
// surrogate gap. For example DF BF carries 1F and 3F, so 0x1F << 6 | 0x3F gives 0x7FF, the last
// two-byte value. The table needs a wchar_t wide enough for 0x10FFFF.
TEST(UTF8Codec, ValidTextConvertsExactlyBothWays) {
  const ValidCase cases[] = {
      {"empty", "", L""},
      {"ascii", "Vortane -w 1024", L"Vortane -w 1024"},
      {"two-byte bounds", "\xC2\x80\xDF\xBF", std::wstring{wchar_t(0x80), wchar_t(0x7FF)}},
      {"three-byte bounds", "\xE0\xA0\x80\xEF\xBF\xBF", std::wstring{wchar_t(0x800), wchar_t(0xFFFF)}},
      {"around surrogates", "\xED\x9F\xBF\xEE\x80\x80", std::wstring{wchar_t(0xD7FF), wchar_t(0xE000)}},
      {"four-byte bounds", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       std::wstring{wchar_t(0x10000), wchar_t(0x10FFFF)}},
      {"mixed", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xAE", L"Gr\u00FC\u00DF \u20AC \U0001F3AE"},
      {"embedded zero", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  // One capture spans every case and is checked after the loop, so a message from any valid
  // conversion fails the test.
  LogCapture log;
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The old content matters most for the empty case, where a conversion that returned early
    // would otherwise look right.
    std::wstring decoded = L"old";
    UTF8File::charToWstring(c.bytes, decoded);
    EXPECT_EQ(decoded, c.text);
    std::string encoded = "old";
    UTF8File::wstringToChar(c.text, encoded, false);
    EXPECT_EQ(encoded, c.bytes);
  }
  EXPECT_TRUE(log.messages.empty());
}

struct InvalidBytes {
  const char* label;
  std::string bytes;
};

// Conversion is all or nothing: "a\x80z" starts with a good character, yet none of it reaches the
// output. The overlong forms would decode to real characters if only the bits were used (C0 AF and
// E0 80 AF both give 0x2F), and F4 90 80 80 gives 0x110000, one past the last code point.
TEST(UTF8Codec, InvalidBytesLeaveTheOutputAndLog) {
  const InvalidBytes cases[] = {
      {"stray continuation", "a\x80z"},
      {"overlong two-byte lead C0", "\xC0\xAF"},
      {"overlong two-byte lead C1", "\xC1\xBF"},
      {"overlong three-byte", "\xE0\x80\xAF"},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF"},
      {"surrogate high", "\xED\xA0\x80"},
      {"surrogate low", "\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"lead F5", "\xF5\x80\x80\x80"},
      {"lead FF", "\xFF"},
      {"truncated two-byte at end", "ab\xC3"},
      {"truncated four-byte at end", "\xF0\x9F\x8E"},
      {"truncated sequence before ascii", "\xE2\x82z"},
  };
  for (const InvalidBytes& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh capture per case makes the count of one apply to this case alone.
    LogCapture log;
    std::wstring out = L"kept";
    UTF8File::charToWstring(c.bytes, out);
    EXPECT_EQ(out, L"kept");
    ASSERT_EQ(log.messages.size(), 1u);
    // The message quotes the output string, not the bad input, so it also shows that "kept" was
    // still there when it was logged.
    EXPECT_EQ(log.messages[0], L"UTF8File::charToWstring() error: could not convert string; output string = kept");
  }
}

// Surrogates, the value after 0x10FFFF and -1 have no encoding. The leading x in the third case
// shows that a good prefix isn't written out before the failure.
TEST(UTF8Codec, CodePointsWithoutUTF8FormLeaveTheOutput) {
  const std::wstring cases[] = {
      std::wstring(1, wchar_t(0xD800)), std::wstring(1, wchar_t(0xDFFF)), std::wstring(L"x") + wchar_t(0x110000),
      std::wstring(1, static_cast<wchar_t>(-1)),
  };
  for (const std::wstring& in : cases) {
    // The unit that can't be encoded is the last one in every case, so it serves as the label.
    SCOPED_TRACE(static_cast<long>(in.back()));
    {
      LogCapture log;
      std::string out = "kept";
      UTF8File::wstringToChar(in, out, false);
      EXPECT_EQ(out, "kept");
      EXPECT_EQ(log.countStartingWith(L"UTF8File::wstringToChar() error: could not convert string; input string = "), 1);
    }
    {
      // With true as the third argument the same failure is silent; the output is left alone
      // either way.
      LogCapture log;
      std::string out = "kept";
      UTF8File::wstringToChar(in, out, true);
      EXPECT_EQ(out, "kept");
      EXPECT_TRUE(log.messages.empty());
    }
    std::string ignored;
    EXPECT_FALSE(UTF8File::encodeUTF8(in, ignored));
  }
}

// Writes through a UTF8File and returns the file's bytes.
std::string writeAndRead(const std::string& path, const std::vector<std::wstring>& chunks) {
  {
    // The inner block destroys the UTF8File before the bytes are read, so buffered text has to be
    // on disk without an explicit close. The path is widened one char at a time, which holds for
    // ASCII paths only.
    UTF8File file(FilePath(std::wstring(path.begin(), path.end())));
    for (const std::wstring& chunk : chunks) file.writeText(chunk, false);
  }
  return readBytes(path);
}

// Collects the line of every readLine call, including the one that reports the end, because an
// unterminated last line arrives together with true. "a\nlast" gives two entries, while "abc\n"
// gives "abc" and then an empty one.
std::vector<std::wstring> readAllLines(const std::string& path, std::vector<bool>* ends = nullptr) {
  UTF8File file(FilePath(std::wstring(path.begin(), path.end())));
  std::vector<std::wstring> lines;
  // The bound turns a reader that never reports the end into a failed comparison instead of a
  // hang.
  for (int guard = 0; guard < 100; ++guard) {
    std::wstring line = L"previous";
    bool end = file.readLine(line);
    lines.push_back(line);
    if (ends) ends->push_back(end);
    if (end) break;
  }
  return lines;
}

TEST(UTF8File, WritesAByteOrderMarkThenTheTextAndReadsItBack) {
  TempDir dir;
  std::string path = dir.sub("out.txt");
  // The mark appears once, ahead of the first chunk, and chunks are joined with nothing between
  // them: the second and third together form one line.
  EXPECT_EQ(writeAndRead(path, {L"-a SDL\n", L"caf\u00E9 ", L"\u20AC\n"}),
            "\xEF\xBB\xBF-a SDL\ncaf\xC3\xA9 \xE2\x82\xAC\n");
  std::vector<bool> ends;
  std::vector<std::wstring> lines = readAllLines(path, &ends);
  // The text ends with a line end, so a third, empty read is needed to find the end of the file.
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"-a SDL", L"caf\u00E9 \u20AC", L""}));
  EXPECT_EQ(ends, (std::vector<bool>{false, false, true}));
}

struct ReadCase {
  const char* label;
  std::string bytes;
  std::vector<std::wstring> lines;  // each readLine result; the last came with true
};

// A zero byte cuts the text but not the line: from "ab\0cd\nef" the "cd" is dropped and the next
// read starts at "ef". The mark is a separate literal before "abc" because a hex escape would
// otherwise swallow the letters a, b and c as digits.
TEST(UTF8File, ReadsLinesByTheirLineEnds) {
  const ReadCase cases[] = {
      {"no byte-order mark", "abc\nd", {L"abc", L"d"}},
      {"byte-order mark skipped", "\xEF\xBB\xBF" "abc\n", {L"abc", L""}},
      {"last line without line end", "a\nlast", {L"a", L"last"}},
      {"CR LF keeps the CR", "one\r\ntwo\r\n", {L"one\r", L"two\r", L""}},
      {"empty lines", "a\n\n\nb", {L"a", L"", L"", L"b"}},
      {"zero byte ends the line's text", std::string("ab\0cd\nef", 8), {L"ab", L"ef"}},
      {"only a byte-order mark", "\xEF\xBB\xBF", {L""}},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = dir.sub("in.txt");
    ASSERT_TRUE(writeBytes(path, c.bytes));
    EXPECT_EQ(readAllLines(path), c.lines);
  }
}

// Opening for reading fails when the file can't supply the three bytes that a byte-order mark
// takes, even if it holds a complete line such as "a\n".
TEST(UTF8File, FilesShorterThanThreeBytesAndMissingFilesFail) {
  TempDir dir;
  const std::string cases[] = {"", "a", "a\n"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    std::string path = dir.sub("short.txt");
    ASSERT_TRUE(writeBytes(path, bytes));
    LogCapture log;
    UTF8File file(FilePath(dir.wsub("short.txt")));
    std::wstring line = L"previous";
    // Failure is reported as the end, with the line cleared, so a loop over readLine stops and
    // doesn't reuse old text.
    EXPECT_TRUE(file.readLine(line));
    EXPECT_EQ(line, L"");
    EXPECT_TRUE(file.hasFailed());
    EXPECT_EQ(log.messages, std::vector<std::wstring>{L"UTF8File: Could not open file: " + dir.wsub("short.txt")});
    // The failed state is final: no second attempt, no second message.
    EXPECT_TRUE(file.readLine(line));
    EXPECT_EQ(log.messages.size(), 1u);
  }
  LogCapture log;
  UTF8File missing(FilePath(dir.wsub("missing.txt")));
  std::wstring text = L"previous";
  missing.readFile(text, false);
  EXPECT_EQ(text, L"");
  EXPECT_TRUE(missing.hasFailed());
  EXPECT_TRUE(log.anyStartingWith(L"UTF8File: Could not open file: "));
}

TEST(UTF8File, ReadFileJoinsLinesWithOrWithoutLineEnds) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir.sub("ab.txt"), "a\nb\n"));
  for (bool addNewlines : {true, false}) {
    // A new UTF8File per mode starts again at the top, since the first pass leaves its reader at
    // the end.
    UTF8File file(FilePath(dir.wsub("ab.txt")));
    std::wstring text = L"previous";
    file.readFile(text, addNewlines);
    // readFile adds a line end after every readLine result, including the empty last one: "a", "b"
    // and "" become "a\nb\n\n", one more than the file holds.
    EXPECT_EQ(text, addNewlines ? L"a\nb\n\n" : L"ab");
    // At the end already: a second readFile yields nothing.
    file.readFile(text, addNewlines);
    EXPECT_EQ(text, L"");
  }
}

// charToWstring leaves its output alone on failure, so readLine must not let the earlier "good"
// show through. A bad line costs only itself: reading goes on with "after".
TEST(UTF8File, AnInvalidLineComesBackEmptyNotAsThePreviousLine) {
  TempDir dir;
  // The literal is split after FF so that the d isn't read as a further hex digit.
  ASSERT_TRUE(writeBytes(dir.sub("bad.txt"), "good\nba\xFF" "d\nafter\n"));
  UTF8File file(FilePath(dir.wsub("bad.txt")));
  std::wstring line;
  EXPECT_FALSE(file.readLine(line));
  EXPECT_EQ(line, L"good");
  LogCapture log;
  EXPECT_FALSE(file.readLine(line));
  EXPECT_EQ(line, L"");
  EXPECT_TRUE(log.anyStartingWith(L"UTF8File::charToWstring() error"));
  EXPECT_FALSE(file.readLine(line));
  EXPECT_EQ(line, L"after");
}

// The limit counts the bytes before the line end: 16383 pass and 16384 fail.
TEST(UTF8File, LineLimitIs16383Bytes) {
  TempDir dir;
  const std::string longest(16383, 'x');
  ASSERT_TRUE(writeBytes(dir.sub("long.txt"), longest + "\n" + longest + "y\nnext\n"));
  UTF8File file(FilePath(dir.wsub("long.txt")));
  std::wstring line;
  EXPECT_FALSE(file.readLine(line));
  EXPECT_EQ(line, std::wstring(16383, L'x'));
  // One byte more puts the stream in the failed state: its first 16383 bytes and the end report.
  EXPECT_TRUE(file.readLine(line));
  EXPECT_EQ(line, std::wstring(16383, L'x'));
  // The leftover "y" and the line "next" are never delivered after the overlong line.
  EXPECT_TRUE(file.readLine(line));
  EXPECT_EQ(line, L"");
}

// The first use fixes the direction. A write after a read changes nothing on disk, and a read
// after a write reports the end at once with empty text.
TEST(UTF8File, ADirectionOnceOpenedDoesNotServeTheOther) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir.sub("r.txt"), "abc\n"));
  {
    UTF8File file(FilePath(dir.wsub("r.txt")));
    std::wstring line;
    file.readLine(line);
    file.writeText(L"ignored", true);
  }
  EXPECT_EQ(readBytes(dir.sub("r.txt")), "abc\n");
  UTF8File file(FilePath(dir.wsub("w.txt")));
  file.writeText(L"text", true);
  std::wstring line = L"previous";
  EXPECT_TRUE(file.readLine(line));
  EXPECT_EQ(line, L"");
  std::wstring text = L"previous";
  file.readFile(text, true);
  EXPECT_EQ(text, L"");
}

// The lone surrogate drops its own chunk with one message, and the chunks before and after it
// still arrive.
TEST(UTF8File, UnconvertibleTextWritesNothing) {
  TempDir dir;
  LogCapture log;
  EXPECT_EQ(writeAndRead(dir.sub("u.txt"), {L"ok ", std::wstring(1, wchar_t(0xD800)), L"end"}),
            "\xEF\xBB\xBFok end");
  EXPECT_EQ(log.countStartingWith(L"UTF8File::wstringToChar() error"), 1);
}

TEST(UTF8File, CreatesAMissingParentOneLevelDeep) {
  TempDir dir;
  {
    LogCapture log;
    UTF8File file(FilePath(dir.wsub("Vortane/config.txt")));
    // The second argument of writeText adds no line end: with true here the file holds just the
    // mark and the x.
    file.writeText(L"x", true);
    EXPECT_FALSE(file.hasFailed());
    EXPECT_EQ(log.messages, (std::vector<std::wstring>{
                                L"UTF8File: !filePath.getParent().exists()",
                                L"UTF8File: Created parent dir: " + dir.wsub("Vortane/config.txt")}));
  }
  EXPECT_EQ(readBytes(dir.sub("Vortane/config.txt")), "\xEF\xBB\xBFx");
  // The struct keyword is needed because stat is also the name of the function called next.
  struct stat info;
  ASSERT_EQ(stat(dir.sub("Vortane").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));

  LogCapture log;
  UTF8File deep(FilePath(dir.wsub("a/b/config.txt")));
  deep.writeText(L"x", true);
  EXPECT_TRUE(deep.hasFailed());
  // The failed attempt must not leave the upper folder behind.
  EXPECT_FALSE(helpertest::pathExists(dir.sub("a")));
  // The open is still tried after the folder could not be made, which gives the third message.
  EXPECT_EQ(log.messages, (std::vector<std::wstring>{
                              L"UTF8File: !filePath.getParent().exists()",
                              L"UTF8File: checkParentDir() could not create parent dir: " + dir.wsub("a/b"),
                              L"UTF8File: Could not open file: " + dir.wsub("a/b/config.txt")}));
}

// A name without a folder part must not lead to a parent being looked for or created, hence the
// empty log and the check for a regular file.
TEST(UTF8File, ABareFileNameIsInTheCurrentFolder) {
  TempDir dir;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  {
    LogCapture log;
    UTF8File file(FilePath(L"plain.txt"));
    file.writeText(L"bare", true);
    // These checks are EXPECT, not ASSERT: returning here would skip the chdir back and leave
    // later tests in this folder.
    EXPECT_FALSE(file.hasFailed());
    EXPECT_TRUE(log.messages.empty());
  }
  ASSERT_EQ(chdir(old), 0);
  struct stat info;
  ASSERT_EQ(stat(dir.sub("plain.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));  // a file, not a folder named like it
  EXPECT_EQ(readBytes(dir.sub("plain.txt")), "\xEF\xBB\xBF" "bare");
}

TEST(UTF8File, SetFilePathWarnsWhenAPathIsSetAlready) {
  LogCapture log;
  UTF8File file;
  file.setFilePath(FilePath(L"/tmp/first"));
  EXPECT_TRUE(log.messages.empty());
  // The warning doesn't block the change; the second path takes effect.
  file.setFilePath(FilePath(L"/tmp/second"));
  EXPECT_EQ(log.messages, std::vector<std::wstring>{L"UTF8File::setFilePath(): filePath is not empty. Are you "
                                                    L"sure you haven't already started writing to a file?"});
  EXPECT_EQ(file.getFilePath().path, L"/tmp/second");
}

TEST(UTF8File, WriteWholeFileReplacesTheFileOrLeavesItAsItWas) {
  TempDir dir;
  const FilePath path(dir.wsub("keys.txt"));
  ASSERT_TRUE(writeBytes(dir.sub("keys.txt"), "old"));
  {
    helpertest::ScopedFileSizeLimit limit(8);  // the new file needs 3 + 9 bytes
    // Without an active limit the write would succeed and the case would prove nothing.
    ASSERT_TRUE(limit.active());
    // Eight bytes admit the mark and part of the text, so the failure comes in the middle of
    // writing, after a direct overwrite would already have destroyed "old".
    EXPECT_FALSE(UTF8File::writeWholeFile(path, L"new text\n"));
  }
  EXPECT_EQ(readBytes(dir.sub("keys.txt")), "old");
  EXPECT_EQ(FilePath(dir.wide()).getNumChildren(), 1);  // the temporary file is gone
  EXPECT_TRUE(UTF8File::writeWholeFile(path, L"new text\n"));
  EXPECT_EQ(readBytes(dir.sub("keys.txt")), "\xEF\xBB\xBFnew text\n");
  EXPECT_EQ(FilePath(dir.wide()).getNumChildren(), 1);
  // A folder that cannot be made: nothing written anywhere.
  EXPECT_FALSE(UTF8File::writeWholeFile(FilePath(dir.wsub("a/b/keys.txt")), L"x"));
  EXPECT_FALSE(helpertest::pathExists(dir.sub("a")));
}

TEST(UTF8File, CloseReportsWhetherTheWritesReachedTheFile) {
  TempDir dir;
  UTF8File good(FilePath(dir.wsub("good.txt")));
  good.writeText(L"x", false);
  EXPECT_TRUE(good.close());
  UTF8File unopened(FilePath(dir.wsub("never.txt")));
  // A file that was never opened counts as not written.
  EXPECT_FALSE(unopened.close());
  // /dev/full accepts the open and fails every write.
  UTF8File full(FilePath(L"/dev/full"));
  // Whether the error shows up during this call or only when buffered data is flushed, close has
  // to report it.
  full.writeText(std::wstring(100000, L'x'), false);
  EXPECT_FALSE(full.close());
}

}  // namespace
