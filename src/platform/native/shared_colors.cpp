// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The colour pair that every process of the user shares, in a POSIX
// shared-memory object of 8 bytes: background, then bar colour, each a
// little-endian COLORREF as the host's processor stores it.
//
// The object is read and written with pread and pwrite, never mapped: its
// user can truncate it at any moment, and a mapping of a truncated object
// kills the host with SIGBUS on its next touch, whereas a short read is only
// a short read. It is also opened afresh by every call, which costs a few
// microseconds against a render's milliseconds, so that a host that closes
// descriptors it does not know of, or an object removed and made again, is
// followed without ado.
//
// A new object is empty until someone fills it. Whoever opens an empty one,
// its creator or a process that came a moment later, fills it with white and
// black under an exclusive lock, if it is still empty then: nobody has to wait
// for the creator, and nobody falls back to colours of its own meanwhile.
#include "platform/native/shared_colors.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace pdf417::native {
namespace {

constexpr off_t kBackgroundOffset = 0;
constexpr off_t kBarOffset = 4;
constexpr off_t kObjectSize = 8;
// Filling a new object takes one write; a holder of the lock stopped this
// long (by a debugger, say) is not waited for.
constexpr int kLockTries = 1000;
constexpr long kLockPauseNanoseconds = 1000000;

std::string& ObjectName() {
  static std::string name = "/pdf417-colors-" + std::to_string(geteuid());
  return name;
}

std::atomic<bool> objectChosen{false};

// The pair last seen in the object, or set when it could not be had: what a
// process that cannot share uses as its own.
std::atomic<std::uint32_t> localBackground{kWhite};
std::atomic<std::uint32_t> localBar{kBlack};

class Object {
 public:
  // The user's object, made when missing. Not usable when another user owns
  // it, when others may open it, or when it has a size other than empty (being
  // made, or emptied by its user) or the pair's.
  Object() {
    objectChosen.store(true, std::memory_order_relaxed);
    fd_ = shm_open(ObjectName().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    struct stat info {};
    const bool ours = fstat(fd_, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
    if (!ours || (info.st_size != kObjectSize && (info.st_size != 0 || !Fill()))) Close();
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() { Close(); }

  bool Read(std::uint32_t (&pair)[2]) const {
    return fd_ >= 0 && pread(fd_, pair, sizeof pair, 0) == static_cast<ssize_t>(sizeof pair);
  }
  bool Write(off_t offset, std::uint32_t color) const {
    return fd_ >= 0 && pwrite(fd_, &color, sizeof color, offset) == static_cast<ssize_t>(sizeof color);
  }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  // White and black into an empty object, unless another process has filled
  // it first; false when it is neither empty nor the pair's size by then.
  bool Fill() {
    int tries = 0;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (++tries == kLockTries) return false;
      const timespec pause{0, kLockPauseNanoseconds};
      nanosleep(&pause, nullptr);
    }
    struct stat info {};
    bool filled = fstat(fd_, &info) == 0 && info.st_size == kObjectSize;
    if (!filled && info.st_size == 0) {
      const std::uint32_t pair[2] = {kWhite, kBlack};
      filled = pwrite(fd_, pair, sizeof pair, 0) == static_cast<ssize_t>(sizeof pair);
    }
    flock(fd_, LOCK_UN);
    return filled;
  }

  int fd_ = -1;
};

void Store(off_t offset, std::atomic<std::uint32_t>& local, ColorRef color) {
  local.store(color, std::memory_order_relaxed);
  const Object object;
  object.Write(offset, color);
}

}  // namespace

void UseSharedColorObject(const char* name) {
  if (!objectChosen.load(std::memory_order_relaxed) && name != nullptr) ObjectName() = name;
}

}  // namespace pdf417::native

namespace pdf417::platform {

Colors LoadSharedColors() {
  using namespace native;
  std::uint32_t pair[2];
  const Object object;
  if (object.Read(pair)) {
    localBackground.store(pair[0], std::memory_order_relaxed);
    localBar.store(pair[1], std::memory_order_relaxed);
    return {pair[0], pair[1]};
  }
  return {localBackground.load(std::memory_order_relaxed), localBar.load(std::memory_order_relaxed)};
}

void StoreBackgroundColor(ColorRef color) {
  native::Store(native::kBackgroundOffset, native::localBackground, color);
}

void StoreBarColor(ColorRef color) { native::Store(native::kBarOffset, native::localBar, color); }

}  // namespace pdf417::platform
