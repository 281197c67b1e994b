// Checks a formula library against the reference columns of its formula table: the
// result at (0.7, -0.3) and at (1.9, 1.3) with M = 1, Mz = 1, Up = 0, Aspect = 1 and
// T2 = 0 before each call, to the printed digits.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formulas/pattern.h"

namespace tess::testing {

struct ReferenceRow {
  int n;             // pattern number
  const char* at1;   // printed Z(0.7, -0.3)
  const char* at2;   // printed Z(1.9, 1.3)
};

// A printed value stands for every number that rounds to it at its last printed digit
// (four significant digits, trailing zeros dropped in the table).
inline ::testing::AssertionResult MatchesPrinted(double value, const char* printed) {
  const double p = std::stod(printed);
  double halfUnit;
  if (p == 0) {
    halfUnit = 0.5e-4;
  } else {
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(p))));
    halfUnit = 0.5 * std::pow(10.0, e - 3);
  }
  if (std::fabs(value - p) <= halfUnit * (1 + 1e-9)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << value << ", table prints " << printed;
}

inline double Evaluate(const FormulaLibrary& lib, int n, float XX, float YY) {
  PatternTable table;
  table.M[n] = 1;
  table.Mz[n] = 1;
  table.Up[n] = 0;
  PatternFunction pf(lib, table);
  pf.Aspect = 1;
  double z = -1;
  EXPECT_TRUE(pf.Z(XX, YY, static_cast<int16_t>(n), z)) << "formula " << n << " failed";
  return z;
}

inline void ExpectReferenceValues(const FormulaLibrary& lib, const std::vector<ReferenceRow>& rows) {
  for (const ReferenceRow& r : rows) {
    EXPECT_TRUE(MatchesPrinted(Evaluate(lib, r.n, 0.7f, -0.3f), r.at1))
        << lib.name << " formula " << r.n << " at (0.7, -0.3)";
    EXPECT_TRUE(MatchesPrinted(Evaluate(lib, r.n, 1.9f, 1.3f), r.at2))
        << lib.name << " formula " << r.n << " at (1.9, 1.3)";
  }
}

}  // namespace tess::testing
