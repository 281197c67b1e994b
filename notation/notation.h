// The notation of the formula tables as a language of its own: a user writes a formula's
// steps as the tables do ("Rotate(0, 0, 45); Z = 0; repeat 4 times [...]"), the compiler
// checks the text once and turns it into a Program, and the pattern function runs the
// program per point like a built-in formula.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notation/program.h"

namespace tess::notation {

// A formula text may be this many characters long.
inline constexpr int kMaxTextLength = 4000;
// A loop may run its steps this many times, and so may loops inside loops all together:
// no formula can keep the painter waiting.
inline constexpr int kMaxRepetitions = 64;
// Brackets and parentheses may lie this deep inside each other.
inline constexpr int kMaxNesting = 64;
// A formula may hold this many intermediate values at once: the registers of a program
// beyond the variables. A part computed once and taken again later holds its value until
// its last use.
inline constexpr int kMaxIntermediateValues = kRegisterCount - kFirstTemp;

struct CompileError {
  int line = 0, column = 0;  // 1-based, counted in characters
  std::string message;       // what is wrong, in Russian
  // "строка 2, столбец 14: ожидалась ]"
  std::string Text() const;
};

struct CompileResult {
  // Empty when the text has an error. A program never changes once made, so several
  // pattern functions, on several threads, may run it at the same time.
  std::shared_ptr<const Program> program;
  CompileError error;  // the first error of the text, when there is one
};

// Compiles the steps of one formula. The language:
//   steps separated by ";"; assignments "V = expression" to Z, X, Y, T0 to T3;
//   "Rotate(x0, y0, a)"; "repeat n times [steps]"; "for I = 0, 1, 2 [steps]" (or
//   "for I = 0, 1, ..., 5"); "if condition [steps]" with an optional "otherwise [steps]";
//   "let waiting user-interface events run" (or "DoEvents").
//   Expressions: numbers, PI, the variables (and I), + - * / ^, unary minus,
//   "(a mod n)", sin cos atan exp sqrt abs; conditions are comparisons = <> < <= > >=
//   joined by "or". Names are read without regard to case; "−" and "×" may stand for
//   "-" and "*", "…" for "...".
CompileResult Compile(std::string_view text);

// The number under which a formula list holds the default formula (the row "other").
inline constexpr int kDefaultFormulaNumber = -1;

// The formulas of a list file: one formula to a line, its number (or "other" for the
// default formula), a tab and its steps; lines starting with "#" and empty lines are
// skipped, as is a line without a number and a tab.
std::vector<std::pair<int, std::string>> ParseFormulaList(std::string_view file);

// Every built-in formula of the edition ("TESS0707", "TESS0705", "Tessora") written in
// the notation, in the order of its table, the default formula last; empty for an unknown
// edition. Compiled into the program, so that no file is needed at run time.
std::vector<std::pair<int, std::string>> BuiltInFormulaTexts(std::string_view editionName);

}  // namespace tess::notation
