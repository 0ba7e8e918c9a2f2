// FontAtlas: the empty atlas fields and the search for a font file by face name.
#include "Orbwell/drawing/FontAtlas.h"

#include <algorithm>
#include <cassert>
#include <vector>

void FontAtlas::Creator::setMaxAtlasSide(int side) {
  assert(side > 0);
  maxAtlasSide = std::min(side, LargestAtlasSide);
}

FontAtlas::FontAtlas() {
  imageData = nullptr;
  imageDataSize = 0;
  numImages = 0;
  images = nullptr;
}

FilePath FontAtlas::findFontFile(const std::wstring& faceName) {
  if (faceName.empty()) return FilePath();
  const std::vector<FilePath> fontDirs = FilePath::getFontsDirs();
  const FilePath dataDir = FilePath::getDataFilesDir();
  const wchar_t* const extensions[] = {L".ttf", L".otf"};
  for (const wchar_t* extension : extensions) {
    const std::wstring fileName = faceName + extension;
    for (const FilePath& dir : fontDirs) {
      const FilePath candidate = dir.getChild(fileName);
      if (candidate.exists()) return candidate;
    }
    // An unknown data folder is the empty path, whose child would be a path from the root.
    if (!dataDir.path.empty()) {
      const FilePath candidate = dataDir.getChild(L"fonts").getChild(fileName);
      if (candidate.exists()) return candidate;
    }
  }
  return FilePath();
}
