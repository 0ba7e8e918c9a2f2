// GLShaderProgram: a GLSL program compiled and linked from wide-string sources, with the messages
// both drawers log on the way.
#pragma once

#include <functional>
#include <string>

class Drawer;
struct GLExtensions;

struct GLShaderProgram {
  struct Built {
    unsigned int program = 0;  // 0 when no program object could be made
    // Flagged for deletion once attached: they live as long as the program (not at all without one).
    unsigned int vertexShader = 0;
    unsigned int fragmentShader = 0;
    bool vertexCompiled = false;
    bool fragmentCompiled = false;
    bool linked = false;
    // Both shaders compiled and the program linked.
    bool usable() const { return program != 0 && vertexCompiled && fragmentCompiled && linked; }
  };

  // Converts both sources to UTF-8, compiles them, and links them into a new program, calling
  // bindAttributes(program) (when given) between attaching and linking; deleting the program
  // deletes the shaders too. Logs compile and link
  // failures (after logPrefix, naming the shader) and then the info logs of both shaders and the
  // program; a failed compile or link still yields the program. Needs gl.shaders.
  static Built build(const wchar_t* logPrefix, const GLExtensions& gl, const std::wstring& vertexSource,
                     const std::wstring& fragmentSource, const std::wstring& name,
                     const std::function<void(unsigned int program)>& bindAttributes = nullptr);
  // A drawer's loadShader up to the program: logs "Loading shader " and the name (after logPrefix);
  // when the drawer cannot support shaders logs "System does not support shaders. Shader ... not
  // loaded." and makes nothing (program 0); otherwise build.
  static Built load(const Drawer& drawer, const wchar_t* logPrefix, const GLExtensions& gl,
                    const std::wstring& vertexSource, const std::wstring& fragmentSource, const std::wstring& name,
                    const std::function<void(unsigned int program)>& bindAttributes = nullptr);
  // As build, logging nothing.
  static Built buildQuietly(const GLExtensions& gl, const std::wstring& vertexSource,
                            const std::wstring& fragmentSource,
                            const std::function<void(unsigned int program)>& bindAttributes = nullptr);
  // Deletes the program of a build, and with it both shaders.
  static void destroy(const GLExtensions& gl, const Built& built);
  // Logs "infologLength = " with the length of the object's info log (a shader's or a program's),
  // then the log itself when there is one; nothing without GL 2.0 shaders.
  static void printInfoLog(const GLExtensions& gl, unsigned int object);
};
