# Writes OUT, a C++ source that holds the formula lists DIR/<name>.txt of NAMES (separated by
# commas) byte for byte, and FormulaFile to find them by name.
string(REPLACE "," ";" names "${NAMES}")
set(arrays "")
set(sixteen "")
foreach(i RANGE 15)
  string(APPEND sixteen "'[^']*',")
endforeach()
set(lookups "")
foreach(name IN LISTS names)
  file(READ "${DIR}/${name}.txt" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chars "${hex}")
  # Sixteen bytes to a line keep the generated file readable.
  string(REGEX REPLACE "(${sixteen})" "\\1\n    " chars "${chars}")
  # A closing zero keeps the array non-empty for an empty file; it is not part of the file.
  string(APPEND arrays "constexpr char k${name}[] = {\n    ${chars}'\\0'};\n")
  string(APPEND lookups
         "  if (editionName == \"${name}\") return {k${name}, sizeof k${name} - 1};\n")
endforeach()
set(text "// Made at build time from the formula lists; edit those, not this.
#include \"notation/formula_files.h\"

namespace tess::notation {
namespace {

${arrays}
}  // namespace

std::string_view FormulaFile(std::string_view editionName) {
${lookups}  return {};
}

}  // namespace tess::notation
")
file(WRITE "${OUT}" "${text}")
