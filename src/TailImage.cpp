// TailImage: the compiled-in PNG behind the "TailImage" image.
#include "src/TailImage.h"

// Hands the address and byte count of a PNG linked into the program to the fields of the
// SingleImage base.
extern const unsigned char vortane_tail_image_png[];
extern const int vortane_tail_image_png_size;

const unsigned char* const TailImage::imageData = vortane_tail_image_png;
const int TailImage::imageDataSize = vortane_tail_image_png_size;

TailImage::TailImage() {
  // Qualified because the static member of the same name hides the base field.
  SingleImage::imageData = TailImage::imageData;
  SingleImage::imageDataSize = TailImage::imageDataSize;
}
