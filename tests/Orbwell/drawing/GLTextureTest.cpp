// Tests of the drawers' texture uploads on a real OpenGL context, read back from the texture itself:
// the padded upload with its messages and settings, and a glyph written into an atlas at its edge.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "Orbwell/drawing/GLTexture.h"
#include "support/GLDrawerFixture.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"

namespace {

class GLTextureTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gltest::openWindow(64, 64, error)) << error;
  }
  void TearDown() override { gltest::closeWindow(); }

  // The texture's level 0 as RGBA bytes, top row first as uploaded.
  static std::vector<unsigned char> readBack(unsigned int texture, int width, int height) {
    std::vector<unsigned char> out(static_cast<size_t>(width) * height * 4, 0xEE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
  }
  static int boundTexture() {
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return bound;
  }
  static int parameter(unsigned int texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
  }
};

// Pixel (x, y) holds (x, y, 7, 255): every pixel tells where it came from.
unsigned char* coordinateImage(int w, int h) {
  return gltest::makeImage(w, h, [](int x, int y, unsigned char* p) { gltest::setRgba(p, x, y, 7, 255); });
}

TEST_F(GLTextureTest, APaddedUploadRepeatsTheEdgesAndSaysSoAfterThePrefix) {
  LogCapture log;
  const GLTexture::Upload upload = GLTexture::uploadPadded(coordinateImage(3, 2), 3, 2, true, L"Prefix: ");
  ASSERT_NE(upload.texture, 0u);
  EXPECT_EQ(boundTexture(), 0);
  EXPECT_EQ(upload.textureWidth, 4);
  EXPECT_EQ(upload.textureHeight, 2);
  EXPECT_EQ(upload.textureSize, TwoFloats(0.75f, 1.0f));
  const int first = log.firstContaining(L"Prefix: Image is not power-of-two. Making it so.");
  EXPECT_GE(first, 0);
  EXPECT_EQ(log.firstContaining(L"Prefix: Updated image dimensions: 3x2(image) : 4x2(texture)"), first + 1);

  const std::vector<unsigned char> texels = readBack(upload.texture, 4, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const unsigned char* t = &texels[(y * 4 + x) * 4];
      const int wantX = x < 3 ? x : 2;  // the padding column repeats the row's last pixel
      EXPECT_EQ(t[0], wantX) << x << "," << y;
      EXPECT_EQ(t[1], y) << x << "," << y;
    }
  }
  EXPECT_EQ(parameter(upload.texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(parameter(upload.texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(parameter(upload.texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(parameter(upload.texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

TEST_F(GLTextureTest, PowerOfTwoSidesUploadUnchangedAndRefusedBuffersMakeNoTexture) {
  LogCapture log;
  const GLTexture::Upload upload = GLTexture::uploadPadded(coordinateImage(4, 2), 4, 2, false, L"Prefix: ");
  ASSERT_NE(upload.texture, 0u);
  EXPECT_EQ(upload.textureSize, TwoFloats(1.0f, 1.0f));
  EXPECT_FALSE(log.anyContaining(L"power-of-two"));
  EXPECT_FALSE(log.anyContaining(L"Updated image dimensions"));
  EXPECT_EQ(parameter(upload.texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(readBack(upload.texture, 4, 2)[(1 * 4 + 3) * 4], 3);

  EXPECT_EQ(GLTexture::uploadPadded(new unsigned char[16](), 0, 4, true, L"Prefix: ").texture, 0u);
  EXPECT_EQ(log.countContaining(L"Prefix: "), 0);
  EXPECT_EQ(GLTexture::uploadPadded(nullptr, 4, 4, true, L"Prefix: ").texture, 0u);
  EXPECT_TRUE(log.anyContaining(L"Prefix: Could not make a texture of 4x4"));
}

TEST_F(GLTextureTest, AGlyphAtTheAtlasEdgeIsClippedAndKeepsItsRows) {
  const int side = 8;
  const std::vector<unsigned char> empty(side * side * 4, 0);
  const unsigned int atlas = GLTexture::create(empty.data(), side, side, true);
  ASSERT_NE(atlas, 0u);
  EXPECT_EQ(boundTexture(), 0);
  // A 3 x 2 glyph at (6, 5): its third column lies beyond the atlas.
  unsigned char* glyph = coordinateImage(3, 2);
  GLTexture::insert(atlas, 6, 5, glyph, 3, 2, side, true);
  delete[] glyph;
  EXPECT_EQ(boundTexture(), 0);
  GLint rowLength = -1;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  EXPECT_EQ(rowLength, 0);

  const std::vector<unsigned char> texels = readBack(atlas, side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const unsigned char* t = &texels[(y * side + x) * 4];
      const bool inGlyph = x >= 6 && y >= 5 && y < 7;
      // Glyph pixel (gx, gy) reads (gx, gy, 7, 255); the rest of the atlas stays empty.
      EXPECT_EQ(t[0], inGlyph ? x - 6 : 0) << x << "," << y;
      EXPECT_EQ(t[1], inGlyph ? y - 5 : 0) << x << "," << y;
      EXPECT_EQ(t[3], inGlyph ? 255 : 0) << x << "," << y;
    }
  }
}

}  // namespace
