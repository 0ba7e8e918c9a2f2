// GLCheck: OBW_GL_CHECK() logs every pending OpenGL error with file and line when the build
// defines ORBWELL_GL_CHECKS (a debug aid); otherwise it compiles to nothing.
#pragma once

#ifdef ORBWELL_GL_CHECKS

#include <GL/gl.h>

#include "Orbwell/helper/DebugLogFile.h"

namespace orbwellgl {
inline void checkErrors(const char* file, int line) {
  // glGetError returns one flag per call; a bounded loop also ends without a context.
  for (int i = 0; i < 16; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    OBW_LOG(L"GLCheck: OpenGL error 0x" << std::hex << error << std::dec << L" at " << file << L":" << line);
  }
}
}  // namespace orbwellgl

#define OBW_GL_CHECK() orbwellgl::checkErrors(__FILE__, __LINE__)

#else

#define OBW_GL_CHECK() ((void)0)

#endif
