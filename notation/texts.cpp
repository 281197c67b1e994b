/*
 * Turns a tab-separated list of formulas, given as text or picked by edition name, into pairs of
 * number and formula text in the order of the lines, repeated numbers included.
 */
#include <charconv>
#include <string>

#include "notation/formula_files.h"
#include "notation/notation.h"

namespace tess::notation {

std::vector<std::pair<int, std::string>> ParseFormulaList(std::string_view file) {
  std::vector<std::pair<int, std::string>> list;
  while (!file.empty()) {
    const size_t end = file.find('\n');
    std::string_view line = file.substr(0, end);
    file = end == std::string_view::npos ? std::string_view{} : file.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, tab);
    int number = 0;
    if (key == "other") {
      number = kDefaultFormulaNumber;
    } else {
      const auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
      // The key must be a non-negative number to its last character: "12" passes, while "12a",
      // "-3", an empty key or one too large for an int loses its line without a message.
      if (ec != std::errc() || ptr != key.data() + key.size() || number < 0) continue;
    }
    list.emplace_back(number, std::string(line.substr(tab + 1)));
  }
  return list;
}

std::vector<std::pair<int, std::string>> BuiltInFormulaTexts(std::string_view editionName) {
  return ParseFormulaList(FormulaFile(editionName));
}

}  // namespace tess::notation
