// Code page 1251 (Windows Cyrillic) <-> UTF-8. The settings file is single-byte; inside the
// program names are UTF-8, so every name passes through here on its way in and out.
#pragma once

#include <string>
#include <string_view>

namespace tess {

// Bytes the code page leaves undefined (0x98) map to the C1 control of the same number, so
// every byte of a name survives a read and a write.
std::string DecodeCp1251(std::string_view bytes);
// Characters code page 1251 cannot hold come out as '?'; CanEncodeCp1251 tells beforehand.
std::string EncodeCp1251(std::string_view utf8);
bool CanEncodeCp1251(std::string_view utf8);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or stray bytes).
bool IsUtf8(std::string_view bytes);

}  // namespace tess
