// Fuzz target: font files through the FreeType font atlas, at the game's size (80 pixels) and at a
// small one, then a few glyphs outside the default set. An atlas is either empty with the metrics
// untouched, or whole: 96 glyphs inside a power-of-two atlas no larger than allowed, every pixel
// white coverage; a missing glyph is either refused or a buffer of the size it reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "Orbwell/AppSettings.h"
#include "Orbwell/drawing/FreetypeFontAtlas.h"

std::wstring AppSettings::applicationName = L"VortaneFuzz";

namespace {

std::string filePath;

// Smaller than a drawer's 4096 so that each run stays quick; the refusal is the same code either way.
const int MaxSide = 2048;
const wchar_t Marker = L'\u2603';  // outside the default set: every atlas leaves it alone

// Every byte of a w x h RGBA buffer is read (ASan sees a short buffer); each pixel is grey coverage.
// Left out of the coverage feedback: its compares per pixel say nothing of the font and would
// take most of each run.
__attribute__((no_sanitize("coverage"))) void checkPixels(const unsigned char* pixels, int w, int h) {
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (size_t i = 0; i < count; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, pixels + i * 4, 4);
    if (pixel != (pixel & 0xFFu) * 0x01010101u) std::abort();  // all four bytes equal
  }
}

void checkAtlas(const FilePath& file, float size) {
  FreetypeFontAtlas::Creator creator;
  creator.setMaxAtlasSide(MaxSide);
  std::map<wchar_t, GlyphMetrics> metrics;
  metrics[Marker] = GlyphMetrics();
  boost::shared_ptr<FontAtlas> atlas = creator.createInstance(file, size, metrics, L"Fuzz");
  const int side = atlas->getAtlasDimensions();
  if (side == 0) {
    if (atlas->getNumImages() != 0 || atlas->imageData || metrics.size() != 1) std::abort();
    return;
  }
  if (side < 0 || side > MaxSide || (side & (side - 1)) != 0) std::abort();
  if (atlas->getNumImages() != 96 || metrics.size() != 97 || !atlas->imageData) std::abort();
  if (atlas->imageDataSize != side * side * 4) std::abort();
  checkPixels(atlas->imageData, side, side);
  for (int i = 0; i < atlas->getNumImages(); ++i) {
    const AtlasImage& image = atlas->images[i];
    if (image.position.x < 0 || image.position.y < 0 || image.position.x + image.size.x > 1 ||
        image.position.y + image.size.y > 1) {
      std::abort();
    }
  }
  delete[] atlas->imageData;
  atlas->imageData = nullptr;

  const wchar_t missing[] = {L'\u00e9', L'\u4e00', L'\u00e9', L'\ufffd'};
  for (wchar_t c : missing) {
    AtlasImage* image = nullptr;
    unsigned char* pixels = nullptr;
    int w = -1, h = -1;
    bool newAtlas = false;
    atlas->getMissingGlyphData(c, metrics, &image, &pixels, w, h, newAtlas);
    if (!pixels) {
      if (image || w != 0 || h != 0) std::abort();
      continue;
    }
    if (!image || w < 0 || h < 0 || metrics.count(c) != 1) std::abort();
    if (newAtlas && (w != side || h != side)) std::abort();
    checkPixels(pixels, w, h);
    delete[] pixels;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  filePath = fuzzsupport::madePath(fuzzsupport::makeFolder("fontfuzz") + "/input.ttf");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::writeFile(filePath, data, size);
  const FilePath file(std::wstring(filePath.begin(), filePath.end()));
  checkAtlas(file, 80);  // the game's title size
  checkAtlas(file, 12);
  return 0;
}
