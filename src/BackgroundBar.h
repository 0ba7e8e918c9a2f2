// BackgroundBar: a plain bar texture, registered and loaded but not drawn; a compiled-in PNG of 256 x 1024 pixels.
#pragma once

#include <string>

#include "Orbwell/ResourceManager.h"

class BackgroundBar : public SingleImage {
public:
  // Points the image fields at the static data below; owns nothing.
  BackgroundBar();
  ~BackgroundBar() override {}
  std::wstring getName() const override { return L"BackgroundBar"; }

  // Opaque white with fully transparent first and last columns, RGBA.
  static const unsigned char* const imageData;
  static const int imageDataSize;
};
