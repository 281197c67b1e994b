/*
 * Turns a picture's recipe into text and back, and finds that text in a PNG by walking its chunks,
 * leaving the pixels compressed. A PNG goes from WalkChunks, which checks the chunk frames, to
 * RecipeText, which unpacks the recipe's chunk, and then to ParseFields; ParseRecipe enters at
 * that last step. ParseFields and RecipeText report a bare reason, and their callers build the
 * full sentence and the Problem around it. The writer and the reader both take the tile from
 * TileOf, so the tile line is a check on the size and repeat rather than independent data.
 */
#include "image/recipe.h"

#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "render/frame.h"
#include "repeat/tile.h"
#include "store/cp1251.h"
#include "store/system_error.h"
#include "store/whole_file.h"

namespace tess {

namespace {

// The editions whose formula libraries a recipe may name.
constexpr const char* kEditions[] = {"TESS0707", "TESS0705", "Tessora"};

// A key's position is its field number: ParseFields uses literal indices such as 9 for colours and
// 12 for T2. A key added anywhere but the end shifts those indices, kTileKey and the labels.
constexpr const char* kKeys[] = {"format", "edition", "formula", "pattern", "M",      "Mz", "Up",
                                 "range",  "palette", "colours", "size",    "repeat", "T2", "tile"};
// The tile's field, which only some repeats have.
constexpr int kTileKey = 13;
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];
// What each field is called where the window shows it, for the messages.
constexpr const char* kLabels[] = {"формат",
                                   "редакция",
                                   "номер узора",
                                   "имя узора",
                                   "масштаб по X и Y",
                                   "масштаб по Z",
                                   "сдвиг",
                                   "режим диапазона цветов",
                                   "имя палитры",
                                   "цвета палитры",
                                   "размер картинки",
                                   "повтор",
                                   "начальное значение T2",
                                   "раппорт"};
// Catches a missing label, but not labels in a different order from the keys.
static_assert(sizeof kLabels / sizeof kLabels[0] == kKeyCount);

// to_chars without a precision gives the shortest text that reads back as the same float, whatever
// the locale. Such a text of a float fits well within 32 characters, so the error code is not
// looked at.
std::string ShortestText(float v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

// A name on one line: characters that would end the line or the field become spaces.
std::string OneLine(const std::string& s) {
  std::string out = s;
  // The cast matters where char is signed: the bytes of Cyrillic letters would be negative there
  // and be replaced too. A control character left in a name would make ParseFields refuse the
  // whole recipe.
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

// Seven characters for each colour, which the fixed spacing in ParseFields counts on: red 255,
// green 128, blue 0 gives #FF8000.
std::string Hex(Colour c) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s = "#";
  for (unsigned v : {Red(c), Green(c), Blue(c)}) {
    s += kDigits[v >> 4];
    s += kDigits[v & 15];
  }
  return s;
}

// A value as an error text quotes it: at most 40 characters.
std::string Quote(std::string_view v) {
  // n counts bytes and chars counts characters. The inner loop takes in UTF-8 continuation bytes
  // (10xxxxxx), so the cut falls between characters and the message stays valid UTF-8.
  size_t n = 0, chars = 0;
  while (n < v.size() && chars < 40) {
    ++n;
    while (n < v.size() && (static_cast<unsigned char>(v[n]) & 0xC0) == 0x80) ++n;
    ++chars;
  }
  return "«" + std::string(v.substr(0, n)) + (n < v.size() ? "…»" : "»");
}

// Succeeds only if the number takes up the whole text: "12x", "12 " and an empty text fail. A
// value outside T's range fails as well, so 40000 is refused for an int16_t field without a
// further check.
template <typename T>
bool ParseWhole(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty();
}

// from_chars also accepts "inf" and "nan", which the finiteness test turns away. In that case out
// has already been changed, so it is of use only after true.
bool ParseFloat(std::string_view text, float& out) {
  return ParseWhole(text, out) && std::isfinite(out);
}

// Takes exactly # and six hex digits of either case, gathered into one 24-bit number with red on
// top: #FF8000 becomes 0xFF8000, then 255, 128, 0. On failure out keeps its value.
bool ParseColour(std::string_view text, Colour& out) {
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned v = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  out = RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
  return true;
}

// The reason a recipe's text is refused, lower case and without a full stop; empty when it
// is read into r.
std::string ParseFields(std::string_view text, Recipe& r) {
  // Comes first so that the work on any text, and the copies made for messages, stay bounded.
  if (text.size() > kMaxRecipeBytes) return "он слишком велик";
  if (!IsUtf8(text)) return "он не в кодировке UTF-8";
  // Views into text, not copies, so text has to outlive this call's use of them.
  std::string_view values[kKeyCount];
  bool seen[kKeyCount] = {};
  int lineNumber = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Without a line feed at the end this goes one past the text's size, which ends the loop.
    at = end + 1;
    // Counted before empty lines are skipped, so that the number in a message is the one a text
    // editor shows.
    ++lineNumber;
    // Accepts lines ending in CR LF. A carriage return anywhere else is refused below as a control
    // character.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string where = " (строка " + std::to_string(lineNumber) + ")";
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        return "в нём управляющий символ" + where;
    }
    // Only the first = divides the line, so a name may contain one: pattern=a=b has the value a=b.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      return "в строке " + std::to_string(lineNumber) + " нет знака «=»";
    const std::string_view key = line.substr(0, eq);
    int k = 0;
    while (k < kKeyCount && key != kKeys[k]) ++k;
    if (k == kKeyCount) return "неизвестное поле " + Quote(key) + where;
    if (seen[k]) {
      return "поле «" + std::string(kKeys[k]) + "» (" + kLabels[k] + ") встречается дважды" + where;
    }
    seen[k] = true;
    values[k] = line.substr(eq + 1);
  }
  // The format first: a newer program may have changed everything else.
  if (!seen[0]) return "нет поля «format» (формат рецепта)";
  int format = 0;
  if (!ParseWhole(values[0], format) || format < 1) return "неизвестный формат " + Quote(values[0]);
  if (format > kRecipeFormat) {
    return "он записан более новой версией программы (формат " + std::to_string(format) +
           ", а эта читает формат " + std::to_string(kRecipeFormat) + ")";
  }
  // The format is already checked, and whether a tile is needed is known only once the repeat and
  // size are read.
  for (int k = 1; k < kKeyCount; ++k) {
    if (!seen[k] && k != kTileKey)
      return "нет поля «" + std::string(kKeys[k]) + "» (" + kLabels[k] + ")";
  }
  // "масштаб по Z (поле «Mz») ", to be followed by what it must be.
  const auto field = [&](int k) { return std::string(kLabels[k]) + " (поле «" + kKeys[k] + "») "; };

  r.edition.clear();
  for (const char* e : kEditions) {
    if (values[1] == e) r.edition = e;
  }
  if (r.edition.empty()) {
    return "неизвестная редакция " + Quote(values[1]) + " (бывают TESS0707, TESS0705 и Tessora)";
  }
  if (!ParseWhole(values[2], r.formula) || r.formula < 0 || r.formula > kLastPattern) {
    return field(2) + "должен быть от 0 до 150, а не " + Quote(values[2]);
  }
  // Names may be empty: a pattern or palette beyond the table's last has none.
  for (const int k : {3, 8}) {
    if (values[k].size() > kMaxRecipeNameBytes) return field(k) + "слишком длинное";
  }
  r.pattern = values[3];
  r.palette = values[8];
  // The window's scale buttons never take a scale to 0 or below (a fine step down stops at
  // 0.1, a plain one at 1, from above), and such a scale paints one colour: a recipe has none.
  // Below 0.1 they do go, from a value a little above it (0.15 gives 0.05).
  for (const int k : {4, 5}) {
    // Written as !(v > 0), the test would refuse a NaN as well as zero and negative numbers.
    float& v = k == 4 ? r.M : r.Mz;
    if (!ParseFloat(values[k], v) || !(v > 0)) {
      return field(k) + "должен быть числом больше 0, а не " + Quote(values[k]);
    }
  }
  // The limits are those of int16_t itself, enforced by ParseWhole.
  if (!ParseWhole(values[6], r.Up)) {
    return field(6) + "должен быть целым числом от -32768 до 32767, а не " + Quote(values[6]);
  }
  if (!ParseWhole(values[7], r.range) || r.range < 0 || r.range > 2) {
    return field(7) + "должен быть 0, 1 или 2, а не " + Quote(values[7]);
  }
  {
    const std::string_view v = values[9];
    // Sixteen colours of 7 characters with 15 spaces between them make 16 * 8 - 1 = 127 bytes.
    // Colour k starts at byte k * 8 and its space is at k * 8 + 7, so colour 2 takes bytes 16 to
    // 22. This length check keeps the indexing below within the text.
    bool ok = v.size() == kStoredColours * 8 - 1;
    for (int k = 0; ok && k < kStoredColours; ++k) {
      ok = ParseColour(v.substr(static_cast<size_t>(k) * 8, 7), r.colours[k]) &&
           (k == kStoredColours - 1 || v[static_cast<size_t>(k) * 8 + 7] == ' ');
    }
    if (!ok) return field(9) + "должны быть 16 цветами вида #RRGGBB через пробел";
  }
  {
    const std::string_view v = values[10];
    // The split is at the first x; a second one stays in the height's part, where ParseWhole
    // refuses it.
    const size_t x = v.find('x');
    if (x == std::string_view::npos || !ParseWhole(v.substr(0, x), r.width) ||
        !ParseWhole(v.substr(x + 1), r.height) || r.width < 1 || r.height < 1 ||
        r.width > kMaxPicturePixels || r.height > kMaxPicturePixels) {
      return field(10) + "должен быть шириной и высотой вида 1920x1080, каждая от 1 до " +
             std::to_string(kMaxPicturePixels) + ", а не " + Quote(v);
    }
  }
  if (!RepeatOfName(values[11], r.repeat)) {
    return field(11) +
           "должен быть none, mirror, straight, half-drop, half-brick, p4m, p3m1 или p6m, а не " +
           Quote(values[11]);
  }
  r.tileWidth = r.tileHeight = 0;
  {
    int tw = 0, th = 0;
    // Needs the repeat, width and height read above. A zero width means that the picture cannot be
    // folded this way.
    TileOf(r.repeat, r.width, r.height, tw, th);
    const bool named = r.repeat != Repeat::None && r.repeat != Repeat::Mirror;
    if (named && tw == 0) {
      return field(kTileKey) + "не получается из картинки " + std::to_string(r.width) + "x" +
             std::to_string(r.height) + " для повтора " + RepeatName(r.repeat);
    }
    // Works both ways: a named repeat without a tile line is refused, and so is a tile line with
    // none or mirror.
    if (named != seen[kTileKey]) {
      return named ? "нет поля «tile» (" + std::string(kLabels[kTileKey]) + ") для повтора " +
                         RepeatName(r.repeat)
                   : "поле «tile» (" + std::string(kLabels[kTileKey]) + ") лишнее для повтора " +
                         RepeatName(r.repeat);
    }
    if (named) {
      const std::string_view v = values[kTileKey];
      const size_t x = v.find('x');
      if (x == std::string_view::npos || !ParseWhole(v.substr(0, x), r.tileWidth) ||
          !ParseWhole(v.substr(x + 1), r.tileHeight) || r.tileWidth != tw || r.tileHeight != th) {
        return field(kTileKey) + "должен быть " + std::to_string(tw) + "x" + std::to_string(th) +
               " для картинки " + std::to_string(r.width) + "x" + std::to_string(r.height) +
               " и повтора " + RepeatName(r.repeat) + ", а не " + Quote(v);
      }
    }
  }
  // Unlike the scales, T2 may be zero or negative.
  if (!ParseFloat(values[12], r.T2))
    return field(12) + "должно быть числом, а не " + Quote(values[12]);
  return {};
}

// Reads four bytes, most significant first, as PNG stores its numbers: 0, 0, 1, 2 gives 258. The
// casts come before the shifts because a byte would be promoted to a signed int, which a shift by
// 24 could overflow.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The text of an iTXt chunk whose keyword is ours; false with the reason when it cannot be
// read.
bool RecipeText(const std::vector<uint8_t>& chunk, std::string& text, std::string& reason) {
  // keyword \0 compressed method language \0 translated keyword \0 text
  const size_t keywordEnd = sizeof kRecipeKeyword;  // the keyword and its zero byte
  // Past the keyword with its zero byte (15 bytes) and the two compression bytes, so 17. The
  // caller has already compared the keyword.
  size_t at = keywordEnd + 2;
  if (chunk.size() < at) {
    reason = "рецепт повреждён";
    return false;
  }
  const uint8_t compressed = chunk[keywordEnd], method = chunk[keywordEnd + 1];
  // Steps over the language and the translated keyword, whatever they hold. Each must end in a
  // zero byte inside the chunk; the text after them may be empty.
  for (int field = 0; field < 2; ++field) {
    while (at < chunk.size() && chunk[at] != 0) ++at;
    if (at == chunk.size()) {
      reason = "рецепт повреждён";
      return false;
    }
    ++at;
  }
  const uint8_t* data = chunk.data() + at;
  const size_t size = chunk.size() - at;
  if (compressed == 0) {
    text.assign(reinterpret_cast<const char*>(data), size);
    return true;
  }
  if (compressed != 1 || method != 0) {
    reason = "рецепт сжат неизвестным способом";
    return false;
  }
  // Inflated into a bounded buffer: a small chunk must not unpack into gigabytes.
  std::vector<uint8_t> out(kMaxRecipeBytes + 1);
  // Zeroed so that zlib uses its own allocator and sees no input yet.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    reason = "не хватает памяти";
    return false;
  }
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One call with Z_FINISH must both use the whole stream and fit it into out; any other outcome
  // is not Z_STREAM_END.
  const int status = inflate(&z, Z_FINISH);
  const size_t produced = out.size() - z.avail_out;
  inflateEnd(&z);
  if (status != Z_STREAM_END) {
    // The buffer has one byte more than the limit, so a count above the limit means that it was
    // filled, while a smaller one means a broken or cut stream.
    reason = produced > kMaxRecipeBytes ? "рецепт слишком велик" : "рецепт повреждён";
    return false;
  }
  text.assign(reinterpret_cast<const char*>(out.data()), produced);
  return true;
}

}  // namespace

// Writes the values as they are, without checking them: a scale of 0 or an overlong name gives a
// text that ParseRecipe refuses.
std::string FormatRecipe(const Recipe& r) {
  std::string colours;
  for (int k = 0; k < kStoredColours; ++k) colours += (k ? " " : "") + Hex(r.colours[k]);
  std::string s;
  s += "format=" + std::to_string(kRecipeFormat) + "\n";
  s += "edition=" + OneLine(r.edition) + "\n";
  s += "formula=" + std::to_string(r.formula) + "\n";
  s += "pattern=" + OneLine(r.pattern) + "\n";
  s += "M=" + ShortestText(r.M) + "\n";
  s += "Mz=" + ShortestText(r.Mz) + "\n";
  s += "Up=" + std::to_string(r.Up) + "\n";
  s += "range=" + std::to_string(r.range) + "\n";
  s += "palette=" + OneLine(r.palette) + "\n";
  s += "colours=" + colours + "\n";
  s += "size=" + std::to_string(r.width) + "x" + std::to_string(r.height) + "\n";
  s += std::string("repeat=") + RepeatName(r.repeat) + "\n";
  if (r.repeat != Repeat::None && r.repeat != Repeat::Mirror) {
    // Computed afresh from the size; the recipe's own tileWidth and tileHeight are not looked at.
    int tw = 0, th = 0;
    TileOf(r.repeat, r.width, r.height, tw, th);
    s += "tile=" + std::to_string(tw) + "x" + std::to_string(th) + "\n";
  }
  s += "T2=" + ShortestText(r.T2) + "\n";
  return s;
}

namespace {

// Serves both directions, so a name written is a name read. A repeat left out of it would be
// written as "none".
constexpr struct {
  Repeat repeat;
  const char* name;
} kRepeatNames[] = {{Repeat::None, "none"},
                    {Repeat::Mirror, "mirror"},
                    {Repeat::Straight, "straight"},
                    {Repeat::HalfDrop, "half-drop"},
                    {Repeat::HalfBrick, "half-brick"},
                    {Repeat::P4m, "p4m"},
                    {Repeat::P3m1, "p3m1"},
                    {Repeat::P6m, "p6m"}};

}  // namespace

const char* RepeatName(Repeat repeat) {
  for (const auto& n : kRepeatNames) {
    if (n.repeat == repeat) return n.name;
  }
  return "none";
}

// The match is exact, including case; repeat is left alone when the name is unknown.
bool RepeatOfName(std::string_view name, Repeat& repeat) {
  for (const auto& n : kRepeatNames) {
    if (name == n.name) {
      repeat = n.repeat;
      return true;
    }
  }
  return false;
}

bool IsTrueTile(Repeat repeat) {
  return repeat == Repeat::Straight || repeat == Repeat::HalfDrop || repeat == Repeat::HalfBrick;
}

// An unfolded picture and a true tile keep the picture's size, while the mirror and the
// kaleidoscopes get theirs from FoldOfSource. ParseFields relies on 0 x 0 for a picture that
// cannot be folded.
void TileOf(Repeat repeat, int width, int height, int& tileWidth, int& tileHeight) {
  tileWidth = tileHeight = 0;
  if (width < 1 || height < 1) return;
  if (repeat == Repeat::None || IsTrueTile(repeat)) {
    tileWidth = width;
    tileHeight = height;
    return;
  }
  // The last branch takes whatever is left, so a new Repeat value not handled here would be folded
  // as P6m.
  const Fold fold = repeat == Repeat::Mirror ? Fold::Mirror
                    : repeat == Repeat::P4m  ? Fold::P4m
                    : repeat == Repeat::P3m1 ? Fold::P3m1
                                             : Fold::P6m;
  const FoldSize f = FoldOfSource(fold, width, height);
  tileWidth = f.tileWidth;
  tileHeight = f.tileHeight;
}

// When it fails, the recipe in the result may hold the fields read before the bad one, so look at
// the problem first.
RecipeResult ParseRecipe(std::string_view text) {
  RecipeResult result;
  const std::string reason = ParseFields(text, result.recipe);
  if (!reason.empty()) {
    result.problem =
        Problem{Problem::Kind::Invalid, 0, "Рецепт картинки не прочесть: " + reason + "."};
  }
  return result;
}

namespace {

// Walks the chunks of the PNG in f (size bytes, named `name` in the errors).
RecipeResult WalkChunks(FILE* f, uint64_t fileSize, const std::string& name) {
  RecipeResult result;
  // A failure of the system's is one of reading; anything else is the file's content.
  const auto fail = [&](const std::string& reason, int err = 0) {
    // Drops whatever ParseFields had filled in, so that a failed read returns an empty recipe.
    result = RecipeResult{};
    result.problem = Problem{err != 0 ? Problem::Kind::Unreadable : Problem::Kind::Invalid, err,
                             "Не удалось прочесть рецепт картинки " + name + ": " + reason + "."};
    return result;
  };
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t head[8];
  // A null f is what ReadRecipeFromPngBytes passes for empty input, and it ends here as no PNG.
  if (!f || std::fread(head, 1, 8, f) != 8 || std::memcmp(head, kSignature, 8) != 0) {
    return fail("это не картинка PNG");
  }
  // The offset of the current chunk's length field. It moves only when a chunk is finished with,
  // not with each read.
  uint64_t position = 8;
  std::string text;
  int recipes = 0, dpi = 0;
  std::string reason;
  // Seeks to an absolute offset, so it does not matter how much of the chunk was already read.
  const auto skip = [&](uint64_t bytes) {
    position += bytes;
    return std::fseek(f, static_cast<long>(position), SEEK_SET) == 0;
  };
  for (int index = 0;; ++index) {
    if (std::fread(head, 1, 8, f) != 8) {
      if (std::ferror(f)) return fail(SystemReason(errno), errno);
      return fail("файл обрезан");
    }
    const uint32_t length = U32(head);
    const std::string type(reinterpret_cast<const char*>(head + 4), 4);
    for (const char c : type) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return fail("файл повреждён");
    }
    if (length > 0x7FFFFFFFu) return fail("файл повреждён");
    if (index == 0 && (type != "IHDR" || length != 13)) return fail("это не картинка PNG");
    // A chunk is 8 bytes of length and type, the data and 4 bytes of checksum: an IHDR at 8 ends
    // at 8 + 8 + 13 + 4 = 33. The sum is in 64 bits and cannot wrap. Checked before any skip,
    // since fseek can go past the end of a file without failing.
    if (position + 8 + length + 4 > fileSize) return fail("файл обрезан");
    if (type == "IEND") break;
    // A text chunk shorter than the keyword with its zero byte cannot be a recipe. Chunks not
    // wanted are passed over without checking their checksums.
    const bool wanted =
        (type == "iTXt" && length >= sizeof kRecipeKeyword) || (type == "pHYs" && length == 9);
    if (!wanted) {
      if (!skip(8 + uint64_t{length} + 4)) return fail(SystemReason(errno), errno);
      continue;
    }
    // Only the keyword is read from a text chunk that is not ours, however long it is.
    uint8_t keyword[sizeof kRecipeKeyword];
    // Stays 0 for pHYs, whose data is then read in one go below.
    size_t got = 0;
    if (type == "iTXt") {
      got = std::fread(keyword, 1, sizeof keyword, f);
      if (got != sizeof keyword) return fail("файл обрезан");
      if (std::memcmp(keyword, kRecipeKeyword, sizeof keyword) != 0) {
        if (!skip(8 + uint64_t{length} + 4)) return fail(SystemReason(errno), errno);
        continue;
      }
      // Ours: the text and its frame, and no more.
      if (length > kMaxRecipeBytes + 256) return fail("рецепт слишком велик");
    }
    // The keyword bytes already taken from the stream go back to the front, as the checksum and
    // RecipeText need the data from its start.
    std::vector<uint8_t> chunk(keyword, keyword + got);
    // Four bytes more than the data, for the checksum that follows it.
    chunk.resize(uint64_t{length} + 4);
    if (std::fread(chunk.data() + got, 1, chunk.size() - got, f) != chunk.size() - got) {
      return fail("файл обрезан");
    }
    // PNG's checksum covers the type and the data but not the length, hence head + 4.
    uLong crc = crc32(0, head + 4, 4);
    crc = crc32(crc, chunk.data(), length);
    if (crc != U32(chunk.data() + length)) {
      return fail(type == "iTXt" ? "рецепт повреждён" : "файл повреждён");
    }
    // Cuts off the checksum, which RecipeText would otherwise take for the end of the text.
    chunk.resize(length);
    position += 8 + uint64_t{length} + 4;
    if (type == "pHYs") {
      // Two numbers of pixels per unit, X then Y, and a unit byte where 1 is the metre. An inch is
      // 0.0254 m, so 11811 gives 299.9994, rounded to 300. Unequal or unitless values leave dpi as
      // it was.
      if (chunk[8] == 1 && U32(chunk.data()) == U32(chunk.data() + 4)) {
        dpi = static_cast<int>(std::lround(U32(chunk.data()) * 0.0254));
      }
      continue;
    }
    if (++recipes > 1) return fail("в нём два рецепта");
    if (!RecipeText(chunk, text, reason)) return fail(reason);
  }
  if (recipes == 0) return fail("в нём нет рецепта (картинку сделала не эта программа)");
  // Reached only after IEND, so a file cut short is refused even when its recipe came through
  // whole.
  reason = ParseFields(text, result.recipe);
  if (!reason.empty()) return fail("рецепт повреждён: " + reason);
  result.dpi = dpi;
  return result;
}

}  // namespace

// The open file belongs to `in`, which lives until the walk is over.
RecipeResult ReadRecipeFromPng(const std::string& path) {
  const InputFile in = OpenInputFile(path);
  if (!in.file) {
    RecipeResult r;
    r.problem = Problem{ReadProblemKind(in.outcome, in.error), in.error,
                        "Не удалось прочесть рецепт картинки " + path + ": " +
                            ReadProblem(in.outcome, in.error, in.mode, 0) + "."};
    return r;
  }
  return WalkChunks(in.file.get(), in.size, path);
}

RecipeResult ReadRecipeFromPngBytes(std::string_view bytes, const std::string& name) {
  // fmemopen may refuse a size of zero, which would be reported as a system failure rather than as
  // a file that is no PNG.
  if (bytes.empty()) return WalkChunks(nullptr, 0, name);
  // The stream reads straight from the caller's bytes without a copy. The cast only suits
  // fmemopen's signature: the mode is for reading.
  std::unique_ptr<FILE, FileCloser> f(
      ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
  if (!f) {
    // Saved at once, before building the message can change errno.
    const int err = errno;
    RecipeResult r;
    r.problem =
        Problem{Problem::Kind::Unreadable, err,
                "Не удалось прочесть рецепт картинки " + name + ": " + SystemReason(err) + "."};
    return r;
  }
  return WalkChunks(f.get(), bytes.size(), name);
}

// InxSpectrs is the index of the last palette, not a count, hence <=; kTableSlots bounds it as
// well. Of several palettes with the same colours the first is returned.
int FindPalette(const PaletteTable& palettes, const std::array<Colour, kStoredColours>& colours) {
  for (int p = 0; p <= palettes.InxSpectrs && p < kTableSlots; ++p) {
    if (std::equal(colours.begin(), colours.end(), palettes.Pal[p].begin())) return p;
  }
  return -1;
}

}  // namespace tess
