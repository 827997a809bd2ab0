// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Writing a file so that no reader ever sees half of it: the bytes go to a
// new file in the target's folder, which is renamed over the old one only
// once it is complete. What the name points at decides the details:
//   - a symbolic link is followed, as editors and install(1) do, unless it is
//     someone else's link in a sticky folder anyone may write to (the planted
//     link of /tmp), which is refused;
//   - a device or a FIFO is written into directly, as any program would: a
//     rename would put a regular file in place of /dev/null;
//   - a regular file's replacement keeps its mode, and its owner and group
//     where this process may set them.
//   - a privileged caller (root) follows only its own links and root's: a link
//     that another user planted in a folder of theirs is refused, wherever it is.
// On Linux the new file has no name (O_TMPFILE) until it is complete, so a
// writer killed half-way leaves nothing behind. A new file is linked straight
// to its name, one operation on the folder; only an existing one goes by a
// short hidden name and a rename over it.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/native/sigpipe_blocked.h"
#include "platform/platform.h"

namespace pdf417::platform {
namespace {

// As many links as the kernel itself follows in one path.
constexpr int kMostLinks = 40;
// A FIFO or device that takes no byte for this long is not going to.
constexpr int kStalledWriteMilliseconds = 10000;
// Names taken by someone else before us: try a few others, then give up.
constexpr int kNameTries = 8;

class Failure {
 public:
  explicit Failure(std::string* reason) : reason_(reason) {}
  // Says why, with the system's words for errno when `error` is non-zero.
  bool operator()(const std::string& what, int error = 0) const {
    std::string text = what;
    if (error != 0) text += std::string(": ") + std::strerror(error);
    if (reason_ != nullptr) *reason_ = std::move(text);
    return false;
  }

 private:
  std::string* reason_;
};

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = other.Release();
    }
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  // Hands the descriptor over, to be closed by its new holder.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; false when the close reports an error (a full disk may show only here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

// All parts with as few system calls as the kernel allows: one writev
// normally, more only after a short write. A descriptor that would block
// (a FIFO or device opened non-blocking) is waited for, but not forever.
bool WriteAll(int fd, std::initializer_list<Bytes> parts, int& error) {
  constexpr std::size_t kMaxParts = 8;
  if (parts.size() > kMaxParts) {
    for (Bytes part : parts) {
      if (!WriteAll(fd, {part}, error)) return false;
    }
    return true;
  }
  std::array<iovec, kMaxParts> vectors{};
  std::size_t count = 0;
  for (Bytes part : parts) {
    if (part.empty()) continue;
    vectors[count].iov_base = const_cast<std::uint8_t*>(part.data());
    vectors[count].iov_len = part.size();
    ++count;
  }
  iovec* next = vectors.data();
  while (count > 0) {
    const ssize_t written = writev(fd, next, static_cast<int>(count));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd wait{fd, POLLOUT, 0};
      int ready;
      do ready = poll(&wait, 1, kStalledWriteMilliseconds);
      while (ready < 0 && errno == EINTR);
      if (ready <= 0) {
        error = ready == 0 ? ETIMEDOUT : errno;
        return false;
      }
      if ((wait.revents & POLLOUT) == 0) {
        error = EPIPE;  // the reader went away
        return false;
      }
      continue;
    }
    if (written <= 0) {
      error = written < 0 ? errno : ENOSPC;
      return false;
    }
    auto left = static_cast<std::size_t>(written);
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  return true;
}

// A link may be followed unless it lies in a sticky folder that anyone may
// write to and belongs neither to us nor to the folder's owner: the rule the
// kernel applies to open(), here applied to our own following. Root follows
// only its own links: one that another user planted in a folder of theirs
// would otherwise let them aim root's writing at any file.
bool MayFollow(const std::string& link, const struct stat& linkInfo, const Failure& fail) {
  const uid_t self = geteuid();
  if (self == 0 && linkInfo.st_uid != 0) {
    return fail("the symbolic link " + Quoted(link) + " belongs to user " + std::to_string(linkInfo.st_uid) +
                ", not to root; not following it as root");
  }
  struct stat folder {};
  if (stat(FolderOf(link).c_str(), &folder) != 0) return fail("cannot look at the folder of " + Quoted(link), errno);
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (!shared || linkInfo.st_uid == self || linkInfo.st_uid == folder.st_uid) return true;
  return fail("the symbolic link " + Quoted(link) +
              " belongs to another user in a sticky folder that anyone may write to; not following it");
}

enum class Kind { kMissing, kFile, kFolder, kDirect };

// Follows the name's links to what it finally names; `info` is that file's
// when it exists.
bool Resolve(std::string& path, Kind& kind, struct stat& info, const Failure& fail) {
  for (int links = 0;; ++links) {
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return fail("cannot look at " + Quoted(path), errno);
      kind = Kind::kMissing;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) break;
    if (links == kMostLinks) return fail("cannot follow " + Quoted(path), ELOOP);
    if (!MayFollow(path, info, fail)) return false;
    std::array<char, 4096> target;
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return fail("cannot read the symbolic link " + Quoted(path), errno);
    if (static_cast<std::size_t>(length) >= target.size()) {
      return fail("cannot follow " + Quoted(path), ENAMETOOLONG);
    }
    const std::string pointed(target.data(), static_cast<std::size_t>(length));
    if (pointed.empty()) return fail("cannot follow " + Quoted(path), ENOENT);
    path = pointed.front() == '/' || path.find('/') == std::string::npos
               ? pointed
               : FolderOf(path) + "/" + pointed;
    if (path.back() == '/') return fail(Quoted(path) + " names a folder, not a file");
  }
  if (S_ISDIR(info.st_mode)) {
    kind = Kind::kFolder;
    return fail(Quoted(path) + " is a folder");
  }
  kind = S_ISREG(info.st_mode) ? Kind::kFile : Kind::kDirect;
  return true;
}

// A FIFO, a character or a block device: no rename, the bytes go in as they
// would from any program. Opened non-blocking, so a FIFO with no reader fails
// at once (ENXIO) instead of hanging the host.
bool WriteDirectly(const std::string& path, std::initializer_list<Bytes> parts, const Failure& fail) {
  Fd fd(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENXIO) return fail(Quoted(path) + " has no reader");
    return fail("cannot open " + Quoted(path), errno);
  }
  int error = 0;
  const native::SigpipeBlocked quiet;  // a FIFO's reader may leave half-way
  if (!WriteAll(fd.get(), parts, error)) return fail("cannot write to " + Quoted(path), error);
  if (!fd.Close()) return fail("cannot write to " + Quoted(path), errno);
  return true;
}

// This process's id, asked once: fork's child asks again.
std::atomic<long> processId{0};

long ProcessId() {
  long id = processId.load(std::memory_order_relaxed);
  if (id == 0) {
    static const bool registered = [] {
      return pthread_atfork(nullptr, nullptr, [] { processId.store(0, std::memory_order_relaxed); }) == 0;
    }();
    id = static_cast<long>(getpid());
    if (registered) processId.store(id, std::memory_order_relaxed);
  }
  return id;
}

// Short whatever the target's name, hidden, unique in this folder to this
// process and call.
std::array<char, 48> TemporaryName() {
  static std::atomic<unsigned> counter{0};
  std::array<char, 48> name{};
  std::snprintf(name.data(), name.size(), ".pdf417-%ld-%u.tmp", ProcessId(),
                counter.fetch_add(1, std::memory_order_relaxed));
  return name;
}

// The new file: unnamed where the file system can, else under a short name.
// `name` is left empty for an unnamed one.
int CreateTemporary(const std::string& folder, mode_t mode, std::array<char, 48>& name, int& error) {
  const int unnamed = openat(AT_FDCWD, folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (unnamed >= 0) {
    name[0] = '\0';
    return unnamed;
  }
  // Only a file system without O_TMPFILE falls back; a refusal stands.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    error = errno;
    return -1;
  }
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    name = TemporaryName();
    const int fd = openat(AT_FDCWD, (folder + "/" + name.data()).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      error = errno;
      return fd;
    }
  }
  error = EEXIST;
  return -1;
}

// Links the finished unnamed file to `path`; fails with EEXIST,
// changing nothing, when anything stands at that name.
bool LinkUnnamed(int fd, const char* path, int& error) {
  std::array<char, 40> self{};
  std::snprintf(self.data(), self.size(), "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self.data(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == ENOENT && linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return true;  // no /proc
  error = errno;
  return false;
}

// Gives the unnamed file a short name in `folder` just before the rename.
bool NameTemporary(int fd, const std::string& folder, std::array<char, 48>& name, int& error) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    name = TemporaryName();
    if (LinkUnnamed(fd, (folder + "/" + name.data()).c_str(), error)) return true;
    if (error != EEXIST) break;
  }
  name[0] = '\0';
  return false;
}

// The old file's mode, and its owner and group where we may give them; a
// caller who may not (fchown fails for others' files) still keeps the mode.
// The new file's own owner and mode say what needs changing, so a file
// replaced by its owner under the usual umask costs one fstat.
void KeepAttributes(int fd, const struct stat& old) {
  struct stat made {};
  if (fstat(fd, &made) != 0) made.st_uid = static_cast<uid_t>(-1);  // then set everything
  if (old.st_uid != made.st_uid || old.st_gid != made.st_gid) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && old.st_gid != made.st_gid) {
      [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  if ((made.st_mode & 07777) != (old.st_mode & 0777)) fchmod(fd, old.st_mode & 0777);
}

// The folder is named in each call rather than held open: one system call
// fewer a file, and a folder moved away meanwhile makes the calls fail, not
// write elsewhere.
// `written`, when it holds a descriptor, is the new file already written,
// unnamed, in the folder of `path`.
bool WriteAndRename(const std::string& path, const struct stat* old, std::initializer_list<Bytes> parts,
                    const Failure& fail, Fd& written) {
  const std::string folder = FolderOf(path);
  std::array<char, 48> name{};
  int error = 0;
  const bool alreadyWritten = written.get() >= 0;
  Fd fd(alreadyWritten ? written.Release() : CreateTemporary(folder, 0666, name, error));
  if (fd.get() < 0) {
    if (error == ENOENT || error == ENOTDIR) return fail("cannot open the folder " + Quoted(folder), error);
    return fail("cannot create a file in the folder " + Quoted(folder), error);
  }
  std::string temporary;  // empty while the file has no name
  if (name[0] != '\0') temporary = folder + "/" + name.data();
  // The unnamed file has no name to remove; a named one is removed on failure.
  auto failed = [&](const std::string& what, int why) {
    if (!temporary.empty()) unlink(temporary.c_str());
    return fail(what, why);
  };
  if (old != nullptr) KeepAttributes(fd.get(), *old);
  if (!alreadyWritten && !WriteAll(fd.get(), parts, error)) return failed("cannot write " + Quoted(path), error);
  if (temporary.empty() && old == nullptr) {
    if (LinkUnnamed(fd.get(), path.c_str(), error)) {
      if (fd.Close()) return true;
      const int why = errno;
      unlink(path.c_str());
      return fail("cannot write " + Quoted(path), why);
    }
    if (error != EEXIST) return fail("cannot create " + Quoted(path), error);
    // The name appeared meanwhile: replace it as any existing file.
  }
  if (temporary.empty()) {
    if (!NameTemporary(fd.get(), folder, name, error)) {
      return failed("cannot create a file in the folder " + Quoted(folder), error);
    }
    temporary = folder + "/" + name.data();
  }
  if (!fd.Close()) return failed("cannot write " + Quoted(path), errno);
  if (rename(temporary.c_str(), path.c_str()) != 0) return failed("cannot replace " + Quoted(path), errno);
  return true;
}

enum class Quick { kWritten, kFailed, kNotHere };

// Where the name is free, as it is for every file of a batch: the new file is
// made unnamed in the folder the name gives, written, and linked to the name,
// one operation on the folder. Nothing is asked first. The link fails if
// anything stands at the name, a symbolic link included, and then, as after
// any other failure here but a failed write, the general way takes over and
// finds the precise reason; a name that was taken leaves the written file in
// `written`, for that way to rename over the name rather than write again.
Quick WriteNewFile(const std::string& path, std::initializer_list<Bytes> parts, const Failure& fail, Fd& written) {
  const std::string folderName = FolderOf(path);
  Fd fd(openat(AT_FDCWD, folderName.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (fd.get() < 0) return Quick::kNotHere;
  int error = 0;
  if (!WriteAll(fd.get(), parts, error)) {
    fail("cannot write " + Quoted(path), error);
    return Quick::kFailed;
  }
  if (!LinkUnnamed(fd.get(), path.c_str(), error)) {
    if (error == EEXIST) written = Fd(fd.Release());
    return Quick::kNotHere;
  }
  if (fd.Close()) return Quick::kWritten;
  const int why = errno;
  unlink(path.c_str());
  fail("cannot write " + Quoted(path), why);
  return Quick::kFailed;
}

// Whether this thread's last file replaced one: a host that rewrites the
// same files looks at the name first, a batch of new files does not.
thread_local bool lastNameTaken = false;

// Whether a file stands at the name after a failure: one that was there
// before, since a failure leaves nothing new at the name. Asked only then, so
// that a write that succeeds costs nothing more.
bool FileAt(const char* path) {
  struct stat info {};
  return path != nullptr && *path != '\0' && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool Replace(const char* path, std::initializer_list<Bytes> parts, std::string* reason) {
  const Failure fail(reason);
  if (path == nullptr || *path == '\0') return fail("no file name");
  std::string target(path);
  if (target.back() == '/') return fail(Quoted(target) + " names a folder, not a file");
  Fd written;
  if (!lastNameTaken) {
    switch (WriteNewFile(target, parts, fail, written)) {
      case Quick::kWritten:
        return true;
      case Quick::kFailed:
        return false;
      case Quick::kNotHere:
        break;
    }
  }
  Kind kind = Kind::kMissing;
  struct stat info {};
  const bool resolved = Resolve(target, kind, info, fail);
  lastNameTaken = kind != Kind::kMissing;
  if (!resolved) return false;
  // The file written for a free name serves when the rename goes to that
  // folder: over a file, not through a link into another folder.
  if (kind != Kind::kFile || FolderOf(target) != FolderOf(path)) written = Fd();
  const bool done = kind == Kind::kDirect ? WriteDirectly(target, parts, fail)
                                          : WriteAndRename(target, kind == Kind::kFile ? &info : nullptr,
                                                           parts, fail, written);
  return done;
}

}  // namespace

bool ReplaceFile(const char* path, std::initializer_list<Bytes> parts, std::string* reason, bool* oldFileKept) {
  if (Replace(path, parts, reason)) return true;
  if (oldFileKept != nullptr) *oldFileKept = FileAt(path);
  return false;
}

}  // namespace pdf417::platform
