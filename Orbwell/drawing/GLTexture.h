// GLTexture: the texture uploads of both drawers: images padded to powers of two, whole glyph
// atlases, and glyphs written into an atlas, all with the loaders' filter and wrap settings.
#pragma once

#include "Orbwell/helper/TwoFloats.h"

struct GLTexture {
  // What uploadPadded made.
  struct Upload {
    unsigned int texture = 0;  // 0 when nothing was made
    int textureWidth = 0;      // power-of-two sides of the texture
    int textureHeight = 0;
    TwoFloats textureSize;     // the image's extent in texture coordinates
  };

  // Takes the buffer (width x height RGBA pixels), pads it to power-of-two sides through
  // TexturePadding, logging "Image is not power-of-two. Making it so." and "Updated image
  // dimensions: ..." after logPrefix when it does, makes a texture of it and binds texture 0 again.
  // Frees every buffer on every path. No texture for a buffer TexturePadding refuses (logged unless
  // a side is below 1).
  static Upload uploadPadded(unsigned char* pixels, int width, int height, bool linearFiltering,
                             const wchar_t* logPrefix);
  // A new texture of exactly width x height from the pixels (not taken); texture 0 bound again.
  static unsigned int create(const unsigned char* pixels, int width, int height, bool linearFiltering);
  // Writes width x height pixels (not taken) into the texture with their top-left corner at
  // (x, y), clipped to a side x side texture; sets the settings again and binds texture 0 again.
  static void insert(unsigned int texture, int x, int y, const unsigned char* pixels, int width, int height,
                     int side, bool linearFiltering);
  // The loaders' settings on the bound texture: linear filters (nearest when linearFiltering is
  // false) and clamp-to-edge wrap.
  static void setParameters(bool linearFiltering);
};
