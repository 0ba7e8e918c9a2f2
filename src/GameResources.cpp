// GameResources: the game's resource list, registered while the application builds its registry.
#include "Orbwell/ResourceManager.h"

#include "src/BackgroundBar.h"
#include "src/MainAtlas.h"
#include "src/TailImage.h"

// Fills the registry with the two single images, the title font, the shape atlas and the sounds.
// Font and sound files are located under the data directory, in its "fonts" and "sounds" children,
// while the tail image and the atlas point at PNG bytes linked into the program.
void ResourceManager::initialiseResources() {
  const FilePath data = FilePath::getDataFilesDir();
  const FilePath sounds = data.getChild(L"sounds");
  // The registry receives base-class shared pointers, so no raw pointer is left here to delete.
  registerSingleImage(boost::shared_ptr<SingleImage>(new TailImage()));
  registerSingleImage(boost::shared_ptr<SingleImage>(new BackgroundBar()));
  registerFont(boost::shared_ptr<Font>(
      new Font(data.getChild(L"fonts").getChild(L"Ostrich Bold.ttf"), 80.0f, L"TitleFont")));
  registerSound(sounds.getChild(L"Music.ogg"));
  registerTextureAtlas(boost::shared_ptr<TextureAtlas>(new MainAtlas()));
  registerSound(sounds.getChild(L"AnnounceAgain.ogg"));
  registerSound(sounds.getChild(L"AnnounceGo.ogg"));
  registerSound(sounds.getChild(L"AnnounceSquarePoint.ogg"));
  registerSound(sounds.getChild(L"AnnounceSquareWins.ogg"));
  registerSound(sounds.getChild(L"AnnounceTrianglePoint.ogg"));
  registerSound(sounds.getChild(L"AnnounceTriangleWins.ogg"));
}
