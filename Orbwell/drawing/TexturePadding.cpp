// TexturePadding: power-of-two padding by repeating the last pixel of each row and the last row.
#include "Orbwell/drawing/TexturePadding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

int TexturePadding::nextPowerOfTwo(int n) {
  // 2^30 is the largest power of two an int holds.
  if (n > (1 << 30)) return 0;
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

bool TexturePadding::prepare(unsigned char* pixels, int width, int height, TexturePadding& result) {
  result = TexturePadding();
  if (!pixels || width < 1 || height < 1) {
    delete[] pixels;
    return false;
  }
  const int pw = nextPowerOfTwo(width);
  const int ph = nextPowerOfTwo(height);
  const std::size_t rowBytes = static_cast<std::size_t>(pw) * 4;
  if (pw == 0 || ph == 0 || rowBytes > SIZE_MAX / static_cast<std::size_t>(ph)) {
    delete[] pixels;
    return false;
  }
  result.textureWidth = pw;
  result.textureHeight = ph;
  if (pw == width && ph == height) {
    result.pixels = pixels;
    result.textureSize = TwoFloats(1.0f, 1.0f);
    return true;
  }
  unsigned char* out = new (std::nothrow) unsigned char[rowBytes * ph];
  if (!out) {
    delete[] pixels;
    result = TexturePadding();
    return false;
  }
  const std::size_t imageRow = static_cast<std::size_t>(width) * 4;
  for (int r = 0; r < height; ++r) {
    const unsigned char* src = pixels + imageRow * r;
    unsigned char* dst = out + rowBytes * r;
    std::memcpy(dst, src, imageRow);
    // The row's last pixel repeated: filtering at the image's edge then blends with the edge itself.
    const unsigned char* last = src + imageRow - 4;
    for (std::size_t j = imageRow; j < rowBytes; j += 4) std::memcpy(dst + j, last, 4);
  }
  // Rows below the image repeat the last (padded) row.
  const unsigned char* lastRow = out + rowBytes * (height - 1);
  for (int r = height; r < ph; ++r) std::memcpy(out + rowBytes * r, lastRow, rowBytes);
  delete[] pixels;
  result.pixels = out;
  result.padded = true;
  result.textureSize = TwoFloats(static_cast<float>(width) / pw, static_cast<float>(height) / ph);
  return true;
}
