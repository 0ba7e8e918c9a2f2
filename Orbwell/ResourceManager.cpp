// ResourceManager: the ordered resource registries, the sound-decoder factory and the Font record.
#include "Orbwell/ResourceManager.h"

#include <cassert>

#include "Orbwell/sound/VorbisfileLoader.h"

// Keeps one list per kind of resource, filled by the register calls and read back by index in the
// order of registration. Registering only stores a record or a path; nothing is opened or decoded
// by it. Sounds differ in that the list holds paths, and the factory turns one into a decoder when
// it is asked for.
Font::Font(const FilePath& path_, float size_, const std::wstring& name_) : path(path_), size(size_), name(name_) {}

ResourceManager::ResourceManager() {
  // Registered before the game's list, so the game cannot replace the Ogg Vorbis decoder.
  soundFileFactory.registerCreator(L"ogg", &VorbisfileLoader::creator);
  // The lists and the factory are fully constructed before this body runs, so the hook can already
  // call the register methods.
  initialiseResources();
}

void ResourceManager::registerTextureAtlas(boost::shared_ptr<TextureAtlas> atlas) { atlasList.push_back(atlas); }

void ResourceManager::registerSingleImage(boost::shared_ptr<SingleImage> image) { imageList.push_back(image); }

void ResourceManager::registerImageFolder(const FilePath& folder) { folderList.push_back(folder); }

void ResourceManager::registerShader(boost::shared_ptr<Shader> shader) { shaderList.push_back(shader); }

void ResourceManager::registerFont(boost::shared_ptr<Font> font) { fontList.push_back(font); }

void ResourceManager::registerSound(const FilePath& path) { soundList.push_back(path); }

void ResourceManager::registerSoundFileLoader(const std::wstring& extension, SoundFileLoader::Creator* creator) {
  soundFileFactory.registerCreator(extension, creator);
}

boost::shared_ptr<TextureAtlas> ResourceManager::getTextureAtlas(int index) const {
  // The assert vanishes in builds with NDEBUG and operator[] does not check, so the caller must
  // keep the index in range.
  assert(index >= 0 && index < getNumTextureAtlases());
  return atlasList[index];
}

boost::shared_ptr<SingleImage> ResourceManager::getSingleImage(int index) const {
  assert(index >= 0 && index < getNumSingleImages());
  return imageList[index];
}

// The reference points into the vector, and a later registerImageFolder() may move its elements;
// copy the path to keep it longer.
const FilePath& ResourceManager::getImageFolder(int index) const {
  assert(index >= 0 && index < getNumImageFolders());
  return folderList[index];
}

boost::shared_ptr<Shader> ResourceManager::getShaders(int index) const {
  assert(index >= 0 && index < getNumShaders());
  return shaderList[index];
}

boost::shared_ptr<Font> ResourceManager::getFont(int index) const {
  assert(index >= 0 && index < getNumFonts());
  return fontList[index];
}

boost::shared_ptr<SoundFileLoader> ResourceManager::getSound(int index) const {
  assert(index >= 0 && index < getNumSounds());
  // The extension is looked up here, not at registration, so a loader may be registered after the
  // sounds that need it.
  return soundFileFactory.getLoader(soundList[index]);
}

const FilePath& ResourceManager::getSoundPath(int index) const {
  assert(index >= 0 && index < getNumSounds());
  return soundList[index];
}

// The counts are cast to int to match the int indices that callers compare with them.
int ResourceManager::getNumTextureAtlases() const { return static_cast<int>(atlasList.size()); }
int ResourceManager::getNumSingleImages() const { return static_cast<int>(imageList.size()); }
int ResourceManager::getNumImageFolders() const { return static_cast<int>(folderList.size()); }
int ResourceManager::getNumShaders() const { return static_cast<int>(shaderList.size()); }
int ResourceManager::getNumFonts() const { return static_cast<int>(fontList.size()); }
int ResourceManager::getNumSounds() const { return static_cast<int>(soundList.size()); }
