// MainAtlas: the game's compiled-in texture atlas of shapes, with its table of eleven named rectangles.
#pragma once

#include "Orbwell/drawing/TextureAtlas.h"

class MainAtlas : public TextureAtlas {
public:
  // Points the atlas fields at the static data below; owns nothing.
  MainAtlas();
  ~MainAtlas() override {}

  static constexpr int NumImages = 11;
  // The PNG (1024 x 256, RGBA, white shapes on transparent) and its byte count.
  static const unsigned char* const imageData;
  static const int imageDataSize;
  // Built during static initialisation, destroyed at exit.
  static const AtlasImage images[NumImages];
};
