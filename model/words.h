// Counts in Russian words: the noun's form follows the number ("1 палитра", "3 палитры",
// "151 палитра", "11 палитр"), as every message that names a count must have it.
#pragma once

#include <string>

namespace tess {

// The form of a noun for n: `one` for 1, 21, 101, ... (but not 11, 111), `few` for 2 to 4,
// 22 to 24, ... (but not 12 to 14), `many` for the rest.
inline const char* PluralForm(long long n, const char* one, const char* few, const char* many) {
  const unsigned long long a =
      n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const unsigned long long tens = a % 100, units = a % 10;
  if (tens >= 11 && tens <= 14) return many;
  if (units == 1) return one;
  if (units >= 2 && units <= 4) return few;
  return many;
}

// "151 палитра", "65536 цветов".
inline std::string CountOf(long long n, const char* one, const char* few, const char* many) {
  return std::to_string(n) + " " + PluralForm(n, one, few, many);
}

}  // namespace tess
