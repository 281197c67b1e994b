# Writes OUT, a C++ source that holds the files DIR/<name><EXT> of NAMES (separated by commas)
# byte for byte, and FUNCTION(std::string_view name) in NAMESPACE, declared in HEADER, that
# finds them by name (an empty view for any other name). WHAT says in the generated file's
# first line what the files are.
string(REPLACE "," ";" names "${NAMES}")
set(arrays "")
set(sixteen "")
foreach(i RANGE 15)
  string(APPEND sixteen "'[^']*',")
endforeach()
set(lookups "")
foreach(name IN LISTS names)
  file(READ "${DIR}/${name}${EXT}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chars "${hex}")
  # Sixteen bytes to a line keep the generated file readable.
  string(REGEX REPLACE "(${sixteen})" "\\1\n    " chars "${chars}")
  # A closing zero keeps the array non-empty for an empty file; it is not part of the file.
  string(APPEND arrays "constexpr char k${name}[] = {\n    ${chars}'\\0'};\n")
  string(APPEND lookups "  if (name == \"${name}\") return {k${name}, sizeof k${name} - 1};\n")
endforeach()
set(text "// Made at build time from ${WHAT}; edit those, not this.
#include \"${HEADER}\"

namespace ${NAMESPACE} {
namespace {

${arrays}
}  // namespace

std::string_view ${FUNCTION}(std::string_view name) {
${lookups}  return {};
}

}  // namespace ${NAMESPACE}
")
file(WRITE "${OUT}" "${text}")
