// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The colour pair that every process of the user shares, in a POSIX
// shared-memory object of 8 bytes: background, then bar colour, each a
// little-endian COLORREF as the host's processor stores it.
//
// The object is read and written with pread and pwrite, never mapped: its
// user can truncate it at any moment, and a mapping of a truncated object
// kills the host with SIGBUS on its next touch, whereas a short read is only
// a short read. Its descriptor is kept, but checked with fstat before every
// use: a host may close descriptors it does not know of, and the number may
// then name a file of the host's, which must never be written; and an object
// removed, emptied or resized is opened afresh.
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
#include <mutex>
#include <string>

#include "platform/platform.h"

namespace pdf417::native {
namespace {

constexpr off_t kBackgroundOffset = 0;
constexpr off_t kBarOffset = 4;
constexpr off_t kObjectSize = 8;
constexpr std::uint32_t kColorMask = 0x00FFFFFF;  // a COLORREF's red, green and blue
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

bool Ours(const struct stat& info) { return info.st_uid == geteuid() && (info.st_mode & 077) == 0; }

// White and black into an empty object, unless another process has filled
// it first; false when it is neither empty nor the pair's size by then.
bool Fill(int fd) {
  int tries = 0;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (++tries == kLockTries) return false;
    const timespec pause{0, kLockPauseNanoseconds};
    nanosleep(&pause, nullptr);
  }
  struct stat info {};
  bool filled = fstat(fd, &info) == 0 && info.st_size == kObjectSize;
  if (!filled && info.st_size == 0) {
    const std::uint32_t pair[2] = {kWhite, kBlack};
    filled = pwrite(fd, pair, sizeof pair, 0) == static_cast<ssize_t>(sizeof pair);
  }
  flock(fd, LOCK_UN);
  return filled;
}

// The descriptor of the user's object, made when missing; -1 when it cannot
// be used: another user owns it, others may open it, or its size is neither
// empty (being made, or emptied by its user) nor the pair's.
class SharedObject {
 public:
  // Callers hold `mutex`.
  int Descriptor() {
    objectChosen.store(true, std::memory_order_relaxed);
    if (fd_ >= 0) {
      struct stat info {};
      const bool same = fstat(fd_, &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
      if (same && info.st_nlink > 0 && info.st_size == kObjectSize && Ours(info)) return fd_;
      if (same) close(fd_);  // else the number is no longer ours to close
      fd_ = -1;
    }
    const int fd = shm_open(ObjectName().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    const bool usable = fstat(fd, &info) == 0 && Ours(info) &&
                        (info.st_size == kObjectSize || (info.st_size == 0 && Fill(fd)));
    if (!usable) {
      close(fd);
      return -1;
    }
    fd_ = fd;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return fd_;
  }

  std::mutex mutex;

 private:
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

SharedObject& Shared() {
  static SharedObject object;
  return object;
}

void Store(off_t offset, std::atomic<std::uint32_t>& local, ColorRef color) {
  local.store(color, std::memory_order_relaxed);
  SharedObject& shared = Shared();
  const std::lock_guard<std::mutex> hold(shared.mutex);
  const int fd = shared.Descriptor();
  if (fd < 0) return;
  // A short write garbles a colour at worst; this process keeps its own copy.
  const ssize_t written = pwrite(fd, &color, sizeof color, offset);
  static_cast<void>(written);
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
  SharedObject& shared = Shared();
  const std::lock_guard<std::mutex> hold(shared.mutex);
  const int fd = shared.Descriptor();
  if (fd >= 0 && pread(fd, pair, sizeof pair, 0) == static_cast<ssize_t>(sizeof pair)) {
    // Any process of the user may write any bytes there; a host can only set
    // red, green and blue, so the high byte is dropped as it would never be set.
    pair[0] &= kColorMask;
    pair[1] &= kColorMask;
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
