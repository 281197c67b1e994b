#include "store/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/system_error.h"

namespace tess {

namespace {

struct Opened {
  WholeFile::Outcome outcome = WholeFile::Outcome::Read;
  int error = 0;
  mode_t mode = 0;
  uint64_t size = 0;
  int fd = -1;
};

// Non-blocking, so that a named pipe in the file's place cannot hold the reader up (an open of
// a pipe for reading would wait for a writer, a read of it for data); once the file is known to
// be a regular one, the flag is cleared, though for a regular file it changes nothing.
Opened OpenRegular(const std::string& path, uint64_t maxBytes) {
  Opened out;
  const auto fail = [&](WholeFile::Outcome outcome, int error) {
    if (out.fd >= 0) ::close(out.fd);
    out.fd = -1;
    out.outcome = outcome;
    out.error = error;
    return out;
  };
  out.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (out.fd < 0) return fail(WholeFile::Outcome::NotOpened, errno);
  struct stat st {};
  if (::fstat(out.fd, &st) != 0) return fail(WholeFile::Outcome::Failed, errno);
  if (!S_ISREG(st.st_mode)) {
    out.mode = st.st_mode;
    return fail(WholeFile::Outcome::NotAFile, 0);
  }
  out.size = static_cast<uint64_t>(st.st_size);
  if (out.size > maxBytes) return fail(WholeFile::Outcome::TooLarge, 0);
  const int flags = ::fcntl(out.fd, F_GETFL);
  if (flags < 0 || ::fcntl(out.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return fail(WholeFile::Outcome::Failed, errno);
  }
  return out;
}

std::string SizeText(uint64_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " МБ";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " КБ";
  return std::to_string(bytes) + " байт";
}

}  // namespace

WholeFile ReadWholeFile(const std::string& path, size_t maxBytes) {
  WholeFile out;
  const auto fail = [&](WholeFile::Outcome outcome, int error) {
    out.outcome = outcome;
    out.error = error;
    out.bytes.clear();
    return out;
  };
  const Opened opened = OpenRegular(path, maxBytes);
  if (opened.outcome != WholeFile::Outcome::Read) {
    out.mode = opened.mode;
    return fail(opened.outcome, opened.error);
  }
  const int fd = opened.fd;
  // The size told by fstat may be out of date: the reading goes by what the file gives.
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

InputFile OpenInputFile(const std::string& path, uint64_t maxBytes) {
  InputFile out;
  const Opened opened = OpenRegular(path, maxBytes);
  out.outcome = opened.outcome;
  out.error = opened.error;
  out.mode = opened.mode;
  out.size = opened.size;
  if (opened.outcome != WholeFile::Outcome::Read) return out;
  out.file.reset(::fdopen(opened.fd, "rb"));
  if (!out.file) {
    out.outcome = WholeFile::Outcome::Failed;
    out.error = errno;
    ::close(opened.fd);
  }
  return out;
}

Problem::Kind ReadProblemKind(WholeFile::Outcome outcome, int error) {
  if (outcome == WholeFile::Outcome::NotOpened && error == ENOENT) return Problem::Kind::Missing;
  if (outcome == WholeFile::Outcome::TooLarge) return Problem::Kind::Invalid;
  return Problem::Kind::Unreadable;
}

std::string ReadProblem(WholeFile::Outcome outcome, int error, mode_t mode, uint64_t maxBytes) {
  switch (outcome) {
    case WholeFile::Outcome::Read:
      return {};
    case WholeFile::Outcome::NotOpened:
    case WholeFile::Outcome::Failed:
      return SystemReason(error);
    case WholeFile::Outcome::NotAFile:
      return NotAFileReason(mode);
    case WholeFile::Outcome::TooLarge:
      return "файл больше " + SizeText(maxBytes);
  }
  return {};
}

}  // namespace tess
