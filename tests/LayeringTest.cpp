// LayeringTest: what each folder of the product code (Orbwell/ and src/, not the tests) may include.
// Reads every include of the tree and reports each edge that breaks a rule as file:line with the rule;
// the few edges that the design fixes are listed, with their reasons, in AllowedEdges.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Edges between folders that the design fixes; every other edge is held to the rules.
struct AllowedEdge {
  const char* fromPrefix;  // the including files: a folder, or a file up to its extension
  const char* target;
};
const AllowedEdge AllowedEdges[] = {
    // The configuration code names its folder and the usage text after the program's title.
    {"Orbwell/helper/CmdLineParams.", "Orbwell/AppSettings.h"},
    {"Orbwell/helper/ConfigFile.", "Orbwell/AppSettings.h"},
    // The drawers and the loading screen decode images with the backend's image loader, whose
    // header shows no SDL.
    {"Orbwell/drawing/", "Orbwell/SDL1.2Backend/ImageLoader.h"},
    {"Orbwell/LoadingScreen.", "Orbwell/SDL1.2Backend/ImageLoader.h"},
};

// A third-party library, known by the beginnings of its include names, and the one folder that uses it.
struct Library {
  const char* name;
  std::vector<std::string> prefixes;
  const char* folder;
};
const Library Libraries[] = {
    {"SDL", {"SDL.h", "SDL_", "SDL/"}, "Orbwell/SDL1.2Backend/"},
    {"OpenGL", {"GL/", "GLES", "OpenGL/", "EGL/"}, "Orbwell/drawing/"},
    {"Xlib", {"X11/"}, "Orbwell/drawing/"},  // the display size and the GL entry points
    {"FreeType", {"ft2build.h", "freetype/"}, "Orbwell/drawing/"},
    {"Ogg Vorbis", {"vorbis/", "ogg/"}, "Orbwell/sound/"},
    {"PortAudio", {"portaudio.h"}, "Orbwell/sound/"},
};

// The rule that `from` (a path from the source folder) breaks by including `target`; empty for none.
std::string ruleBroken(const std::string& from, const std::string& target) {
  for (const AllowedEdge& edge : AllowedEdges) {
    if (startsWith(from, edge.fromPrefix) && target == edge.target) return "";
  }
  for (const Library& library : Libraries) {
    for (const std::string& prefix : library.prefixes) {
      if (startsWith(target, prefix) && !startsWith(from, library.folder))
        return std::string("only ") + library.folder + " includes " + library.name;
    }
  }
  const bool engine = startsWith(from, "Orbwell/");
  if (startsWith(target, "tests/") || startsWith(target, "support/")) return "product code includes no test code";
  if (engine && startsWith(target, "src/"))
    return "the engine includes nothing of the game (src/): it reaches the game through its hooks";
  const bool helper = startsWith(from, "Orbwell/helper/");
  if (helper && startsWith(target, "Orbwell/") && !startsWith(target, "Orbwell/helper/"))
    return "Orbwell/helper/ includes nothing else of the engine";
  if (startsWith(from, "src/") && startsWith(target, "Orbwell/SDL1.2Backend/"))
    return "the game (src/) includes nothing of the SDL backend: it reaches the application through "
           "Orbwell/Application.h";
  if (engine && !startsWith(from, "Orbwell/SDL1.2Backend/") && startsWith(target, "Orbwell/SDL1.2Backend/"))
    return "only Orbwell/SDL1.2Backend/ includes the SDL backend, which sits on top of the engine";
  return "";
}

// The name an include line names between its brackets or quotes, and the opening one; false for any
// other line (and for an include of a macro).
bool parseInclude(const std::string& text, std::string& name, char& open) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos || text[at] != '#') return false;
  at = text.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || text.compare(at, 7, "include") != 0) return false;
  at = text.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (text[at] != '<' && text[at] != '"')) return false;
  open = text[at];
  const size_t end = text.find(open == '<' ? '>' : '"', at + 1);
  if (end == std::string::npos) return false;
  name = text.substr(at + 1, end - at - 1);
  return true;
}

struct Include {
  std::string file;  // from the source folder
  int line;
  std::string spelled;  // as written: <SDL.h> or "Orbwell/GameState.h"
  std::string target;   // the name between the brackets or quotes
};

// Every include of the product code's sources and headers, in file and line order.
std::vector<Include> productIncludes(const std::filesystem::path& root) {
  std::vector<std::string> files;
  for (const char* folder : {"Orbwell", "src"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp" || extension == ".c"))
        files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<Include> includes;
  for (const std::string& file : files) {
    std::ifstream in(root / file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::string name;
      char open = 0;
      if (!parseInclude(text, name, open)) continue;
      includes.push_back({file, line, open + name + (open == '<' ? '>' : '"'), name});
    }
  }
  return includes;
}

TEST(Layering, EachRuleAndEachAllowedEdge) {
  struct Case {
    const char* from;
    const char* target;
    const char* broken;  // a part of the rule's text, or nullptr when the edge is fine
  };
  const Case cases[] = {
      {"src/Square.cpp", "SDL.h", "only Orbwell/SDL1.2Backend/ includes SDL"},
      {"Orbwell/drawing/GLImmediateDrawer.cpp", "SDL_image.h", "includes SDL"},
      {"Orbwell/SDL1.2Backend/ImageLoader.cpp", "SDL_image.h", nullptr},
      {"Orbwell/drawing/GLESDrawer.cpp", "GL/gl.h", nullptr},
      {"Orbwell/SDL1.2Backend/SDL1_2Application.cpp", "GL/gl.h", "only Orbwell/drawing/ includes OpenGL"},
      {"src/GamePlayState.cpp", "OpenGL/gl.h", "includes OpenGL"},
      {"Orbwell/sound/PortAudioDevice.cpp", "portaudio.h", nullptr},
      {"Orbwell/SDL1.2Backend/SDL1_2AudioDevice.cpp", "portaudio.h", "only Orbwell/sound/ includes PortAudio"},
      {"Orbwell/drawing/FreetypeFontAtlas.h", "ft2build.h", nullptr},
      {"Orbwell/helper/ConfigFile.cpp", "Orbwell/AppSettings.h", nullptr},
      {"Orbwell/helper/CmdLineParams.cpp", "Orbwell/AppSettings.h", nullptr},
      {"Orbwell/helper/Random.cpp", "Orbwell/AppSettings.h", "Orbwell/helper/ includes nothing else"},
      {"Orbwell/helper/ConfigFile.cpp", "Orbwell/drawing/Drawer.h", "Orbwell/helper/ includes nothing else"},
      {"Orbwell/helper/FilePath.cpp", "Orbwell/helper/UTF8File.h", nullptr},
      {"Orbwell/drawing/GLESDrawer.cpp", "Orbwell/SDL1.2Backend/ImageLoader.h", nullptr},
      {"Orbwell/LoadingScreen.cpp", "Orbwell/SDL1.2Backend/ImageLoader.h", nullptr},
      {"Orbwell/drawing/GLDrawerCommon.cpp", "Orbwell/SDL1.2Backend/ImageLoader.h", nullptr},
      {"Orbwell/sound/VorbisfileLoader.cpp", "Orbwell/SDL1.2Backend/ImageLoader.h", "only Orbwell/SDL1.2Backend/"},
      {"Orbwell/ResourceManager.cpp", "Orbwell/SDL1.2Backend/ImageLoader.h", "only Orbwell/SDL1.2Backend/"},
      {"Orbwell/drawing/GLESDrawer.cpp", "Orbwell/SDL1.2Backend/SDL1_2Application.h", "only Orbwell/SDL1.2Backend/"},
      {"Orbwell/LoadingScreen.cpp", "Orbwell/SDL1.2Backend/SDL1_2Application.h", "only Orbwell/SDL1.2Backend/"},
      {"src/GameSettings.cpp", "Orbwell/SDL1.2Backend/SDL1_2Application.h", "the game (src/) includes nothing"},
      {"src/GameSettings.cpp", "Orbwell/drawing/GLImmediateDrawer.h", nullptr},
      {"Orbwell/GameState.cpp", "src/GamePlayState.h", "the engine includes nothing of the game"},
      {"src/Square.cpp", "support/RecordingDrawer.h", "no test code"},
  };
  for (const Case& c : cases) {
    const std::string broken = ruleBroken(c.from, c.target);
    if (c.broken) {
      EXPECT_NE(broken.find(c.broken), std::string::npos) << c.from << " -> " << c.target << ": " << broken;
    } else {
      EXPECT_EQ(broken, "") << c.from << " -> " << c.target;
    }
  }
}

TEST(Layering, IncludeLinesAreRead) {
  struct Case {
    const char* line;
    const char* name;  // nullptr: not an include of a file
  };
  const Case cases[] = {
      {"#include <SDL.h>", "SDL.h"},
      {"  #  include \"Orbwell/GameState.h\"  // the base", "Orbwell/GameState.h"},
      {"#include\t<GL/gl.h>", "GL/gl.h"},
      {"#include FT_FREETYPE_H", nullptr},
      {"// #include <SDL.h>", nullptr},
      {"#pragma once", nullptr},
      {"#include <SDL.h", nullptr},
  };
  for (const Case& c : cases) {
    std::string name;
    char open = 0;
    const bool read = parseInclude(c.line, name, open);
    EXPECT_EQ(read, c.name != nullptr) << c.line;
    if (read && c.name) {
      EXPECT_EQ(name, c.name) << c.line;
    }
  }
}

TEST(Layering, TheProductCodeKeepsItsLayers) {
  const std::vector<Include> includes = productIncludes(ORBWELL_SOURCE_DIR);
  // The tree was found and read: the engine alone has far more includes than this.
  ASSERT_GT(includes.size(), 200u);
  for (const Include& include : includes) {
    const std::string broken = ruleBroken(include.file, include.target);
    if (!broken.empty())
      ADD_FAILURE() << include.file << ":" << include.line << ": " << include.spelled << ": " << broken;
  }
}

}  // namespace
