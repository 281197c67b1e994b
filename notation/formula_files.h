// The formula lists of data/formulas/, compiled into the program at build time.
#pragma once

#include <string_view>

namespace tess::notation {

// The list file of the edition byte for byte; empty for an unknown name.
std::string_view FormulaFile(std::string_view editionName);

}  // namespace tess::notation
