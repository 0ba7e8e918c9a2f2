// TextureAtlas: one image holding many named sub-images (AtlasImage), given as fractions of the atlas.
#pragma once

#include <string>

#include "Orbwell/helper/TwoFloats.h"

class AtlasImage {
public:
  AtlasImage() = default;
  AtlasImage(const std::wstring& name, const std::wstring& atlasName, const TwoFloats& position,
             const TwoFloats& size);

  std::wstring name;       // becomes a drawer image name
  std::wstring atlasName;  // the atlas the entry belongs to
  TwoFloats position;      // top-left corner: (x / atlas width, y / atlas height)
  TwoFloats size;          // (width / atlas width, height / atlas height)
};

// Subclasses set all four fields. A resource atlas holds an encoded PNG; a font atlas holds raw
// RGBA pixels (side x side x 4). The base frees nothing.
class TextureAtlas {
public:
  virtual ~TextureAtlas() {}
  int getNumImages() const { return numImages; }

  const unsigned char* imageData = nullptr;
  int imageDataSize = 0;
  int numImages = 0;
  const AtlasImage* images = nullptr;
};
