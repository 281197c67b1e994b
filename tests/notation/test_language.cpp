// The language of formula texts: what the steps compute, how they fail, and the errors the
// compiler reports with their line and column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formulas/arith.h"
#include "notation/notation.h"

namespace tess {
namespace {

// What one evaluation leaves behind: whether it ran to its end, the value of Z, and the working
// variables after it. With ok false from the start, a text that does not compile also counts as
// failed.
struct Outcome {
  bool ok = false;
  double z = 0;
  WorkVars w;
};

// Compiles the text and runs it once on a fresh state, so nothing carries over between calls. A
// text that does not compile is reported as a failure of the calling test, which goes on with a
// default Outcome. If the run itself fails, z and w are still handed back as they stood, and one
// of the tests below relies on that.
Outcome Evaluate(const std::string& text, WorkVars w = {}, YieldHook yield = {}) {
  const notation::CompileResult r = notation::Compile(text);
  Outcome out;
  if (!r.program) {
    ADD_FAILURE() << text << "\n  " << r.error.Text();
    return out;
  }
  FormulaState s;
  s.w = w;
  s.yield = yield;
  out.ok = r.program->Run(s, out.z);
  out.w = s.w;
  return out;
}

// Sets the point and leaves the other variables at their defaults.
WorkVars At(float X, float Y = 0) {
  WorkVars w;
  w.X = X;
  w.Y = Y;
  return w;
}

TEST(Notation, ComputesAsTheTablesReadTheirSteps) {
  struct Case {
    const char* text;
    float X, Y;
    double z;
  };
  const Case cases[] = {
      // ranks and the order of operations
      {"Z = -X^2", 3, 0, -9},
      {"Z = 2 + 3 * 4", 0, 0, 14},
      {"Z = 8 / 4 / 2", 0, 0, 1},
      {"Z = X / 4 * 2", 8, 0, 4},
      {"Z = 2^3^2", 0, 0, 64},
      {"Z = X^-1", 4, 0, 0.25},
      {"Z = X - -X", 2, 0, 4},
      {"Z = 1 + 7 mod 4", 0, 0, 4},
      {"Z = 2 * X mod 4", 3, 0, 2},
      {"Z = X^(1 / 3)", 8, 0, std::pow(8.0, 1.0 / 3)},
      // mod rounds half to even, then takes the truncating remainder
      {"Z = (X mod 16)", -17.3f, 0, -1},
      {"Z = (X mod 16)", 2.5f, 0, 2},
      {"Z = (X mod 16)", 3.5f, 0, 4},
      {"Z = (X mod 16)", 15.6f, 0, 0},
      {"Z = (-17.3 mod 16)", 0, 0, -1},
      {"Z = (3.5 mod 16)", 0, 0, 4},
      // typographic signs, names in any case
      {"Z = 3 × X − 1", 2, 0, 5},
      {"z = SIN(x) * Pi", 1, 0, std::sin(1.0) * 3.14159},
      // loops, I and its lists
      {"repeat 3 times [Z = Z + X]", 2, 0, 6},
      {"repeat 8 times [repeat 8 times [Z = Z + 1]]", 0, 0, 64},
      {"for I = 0, 1, …, 3 [Z = Z + I]", 0, 0, 6},
      {"for I = 0, 1, ..., 3 [Z = Z + I]", 0, 0, 6},
      {"for I = 5, 3, ..., -1 [Z = Z + I]", 0, 0, 8},
      {"for I = 2, 4 [Z = Z + I]; Z = Z * 10 + I", 0, 0, 64},
      {"Z = I + 1", 0, 0, 1},
      // stores into the working variables are 32-bit, Z is not
      {"T1 = 0.1; Z = T1", 0, 0, static_cast<double>(0.1f)},
      {"Z = 0.1", 0, 0, 0.1},
      // a computed or fractional side is compared with 32-bit precision, a plain
      // variable or a whole number as written as it is
      {"T1 = 0.1; if T1 = 0.1 [Z = 1]", 0, 0, 1},
      {"Z = 0.1; if Z = 0.1 [Z = 5]", 0, 0, 0.1},
      {"if X + 0.1 = 0.1 [Z = 1]", 0, 0, 1},
      {"if X + 16777217 = 16777217 [Z = 1] otherwise [Z = 2]", 0, 0, 2},
      {"if X = 1 or Y = 1 [Z = 1] otherwise [Z = 2]", 0, 1, 1},
      {"if X = 1 or Y = 1 [Z = 1] otherwise [Z = 2]", 0, 0, 2},
      {"if X > 0 [if Y > 0 [Z = 1] otherwise [Z = 2]] otherwise [Z = 3]", 1, -1, 2},
      // empty steps and an empty formula
      {"Z = 1;; ;", 0, 0, 1},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Outcome out = Evaluate(c.text, At(c.X, c.Y));
    EXPECT_TRUE(out.ok) << c.text;
    // The comparison is exact, without a tolerance, so the steps have to give the same double as
    // the C++ expression in the table. For the same reason Pi is 3.14159 there and not a longer
    // value.
    EXPECT_EQ(out.z, c.z) << c.text << " at X = " << c.X << ", Y = " << c.Y;
  }
}

TEST(Notation, ComparesWithEveryRelationEitherWayRound) {
  struct Rel {
    const char* sign;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    bool (*holds)(double, double);
  };
  const Rel rels[] = {
      {"=", [](double a, double b) { return a == b; }},
      {"<>", [](double a, double b) { return a != b; }},
      {"<", [](double a, double b) { return a < b; }},
      {"<=", [](double a, double b) { return a <= b; }},
      {">", [](double a, double b) { return a > b; }},
      {">=", [](double a, double b) { return a >= b; }},
  };
  for (const Rel& rel : rels) {
    // 1, 2 and 3 against 2 give a smaller, an equal and a larger left side, which is enough to
    // tell the six relations apart.
    for (int a : {1, 2, 3}) {
      const std::string s = rel.sign;
      const std::string A = std::to_string(a);
      // Three forms of the same comparison: two variables, a variable against a number, and a
      // number against a variable. For "<" and a = 1 they are "if X < Y", "if X < 2" and "if 1 <
      // Y", and all of them must set Z to 1. A form compiled with its sides exchanged but the sign
      // left as it was would give 0.
      for (const std::string& text : {"if X " + s + " Y [Z = 1]", "if X " + s + " 2 [Z = 1]",
                                      "if " + A + " " + s + " Y [Z = 1]"}) {
        const Outcome out = Evaluate(text, At(static_cast<float>(a), 2));
        // Where the relation does not hold, no step stores into Z, and it is still 0.
        EXPECT_EQ(out.z, rel.holds(a, 2) ? 1 : 0) << text << " with X = " << a << ", Y = 2";
      }
    }
  }
}

TEST(Notation, RotateWithComputedArgumentsIsTheBuiltInRotate) {
  struct Case {
    // The braces fill X, Y, T0, T1, T2 and T3 in that order, so {500, 400, 0, 300, 400, 51.43f} is
    // the point (500, 400) with 300, 400 and 51.43 as the arguments of Rotate.
    WorkVars start;
    const char* text;  // sets T1 to T3 as the start has them
  };
  // The texts set T1 to T3 themselves because the compiler refuses a formula that reads them
  // before they have a value. The numbers must be the same as in start, or the two rotations would
  // differ for a reason that has nothing to do with the compiler.
  for (const auto& [start, text] :
       {Case{{1, 0, 0, 0, 0, 90}, "T1 = 0; T2 = 0; T3 = 90; Rotate(T1, T2, T3)"},
        Case{{0.3f, -7, 0, 2, -1, -66.7f}, "T1 = 2; T2 = -1; T3 = -66.7; Rotate(T1, T2, T3)"},
        Case{{500, 400, 0, 300, 400, 51.43f},
             "T1 = 300; T2 = 400; T3 = 51.43; Rotate(T1, T2, T3)"}}) {
    WorkVars expected = start;
    // The built-in function changes expected in place, while its arguments come from the untouched
    // start.
    ASSERT_TRUE(Rotate(expected, start.T1, start.T2, start.T3));
    const Outcome out = Evaluate(text, start);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.w.X, expected.X);
    EXPECT_EQ(out.w.Y, expected.Y);
    // Rotate also leaves a value in T0, which a formula may read afterwards, so it has to agree as
    // well.
    EXPECT_EQ(out.w.T0, expected.T0);
  }
}

// Every kind of failed operation ends the evaluation, also where no store follows it.
TEST(Notation, FailedOperationsEndTheEvaluation) {
  struct Case {
    const char* text;
    float X;
  };
  // Some of the limits with their numbers: 1e13 cubed is 1e39, fine for a double but too large for
  // the 32-bit T1. 1e38 to the ninth is 1e342, too large even for a double, whose limit is about
  // 1.8e308. exp passes that limit a little below 710. 1e5 squared is 1e10, more than a 32-bit
  // integer holds. The root of -1 raised to 0 must fail too, although pow gives 1 for anything to
  // the power 0, so the failed root may not be lost on the way.
  const Case cases[] = {
      {"Z = 1 / X", 0},
      {"Z = sqrt(X)", -1},
      {"Z = X^(1 / 3)", -8},
      {"Z = sqrt(X)^0", -1},
      {"Z = exp(X)", 710},
      {"T1 = X * X * X", 1e13f},
      {"Z = X * X * X * X * X * X * X * X * X", 1e38f},
      {"Z = (X * X mod 2)", 1e5f},
      {"if sqrt(X) > 1 [Z = 1]", -1},
      {"if X = 1 or 1 / X > 1 [Z = 1]", 0},
      {"Rotate(0, 0, X * X)", 1e20f},
  };
  for (const Case& c : cases) EXPECT_FALSE(Evaluate(c.text, At(c.X)).ok) << c.text;
}

TEST(Notation, AFailureLeavesTheVariablesAsFarAsTheyGot) {
  // X = 0 makes the third step fail. T2 and T3 get values of their own beforehand, so that "not
  // touched" can be told from "set to 0".
  WorkVars w = At(0);
  w.T2 = 3;
  w.T3 = 4;
  // T1 = 5 and Z = 2 are done before the division and stay. T3 keeps its 4, since the failed value
  // is not stored, and T2 keeps its 3, since its step is not reached.
  const Outcome out = Evaluate("T1 = 5; Z = 2; T3 = 1 / X; T2 = 7", w);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.w.T1, 5);
  EXPECT_EQ(out.w.T2, 3);
  EXPECT_EQ(out.w.T3, 4);
  EXPECT_EQ(out.z, 2);
}

// An event handler may evaluate other formulas on the same working variables; the steps
// after the pause see what it left there.
TEST(Notation, LettingEventsRunHandsTheVariablesToTheHandlers) {
  // Travels to the callback as an untyped pointer. It counts the calls and points to the same
  // state that the program runs on, as a formula evaluated by an event handler would use it.
  struct Handler {
    int runs = 0;
    FormulaState* s = nullptr;
  };
  // Two spellings of the same step. The second has two spaces and a line end between its words, so
  // any white space there has to count as one gap.
  for (const char* text : {"T1 = X; DoEvents; Z = X + T1",
                           "T1 = X; let  waiting\nuser-interface events run; Z = X + T1"}) {
    const notation::CompileResult r = notation::Compile(text);
    ASSERT_TRUE(r.program) << r.error.Text();
    FormulaState s;
    Handler h{0, &s};
    s.w.X = 2;
    // The hook is a function pointer with a context pointer, so the lambda cannot capture and gets
    // h as its argument instead. Both h and s have to outlive the run.
    s.yield = {[](void* c) {
                 auto* handler = static_cast<Handler*>(c);
                 ++handler->runs;
                 EXPECT_EQ(handler->s->w.T1, 2);  // written back before the pause
                 // Overwrites X during the pause. The next step must read it again: 100 + 2 = 102.
                 // A program that kept its earlier copy of X would give 2 + 2 = 4.
                 handler->s->w.X = 100;
               },
               &h};
    double z = 0;
    EXPECT_TRUE(r.program->Run(s, z));
    EXPECT_EQ(h.runs, 1) << text;
    EXPECT_EQ(z, 102) << text;
  }
}

// "T1 = X*1 + ... + X*n; Z = X*n + ... + X*1": the second sum takes the products of the
// first again, in the other order, so all n of them are held at once, and one sum.
std::string TwoSumsOfProducts(int n) {
  std::string up, down;
  // For n = 3 this gives "X*1 + X*2 + X*3" and "X*3 + X*2 + X*1". The reversed order keeps the
  // products in use: the one computed last is needed first, and the first one is needed until the
  // very end.
  for (int k = 1; k <= n; ++k) {
    up += (k > 1 ? " + X*" : "X*") + std::to_string(k);
    down += (k > 1 ? " + X*" : "X*") + std::to_string(n + 1 - k);
  }
  return "T1 = " + up + "; Z = " + down;
}

TEST(Notation, AcceptsTextsUpToTheLimits) {
  // "Z = 1" has 5 characters, so the spaces fill the text to exactly the greatest length allowed.
  // Trailing spaces count towards the length.
  const std::string longest = "Z = 1" + std::string(notation::kMaxTextLength - 5, ' ');
  std::string deepest = "Z = " + std::string(notation::kMaxNesting, '(') + "X" +
                        std::string(notation::kMaxNesting, ')');
  // The loops reach the greatest count of 64 in two ways: one loop of 64, and nested ones with 2 *
  // 4 * 8 = 64. With n = kMaxIntermediateValues - 1 products and the one sum held beside them, the
  // last text needs exactly the greatest number of values; the test of errors below uses one
  // product more and expects a refusal.
  for (const std::string& text :
       {longest, deepest, std::string("repeat 64 times [Z = Z + 1]"),
        std::string("repeat 2 times [repeat 4 times [for I = 1, 2, ..., 8 [Z = Z + 1]]]"),
        // T2 only read (as formula 43 reads it), or set before it is read
        std::string("Z = sin(T2) + X"), std::string("T2 = X; if T2 > 0 [T2 = T2 * 2]; Z = T2"),
        std::string("repeat 2 times [T2 = X + Z; Z = Z + T2]"),
        // T0, T1, T3 read once set on every path, T0 also by Rotate
        std::string("Rotate(0, 0, 45); Z = T0"),
        std::string("if X > 0 [T1 = 1] otherwise [T1 = 2]; Z = T1"),
        std::string("repeat 2 times [T3 = X]; Z = T3"),
        std::string("T1 = X; repeat 3 times [T1 = T1 * 2]; Z = T1"),
        // commas between digits where lists want them
        std::string("Rotate(0,1,5); for I = 0,1,2 [Z = Z + I]"),
        // the most intermediate values a formula may hold at once
        TwoSumsOfProducts(notation::kMaxIntermediateValues - 1)}) {
    // These texts are only compiled, not run; the check behind the loop runs one of them.
    const notation::CompileResult r = notation::Compile(text);
    EXPECT_TRUE(r.program) << text.substr(0, 60) << ": " << r.error.Text();
  }
  // 1 + 2 + ... + 8 is 36, and the two outer loops go through it 2 * 4 = 8 times.
  EXPECT_EQ(Evaluate("repeat 2 times [repeat 4 times [for I = 1, 2, ..., 8 [Z = Z + I]]]").z,
            8 * 36);
}

TEST(Notation, ReportsTheFirstErrorWithItsLineAndColumn) {
  struct Case {
    std::string text;
    // The complete message with its position. Lines and columns count from 1, and the column
    // starts again on each line.
    const char* error;
  };
  // Columns count characters and not bytes: in "Z = X − Y × 2 @" the sign @ is the 15th character,
  // although − and × take several bytes each. Something expected but absent is reported where it
  // should have stood, which may be one column past the end of the text. The limits appear as
  // plain digits in the messages, so a change to a constant has to be repeated here. With a
  // nesting limit of 64, the 65th parenthesis stands in column 4 + 65 = 69; with 4000 characters
  // allowed, the first one too many is in column 4001.
  const Case cases[] = {
      // brackets and parentheses
      {"Z = 1;\nrepeat 2 times [Z = Z + 1", "строка 2, столбец 26: ожидалась ]"},
      {"Z = (X + 1", "строка 1, столбец 11: ожидалась )"},
      {"Z = 1;\n  T1 = sin(X;", "строка 2, столбец 13: ожидалась )"},
      {"Z = X + 1)", "строка 1, столбец 10: лишняя )"},
      {"repeat 2 times [Z = 1]]", "строка 1, столбец 23: лишняя ]"},
      {"if X > 0 [Z = 1] otherwise Z = 2", "строка 1, столбец 28: ожидалась ["},
      {"Z = sin X", "строка 1, столбец 9: ожидалась ("},
      {"Rotate(0, 0)", "строка 1, столбец 12: ожидалась ,"},
      {"Z = " + std::string(notation::kMaxNesting + 1, '(') + "1" +
           std::string(notation::kMaxNesting + 1, ')'),
       "строка 1, столбец 69: слишком глубокая вложенность скобок"},
      // names
      {"Z = foo(X)", "строка 1, столбец 5: неизвестное имя «foo»"},
      {"T4 = 1", "строка 1, столбец 1: неизвестное имя «T4»"},
      {"for I = 0, 1 [I = 2]",
       "строка 1, столбец 15: счётчику I нельзя присваивать значение: его значения задаёт "
       "цикл for"},
      {"PI = 3", "строка 1, столбец 1: PI — постоянная, ей нельзя присвоить значение"},
      {"otherwise [Z = 1]", "строка 1, столбец 1: otherwise без if"},
      {"let events run",
       "строка 1, столбец 1: шаг пишется так: let waiting user-interface events run"},
      // mod
      {"Z = (X mod 2.5)",
       "строка 1, столбец 12: делитель mod должен быть целым числом от 1 до 2147483647"},
      {"Z = X mod Y",
       "строка 1, столбец 11: делитель mod должен быть целым числом от 1 до 2147483647"},
      {"Z = X mod 0",
       "строка 1, столбец 11: делитель mod должен быть целым числом от 1 до 2147483647"},
      // loops
      {"repeat 65 times [Z = 1]",
       "строка 1, столбец 8: число повторений должно быть целым числом от 1 до 64"},
      {"repeat 2.5 times [Z = 1]",
       "строка 1, столбец 8: число повторений должно быть целым числом от 1 до 64"},
      {"repeat 8 times [repeat 9 times [Z = 1]]",
       "строка 1, столбец 17: циклы внутри циклов дают вместе больше 64 повторений"},
      {"repeat 2 [Z = 2]", "строка 1, столбец 10: ожидалось слово times"},
      {"for X = 1 [Z = 1]", "строка 1, столбец 5: цикл for перебирает значения I: ожидалось I"},
      {"for I = 0.5 [Z = I]",
       "строка 1, столбец 9: значения I должны быть целыми числами от -32768 до 32767"},
      {"for I = 1, ..., 5 [Z = I]", "строка 1, столбец 12: перед … нужны хотя бы два значения I"},
      {"for I = 0, 2, ..., 5 [Z = I]",
       "строка 1, столбец 20: последнее значение I не лежит в ряду значений перед …"},
      {"for I = 1, 2, ..., 65 [Z = I]", "строка 1, столбец 20: в списке больше 64 значений I"},
      // T2, which carries over from point to point, read before the formula sets it
      {"T2 = T2 + X; Z = T2",
       "строка 1, столбец 6: T2 здесь читается раньше, чем формула присвоит ему значение, а "
       "формула его меняет: точки зависели бы друг от друга. Присвойте T2 значение до того, "
       "как его читать"},
      {"if X > 0 [T2 = 1];\nZ = T2",
       "строка 2, столбец 5: T2 здесь читается раньше, чем формула присвоит ему значение, а "
       "формула его меняет: точки зависели бы друг от друга. Присвойте T2 значение до того, "
       "как его читать"},
      {"repeat 2 times [Z = Z + T2; T2 = X]",
       "строка 1, столбец 25: T2 здесь читается раньше, чем формула присвоит ему значение, а "
       "формула его меняет: точки зависели бы друг от друга. Присвойте T2 значение до того, "
       "как его читать"},
      // T0, T1, T3, which would carry over from the point painted before
      {"Z = 8 + 7 * sin(5 * T1); T1 = X * Y",
       "строка 1, столбец 21: T1 здесь читается раньше, чем формула присвоит ему значение: "
       "точка зависела бы от точек, нарисованных до неё. Присвойте T1 значение до того, как "
       "его читать"},
      {"Rotate(T0, 0, 30)",
       "строка 1, столбец 8: T0 здесь читается раньше, чем формула присвоит ему значение: "
       "точка зависела бы от точек, нарисованных до неё. Присвойте T0 значение (или вызовите "
       "Rotate) до того, как его читать"},
      {"repeat 2 times [Z = Z + T3; T3 = X]",
       "строка 1, столбец 25: T3 здесь читается раньше, чем формула присвоит ему значение: "
       "точка зависела бы от точек, нарисованных до неё. Присвойте T3 значение до того, как "
       "его читать"},
      {"if X > 0 [T1 = 1];\nZ = T1",
       "строка 2, столбец 5: T1 здесь читается, а значение ему присвоено не на всех путях к "
       "этому месту: точка зависела бы от точек, нарисованных до неё. Присвойте T1 значение "
       "на каждом пути, в обеих ветвях if"},
      // what other languages write, told for what it is
      {"if X > 0 and Y > 0 [Z = 1]",
       "строка 1, столбец 10: нет операции and: используйте вложенные if"},
      {"Z = X AND Y", "строка 1, столбец 7: нет операции and: используйте вложенные if"},
      {"Z = 1e5", "строка 1, столбец 5: числа пишутся без порядка: 100000"},
      {"Z = X * 2.5E-3", "строка 1, столбец 9: числа пишутся без порядка: 0.0025"},
      {"Z = 0.05e+1", "строка 1, столбец 5: числа пишутся без порядка: 0.5"},
      {"Z = 1e400", "строка 1, столбец 5: числа пишутся без порядка, одними цифрами"},
      {"Z = 1,5", "строка 1, столбец 6: числа пишутся с точкой: 1.5"},
      {"Rotate(0, 0, 12,25)", "строка 1, столбец 16: числа пишутся с точкой: 12.25"},
      {"T1 = X; Z = T1,5", "строка 1, столбец 15: ожидалась ;"},
      {TwoSumsOfProducts(notation::kMaxIntermediateValues),
       "строка 1, столбец 1: выражение слишком сложное: формуле пришлось бы держать сразу "
       "больше 248 промежуточных значений (одинаковые части выражений вычисляются один раз и "
       "держатся до последнего использования); сохраните части в T0, T1 или T3"},
      // everything else
      {"Z = X Y", "строка 1, столбец 7: ожидалась ;"},
      {"Z = 1 +", "строка 1, столбец 8: ожидалось выражение"},
      {"Z = 1 −", "строка 1, столбец 8: ожидалось выражение"},
      {"Z = X − Y × 2 @", "строка 1, столбец 15: недопустимый знак «@»"},
      {"if X [Z = 1]", "строка 1, столбец 6: ожидалось сравнение: =, <>, <, <=, > или >="},
      {"Z = \xff", "строка 1, столбец 5: текст не в кодировке UTF-8"},
      {"Z = 1" + std::string(notation::kMaxTextLength - 4, ' '),
       "строка 1, столбец 4001: формула длиннее 4000 знаков"},
  };
  for (const Case& c : cases) {
    const notation::CompileResult r = notation::Compile(c.text);
    // No program may be returned beside an error, so a caller can test the program alone.
    EXPECT_FALSE(r.program) << c.text;
    // Equality also means that just one error is reported, even where the rest of the text holds
    // more. The failure output is cut to 80 bytes because some of the texts are thousands of
    // characters long.
    EXPECT_EQ(r.error.Text(), c.error) << c.text.substr(0, 80);
  }
}

}  // namespace
}  // namespace tess
