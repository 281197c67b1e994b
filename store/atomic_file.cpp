#include "store/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "store/location.h"
#include "store/system_error.h"

namespace tess {
namespace {

constexpr int kMaxLinkHops = 40;  // as many as the system follows in one path

// Follows a chain of symbolic links from path to the file a write replaces. `st` receives
// that file's status, and `exists` tells whether it is there or still to be made. False
// with errno set when the chain cannot be followed.
bool FindTarget(const std::string& path, std::string& target, struct stat& st, bool& exists) {
  target = path;
  exists = false;
  for (int hops = 0;; ++hops) {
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
    if (n == 0 || static_cast<size_t>(n) == sizeof buffer) {
      errno = n == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    const std::string link(buffer, static_cast<size_t>(n));
    if (link[0] == '/') {
      target = link;
    } else {
      const std::string folder = FolderOf(target);
      target = (folder == "/" ? "" : folder) + "/" + link;
    }
  }
}

// Whether fd is the file that bears the name path at this moment.
bool IsNamed(int fd, const std::string& path) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Why the temporary file could not be had.
struct TempFailure {
  int error = 0;
  std::string reason;
};

// Creates the temporary file under its one name and locks it (flock). A write holds that
// lock from the moment it has made the file until the file is renamed into place or
// removed, and the system lets go of it when the process dies. So a temporary file that
// nobody holds was left by a write that was killed: it is removed and the name taken
// afresh; one that is held belongs to a write in progress, and this one gives way.
int CreateTemp(const std::string& temp, TempFailure& failure) {
  const auto busy = [&] {
    failure = {EWOULDBLOCK, "в это же время его записывает другая программа"};
    return -1;
  };
  const auto system = [&](int error) {
    failure = {error, SystemReason(error)};
    return -1;
  };
  const auto stuck = [&](int error) {
    failure = {error, "прежний временный файл " + temp + " не удаляется: " + SystemReason(error)};
    return -1;
  };
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && IsNamed(fd, temp)) return fd;
      // Another write came upon the new file before it was locked, took it for a leftover
      // and goes on with a file of its own.
      ::close(fd);
      return busy();
    }
    if (errno != EEXIST) return system(errno);

    // Opened only to be locked, for reading or else for writing, whichever the file's
    // permissions allow; non-blocking, so that a named pipe in that place cannot hold the
    // write up.
    constexpr int kProbe = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int old = ::open(temp.c_str(), O_RDONLY | kProbe);
    if (old < 0 && errno == EACCES) old = ::open(temp.c_str(), O_WRONLY | kProbe);
    if (old < 0) {
      if (errno == ENOENT) continue;  // a write in progress has just finished
      // A symbolic link is never a write's own file.
      if (errno == ELOOP && (::unlink(temp.c_str()) == 0 || errno == ENOENT)) continue;
      return errno == ELOOP ? stuck(errno) : system(errno);
    }
    if (::flock(old, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(old);
      return error == EWOULDBLOCK ? busy() : system(error);
    }
    // A leftover. It is removed only while it still bears the name: a write that finished
    // a moment ago has renamed its file into place, and that file is not to be touched.
    int error = 0;
    if (IsNamed(old, temp) && ::unlink(temp.c_str()) != 0 && errno != ENOENT) error = errno;
    ::close(old);
    if (error != 0) return stuck(error);
  }
  return busy();
}

}  // namespace

int AtomicFile::Fail(int error, std::string reason) {
  lastError_ = error;
  lastReason_ = std::move(reason);
  return error;
}

std::string AtomicFile::Reason(int error) const {
  return error == lastError_ && !lastReason_.empty() ? lastReason_ : SystemReason(error);
}

namespace {

// What stands at path, and whether a write by these rules may replace it: 0, or the error
// Open answers, with its reason. `target` gets the file the write would replace (links
// followed), `old` its status, and `exists` whether it is there.
int Examine(const std::string& path, AtomicFileRules rules, std::string& target, struct stat& old,
            bool& exists, std::string& reason) {
  exists = false;
  if (!FindTarget(path, target, old, exists)) {
    const int error = errno;
    reason = SystemReason(error);
    return error;
  }
  if (!exists) return 0;
  if (!S_ISREG(old.st_mode)) {
    reason = NotAFileReason(old.st_mode);
    return S_ISDIR(old.st_mode) ? EISDIR : kNotARegularFile;
  }
  if (rules.soleName && old.st_nlink > 1) {
    reason = "у файла есть и другие имена (жёсткие ссылки: ещё " +
             std::to_string(old.st_nlink - 1) + "), а новое содержимое получило бы только это имя";
    return kHasOtherNames;
  }
  if (rules.honourWriteProtection && ::access(target.c_str(), W_OK) != 0) {
    const int error = errno;
    reason = SystemReason(error);
    return error;
  }
  return 0;
}

}  // namespace

int CheckReplaceable(const std::string& path, AtomicFileRules rules, std::string* reason) {
  std::string target, why;
  struct stat old {};
  bool exists = false;
  const int error = Examine(path, rules, target, old, exists, why);
  if (reason) *reason = std::move(why);
  return error;
}

int AtomicFile::Open(const std::string& path, AtomicFileRules rules) {
  Abandon();
  lastError_ = 0;
  lastReason_.clear();
  struct stat old {};
  bool exists = false;
  std::string reason;
  if (const int error = Examine(path, rules, target_, old, exists, reason); error != 0) {
    return Fail(error, std::move(reason));
  }

  temp_ = target_ + ".tmp";
  TempFailure failure;
  const int fd = CreateTemp(temp_, failure);
  if (fd < 0) {
    temp_.clear();
    return Fail(failure.error, std::move(failure.reason));
  }
  // The temporary file is ours while we hold its lock, so it is removed before the lock goes.
  const auto abandon = [&](int error) {
    ::unlink(temp_.c_str());
    ::close(fd);
    temp_.clear();
    return Fail(error, SystemReason(error));
  };
  if (exists) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return abandon(errno);
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
      return abandon(errno);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon(errno);
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) return abandon(errno);
  return 0;
}

int AtomicFile::Commit() {
  if (!file_) return Fail(EBADF, SystemReason(EBADF));
  int error = 0;
  if (std::fflush(file_) != 0) error = errno;
  if (!error && std::ferror(file_)) error = EIO;
  // On disk before the rename, so that the name never stands for a file not yet written.
  if (!error && ::fsync(fileno(file_)) != 0) error = errno;
  // Renamed while the lock is still held: another write that meets the name free a moment
  // later starts afresh instead of taking our file for a leftover.
  if (!error && ::rename(temp_.c_str(), target_.c_str()) != 0) error = errno;
  if (error) {
    Abandon();
    return Fail(error, SystemReason(error));
  }
  temp_.clear();
  // Everything is on the disk, so closing can lose nothing that fsync did not report.
  std::fclose(file_);
  file_ = nullptr;
  // Make the rename itself durable; the data is already safe, so a failure here is not one.
  const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return 0;
}

void AtomicFile::Abandon() {
  // Removed before the stream closes, since closing lets go of the lock.
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

bool TakeLeftover(const std::string& path, size_t maxBytes,
                  const std::function<bool(std::string_view)>& belongs, std::string& bytes) {
  bytes.clear();
  std::string target;
  struct stat st {};
  bool exists = false;
  if (!FindTarget(path, target, st, exists)) return false;
  const std::string temp = target + ".tmp";
  // Non-blocking and not through a link, as CreateTemp probes it: whatever stands there must
  // not hold start-up up.
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  bool taken = false;
  struct stat own {};
  // Held by its lock, it belongs to a write in progress and may not be complete; ours, it
  // cannot be taken over by a write that starts meanwhile, which gives way to the lock.
  if (::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) &&
      static_cast<unsigned long long>(own.st_size) <= maxBytes &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && IsNamed(fd, temp)) {
    std::vector<char> buffer(64 * 1024);
    bool whole = true;
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        whole = n == 0;
        break;
      }
      bytes.append(buffer.data(), static_cast<size_t>(n));
      if (bytes.size() > maxBytes) {
        whole = false;
        break;
      }
    }
    if (whole && belongs(bytes)) {
      taken = true;
      // Put in place while the lock is held, as Commit does. Should that fail, the bytes
      // still serve this run, and the leftover stays for the next start.
      if (::rename(temp.c_str(), target.c_str()) == 0) {
        const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
          (void)::fsync(dir);
          ::close(dir);
        }
      }
    }
  }
  ::close(fd);
  if (!taken) bytes.clear();
  return taken;
}

int WriteFileAtomically(const std::string& path, std::string_view bytes, AtomicFileRules rules,
                        std::string* reason) {
  AtomicFile file;
  int e = file.Open(path, rules);
  if (e == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size()) {
    e = errno ? errno : EIO;
  }
  if (e == 0) e = file.Commit();
  if (e != 0) {
    if (reason) *reason = file.Reason(e);
    file.Abandon();
  }
  return e;
}

}  // namespace tess
