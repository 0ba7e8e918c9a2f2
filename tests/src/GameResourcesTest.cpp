// Tests of the game's resource list and its compiled-in images, and a loading run over that list.
#include <gtest/gtest.h>

#include <string>

#include "Orbwell/LoadingScreen.h"
#include "Orbwell/ResourceManager.h"
#include "Orbwell/SDL1.2Backend/ImageLoader.h"
#include "Orbwell/drawing/TextureAtlas.h"
#include "src/BackgroundBar.h"
#include "src/MainAtlas.h"
#include "src/TailImage.h"
#include "support/FakeApplication.h"
#include "support/RecordingDrawer.h"
#include "support/RecordingSounder.h"

namespace {

struct Rect {
  const wchar_t* name;
  int x, y, width, height;
};

// Entries must stand in the same order as the atlas table, because the tests pair the two by
// index. Coordinates are whole pixels and each rectangle ends before x + width: Star0 spans
// columns 298 to 474, column 475 stays free, and Star1 starts at 476. The lower row starts at 178,
// one pixel below the 177 rows of Star0.
const Rect AtlasRects[MainAtlas::NumImages] = {
    {L"OctagonSegment", 0, 0, 297, 144}, {L"Star0", 298, 0, 177, 177},       {L"Star1", 476, 0, 164, 164},
    {L"TriangleBack", 641, 0, 89, 89},   {L"TriangleTop", 731, 0, 89, 89},   {L"SquareBack", 821, 0, 73, 73},
    {L"SquareTop", 895, 0, 73, 73},      {L"Circle", 969, 0, 51, 51},        {L"TriangleTailEnd", 0, 178, 34, 34},
    {L"Blob", 35, 178, 32, 32},          {L"ScoreDot", 68, 178, 30, 30},
};

// Decodes compiled-in PNG bytes; the test owns the pixels.
struct Decoded {
  Decoded(const unsigned char* data, int size) {
    ImageLoader loader;
    image = loader.loadImage(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
  }
  // Frees whatever the pointer holds at the end of the test. Null is harmless here, so a test that
  // hands the pixels on must clear the pointer first.
  ~Decoded() { delete[] image.pixels; }
  // Rows are packed without padding at four bytes a pixel, with alpha at index 3. In the 1024-wide
  // atlas, pixel (35, 178) starts at byte (178 * 1024 + 35) * 4 = 729,228. Coordinates are not
  // range-checked.
  const unsigned char* pixel(int x, int y) const { return image.pixels + (y * image.width + x) * 4; }
  ImageLoader::ImageData image;
};

TEST(GameResourcesTest, RegistryListsEveryKindInOrder) {
  ResourceManager resources;
  // The counts that guard an index are ASSERTs, so a short list ends the test before an element
  // that does not exist is fetched.
  ASSERT_EQ(1, resources.getNumTextureAtlases());
  EXPECT_NE(nullptr, dynamic_cast<MainAtlas*>(resources.getTextureAtlas(0).get()));
  ASSERT_EQ(2, resources.getNumSingleImages());
  EXPECT_EQ(L"TailImage", resources.getSingleImage(0)->getName());
  EXPECT_EQ(L"BackgroundBar", resources.getSingleImage(1)->getName());
  EXPECT_EQ(0, resources.getNumImageFolders());
  EXPECT_EQ(0, resources.getNumShaders());
  ASSERT_EQ(1, resources.getNumFonts());

  // The expected paths are built from the same data directory call, so the test does not depend on
  // where that directory lies.
  const FilePath sounds = FilePath::getDataFilesDir().getChild(L"sounds");
  const wchar_t* const soundFiles[] = {L"Music.ogg",          L"AnnounceAgain.ogg",      L"AnnounceGo.ogg",
                                       L"AnnounceSquarePoint.ogg", L"AnnounceSquareWins.ogg", L"AnnounceTrianglePoint.ogg",
                                       L"AnnounceTriangleWins.ogg"};
  ASSERT_EQ(7, resources.getNumSounds());
  for (int i = 0; i < 7; ++i) EXPECT_EQ(sounds.getChild(soundFiles[i]).path, resources.getSoundPath(i).path);
}

TEST(GameResourcesTest, FontRecordNamesTheTitleFont) {
  ResourceManager resources;
  boost::shared_ptr<Font> font = resources.getFont(0);
  EXPECT_EQ(FilePath::getDataFilesDir().getChild(L"fonts").getChild(L"Ostrich Bold.ttf").path, font->path.path);
  EXPECT_EQ(L"Ostrich Bold", font->path.getName());
  EXPECT_EQ(80.0f, font->size);
  EXPECT_EQ(L"TitleFont", font->name);
}

TEST(GameResourcesTest, AtlasTableHoldsTheRectanglesAsExactFractions) {
  MainAtlas atlas;
  ASSERT_EQ(MainAtlas::NumImages, atlas.getNumImages());
  EXPECT_EQ(MainAtlas::images, atlas.images);
  EXPECT_EQ(MainAtlas::imageData, atlas.imageData);
  EXPECT_EQ(MainAtlas::imageDataSize, atlas.imageDataSize);
  for (int i = 0; i < MainAtlas::NumImages; ++i) {
    const Rect& r = AtlasRects[i];
    const AtlasImage& e = atlas.images[i];
    EXPECT_EQ(r.name, e.name);
    EXPECT_EQ(L"MainAtlas", e.atlasName);
    // Equality on floats holds here because both divisors are powers of two and the quotients need
    // no rounding: Star0 starts at 298 / 1024 = 0.291015625 and is 177 / 256 = 0.69140625 high.
    EXPECT_EQ(TwoFloats(r.x / 1024.0f, r.y / 256.0f), e.position) << i;
    EXPECT_EQ(TwoFloats(r.width / 1024.0f, r.height / 256.0f), e.size) << i;
  }
}

TEST(GameResourcesTest, AtlasImageIsTransparentOutsideTheRectangles) {
  Decoded atlas(MainAtlas::imageData, MainAtlas::imageDataSize);
  ASSERT_NE(nullptr, atlas.image.pixels);
  ASSERT_EQ(1024, atlas.image.width);
  ASSERT_EQ(256, atlas.image.height);
  // Pixels are counted and checked once after the loops, so a bad image gives one failure instead
  // of up to 262,144.
  int outside = 0;
  int opaqueInside[MainAtlas::NumImages] = {};
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 1024; ++x) {
      // Even an alpha of 1 counts as drawn, so a faint soft edge spilling over a rectangle is
      // caught too.
      if (atlas.pixel(x, y)[3] == 0) continue;
      int in = -1;
      for (int i = 0; i < MainAtlas::NumImages; ++i) {
        const Rect& r = AtlasRects[i];
        // The rectangles do not overlap, so at most one matches and it does not matter that the
        // loop runs on after a hit.
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) in = i;
      }
      if (in < 0) ++outside;
      else ++opaqueInside[in];
    }
  }
  EXPECT_EQ(0, outside);
  for (int i = 0; i < MainAtlas::NumImages; ++i) EXPECT_GT(opaqueInside[i], 0) << "empty rectangle " << i;
}

TEST(GameResourcesTest, StripImagesHaveTransparentFirstAndLastColumns) {
  struct Case {
    const char* what;
    const unsigned char* data;
    int size;
    int width, height;
  };
  const Case cases[] = {
      {"TailImage", TailImage::imageData, TailImage::imageDataSize, 32, 8},
      {"BackgroundBar", BackgroundBar::imageData, BackgroundBar::imageDataSize, 256, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d(c.data, c.size);
    // The size checks also keep the loops below inside the decoded buffer.
    ASSERT_EQ(c.width, d.image.width);
    ASSERT_EQ(c.height, d.image.height);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const unsigned char* p = d.pixel(x, y);
        // In the 32-wide image, columns 0 and 31 must be zero in all four channels, colour as well
        // as alpha, and columns 1 to 30 opaque white.
        const bool edge = x == 0 || x == c.width - 1;
        const unsigned char want = edge ? 0 : 255;
        if (p[0] != want || p[1] != want || p[2] != want || p[3] != want) ++wrong;
      }
    }
    EXPECT_EQ(0, wrong);
  }
  // The records point at the compiled-in bytes.
  TailImage tail;
  BackgroundBar bar;
  EXPECT_EQ(TailImage::imageData, tail.imageData);
  // The cast reaches the member through SingleImage. On tail itself the name would find the static
  // on the left, and the check would compare it with itself.
  EXPECT_EQ(TailImage::imageDataSize, static_cast<const SingleImage&>(tail).imageDataSize);
  EXPECT_EQ(BackgroundBar::imageData, static_cast<const SingleImage&>(bar).imageData);
}

TEST(GameResourcesTest, LoadingTheAtlasRegistersImagesAtTheirPixelSizes) {
  RecordingDrawer drawer;
  MainAtlas atlas;
  Decoded decoded(MainAtlas::imageData, MainAtlas::imageDataSize);
  drawer.loadTextureAtlas(decoded.image.pixels, decoded.image.width, decoded.image.height, atlas);
  // Without this, Decoded's destructor would delete the same pixels a second time.
  decoded.image.pixels = nullptr;  // the drawer owns it now
  // The count comes before the lookup because operator[] would insert a missing name and so
  // distort the total checked at the end.
  ASSERT_EQ(1u, drawer.images.count(L"OctagonSegment"));
  EXPECT_EQ(TwoFloats(297, 144), drawer.images[L"OctagonSegment"].size);
  ASSERT_EQ(1u, drawer.images.count(L"ScoreDot"));
  EXPECT_EQ(TwoFloats(30, 30), drawer.images[L"ScoreDot"].size);
  EXPECT_EQ(static_cast<size_t>(MainAtlas::NumImages), drawer.images.size());
}

// The game's eleven items load in eleven frames (atlas, images, font, sounds); the fade starts in
// frame 11 and the switch to the start state comes in frame 60.
TEST(GameResourcesTest, LoadingScreenRunsTheGameListInSixtyFrames) {
  FakeApplication app;
  // The raw pointers here only give access to the recorded data; the shared pointers own both
  // objects, so they must not be deleted by hand.
  RecordingDrawer* recorder = new RecordingDrawer();
  boost::shared_ptr<Drawer> drawer(recorder);
  RecordingSounder* sounder = new RecordingSounder();
  boost::shared_ptr<Sounder> sounderPtr(sounder);
  LoadingScreen screen(app, sounderPtr);

  std::vector<std::wstring> loads;
  int fadeFrame = 0;
  int switchFrame = 0;
  // Frames count from 1, which leaves 0 to mean "not happened yet". The limit of 70 turns a screen
  // that never finishes into a failed check rather than an endless loop.
  for (int n = 1; n <= 70 && switchFrame == 0; ++n) {
    // Leaves only the current frame's calls to collect; otherwise earlier loads would be added
    // again each frame. The checks after the loop rely on images and fontFiles surviving this.
    recorder->clear();
    // The sounder is not cleared between frames, so the old length marks where this frame's new
    // names begin.
    const size_t soundsBefore = sounder->loadedNames.size();
    screen.draw(drawer, 0.0f);
    for (const RecordingDrawer::Call& c : recorder->calls)
      if (c.op != L"fillRect") loads.push_back(c.op + L":" + c.name);
    for (size_t i = soundsBefore; i < sounder->loadedNames.size(); ++i) loads.push_back(L"sound:" + sounder->loadedNames[i]);
    if (fadeFrame == 0 && screen.getFade() > 0) fadeFrame = n;
    if (!app.nextStates.empty()) switchFrame = n;
  }
  EXPECT_EQ(11, fadeFrame);
  EXPECT_EQ(60, switchFrame);
  const std::vector<std::wstring> expected = {
      L"loadTextureAtlas:MainAtlas",  L"loadSingleImage:TailImage",    L"loadSingleImage:BackgroundBar",
      L"loadFont:TitleFont",          L"sound:Music",                  L"sound:AnnounceAgain",
      L"sound:AnnounceGo",            L"sound:AnnounceSquarePoint",    L"sound:AnnounceSquareWins",
      L"sound:AnnounceTrianglePoint", L"sound:AnnounceTriangleWins",
  };
  // Comparing whole lists catches a missing, repeated or reordered load as well as a wrong name.
  EXPECT_EQ(expected, loads);
  ASSERT_EQ(1u, recorder->fontFiles.size());
  EXPECT_EQ(L"Ostrich Bold", recorder->fontFiles[0]);
  EXPECT_EQ(TwoFloats(32, 8), recorder->images[L"TailImage"].size);
  EXPECT_EQ(TwoFloats(256, 1024), recorder->images[L"BackgroundBar"].size);
  // A length above zero shows that each sound's loader reached a file with content, not just that
  // its name was passed on.
  for (const boost::shared_ptr<SoundFileLoader>& loader : sounder->loaders) EXPECT_GT(loader->getFileLength(), 0);
}

}  // namespace
