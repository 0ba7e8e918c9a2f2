// ResourceManager: the ordered registries of resources that the loading screen loads; the game fills
// them in its definition of initialiseResources(), which runs inside the constructor.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/FilePath.h"
#include "Orbwell/sound/SoundFileFactory.h"

class TextureAtlas;
class Shader;
class SoundFileLoader;

// An encoded image (PNG or JPEG bytes) compiled into the program.
class SingleImage {
public:
  virtual ~SingleImage() {}
  // The name under which the image is loaded into the drawer.
  virtual std::wstring getName() const = 0;

  const unsigned char* imageData = nullptr;  // static data of the subclass; not owned
  int imageDataSize = 0;
};

// A font to load: the file (only its name without folder and extension is used), size and name.
class Font {
public:
  Font(const FilePath& path, float size, const std::wstring& name);

  FilePath path;
  float size;
  std::wstring name;
};

class ResourceManager {
public:
  // Registers the "ogg" loader, then runs the game's initialiseResources().
  ResourceManager();

  // The game's resource list (a hook defined by the game). Only creates and registers records.
  void initialiseResources();

  void registerTextureAtlas(boost::shared_ptr<TextureAtlas> atlas);
  void registerSingleImage(boost::shared_ptr<SingleImage> image);
  void registerImageFolder(const FilePath& folder);
  void registerShader(boost::shared_ptr<Shader> shader);
  void registerFont(boost::shared_ptr<Font> font);
  void registerSound(const FilePath& path);
  // The creator is not owned and must outlive the manager; the first creator of an extension stays.
  void registerSoundFileLoader(const std::wstring& extension, SoundFileLoader::Creator* creator);

  // Indices count from 0 and must be below the matching count.
  boost::shared_ptr<TextureAtlas> getTextureAtlas(int index) const;
  boost::shared_ptr<SingleImage> getSingleImage(int index) const;
  const FilePath& getImageFolder(int index) const;
  boost::shared_ptr<Shader> getShaders(int index) const;
  boost::shared_ptr<Font> getFont(int index) const;
  // A new decoder for the sound path; empty when no loader is registered for its extension.
  boost::shared_ptr<SoundFileLoader> getSound(int index) const;
  const FilePath& getSoundPath(int index) const;

  int getNumTextureAtlases() const;
  int getNumSingleImages() const;
  int getNumImageFolders() const;
  int getNumShaders() const;
  int getNumFonts() const;
  int getNumSounds() const;

private:
  std::vector<boost::shared_ptr<TextureAtlas>> atlasList;
  std::vector<boost::shared_ptr<SingleImage>> imageList;
  std::vector<FilePath> folderList;
  std::vector<boost::shared_ptr<Shader>> shaderList;
  std::vector<boost::shared_ptr<Font>> fontList;
  std::vector<FilePath> soundList;
  SoundFileFactory soundFileFactory;
};
