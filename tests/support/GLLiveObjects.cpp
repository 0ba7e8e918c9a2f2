// GLLiveObjects: glIs* over every name below a freshly generated one.
#define GL_GLEXT_PROTOTYPES
#include "support/GLLiveObjects.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

namespace gltest {

std::ostream& operator<<(std::ostream& out, const LiveObjects& l) {
  return out << l.textures << " textures, " << l.buffers << " buffers, " << l.vertexArrays << " vertex arrays, "
             << l.programsAndShaders << " programs and shaders";
}

LiveObjects LiveObjectCounter::count() {
  GLuint probe[4] = {0, 0, 0, 0};
  glGenTextures(1, &probe[0]);
  glGenBuffers(1, &probe[1]);
  glGenVertexArrays(1, &probe[2]);
  // One probe serves shaders and programs, as both draw their names from the same sequence.
  probe[3] = glCreateShader(GL_VERTEX_SHADER);
  // The probes are deleted at once so that they do not add to what later calls count.
  glDeleteShader(probe[3]);
  glDeleteTextures(1, &probe[0]);
  glDeleteBuffers(1, &probe[1]);
  glDeleteVertexArrays(1, &probe[2]);
  for (int i = 0; i < 4; ++i) {
    // Since last starts at zero, this also fails on the first call if GL gave no name.
    EXPECT_GT(probe[i], last[i]) << "a name was handed out again, so the count may miss objects";
    last[i] = probe[i];
  }
  LiveObjects live;
  // Stops below the probe: with a fresh name of 5, names 1 to 4 are asked about. Deleted names
  // answer false and add nothing.
  for (GLuint n = 1; n < probe[0]; ++n) live.textures += glIsTexture(n) ? 1 : 0;
  for (GLuint n = 1; n < probe[1]; ++n) live.buffers += glIsBuffer(n) ? 1 : 0;
  for (GLuint n = 1; n < probe[2]; ++n) live.vertexArrays += glIsVertexArray(n) ? 1 : 0;
  for (GLuint n = 1; n < probe[3]; ++n) live.programsAndShaders += (glIsProgram(n) || glIsShader(n)) ? 1 : 0;
  return live;
}

}  // namespace gltest
