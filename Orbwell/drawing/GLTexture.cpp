// GLTexture: glTexImage2D and glTexSubImage2D with the loaders' settings, behind power-of-two padding.
#include "Orbwell/drawing/GLTexture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "Orbwell/drawing/GLCheck.h"
#include "Orbwell/drawing/TexturePadding.h"
#include "Orbwell/helper/DebugLogFile.h"

// Creates and updates RGBA textures on whatever texture unit is active. uploadPadded has
// TexturePadding bring an image to power-of-two sides and passes the result to create, while
// insert overwrites a rectangle of an existing texture. Both create and insert apply setParameters
// while their texture is bound and leave texture 0 bound, so a caller that remembers its bound
// texture must bind again.
GLTexture::Upload GLTexture::uploadPadded(unsigned char* pixels, int width, int height, bool linearFiltering,
                                          const wchar_t* logPrefix) {
  Upload result;
  TexturePadding padded;
  if (!TexturePadding::prepare(pixels, width, height, padded)) {
    // Sides below 1 are refused without a message, as an atlas without entries is.
    if (width >= 1 && height >= 1) {
      OBW_LOG(logPrefix << L"Could not make a texture of " << width << L"x" << height);
    }
    return result;
  }
  if (padded.padded) {
    OBW_LOG(logPrefix << L"Image is not power-of-two. Making it so.");
    OBW_LOG(logPrefix << L"Updated image dimensions: " << width << L"x" << height << L"(image) : "
                      << padded.textureWidth << L"x" << padded.textureHeight << L"(texture)");
  }
  result.texture = create(padded.pixels, padded.textureWidth, padded.textureHeight, linearFiltering);
  // glTexImage2D has copied the pixels by now, so the buffer is no longer needed.
  delete[] padded.pixels;
  result.textureWidth = padded.textureWidth;
  result.textureHeight = padded.textureHeight;
  result.textureSize = padded.textureSize;
  return result;
}

unsigned int GLTexture::create(const unsigned char* pixels, int width, int height, bool linearFiltering) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Only level 0 exists, and the default minifying filter expects mipmaps; without this call the
  // texture would be incomplete and could not be sampled.
  setParameters(linearFiltering);
  glBindTexture(GL_TEXTURE_2D, 0);
  OBW_GL_CHECK();
  return texture;
}

void GLTexture::insert(unsigned int texture, int x, int y, const unsigned char* pixels, int width, int height,
                       int side, bool linearFiltering) {
  // Only the part inside the texture is written; rows of the buffer stay `width` pixels apart.
  const int uploadWidth = std::min(width, side - x);
  // With side 256, a glyph 20 pixels high at y = 250 uploads 6 rows. x and y must not be negative,
  // as only the right and bottom edges are clipped.
  const int uploadHeight = std::min(height, side - y);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (uploadWidth > 0 && uploadHeight > 0) {
    // Makes GL step a full buffer row even when fewer pixels are uploaded; otherwise a clipped
    // glyph would come out skewed.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, uploadWidth, uploadHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The row length is context state, so a leftover value would distort later uploads of other
    // widths.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  setParameters(linearFiltering);
  glBindTexture(GL_TEXTURE_2D, 0);
  OBW_GL_CHECK();
}

void GLTexture::setParameters(bool linearFiltering) {
  const GLint filter = linearFiltering ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
