// Tests of the version and extension-string parsing behind the GL entry-point table.
#include <gtest/gtest.h>

#include <clocale>

#include "Orbwell/drawing/GLESDrawer.h"
#include "Orbwell/drawing/GLExtensions.h"

namespace {

// Each row goes through parseVersion while the decimal comma is in force. setlocale leaves the
// locale as it was if the system lacks de_DE.UTF-8.
TEST(GLExtensionsTest, VersionIsReadWithoutTheLocale) {
  // A locale with a decimal comma must not change how "4.5" reads.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    const char* text;
    bool ok;
    // Compared only in rows where ok is true, so the 3 in the row for "3" is not checked.
    int major, minor;
  } cases[] = {{"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
               {"2.1 Mesa 22.3.6", true, 2, 1},
               {"1.10.2", true, 1, 10},
               {"OpenGL ES 3.2 Mesa", true, 3, 2},
               {"", false, 0, 0},
               {"four", false, 0, 0},
               {"3", false, 3, 0},
               {nullptr, false, 0, 0}};
  for (const Case& c : cases) {
    // No row expects -1, so a successful parse that leaves either output unwritten fails the
    // comparisons below.
    int major = -1, minor = -1;
    EXPECT_EQ(GLExtensions::parseVersion(c.text, major, minor), c.ok) << (c.text ? c.text : "null");
    if (c.ok) {
      EXPECT_EQ(major, c.major);
      EXPECT_EQ(minor, c.minor);
    }
  }
  // The locale belongs to the whole process, so later tests would inherit the comma. EXPECT
  // failures do not leave the function, so this line still runs after one.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(GLExtensionsTest, ExtensionsMatchWholeNamesOnly) {
  // The wanted names stand first and last, so a match must accept the ends of the string as well
  // as spaces. The middle name holds a shorter real name as its prefix.
  const char* list = "GL_ARB_multitexture GL_EXT_framebuffer_object_extra GL_EXT_framebuffer_blit";
  EXPECT_TRUE(GLExtensions::hasExtension(list, "GL_ARB_multitexture"));
  EXPECT_TRUE(GLExtensions::hasExtension(list, "GL_EXT_framebuffer_blit"));
  EXPECT_FALSE(GLExtensions::hasExtension(list, "GL_EXT_framebuffer_object"));  // only a prefix is there
  EXPECT_FALSE(GLExtensions::hasExtension(list, "multitexture"));
  EXPECT_FALSE(GLExtensions::hasExtension(nullptr, "GL_ARB_multitexture"));
  // A plain substring search would find the empty name at offset 0.
  EXPECT_FALSE(GLExtensions::hasExtension(list, ""));
}

// Decided from the strings alone: Mesa hands out a function pointer for any name, so a pointer
// proves nothing.
TEST(GLExtensionsTest, VertexArrayObjectsComeFromTheVersionOrTheExtension) {
  const char* mesa21 = "GL_ARB_multitexture GL_ARB_vertex_array_object GL_EXT_framebuffer_object";
  const char* appleOnly = "GL_ARB_multitexture GL_APPLE_vertex_array_object";
  const char* prefixOnly = "GL_ARB_vertex_array_object_es GL_ARB_vertex_buffer_object";
  // From major 3 the version is enough, even with a null list. Below that the ARB name must be
  // present as a whole word: {1, mesa21} passes, while the APPLE name and the longer "_es" name do
  // not.
  struct Case {
    int major;
    const char* extensions;
    bool offered;
  } cases[] = {{3, "", true},           {4, nullptr, true},      {2, mesa21, true},
               {1, mesa21, true},        {2, appleOnly, false},   {2, prefixOnly, false},
               {2, "", false},           {2, nullptr, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(GLExtensions::offersVertexArrayObjects(c.major, c.extensions), c.offered)
        << c.major << " / " << (c.extensions ? c.extensions : "null");
  }
}

TEST(GLExtensionsTest, ShaderDrawerNeedsVersionTwoAndVertexArrayObjects) {
  const char* withVao = "GL_ARB_shader_objects GL_ARB_vertex_array_object";
  const char* withoutVao = "GL_ARB_shader_objects GL_APPLE_vertex_array_object";
  // Both conditions must hold. "1.5" with the extension offers vertex array objects yet fails on
  // the version, and "1.10.2" fails too because its major is 1, however large the minor. An empty
  // or null version is refused whatever the extensions say.
  struct Case {
    const char* version;
    const char* extensions;
    bool supported;
  } cases[] = {{"4.5 (Compatibility Profile) Mesa 22.3.6", nullptr, true},
               {"3.0 Mesa 22.3.6", "", true},
               {"2.1 Mesa 22.3.6", withVao, true},
               {"2.0", withVao, true},
               {"2.1 Mesa 22.3.6", withoutVao, false},
               {"1.5 Mesa 22.3.6", withVao, false},
               {"1.10.2", withVao, false},
               {"", withVao, false},
               {nullptr, withVao, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(GLESDrawer::isSupportedBy(c.version, c.extensions), c.supported)
        << (c.version ? c.version : "null") << " / " << (c.extensions ? c.extensions : "null");
  }
}

}  // namespace
