/*
 * Replaces a file in one step: Open finds the file at the end of any symbolic links and makes a
 * new one beside it with the old mode, Commit puts the bytes on disk and renames the new file over
 * the target, and Abandon drops it. Open must come before Commit, and an instance holds one open
 * stream at a time. DescribeFileError turns the error codes into words.
 */
#include "image/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tess {

namespace {

// Cuts the path at its last slash: "a.png" gives ".", "/a.png" gives "/", "pics/a.png" gives
// "pics".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links from path to the file a write replaces, so that a link stays a
// link. `exists` tells whether that file is there; false with errno set when the chain
// cannot be followed.
bool FindTarget(const std::string& path, std::string& target, struct stat& st, bool& exists) {
  constexpr int kMaxLinkHops = 40;
  target = path;
  exists = false;
  for (int hops = 0;; ++hops) {
    // A name that is not there, also at the end of a dangling link, counts as found with `exists`
    // false, so the write creates it.
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return true;
    }
    if (hops == kMaxLinkHops) {
      errno = ELOOP;
      return false;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer);
    if (n < 0) return false;
    // readlink cuts a long name without an error, so a full buffer counts as too long.
    if (n == 0 || static_cast<size_t>(n) == sizeof buffer) {
      errno = n == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    const std::string link(buffer, static_cast<size_t>(n));
    if (link[0] == '/') {
      target = link;
    } else {
      // A link /a/b to c leads to /a/c; in the root, the empty folder keeps /c from becoming //c.
      const std::string folder = FolderOf(target);
      target = (folder == "/" ? "" : folder) + "/" + link;
    }
  }
}

// A new file beside target under a name no other write uses at the same moment: the
// process id tells processes apart, the counter the threads of one process.
int CreateTemp(const std::string& target, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
    // O_EXCL refuses a name already there, such as one left by a dead process with the same id;
    // only then is the next number tried.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int AtomicFile::Open(const std::string& path) {
  Abandon();
  struct stat old {};
  bool exists = false;
  if (!FindTarget(path, target_, old, exists)) return errno;
  if (exists && !S_ISREG(old.st_mode)) return kNotARegularFile;
  const int fd = CreateTemp(target_, temp_);
  if (fd < 0) return errno;
  if (exists) {
    struct stat made {};
    // The owner is set before the mode, since a change of owner may clear the set-user-ID bits.
    if (::fstat(fd, &made) != 0 ||
        ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
         ::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) ||
        ::fchmod(fd, old.st_mode & 07777) != 0) {
      // Kept before close and unlink, which may change errno.
      const int error = errno;
      ::close(fd);
      ::unlink(temp_.c_str());
      temp_.clear();
      return error;
    }
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    return error;
  }
  return 0;
}

int AtomicFile::Commit() {
  if (!file_) return EBADF;
  int error = 0;
  if (std::fflush(file_) != 0) error = errno;
  if (!error && std::ferror(file_)) error = EIO;
  // On disk before the rename, so that the name never stands for a file not yet written.
  if (!error && ::fsync(fileno(file_)) != 0) error = errno;
  // Runs after an error too, to free the stream; its own failure counts only if it is the first.
  if (std::fclose(file_) != 0 && !error) error = errno;
  file_ = nullptr;
  if (!error && ::rename(temp_.c_str(), target_.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return error;
  }
  temp_.clear();
  // Syncing the folder puts the new name on disk; the target is already replaced by now, so a
  // failure here is not reported.
  const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return 0;
}

// After a Commit both members are empty and this does nothing, so the destructor can call it in
// either case.
void AtomicFile::Abandon() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

std::string DescribeFileError(int err) {
  switch (err) {
    case kNotARegularFile:
      return "на этом месте не обычный файл, он оставлен как есть";
    case ENOSPC:
      return "на диске нет места";
    case EDQUOT:
      return "исчерпана дисковая квота";
    case EFBIG:
      return "файл слишком велик";
    case EACCES:
    case EPERM:
      return "нет доступа";
    case EROFS:
      return "диск только для чтения";
    case ENOENT:
      return "нет такого файла или папки";
    case ENOTDIR:
      return "путь проходит через файл, а не через папку";
    case EISDIR:
      return "это папка";
    case ENAMETOOLONG:
      return "слишком длинное имя";
    case ELOOP:
      return "слишком много символических ссылок";
    case EIO:
      return "ошибка ввода-вывода";
    case ENOMEM:
      return "не хватает памяти";
    case EMFILE:
    case ENFILE:
      return "открыто слишком много файлов";
    default:
      return "системная ошибка " + std::to_string(err);
  }
}

}  // namespace tess
