// Palettes in and out: GIMP and Adobe swatch files against fixtures written from the
// formats' descriptions and through round trips, the blending to 16 colours, and 16 colours
// taken from pictures.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "image/picture_reader.h"
#include "model/words.h"
#include "palette/exchange.h"
#include "palette/from_picture.h"
#include "render/oklab.h"
#include "tests/image/temp_dir.h"
#include "tests/support/problem_text.h"

namespace tess {
namespace {

using testing::TempDir;

// Folder of the fixtures, set by a macro. It is put in front of names that begin with a slash,
// such as "/palette.gpl".
const std::string kData = TESS_TEST_DATA;

// The bytes exactly as stored, thanks to binary mode. A file that cannot be opened gives an empty
// string rather than an error, so a test that edits the bytes at fixed offsets has to check their
// size first.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Colours made by arithmetic, so that each run gets the same ones. Red moves by 37 modulo 256 and
// 37 is odd, so no colour comes twice within 256 entries, and a lost or swapped one shows. With
// seed 0 the first is (0, 0, 255) and the second (37, 91, 242). In the blue term `%` binds before
// the minus, which keeps the result within 0 to 255. Another seed shifts red and green only.
NamedPalette Palette(const std::string& name, int n, int seed = 0) {
  NamedPalette p{name, {}};
  for (int k = 0; k < n; ++k) {
    p.colours.push_back(RGB((k * 37 + seed) % 256, (k * 91 + 3 * seed) % 256, 255 - k * 13 % 256));
  }
  return p;
}

TEST(Gpl, ReadsAGimpPalette) {
  const PaletteFileResult r = ReadPaletteFile(kData + "/palette.gpl");
  ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem);
  // ASSERT rather than EXPECT: the next lines index the vector, so a wrong size has to end the
  // test here.
  ASSERT_EQ(r.palettes.size(), 1u);
  EXPECT_EQ(r.palettes[0].name, "Осенний лес");
  EXPECT_EQ(r.palettes[0].colours,
            (std::vector<Colour>{RGB(59, 13, 12), RGB(122, 31, 18), RGB(184, 70, 27),
                                 RGB(240, 185, 61), RGB(143, 138, 46)}));
}

TEST(Ase, ReadsGroupsAndEveryColourModel) {
  const PaletteFileResult r = ReadPaletteFile(kData + "/palette.ase");
  ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem);
  ASSERT_EQ(r.palettes.size(), 2u);
  EXPECT_EQ(r.palettes[0].name, "Осень");
  EXPECT_EQ(r.palettes[0].colours,
            (std::vector<Colour>{RGB(59, 13, 12), RGB(122, 31, 18), RGB(255, 128, 0),
                                 RGB(128, 0, 0), RGB(64, 64, 64)}));
  // The colour outside the group: Lab white, in a palette named after the file.
  EXPECT_EQ(r.palettes[1].name, "palette");
  // The group's palette comes first and the loose colour's after it. Comparing whole vectors also
  // proves that the loose colour was not added to the group as well.
  EXPECT_EQ(r.palettes[1].colours, std::vector<Colour>{RGB(255, 255, 255)});
}

TEST(PaletteFiles, RoundTrips) {
  const std::vector<NamedPalette> one = {Palette("Осень «ранняя»", 16)};
  // The three palettes hold 16, 16 and 3 colours under different seeds, so a mix-up between them
  // is visible. The last has no name, a case that the ASE round trip must give back as an empty
  // name.
  const std::vector<NamedPalette> all = {Palette("Море", 16, 1), Palette("Земля", 16, 2),
                                         Palette("", 3, 3)};
  for (const auto* palettes : {&one, &all}) {
    // GPL has room for a single palette: the colours of all that were passed in are written one
    // after another under the common title, and their own names are not kept. For `all` that makes
    // one palette of 35 colours.
    const PaletteFileResult gpl = ParseGpl(FormatGpl("Все палитры", *palettes));
    ASSERT_TRUE(gpl.ok()) << testing::TextOf(gpl.problem);
    std::vector<Colour> colours;
    for (const NamedPalette& p : *palettes)
      colours.insert(colours.end(), p.colours.begin(), p.colours.end());
    EXPECT_EQ(gpl.palettes[0].colours, colours);
    EXPECT_EQ(gpl.palettes[0].name, "Все палитры");

    // ASE keeps palettes apart as groups, so number, order, names and colours must all come back.
    const PaletteFileResult ase = ParseAse(FormatAse(*palettes));
    ASSERT_TRUE(ase.ok()) << testing::TextOf(ase.problem);
    ASSERT_EQ(ase.palettes.size(), palettes->size());
    for (size_t k = 0; k < palettes->size(); ++k) {
      EXPECT_EQ(ase.palettes[k].name, (*palettes)[k].name);
      EXPECT_EQ(ase.palettes[k].colours, (*palettes)[k].colours);
    }
  }

  // The same round trip through real files. ReadPaletteFile is not told the format; it has to find
  // it out for itself.
  TempDir dir;
  for (const auto format : {PaletteFormat::Gpl, PaletteFormat::Ase}) {
    const std::string path = dir / (format == PaletteFormat::Gpl ? "p.gpl" : "p.ase");
    // The writer returns a problem only on failure, so an empty optional is success.
    ASSERT_FALSE(WritePaletteFile(path, format, "Осень «ранняя»", one));
    const PaletteFileResult back = ReadPaletteFile(path);
    ASSERT_TRUE(back.ok()) << testing::TextOf(back.problem);
    EXPECT_EQ(back.palettes[0].name, "Осень «ранняя»");
    EXPECT_EQ(back.palettes[0].colours, one[0].colours);
  }
  // Two files were written and two entries may be there: a temporary file left behind by the
  // writer would raise the number.
  EXPECT_EQ(dir.Entries(), 2u);
  // The folder "no" does not exist, so the write must fail. The problem carries both a full
  // sentence for the user and the system's error number, and each is checked.
  const std::optional<Problem> failed =
      WritePaletteFile(dir / "no/p.gpl", PaletteFormat::Gpl, "x", one);
  EXPECT_EQ(testing::TextOf(failed), "Не удалось записать палитру в файл " + dir / "no/p.gpl" +
                                         ": нет такого файла или папки.");
  EXPECT_EQ(testing::ErrorOf(failed), ENOENT);
}

// Two bytes, high one first, as ASE stores its numbers: 500 is 0x01F4 and gives 01 F4. The braces
// build the string from two characters, so zero bytes are kept, where a C string would end at the
// first. Bits above the sixteenth are dropped.
std::string U16(unsigned v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
// Four bytes, high half first: 100000 is 0x000186A0 and gives 00 01 86 A0.
std::string U32(uint32_t v) {
  return U16(v >> 16) + U16(v & 0xFFFF);
}

// Each damaged input goes straight to the parser of its format and must be refused with its own
// reason. After that come whole files, where the path joins the message and the format has to be
// recognised, and last the limit on the number of colours.
TEST(PaletteFiles, DamagedFilesAreRefusedWithTheReason) {
  const std::string ase = ReadBytes(kData + "/palette.ase");
  const std::string gpl = ReadBytes(kData + "/palette.gpl");
  // The edits below replace bytes up to offset 20. On a missing or tiny fixture `replace` would
  // throw instead of giving a readable failure.
  ASSERT_GT(ase.size(), 30u);
  // Offsets in the fixture: signature at 0, version at 4 and 6, number of blocks at 8. The first
  // block starts at 12 with its type, followed by its length at 14 and the length of the group's
  // name at 18. Each edit overwrites a field with the same number of bytes, so everything after it
  // stays where it was.
  std::string lyingCount = ase;
  lyingCount.replace(8, 4, U32(1000));
  std::string lyingBlock = ase;
  lyingBlock.replace(14, 4, U32(100000));  // the first block claims more than the file
  std::string lyingName = ase;
  lyingName.replace(18, 2, U16(500));  // the group's name claims more than its block
  std::string model = ase;
  // The replacement is as long as the original, four characters, so the block still agrees with
  // its length and only the model's name is wrong.
  model.replace(model.find("RGB "), 4, "HSB ");
  std::string nan = ase;
  nan.replace(nan.find("RGB ") + 4, 4, "\x7F\xC0\x00\x00");
  // `reason` is only a part of the expected message, and `gimp` chooses the parser.
  struct Case {
    const char* name;
    std::string bytes, reason;
    bool gimp;
  };
  const std::vector<Case> cases = {
      {"no header", "Name: x\n1 2 3\n", "это не палитра GIMP: нет строки «GIMP Palette»", true},
      {"value above 255", "GIMP Palette\n1 256 3\n", "в строке 2 ожидались три числа", true},
      {"negative value", "GIMP Palette\n1 -2 3\n", "в строке 2 ожидались три числа", true},
      {"two values", "GIMP Palette\n1 2\n", "в строке 2 ожидались три числа", true},
      {"glued text", "GIMP Palette\n1 2 3x\n", "в строке 2 ожидались три числа", true},
      {"no colour", "GIMP Palette\nName: x\n# nothing\n", "в палитре GIMP нет ни одного цвета",
       true},
      {"not ASE", "ASEX" + ase.substr(4), "это не файл образцов Adobe Swatch Exchange (ASE)",
       false},
      {"header cut", ase.substr(0, 9), "файл ASE обрезан", false},
      {"version 2", ase.substr(0, 4) + U16(2) + ase.substr(6), "файл ASE неизвестной версии 2",
       false},
      {"lying count", lyingCount, "файл ASE повреждён: блоков меньше, чем он обещает", false},
      {"lying block length", lyingBlock, "файл ASE повреждён: длина блока 1 больше остатка файла",
       false},
      {"lying name length", lyingName, "файл ASE повреждён: блок 1 не сходится со своей длиной",
       false},
      {"cut in a block", ase.substr(0, 60),
       "файл ASE повреждён: длина блока 2 больше остатка файла", false},
      {"unknown model", model, "файл ASE: неизвестная цветовая модель в блоке 2", false},
      {"not a number", nan, "файл ASE повреждён: блок 2 не сходится со своей длиной", false},
      {"empty", "ASEF" + U16(1) + U16(0) + U32(0), "в файле ASE нет ни одного цвета", false},
  };
  // EXPECT and the case's name in the output let one failing case be told from the others without
  // stopping them.
  for (const Case& c : cases) {
    const PaletteFileResult r = c.gimp ? ParseGpl(c.bytes) : ParseAse(c.bytes);
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_NE(testing::TextOf(r.problem).find(c.reason), std::string::npos)
        << c.name << ": " << testing::TextOf(r.problem);
  }
  TempDir dir;
  // Bytes already refused by the parser, now read from a file: the reader puts the path before the
  // same reason and a full stop after it, so the whole sentence is compared.
  testing::WriteFileBytes(dir / "x.ase", lyingBlock);
  EXPECT_EQ(testing::TextOf(ReadPaletteFile(dir / "x.ase").problem),
            "Не удалось прочесть палитру из файла " + dir / "x.ase" +
                ": файл ASE повреждён: длина блока 1 больше остатка файла.");
  EXPECT_EQ(testing::ErrorOf(ReadPaletteFile(dir / "none.gpl").problem), ENOENT);

  // A file that is neither by its first bytes is told as what its name says it is.
  for (const auto& [name, bytes, reason] :
       {std::tuple<std::string, std::string, std::string>{
            "damaged.ase", "ASX" + ase.substr(3),
            "это не файл образцов Adobe Swatch Exchange (ASE) или он повреждён"},
        {"short.ASE", "AS", "это не файл образцов Adobe Swatch Exchange (ASE) или он повреждён"},
        {"empty.ase", "", "это не файл образцов Adobe Swatch Exchange (ASE) или он повреждён"},
        {"damaged.gpl", "GIMP Palete\n1 2 3\n", "это не палитра GIMP"},
        {"colours.txt", "1 2 3\n",
         "это не палитра GIMP и не файл образцов Adobe Swatch Exchange: в начале нет ни строки "
         "«GIMP Palette», ни подписи «ASEF»"},
        // By content first, whatever the name.
        {"gimp.ase", gpl, ""},
        {"swatches.gpl", ase, ""}}) {
    // The extension is used to word a refusal, including "short.ASE" in capitals, while the
    // content decides how a good file is read. That is why the last two cases put each format
    // under the other's extension.
    testing::WriteFileBytes(dir / name, bytes);
    const PaletteFileResult r = ReadPaletteFile(dir / name);
    // An empty reason marks a file that must be read.
    if (reason.empty()) {
      EXPECT_TRUE(r.ok()) << name << ": " << testing::TextOf(r.problem);
      continue;
    }
    EXPECT_NE(testing::TextOf(r.problem).find(reason), std::string::npos)
        << name << ": " << testing::TextOf(r.problem);
    // When the name says ASE, the message must not bring up GIMP at all, since that would only
    // confuse the user. Reasons that speak of GIMP themselves are left out of this check.
    if (reason.find("GIMP") == std::string::npos) {
      EXPECT_EQ(testing::TextOf(r.problem).find("GIMP"), std::string::npos)
          << name << ": " << testing::TextOf(r.problem);
    }
  }

  // More colours than are read: the message names the limit.
  std::string many = "GIMP Palette\n";
  // `<=` makes one colour more than the limit, the smallest input that must be refused.
  for (size_t k = 0; k <= kMaxPaletteColours; ++k) many += "1 2 3\n";
  EXPECT_NE(testing::TextOf(ParseGpl(many).problem)
                .find("слишком много цветов: читается не больше 65536"),
            std::string::npos)
      << testing::TextOf(ParseGpl(many).problem);
}

// What stands in a file's place is never waited on: a named pipe that no one writes to
// would hold a reader up for ever.
TEST(PaletteFiles, ANamedPipeIsRefusedAtOnce) {
  TempDir dir;
  for (const std::string name : {"pipe.gpl", "pipe.png"}) {
    // Opening a named pipe for reading normally blocks until someone opens it for writing, and no
    // one does here.
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
    std::string error;
    // The lambda leaves its message in `error`, which is captured by reference, so that the text
    // can be checked after the call has come back. The palette reader and the picture reader take
    // turns by the pipe's name.
    ASSERT_TRUE(testing::ReturnsOnAPipe(dir / name, [&](const std::string& path) {
      error = name == "pipe.gpl" ? testing::TextOf(ReadPaletteFile(path).problem)
                                 : testing::TextOf(PaletteFromPicture(path).problem);
    })) << name;
    EXPECT_NE(error.find(": на этом месте находится именованный канал, а не файл."),
              std::string::npos)
        << error;
  }
}

// The last digit chooses the noun: 1 takes the first form, 2 to 4 the second, the rest the third.
// Numbers ending in 11 to 14 take the third form whatever their last digit, so 111 goes with
// "палитр" but 101 and 151 with "палитра". A negative number follows its absolute value.
TEST(RussianCounts, TheNounFollowsTheNumber) {
  for (const auto& [n, text] : std::vector<std::pair<long long, std::string>>{{0, "0 палитр"},
                                                                              {1, "1 палитра"},
                                                                              {2, "2 палитры"},
                                                                              {4, "4 палитры"},
                                                                              {5, "5 палитр"},
                                                                              {11, "11 палитр"},
                                                                              {12, "12 палитр"},
                                                                              {14, "14 палитр"},
                                                                              {21, "21 палитра"},
                                                                              {22, "22 палитры"},
                                                                              {25, "25 палитр"},
                                                                              {101, "101 палитра"},
                                                                              {111, "111 палитр"},
                                                                              {151, "151 палитра"},
                                                                              {1000, "1000 палитр"},
                                                                              {-1, "-1 палитра"}}) {
    EXPECT_EQ(CountOf(n, "палитра", "палитры", "палитр"), text);
  }
}

// PaletteLosses gets the palette as it was read, the fallback name and the name that
// UsablePaletteName made of the two, and says what differs. Nothing lost gives an empty text; two
// losses give two lines, colours before name.
TEST(PaletteLosses, SaysWhatAPaletteLosesOnItsWayIntoTheTable) {
  struct Case {
    std::string name, fallback;
    int colours;
    std::string expected;
  };
  // Begins with the closing quotation mark, because each case puts the name as it was written
  // right in front of it.
  const std::string rule =
      "»: в имени палитры бывают только буквы и знаки кодировки Windows-1251, без двойных "
      "кавычек, не больше 64, остальное отброшено.";
  // Having fewer than 16 colours is no loss, nor is an empty name that a usable fallback replaces.
  // If the fallback cannot be used either, the message quotes the fallback. The line on colours
  // shows the cleaned name, the line on the name quotes the original: "Sea blue" against "Sea
  // "blue"".
  for (const Case& c : std::vector<Case>{
           {"Осень", "", 16, ""},
           {"  Осень \t ранняя ", "", 5, ""},  // spaces run together are no loss
           {"", "file", 3, ""},
           {"Осень", "", 40,
            "В палитре «Осень» 40 цветов, а в палитре программы их 16: соседние цвета смешаны в "
            "16."},
           {"Осень", "", 21,
            "В палитре «Осень» 21 цвет, а в палитре программы их 16: соседние "
            "цвета смешаны в 16."},
           {"日本の色 Kyoto", "", 16, "Имя «日本の色 Kyoto» записано как «Kyoto" + rule},
           {"", "日本", 16, "Имя «日本» записано как «Палитра" + rule},
           {"Sea \"blue\"", "", 17,
            "В палитре «Sea blue» 17 цветов, а в палитре программы их 16: соседние цвета "
            "смешаны в 16.\nИмя «Sea \"blue\"» записано как «Sea blue" +
                rule},
           {std::string(70, 'x'), "", 16,
            "Имя «" + std::string(70, 'x') + "» записано как «" + std::string(64, 'x') + rule},
       }) {
    const NamedPalette p = Palette(c.name, c.colours);
    // Made the same way as the name to be stored, so the test covers the two functions working
    // together.
    const std::string table = UsablePaletteName(c.name, c.fallback);
    EXPECT_EQ(PaletteLosses(p, c.fallback, table), c.expected) << c.name;
  }
}

TEST(BlendSixteen, SixteenColoursStayAndOthersBlendAlongTheirOrder) {
  // With exactly 16 colours nothing is blended, and the values must come back unchanged to the
  // last bit, without rounding on the way.
  const std::vector<Colour> sixteen = Palette("", 16).colours;
  const auto blended = BlendSixteen(sixteen);
  EXPECT_TRUE(std::equal(blended.begin(), blended.end(), sixteen.begin()));
  // Fewer colours keep slots of their own, evenly spread: 4 colours have slots 0, 5, 10
  // and 15, 3 have 0, 8 and 15. Of 31, every second colour is a slot.
  const std::vector<Colour> four = {RGB(0, 0, 0), RGB(200, 30, 30), RGB(30, 200, 30),
                                    RGB(255, 255, 255)};
  // Colour k of 4 goes to slot 15k / 3 = 5k, and must stand there exactly; only the slots between
  // are blends.
  const auto b4 = BlendSixteen(four);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(b4[5 * k], four[k]) << k;
  const auto b3 = BlendSixteen({four[0], four[1], four[3]});
  EXPECT_EQ(b3[0], four[0]);
  EXPECT_EQ(b3[8], four[1]);
  EXPECT_EQ(b3[15], four[3]);
  // Slot 4 lies halfway between slots 0 and 8, so its lightness is the mean of the two. The
  // tolerance allows for rounding to whole bytes.
  EXPECT_NEAR(ToLab(b3[4]).L, (ToLab(four[0]).L + ToLab(four[1]).L) / 2, 0.005);
  const std::vector<Colour> many = Palette("", 31).colours;
  const auto b31 = BlendSixteen(many);
  // With 31 colours, slot k falls on position 30k / 15 = 2k, a whole number, so the colour there
  // is taken as it is.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(b31[k], many[2 * k]) << k;
  // Between black and white the lightness climbs in even steps.
  const auto grey = BlendSixteen({RGB(0, 0, 0), RGB(255, 255, 255)});
  // Sixteen slots have 15 steps between them, and lightness runs from 0 to 1, so each step is
  // about 0.067. The loop starts at 1 because each slot is compared with the one before.
  for (int k = 1; k < 16; ++k) {
    EXPECT_NEAR(ToLab(grey[k]).L - ToLab(grey[k - 1]).L, 1.0 / 15, 0.01) << k;
  }
  // A single colour has no neighbour to blend with and no spacing to divide by: it fills all 16
  // slots.
  const auto single = BlendSixteen({RGB(1, 2, 3)});
  EXPECT_EQ(std::count(single.begin(), single.end(), RGB(1, 2, 3)), 16);
}

// Straight-line distance in the Lab space of ToLab, where lightness runs from 0 to 1. The tests
// use it with limits of 0.01 and 0.02, which allow slight shifts but not a different colour.
double Distance(Colour a, Colour b) {
  const Lab x = ToLab(a), y = ToLab(b);
  return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) +
                   (x.b - y.b) * (x.b - y.b));
}

// The colours expected from picture-16.png, also used as centres of the noisy patches. From one to
// the next red rises by 0x10, green by 0x25 modulo 256, and blue falls by 0x0F. Green's wrapping
// breaks any order by lightness, so expectations go through DarkToLight.
const std::vector<Colour> kPictureColours = {
    RGB(0x08, 0x00, 0xFF), RGB(0x18, 0x25, 0xF0), RGB(0x28, 0x4A, 0xE1), RGB(0x38, 0x6F, 0xD2),
    RGB(0x48, 0x94, 0xC3), RGB(0x58, 0xB9, 0xB4), RGB(0x68, 0xDE, 0xA5), RGB(0x78, 0x03, 0x96),
    RGB(0x88, 0x28, 0x87), RGB(0x98, 0x4D, 0x78), RGB(0xA8, 0x72, 0x69), RGB(0xB8, 0x97, 0x5A),
    RGB(0xC8, 0xBC, 0x4B), RGB(0xD8, 0xE1, 0x3C), RGB(0xE8, 0x06, 0x2D), RGB(0xF8, 0x2B, 0x1E)};

// Gives the order in which the picture functions return their colours. The vector is taken by
// value, so the caller's own stays as it was, and the stable sort keeps colours of equal lightness
// in their given order.
std::vector<Colour> DarkToLight(std::vector<Colour> colours) {
  std::stable_sort(colours.begin(), colours.end(),
                   [](Colour a, Colour b) { return ToLab(a).L < ToLab(b).L; });
  return colours;
}

TEST(PaletteFromPicture, APictureOfSixteenColoursGivesThemDarkToLight) {
  const PictureColours r = PaletteFromPicture(kData + "/picture-16.png");
  ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem);
  // The palette is named after the file, without folder or extension.
  EXPECT_EQ(r.name, "picture-16");
  // Sixteen colours for sixteen slots: the comparison is exact, so no averaging may touch them.
  EXPECT_EQ(std::vector<Colour>(r.colours.begin(), r.colours.end()), DarkToLight(kPictureColours));
}

// A 437-byte picture whose text chunk declares 1.5 GB: the text is passed over unread (libpng
// would reserve all of it first), and the picture, cut short inside it, is refused.
TEST(PaletteFromPicture, AHugeDeclaredTextIsNotReservedButThePictureRefused) {
  const PictureColours r = PaletteFromPicture(kData + "/picture-huge-text.png");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(testing::TextOf(r.problem).find("повреждён или обрезан"), std::string::npos)
      << testing::TextOf(r.problem);
}

// Each of 16 colours as a patch of slightly different pixels, as a photograph has them:
// the clusters find the patches' middles.
TEST(SixteenColoursOf, FindsTheColoursOfNoisyPatchesEveryTimeTheSame) {
  std::vector<Colour> pixels;
  unsigned noise = 1;
  for (int k = 0; k < 16; ++k) {
    const Colour c = kPictureColours[k];
    // Patches grow from 500 to 1100 pixels, so the colours do not weigh the same and a small patch
    // must still get a slot of its own.
    for (int i = 0; i < 500 + 40 * k; ++i) {
      // A fixed start and unsigned arithmetic, which wraps by definition, give the same pixels on
      // every run. The low bits of such a generator repeat quickly, so the shifts below take
      // higher ones, different for each channel.
      noise = noise * 1103515245u + 12345u;
      const auto jitter = [&](unsigned v, int shift) {
        // Moves a channel by -3 to 3. The sum is done in signed numbers and clamped, since 0x00
        // less 3 would otherwise wrap to a huge value; a channel at 0xFF ends up within 252 to
        // 255.
        return static_cast<unsigned>(
            std::clamp(static_cast<int>(v) + static_cast<int>((noise >> shift) % 7) - 3, 0, 255));
      };
      pixels.push_back(RGB(jitter(Red(c), 8), jitter(Green(c), 12), jitter(Blue(c), 16)));
    }
  }
  const auto found = SixteenColoursOf(pixels);
  // A second run on the same pixels must agree exactly: the clustering may not depend on chance.
  EXPECT_EQ(found, SixteenColoursOf(pixels));
  const std::vector<Colour> expected = DarkToLight(kPictureColours);
  for (int k = 0; k < 16; ++k) {
    // Both lists run dark to light, so each cluster is compared with the patch of the same rank.
    EXPECT_LT(Distance(found[k], expected[k]), 0.01) << k;
    if (k > 0) {
      EXPECT_LE(ToLab(found[k - 1]).L, ToLab(found[k]).L) << k;
    }
  }
  // Fewer colours than slots: the colours themselves, dark to light, blended up to 16.
  const std::vector<Colour> four = {RGB(250, 250, 250), RGB(10, 10, 10), RGB(200, 0, 0),
                                    RGB(0, 0, 90)};
  // Six pixels but four different colours: repeats must not take slots of their own.
  const auto few = SixteenColoursOf({four[0], four[1], four[2], four[3], four[2], four[1]});
  const std::vector<Colour> ordered = DarkToLight(four);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(few[5 * k], ordered[k]) << k;
}

// A picture written here with libjpeg and libpng: four flat quarters, as JPEG and as an
// interlaced PNG with transparency.
const Colour kQuarters[4] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(30, 50, 180),
                             RGB(230, 220, 90)};
// Numbers the quarters row by row: 0 and 1 above, 2 and 3 below. With an odd size the right and
// lower parts get the extra line: a width of 301 splits into 150 and 151.
Colour QuarterAt(int x, int y, int w, int h) {
  return kQuarters[(y >= h / 2) * 2 + (x >= w / 2)];
}

void WriteJpeg(const std::string& path, int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&c, f);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set before, and they reset the
  // quality, so that is set after.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  // jpeg_write_scanlines moves next_scanline on, and that alone ends the loop.
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      const Colour q = QuarterAt(x, static_cast<int>(c.next_scanline), w, h);
      row[3 * x] = static_cast<uint8_t>(Red(q));
      row[3 * x + 1] = static_cast<uint8_t>(Green(q));
      row[3 * x + 2] = static_cast<uint8_t>(Blue(q));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  // Finishing writes out what the library still holds, so it comes before the file is closed; the
  // library does not close the file itself.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// The right half of the lower quarter row is transparent: it must not count.
void WriteInterlacedPng(const std::string& path, int w, int h) {
  // The whole picture is held in memory because interlacing goes over the rows in several passes.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Colour q = QuarterAt(x, y, w, h);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(Red(q));
      p[1] = static_cast<uint8_t>(Green(q));
      p[2] = static_cast<uint8_t>(Blue(q));
      // The transparent quarter keeps its own colour beneath an alpha of 0. A reader that ignored
      // alpha would find a fourth colour, which the test would notice.
      p[3] = y >= h / 2 && x >= w / 2 ? 0 : 255;
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(h);
  // The row pointers lead into `rgba`, so both vectors must live until png_write_png is done.
  for (int y = 0; y < h; ++y) rows[y] = &rgba[static_cast<size_t>(y) * w * 4];
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// The four quarters as JPEG bytes, baseline or progressive; `scans` replaces the library's
// own progression.
std::string JpegBytes(int w, int h, bool progressive,
                      const std::vector<jpeg_scan_info>& scans = {}) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // Starting from null and 0 makes jpeg_mem_dest allocate the buffer itself. It may move the data
  // to a larger one as it grows, so `buffer` and `size` are good to read only after
  // jpeg_finish_compress.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  // Comes after jpeg_simple_progression, whose script it replaces. The library keeps only the
  // pointer, so `scans` must outlive the compression.
  if (!scans.empty()) {
    c.scan_info = scans.data();
    c.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      const Colour q = QuarterAt(x, static_cast<int>(c.next_scanline), w, h);
      row[3 * x] = static_cast<uint8_t>(Red(q));
      row[3 * x + 1] = static_cast<uint8_t>(Green(q));
      row[3 * x + 2] = static_cast<uint8_t>(Blue(q));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  // The buffer came from malloc inside the library and jpeg_destroy_compress does not release it,
  // so it is freed here once copied.
  std::free(buffer);
  return bytes;
}

// The same file claiming another size in its frame header: a few bytes that promise gigabytes.
std::string Claiming(std::string jpeg, int w, int h) {
  // Starts behind the two-byte start-of-image marker and goes from segment to segment until the
  // frame header: FF C0 for baseline, FF C2 for progressive.
  size_t at = 2;
  while (at + 9 < jpeg.size() &&
         !(jpeg[at] == '\xFF' && (jpeg[at + 1] == '\xC0' || jpeg[at + 1] == '\xC2'))) {
    // A segment's length counts its own two bytes but not the marker's two, hence the added 2. The
    // casts keep bytes above 0x7F from turning negative.
    at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 |
               static_cast<unsigned char>(jpeg[at + 3]));
  }
  EXPECT_LT(at + 9, jpeg.size()) << "no frame header";
  // After the marker, the length and one byte of precision come height and then width, two bytes
  // each, high byte first: 20000 is 0x4E20 and is written as 4E 20. So neither side may exceed
  // 65535.
  jpeg[at + 5] = static_cast<char>(h >> 8);
  jpeg[at + 6] = static_cast<char>(h & 0xFF);
  jpeg[at + 7] = static_cast<char>(w >> 8);
  jpeg[at + 8] = static_cast<char>(w & 0xFF);
  return jpeg;
}

// A file cut at `cut` and closed with an end-of-image marker, as a broken download may be.
std::string CutAndClosed(const std::string& jpeg, size_t cut) {
  // Keeps the first `cut` bytes, so the byte at `cut` itself is already gone. The closing marker
  // makes the file look complete, and the loss has to be noticed from the data.
  return jpeg.substr(0, cut) + "\xFF\xD9";
}

// Without a full stop, since the tests put it between the opening words and the stop of the whole
// sentence.
const std::string kJpegCutShort =
    "файл обрезан или повреждён: данные картинки кончаются раньше, чем она сама";

TEST(PaletteFromPicture, AJpegIsReadWithinBoundsAndRefusedWhenDamaged) {
  TempDir dir;
  const std::string baseline = JpegBytes(640, 480, false);
  const std::string progressive = JpegBytes(640, 480, true);
  // Each colour's first (DC) scan on its own, so that a file cut after the first scan lacks
  // two colours altogether.
  std::vector<jpeg_scan_info> scans;
  for (int ci = 0; ci < 3; ++ci) scans.push_back({1, {ci}, 0, 0, 0, 0});
  // Then the other coefficients, 1 to 63, again a colour at a time: a progressive file may not mix
  // them with DC in one scan.
  for (int ci = 0; ci < 3; ++ci) scans.push_back({1, {ci}, 1, 63, 0, 0});
  const std::string separate = JpegBytes(640, 480, true, scans);
  // FF DA opens a scan; the inner search finds the first one and the outer goes on behind it. Scan
  // data cannot imitate it, as an FF byte there is followed by a zero.
  const size_t secondScan = separate.find("\xFF\xDA", separate.find("\xFF\xDA") + 2);
  ASSERT_NE(secondScan, std::string::npos);
  const std::string small = JpegBytes(64, 64, true);

  struct Case {
    const char* name;
    std::string bytes, reason;  // empty: read
  };
  // 65500 × 65500 is over 4 billion points, while 20000 × 20000 is 400 million and passes that
  // limit. With chroma halved both ways and two bytes a coefficient, the latter takes 1.2 billion
  // bytes, the 1145 MB of the message, and 9000 × 9000 about 243 million, which fits in 256 MB.
  for (const Case& c : std::vector<Case>{
           {"baseline", baseline, ""},
           {"progressive", progressive, ""},
           {"progressive, a scan a colour", separate, ""},
           // Declared sizes: beyond the points the reader takes at all; a progressive file,
           // held whole, beyond the memory it may have; a baseline one is decoded at an
           // eighth of its size in little memory, and found short of data.
           {"65500 x 65500", Claiming(small, 65500, 65500),
            "картинка слишком велика: 65500 × 65500 точек, а читаются картинки до 500 "
            "миллионов точек"},
           {"progressive 20000 x 20000", Claiming(small, 20000, 20000),
            "картинка слишком велика: 20000 × 20000 точек в прогрессивном JPEG, который читается "
            "только целиком, заняли бы 1145 МБ памяти, а картинке можно дать не больше 256 МБ"},
           // One within that memory, but a few bytes cannot hold its blocks.
           {"progressive 9000 x 9000", Claiming(small, 9000, 9000),
            "файл обрезан или повреждён: для картинки 9000 × 9000 точек в нём слишком мало "
            "данных"},
           {"baseline 20000 x 20000", Claiming(JpegBytes(64, 64, false), 20000, 20000),
            kJpegCutShort},
           // Cut short and closed again: the library would fill the rest in grey.
           {"baseline cut", CutAndClosed(baseline, baseline.size() / 2), kJpegCutShort},
           {"progressive cut in a scan", CutAndClosed(progressive, progressive.size() / 3),
            kJpegCutShort},
           {"progressive cut after the first scan", CutAndClosed(separate, secondScan),
            kJpegCutShort},
       }) {
    testing::WriteFileBytes(dir / "p.jpg", c.bytes);
    const PictureColours r = PaletteFromPicture(dir / "p.jpg");
    if (c.reason.empty()) {
      ASSERT_TRUE(r.ok()) << c.name << ": " << testing::TextOf(r.problem);
      for (const Colour q : kQuarters) {
        // JPEG shifts colours a little, so each quarter is looked for as the nearest of the 16 and
        // not as an exact match.
        double best = 1e9;
        for (const Colour s : r.colours) best = std::min(best, Distance(s, q));
        EXPECT_LT(best, 0.02) << c.name << ": " << q;
      }
      continue;
    }
    EXPECT_EQ(testing::TextOf(r.problem),
              "Не удалось прочесть картинку " + dir / "p.jpg" + ": " + c.reason + ".")
        << c.name;
    // The bytes alone say the same.
    EXPECT_EQ(testing::TextOf(SamplePictureBytes(c.bytes, "p.jpg").problem),
              "Не удалось прочесть картинку p.jpg: " + c.reason + ".")
        << c.name;
  }
}

// Two colours, the first half and the second half along the longer side.
void WriteHalvesPng(const std::string& path, int w, int h, bool interlaced) {
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Splits the longer side, so a picture one point wide still has both colours: 1 × 70000
      // changes at y = 35000. A single point falls into the second half.
      const bool second = w >= h ? x >= w / 2 : y >= h / 2;
      const Colour c = second ? kQuarters[2] : kQuarters[3];
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(Red(c));
      p[1] = static_cast<uint8_t>(Green(c));
      p[2] = static_cast<uint8_t>(Blue(c));
    }
  }
  std::vector<png_bytep> rows(h);
  for (int y = 0; y < h; ++y) rows[y] = &rgb[static_cast<size_t>(y) * w * 3];
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// However thin a picture, the grid takes points of it: no fewer than one a line, no more than
// it takes of any picture.
TEST(PaletteFromPicture, AThinPictureIsSampledAlongItsLength) {
  TempDir dir;
  // 70000 points are just over the upper limit of 65536, so some must be skipped, yet at least
  // 32768 have to remain. Both directions and interlacing are tried because rows and columns may
  // be thinned in different ways.
  for (const auto& [w, h, interlaced] :
       {std::tuple{1, 70000, false}, std::tuple{70000, 1, false}, std::tuple{1, 70000, true},
        std::tuple{70000, 1, true}, std::tuple{3, 300000, false}, std::tuple{1, 1, false}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) +
                 (interlaced ? ", interlaced" : ""));
    WriteHalvesPng(dir / "thin.png", w, h, interlaced);
    const PictureSample s = SamplePicture(dir / "thin.png");
    ASSERT_TRUE(s.ok()) << testing::TextOf(s.problem);
    // A picture with fewer points than 32768 must give all of them, so for 1 × 1 the least is one.
    EXPECT_GE(s.colours.size(), std::min<size_t>(static_cast<size_t>(w) * h, 32768));
    EXPECT_LE(s.colours.size(), 65536u);
    // One point cannot show two halves.
    if (w * h == 1) continue;
    const PictureColours r = PaletteFromPicture(dir / "thin.png");
    ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem);
    // Exact equality: PNG loses nothing, and a point mixed from both sides of the border would add
    // a third colour.
    EXPECT_EQ(r.colours, BlendSixteen(DarkToLight({kQuarters[2], kQuarters[3]})));
  }
}

TEST(PaletteFromPicture, ReadsJpegAndInterlacedPngWithTransparency) {
  TempDir dir;
  WriteJpeg(dir / "photo.jpg", 640, 480);
  // Odd sizes, so that neither the quarters nor the 8 × 8 pattern of the interlacing divides the
  // picture evenly.
  WriteInterlacedPng(dir / "quarters.png", 301, 203);
  // JPEG is lossy and rings at the quarters' edges: the quarters' colours are among the 16.
  const PictureColours photo = PaletteFromPicture(dir / "photo.jpg");
  ASSERT_TRUE(photo.ok()) << testing::TextOf(photo.problem);
  for (const Colour q : kQuarters) {
    double best = 1e9;
    for (const Colour s : photo.colours) best = std::min(best, Distance(s, q));
    EXPECT_LT(best, 0.02) << q;
  }
  // The PNG has three colours where it is not transparent: they, blended up to 16.
  const PictureColours png = PaletteFromPicture(dir / "quarters.png");
  ASSERT_TRUE(png.ok()) << testing::TextOf(png.problem);
  // The fourth colour is missing from the expected ones because it stands only in the transparent
  // quarter.
  EXPECT_EQ(png.colours, BlendSixteen(DarkToLight({kQuarters[0], kQuarters[1], kQuarters[2]})));

  // Cut from the files written above, which must therefore be there already and be longer than the
  // cuts. Unlike CutAndClosed, these simply end.
  testing::WriteFileBytes(dir / "cut.jpg", ReadBytes(dir / "photo.jpg").substr(0, 2000));
  testing::WriteFileBytes(dir / "cut.png", ReadBytes(dir / "quarters.png").substr(0, 300));
  testing::WriteFileBytes(dir / "text.png", "no picture at all");
  // "text.png" shows that the extension does not make a picture: the content is what counts.
  for (const auto& [file, reason] : {std::pair{"cut.jpg", kJpegCutShort},
                                     {"cut.png", "файл повреждён или обрезан"},
                                     {"text.png", "это не картинка PNG или JPEG"}}) {
    const PictureColours r = PaletteFromPicture(dir / file);
    EXPECT_EQ(testing::TextOf(r.problem),
              "Не удалось прочесть картинку " + dir / file + ": " + reason + ".");
  }
}

TEST(UsablePaletteName, KeepsWhatTheSettingsFileCanHold) {
  struct Case {
    std::string wanted, fallback, name;
  };
  // Unusable characters and quotation marks are dropped and runs of spaces become one, with none
  // at the ends. If nothing is left the fallback is used, and if that gives nothing either,
  // "Палитра". A name of which something remains, such as "Kyoto", does not need the fallback. Of
  // 100 letters the first 64 stay.
  for (const Case& c : std::vector<Case>{
           {"Осенний лес", "", "Осенний лес"},
           {"  Sea \"blue\"\t waves  ", "", "Sea blue waves"},
           {"日本の色", "kyoto-2024", "kyoto-2024"},
           {"日本の色 Kyoto", "", "Kyoto"},
           {"\x01\x02", "", "Палитра"},
           {std::string(100, 'x'), "", std::string(64, 'x')},
       }) {
    EXPECT_EQ(UsablePaletteName(c.wanted, c.fallback), c.name) << c.wanted;
  }
}

}  // namespace
}  // namespace tess
