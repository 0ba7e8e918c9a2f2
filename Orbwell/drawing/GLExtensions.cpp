// GLExtensions: glXGetProcAddressARB into a table, support from the version and extension strings.
#include "Orbwell/drawing/GLExtensions.h"

#include <GL/glx.h>

#include <cstring>

namespace {

// Fills a table of OpenGL function pointers and sets a flag for each group of functions that can
// be used. load reads the version and extension strings of the current context, decides from them
// which groups to try and under which names, then looks each function up through GLX. A flag
// becomes true only if its whole group was found, so callers test the flag before using the
// pointers. A GL context must be current before load runs.
template <typename F>
bool lookUp(F& target, const char* name) {
  // GLX may return a non-null address even for a function the context does not support, so a
  // successful look-up proves nothing alone; load checks version or extensions first.
  target = reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
  return target != nullptr;
}

}  // namespace

// Reads the two leading numbers and ignores the rest: "4.6.0 Core" gives 4 and 6. Null or an
// unknown prefix gives false with 0 and 0, while "3" alone gives false but leaves major at 3.
bool GLExtensions::parseVersion(const char* version, int& major, int& minor) {
  major = 0;
  minor = 0;
  if (!version) return false;
  const char* p = version;
  // OpenGL ES strings start with "OpenGL ES "; desktop ones with the number itself.
  if (std::strncmp(p, "OpenGL ES ", 10) == 0) p += 10;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') major = major * 10 + (*p++ - '0');
  if (*p != '.') return false;
  ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') minor = minor * 10 + (*p++ - '0');
  return true;
}

// Matches whole space-separated words, as one extension name can be the start of another:
// "GL_EXT_texture" must not be found in "GL_EXT_texture3D".
bool GLExtensions::hasExtension(const char* extensions, const char* name) {
  if (!extensions || !name || !*name) return false;
  const std::size_t length = std::strlen(name);
  // Skipping the full length after a partial match loses nothing, because a name without spaces
  // cannot contain the start of another word.
  for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool startsWord = p == extensions || p[-1] == ' ';
    const bool endsWord = p[length] == ' ' || p[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

bool GLExtensions::offersVertexArrayObjects(int majorVersion, const char* extensions) {
  return majorVersion >= 3 || hasExtension(extensions, "GL_ARB_vertex_array_object");
}

bool GLExtensions::contextIsCurrent() { return glXGetCurrentContext() != nullptr; }

// Starts from a fresh table, so a repeated call keeps no pointers or flags from an earlier
// context.
void GLExtensions::load() {
  *this = GLExtensions();
  // Says that load has run, not that anything was found.
  loaded = true;
  // The result is not needed: an unreadable version leaves 0.0, which fails the version tests and
  // leaves only the extension string to decide.
  parseVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), majorVersion, minorVersion);
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // Major and minor are compared as separate integers, so 1.10 would count as later than 1.3.
  const bool atLeast13 = majorVersion > 1 || (majorVersion == 1 && minorVersion >= 3);

  if (hasExtension(extensions, "GL_ARB_multitexture")) {
    multitexture = lookUp(glActiveTextureARB, "glActiveTextureARB") &&
                   lookUp(glMultiTexCoord2fARB, "glMultiTexCoord2fARB");
  } else if (atLeast13) {
    multitexture = lookUp(glActiveTextureARB, "glActiveTexture") &&
                   lookUp(glMultiTexCoord2fARB, "glMultiTexCoord2f");
  }

  // The core 3.0 and ARB functions take the same arguments as the EXT ones.
  const bool ext = hasExtension(extensions, "GL_EXT_framebuffer_object");
  const bool core = majorVersion >= 3 || hasExtension(extensions, "GL_ARB_framebuffer_object");
  if (ext || core) {
    // The EXT names are preferred when both are offered: "glGenFramebuffers" becomes
    // "glGenFramebuffersEXT", or stays bare for core and ARB.
    const char* suffix = ext ? "EXT" : "";
    auto named = [suffix](const char* base) { return std::string(base) + suffix; };
    // The chain stops at the first missing function, leaving earlier pointers set and later ones
    // not looked up. Each temporary string lives until the whole expression ends, long enough for
    // its look-up.
    framebufferObject = lookUp(glGenFramebuffersEXT, named("glGenFramebuffers").c_str()) &&
                        lookUp(glDeleteFramebuffersEXT, named("glDeleteFramebuffers").c_str()) &&
                        lookUp(glBindFramebufferEXT, named("glBindFramebuffer").c_str()) &&
                        lookUp(glGenRenderbuffersEXT, named("glGenRenderbuffers").c_str()) &&
                        lookUp(glDeleteRenderbuffersEXT, named("glDeleteRenderbuffers").c_str()) &&
                        lookUp(glBindRenderbufferEXT, named("glBindRenderbuffer").c_str()) &&
                        lookUp(glRenderbufferStorageEXT, named("glRenderbufferStorage").c_str()) &&
                        lookUp(glFramebufferRenderbufferEXT, named("glFramebufferRenderbuffer").c_str()) &&
                        lookUp(glFramebufferTexture2DEXT, named("glFramebufferTexture2D").c_str()) &&
                        lookUp(glCheckFramebufferStatusEXT, named("glCheckFramebufferStatus").c_str());
  }

  // Blend equations have no flag here; the pointer itself shows whether the function was found.
  if (majorVersion > 1 || (majorVersion == 1 && minorVersion >= 4) || hasExtension(extensions, "GL_ARB_imaging")) {
    lookUp(glBlendEquation, "glBlendEquation");
  } else if (hasExtension(extensions, "GL_EXT_blend_minmax")) {
    lookUp(glBlendEquation, "glBlendEquationEXT");
  }

  if (majorVersion >= 2) {
    shaders = lookUp(glCreateShader, "glCreateShader") && lookUp(glShaderSource, "glShaderSource") &&
              lookUp(glCompileShader, "glCompileShader") && lookUp(glGetShaderiv, "glGetShaderiv") &&
              lookUp(glGetShaderInfoLog, "glGetShaderInfoLog") && lookUp(glCreateProgram, "glCreateProgram") &&
              lookUp(glAttachShader, "glAttachShader") && lookUp(glLinkProgram, "glLinkProgram") &&
              lookUp(glGetProgramiv, "glGetProgramiv") && lookUp(glGetProgramInfoLog, "glGetProgramInfoLog") &&
              lookUp(glUseProgram, "glUseProgram") && lookUp(glDeleteProgram, "glDeleteProgram") &&
              lookUp(glGetUniformLocation, "glGetUniformLocation") && lookUp(glUniform1i, "glUniform1i") &&
              lookUp(glUniform1f, "glUniform1f") && lookUp(glIsShader, "glIsShader") &&
              lookUp(glDeleteShader, "glDeleteShader") && lookUp(glBindAttribLocation, "glBindAttribLocation") &&
              lookUp(glGetAttribLocation, "glGetAttribLocation") &&
              lookUp(glEnableVertexAttribArray, "glEnableVertexAttribArray") &&
              lookUp(glVertexAttribPointer, "glVertexAttribPointer") && lookUp(glUniform4f, "glUniform4f") &&
              lookUp(glUniformMatrix4fv, "glUniformMatrix4fv");
  }

  if (majorVersion > 1 || (majorVersion == 1 && minorVersion >= 5)) {
    bufferObjects = lookUp(glGenBuffers, "glGenBuffers") && lookUp(glDeleteBuffers, "glDeleteBuffers") &&
                    lookUp(glBindBuffer, "glBindBuffer") && lookUp(glBufferData, "glBufferData") &&
                    lookUp(glBufferSubData, "glBufferSubData") && lookUp(glIsBuffer, "glIsBuffer");
  }

  // Decided from the version and the extension string alone; the ARB functions carry the core names.
  if (offersVertexArrayObjects(majorVersion, extensions)) {
    // When this stays false, GLESDrawer::bindVertexArray records the name but makes no GL call.
    vertexArrayObjects = lookUp(glGenVertexArrays, "glGenVertexArrays") &&
                         lookUp(glDeleteVertexArrays, "glDeleteVertexArrays") &&
                         lookUp(glBindVertexArray, "glBindVertexArray") &&
                         lookUp(glIsVertexArray, "glIsVertexArray");
  }
}
