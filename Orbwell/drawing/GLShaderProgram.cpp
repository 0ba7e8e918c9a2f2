// GLShaderProgram: glCompileShader and glLinkProgram with their status and info logs.
#include "Orbwell/drawing/GLShaderProgram.h"

#include <algorithm>
#include <cstddef>

#include "Orbwell/drawing/GLCheck.h"
#include "Orbwell/drawing/GLExtensions.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"

GLShaderProgram::Built GLShaderProgram::build(const wchar_t* logPrefix, const GLExtensions& gl,
                                              const std::wstring& vertexSource, const std::wstring& fragmentSource,
                                              const std::wstring& name,
                                              const std::function<void(unsigned int program)>& bindAttributes) {
  Built built;
  std::string vertexText;
  std::string fragmentText;
  UTF8File::wstringToChar(vertexSource, vertexText, false);
  UTF8File::wstringToChar(fragmentSource, fragmentText, false);
  const GLuint vertexShader = gl.glCreateShader(GL_VERTEX_SHADER);
  const GLuint fragmentShader = gl.glCreateShader(GL_FRAGMENT_SHADER);
  const GLchar* vertexPtr = vertexText.c_str();
  const GLchar* fragmentPtr = fragmentText.c_str();
  gl.glShaderSource(vertexShader, 1, &vertexPtr, nullptr);
  gl.glShaderSource(fragmentShader, 1, &fragmentPtr, nullptr);
  gl.glCompileShader(vertexShader);
  gl.glCompileShader(fragmentShader);
  GLint status = 0;
  gl.glGetShaderiv(vertexShader, GL_COMPILE_STATUS, &status);
  if (!status) OBW_LOG(logPrefix << L"loadShader(); Could not compile Vertex shader " << name);
  status = 0;
  gl.glGetShaderiv(fragmentShader, GL_COMPILE_STATUS, &status);
  if (!status) OBW_LOG(logPrefix << L"loadShader(); Could not compile Fragment shader " << name);

  built.program = gl.glCreateProgram();
  if (built.program == 0) {
    OBW_LOG(logPrefix << L"Could not create shader program for shader " << name);
    return built;
  }
  gl.glAttachShader(built.program, vertexShader);
  gl.glAttachShader(built.program, fragmentShader);
  if (bindAttributes) bindAttributes(built.program);
  gl.glLinkProgram(built.program);
  status = 0;
  gl.glGetProgramiv(built.program, GL_LINK_STATUS, &status);
  built.linked = status != 0;
  if (!built.linked) OBW_LOG(logPrefix << L"loadShader(); Could not link shader " << name);

  OBW_LOG(L"Vertex shader infolog for " << name);
  printInfoLog(gl, vertexShader);
  OBW_LOG(L"Fragment shader infolog for " << name);
  printInfoLog(gl, fragmentShader);
  OBW_LOG(L"Shader program infolog for " << name);
  printInfoLog(gl, built.program);
  OBW_GL_CHECK();
  return built;
}

void GLShaderProgram::printInfoLog(const GLExtensions& gl, unsigned int object) {
  if (gl.majorVersion < 2 || !gl.shaders) return;
  const bool isShader = gl.glIsShader(object) == GL_TRUE;
  GLint length = 0;
  if (isShader) gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  else gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  OBW_LOG(L"infologLength = " << length);
  if (length <= 0) return;
  std::string text(static_cast<std::size_t>(length), '\0');
  GLsizei written = 0;
  if (isShader) gl.glGetShaderInfoLog(object, length, &written, &text[0]);
  else gl.glGetProgramInfoLog(object, length, &written, &text[0]);
  text.resize(static_cast<std::size_t>(std::max(0, std::min<GLsizei>(written, length))));
  std::wstring wide;
  UTF8File::charToWstring(text, wide);
  OBW_LOG(wide);
}
