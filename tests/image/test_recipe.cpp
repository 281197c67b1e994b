// The recipe: its text reads back to the same values, a hand-written one paints the
// picture it describes, and damaged or hostile texts and files are refused with a reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/export.h"
#include "image/png_encoder.h"
#include "image/recipe.h"
#include "tests/image/decoded_png.h"
#include "tests/image/temp_dir.h"
#include "tests/support/problem_text.h"

namespace tess {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// The build has to define TESS_TEST_DATA as a string literal; the tests below read recipe.txt and
// recipe.png from that folder.
const std::string kData = TESS_TEST_DATA;

// Fills a recipe with values at the edge of what the parser accepts: 150 is the highest formula,
// -32768 the lowest shift, 20000 the largest width and 1 the smallest height. The tests below
// search the formatted text for lines such as "M=0.1" and "size=20000x1", so a value changed here
// has to be changed there as well.
Recipe Sample() {
  Recipe r;
  r.edition = "TESS0705";
  r.formula = 150;
  // The name holds "=" itself, the sign that parts a field from its value, so reading must split a
  // line at the first one.
  r.pattern = "Ковёр = «тест»";
  r.M = 0.1f;
  // The largest finite float; a step up in rounding when it is written or read would make it
  // infinite.
  r.Mz = 3.4028235e38f;
  r.Up = -32768;
  r.range = 2;
  r.palette = "Осень";
  // The last colour, k = 15, is RGB(15, 240, 240), written #0FF0F0. The cases with fifteen colours
  // and with a bad hex digit look for exactly that text.
  for (int k = 0; k < kStoredColours; ++k) r.colours[k] = RGB(k, 255 - k, 16 * k);
  r.width = 20000;
  r.height = 1;
  r.repeat = Repeat::Mirror;
  // Rounds to the smallest float below zero, a subnormal number, so a reader that flushes such
  // numbers to 0 would be noticed.
  r.T2 = -1e-45f;
  return r;
}

TEST(Recipe, TheTextReadsBackToTheSameValues) {
  // The list mixes fractions that binary cannot hold exactly, the smallest normal float
  // (1.1754944e-38), the smallest subnormal one (1e-45) and a whole number. Too few digits in the
  // text would bring back a neighbouring float.
  for (const float v : {0.1f, 1e-7f, 3.3f, 1.5707963f, 1.1754944e-38f, 1e-45f, 16.0f}) {
    Recipe r = Sample();
    if (v == 16) r.pattern = r.palette = "";  // nameless, as entries beyond the tables are
    r.M = v;
    // The three floats get different values, v, 2v and -3v, so two fields swapped in writing or
    // reading would not compare equal.
    r.Mz = v * 2;
    r.T2 = -v * 3;
    const RecipeResult back = ParseRecipe(FormatRecipe(r));
    ASSERT_TRUE(back.ok()) << testing::TextOf(back.problem);
    EXPECT_EQ(back.recipe, r) << FormatRecipe(r);
  }
  Recipe r = Sample();
  r.T2 = -0.0f;
  const RecipeResult back = ParseRecipe(FormatRecipe(r));
  ASSERT_TRUE(back.ok()) << testing::TextOf(back.problem);
  // The operator == takes -0 and 0 for equal, so the sign can be checked only on the bytes.
  EXPECT_EQ(std::memcmp(&back.recipe.T2, &r.T2, sizeof r.T2), 0);  // -0 stays -0
}

TEST(Recipe, ARepeatNamesItsTypeAndTile) {
  // None and the mirror write no tile, as recipes did before there were others.
  EXPECT_EQ(FormatRecipe(Sample()).find("tile="), std::string::npos);
  // Width and height are those of the picture, and lines is the pair the text must hold side by
  // side. The first three repeats have the picture as their tile. The folding ones need a larger
  // tile: p4m doubles both sides (50x50 gives 100x100), p3m1 takes 2 by 3 pictures (50x58 gives
  // 100x174) and p6m 2 by 6 (50x29 gives 100x174).
  struct Case {
    Repeat repeat;
    int width, height;
    const char* lines;
  } cases[] = {
      {Repeat::Straight, 120, 90, "repeat=straight\ntile=120x90\n"},
      {Repeat::HalfDrop, 120, 90, "repeat=half-drop\ntile=120x90\n"},
      {Repeat::HalfBrick, 120, 90, "repeat=half-brick\ntile=120x90\n"},
      {Repeat::P4m, 50, 50, "repeat=p4m\ntile=100x100\n"},
      {Repeat::P3m1, 50, 58, "repeat=p3m1\ntile=100x174\n"},
      {Repeat::P6m, 50, 29, "repeat=p6m\ntile=100x174\n"},
  };
  for (const Case& c : cases) {
    Recipe r = Sample();
    r.repeat = c.repeat;
    r.width = c.width;
    r.height = c.height;
    // Writes the tile into r through its last two arguments. It has to follow the lines that set
    // the size and the repeat, since it works from them.
    TileOf(r.repeat, r.width, r.height, r.tileWidth, r.tileHeight);
    const std::string text = FormatRecipe(r);
    EXPECT_NE(text.find(c.lines), std::string::npos) << text;
    const RecipeResult back = ParseRecipe(text);
    ASSERT_TRUE(back.ok()) << testing::TextOf(back.problem);
    EXPECT_EQ(back.recipe, r);
  }
  Recipe r = Sample();
  // The tile fields are not set here: the edits below count on FormatRecipe to work out 120x90
  // from the repeat and the size.
  r.repeat = Repeat::HalfDrop;
  r.width = 120;
  r.height = 90;
  const std::string good = FormatRecipe(r);
  // Works on a copy, so good stays whole for the next edit. A line that is not found makes erase
  // throw, which fails the test instead of passing an unchanged text on.
  const auto without = [&](const std::string& line) {
    std::string s = good;
    return s.erase(s.find(line), line.size());
  };
  EXPECT_NE(testing::TextOf(ParseRecipe(without("tile=120x90\n")).problem)
                .find("нет поля «tile» (раппорт) для повтора half-drop"),
            std::string::npos);
  std::string wrong = good;
  // 11 is the length of "tile=120x90". The new tile is off by one in height only, so the parser
  // has to compare both sides with the tile it works out itself.
  wrong.replace(wrong.find("tile=120x90"), 11, "tile=120x91");
  EXPECT_NE(testing::TextOf(ParseRecipe(wrong).problem)
                .find("раппорт (поле «tile») должен быть 120x90 для картинки 120x90"),
            std::string::npos);
  // Sample has the mirror repeat, for which no tile is written; a tile given all the same is an
  // error and is not skipped.
  std::string extra = FormatRecipe(Sample()) + "tile=2x2\n";
  EXPECT_NE(testing::TextOf(ParseRecipe(extra).problem).find("поле «tile» (раппорт) лишнее"),
            std::string::npos);
  // p4m folds a square.
  std::string oblong = good;
  // 16 is the length of "repeat=half-drop". The tile line stays in the text, yet the reason
  // expected is the shape of the picture: 120x90 is not square.
  oblong.replace(oblong.find("repeat=half-drop"), 16, "repeat=p4m");
  EXPECT_NE(testing::TextOf(ParseRecipe(oblong).problem).find("не получается из картинки 120x90"),
            std::string::npos);
}

TEST(Recipe, AHandWrittenRecipePaintsThePictureItDescribes) {
  const std::string text = ReadFileBytes(kData + "/recipe.txt");
  const RecipeResult parsed = ParseRecipe(text);
  ASSERT_TRUE(parsed.ok()) << testing::TextOf(parsed.problem);
  const Recipe& r = parsed.recipe;
  EXPECT_EQ(r.pattern, "Рябь на воде");
  EXPECT_EQ(r.T2, 1.5707963f);
  EXPECT_EQ(r.colours[15], RGB(0x8F, 0x8A, 0x2E));
  // The comparison is byte for byte, so the fixture must keep the order of fields, the spelling of
  // numbers and the line ends that FormatRecipe produces, even where another spelling would read
  // as the same value.
  EXPECT_EQ(FormatRecipe(r), text);  // the fixture is written as the program writes it

  // The same values set by hand into tables: pattern 43 of TESS0707 reads T2, which
  // only the recipe can bring back.
  PatternTable patterns;
  PaletteTable palettes;
  patterns.M[43] = 2.5f;
  patterns.Mz[43] = 3.3f;
  patterns.Up[43] = 1;
  // The colours go to place 5 here, while the recipe is applied to place 0 further down. Equal
  // pictures then show that the colours follow the recipe and not a place in the table.
  std::copy(r.colours.begin(), r.colours.end(), palettes.Pal[5].begin());
  FrameRequest direct;
  // The request keeps pointers to the tables, so patterns and palettes have to live for as long as
  // direct is rendered.
  direct.library = &kLibraryTess0707;
  direct.patterns = &patterns;
  direct.palettes = &palettes;
  direct.InxFn = 43;
  direct.InxSpectr = 5;
  direct.width = 64;
  direct.height = 40;
  direct.T2 = 1.5707963f;
  std::vector<uint8_t> expected;
  RenderFrame(direct, expected);

  PatternTable fromRecipe;
  PaletteTable recipePalettes;
  // The last argument is the palette's place, and it must agree with InxSpectr = 0 set for the
  // export below.
  ApplyRecipe(r, fromRecipe, recipePalettes, 0);
  ExportRequest q;
  // Copies the library, the size, the formula's index and T2; the pointers copied along with them
  // are then turned to the tables that the recipe filled.
  q.frame = direct;
  q.frame.patterns = &fromRecipe;
  q.frame.palettes = &recipePalettes;
  q.frame.InxSpectr = 0;
  q.edition = r.edition;
  TempDir dir;
  ASSERT_TRUE(ExportPicture(dir / "p.png", q).ok());
  EXPECT_EQ(testing::DecodePng(dir / "p.png").rgb, expected);
  const RecipeResult back = ReadRecipeFromPng(dir / "p.png");
  ASSERT_TRUE(back.ok()) << testing::TextOf(back.problem);
  // Comparing whole texts catches a field lost anywhere on the way through the tables, the export
  // and the reading.
  EXPECT_EQ(FormatRecipe(back.recipe), text);
  // A check on the check: if the picture were the same with T2 = 0, the equality above would say
  // nothing about T2. This overwrites expected, so it has to come after that comparison.
  direct.T2 = 0;
  RenderFrame(direct, expected);
  EXPECT_NE(testing::DecodePng(dir / "p.png").rgb, expected) << "T2 made no difference";

  // And the same recipe in a PNG made by hand.
  const RecipeResult fixture = ReadRecipeFromPng(kData + "/recipe.png");
  ASSERT_TRUE(fixture.ok()) << testing::TextOf(fixture.problem);
  EXPECT_EQ(fixture.recipe, r);
  // The resolution belongs to the PNG and not to the recipe's text, so it is returned beside the
  // recipe.
  EXPECT_EQ(fixture.dpi, 300);
}

TEST(Recipe, WrongTextsAreRefusedWithTheReason) {
  const std::string good = FormatRecipe(Sample());
  // Changes the first place where line occurs in a copy of good. If Sample no longer writes that
  // line, EXPECT_NE names it, and then std::string::replace throws on npos.
  const auto replace = [&](const std::string& line, const std::string& by) {
    std::string s = good;
    const size_t at = s.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    return s.replace(at, line.size(), by);
  };
  struct Case {
    // The name only labels a failure. The reason is a fragment that must occur somewhere in the
    // message, which lets a case leave out wording that another one already covers.
    const char* name;
    std::string text, reason;
  };
  // Sample formats to 13 lines with the palette on the 9th, hence "строка 14" for a line added at
  // the end and "строка 9" for the control character. The repeated range has a valid value, so it
  // is the repetition that is refused. 1e39 is a proper number but lies above the largest float,
  // about 3.4e38. The 20000 line ends add nothing but empty lines, which are allowed, so the size
  // of the text is the one thing wrong with it.
  const std::vector<Case> cases = {
      {"missing field", replace("Up=-32768\n", ""), "нет поля «Up» (сдвиг)"},
      {"field twice", good + "range=1\n",
       "поле «range» (режим диапазона цветов) встречается дважды (строка 14)"},
      {"unknown field", good + "colour=#000000\n", "неизвестное поле «colour» (строка 14)"},
      {"line without =", good + "M 3\n", "в строке 14 нет знака «=»"},
      {"other edition", replace("edition=TESS0705", "edition=TESS9999"),
       "неизвестная редакция «TESS9999» (бывают TESS0707, TESS0705 и Tessora)"},
      {"formula beyond the table", replace("formula=150", "formula=151"),
       "номер узора (поле «formula») должен быть от 0 до 150, а не «151»"},
      {"scale not a number", replace("M=0.1", "M=abc"),
       "масштаб по X и Y (поле «M») должен быть числом больше 0, а не «abc»"},
      {"scale infinite", replace("M=0.1", "M=inf"), "(поле «M») должен быть числом больше 0"},
      {"scale beyond float", replace("M=0.1", "M=1e39"), "(поле «M») должен быть числом"},
      // The window's scale buttons never go to 0 or below; such a scale paints one colour.
      {"scale 0", replace("M=0.1", "M=0"),
       "масштаб по X и Y (поле «M») должен быть числом больше 0, а не «0»"},
      {"scale -0", replace("M=0.1", "M=-0"), "(поле «M») должен быть числом больше 0, а не «-0»"},
      {"scale below 0", replace("M=0.1", "M=-5"), "(поле «M») должен быть числом больше 0"},
      {"colour scale 0", replace("Mz=3.4028235e+38", "Mz=0"),
       "масштаб по Z (поле «Mz») должен быть числом больше 0, а не «0»"},
      {"colour scale below 0", replace("Mz=3.4028235e+38", "Mz=-0.5"), "(поле «Mz») должен"},
      {"shift beyond 16 bits", replace("Up=-32768", "Up=-32769"),
       "сдвиг (поле «Up») должен быть целым числом от -32768 до 32767, а не «-32769»"},
      {"range mode 3", replace("range=2", "range=3"),
       "режим диапазона цветов (поле «range») должен быть 0, 1 или 2, а не «3»"},
      {"fifteen colours", replace(" #0FF0F0", ""),
       "цвета палитры (поле «colours») должны быть 16 цветами вида #RRGGBB через пробел"},
      {"colour not hex", replace("#0FF0F0", "#0FG0F0"), "(поле «colours») должны быть 16"},
      {"size zero", replace("size=20000x1", "size=0x1"),
       "размер картинки (поле «size») должен быть шириной и высотой вида 1920x1080"},
      {"size beyond", replace("size=20000x1", "size=20001x1"), "каждая от 1 до 20000"},
      {"huge size", replace("size=20000x1", "size=99999999999999999999x1"), "(поле «size»)"},
      {"unknown repeat", replace("repeat=mirror", "repeat=tile"),
       "повтор (поле «repeat») должен быть none, mirror, straight, half-drop, half-brick, p4m, "
       "p3m1 или p6m, а не «tile»"},
      {"name too long", replace("palette=Осень", "palette=" + std::string(1500, 'x')),
       "имя палитры (поле «palette») слишком длинное"},
      {"T2 not a number", replace("T2=-1e-45", "T2=x"),
       "начальное значение T2 (поле «T2») должно быть числом, а не «x»"},
      {"newer format", replace("format=1", "format=2"),
       "он записан более новой версией программы (формат 2, а эта читает формат 1)"},
      {"no format", replace("format=1\n", ""), "нет поля «format»"},
      {"not UTF-8", replace("Осень", "\xCE\xF1\xE5\xED\xFC"), "он не в кодировке UTF-8"},
      {"control character", replace("Осень", "Осе\x01нь"), "в нём управляющий символ (строка 9)"},
      {"too large", good + std::string(20000, '\n'), "он слишком велик"},
      {"empty", "", "нет поля «format»"},
  };
  for (const Case& c : cases) {
    const RecipeResult r = ParseRecipe(c.text);
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_NE(testing::TextOf(r.problem).find(c.reason), std::string::npos)
        << c.name << ": " << testing::TextOf(r.problem);
    // With position 0, rfind tries just the start of the text, so this requires the message to
    // begin with the phrase.
    EXPECT_EQ(testing::TextOf(r.problem).rfind("Рецепт картинки не прочесть: ", 0), 0u)
        << c.name << ": " << testing::TextOf(r.problem);
  }
  // Below the buttons' 0.1 a scale is held, as a fine step down from 0.15 gives 0.05.
  EXPECT_EQ(ParseRecipe(replace("M=0.1", "M=0.05")).recipe.M, 0.05f);
  // The smallest float above 0 is accepted, so the bound is zero itself and not some least scale.
  EXPECT_EQ(ParseRecipe(replace("Mz=3.4028235e+38", "Mz=1e-45")).recipe.Mz, 1e-45f);
  // Windows line ends and empty lines are read.
  std::string crlf;
  // Each line end becomes two Windows ones, so "a\nb" turns into "a\r\n\r\nb" and both rules are
  // tried by one text.
  for (const char c : good) crlf += c == '\n' ? std::string("\r\n\r\n") : std::string(1, c);
  EXPECT_TRUE(ParseRecipe(crlf).ok());
}

// ---- files ----

struct Chunk {
  // The type is the four letters of a PNG chunk. Length and checksum are not kept: Split drops
  // them and Join works them out again.
  std::string type, data;
};

// Cuts a PNG into its chunks, starting behind the 8-byte signature. It is meant for the file
// exported below and compares no checksums. Each chunk takes 12 bytes besides its data: length,
// type and checksum, 4 each. A 13-byte IHDR at offset 8 thus puts the next chunk at 8 + 12 + 13 =
// 33.
std::vector<Chunk> Split(const std::string& png) {
  std::vector<Chunk> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
    // PNG stores numbers with the high byte first: 00 00 00 0D is 13. The bytes are read as
    // unsigned and widened before the shift, so that a high byte of 0x80 or more cannot turn the
    // length negative.
    const size_t length = size_t{p[0]} << 24 | size_t{p[1]} << 16 | size_t{p[2]} << 8 | p[3];
    chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
    at += 12 + length;
  }
  return chunks;
}

// Gives the four bytes in PNG order, high byte first, whatever the order of the machine.
std::string U32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The reverse of Split. Lengths and checksums are made anew, so a chunk edited by a test is
// refused for what it says and not for a checksum that no longer fits.
std::string Join(const std::vector<Chunk>& chunks) {
  std::string png = "\x89PNG\r\n\x1A\n";
  for (const Chunk& c : chunks) {
    const std::string body = c.type + c.data;
    // The checksum covers the type and the data but not the length, which is why body leaves the
    // length out.
    png += U32(static_cast<uint32_t>(c.data.size())) + body +
           U32(static_cast<uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  }
  return png;
}

// Returns the index of the first chunk of that type, or chunks.size() if there is none, which the
// caller has to check before using it. An iTXt chunk counts only if its data begins with the
// recipe's keyword, since other texts may use the same type.
size_t Find(const std::vector<Chunk>& chunks, const std::string& type) {
  for (size_t k = 0; k < chunks.size(); ++k) {
    if (chunks[k].type == type && (type != "iTXt" || chunks[k].data.rfind(kRecipeKeyword, 0) == 0))
      return k;
  }
  return chunks.size();
}

// Builds the data of an iTXt chunk: the keyword with its ending zero, the compression flag, the
// compression method 0, two empty strings for language and translated keyword, and then the text.
// That makes five bytes between the keyword and the text.
std::string RecipeChunk(const std::string& text, bool compressed = false) {
  std::string data =
      std::string(kRecipeKeyword) + '\0' + (compressed ? '\1' : '\0') + '\0' + '\0' + '\0';
  if (!compressed) return data + text;
  std::vector<Bytef> out(compressBound(text.size()));
  // Goes in as the room in out and comes back as the number of bytes written, so just that part is
  // appended below. compressBound makes the room large enough for the worst case.
  uLongf size = out.size();
  compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
  return data + std::string(reinterpret_cast<const char*>(out.data()), size);
}

TEST(ReadRecipeFromPng, DamagedAndHostileFilesAreRefusedWithTheReason) {
  TempDir dir;
  {
    // The base for all the damage below is a small picture written by the exporter itself. Both
    // scales are above 0, as the parser refuses a recipe with any other.
    PatternTable patterns;
    PaletteTable palettes;
    patterns.M[1] = 2;
    patterns.Mz[1] = 4;
    ExportRequest q;
    q.frame.library = &kLibraryTessora;
    q.frame.patterns = &patterns;
    q.frame.palettes = &palettes;
    q.frame.InxFn = 1;
    q.frame.width = 80;
    q.frame.height = 50;
    q.edition = "Tessora";
    ASSERT_TRUE(ExportPicture(dir / "good.png", q).ok());
  }
  const std::string good = ReadFileBytes(dir / "good.png");
  const std::vector<Chunk> chunks = Split(good);
  const size_t recipe = Find(chunks, "iTXt"), idat = Find(chunks, "IDAT");
  // The two asserts stop the test here, because the lines below use both indexes without a further
  // check.
  ASSERT_LT(recipe, chunks.size());
  ASSERT_LT(idat, chunks.size());
  // sizeof counts the keyword's ending zero, so 4 more bytes skip the rest of the header that
  // RecipeChunk describes. For a keyword of 14 letters the text starts at 15 + 4 = 19.
  const std::string text = chunks[recipe].data.substr(sizeof kRecipeKeyword + 4);
  const auto with = [&](size_t k, const std::string& data) {
    std::vector<Chunk> c = chunks;
    c[k].data = data;
    return Join(c);
  };
  const auto without = [&](size_t k) {
    std::vector<Chunk> c = chunks;
    c.erase(c.begin() + static_cast<ptrdiff_t>(k));
    return Join(c);
  };
  // The chunk goes in before place k, so inserting the recipe at its own place gives two of them
  // in a row.
  const auto inserted = [&](size_t k, const Chunk& chunk) {
    std::vector<Chunk> c = chunks;
    c.insert(c.begin() + static_cast<ptrdiff_t>(k), chunk);
    return Join(c);
  };
  std::string badCrc = good;
  // Offset 30 from the keyword lies within the recipe's text. The byte is changed in the finished
  // file and not through Join, which would make the checksum fit again.
  badCrc[good.find("tessora-recipe") + 30] ^= 1;  // the stored checksum no longer fits
  std::string claimsMore = good;
  // The length stands in the four bytes right before the type.
  const size_t idatAt = good.find("IDAT") - 4;
  // PNG allows lengths up to 0x7FFFFFFF. This one is allowed but runs far beyond the end of the
  // file, so the file counts as cut short; 0x80000000 below is over the limit, so the file counts
  // as damaged.
  claimsMore.replace(idatAt, 4, U32(0x7FFFFFF0));
  std::string beyondPng = good;
  beyondPng.replace(idatAt, 4, U32(0x80000000));
  // Ten million equal letters pack into roughly ten thousand bytes, so the limit has to be applied
  // to what comes out of the unpacking and not to the size of the chunk.
  std::string bomb(10'000'000, 'a');

  struct Case {
    const char* name;
    std::string bytes, reason;
  };
  const std::vector<Case> cases = {
      {"not a PNG", "GIF89a and more", "это не картинка PNG"},
      {"empty", "", "это не картинка PNG"},
      {"first chunk not IHDR", without(0), "это не картинка PNG"},
      {"cut in the pixels", good.substr(0, good.size() - 40), "файл обрезан"},
      {"cut in the recipe", good.substr(0, good.find("tessora-recipe") + 40), "файл обрезан"},
      {"no end", without(chunks.size() - 1), "файл обрезан"},
      {"a chunk longer than the file", claimsMore, "файл обрезан"},
      {"a chunk longer than PNG allows", beyondPng, "файл повреждён"},
      {"no recipe", without(recipe), "в нём нет рецепта (картинку сделала не эта программа)"},
      {"two recipes", inserted(recipe, chunks[recipe]), "в нём два рецепта"},
      {"recipe damaged", with(recipe, RecipeChunk(text.substr(0, text.find("formula")))),
       "рецепт повреждён: нет поля «formula» (номер узора)"},
      {"recipe too large", with(recipe, RecipeChunk(text + std::string(20000, '\n'))),
       "рецепт слишком велик"},
      {"packed recipe too large", with(recipe, RecipeChunk(bomb, true)), "рецепт слишком велик"},
      {"unknown packing", with(recipe, RecipeChunk(text).replace(sizeof kRecipeKeyword, 1, "\2")),
       "рецепт сжат неизвестным способом"},
      {"frame of the text cut", with(recipe, std::string(kRecipeKeyword) + '\0' + '\0' + '\0'),
       "рецепт повреждён"},
      {"checksum wrong", badCrc, "рецепт повреждён"},
  };
  for (const Case& c : cases) {
    const RecipeResult r = ReadRecipeFromPngBytes(c.bytes, "p.png");
    EXPECT_FALSE(r.ok()) << c.name;
    // The whole message is compared here, not a fragment, with the name passed as the second
    // argument in it.
    EXPECT_EQ(testing::TextOf(r.problem),
              "Не удалось прочесть рецепт картинки p.png: " + c.reason + ".")
        << c.name;
  }

  // What other programs may do to a file leaves the recipe readable: packed text, long
  // text chunks of their own, a recipe after the pixels.
  const Recipe expected = ReadRecipeFromPngBytes(good, "p.png").recipe;
  std::vector<Chunk> after = chunks;
  // The copy goes in behind the first IDAT before the original is erased. The recipe stands in
  // front of the pixels, so the insertion leaves its index valid; erasing first would move the
  // IDAT down by one.
  after.insert(after.begin() + static_cast<ptrdiff_t>(idat) + 1, chunks[recipe]);
  after.erase(after.begin() + static_cast<ptrdiff_t>(recipe));
  // Has the same chunk type but another keyword, and is far longer than a recipe may be, so the
  // size limit must not be applied before the keyword is known.
  const Chunk xmp{"iTXt", "XML:com.adobe.xmp" + std::string(5, '\0') + std::string(3'000'000, 'x')};
  for (const std::string& bytes :
       {with(recipe, RecipeChunk(text, true)), inserted(recipe, xmp), Join(after)}) {
    const RecipeResult r = ReadRecipeFromPngBytes(bytes, "p.png");
    ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem) << " in a file of " << bytes.size()
                        << " bytes";
    EXPECT_EQ(r.recipe, expected);
  }

  const RecipeResult missing = ReadRecipeFromPng(dir / "none.png");
  // The problem keeps the system's error number beside its text.
  EXPECT_EQ(testing::ErrorOf(missing.problem), ENOENT);
  EXPECT_EQ(
      testing::TextOf(missing.problem),
      "Не удалось прочесть рецепт картинки " + dir / "none.png" + ": нет такого файла или папки.");
  std::filesystem::create_directory(dir / "folder.png");
  EXPECT_EQ(testing::TextOf(ReadRecipeFromPng(dir / "folder.png").problem),
            "Не удалось прочесть рецепт картинки " + dir / "folder.png" +
                ": на этом месте находится папка.");
  // A named pipe that nobody writes to is refused at once, not waited on.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0644), 0);
  // Declared outside the lambda so that the result can still be read once the helper has returned.
  // Opening a pipe for reading normally waits for a writer, and there is none here.
  RecipeResult piped;
  ASSERT_TRUE(testing::ReturnsOnAPipe(
      dir / "pipe.png", [&](const std::string& path) { piped = ReadRecipeFromPng(path); }));
  EXPECT_EQ(testing::TextOf(piped.problem),
            "Не удалось прочесть рецепт картинки " + dir / "pipe.png" +
                ": на этом месте находится именованный канал, а не файл.");
}

TEST(FindPalette, FindsThePaletteWithTheSameSixteenColours) {
  PaletteTable palettes;
  // Place 2 lies within this limit and place 5 beyond it. Both get the same colours below, so what
  // is stored past the limit must not affect the answer.
  palettes.InxSpectrs = 3;
  std::array<Colour, kStoredColours> colours{};
  for (int k = 0; k < kStoredColours; ++k) colours[k] = RGB(k, 2 * k, 3 * k);
  std::copy(colours.begin(), colours.end(), palettes.Pal[2].begin());
  std::copy(colours.begin(), colours.end(), palettes.Pal[5].begin());  // beyond the table
  EXPECT_EQ(FindPalette(palettes, colours), 2);
  // One bit of the last colour is enough to end the match, which shows that the comparison reaches
  // all sixteen.
  colours[15] ^= 1;
  EXPECT_EQ(FindPalette(palettes, colours), -1);
}

}  // namespace
}  // namespace tess
