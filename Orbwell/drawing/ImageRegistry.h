// ImageRegistry: a drawer's images by name (single images, atlas entries and glyphs share one
// namespace), where the first registration of a name wins and images go together with their texture.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>

// Record: the drawer's image record, a Drawer::Image with the `texture` (unsigned int) it lies on.
// No OpenGL call: the caller makes and deletes the textures and whatever else a record holds.
template <typename Record>
class ImageRegistry {
public:
  // Stores the record under the name; false, storing nothing, when the name is taken (the caller
  // then frees or leaves what the new record holds).
  bool insert(const std::wstring& name, const Record& record) {
    return images.insert(std::make_pair(name, record)).second;
  }

  // The named record, or null; valid until that image is released.
  const Record* find(const std::wstring& name) const {
    auto found = images.find(name);
    return found == images.end() ? nullptr : &found->second;
  }

  // Forgets the named image and then every other image on its texture (a whole atlas), handing
  // each record to forget(const Record&) just before it goes, the named one first. An image on
  // texture 0 goes alone. False when the name is not registered. The texture stays the caller's.
  template <typename Forget>
  bool release(const std::wstring& name, Forget forget) {
    auto found = images.find(name);
    if (found == images.end()) return false;
    const unsigned int texture = found->second.texture;
    forget(found->second);
    images.erase(found);
    if (texture != 0) releaseTexture(texture, forget);
    return true;
  }

  // Forgets every image on the texture, in name order, each handed to forget(const Record&) just
  // before it goes; how many went.
  template <typename Forget>
  std::size_t releaseTexture(unsigned int texture, Forget forget) {
    std::size_t count = 0;
    for (auto it = images.begin(); it != images.end();) {
      if (it->second.texture == texture) {
        forget(it->second);
        it = images.erase(it);
        ++count;
      } else {
        ++it;
      }
    }
    return count;
  }

  std::size_t size() const { return images.size(); }

private:
  std::map<std::wstring, Record> images;
};
