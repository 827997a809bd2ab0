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
// On Linux the new file has no name (O_TMPFILE) until just before the rename,
// so a writer killed half-way leaves nothing behind.
#include <fcntl.h>
#include <poll.h>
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

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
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
// kernel applies to open(), here applied to our own following.
bool MayFollow(const std::string& link, const struct stat& linkInfo) {
  struct stat folder {};
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || linkInfo.st_uid == geteuid() || linkInfo.st_uid == folder.st_uid;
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
    if (!MayFollow(path, info)) {
      return fail("the symbolic link " + Quoted(path) +
                  " belongs to another user in a sticky folder that anyone may write to; not following it");
    }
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

// Short whatever the target's name, hidden, unique in this folder to this
// process and call.
std::array<char, 48> TemporaryName() {
  static std::atomic<unsigned> counter{0};
  std::array<char, 48> name{};
  std::snprintf(name.data(), name.size(), ".pdf417-%ld-%u.tmp", static_cast<long>(getpid()),
                counter.fetch_add(1, std::memory_order_relaxed));
  return name;
}

// The new file: unnamed where the file system can, else under a short name.
// `name` is left empty for an unnamed one.
int CreateTemporary(int folder, mode_t mode, std::array<char, 48>& name, int& error) {
  const int unnamed = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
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
    const int fd = openat(folder, name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      error = errno;
      return fd;
    }
  }
  error = EEXIST;
  return -1;
}

// Gives the unnamed file a short name just before the rename.
bool NameTemporary(int fd, int folder, std::array<char, 48>& name, int& error) {
  std::array<char, 40> self{};
  std::snprintf(self.data(), self.size(), "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    name = TemporaryName();
    if (linkat(AT_FDCWD, self.data(), folder, name.data(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == ENOENT && linkat(fd, "", folder, name.data(), AT_EMPTY_PATH) == 0) return true;  // no /proc
    if (errno != EEXIST) break;
  }
  error = errno;
  name[0] = '\0';
  return false;
}

// The old file's mode, and its owner and group where we may give them; a
// caller who may not (fchown fails for others' files) still keeps the mode.
void KeepAttributes(int fd, const struct stat& old) {
  if (old.st_uid != geteuid() || old.st_gid != getegid()) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && old.st_gid != getegid()) {
      [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  fchmod(fd, old.st_mode & 0777);
}

bool WriteAndRename(const std::string& path, const struct stat* old, std::initializer_list<Bytes> parts,
                    const Failure& fail) {
  const std::string folderName = FolderOf(path), base = BaseOf(path);
  Fd folder(open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return fail("cannot open the folder " + Quoted(folderName), errno);
  std::array<char, 48> name{};
  int error = 0;
  Fd fd(CreateTemporary(folder.get(), 0666, name, error));
  if (fd.get() < 0) return fail("cannot create a file in the folder " + Quoted(folderName), error);
  // The unnamed file has no name to remove; a named one is removed on failure.
  auto failed = [&](const std::string& what, int why) {
    if (name[0] != '\0') unlinkat(folder.get(), name.data(), 0);
    return fail(what, why);
  };
  if (old != nullptr) KeepAttributes(fd.get(), *old);
  if (!WriteAll(fd.get(), parts, error)) return failed("cannot write " + Quoted(path), error);
  if (name[0] == '\0' && !NameTemporary(fd.get(), folder.get(), name, error)) {
    return failed("cannot create a file in the folder " + Quoted(folderName), error);
  }
  if (!fd.Close()) return failed("cannot write " + Quoted(path), errno);
  if (renameat(folder.get(), name.data(), folder.get(), base.c_str()) != 0) {
    return failed("cannot replace " + Quoted(path), errno);
  }
  return true;
}

}  // namespace

bool ReplaceFile(const char* path, std::initializer_list<Bytes> parts, std::string* reason) {
  const Failure fail(reason);
  if (path == nullptr || *path == '\0') return fail("no file name");
  std::string target(path);
  if (target.back() == '/') return fail(Quoted(target) + " names a folder, not a file");
  Kind kind = Kind::kMissing;
  struct stat info {};
  if (!Resolve(target, kind, info, fail)) return false;
  return kind == Kind::kDirect ? WriteDirectly(target, parts, fail)
                                : WriteAndRename(target, kind == Kind::kFile ? &info : nullptr, parts, fail);
}

}  // namespace pdf417::platform
