/*
 * Turns named palettes into GIMP or Adobe Swatch Exchange bytes and back, and fits palette names
 * to what the program's table accepts. Reading goes from the whole file through a choice by its
 * first bytes to one of two parsers, which return palettes or a bare reason; the file reader then
 * adds the path and names the unnamed palettes. Writing builds the complete byte string first and
 * only then opens the target, committing it after a full write. The swatch format rests on paired
 * big-endian helpers, one set appending to a string and one reading within a known length. Names
 * are UTF-8 in memory, UTF-16 in swatch files and limited to Windows-1251 in the table.
 */
#include "palette/exchange.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "image/image_file.h"
#include "model/words.h"
#include "store/atomic_file.h"
#include "store/cp1251.h"
#include "store/ini.h"
#include "store/system_error.h"
#include "store/whole_file.h"

namespace tess {

namespace {

// Control bytes become spaces one for one, so a line break inside a name can't start a new line in
// a GIMP file.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // The cast matters where char is signed: bytes of 0x80 and above, which make up Cyrillic
    // letters in UTF-8, would otherwise compare as negative and be blanked.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

const char kHexDigits[] = "0123456789ABCDEF";

// Slots below 16 get one hexadecimal digit, later ones a decimal number: for a palette "Sky", k =
// 10 gives "Sky A" and k = 16 gives "Sky 16". With an empty name the slot stands alone, without a
// leading space.
std::string SlotName(const NamedPalette& p, size_t k) {
  std::string name = OneLine(p.name);
  if (!name.empty()) name += ' ';
  if (k < 16) return name + kHexDigits[k];
  return name + std::to_string(k);
}

// Returns a view into the caller's text, so the text must outlive it. Carriage returns count as
// blanks, which lets ParseGpl, splitting at line feeds alone, take files with CRLF endings.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string TooManyColours() {
  return "слишком много цветов: читается не больше " + std::to_string(kMaxPaletteColours);
}

// The reason carries neither path nor full stop, because ReadPaletteFile wraps it in a sentence
// that supplies both.
PaletteFileResult Refused(const std::string& reason) {
  PaletteFileResult r;
  r.problem = Problem{Problem::Kind::Invalid, 0, reason};
  return r;
}

// ---- Adobe Swatch Exchange: big-endian numbers, names in UTF-16 ending in a zero ----

void PutU16(std::string& out, unsigned v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v >> 16);
  PutU16(out, v & 0xFFFF);
}
// Writes the float's IEEE 754 bit pattern, not its value converted to an integer: 1.0 goes out as
// 3F 80 00 00.
void PutFloat(std::string& out, float v) {
  PutU32(out, std::bit_cast<uint32_t>(v));
}

// Expects valid UTF-8: the lead byte alone decides the length, and continuation bytes aren't
// checked. A sequence cut off by the end of the text stops at the last byte there is.
std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. "П" is D0 9F, so cp starts as 0x10 and becomes 0x10 << 6 | 0x1F = 0x41F.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n && i + k < utf8.size(); ++k) {
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += n;
    // Code points past 16 bits take a surrogate pair. For U+1F600 the remainder is 0xF600: its
    // upper bits 0x3D give D83D, its low ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// The inverse of the decoding in Utf16: 0x41F falls in the two-byte range and gives D0 9F.
// Reader::Name replaces lone surrogates before calling, since the three-byte branch would encode
// them as they are.
void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void PutName(std::string& out, std::string_view utf8) {
  std::u16string name = Utf16(utf8);
  // The length, its closing zero included, must fit 16 bits; a pair is not cut in two.
  if (name.size() > 0xFFFE) {
    name.resize(0xFFFE);
    if (name.back() >= 0xD800 && name.back() < 0xDC00) name.pop_back();
  }
  // The stored length counts UTF-16 units, not bytes, and includes the closing zero; an empty name
  // is thus length 1 followed by one zero unit.
  PutU16(out, static_cast<unsigned>(name.size() + 1));
  for (const char16_t u : name) PutU16(out, u);
  PutU16(out, 0);
}

// Reads big-endian values from a span that knows its end.
struct Reader {
  const unsigned char* p;
  size_t left;
  // Every read goes through this bounds check. Comparing n with what is left, rather than moving
  // the pointer first, keeps a huge length from the file from overflowing the pointer. On failure
  // nothing is consumed; on success `at` points into the original bytes, which must stay alive.
  bool Take(size_t n, const unsigned char*& at) {
    if (n > left) return false;
    at = p;
    p += n;
    left -= n;
    return true;
  }
  bool U16(unsigned& v) {
    const unsigned char* a;
    if (!Take(2, a)) return false;
    v = static_cast<unsigned>(a[0]) << 8 | a[1];
    return true;
  }
  bool U32(uint32_t& v) {
    unsigned hi, lo;
    if (!U16(hi) || !U16(lo)) return false;
    v = static_cast<uint32_t>(hi) << 16 | lo;
    return true;
  }
  bool Float(float& v) {
    uint32_t bits;
    if (!U32(bits)) return false;
    v = std::bit_cast<float>(bits);
    return true;
  }
  // A name: its length in UTF-16 units, the zero included, then the units.
  bool Name(std::string& utf8) {
    unsigned units;
    if (!U16(units)) return false;
    const unsigned char* a;
    if (!Take(static_cast<size_t>(units) * 2, a)) return false;
    utf8.clear();
    for (unsigned i = 0; i < units; ++i) {
      uint32_t u = static_cast<uint32_t>(a[2 * i]) << 8 | a[2 * i + 1];
      if (u == 0) break;
      // A high half is joined only with a low half right after it: D83D DE00 gives 0x10000 + (0x3D
      // << 10) + 0x200 = 0x1F600. The test on i + 1 keeps the look-ahead inside the name.
      if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
        const uint32_t low = static_cast<uint32_t>(a[2 * i + 2]) << 8 | a[2 * i + 3];
        if (low >= 0xDC00 && low < 0xE000) {
          u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
      if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;  // half of a pair
      PutUtf8(utf8, u);
    }
    return true;
  }
};

// Out-of-range values are clamped, then rounded to nearest: 0.5 gives 127.5, hence 128. NaN passes
// through clamp, so callers must keep it out; ParseAse refuses non-finite values before it gets
// here.
unsigned Channel(double v) {
  return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// CIE Lab (D50, as the swatch files hold it) to sRGB, by way of XYZ adapted to D65.
Colour FromCieLab(double L, double a, double b) {
  const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  const auto inverse = [](double t) {
    return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29);
  };
  // The factors are the D50 white point with Y = 1. They belong with the D50-based matrix below:
  // changing one without the other would tint the greys.
  const double X = 0.96422 * inverse(fx), Y = inverse(fy), Z = 0.82521 * inverse(fz);
  // Bradford adaptation from D50 to D65 and the sRGB matrix, in one.
  const double r = 3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z;
  const double g = -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z;
  const double bl = 0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z;
  // Colours outside sRGB can come out negative here. They take the linear branch, so pow never
  // sees a negative base, and Channel then clamps them to 0.
  const auto gamma = [](double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  };
  return RGB(Channel(gamma(r)), Channel(gamma(g)), Channel(gamma(bl)));
}

}  // namespace

std::string FormatGpl(const std::string& name, const std::vector<NamedPalette>& palettes) {
  std::string out = "GIMP Palette\nName: " + OneLine(name) + "\nColumns: 16\n#\n";
  for (const NamedPalette& p : palettes) {
    for (size_t k = 0; k < p.colours.size(); ++k) {
      const Colour c = p.colours[k];
      char line[32];
      // The tab ends the numbers and starts the colour's name. ParseGpl accepts either a tab or a
      // space there.
      std::snprintf(line, sizeof line, "%3u %3u %3u\t", Red(c), Green(c), Blue(c));
      out += line + SlotName(p, k) + "\n";
    }
  }
  return out;
}

std::string FormatAse(const std::vector<NamedPalette>& palettes) {
  // The header holds the number of blocks, so the blocks are collected apart and the header is put
  // in front at the end.
  std::string blocks;
  uint32_t count = 0;
  for (const NamedPalette& p : palettes) {
    // Each block body is built on its own first, because its length in bytes precedes it.
    std::string group;
    PutName(group, p.name);
    PutU16(blocks, 0xC001);
    PutU32(blocks, static_cast<uint32_t>(group.size()));
    blocks += group;
    for (size_t k = 0; k < p.colours.size(); ++k) {
      std::string entry;
      PutName(entry, SlotName(p, k));
      // The model tag is four bytes long, so the trailing space is part of it; ParseAse compares
      // it the same way.
      entry += "RGB ";
      for (unsigned v : {Red(p.colours[k]), Green(p.colours[k]), Blue(p.colours[k])}) {
        // Channels are stored as fractions of 1. The float's error is far below half a step of
        // 255, so Channel gives back the same byte on reading.
        PutFloat(entry, static_cast<float>(v / 255.0));
      }
      PutU16(entry, 2);  // a normal (process) colour
      PutU16(blocks, 0x0001);
      PutU32(blocks, static_cast<uint32_t>(entry.size()));
      blocks += entry;
    }
    PutU16(blocks, 0xC002);
    // A group end has no body, but its zero length must still be written.
    PutU32(blocks, 0);
    // The two extra blocks are the group's start and end: a palette of 16 colours adds 18.
    count += static_cast<uint32_t>(p.colours.size()) + 2;
  }
  std::string out = "ASEF";
  PutU16(out, 1);
  PutU16(out, 0);
  PutU32(out, count);
  return out + blocks;
}

PaletteFileResult ParseGpl(std::string_view bytes) {
  if (bytes.size() > kMaxPaletteFileBytes) return Refused("файл палитры слишком велик");
  // A UTF-8 byte order mark would otherwise make the first line differ from the signature.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  NamedPalette p;
  int lineNumber = 0;
  // With <= the text after the last line feed is handled as a line too, even when empty. At the
  // last line `end` is the size, so `at` becomes size + 1 and the loop ends.
  for (size_t at = 0; at <= bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = Trim(bytes.substr(at, end - at));
    at = end + 1;
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != "GIMP Palette") return Refused("это не палитра GIMP: нет строки «GIMP Palette»");
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    // Checked before the numbers, since such a line would be refused as a colour. If there are
    // several, the last name wins.
    if (line.rfind("Name:", 0) == 0) {
      p.name = std::string(Trim(line.substr(5)));
      continue;
    }
    if (line.rfind("Columns:", 0) == 0) continue;
    unsigned rgb[3];
    std::string_view rest = line;
    for (unsigned& v : rgb) {
      rest = Trim(rest);
      size_t n = 0;
      v = 0;
      // At most four digits are read, so v can't overflow: "1234" becomes 1234 and is refused as
      // above 255, while a fifth digit is refused because no blank follows the fourth.
      while (n < rest.size() && n < 4 && rest[n] >= '0' && rest[n] <= '9') {
        v = v * 10 + static_cast<unsigned>(rest[n] - '0');
        ++n;
      }
      if (n == 0 || v > 255 || (n < rest.size() && rest[n] != ' ' && rest[n] != '\t')) {
        return Refused("палитра GIMP повреждена: в строке " + std::to_string(lineNumber) +
                       " ожидались три числа от 0 до 255");
      }
      rest.remove_prefix(n);
    }
    if (p.colours.size() == kMaxPaletteColours)
      return Refused("в палитре GIMP " + TooManyColours());
    p.colours.push_back(RGB(rgb[0], rgb[1], rgb[2]));
    // What follows the third number is the colour's name. An empty one is added as well, so that
    // colourNames stays in step with colours.
    p.colourNames.emplace_back(Trim(rest));
  }
  if (lineNumber == 0) return Refused("это не палитра GIMP: файл пуст");
  if (p.colours.empty()) return Refused("в палитре GIMP нет ни одного цвета");
  PaletteFileResult r;
  r.palettes.push_back(std::move(p));
  return r;
}

PaletteFileResult ParseAse(std::string_view bytes) {
  if (bytes.size() > kMaxPaletteFileBytes) return Refused("файл палитры слишком велик");
  Reader in{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
  const unsigned char* signature;
  unsigned major, minor;
  uint32_t count;
  if (!in.Take(4, signature) || std::memcmp(signature, "ASEF", 4) != 0) {
    return Refused(
        "это не файл образцов Adobe Swatch Exchange (ASE) или он повреждён: в начале "
        "нет подписи «ASEF»");
  }
  if (!in.U16(major) || !in.U16(minor) || !in.U32(count)) return Refused("файл ASE обрезан");
  // The minor version is read to move past it but doesn't affect the parsing.
  if (major != 1) return Refused("файл ASE неизвестной версии " + std::to_string(major));
  // Every block takes six bytes at least: a count that promises more lies.
  if (count > in.left / 6) return Refused("файл ASE повреждён: блоков меньше, чем он обещает");
  std::vector<NamedPalette> palettes;
  NamedPalette loose;  // the colours outside groups
  bool inGroup = false;
  size_t colours = 0;
  for (uint32_t k = 0; k < count; ++k) {
    unsigned type;
    uint32_t length;
    const unsigned char* body;
    // Type and length come first for known and unknown kinds alike, which is what allows an
    // unknown block to be stepped over.
    if (!in.U16(type) || !in.U32(length)) return Refused("файл ASE обрезан");
    if (!in.Take(length, body)) {
      return Refused("файл ASE повреждён: длина блока " + std::to_string(k + 1) +
                     " больше остатка файла");
    }
    // The inner reader sees this block alone, so a wrong name length can't run into the next
    // block. The outer reader has already moved past the body, so bytes left unread in it, such as
    // the colour type, do no harm.
    Reader block{body, length};
    const std::string broken =
        "файл ASE повреждён: блок " + std::to_string(k + 1) + " не сходится со своей длиной";
    if (type == 0xC001) {
      NamedPalette group;
      if (!block.Name(group.name)) return Refused(broken);
      palettes.push_back(std::move(group));
      // From here until a group end, colours go to palettes.back(). The flag is set only after a
      // group has been added, so back() always has an element.
      inGroup = true;
    } else if (type == 0xC002) {
      inGroup = false;
    } else if (type == 0x0001) {
      std::string name;
      const unsigned char* model;
      if (!block.Name(name) || !block.Take(4, model)) return Refused(broken);
      const std::string_view m(reinterpret_cast<const char*>(model), 4);
      // The number of floats that follow depends on the model; 0 marks an unknown one.
      const int values = m == "RGB " ? 3 : m == "CMYK" ? 4 : m == "LAB " ? 3 : m == "Gray" ? 1 : 0;
      if (values == 0) {
        return Refused("файл ASE: неизвестная цветовая модель в блоке " + std::to_string(k + 1));
      }
      float v[4] = {};
      for (int i = 0; i < values; ++i) {
        if (!block.Float(v[i])) return Refused(broken);
        // Infinity and NaN are legal bit patterns in a file, but can't be turned into a channel.
        if (!std::isfinite(v[i])) return Refused(broken);
      }
      Colour c;
      if (m == "RGB ") {
        c = RGB(Channel(v[0]), Channel(v[1]), Channel(v[2]));
      } else if (m == "CMYK") {
        // The share of light black ink leaves. For C = 0, M = 0.5, Y = 1, K = 0.2 it is 0.8, so
        // the channels are 0.8, 0.4 and 0, that is 204, 102 and 0.
        const double k4 = 1 - std::clamp(static_cast<double>(v[3]), 0.0, 1.0);
        c = RGB(Channel((1 - v[0]) * k4), Channel((1 - v[1]) * k4), Channel((1 - v[2]) * k4));
      } else if (m == "LAB ") {
        // Lightness is stored as a fraction of 1 and scaled to 0..100 here, while a and b are used
        // as stored.
        c = FromCieLab(100.0 * v[0], v[1], v[2]);
      } else {
        c = RGB(Channel(v[0]), Channel(v[0]), Channel(v[0]));
      }
      // The limit counts the colours of the whole file, across its groups, not those of one
      // palette.
      if (++colours > kMaxPaletteColours) return Refused("в файле ASE " + TooManyColours());
      NamedPalette& into = inGroup ? palettes.back() : loose;
      into.colours.push_back(c);
      into.colourNames.push_back(std::move(name));
    }
    // Blocks of other kinds are skipped whole.
  }
  // Loose colours come after the groups, wherever they stood in the file.
  if (!loose.colours.empty()) palettes.push_back(std::move(loose));
  // Groups without colours are dropped first, so a file holding nothing else is refused on the
  // next line.
  std::erase_if(palettes, [](const NamedPalette& p) { return p.colours.empty(); });
  if (palettes.empty()) return Refused("в файле ASE нет ни одного цвета");
  PaletteFileResult r;
  r.palettes = std::move(palettes);
  return r;
}

PaletteFileResult ReadPaletteFile(const std::string& path) {
  // Puts a reason into the full sentence for the user. The defaults suit the parsers' refusals; a
  // failed read passes its own kind and error number.
  const auto fail = [&](const std::string& reason, Problem::Kind kind = Problem::Kind::Invalid,
                        int err = 0) {
    PaletteFileResult r;
    r.problem =
        Problem{kind, err, "Не удалось прочесть палитру из файла " + path + ": " + reason + "."};
    return r;
  };
  const WholeFile file = ReadWholeFile(path, kMaxPaletteFileBytes);
  if (file.outcome != WholeFile::Outcome::Read) {
    return fail(ReadProblem(file.outcome, file.error, file.mode, kMaxPaletteFileBytes),
                ReadProblemKind(file.outcome, file.error), file.error);
  }
  const std::string& bytes = file.bytes;
  // Known by its content; a file that is neither by its first bytes is taken for what its
  // name says, so that a damaged swatch file is told as one.
  std::string_view head = bytes;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  const bool gimp = head.rfind("GIMP Palette", 0) == 0;
  const bool ase = bytes.rfind("ASEF", 0) == 0;
  PaletteFileResult r;
  // Content outranks the extension: a GIMP palette called "x.ase" is read as GIMP, and a damaged
  // file of that name goes to ParseAse for its more precise message.
  if (ase || (!gimp && EndsWithNoCase(path, ".ase"))) {
    r = ParseAse(bytes);
  } else if (gimp || EndsWithNoCase(path, ".gpl")) {
    r = ParseGpl(bytes);
  } else {
    return fail(
        "это не палитра GIMP и не файл образцов Adobe Swatch Exchange: в начале нет ни "
        "строки «GIMP Palette», ни подписи «ASEF»");
  }
  if (r.problem) return fail(r.problem->text);
  // Named after the file where the file names none.
  std::string base = path.substr(path.rfind('/') + 1);
  if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
  for (NamedPalette& p : r.palettes) {
    // A name made of blanks counts as missing. This is also where the loose colours of a swatch
    // file get their palette name.
    if (Trim(p.name).empty()) p.name = base;
  }
  return r;
}

std::optional<Problem> WritePaletteFile(const std::string& path, PaletteFormat format,
                                        const std::string& name,
                                        const std::vector<NamedPalette>& palettes) {
  const std::string bytes =
      format == PaletteFormat::Gpl ? FormatGpl(name, palettes) : FormatAse(palettes);
  AtomicFile file;
  int e = file.Open(path);
  if (!e) {
    // A short fwrite need not set errno. Clearing it first keeps an older error from being
    // reported, and EIO stands in when none is set.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size()) {
      e = errno ? errno : EIO;
    }
  }
  // Commit runs only after a complete write; an earlier error skips it and goes straight to the
  // message.
  if (!e) e = file.Commit();
  if (e) {
    // Only positive codes are passed on as system error numbers. Others become 0 in the Problem,
    // while Reason still receives the code itself.
    return Problem{Problem::Kind::WriteFailed, e > 0 ? e : 0,
                   "Не удалось записать палитру в файл " + path + ": " + file.Reason(e) + "."};
  }
  return std::nullopt;
}

// A slot outside the table gives an empty palette rather than an error. colourNames stays empty,
// as the table has none.
NamedPalette PaletteOf(const PaletteTable& palettes, int16_t p) {
  NamedPalette out;
  if (p < 0 || p >= kTableSlots) return out;
  out.name = palettes.StrNameSps[p];
  out.colours.assign(palettes.Pal[p].begin(), palettes.Pal[p].begin() + kStoredColours);
  return out;
}

std::string UsablePaletteName(std::string_view wanted, std::string_view fallback) {
  // Each source is tried in full and the first with a usable result wins; the parts of two sources
  // are never mixed.
  for (const std::string_view source : {wanted, fallback, std::string_view("Палитра")}) {
    std::string name;
    size_t characters = 0;
    bool space = false;
    for (size_t i = 0; i < source.size() && characters < static_cast<size_t>(kMaxNameLength);) {
      const unsigned char c = static_cast<unsigned char>(source[i]);
      size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      n = std::min(n, source.size() - i);
      const std::string_view ch = source.substr(i, n);
      i += n;
      if (ch == " " || ch == "\t") {
        // A blank is only remembered, and written when a kept character follows. So leading and
        // trailing blanks vanish and a run becomes one space.
        space = !name.empty();
        continue;
      }
      // The order counts: EncodeCp1251 is called, and its first byte read, only for a character
      // already known to be encodable. That last test also drops characters whose code page byte
      // is a control code.
      if (c < 0x20 || c == 0x7F || ch == "\"" || !IsUtf8(ch) || !CanEncodeCp1251(ch) ||
          static_cast<unsigned char>(EncodeCp1251(ch)[0]) < 0x20) {
        continue;
      }
      // The space is written only if the character after it fits too, so the result never exceeds
      // kMaxNameLength or ends in a space.
      if (space && characters + 1 < static_cast<size_t>(kMaxNameLength)) {
        name += ' ';
        ++characters;
      }
      space = false;
      name += ch;
      ++characters;
    }
    if (!name.empty() && NameFault(name).empty()) return name;
  }
  return "Палитра";
}

namespace {

// A name from a file as a message quotes it: on one line, what is no UTF-8 as "?", at most 80
// characters.
std::string Shown(std::string_view s) {
  std::string out;
  size_t characters = 0;
  for (size_t i = 0; i < s.size(); ++characters) {
    // Tested before the next character is taken, so a text of exactly 80 characters gets no
    // ellipsis.
    if (characters == 80) return out + "…";
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n = std::min(n, s.size() - i);
    const std::string_view ch = s.substr(i, n);
    i += n;
    if (!IsUtf8(ch)) {
      out += '?';
      // n is unsigned, so 1 - n wraps and the sum moves i back: with n = 3, i has gone three bytes
      // on and returns two, to just after the bad byte.
      i += 1 - n;  // a stray byte: the next one starts afresh
    } else if (c < 0x20 || c == 0x7F) {
      out += ' ';
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

std::string PaletteLosses(const NamedPalette& p, std::string_view fallback,
                          const std::string& tableName) {
  std::string out;
  if (p.colours.size() > kStoredColours) {
    out += "В палитре «" + tableName + "» " +
           CountOf(static_cast<long long>(p.colours.size()), "цвет", "цвета", "цветов") +
           ", а в палитре программы их 16: соседние цвета смешаны в 16.";
  }
  // The name as given, its spaces run together as the table's names have them.
  const auto spaced = [](std::string_view s) {
    std::string name;
    bool space = false;
    for (const char c : s) {
      if (c == ' ' || c == '\t') {
        space = !name.empty();
        continue;
      }
      if (space) name += ' ';
      space = false;
      name += c;
    }
    return name;
  };
  // The choice between name and fallback is made on the spaced text, so a name of blanks alone
  // gives way to the fallback. If both are empty, no loss of a name is reported.
  std::string wanted = spaced(p.name);
  if (wanted.empty()) wanted = spaced(fallback);
  if (!wanted.empty() && wanted != tableName) {
    if (!out.empty()) out += '\n';
    out += "Имя «" + Shown(wanted) + "» записано как «" + tableName +
           "»: в имени палитры бывают только буквы и знаки кодировки Windows-1251, без двойных "
           "кавычек, не больше " +
           std::to_string(kMaxNameLength) + ", остальное отброшено.";
  }
  return out;
}

}  // namespace tess
