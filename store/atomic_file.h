// A file written whole or not at all: the bytes go to a new file beside the target, which is
// renamed over the target only when every byte is on the disk. Until then the target, if
// there is one, stays as it was, and a write that fails or is abandoned leaves nothing.
//
// The rules, the same for the settings file, its companion files and pictures:
// - A symbolic link is followed to the file it leads to, so that the link stays a link and
//   the new file is made beside its target (the rename stays within one folder).
// - Only a regular file is replaced; a folder, a device, a named pipe or a socket in its
//   place is left alone and the write refused.
// - The new file keeps the old one's permissions and, where the system lets us, its owner.
// - The new file has one name per target, the target's name + ".tmp", and the write holds
//   an flock on it from creating it until the rename. A ".tmp" file nobody holds was left by
//   a write that was killed and is removed by the next one, so that leftovers never pile
//   up; one that is held means another program is writing the same file at this moment,
//   and this write is refused rather than waited for (the user can simply try again). A
//   reader that knows a leftover belongs in place (TakeLeftover) may finish it instead.
// - The folder is synced after the rename, so that the rename itself survives a crash.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace tess {

// Open's answers for a target it leaves alone without the system having refused anything.
// Negative, so that they never meet an errno.
inline constexpr int kNotARegularFile = -1;  // a device, a pipe, a socket (a folder: EISDIR)
inline constexpr int kHasOtherNames = -2;    // hard links, with AtomicFileRules::soleName

// What a write asks of the file it replaces beyond the rules every write keeps.
struct AtomicFileRules {
  // Refuse a file with more than one name (hard links): the rename gives the new content to
  // this one name and leaves every other name on the old content, which nobody would
  // expect of a database. Pictures and palettes do not ask it: they are replaced whatever
  // other names they have, as any program that saves a picture does.
  bool soleName = false;
  // Refuse a file the user has write-protected, although the folder would let the rename
  // replace it.
  bool honourWriteProtection = false;
};

// The rules of the settings file and of its companion files, which are written in one save
// and must behave alike.
inline constexpr AtomicFileRules kDatabaseFileRules{true, true};

// Whether a write by these rules would replace what stands at path, without writing
// anything: 0, or the answer Open would give, with its reason in `reason` when given. So
// that a caller can refuse before it asks the user anything.
int CheckReplaceable(const std::string& path, AtomicFileRules rules, std::string* reason = nullptr);

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() { Abandon(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts the new file for path. Returns 0, an errno (EWOULDBLOCK when another program is
  // writing the same file, EISDIR for a folder in its place), kNotARegularFile or
  // kHasOtherNames; Reason tells the user why.
  int Open(const std::string& path, AtomicFileRules rules = {});
  // The stream to write to while the file is open; nullptr otherwise.
  FILE* file() const { return file_; }
  // Flushes the stream, puts it on the disk and renames it over the target. Returns 0 or the
  // errno of the first failure (also of an earlier write on the stream); on failure nothing
  // is left behind.
  int Commit();
  // Drops the new file; the target stays as it was.
  void Abandon();

  // Why a write failed with `error`, in words that go on after a colon: the particulars of
  // the last failure of Open or Commit when `error` is what it returned (the kind of thing
  // in the target's place, the leftover that cannot be removed), else SystemReason(error),
  // for failures met while writing to the stream.
  std::string Reason(int error) const;

 private:
  int Fail(int error, std::string reason);

  FILE* file_ = nullptr;
  std::string temp_, target_;
  int lastError_ = 0;
  std::string lastReason_;
};

// The whole of `bytes` written to path through an AtomicFile: 0, or an errno (or an answer of
// AtomicFile::Open) with its reason in `reason`; nothing left behind on failure.
int WriteFileAtomically(const std::string& path, std::string_view bytes, AtomicFileRules rules,
                        std::string* reason = nullptr);

// Finishes a write that was killed after its file was complete but before the rename. Such a
// write leaves its temporary file, which the next write would remove; a caller that can tell
// from the content that it should have gone into place (because another file, already
// renamed, belongs with it) takes it here. The leftover, if there is one nobody holds and
// `belongs` accepts its bytes, is renamed over the target and its bytes given back; true
// then. False, with `bytes` empty, where there is none, it is held by a write in progress,
// is larger than maxBytes or is not accepted; it is then left as it is.
bool TakeLeftover(const std::string& path, size_t maxBytes,
                  const std::function<bool(std::string_view)>& belongs, std::string& bytes);

}  // namespace tess
