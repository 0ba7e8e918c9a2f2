// TexturePadding: pads an RGBA image to power-of-two sides for upload, shared by both drawers.
#pragma once

#include "Orbwell/helper/TwoFloats.h"

struct TexturePadding {
  unsigned char* pixels = nullptr;  // the buffer to upload (new[]; the caller frees it)
  int textureWidth = 0;             // power-of-two sides of that buffer
  int textureHeight = 0;
  TwoFloats textureSize;            // the image's extent in texture coordinates
  bool padded = false;              // pixels is a new buffer (the input was not a power of two)

  // The smallest power of two not below n (n >= 1); 0 when there is none in an int.
  static int nextPowerOfTwo(int n);

  // Takes ownership of `pixels` (width x height x 4 bytes). Power-of-two sides hand the buffer
  // through unchanged; other sides get a new, padded buffer and the input is freed. Each padding
  // pixel of a row repeats the row's last pixel; padding rows repeat the last padded row (so linear
  // filtering at the image's right and bottom edges never blends in foreign colour). Returns false (and frees the input) for a null buffer, a side below 1, or a texture
  // whose size does not fit in memory.
  static bool prepare(unsigned char* pixels, int width, int height, TexturePadding& result);
};
