// Tests of the shader record: field order of the constructors and reading source files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "Orbwell/drawing/Shader.h"
#include "support/HelperTestSupport.h"

namespace {

TEST(ShaderRecordTest, ConstructorsTakeSourcesFirstAndNameLast) {
  // Three different letters make any mix-up of the arguments show up in one of the three fields.
  Shader full(L"A", L"B", L"C");
  EXPECT_EQ(L"C", full.name);
  EXPECT_EQ(L"A", full.vertexShader);
  EXPECT_EQ(L"B", full.fragmentShader);

  Shader named(L"Only");
  EXPECT_EQ(L"Only", named.name);
  EXPECT_TRUE(named.vertexShader.empty() && named.fragmentShader.empty());
  named.setVertexShader(L"v");
  named.setFragmentShader(L"f");
  EXPECT_EQ(L"v", named.vertexShader);
  EXPECT_EQ(L"f", named.fragmentShader);
}

TEST(ShaderRecordTest, LoadShaderFileEndsEveryLineWithALineFeed) {
  struct Case {
    const char* what;
    std::string bytes;
    std::wstring expected;
  };
  const Case cases[] = {
      {"two lines, no final line feed", "void main()\n{ gl_Position = ftransform(); }",
       L"void main()\n{ gl_Position = ftransform(); }\n"},
      {"byte-order mark and UTF-8", "\xEF\xBB\xBF// d\xC3\xA9j\xC3\xA0\nx", L"// d\u00e9j\u00e0\nx\n"},
  };
  helpertest::TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string file = dir.sub("s.vert");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below. Each case truncates what the last one wrote, and binary mode
    // keeps the byte-order mark and line feeds exactly as listed.
    std::ofstream(file, std::ios::binary) << c.bytes;
    // Starting from non-empty text shows that loading replaces the string: an append would leave
    // "old text" in front of the expected source.
    std::wstring source = L"old text";
    Shader::loadShaderFile(FilePath(std::wstring(file.begin(), file.end())), source);
    EXPECT_EQ(c.expected, source);
  }
}

}  // namespace
