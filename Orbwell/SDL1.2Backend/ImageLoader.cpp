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
const int LargeImageSide = 1024;
// Images beyond this size in either direction are refused before decoding: no drawer takes a larger
// texture, and a few bytes of header can otherwise demand gigabytes (side x side x 4 still fits an int).
const int LargestImageSide = 16384;

// Reads exactly n bytes from the stream's current position.
bool readExactly(SDL_RWops* stream, Uint8* out, int n) { return SDL_RWread(stream, out, 1, n) == n; }

int bigEndian16(const Uint8* p) { return (p[0] << 8) | p[1]; }

// The size in a PNG's header: the IHDR chunk must come first, right after the 8-byte signature.
bool pngSize(SDL_RWops* stream, long& width, long& height) {
  Uint8 header[24];
  if (!readExactly(stream, header, 24) || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
  width = (long(bigEndian16(header + 16)) << 16) | bigEndian16(header + 18);
  height = (long(bigEndian16(header + 20)) << 16) | bigEndian16(header + 22);
  return true;
}

// The size in a JPEG's first start-of-frame marker, found by walking the marker segments as the
// decoder does (bytes between segments are skipped).
bool jpegSize(SDL_RWops* stream, long& width, long& height) {
  Uint8 bytes[5];
  if (!readExactly(stream, bytes, 2) || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  for (;;) {
    Uint8 marker = 0;
    do {  // to the next 0xFF, then past any fill bytes
      if (!readExactly(stream, &marker, 1)) return false;
    } while (marker != 0xFF);
    while (marker == 0xFF) {
      if (!readExactly(stream, &marker, 1)) return false;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;         // end of image or scan: no frame
    // No length follows: a stuffed zero (FF 00 is data, not a marker), TEM, RST0 to RST7. Reading a
    // length after FF 00 would take another path through the file than the decoder and could skip
    // its frame for a smaller one hidden in a comment.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (!readExactly(stream, bytes, 2)) return false;
    const int length = bigEndian16(bytes);
    if (length < 2) return false;
    // SOF0 to SOF15, but for DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 7 || !readExactly(stream, bytes, 5)) return false;
      height = bigEndian16(bytes + 1);
      width = bigEndian16(bytes + 3);
      return true;
    }
    if (SDL_RWseek(stream, length - 2, RW_SEEK_CUR) < 0) return false;
  }
}

// Decodes a PNG or JPEG stream, the formats the drawers' images come in, and closes the stream.
// Null for any other data (SDL_image would try a dozen formats, each trusting its own header) and
// for an image whose header claims a side above LargestImageSide, before any pixel is allocated.
SDL_Surface* decodeStream(SDL_RWops* stream) {
  SDL_Surface* surface = nullptr;
  const int start = SDL_RWtell(stream);
  const bool png = IMG_isPNG(stream) != 0;  // each test rewinds the stream
  const bool jpeg = !png && IMG_isJPG(stream) != 0;
  long width = 0;
  long height = 0;
  if ((png || jpeg) && (png ? pngSize(stream, width, height) : jpegSize(stream, width, height))) {
    SDL_RWseek(stream, start, RW_SEEK_SET);
    if (width > LargestImageSide || height > LargestImageSide) {
      OBW_LOG(L"SDL1.2ImageLoader: Could not load image. Image size " << width << L"x" << height
                                                                      << L" is larger than " << LargestImageSide
                                                                      << L" a side.");
    } else {
      surface = png ? IMG_LoadPNG_RW(stream) : IMG_LoadJPG_RW(stream);
    }
  }
  SDL_RWclose(stream);
  return surface;
}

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

// width x height x 4; false when a side is not positive or above LargestImageSide (the header
// check before decoding should have caught that already).
bool rgbaBytes(int width, int height, std::size_t& bytes) {
  if (width <= 0 || height <= 0 || width > LargestImageSide || height > LargestImageSide) return false;
  bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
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
    if (stream) surface = decodeStream(stream);
  }
  if (!surface) {
    OBW_LOG(L"SDL1.2ImageLoader: Could not load image from memory.");
  } else {
    convertAndFree(surface, result);
    OBW_LOG(L"SDL1.2ImageLoader: Image loaded from memory.");
  }
  if (result.width > LargeImageSide || result.height > LargeImageSide) {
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
  SDL_RWops* stream = utf8.empty() ? nullptr : SDL_RWFromFile(utf8.c_str(), "rb");
  SDL_Surface* surface = stream ? decodeStream(stream) : nullptr;
  if (!surface) {
    OBW_LOG(L"SDL1.2ImageLoader: Could not load image from file: " << path.path);
  } else {
    convertAndFree(surface, result);
    OBW_LOG(L"SDL1.2ImageLoader: Image loaded from file.");
  }
  if (result.width > LargeImageSide || result.height > LargeImageSide) {
    OBW_LOG(L"SDL1.2ImageLoader: Warning: image (" << path.path << L") dimensions greater than 1024 ("
                                                   << result.width << L"x" << result.height << L")");
  }
  return result;
}
