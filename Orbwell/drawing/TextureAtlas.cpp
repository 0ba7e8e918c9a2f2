// TextureAtlas: the atlas entry record.
#include "Orbwell/drawing/TextureAtlas.h"

// Copies the name, atlas and fractions into one entry as given, with no range check.
AtlasImage::AtlasImage(const std::wstring& name_, const std::wstring& atlasName_, const TwoFloats& position_,
                       const TwoFloats& size_)
    : name(name_), atlasName(atlasName_), position(position_), size(size_) {}
