#include "store/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tess {

WholeFile ReadWholeFile(const std::string& path, size_t maxBytes) {
  WholeFile out;
  const auto fail = [&](WholeFile::Outcome outcome, int error) {
    out.outcome = outcome;
    out.error = error;
    out.bytes.clear();
    return out;
  };
  // Non-blocking, so that a named pipe in the file's place cannot hold the reader up; for a
  // regular file it changes nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(WholeFile::Outcome::NotOpened, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(WholeFile::Outcome::Failed, error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    out.mode = st.st_mode;
    return fail(WholeFile::Outcome::NotAFile, 0);
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(WholeFile::Outcome::Failed, error);
    }
    if (n == 0) break;
    if (out.bytes.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      return fail(WholeFile::Outcome::TooLarge, 0);
    }
    out.bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace tess
