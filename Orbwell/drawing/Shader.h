// Shader: the resource record of a shader program (name, vertex and fragment source text).
#pragma once

#include <string>

#include "Orbwell/helper/FilePath.h"

class Shader {
public:
  Shader(const std::wstring& vertexSource, const std::wstring& fragmentSource, const std::wstring& name);
  explicit Shader(const std::wstring& name);
  virtual ~Shader() {}

  void setVertexShader(const std::wstring& source) { vertexShader = source; }
  void setFragmentShader(const std::wstring& source) { fragmentShader = source; }
  // Replaces `source` with the file's text, every line followed by a line feed.
  static void loadShaderFile(const FilePath& file, std::wstring& source);

  std::wstring name;
  std::wstring vertexShader;
  std::wstring fragmentShader;
};
