// BackgroundBar: the compiled-in PNG behind the "BackgroundBar" image.
#include "src/BackgroundBar.h"

// Each constructed object shares one linked-in array by pointer, so no image bytes are copied.
extern const unsigned char vortane_background_bar_png[];
extern const int vortane_background_bar_png_size;

const unsigned char* const BackgroundBar::imageData = vortane_background_bar_png;
const int BackgroundBar::imageDataSize = vortane_background_bar_png_size;

BackgroundBar::BackgroundBar() {
  // The statics hide the inherited fields of the same name, so both sides need qualifying.
  SingleImage::imageData = BackgroundBar::imageData;
  SingleImage::imageDataSize = BackgroundBar::imageDataSize;
}
