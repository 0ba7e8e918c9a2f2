// GLShaderProgram: glCompileShader and glLinkProgram with their status and info logs.
#include "Orbwell/drawing/GLShaderProgram.h"

#include <algorithm>
#include <cstddef>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/GLCheck.h"
#include "Orbwell/drawing/GLExtensions.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"

namespace {

// Turns a pair of GLSL sources into a linked program and reports how each stage went. load checks
// that the drawer supports shaders before any GL call, then hands over to build, which lets
// buildQuietly do the GL work and logs from the returned Built. Failures travel as flags in that
// record, not as exceptions, so callers test usable(). The program in it belongs to the caller,
// who gives it back through destroy.
GLuint compile(const GLExtensions& gl, GLenum type, const std::wstring& source, bool& compiled) {
  std::string text;
  UTF8File::wstringToChar(source, text, false);
  const GLuint shader = gl.glCreateShader(type);
  const GLchar* ptr = text.c_str();
  // The null length array makes GL read up to the terminating zero. GL copies the text during this
  // call, so the local string may go when the function returns.
  gl.glShaderSource(shader, 1, &ptr, nullptr);
  gl.glCompileShader(shader);
  GLint status = 0;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  compiled = status != 0;
  return shader;
}

}  // namespace

GLShaderProgram::Built GLShaderProgram::buildQuietly(const GLExtensions& gl, const std::wstring& vertexSource,
                                                     const std::wstring& fragmentSource,
                                                     const std::function<void(unsigned int program)>& bindAttributes) {
  Built built;
  built.vertexShader = compile(gl, GL_VERTEX_SHADER, vertexSource, built.vertexCompiled);
  built.fragmentShader = compile(gl, GL_FRAGMENT_SHADER, fragmentSource, built.fragmentCompiled);
  built.program = gl.glCreateProgram();
  // Without a program object nothing can be attached or linked, and linked keeps its initial
  // false.
  if (built.program != 0) {
    gl.glAttachShader(built.program, built.vertexShader);
    gl.glAttachShader(built.program, built.fragmentShader);
    // Attribute locations take effect at link time, so binding them after glLinkProgram would
    // leave this link unchanged.
    if (bindAttributes) bindAttributes(built.program);
    // Linking is tried even after a failed compile; it then fails as well, and its info log is
    // still there to be printed.
    gl.glLinkProgram(built.program);
    GLint status = 0;
    gl.glGetProgramiv(built.program, GL_LINK_STATUS, &status);
    built.linked = status != 0;
  }
  // Attached, the shaders are only flagged: they stay readable (their info logs) and go with the
  // program. Without a program they go now.
  gl.glDeleteShader(built.vertexShader);
  gl.glDeleteShader(built.fragmentShader);
  OBW_GL_CHECK();
  return built;
}

GLShaderProgram::Built GLShaderProgram::build(const wchar_t* logPrefix, const GLExtensions& gl,
                                              const std::wstring& vertexSource, const std::wstring& fragmentSource,
                                              const std::wstring& name,
                                              const std::function<void(unsigned int program)>& bindAttributes) {
  const Built built = buildQuietly(gl, vertexSource, fragmentSource, bindAttributes);
  if (!built.vertexCompiled) OBW_LOG(logPrefix << L"loadShader(); Could not compile Vertex shader " << name);
  if (!built.fragmentCompiled) OBW_LOG(logPrefix << L"loadShader(); Could not compile Fragment shader " << name);
  // The return comes before the info logs: with no program to hold them, both shaders are already
  // deleted and their names can no longer be queried.
  if (built.program == 0) {
    OBW_LOG(logPrefix << L"Could not create shader program for shader " << name);
    return built;
  }
  if (!built.linked) OBW_LOG(logPrefix << L"loadShader(); Could not link shader " << name);

  // Logged after a success too, since drivers may put warnings there.
  OBW_LOG(L"Vertex shader infolog for " << name);
  printInfoLog(gl, built.vertexShader);
  OBW_LOG(L"Fragment shader infolog for " << name);
  printInfoLog(gl, built.fragmentShader);
  OBW_LOG(L"Shader program infolog for " << name);
  printInfoLog(gl, built.program);
  OBW_GL_CHECK();
  return built;
}

GLShaderProgram::Built GLShaderProgram::load(const Drawer& drawer, const wchar_t* logPrefix, const GLExtensions& gl,
                                             const std::wstring& vertexSource, const std::wstring& fragmentSource,
                                             const std::wstring& name,
                                             const std::function<void(unsigned int program)>& bindAttributes) {
  OBW_LOG(logPrefix << L"Loading shader " << name);
  if (!drawer.canSupport(Drawer::Shaders)) {
    OBW_LOG(logPrefix << L"System does not support shaders. Shader " << name << L" not loaded.");
    // An empty Built has program 0, so usable() is false and destroy deletes nothing.
    return Built();
  }
  return build(logPrefix, gl, vertexSource, fragmentSource, name, bindAttributes);
}

void GLShaderProgram::destroy(const GLExtensions& gl, const Built& built) {
  // This also detaches both shaders, which completes the deletion flagged in buildQuietly. A
  // program that is current stays alive until another one replaces it.
  if (built.program != 0) gl.glDeleteProgram(built.program);
  OBW_GL_CHECK();
}

void GLShaderProgram::printInfoLog(const GLExtensions& gl, unsigned int object) {
  if (gl.majorVersion < 2 || !gl.shaders) return;
  // Shaders and programs share one set of names in GL, so this query tells which pair of calls
  // fits the object.
  const bool isShader = gl.glIsShader(object) == GL_TRUE;
  GLint length = 0;
  if (isShader) gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  else gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  OBW_LOG(L"infologLength = " << length);
  if (length <= 0) return;
  // The reported length counts the terminating zero, so the buffer has room for it.
  std::string text(static_cast<std::size_t>(length), '\0');
  GLsizei written = 0;
  if (isShader) gl.glGetShaderInfoLog(object, length, &written, &text[0]);
  else gl.glGetProgramInfoLog(object, length, &written, &text[0]);
  // written leaves out the terminating zero: a length of 12 with 11 characters written gives a
  // text of 11. The clamp keeps the new size between 0 and the buffer's length.
  text.resize(static_cast<std::size_t>(std::max(0, std::min<GLsizei>(written, length))));
  std::wstring wide;
  UTF8File::charToWstring(text, wide);
  OBW_LOG(wide);
}
