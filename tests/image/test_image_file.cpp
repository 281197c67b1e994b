// Pictures written whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/image_file.h"
#include "image/png_encoder.h"
#include "tests/image/decoded_png.h"
#include "tests/image/temp_dir.h"
#include "tests/support/problem_text.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;

std::string ReadBytes(const std::string& path) { return ReadFileBytes(path); }
void WriteBytes(const std::string& path, const std::string& bytes) {
  testing::WriteFileBytes(path, bytes);
}

// Neighbouring bytes differ and the pattern repeats after 251 bytes, not after a whole number of
// pixels, so shifted or swapped data does not look right by chance: byte 1 is 37 and byte 7 is 259
// % 251 = 8.
std::vector<uint8_t> Pixels(int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 % 251);
  return rgb;
}

TEST(WriteImage, WritesPpmAndPngByTheNamesEnding) {
  TempDir dir;
  const std::vector<uint8_t> rgb = {1, 2, 3, 250, 251, 252};
  // Comparing the problem's text with an empty one, instead of testing for success, makes a
  // failure print its reason.
  ASSERT_EQ(testing::TextOf(WriteImage(dir / "a.ppm", 2, 1, rgb)), "");
  // The length is given outright: 11 bytes of header and 6 of pixels.
  EXPECT_EQ(ReadBytes(dir / "a.ppm"), std::string("P6\n2 1\n255\n\x01\x02\x03\xFA\xFB\xFC", 17));
  // The capitals show that the ending is matched without regard to case.
  ASSERT_EQ(testing::TextOf(WriteImage(dir / "a.PNG", 2, 1, rgb)), "");
  EXPECT_EQ(ReadBytes(dir / "a.PNG").substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(dir.Entries(), 2u);
}

TEST(WriteImage, ReplacesAPictureKeepingItsPermissions) {
  TempDir dir;
  const std::string path = dir / "p.ppm";
  WriteBytes(path, "old");
  // An uncommon mode, readable by others but not by the group, so that the usual permissions of a
  // newly created file would not pass for the old ones.
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  const auto before = fs::status(path);
  ASSERT_EQ(testing::TextOf(WriteImage(path, 4, 3, Pixels(4, 3))), "");
  EXPECT_EQ(ReadBytes(path).substr(0, 11), "P6\n4 3\n255\n");
  EXPECT_EQ(fs::status(path).permissions(), before.permissions());
  EXPECT_EQ(dir.Entries(), 1u);
}

TEST(WriteImage, ALinkStaysALink) {
  TempDir dir;
  WriteBytes(dir / "real.png", "old");
  // The target is relative, so it must be resolved against the link's folder and not the working
  // directory.
  fs::create_symlink("real.png", dir / "link.png");
  ASSERT_EQ(testing::TextOf(WriteImage(dir / "link.png", 2, 2, Pixels(2, 2))), "");
  // Renaming a new file onto the link's own name would replace the link and leave real.png old;
  // the write has to go to what the link points to.
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  EXPECT_EQ(ReadBytes(dir / "real.png").substr(1, 3), "PNG");
  EXPECT_EQ(dir.Entries(), 2u);
}

// A write that stops part way, as on a full disk, leaves the picture that was there.
TEST(WriteImage, AFailedWriteLeavesTheOldPictureAndNoPartialFile) {
  for (const char* name : {"p.ppm", "p.png"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = dir / name;
    WriteBytes(path, "the old picture");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The PPM alone would need 180015 bytes, so the write breaks off after it has begun and not at
    // the opening of the file.
    small.rlim_cur = 1000;
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The text is kept and checked after the limit and the signal are restored, so that a failing
    // check runs under normal conditions.
    const std::string error = testing::TextOf(WriteImage(path, 300, 200, Pixels(300, 200)));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    // rfind with position 0 asks whether the text starts with the path. What follows is the reason
    // for the failure, which is not compared.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(ReadBytes(path), "the old picture");
    EXPECT_EQ(dir.Entries(), 1u);
  }
}

TEST(WriteImage, RefusesWhatIsNoRegularFileOrNoPicture) {
  TempDir dir;
  fs::create_directory(dir / "folder.png");
  // A link to a device: the kind of file is judged by the link's target, while the message names
  // the path that was asked for.
  fs::create_symlink("/dev/null", dir / "null.ppm");
  EXPECT_EQ(testing::TextOf(WriteImage(dir / "folder.png", 2, 2, Pixels(2, 2))),
            dir / "folder.png" + ": not a regular file; left as it is");
  EXPECT_EQ(testing::TextOf(WriteImage(dir / "null.ppm", 2, 2, Pixels(2, 2))),
            dir / "null.ppm" + ": not a regular file; left as it is");
  EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
  EXPECT_TRUE(fs::is_symlink(dir / "null.ppm"));
  // 2 by 1 pixels are 6 bytes where a 2 by 2 picture needs 12.
  EXPECT_EQ(testing::TextOf(WriteImage(dir / "short.ppm", 2, 2, Pixels(2, 1))),
            dir / "short.ppm" + ": the picture's pixels do not match its size");
  // TempDir's operator/ merely joins strings, so the colon and the space can be part of the
  // expected beginning.
  EXPECT_EQ(testing::TextOf(WriteImage(dir / "missing/p.ppm", 2, 2, Pixels(2, 2)))
                .rfind(dir / "missing/p.ppm: ", 0),
            0u);
  // The folder and the link made above; neither short.ppm nor the missing folder has come into
  // being.
  EXPECT_EQ(dir.Entries(), 2u);
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

// Rows 0..h-1 of samples that change along both directions, so that a chunk cut in the
// wrong place or rows in the wrong order show.
std::vector<uint8_t> Samples(int width, int height, int channels, int values) {
  std::vector<uint8_t> s(static_cast<size_t>(width) * height * channels);
  // The term i / 97 moves the pattern on by one every 97 samples. With 16 values, sample 97 is
  // (679 + 1) % 16 = 8 where it would otherwise be 7. The remainder keeps each sample a valid
  // palette index.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>((i * 7 + i / 97) % values);
  return s;
}

std::string Encode(const PngHeader& h, const std::vector<uint8_t>& samples, int threads,
                   int piece, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  PngEncoder png(f, h, threads);
  EXPECT_EQ(png.Begin(), 0);
  // Samples come in unpacked, one byte each whatever the bit depth, so this is the length of a row
  // in memory and not in the file.
  const size_t rowBytes = samples.size() / h.height;
  for (int y = 0; y < h.height; y += piece) {
    // The last call may bring fewer rows: 1500 rows in pieces of 7 end with a piece of 2.
    EXPECT_EQ(png.AddRows(&samples[y * rowBytes], std::min(piece, h.height - y)), 0);
  }
  EXPECT_EQ(png.Finish(), 0);
  std::fclose(f);
  // Read after the file is closed, since stdio may hold back the last bytes until then.
  return testing::ReadFileBytes(path);
}

TEST(PngEncoder, TheBytesDependNeitherOnTheThreadsNorOnHowTheRowsComeIn) {
  struct Case {
    const char* name;
    bool indexed;
    // The samples run from 0 to values - 1, so values must fit the depth: 16 in 4 bits and 4 in 2
    // bits, while 17 needs 8. A row of 301 samples at 4 bits takes 151 bytes, the last one half
    // used.
    int bitDepth, width, values;
  };
  TempDir dir;
  // Tall enough for several compressed chunks; odd widths leave a half-filled last byte.
  for (const Case& c : {Case{"4 bits", true, 4, 301, 16}, Case{"8 bits", true, 8, 333, 17},
                        Case{"2 bits", true, 2, 7, 4}, Case{"RGB", false, 8, 129, 256}}) {
    SCOPED_TRACE(c.name);
    PngHeader h;
    h.width = c.width;
    h.height = 1500;
    h.indexed = c.indexed;
    h.bitDepth = c.bitDepth;
    // The condition on indexed leaves the palette empty for RGB. Green 255 - k differs for each
    // entry, so a wrong index gives a wrong colour.
    for (int k = 0; c.indexed && k < c.values; ++k) h.palette.push_back(RGB(k * 15, 255 - k, k));
    const std::vector<uint8_t> samples = Samples(c.width, h.height, c.indexed ? 1 : 3, c.values);
    // The yardstick: one thread and all rows in one call. The two below change both the threads
    // and the pieces, and their pieces of 7 and 1000 rows do not divide the height evenly.
    const std::string once = Encode(h, samples, 1, h.height, dir / "once.png");
    EXPECT_EQ(Encode(h, samples, 6, 7, dir / "pieces.png"), once);
    EXPECT_EQ(Encode(h, samples, 3, 1000, dir / "bands.png"), once);

    // Equal bytes could still be equally wrong, so one of the files is decoded and compared with
    // the samples.
    const testing::DecodedPng d = testing::DecodePng(dir / "once.png");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bitDepth, c.bitDepth);
    for (size_t p = 0; p < samples.size() / (c.indexed ? 1 : 3); ++p) {
      const Colour want = c.indexed ? h.palette[samples[p]]
                                    : RGB(samples[3 * p], samples[3 * p + 1], samples[3 * p + 2]);
      ASSERT_EQ(RGB(d.rgb[3 * p], d.rgb[3 * p + 1], d.rgb[3 * p + 2]), want) << "pixel " << p;
    }
  }
}

TEST(WriteRgbPng, APictureOfFewColoursGetsAPaletteAndItsTexts) {
  TempDir dir;
  std::vector<uint8_t> few = Pixels(40, 30);
  // The three bytes of a pixel share p / 3, so each pixel is a grey of 0, 100 or 200. Three
  // colours are too many for 1 bit and fit in 2.
  for (size_t p = 0; p < few.size(); ++p) few[p] = static_cast<uint8_t>(p / 3 % 3 * 100);
  ASSERT_EQ(testing::TextOf(WriteRgbPng(dir / "few.png", 40, 30, few, 150, {{"Title", "Узор"}}, 4)),
            "");
  const testing::DecodedPng d = testing::DecodePng(dir / "few.png");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(d.bitDepth, 2);
  EXPECT_EQ(d.dpi, 150);
  EXPECT_EQ(d.texts.at("Title"), "Узор");
  EXPECT_EQ(d.rgb, few);

  std::vector<uint8_t> many(40 * 30 * 3);  // a colour of its own for every pixel
  for (size_t p = 0; p < 40 * 30; ++p) {
    // Red holds the low byte of the pixel's number and green the high one: pixel 1199 is (175, 4,
    // 0). That makes 1200 colours, more than a palette can hold.
    many[3 * p] = static_cast<uint8_t>(p);
    many[3 * p + 1] = static_cast<uint8_t>(p >> 8);
  }
  ASSERT_EQ(testing::TextOf(WriteRgbPng(dir / "many.png", 40, 30, many, 0, {}, 1)), "");
  const testing::DecodedPng m = testing::DecodePng(dir / "many.png");
  EXPECT_EQ(m.colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(m.rgb, many);

  const std::optional<Problem> failed = WriteRgbPng(dir / "no/such.png", 40, 30, few, 0, {}, 1);
  EXPECT_EQ(testing::TextOf(failed), "Не удалось записать картинку " + dir / "no/such.png" +
                                         ": нет такого файла или папки.");
  EXPECT_EQ(testing::ErrorOf(failed), ENOENT);
  EXPECT_EQ(dir.Entries(), 2u);
}

// The new picture has one name beside the target: what a killed write left under it is
// removed by the next write, and a write in progress elsewhere makes this one give way.
TEST(WriteRgbPng, ALeftoverTemporaryFileIsRemovedAndOneInUseRefusesTheWrite) {
  TempDir dir;
  const std::string path = dir / "p.png";
  WriteBytes(path, "the old picture");
  // Nobody holds a lock on this file, which is what sets a leftover apart from the file in use
  // further down.
  WriteBytes(path + ".tmp", "half a picture");
  ASSERT_EQ(testing::TextOf(WriteRgbPng(path, 4, 3, Pixels(4, 3), 0, {}, 1)), "");
  EXPECT_EQ(testing::DecodePng(path).rgb, Pixels(4, 3));
  EXPECT_EQ(dir.Entries(), 1u);

  WriteBytes(path + ".tmp", "being written");
  const int held = ::open((path + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // An flock lock belongs to the opened file, not to the process, so a second open of the same
  // file in this test meets it as another program would.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::optional<Problem> busy = WriteRgbPng(path, 2, 2, Pixels(2, 2), 0, {}, 1);
  EXPECT_EQ(testing::TextOf(busy), "Не удалось записать картинку " + path +
                                       ": в это же время его записывает другая программа.");
  EXPECT_EQ(testing::ErrorOf(busy), EWOULDBLOCK);
  ::close(held);
  // The refused write must change neither file: the temporary one keeps its bytes, and the target
  // still shows the 4 by 3 picture and not the 2 by 2 one.
  EXPECT_EQ(ReadBytes(path + ".tmp"), "being written");
  EXPECT_EQ(testing::DecodePng(path).rgb, Pixels(4, 3));
}

}  // namespace
}  // namespace tess
