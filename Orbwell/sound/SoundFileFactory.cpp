// SoundFileFactory: sound-file decoders made by file extension.
#include "Orbwell/sound/SoundFileFactory.h"

void SoundFileFactory::registerCreator(const std::wstring& extension, SoundFileLoader::Creator* creator) {
  creators.insert(std::make_pair(extension, creator));  // an existing entry stays
}

boost::shared_ptr<SoundFileLoader> SoundFileFactory::getLoader(const FilePath& path) const {
  auto it = creators.find(path.getExtension());
  if (it == creators.end() || !it->second) return boost::shared_ptr<SoundFileLoader>();
  return it->second->createLoader(path);
}
