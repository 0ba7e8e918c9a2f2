// MainAtlas: the compiled-in shape atlas and its rectangles, as fractions of its 1024 x 256 pixels.
#include "src/MainAtlas.h"

extern const unsigned char vortane_main_atlas_png[];
extern const int vortane_main_atlas_png_size;

namespace {

const float AtlasWidth = 1024.0f;
const float AtlasHeight = 256.0f;

AtlasImage entry(const wchar_t* name, int x, int y, int width, int height) {
  return AtlasImage(name, L"MainAtlas", TwoFloats(x / AtlasWidth, y / AtlasHeight),
                    TwoFloats(width / AtlasWidth, height / AtlasHeight));
}

}  // namespace

const unsigned char* const MainAtlas::imageData = vortane_main_atlas_png;
const int MainAtlas::imageDataSize = vortane_main_atlas_png_size;

// Pixel rectangles x, y, width, height; they match the drawing in tools/gen_images.py.
const AtlasImage MainAtlas::images[MainAtlas::NumImages] = {
    entry(L"OctagonSegment", 0, 0, 297, 144),
    entry(L"Star0", 298, 0, 177, 177),
    entry(L"Star1", 476, 0, 164, 164),
    entry(L"TriangleBack", 641, 0, 89, 89),
    entry(L"TriangleTop", 731, 0, 89, 89),
    entry(L"SquareBack", 821, 0, 73, 73),
    entry(L"SquareTop", 895, 0, 73, 73),
    entry(L"Circle", 969, 0, 51, 51),
    entry(L"TriangleTailEnd", 0, 178, 34, 34),
    entry(L"Blob", 35, 178, 32, 32),
    entry(L"ScoreDot", 68, 178, 30, 30),
};

MainAtlas::MainAtlas() {
  TextureAtlas::imageData = MainAtlas::imageData;
  TextureAtlas::imageDataSize = MainAtlas::imageDataSize;
  numImages = NumImages;
  TextureAtlas::images = MainAtlas::images;
}
