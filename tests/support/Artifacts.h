// Artifacts: pictures the tests keep for people to look at, in $ORBWELL_ARTIFACTS_DIR (else the build
// folder), written as PNG through a PPM and ImageMagick's convert.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testartifacts {

inline std::string dir() {
  const char* dir = std::getenv("ORBWELL_ARTIFACTS_DIR");
  return dir && *dir ? dir : ORBWELL_BINARY_DIR;
}

// Writes width x height RGB bytes, rows from the bottom up as OpenGL reads them back, as
// "<dir>/<name>.png". The PNG's path; empty when it could not be written.
inline std::string savePng(const std::vector<unsigned char>& rgb, int width, int height, const std::string& name) {
  if (rgb.size() < static_cast<size_t>(width) * height * 3) return "";
  const std::string base = dir() + "/" + name;
  FILE* f = std::fopen((base + ".ppm").c_str(), "wb");
  if (!f) return "";
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y)
    std::fwrite(&rgb[static_cast<size_t>(height - 1 - y) * width * 3], 1, static_cast<size_t>(width) * 3, f);
  std::fclose(f);
  // Without the sanitizer run's preload: the tool is not instrumented.
  const std::string cmd = "env -u LD_PRELOAD convert '" + base + ".ppm' '" + base + ".png' 2>/dev/null";
  const bool written = std::system(cmd.c_str()) == 0;
  std::remove((base + ".ppm").c_str());
  return written ? base + ".png" : "";
}

}  // namespace testartifacts
