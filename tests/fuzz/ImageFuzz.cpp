// Fuzz target: encoded images through ImageLoader::loadImage from memory. A decoded image is whole
// (width x height x 4 bytes, all readable) and premultiplied (no colour byte above its alpha); a
// failure is the empty result.
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Orbwell/AppSettings.h"
#include "Orbwell/SDL1.2Backend/ImageLoader.h"

std::wstring AppSettings::applicationName = L"VortaneFuzz";

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // As the application does before its loading screen.
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImageLoader loader;
  const ImageLoader::ImageData image =
      loader.loadImage(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
  if (!image.pixels) {
    if (image.width != 0 || image.height != 0) std::abort();
    return 0;
  }
  if (image.width <= 0 || image.height <= 0) std::abort();
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  for (size_t i = 0; i < pixels; ++i) {
    const unsigned char* p = image.pixels + i * 4;
    if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) std::abort();
  }
  delete[] image.pixels;
  return 0;
}
