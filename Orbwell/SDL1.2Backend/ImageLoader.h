// ImageLoader: decodes PNG and JPEG files (in memory or on disk) into premultiplied RGBA pixels.
#pragma once

#include "Orbwell/helper/FilePath.h"

class ImageLoader {
public:
  // The decoded image. `pixels` is a new[] buffer of width x height x 4 bytes (rows top first, each
  // pixel R, G, B, A with colour premultiplied by alpha) owned by the caller, who frees it with
  // delete[] or hands it to a Drawer load operation. On failure: null, 0, 0.
  struct ImageData {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
  };

  ImageLoader() {}
  ~ImageLoader() {}

  // Decodes `size` bytes at `data`; the bytes stay the caller's and are not changed. Only PNG and
  // JPEG are decoded, and an image above 16384 pixels a side is refused from its header. Main thread.
  ImageData loadImage(const char* data, unsigned int size);
  // Decodes the file at the path, as above. Main thread.
  ImageData loadImage(const FilePath& path);
};
