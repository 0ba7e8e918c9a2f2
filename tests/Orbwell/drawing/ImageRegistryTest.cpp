// Tests of the drawers' image registry without OpenGL: the first name wins, and releasing an image
// takes exactly the images on its texture with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/ImageRegistry.h"

namespace {

// A record like the drawers' own: the image, its texture and one more object of its own.
struct Record : public Drawer::Image {
  unsigned int texture = 0;
  int buffer = 0;
};

Record onTexture(unsigned int texture, int buffer) {
  Record r;
  r.texture = texture;
  r.buffer = buffer;
  return r;
}

struct Entry {
  const wchar_t* name;
  unsigned int texture;
  int buffer;
};

// Two atlases (textures 1 and 2), a single image (texture 3) and two images on no texture.
const Entry Entries[] = {{L"a1", 1, 11}, {L"a2", 1, 12},     {L"a3", 1, 13},    {L"b1", 2, 21},
                          {L"b2", 2, 22}, {L"single", 3, 31}, {L"none1", 0, 1}, {L"none2", 0, 2}};

void fill(ImageRegistry<Record>& images) {
  for (const Entry& e : Entries) images.insert(e.name, onTexture(e.texture, e.buffer));
}

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TEST(ImageRegistryTest, TheFirstRecordOfANameStays) {
  ImageRegistry<Record> images;
  EXPECT_TRUE(images.insert(L"Circle", onTexture(5, 1)));
  EXPECT_FALSE(images.insert(L"Circle", onTexture(6, 2)));
  ASSERT_NE(images.find(L"Circle"), nullptr);
  EXPECT_EQ(images.find(L"Circle")->texture, 5u);
  EXPECT_EQ(images.find(L"Circle")->buffer, 1);
  EXPECT_EQ(images.find(L"circle"), nullptr);
  EXPECT_EQ(images.size(), 1u);
}

struct ReleaseCase {
  const wchar_t* released;
  std::vector<int> forgotten;  // buffers handed to the callback, in order
};

TEST(ImageRegistryTest, ReleasingAnImageTakesExactlyTheImagesOnItsTexture) {
  const ReleaseCase cases[] = {
      // The named image first, then the rest of its atlas in name order.
      {L"a2", {12, 11, 13}},
      {L"b1", {21, 22}},
      {L"single", {31}},
      // An image on no texture shares nothing with the others on no texture.
      {L"none2", {2}},
      {L"not registered", {}},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(std::string(c.released, c.released + std::wcslen(c.released)));
    ImageRegistry<Record> images;
    fill(images);
    std::vector<int> forgotten;
    const bool found = images.release(c.released, [&](const Record& r) { forgotten.push_back(r.buffer); });
    EXPECT_EQ(found, !c.forgotten.empty());
    EXPECT_EQ(forgotten, c.forgotten);
    EXPECT_EQ(images.size(), std::size(Entries) - c.forgotten.size());
    // What was handed over is gone; everything else is still found with its own record.
    for (const Entry& e : Entries) {
      const Record* r = images.find(e.name);
      if (contains(c.forgotten, e.buffer)) {
        EXPECT_EQ(r, nullptr) << "still registered";
      } else {
        EXPECT_EQ(r ? r->buffer : -1, e.buffer) << "lost or replaced";
      }
    }
  }
}

TEST(ImageRegistryTest, ReleasingATextureCountsWhatWent) {
  ImageRegistry<Record> images;
  fill(images);
  std::vector<int> forgotten;
  EXPECT_EQ(images.releaseTexture(2, [&](const Record& r) { forgotten.push_back(r.buffer); }), 2u);
  EXPECT_EQ(forgotten, (std::vector<int>{21, 22}));
  EXPECT_EQ(images.releaseTexture(2, [&](const Record& r) { forgotten.push_back(r.buffer); }), 0u);
  EXPECT_EQ(images.find(L"b1"), nullptr);
  ASSERT_NE(images.find(L"a1"), nullptr);
  EXPECT_EQ(images.size(), 6u);
  // A name that went can be registered afresh.
  EXPECT_TRUE(images.insert(L"b1", onTexture(9, 91)));
  EXPECT_EQ(images.find(L"b1")->buffer, 91);
}

}  // namespace
