// GLExtensions: the OpenGL entry points beyond 1.1 that the drawers use, loaded once per context.
#pragma once

#include <string>

#include <GL/gl.h>
#include <GL/glext.h>

struct GLExtensions {
  // ARB multitexture (or core 1.3).
  PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
  PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
  // EXT frame-buffer objects (or the core 3.0 functions of the same shape).
  PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT = nullptr;
  PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT = nullptr;
  PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT = nullptr;
  PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffersEXT = nullptr;
  PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffersEXT = nullptr;
  PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbufferEXT = nullptr;
  PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorageEXT = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT = nullptr;
  // Blend equations (core 1.4, or the imaging subset / EXT_blend_minmax).
  PFNGLBLENDEQUATIONPROC glBlendEquation = nullptr;
  // GL 2.0 shader objects.
  PFNGLCREATESHADERPROC glCreateShader = nullptr;
  PFNGLSHADERSOURCEPROC glShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC glCompileShader = nullptr;
  PFNGLGETSHADERIVPROC glGetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog = nullptr;
  PFNGLCREATEPROGRAMPROC glCreateProgram = nullptr;
  PFNGLATTACHSHADERPROC glAttachShader = nullptr;
  PFNGLLINKPROGRAMPROC glLinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC glGetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog = nullptr;
  PFNGLUSEPROGRAMPROC glUseProgram = nullptr;
  PFNGLDELETEPROGRAMPROC glDeleteProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation = nullptr;
  PFNGLUNIFORM1IPROC glUniform1i = nullptr;
  PFNGLUNIFORM1FPROC glUniform1f = nullptr;
  PFNGLISSHADERPROC glIsShader = nullptr;
  PFNGLDELETESHADERPROC glDeleteShader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC glBindAttribLocation = nullptr;
  PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer = nullptr;
  PFNGLUNIFORM4FPROC glUniform4f = nullptr;
  PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv = nullptr;
  // GL 1.5 buffer objects.
  PFNGLGENBUFFERSPROC glGenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC glDeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC glBindBuffer = nullptr;
  PFNGLBUFFERDATAPROC glBufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC glBufferSubData = nullptr;
  PFNGLISBUFFERPROC glIsBuffer = nullptr;
  // Vertex array objects: core 3.0 or ARB_vertex_array_object (the same functions and names).
  PFNGLGENVERTEXARRAYSPROC glGenVertexArrays = nullptr;
  PFNGLDELETEVERTEXARRAYSPROC glDeleteVertexArrays = nullptr;
  PFNGLBINDVERTEXARRAYPROC glBindVertexArray = nullptr;
  PFNGLISVERTEXARRAYPROC glIsVertexArray = nullptr;

  // Support, decided from the version and extension strings (a looked-up pointer proves nothing:
  // Mesa hands out pointers even for names it does not know). A group counts as supported only
  // when every one of its pointers was found as well.
  bool multitexture = false;
  bool framebufferObject = false;
  bool shaders = false;
  bool bufferObjects = false;
  bool vertexArrayObjects = false;
  int majorVersion = 0;
  int minorVersion = 0;
  bool loaded = false;  // load() has run

  // Reads GL_VERSION and GL_EXTENSIONS of the current context and fills the table. Needs a
  // current context; main thread.
  void load();
  // Whether this thread has a current OpenGL context.
  static bool contextIsCurrent();

  // "major.minor" at the start of a GL_VERSION string, read without the C locale; false when the
  // string does not start with two numbers.
  static bool parseVersion(const char* version, int& major, int& minor);
  // Whether the space-separated extension list holds the name as a whole word.
  static bool hasExtension(const char* extensions, const char* name);
  // Whether a context of that version with that extension list offers glGenVertexArrays,
  // glBindVertexArray and glDeleteVertexArrays: GL 3.0 or "GL_ARB_vertex_array_object".
  static bool offersVertexArrayObjects(int majorVersion, const char* extensions);
};
