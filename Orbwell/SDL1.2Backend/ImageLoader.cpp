// ImageLoader: SDL_image surfaces converted to packed, premultiplied RGBA through the surface's masks.
#include "Orbwell/SDL1.2Backend/ImageLoader.h"

#include <SDL.h>
#include <SDL_endian.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "Orbwell/helper/DebugLogFile.h"

namespace {

// Images beyond this size in either direction are returned but warned about: older GPUs cannot hold them.
const int kLargeImageSide = 1024;

// The raw pixel value of one source pixel, in the surface's own convention for its byte count.
Uint32 readPixel(const Uint8* p, int bytesPerPixel) {
  if (bytesPerPixel == 4) {
    Uint32 v;
    std::memcpy(&v, p, 4);
    return v;
  }
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
  return (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | Uint32(p[2]);
#else
  return Uint32(p[0]) | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16);
#endif
}

Uint8 channel(Uint32 pixel, Uint32 mask, Uint8 shift, Uint8 loss) {
  return static_cast<Uint8>(((pixel & mask) >> shift) << loss);
}

// width x height x 4 in size_t; false when it does not fit or a side is not positive.
bool rgbaBytes(int width, int height, std::size_t& bytes) {
  if (width <= 0 || height <= 0) return false;
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  if (w > SIZE_MAX / 4 / h) return false;
  bytes = w * h * 4;
  return true;
}

// Converts a locked 24- or 32-bit surface; any other pixel size leaves the result empty.
void convertSurface(SDL_Surface* surface, ImageLoader::ImageData& result) {
  const SDL_PixelFormat* format = surface->format;
  const int bpp = format->BytesPerPixel;
  if (bpp == 3) {
    OBW_LOG(L"SDL1.2ImageLoader: Image 24bit.  Assuming 24bit RGB format.");
  } else if (bpp != 4) {
    OBW_LOG(L"SDL1.2ImageLoader: Could not load image. Image neither 32- or 24-bits.");
    return;
  }
  std::size_t bytes = 0;
  if (!rgbaBytes(surface->w, surface->h, bytes)) {
    OBW_LOG(L"SDL1.2ImageLoader: Could not load image. Image size " << surface->w << L"x" << surface->h
                                                                    << L" cannot be held.");
    return;
  }
  unsigned char* out = new (std::nothrow) unsigned char[bytes];
  if (!out) {
    OBW_LOG(L"SDL1.2ImageLoader: Could not load image. Out of memory for " << bytes << L" bytes.");
    return;
  }
  const bool hasAlpha = bpp == 4 && format->Amask != 0;
  const Uint8* rows = static_cast<const Uint8*>(surface->pixels);
  unsigned char* dst = out;
  for (int y = 0; y < surface->h; ++y) {
    const Uint8* src = rows + static_cast<std::size_t>(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x, src += bpp, dst += 4) {
      const Uint32 pixel = readPixel(src, bpp);
      const Uint8 a = hasAlpha ? channel(pixel, format->Amask, format->Ashift, format->Aloss) : 255;
      const Uint8 rgb[3] = {channel(pixel, format->Rmask, format->Rshift, format->Rloss),
                            channel(pixel, format->Gmask, format->Gshift, format->Gloss),
                            channel(pixel, format->Bmask, format->Bshift, format->Bloss)};
      for (int c = 0; c < 3; ++c) {
        // Premultiplied in single precision and truncated, as the drawers' textures expect.
        dst[c] = hasAlpha ? static_cast<unsigned char>((rgb[c] / 255.0f) * (a / 255.0f) * 255.0f) : rgb[c];
      }
      dst[3] = a;
    }
  }
  result.pixels = out;
  result.width = surface->w;
  result.height = surface->h;
}

// Steps shared by both sources: lock, convert, unlock, free.
void convertAndFree(SDL_Surface* surface, ImageLoader::ImageData& result) {
  if (SDL_LockSurface(surface) == 0) {
    convertSurface(surface, result);
    SDL_UnlockSurface(surface);
  } else {
    OBW_LOG(L"SDL1.2ImageLoader: Could not lock the image surface.");
  }
  SDL_FreeSurface(surface);
}

}  // namespace

ImageLoader::ImageData ImageLoader::loadImage(const char* data, unsigned int size) {
  ImageData result;
  OBW_LOG(L"SDL1.2ImageLoader: Loading image from memory.");
  SDL_Surface* surface = nullptr;
  // SDL_RWFromConstMem takes an int size; larger inputs cannot be streamed.
  if (data && size > 0 && size <= 0x7fffffffu) {
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream) surface = IMG_Load_RW(stream, 1);  // 1: the decoder closes the stream
  }
  if (!surface) {
    OBW_LOG(L"SDL1.2ImageLoader: Could not load image from memory.");
  } else {
    convertAndFree(surface, result);
    OBW_LOG(L"SDL1.2ImageLoader: Image loaded from memory.");
  }
  if (result.width > kLargeImageSide || result.height > kLargeImageSide) {
    OBW_LOG(L"SDL1.2ImageLoader: Warning: image dimensions greater than 1024 (" << result.width << L"x"
                                                                                << result.height << L")");
  }
  return result;
}

ImageLoader::ImageData ImageLoader::loadImage(const FilePath& path) {
  ImageData result;
  OBW_LOG(L"SDL1.2ImageLoader: Loading image from file: " << path.path);
  std::string utf8;
  UTF8File::wstringToChar(path.path, utf8, false);
  SDL_Surface* surface = utf8.empty() ? nullptr : IMG_Load(utf8.c_str());
  if (!surface) {
    OBW_LOG(L"SDL1.2ImageLoader: Could not load image from file: " << path.path);
  } else {
    convertAndFree(surface, result);
    OBW_LOG(L"SDL1.2ImageLoader: Image loaded from file.");
  }
  if (result.width > kLargeImageSide || result.height > kLargeImageSide) {
    OBW_LOG(L"SDL1.2ImageLoader: Warning: image (" << path.path << L") dimensions greater than 1024 ("
                                                   << result.width << L"x" << result.height << L")");
  }
  return result;
}
