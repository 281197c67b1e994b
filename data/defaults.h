// The default settings files, compiled into the programs, so that a program can start, and
// write a first database, where none lies beside it.
#pragma once

#include <string_view>

namespace tess {

// The edition's built-in default settings file, byte for byte as data/<name>.ini; empty for
// an unknown name.
std::string_view DefaultSettingsFile(std::string_view editionName);

}  // namespace tess
