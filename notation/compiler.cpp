// The compiler of the formula notation: reads the text once, reports the first error with
// its line and column, and emits the register instructions of the program while it parses.
// Constant parts of an expression are worked out here, with the very operations the
// program would run, so that a value cannot depend on where it was computed.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "formulas/arith.h"
#include "notation/notation.h"

namespace tess::notation {

std::string CompileError::Text() const {
  return "строка " + std::to_string(line) + ", столбец " + std::to_string(column) + ": " + message;
}

namespace {

using namespace arith;

// ----------------------------------------------------------------------------------------
// Characters

struct Failure {
  int line, column;
  std::string message;
};

struct Source {
  std::vector<char32_t> chars;
  std::vector<int> line, column;  // of every character, and one more for the end
};

// Decodes UTF-8 and counts lines and columns; a line ends with a line feed.
Source Decode(std::string_view text) {
  Source src;
  int line = 1, column = 1;
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<int>(src.chars.size()) == kMaxTextLength) {
      throw Failure{line, column, "формула длиннее " + std::to_string(kMaxTextLength) + " знаков"};
    }
    const auto b0 = static_cast<unsigned char>(text[i]);
    char32_t c;
    int extra;
    if (b0 < 0x80) {
      c = b0;
      extra = 0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      c = b0 & 0x1F;
      extra = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      c = b0 & 0x0F;
      extra = 2;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      c = b0 & 0x07;
      extra = 3;
    } else {
      throw Failure{line, column, "текст не в кодировке UTF-8"};
    }
    if (text.size() - i <= static_cast<size_t>(extra)) {
      throw Failure{line, column, "текст не в кодировке UTF-8"};
    }
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) throw Failure{line, column, "текст не в кодировке UTF-8"};
      c = (c << 6) | (b & 0x3F);
    }
    const bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      throw Failure{line, column, "текст не в кодировке UTF-8"};
    }
    src.chars.push_back(c);
    src.line.push_back(line);
    src.column.push_back(column);
    if (c == U'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    i += 1 + extra;
  }
  src.line.push_back(line);
  src.column.push_back(column);
  return src;
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// ----------------------------------------------------------------------------------------
// Words

enum class Tok {
  kEnd,
  kNumber,
  kName,
  kYield,  // the step that lets events run, in either spelling
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kCaret,
  kLParen,
  kRParen,
  kLBracket,
  kRBracket,
  kSemicolon,
  kComma,
  kEllipsis,
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
};

struct Token {
  Tok kind = Tok::kEnd;
  int line = 0, column = 0;
  std::string text;   // a name as written, or a number's digits
  std::string lower;  // a name in lower case
  double value = 0;   // a number
  bool whole = false;
  // A comma written between two digits, as in "1,5": the number it would be with a point,
  // should the comma not fit where it stands.
  std::string decimalComma;
};

bool IsLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == U'\u00A0';
}
char32_t Lower(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

class Lexer {
 public:
  explicit Lexer(const Source& src) : src_(src) { Advance(); }

  const Token& Peek() const { return tok_; }
  Token Take() {
    Token t = tok_;
    Advance();
    return t;
  }

 private:
  char32_t At(size_t i) const { return i < src_.chars.size() ? src_.chars[i] : 0; }

  // The prose step of the tables, word for word; any run of spaces between the words.
  bool MatchYieldProse(size_t& end) const {
    static const char* const kWords[] = {"let", "waiting", "user-interface", "events", "run"};
    size_t i = pos_;
    for (size_t w = 0; w < std::size(kWords); ++w) {
      if (w > 0) {
        if (!IsSpace(At(i))) return false;
        while (IsSpace(At(i))) ++i;
      }
      for (const char* p = kWords[w]; *p; ++p, ++i) {
        if (Lower(At(i)) != static_cast<char32_t>(*p)) return false;
      }
    }
    if (IsLetter(At(i)) || IsDigit(At(i)) || At(i) == '_') return false;
    end = i;
    return true;
  }

  // "1e5" or "2.5E-3": the tables write every number out in digits, and so does the
  // notation; the message gives the number as it is written here.
  void RefuseExponent() {
    size_t i = pos_;
    if (Lower(At(i)) != 'e') return;
    ++i;
    bool negative = false;
    if (At(i) == '+' || At(i) == '-' || At(i) == U'\u2212') {
      negative = At(i) != '+';
      ++i;
    }
    if (!IsDigit(At(i))) return;
    long exponent = 0;
    for (; IsDigit(At(i)); ++i) exponent = std::min(exponent * 10 + (At(i) - '0'), 1000L);
    if (negative) exponent = -exponent;
    if (exponent > 40 || exponent < -40) {
      throw Failure{tok_.line, tok_.column, "числа пишутся без порядка, одними цифрами"};
    }
    const size_t point = tok_.text.find('.');
    const std::string whole = tok_.text.substr(0, point);
    const std::string digits =
        whole + (point == std::string::npos ? "" : tok_.text.substr(point + 1));
    const long at = static_cast<long>(whole.size()) + exponent;  // where the point goes
    std::string plain;
    if (at <= 0) {
      plain = "0." + std::string(static_cast<size_t>(-at), '0') + digits;
    } else if (at >= static_cast<long>(digits.size())) {
      plain = digits + std::string(static_cast<size_t>(at) - digits.size(), '0');
    } else {
      plain =
          digits.substr(0, static_cast<size_t>(at)) + "." + digits.substr(static_cast<size_t>(at));
    }
    if (plain.find('.') != std::string::npos) {
      while (plain.back() == '0') plain.pop_back();
      if (plain.back() == '.') plain.pop_back();
    }
    const size_t first = plain.find_first_not_of('0');
    if (first == std::string::npos) {
      plain = "0";
    } else if (first > 0) {
      plain.erase(0, plain[first] == '.' ? first - 1 : first);
    }
    throw Failure{tok_.line, tok_.column, "числа пишутся без порядка: " + plain};
  }

  // pos_ stands just after the comma.
  void NoteDecimalComma() {
    if (pos_ < 2 || !IsDigit(At(pos_ - 2)) || !IsDigit(At(pos_))) return;
    size_t begin = pos_ - 2;
    while (begin > 0 && IsDigit(At(begin - 1))) --begin;
    // The digits of a name such as T1 are no number.
    if (begin > 0 && (IsLetter(At(begin - 1)) || At(begin - 1) == '_' || At(begin - 1) == '.')) {
      return;
    }
    std::string number;
    for (size_t i = begin; i < pos_ - 1; ++i) number += static_cast<char>(At(i));
    number += '.';
    for (size_t i = pos_; IsDigit(At(i)); ++i) number += static_cast<char>(At(i));
    tok_.decimalComma = number;
  }

  void Advance() {
    while (IsSpace(At(pos_))) ++pos_;
    tok_ = Token{};
    tok_.line = src_.line[pos_];
    tok_.column = src_.column[pos_];
    if (pos_ >= src_.chars.size()) return;
    const char32_t c = src_.chars[pos_];
    if (IsLetter(c)) {
      size_t end;
      if (Lower(c) == 'l' && MatchYieldProse(end)) {
        tok_.kind = Tok::kYield;
        pos_ = end;
        return;
      }
      tok_.kind = Tok::kName;
      while (IsLetter(At(pos_)) || IsDigit(At(pos_)) || At(pos_) == '_') {
        tok_.text += static_cast<char>(At(pos_));
        tok_.lower += static_cast<char>(Lower(At(pos_)));
        ++pos_;
      }
      if (tok_.lower == "doevents") tok_.kind = Tok::kYield;
      return;
    }
    if (IsDigit(c)) {
      tok_.kind = Tok::kNumber;
      while (IsDigit(At(pos_))) tok_.text += static_cast<char>(At(pos_++));
      tok_.whole = true;
      if (At(pos_) == '.' && IsDigit(At(pos_ + 1))) {
        tok_.text += '.';
        ++pos_;
        while (IsDigit(At(pos_))) tok_.text += static_cast<char>(At(pos_++));
        tok_.whole = false;
      }
      // The nearest double to the decimal, as a compiler reads a constant.
      const char* first = tok_.text.data();
      const auto [ptr, ec] = std::from_chars(first, first + tok_.text.size(), tok_.value);
      if (ec != std::errc() || !std::isfinite(tok_.value)) {
        throw Failure{tok_.line, tok_.column, "слишком большое число"};
      }
      if (!tok_.whole) tok_.whole = std::floor(tok_.value) == tok_.value;
      RefuseExponent();
      return;
    }
    ++pos_;
    switch (c) {
      case '+':
        tok_.kind = Tok::kPlus;
        return;
      case '-':
      case U'\u2212':  // −
        tok_.kind = Tok::kMinus;
        return;
      case '*':
      case U'\u00D7':  // ×
        tok_.kind = Tok::kStar;
        return;
      case '/':
        tok_.kind = Tok::kSlash;
        return;
      case '^':
        tok_.kind = Tok::kCaret;
        return;
      case '(':
        tok_.kind = Tok::kLParen;
        return;
      case ')':
        tok_.kind = Tok::kRParen;
        return;
      case '[':
        tok_.kind = Tok::kLBracket;
        return;
      case ']':
        tok_.kind = Tok::kRBracket;
        return;
      case ';':
        tok_.kind = Tok::kSemicolon;
        return;
      case ',':
        tok_.kind = Tok::kComma;
        NoteDecimalComma();
        return;
      case U'\u2026':  // …
        tok_.kind = Tok::kEllipsis;
        return;
      case '.':
        if (At(pos_) == '.' && At(pos_ + 1) == '.') {
          pos_ += 2;
          tok_.kind = Tok::kEllipsis;
          return;
        }
        break;
      case '=':
        tok_.kind = Tok::kEq;
        return;
      case '<':
        if (At(pos_) == '>') {
          ++pos_;
          tok_.kind = Tok::kNe;
        } else if (At(pos_) == '=') {
          ++pos_;
          tok_.kind = Tok::kLe;
        } else {
          tok_.kind = Tok::kLt;
        }
        return;
      case '>':
        if (At(pos_) == '=') {
          ++pos_;
          tok_.kind = Tok::kGe;
        } else {
          tok_.kind = Tok::kGt;
        }
        return;
      default:
        break;
    }
    throw Failure{tok_.line, tok_.column, "недопустимый знак «" + Utf8(c) + "»"};
  }

  const Source& src_;
  size_t pos_ = 0;
  Token tok_;
};

// ----------------------------------------------------------------------------------------
// Names

int VariableRegister(const std::string& lower) {
  if (lower == "x") return kRegX;
  if (lower == "y") return kRegY;
  if (lower == "t0") return kRegT0;
  if (lower == "t1") return kRegT1;
  if (lower == "t2") return kRegT2;
  if (lower == "t3") return kRegT3;
  if (lower == "z") return kRegZ;
  return -1;
}

struct Function {
  const char* name;
  Op op;
  double (*eval)(double);
};
constexpr Function kFunctions[] = {
    {"sin", Op::kSin, &Sin}, {"cos", Op::kCos, &Cos},    {"atan", Op::kAtan, &Atan},
    {"exp", Op::kExp, &Exp}, {"sqrt", Op::kSqrt, &Sqrt}, {"abs", Op::kAbs, &Abs},
};

const Function* FindFunction(const std::string& lower) {
  for (const Function& f : kFunctions) {
    if (lower == f.name) return &f;
  }
  return nullptr;
}

bool IsKeyword(const std::string& lower) {
  for (const char* k : {"rotate", "repeat", "times", "for", "if", "otherwise", "or", "mod"}) {
    if (lower == k) return true;
  }
  return false;
}

// ----------------------------------------------------------------------------------------
// Values during compilation: a constant, a variable's register, or a value: the result of
// an instruction, which gets a register of its own once the whole program is known.

struct Operand {
  enum Kind { kConst, kVar, kValue } kind = kConst;
  double value = 0;
  bool literal = false;  // a constant written as a number, perhaps with a minus
  int32_t reg = 0;       // kVar: the variable's register; kValue: the value's number
};

enum class Rel { kEq, kNe, kLt, kLe, kGt, kGe };

// The relation with its sides swapped: k < a is a > k.
Rel Mirror(Rel r) {
  switch (r) {
    case Rel::kLt:
      return Rel::kGt;
    case Rel::kLe:
      return Rel::kGe;
    case Rel::kGt:
      return Rel::kLt;
    case Rel::kGe:
      return Rel::kLe;
    default:
      return r;
  }
}

bool Holds(Rel r, double a, double b) {
  switch (r) {
    case Rel::kEq:
      return a == b;
    case Rel::kNe:
      return a != b;
    case Rel::kLt:
      return a < b;
    case Rel::kLe:
      return a <= b;
    case Rel::kGt:
      return a > b;
    case Rel::kGe:
      return a >= b;
  }
  return false;
}

Op CompareOp(Rel r, bool withConstant) {
  static constexpr Op kRegOps[] = {Op::kEq, Op::kNe, Op::kLt, Op::kLe, Op::kGt, Op::kGe};
  static constexpr Op kConstOps[] = {Op::kEqK, Op::kNeK, Op::kLtK, Op::kLeK, Op::kGtK, Op::kGeK};
  return (withConstant ? kConstOps : kRegOps)[static_cast<int>(r)];
}

// An instruction before registers are given out: the register fields hold variable
// registers or value numbers.
struct IrInstr {
  Op op = Op::kEnd;
  int32_t dst = 0, a = 0, b = 0, n = 0;
  double k = 0;
};

// Which fields of an instruction name registers it reads or writes.
struct Access {
  bool readsDst = false, readsA = false, readsB = false, writesDst = false, writesB = false;
};

Access AccessOf(Op op) {
  switch (op) {
    case Op::kLoadK:
      return {false, false, false, true, false};
    case Op::kAdd:
    case Op::kSub:
    case Op::kMul:
    case Op::kDiv:
    case Op::kPow:
    case Op::kEq:
    case Op::kNe:
    case Op::kLt:
    case Op::kLe:
    case Op::kGt:
    case Op::kGe:
    case Op::kOr:
      return {false, true, true, true, false};
    case Op::kSinCos:
      return {false, true, false, true, true};
    case Op::kStoreZ:
    case Op::kJumpIfNot:
      return {false, true, false, false, false};
    case Op::kRotateR:
      return {true, true, true, false, false};
    case Op::kRotate:
    case Op::kJump:
    case Op::kLoopStart:
    case Op::kLoopNext:
    case Op::kSetI:
    case Op::kYield:
    case Op::kEnd:
      return {};
    default:  // one operand in a, the result in dst
      return {false, true, false, true, false};
  }
}

bool Commutative(Op op) {
  return op == Op::kAdd || op == Op::kMul || op == Op::kEq || op == Op::kNe || op == Op::kOr;
}

// The variables an instruction may change, as bits by register number.
constexpr uint32_t Bit(int reg) {
  return 1u << reg;
}
constexpr uint32_t kWorkVars =
    Bit(kRegX) | Bit(kRegY) | Bit(kRegT0) | Bit(kRegT1) | Bit(kRegT2) | Bit(kRegT3);

// ----------------------------------------------------------------------------------------
// The parser, which emits as it goes.
//
// Every pure operation is numbered by what it computes; the same operation on the same
// operands later on, with no store in between to a variable it reads, takes the value
// already computed, and a sine and a cosine of the same value come from one call. Both
// give the bits a fresh evaluation would give, so a formula computes the same values as
// the same formula built in, which the C++ compiler treats the same way.

class Compiler {
 public:
  explicit Compiler(const Source& src) : lex_(src) {}

  std::shared_ptr<const Program> Run() {
    Steps(false);
    Emit(Op::kEnd);
    return std::make_shared<const Program>(Allocate(), std::move(rotations_), std::move(values_));
  }

 private:
  // Whatever was expected, a word or sign that other languages have is told for what it is.
  [[noreturn]] static void Fail(const Token& at, std::string message) {
    if (at.kind == Tok::kName && at.lower == "and") {
      message = "нет операции and: используйте вложенные if";
    } else if (at.kind == Tok::kComma && !at.decimalComma.empty()) {
      message = "числа пишутся с точкой: " + at.decimalComma;
    }
    throw Failure{at.line, at.column, std::move(message)};
  }

  void Expect(Tok kind, const char* message) {
    if (lex_.Peek().kind != kind) Fail(lex_.Peek(), message);
    lex_.Take();
  }

  bool PeekName(const char* lower) const {
    return lex_.Peek().kind == Tok::kName && lex_.Peek().lower == lower;
  }

  // Brackets, parentheses and function calls inside each other.
  struct Deeper {
    explicit Deeper(Compiler& c, const Token& at) : c_(c) {
      if (++c_.depth_ > kMaxNesting) Fail(at, "слишком глубокая вложенность скобок");
    }
    ~Deeper() { --c_.depth_; }
    Compiler& c_;
  };

  // --- Emitting ---

  int Emit(Op op, int32_t dst = 0, int32_t a = 0, int32_t b = 0, int32_t n = 0, double k = 0) {
    ir_.push_back(IrInstr{op, dst, a, b, n, k});
    at_.push_back(statement_);
    return static_cast<int>(ir_.size()) - 1;
  }
  int Here() const { return static_cast<int>(ir_.size()); }

  uint32_t DepsOf(int32_t reg) const {
    return reg < kFirstTemp ? Bit(reg) : deps_[reg - kFirstTemp];
  }
  int32_t NewValue(uint32_t deps, int definedAt) {
    deps_.push_back(deps);
    definedAt_.push_back(definedAt);
    return kFirstTemp + static_cast<int32_t>(deps_.size()) - 1;
  }
  static Operand ValueOperand(int32_t v) {
    Operand o;
    o.kind = Operand::kValue;
    o.reg = v;
    return o;
  }
  static Operand Constant(double v, bool literal = false) {
    Operand o;
    o.value = v;
    o.literal = literal;
    return o;
  }

  struct Key {
    Op op;
    int32_t a, b, n;
    uint64_t k;
    bool operator<(const Key& o) const {
      if (op != o.op) return op < o.op;
      if (a != o.a) return a < o.a;
      if (b != o.b) return b < o.b;
      if (n != o.n) return n < o.n;
      return k < o.k;
    }
  };

  // A pure operation: the value already computed if there is one, else a new one.
  Operand Pure(Op op, int32_t a, int32_t b = -1, int32_t n = 0, double k = 0) {
    Key key{op, a, b, n, std::bit_cast<uint64_t>(k)};
    if (Commutative(op) && key.a > key.b) std::swap(key.a, key.b);
    if (const auto it = known_.find(key); it != known_.end()) return ValueOperand(it->second);
    const uint32_t deps = (a >= 0 ? DepsOf(a) : 0) | (b >= 0 ? DepsOf(b) : 0);
    if (op == Op::kSin || op == Op::kCos) {
      Key other = key;
      other.op = op == Op::kSin ? Op::kCos : Op::kSin;
      if (const auto it = known_.find(other); it != known_.end()) {
        const int at = definedAt_[it->second - kFirstTemp];
        IrInstr& pair = ir_[at];
        const int32_t v = NewValue(deps, at);
        if (op == Op::kSin) {
          pair.b = pair.dst;
          pair.dst = v;
        } else {
          pair.b = v;
        }
        pair.op = Op::kSinCos;  // the sine to dst, the cosine to b
        known_[key] = v;
        return ValueOperand(v);
      }
    }
    const int32_t v = NewValue(deps, Here());
    Emit(op, v, a, b, n, k);
    known_[key] = v;
    return ValueOperand(v);
  }

  // After a store: values that read the changed variables are computed afresh.
  void Changed(uint32_t vars) {
    changed_ |= vars;
    for (auto it = known_.begin(); it != known_.end();) {
      if (DepsOf(it->second) & vars) {
        it = known_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A constant that has to sit in a register, because the operation that needs it has
  // no form with a constant.
  Operand InRegister(const Operand& o) {
    if (o.kind != Operand::kConst) return o;
    return Pure(Op::kLoadK, -1, -1, 0, o.value);
  }

  Operand Unary(Op op, double (*eval)(double), Operand a) {
    if (a.kind == Operand::kConst) {
      const double v = eval(a.value);
      if (std::isfinite(v)) return Constant(v);
      a = InRegister(a);
    }
    return Pure(op, a.reg);
  }

  static double Negate(double v) { return -v; }
  static double Square(double v) { return Sq(v); }

  // a op b for + - * /: with a constant on one side the constant goes into the
  // instruction; + and * give the same bits with their sides swapped.
  Operand Binary(Tok op, Operand a, Operand b) {
    if (a.kind == Operand::kConst && b.kind == Operand::kConst) {
      double v = 0;
      switch (op) {
        case Tok::kPlus:
          v = a.value + b.value;
          break;
        case Tok::kMinus:
          v = a.value - b.value;
          break;
        case Tok::kStar:
          v = a.value * b.value;
          break;
        default:
          v = Div(a.value, b.value);
          break;
      }
      if (std::isfinite(v)) return Constant(v);
      a = InRegister(a);
    }
    const int i = OpIndex(op);
    if (b.kind == Operand::kConst) {
      static constexpr Op kOps[] = {Op::kAddK, Op::kSubK, Op::kMulK, Op::kDivK};
      return Pure(kOps[i], a.reg, -1, 0, b.value);
    }
    if (a.kind == Operand::kConst) {
      static constexpr Op kOps[] = {Op::kAddK, Op::kRSubK, Op::kMulK, Op::kRDivK};
      return Pure(kOps[i], b.reg, -1, 0, a.value);
    }
    static constexpr Op kOps[] = {Op::kAdd, Op::kSub, Op::kMul, Op::kDiv};
    return Pure(kOps[i], a.reg, b.reg);
  }
  static int OpIndex(Tok op) {
    switch (op) {
      case Tok::kPlus:
        return 0;
      case Tok::kMinus:
        return 1;
      case Tok::kStar:
        return 2;
      default:
        return 3;
    }
  }

  // a ^ b: the square as the formulas write it, a multiplication; every other exponent
  // through the power function.
  Operand Power(Operand a, Operand b) {
    if (b.kind == Operand::kConst && b.value == 2) return Unary(Op::kSq, &Square, a);
    if (a.kind == Operand::kConst && b.kind == Operand::kConst) {
      const double v = Pow(a.value, b.value);
      if (std::isfinite(v)) return Constant(v);
    }
    a = InRegister(a);
    if (b.kind == Operand::kConst) return Pure(Op::kPowK, a.reg, -1, 0, b.value);
    return Pure(Op::kPow, a.reg, b.reg);
  }

  Operand Modulo(Operand a, const Operand& n, const Token& divisorAt) {
    if (n.kind != Operand::kConst || !(n.value >= 1 && n.value <= 2147483647.0) ||
        std::floor(n.value) != n.value) {
      Fail(divisorAt, "делитель mod должен быть целым числом от 1 до 2147483647");
    }
    const auto divisor = static_cast<int32_t>(n.value);
    if (a.kind == Operand::kConst) {
      const double v = Mod(a.value, divisor);
      if (v == v) return Constant(v);
      a = InRegister(a);
    }
    return Pure(Op::kMod, a.reg, -1, divisor);
  }

  // --- Expressions ---

  Operand Expression() {
    Operand a = ModTerm();
    for (;;) {
      const Tok k = lex_.Peek().kind;
      if (k != Tok::kPlus && k != Tok::kMinus) return a;
      lex_.Take();
      a = Binary(k, a, ModTerm());
    }
  }

  Operand ModTerm() {
    Operand a = Term();
    while (PeekName("mod")) {
      lex_.Take();
      const Token divisorAt = lex_.Peek();
      const Operand n = Term();
      a = Modulo(a, n, divisorAt);
    }
    return a;
  }

  Operand Term() {
    Operand a = Signed();
    for (;;) {
      const Tok k = lex_.Peek().kind;
      if (k != Tok::kStar && k != Tok::kSlash) return a;
      lex_.Take();
      a = Binary(k, a, Signed());
    }
  }

  // Unary minus binds less tightly than ^: -X^2 is -(X^2).
  Operand Signed() {
    int minus = 0;
    while (lex_.Peek().kind == Tok::kMinus) {
      lex_.Take();
      ++minus;
    }
    Operand a = Powers();
    for (; minus > 0; --minus) {
      const bool literal = a.kind == Operand::kConst && a.literal;
      a = Unary(Op::kNeg, &Negate, a);
      if (literal) a.literal = true;  // -5 is still a number as written
    }
    return a;
  }

  // Powers are taken from left to right; an exponent may carry a minus of its own.
  Operand Powers() {
    Operand a = Primary();
    while (lex_.Peek().kind == Tok::kCaret) {
      lex_.Take();
      int minus = 0;
      while (lex_.Peek().kind == Tok::kMinus) {
        lex_.Take();
        ++minus;
      }
      Operand b = Primary();
      for (; minus > 0; --minus) b = Unary(Op::kNeg, &Negate, b);
      a = Power(a, b);
    }
    return a;
  }

  Operand Primary() {
    const Token t = lex_.Peek();
    switch (t.kind) {
      case Tok::kNumber:
        lex_.Take();
        return Constant(t.value, true);
      case Tok::kLParen: {
        Deeper deeper(*this, t);
        lex_.Take();
        const Operand v = Expression();
        Expect(Tok::kRParen, "ожидалась )");
        return v;
      }
      case Tok::kName: {
        const int reg = VariableRegister(t.lower);
        if (reg >= 0 || t.lower == "i") {
          if (reg == kRegT2) ReadOfT2(t);
          if (reg == kRegT0 || reg == kRegT1 || reg == kRegT3) ReadOfCarried(t, reg);
          lex_.Take();
          Operand v;
          v.kind = Operand::kVar;
          v.reg = reg >= 0 ? reg : kRegI;
          return v;
        }
        if (t.lower == "pi") {
          lex_.Take();
          return Constant(PI);
        }
        if (const Function* f = FindFunction(t.lower)) {
          Deeper deeper(*this, t);
          lex_.Take();
          Expect(Tok::kLParen, "ожидалась (");
          const Operand a = Expression();
          Expect(Tok::kRParen, "ожидалась )");
          return Unary(f->op, f->eval, a);
        }
        if (IsKeyword(t.lower)) Fail(t, "ожидалось выражение");
        Fail(t, "неизвестное имя «" + t.text + "»");
      }
      default:
        Fail(t, "ожидалось выражение");
    }
  }

  // --- Conditions ---

  // A side that is computed, or a fractional constant, is compared with 32-bit
  // precision; a plain variable or a whole number as written is compared as it is.
  Operand Side(Operand o) {
    if (o.kind == Operand::kConst) {
      if (!(o.literal && std::floor(o.value) == o.value)) o.value = F32(o.value);
      return o;
    }
    if (o.kind == Operand::kValue) return Pure(Op::kReduce, o.reg);
    return o;
  }

  Operand Comparison() {
    const Operand a = Side(Expression());
    const Token at = lex_.Peek();
    Rel rel;
    switch (at.kind) {
      case Tok::kEq:
        rel = Rel::kEq;
        break;
      case Tok::kNe:
        rel = Rel::kNe;
        break;
      case Tok::kLt:
        rel = Rel::kLt;
        break;
      case Tok::kLe:
        rel = Rel::kLe;
        break;
      case Tok::kGt:
        rel = Rel::kGt;
        break;
      case Tok::kGe:
        rel = Rel::kGe;
        break;
      default:
        Fail(at, "ожидалось сравнение: =, <>, <, <=, > или >=");
    }
    lex_.Take();
    const Operand b = Side(Expression());
    if (a.kind == Operand::kConst && b.kind == Operand::kConst) {
      return Constant(Holds(rel, a.value, b.value) ? 1 : 0);
    }
    if (b.kind == Operand::kConst) return Pure(CompareOp(rel, true), a.reg, -1, 0, b.value);
    if (a.kind == Operand::kConst) {
      return Pure(CompareOp(Mirror(rel), true), b.reg, -1, 0, a.value);
    }
    return Pure(CompareOp(rel, false), a.reg, b.reg);
  }

  // Comparisons joined by "or"; every one is evaluated, so that a failing operation in
  // any of them ends the evaluation.
  Operand Condition() {
    Operand c = Comparison();
    while (PeekName("or")) {
      lex_.Take();
      const Operand d = Comparison();
      if (c.kind == Operand::kConst && d.kind == Operand::kConst) {
        c = Constant(c.value != 0 || d.value != 0 ? 1 : 0);
        continue;
      }
      c = InRegister(c);
      c = Pure(Op::kOr, c.reg, InRegister(d).reg);
    }
    return c;
  }

  // --- Steps ---

  void Steps(bool inBlock) {
    for (;;) {
      const Token t = lex_.Peek();
      switch (t.kind) {
        case Tok::kSemicolon:
          lex_.Take();
          continue;
        case Tok::kRBracket:
          if (inBlock) return;
          Fail(t, "лишняя ]");
        case Tok::kEnd:
          if (inBlock) Fail(t, "ожидалась ]");
          return;
        default:
          break;
      }
      statement_ = t;
      Step();
      const Token after = lex_.Peek();
      switch (after.kind) {
        case Tok::kSemicolon:
        case Tok::kRBracket:
        case Tok::kEnd:
          continue;
        case Tok::kRParen:
          Fail(after, "лишняя )");
        default:
          Fail(after, "ожидалась ;");
      }
    }
  }

  // The steps in brackets. What was computed before a loop is not taken inside it, where
  // a later round would find the register reused; after a loop or a branch, only what
  // neither changed is still known.
  void Block(bool loop) {
    const Token open = lex_.Peek();
    Expect(Tok::kLBracket, "ожидалась [");
    Deeper deeper(*this, open);
    const auto before = known_;
    const uint32_t outer = changed_;
    changed_ = 0;
    if (loop) known_.clear();
    Steps(true);
    lex_.Take();  // the ]
    const uint32_t inner = changed_;
    known_ = before;
    Changed(inner);
    changed_ = outer | inner;
  }

  void Step() {
    const Token t = lex_.Peek();
    if (t.kind == Tok::kYield) {
      lex_.Take();
      Emit(Op::kYield);
      Changed(kWorkVars);  // event handlers may evaluate formulas
      return;
    }
    if (t.kind == Tok::kRParen) Fail(t, "лишняя )");
    if (t.kind != Tok::kName) Fail(t, "ожидался шаг формулы");
    const int reg = VariableRegister(t.lower);
    if (reg >= 0) return Assignment(reg);
    if (t.lower == "rotate") return Rotation();
    if (t.lower == "repeat") return Repeat();
    if (t.lower == "for") return For();
    if (t.lower == "if") return If();
    lex_.Take();
    const bool assigning = lex_.Peek().kind == Tok::kEq;
    if (t.lower == "i" && assigning) {
      Fail(t, "счётчику I нельзя присваивать значение: его значения задаёт цикл for");
    }
    if (t.lower == "pi" && assigning) Fail(t, "PI — постоянная, ей нельзя присвоить значение");
    if (t.lower == "otherwise") Fail(t, "otherwise без if");
    if (t.lower == "let") Fail(t, "шаг пишется так: let waiting user-interface events run");
    if (t.lower == "i" || t.lower == "pi" || FindFunction(t.lower) || IsKeyword(t.lower)) {
      Fail(t, "ожидался шаг формулы");
    }
    Fail(t, "неизвестное имя «" + t.text + "»");
  }

  // T2 keeps its value from one point to the next. A formula that reads it before it has
  // set it and also changes it would make each point depend on the points painted before
  // it, and a picture on several threads on how the work was shared out; the built-ins
  // either set T2 before they read it or only read it (formula 43). So such a formula is
  // refused.
  static constexpr const char* kT2Order =
      "T2 здесь читается раньше, чем формула присвоит ему значение, а формула его меняет: "
      "точки зависели бы друг от друга. Присвойте T2 значение до того, как его читать";
  void ReadOfT2(const Token& at) {
    if (set_ & Bit(kRegT2)) return;
    if (assigned_ & Bit(kRegT2)) Fail(at, kT2Order);
    if (!t2ReadUnset_) t2ReadUnset_ = at;
  }
  void AssignmentOfT2() {
    if (t2ReadUnset_) Fail(*t2ReadUnset_, kT2Order);
  }

  // T0, T1 and T3 keep their values from one point to the next as well, but no built-in
  // reads one before it has set it (T0 may be set by Rotate). A formula that did would
  // take over what the point painted before it left there: its picture would depend on
  // the order of painting, and so on how the work was shared out among threads. So every
  // read of them must come after a store on every path that leads to it.
  void ReadOfCarried(const Token& at, int reg) {
    if (set_ & Bit(reg)) return;
    const std::string name = "T" + std::to_string(reg - kRegT0);
    const std::string how = reg == kRegT0 ? " (или вызовите Rotate)" : "";
    if (assigned_ & Bit(reg)) {
      Fail(at, name +
                   " здесь читается, а значение ему присвоено не на всех путях к этому "
                   "месту: точка зависела бы от точек, нарисованных до неё. Присвойте " +
                   name + " значение" + how + " на каждом пути, в обеих ветвях if");
    }
    Fail(at, name +
                 " здесь читается раньше, чем формула присвоит ему значение: точка "
                 "зависела бы от точек, нарисованных до неё. Присвойте " +
                 name + " значение" + how + " до того, как его читать");
  }
  // From here on along this path; If() keeps what holds on every path.
  void Set(uint32_t vars) {
    set_ |= vars;
    assigned_ |= vars;
  }

  void Assignment(int reg) {
    lex_.Take();
    Expect(Tok::kEq, "ожидался знак =");
    const Operand v = Expression();
    if (reg == kRegT2) AssignmentOfT2();
    Set(Bit(reg));
    if (reg == kRegZ) {
      if (v.kind == Operand::kConst) {
        Emit(Op::kLoadK, kRegZ, 0, 0, 0, v.value);  // finite, as every constant is
      } else {
        Emit(Op::kStoreZ, kRegZ, v.reg);
      }
    } else if (v.kind == Operand::kConst && FitsFloat(v.value)) {
      Emit(Op::kLoadK, reg, 0, 0, 0, static_cast<float>(v.value));
    } else {
      Emit(Op::kStore, reg, InRegister(v).reg);
    }
    Changed(Bit(reg));
  }

  void Rotation() {
    const Token name = lex_.Take();
    Deeper deeper(*this, name);
    Expect(Tok::kLParen, "ожидалась (");
    Operand arg[3];
    for (int i = 0; i < 3; ++i) {
      if (i > 0) Expect(Tok::kComma, "ожидалась ,");
      arg[i] = Expression();
    }
    Expect(Tok::kRParen, "ожидалась )");
    Changed(Bit(kRegX) | Bit(kRegY) | Bit(kRegT0));
    Set(Bit(kRegX) | Bit(kRegY) | Bit(kRegT0));
    bool constant = true;
    for (const Operand& a : arg) {
      constant = constant && a.kind == Operand::kConst && FitsFloat(a.value);
    }
    if (constant) {
      // The turn of the built-in Rotate, worked out once: the arguments are 32-bit, the
      // angle in radians is stored with 32-bit precision before its sine and cosine.
      notation::Rotation rot;
      rot.X0 = static_cast<float>(arg[0].value);
      rot.Y0 = static_cast<float>(arg[1].value);
      const float Angle = static_cast<float>(arg[2].value);
      float T;
      if (Store(T, static_cast<double>(Angle) / 180 * PI)) {
        rot.c = Cos(T);
        rot.sn = Sin(T);
        rotations_.push_back(rot);
        Emit(Op::kRotate, 0, 0, 0, static_cast<int32_t>(rotations_.size()) - 1);
        return;
      }
    }
    for (Operand& a : arg) a = InRegister(a);
    Emit(Op::kRotateR, arg[0].reg, arg[1].reg, arg[2].reg);
  }

  // The steps of a loop body run `count` times; the repetitions of loops inside loops
  // multiply.
  void Loop(const Token& at, int count, int valuesAt) {
    if (repetitions_ * count > kMaxRepetitions) {
      Fail(at, "циклы внутри циклов дают вместе больше " + std::to_string(kMaxRepetitions) +
                   " повторений");
    }
    if (loops_ >= kMaxLoopNesting) Fail(at, "слишком глубокая вложенность скобок");
    const int saved = repetitions_;
    repetitions_ *= count;
    const int counter = loops_++;
    Emit(Op::kLoopStart, 0, counter);
    const int top = Here();
    if (valuesAt >= 0) {
      Emit(Op::kSetI, 0, counter, 0, valuesAt);
      Changed(Bit(kRegI));
    }
    Block(true);
    Emit(Op::kLoopNext, count, counter, 0, top);
    --loops_;
    repetitions_ = saved;
  }

  void Repeat() {
    const Token name = lex_.Take();
    const Token n = lex_.Peek();
    if (n.kind != Tok::kNumber || !n.whole || n.value < 1 || n.value > kMaxRepetitions) {
      Fail(n,
           "число повторений должно быть целым числом от 1 до " + std::to_string(kMaxRepetitions));
    }
    lex_.Take();
    if (!PeekName("times")) Fail(lex_.Peek(), "ожидалось слово times");
    lex_.Take();
    Loop(name, static_cast<int>(n.value), -1);
  }

  // One value of I as the list gives it: a whole number that fits a 16-bit integer.
  int64_t ForValue() {
    const Token first = lex_.Peek();
    bool negative = false;
    if (first.kind == Tok::kMinus) {
      negative = true;
      lex_.Take();
    }
    const Token n = lex_.Peek();
    if (n.kind != Tok::kNumber) Fail(n, "ожидалось число");
    const double v = negative ? -n.value : n.value;
    if (!n.whole || v < -32768 || v > 32767) {
      Fail(first, "значения I должны быть целыми числами от -32768 до 32767");
    }
    lex_.Take();
    return static_cast<int64_t>(v);
  }

  void For() {
    const Token name = lex_.Take();
    if (!PeekName("i")) Fail(lex_.Peek(), "цикл for перебирает значения I: ожидалось I");
    lex_.Take();
    Expect(Tok::kEq, "ожидался знак =");
    std::vector<int64_t> list{ForValue()};
    const std::string tooMany =
        "в списке больше " + std::to_string(kMaxRepetitions) + " значений I";
    while (lex_.Peek().kind == Tok::kComma) {
      lex_.Take();
      if (lex_.Peek().kind != Tok::kEllipsis) {
        if (list.size() == static_cast<size_t>(kMaxRepetitions)) Fail(lex_.Peek(), tooMany);
        list.push_back(ForValue());
        continue;
      }
      // "a, b, ..., c": the values go on from b in steps of b - a up to c.
      const Token dots = lex_.Take();
      if (list.size() < 2) Fail(dots, "перед … нужны хотя бы два значения I");
      const int64_t step = list[1] - list[0];
      for (size_t i = 2; i < list.size(); ++i) {
        if (list[i] - list[i - 1] != step) {
          Fail(dots, "значения I перед … должны идти с одним шагом");
        }
      }
      if (step == 0) Fail(dots, "значения I перед … должны идти с одним шагом");
      Expect(Tok::kComma, "ожидалась ,");
      const Token lastAt = lex_.Peek();
      const int64_t last = ForValue();
      const int64_t gap = last - list.back();
      if (gap % step != 0 || gap / step < 1) {
        Fail(lastAt, "последнее значение I не лежит в ряду значений перед …");
      }
      if (static_cast<int64_t>(list.size()) + gap / step > kMaxRepetitions) {
        Fail(lastAt, tooMany);
      }
      for (int64_t v = list.back() + step; v != last + step; v += step) list.push_back(v);
      break;
    }
    const int valuesAt = static_cast<int>(values_.size());
    for (int64_t v : list) values_.push_back(static_cast<double>(v));
    Loop(name, static_cast<int>(list.size()), valuesAt);
  }

  void If() {
    lex_.Take();
    const Operand c = InRegister(Condition());
    const int jumpToElse = Emit(Op::kJumpIfNot, 0, c.reg);
    const uint32_t setBefore = set_;
    Block(false);
    const uint32_t setInFirst = set_;
    set_ = setBefore;
    if (PeekName("otherwise")) {
      lex_.Take();
      const int jumpToEnd = Emit(Op::kJump);
      ir_[jumpToElse].n = Here();
      // The second branch starts from what was known before the first.
      Block(false);
      ir_[jumpToEnd].n = Here();
      // A variable is set after both branches when each of them sets it.
      set_ &= setInFirst;
    } else {
      ir_[jumpToElse].n = Here();
    }
  }

  // --- Registers ---

  // Gives every value a register for as long as it is needed, in program order: no value
  // is needed across the start of a loop, so a register freed here is free on every path.
  std::vector<Instr> Allocate() {
    const size_t values = deps_.size();
    std::vector<int> lastUse(values, -1);
    auto isValue = [](int32_t r) { return r >= kFirstTemp; };
    for (size_t i = 0; i < ir_.size(); ++i) {
      const IrInstr& in = ir_[i];
      const Access acc = AccessOf(in.op);
      for (const auto& [reads, r] : {std::pair{acc.readsDst, in.dst}, std::pair{acc.readsA, in.a},
                                     std::pair{acc.readsB, in.b}}) {
        if (reads && isValue(r)) lastUse[r - kFirstTemp] = static_cast<int>(i);
      }
    }
    std::vector<uint8_t> phys(values, 0);
    std::vector<uint8_t> free;
    for (int r = kRegisterCount - 1; r >= kFirstTemp; --r) free.push_back(static_cast<uint8_t>(r));
    std::vector<Instr> code;
    code.reserve(ir_.size());
    for (size_t i = 0; i < ir_.size(); ++i) {
      const IrInstr& in = ir_[i];
      const Access acc = AccessOf(in.op);
      Instr out;
      out.op = in.op;
      out.n = in.n;
      out.k = in.k;
      auto reg = [&](int32_t r) {
        return isValue(r) ? phys[r - kFirstTemp] : static_cast<uint8_t>(r);
      };
      out.dst = acc.readsDst || acc.writesDst ? reg(in.dst) : static_cast<uint8_t>(in.dst);
      out.a = acc.readsA ? reg(in.a) : static_cast<uint8_t>(in.a);
      out.b = acc.readsB ? reg(in.b) : static_cast<uint8_t>(in.b);
      // Operands read for the last time give their registers back before the results
      // take theirs: an instruction reads everything before it writes.
      for (const auto& [reads, r] : {std::pair{acc.readsDst, in.dst}, std::pair{acc.readsA, in.a},
                                     std::pair{acc.readsB, in.b}}) {
        if (reads && isValue(r) && lastUse[r - kFirstTemp] == static_cast<int>(i)) {
          lastUse[r - kFirstTemp] = -2;  // once, if it is read twice here
          free.push_back(phys[r - kFirstTemp]);
        }
      }
      for (const auto& [writes, r, field] :
           {std::tuple{acc.writesDst, in.dst, &out.dst}, std::tuple{acc.writesB, in.b, &out.b}}) {
        if (!writes || !isValue(r)) continue;
        if (free.empty()) {
          throw Failure{at_[i].line, at_[i].column,
                        "выражение слишком сложное: формуле пришлось бы держать сразу больше " +
                            std::to_string(kMaxIntermediateValues) +
                            " промежуточных значений (одинаковые части выражений вычисляются "
                            "один раз и держатся до последнего использования); сохраните "
                            "части в T0, T1 или T3"};
        }
        phys[r - kFirstTemp] = free.back();
        free.pop_back();
        *field = phys[r - kFirstTemp];
        if (lastUse[r - kFirstTemp] < 0) free.push_back(*field);  // never read
      }
      code.push_back(out);
    }
    return code;
  }

  Lexer lex_;
  std::vector<IrInstr> ir_;
  std::vector<Token> at_;         // the step each instruction belongs to
  std::vector<uint32_t> deps_;    // per value: the variables it was computed from
  std::vector<int> definedAt_;    // per value: the instruction that computes it
  std::map<Key, int32_t> known_;  // what has been computed and is still valid
  uint32_t changed_ = 0;          // variables stored to in the current block
  Token statement_;
  std::vector<notation::Rotation> rotations_;
  std::vector<double> values_;
  int depth_ = 0;
  // What is known of the working variables so far, in the order of the text, as bits by
  // register: set on every path to here, set somewhere; and where T2 was first read
  // before it was set.
  uint32_t set_ = 0, assigned_ = 0;
  std::optional<Token> t2ReadUnset_;
  int loops_ = 0;
  int repetitions_ = 1;
};

}  // namespace

CompileResult Compile(std::string_view text) {
  CompileResult result;
  try {
    const Source src = Decode(text);
    Compiler compiler(src);
    result.program = compiler.Run();
  } catch (const Failure& f) {
    result.error = CompileError{f.line, f.column, f.message};
  }
  return result;
}

}  // namespace tess::notation
