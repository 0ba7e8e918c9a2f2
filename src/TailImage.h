// TailImage: the triangle's tail texture; a compiled-in PNG of 32 x 8 pixels.
#pragma once

#include <string>

#include "Orbwell/ResourceManager.h"

class TailImage : public SingleImage {
public:
  // Points the image fields at the static data below; owns nothing.
  TailImage();
  ~TailImage() override {}
  std::wstring getName() const override { return L"TailImage"; }

  // Opaque white with fully transparent first and last columns, RGBA.
  static const unsigned char* const imageData;
  static const int imageDataSize;
};
