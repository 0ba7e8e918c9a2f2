// SoundFileFactory: sound-file decoders made by file extension (case-sensitive, without the dot).
#pragma once

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/sound/SoundFileLoader.h"

class SoundFileFactory {
public:
  // The first creator of an extension stays. Creators are not owned.
  void registerCreator(const std::wstring& extension, SoundFileLoader::Creator* creator);
  // A new loader for the path's extension, or an empty pointer when none is registered.
  boost::shared_ptr<SoundFileLoader> getLoader(const FilePath& path) const;

private:
  std::map<std::wstring, SoundFileLoader::Creator*> creators;
};
