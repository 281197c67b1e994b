// Pictures written whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/image_file.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

// Runs WriteImage on real files, each test in a temporary directory that goes away with its
// TempDir. WriteImage returns an empty string on success and a message that starts with the path
// on failure, and the tests check it together with the bytes on disk. Counting the directory's
// entries shows whether a helper file was left beside the picture.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tess-image-XXXXXX").string();
    // mkdtemp writes the real name over the X's in the string's own buffer; if it fails, path_
    // stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    // With an error_code, file errors are not thrown out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  size_t Entries() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path_)) ++n;
    return n;
  }

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<uint8_t> Pixels(int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  // Gives 0, 37, 74 and so on up to 222, then 259 % 251 = 8; the run repeats only after 251 bytes.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 % 251);
  return rgb;
}

TEST(WriteImage, WritesPpmAndPngByTheNamesEnding) {
  TempDir dir;
  const std::vector<uint8_t> rgb = {1, 2, 3, 250, 251, 252};
  ASSERT_EQ(WriteImage(dir / "a.ppm", 2, 1, rgb), "");
  // The header takes 11 bytes and the two pixels 6, hence 17.
  EXPECT_EQ(ReadBytes(dir / "a.ppm"), std::string("P6\n2 1\n255\n\x01\x02\x03\xFA\xFB\xFC", 17));
  ASSERT_EQ(WriteImage(dir / "a.PNG", 2, 1, rgb), "");
  EXPECT_EQ(ReadBytes(dir / "a.PNG").substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(dir.Entries(), 2u);
}

TEST(WriteImage, ReplacesAPictureKeepingItsPermissions) {
  TempDir dir;
  const std::string path = dir / "p.ppm";
  WriteBytes(path, "old");
  // A mode the usual umasks do not give a new file, so finding it again shows it was carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  const auto before = fs::status(path);
  ASSERT_EQ(WriteImage(path, 4, 3, Pixels(4, 3)), "");
  EXPECT_EQ(ReadBytes(path).substr(0, 11), "P6\n4 3\n255\n");
  EXPECT_EQ(fs::status(path).permissions(), before.permissions());
  EXPECT_EQ(dir.Entries(), 1u);
}

TEST(WriteImage, ALinkStaysALink) {
  TempDir dir;
  WriteBytes(dir / "real.png", "old");
  // The target is relative to the link's own directory.
  fs::create_symlink("real.png", dir / "link.png");
  ASSERT_EQ(WriteImage(dir / "link.png", 2, 2, Pixels(2, 2)), "");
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
    // The PPM needs 300 * 200 * 3 = 180000 bytes of pixels. Only the soft limit drops, so it can
    // be raised again.
    small.rlim_cur = 1000;
    // Writing past the limit raises SIGXFSZ, which would end the test program; ignored, it lets
    // the write fail with an error.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = WriteImage(path, 300, 200, Pixels(300, 200));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(ReadBytes(path), "the old picture");
    EXPECT_EQ(dir.Entries(), 1u);
  }
}

TEST(WriteImage, RefusesWhatIsNoRegularFileOrNoPicture) {
  TempDir dir;
  fs::create_directory(dir / "folder.png");
  fs::create_symlink("/dev/null", dir / "null.ppm");
  EXPECT_EQ(WriteImage(dir / "folder.png", 2, 2, Pixels(2, 2)),
            dir / "folder.png" + ": not a regular file; left as it is");
  EXPECT_EQ(WriteImage(dir / "null.ppm", 2, 2, Pixels(2, 2)),
            dir / "null.ppm" + ": not a regular file; left as it is");
  EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
  EXPECT_TRUE(fs::is_symlink(dir / "null.ppm"));
  // Pixels(2, 1) holds 6 bytes where a 2 x 2 picture needs 12.
  EXPECT_EQ(WriteImage(dir / "short.ppm", 2, 2, Pixels(2, 1)),
            dir / "short.ppm" + ": the picture's pixels do not match its size");
  EXPECT_EQ(WriteImage(dir / "missing/p.ppm", 2, 2, Pixels(2, 2)).rfind(dir / "missing/p.ppm: ", 0),
            0u);
  // Just the folder and the link: no refused call left a file.
  EXPECT_EQ(dir.Entries(), 2u);
}

}  // namespace
}  // namespace tess
