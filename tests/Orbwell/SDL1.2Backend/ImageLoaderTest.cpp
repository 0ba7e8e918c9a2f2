// Tests of ImageLoader on coloured PNG and JPEG fixtures: channel order, premultiplication,
// packing, the pixel formats it refuses, and failures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Orbwell/SDL1.2Backend/ImageLoader.h"
#include "support/LogCapture.h"

namespace {

std::string fixture(const char* name) { return std::string(ORBWELL_TEST_DATA_DIR) + "/images/" + name; }

std::vector<char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FilePath widePath(const std::string& path) { return FilePath(std::wstring(path.begin(), path.end())); }

// Owns the decoded buffer for the test's length.
struct Decoded {
  explicit Decoded(ImageLoader::ImageData d) : data(d) {}
  ~Decoded() { delete[] data.pixels; }
  std::vector<int> pixel(int x, int y) const {
    const unsigned char* p = data.pixels + (y * data.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  ImageLoader::ImageData data;
};

struct ExactCase {
  const char* file;
  int width, height;
  std::vector<std::vector<int>> pixels;  // row by row, RGBA
};

class ImageLoaderExactTest : public ::testing::TestWithParam<ExactCase> {};

// Each fixture decoded from memory and from disk gives the same exact bytes.
TEST_P(ImageLoaderExactTest, DecodesToPremultipliedRgba) {
  const ExactCase& c = GetParam();
  const std::vector<char> bytes = readBytes(fixture(c.file));
  ASSERT_FALSE(bytes.empty()) << c.file;
  ImageLoader loader;
  Decoded fromMemory(loader.loadImage(bytes.data(), static_cast<unsigned int>(bytes.size())));
  Decoded fromFile(loader.loadImage(widePath(fixture(c.file))));
  for (const Decoded* d : {&fromMemory, &fromFile}) {
    ASSERT_NE(d->data.pixels, nullptr) << c.file;
    ASSERT_EQ(d->data.width, c.width);
    ASSERT_EQ(d->data.height, c.height);
    for (int i = 0; i < c.width * c.height; ++i) {
      EXPECT_EQ(d->pixel(i % c.width, i / c.width), c.pixels[i]) << c.file << " pixel " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ImageLoaderExactTest,
    ::testing::Values(
        // Red, green, blue must not swap; (200, 100, 50) at alpha 128 premultiplies to (100, 50, 25).
        ExactCase{"rgba8.png", 3, 2,
                  {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                   {100, 50, 25, 128}, {128, 128, 128, 128}, {0, 0, 0, 0}}},
        // 24-bit rows of 9 bytes (the surface pads them): opaque and unchanged, packed 12 bytes a row.
        ExactCase{"rgb8.png", 3, 2,
                  {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                   {10, 20, 30, 255}, {128, 64, 32, 255}, {255, 255, 255, 255}}},
        // 16 bits a sample are reduced to 8 by the decoder.
        ExactCase{"rgba16.png", 2, 1, {{255, 0, 0, 255}, {0, 0, 128, 128}}},
        // Grey with alpha is widened to RGBA by the decoder.
        ExactCase{"greyalpha.png", 2, 1, {{200, 200, 200, 255}, {50, 50, 50, 128}}}),
    [](const ::testing::TestParamInfo<ExactCase>& info) {
      std::string name = info.param.file;
      for (char& ch : name) if (ch == '.') ch = '_';
      return name;
    });

TEST(ImageLoaderTest, JpegKeepsItsColoursInOrder) {
  ImageLoader loader;
  LogCapture log;
  Decoded d(loader.loadImage(widePath(fixture("redblue.jpg"))));
  ASSERT_NE(d.data.pixels, nullptr);
  EXPECT_EQ(d.data.width, 16);
  EXPECT_EQ(d.data.height, 8);
  EXPECT_TRUE(log.anyContaining(L"SDL1.2ImageLoader: Image 24bit.  Assuming 24bit RGB format."));
  for (int y : {0, 7}) {
    const std::vector<int> left = d.pixel(1, y);
    const std::vector<int> right = d.pixel(14, y);
    EXPECT_GT(left[0], 220);
    EXPECT_LT(left[2], 40);
    EXPECT_LT(right[0], 40);
    EXPECT_GT(right[2], 220);
    EXPECT_EQ(left[3], 255);
    EXPECT_EQ(right[3], 255);
  }
}

// Palette and grey images decode to 8-bit surfaces, which the loader refuses with both messages.
TEST(ImageLoaderTest, EightBitSurfacesAreRefused) {
  for (const char* file : {"palette.png", "grey.png"}) {
    ImageLoader loader;
    const std::vector<char> bytes = readBytes(fixture(file));
    LogCapture log;
    ImageLoader::ImageData d = loader.loadImage(bytes.data(), static_cast<unsigned int>(bytes.size()));
    EXPECT_EQ(d.pixels, nullptr) << file;
    EXPECT_EQ(d.width, 0);
    EXPECT_EQ(d.height, 0);
    const int refused = log.firstContaining(L"Image neither 32- or 24-bits.");
    const int loaded = log.firstContaining(L"SDL1.2ImageLoader: Image loaded from memory.");
    EXPECT_GE(refused, 0) << file;
    EXPECT_GT(loaded, refused) << file;
  }
}

TEST(ImageLoaderTest, LargeImageIsWarnedAboutAndReturnedWhole) {
  ImageLoader loader;
  LogCapture log;
  Decoded d(loader.loadImage(widePath(fixture("wide2048x16.png"))));
  ASSERT_NE(d.data.pixels, nullptr);
  EXPECT_EQ(d.data.width, 2048);
  EXPECT_EQ(d.data.height, 16);
  EXPECT_EQ(d.pixel(2047, 15), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_TRUE(log.anyContaining(L"dimensions greater than 1024 (2048x16)"));
}

// Two bytes, most significant first, at `at`.
void putBigEndian16(std::vector<char>& bytes, std::size_t at, int value) {
  bytes.at(at) = static_cast<char>(value >> 8);
  bytes.at(at + 1) = static_cast<char>(value & 0xFF);
}

// A header that claims more than 16384 pixels a side is refused before anything is decoded: a
// 237-byte JPEG claiming 12040 x 58112 pixels took gigabytes and seconds to decode into nothing
// usable. Only PNG and JPEG are decoded at all.
TEST(ImageLoaderTest, OversizedImagesAndOtherFormatsAreRefusedBeforeDecoding) {
  std::vector<char> bomb = readBytes(fixture("redblue.jpg"));
  const std::string marker = "\xFF\xC0";  // its start of frame: length, precision, height, width
  const std::size_t frame = std::string(bomb.begin(), bomb.end()).find(marker);
  ASSERT_NE(frame, std::string::npos);
  putBigEndian16(bomb, frame + 5, 58112);
  putBigEndian16(bomb, frame + 7, 12040);
  // The decoder reads FF 00 as a stuffed zero and goes on to the next marker: a frame claiming
  // 16 x 20000 behind one, then a comment holding the real 16 x 8 frame, which the decoder skips.
  const std::vector<char> original = readBytes(fixture("redblue.jpg"));
  const std::size_t frameEnd = frame + 2 + ((static_cast<unsigned char>(original.at(frame + 2)) << 8) |
                                            static_cast<unsigned char>(original.at(frame + 3)));
  const std::vector<char> realFrame(original.begin() + frame, original.begin() + frameEnd);
  std::vector<char> tallFrame = realFrame;
  putBigEndian16(tallFrame, 5, 20000);
  putBigEndian16(tallFrame, 7, 16);
  std::vector<char> hidden(original.begin(), original.begin() + frame);
  const std::vector<char> stuffedZero = {'\xFF', '\0', '\0', static_cast<char>(2 + tallFrame.size() + 4)};
  hidden.insert(hidden.end(), stuffedZero.begin(), stuffedZero.end());
  hidden.insert(hidden.end(), tallFrame.begin(), tallFrame.end());
  const std::vector<char> comment = {'\xFF', '\xFE', '\0', static_cast<char>(2 + realFrame.size())};
  hidden.insert(hidden.end(), comment.begin(), comment.end());
  hidden.insert(hidden.end(), realFrame.begin(), realFrame.end());
  hidden.insert(hidden.end(), original.begin() + frameEnd, original.end());
  // 1 x 1 24-bit BMP, which SDL_image could decode.
  std::vector<char> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                           24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           static_cast<char>(255), 0, 0};
  struct Case {
    const char* what;
    std::vector<char> bytes;
    int width;  // 0: refused
    std::wstring message;
  } cases[] = {
      {"16384 tall", readBytes(fixture("tall1x16384.png")), 1, L"SDL1.2ImageLoader: Image loaded from memory."},
      {"16385 tall", readBytes(fixture("tall1x16385.png")), 0,
       L"SDL1.2ImageLoader: Could not load image. Image size 1x16385 is larger than 16384 a side."},
      {"JPEG bomb", bomb, 0,
       L"SDL1.2ImageLoader: Could not load image. Image size 12040x58112 is larger than 16384 a side."},
      {"JPEG frame behind a stuffed zero", hidden, 0,
       L"SDL1.2ImageLoader: Could not load image. Image size 16x20000 is larger than 16384 a side."},
      {"BMP", bmp, 0, L"SDL1.2ImageLoader: Could not load image from memory."},
  };
  for (const Case& c : cases) {
    ImageLoader loader;
    LogCapture log;
    Decoded d(loader.loadImage(c.bytes.data(), static_cast<unsigned int>(c.bytes.size())));
    EXPECT_EQ(d.data.width, c.width) << c.what;
    EXPECT_EQ(d.data.pixels != nullptr, c.width > 0) << c.what;
    EXPECT_EQ(log.countContaining(c.message), 1) << c.what;
    if (c.width == 0) {
      EXPECT_FALSE(log.anyContaining(L"Image loaded")) << c.what;
    }
  }
  // From a file the same.
  ImageLoader loader;
  LogCapture log;
  Decoded fromFile(loader.loadImage(widePath(fixture("tall1x16385.png"))));
  EXPECT_EQ(fromFile.data.pixels, nullptr);
  EXPECT_TRUE(log.anyContaining(L"Image size 1x16385 is larger than 16384 a side."));
}

TEST(ImageLoaderTest, FailuresGiveTheEmptyResultWithoutWarning) {
  ImageLoader loader;
  LogCapture log;
  const char notAnImage[] = "this is plainly not a PNG or a JPEG file";
  ImageLoader::ImageData bad = loader.loadImage(notAnImage, sizeof notAnImage);
  ImageLoader::ImageData none = loader.loadImage(nullptr, 0);
  ImageLoader::ImageData missing = loader.loadImage(FilePath(L"/nonexistent/folder/image.png"));
  // A PNG cut short after its header.
  std::vector<char> truncated = readBytes(fixture("rgba8.png"));
  truncated.resize(40);
  ImageLoader::ImageData cut = loader.loadImage(truncated.data(), static_cast<unsigned int>(truncated.size()));
  for (const ImageLoader::ImageData& d : {bad, none, missing, cut}) {
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_EQ(d.width, 0);
    EXPECT_EQ(d.height, 0);
  }
  EXPECT_EQ(log.countContaining(L"SDL1.2ImageLoader: Could not load image from memory."), 3);
  EXPECT_TRUE(log.anyContaining(L"SDL1.2ImageLoader: Could not load image from file: /nonexistent/folder/image.png"));
  EXPECT_FALSE(log.anyContaining(L"greater than 1024"));
}

}  // namespace
