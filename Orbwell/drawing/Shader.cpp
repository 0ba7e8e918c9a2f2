// Shader: the resource record of a shader program, and reading its source text from a file.
#include "Orbwell/drawing/Shader.h"

#include "Orbwell/helper/UTF8File.h"

Shader::Shader(const std::wstring& vertexSource, const std::wstring& fragmentSource, const std::wstring& name_)
    : name(name_), vertexShader(vertexSource), fragmentShader(fragmentSource) {}

Shader::Shader(const std::wstring& name_) : name(name_) {}

void Shader::loadShaderFile(const FilePath& file, std::wstring& source) {
  UTF8File reader(file);
  source.clear();
  reader.readFile(source, true);
}
