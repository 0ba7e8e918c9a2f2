// Fuzz target: the UTF-8 codec. Decoding then encoding gives back the input; encoding accepts exactly
// the Unicode scalar values; the logging conversions agree with the checked ones.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Orbwell/AppSettings.h"
#include "Orbwell/helper/UTF8File.h"

std::wstring AppSettings::applicationName = L"VortaneFuzz";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::wstring decoded = L"unchanged";
  if (UTF8File::decodeUTF8(bytes, decoded)) {
    std::string encoded;
    if (!UTF8File::encodeUTF8(decoded, encoded) || encoded != bytes) std::abort();
    std::wstring viaLog = L"unchanged";
    UTF8File::charToWstring(bytes, viaLog);
    if (viaLog != decoded) std::abort();
  } else {
    if (decoded != L"unchanged") std::abort();  // a failed decode leaves the output alone
    std::wstring viaLog = L"unchanged";
    UTF8File::charToWstring(bytes, viaLog);
    if (viaLog != L"unchanged") std::abort();
  }

  // The same bytes read as code points, four at a time.
  std::wstring wide;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    int32_t value;
    std::memcpy(&value, data + i, 4);
    wide += static_cast<wchar_t>(value);
  }
  bool scalar = true;
  for (wchar_t c : wide) scalar = scalar && c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
  std::string out = "unchanged";
  const bool encodedOk = UTF8File::encodeUTF8(wide, out);
  if (encodedOk != scalar) std::abort();
  if (encodedOk) {
    std::wstring back;
    if (!UTF8File::decodeUTF8(out, back) || back != wide) std::abort();
  } else if (out != "unchanged") {
    std::abort();
  }
  std::string quiet = "unchanged";
  UTF8File::wstringToChar(wide, quiet, true);
  if (quiet != (encodedOk ? out : std::string("unchanged"))) std::abort();
  return 0;
}
