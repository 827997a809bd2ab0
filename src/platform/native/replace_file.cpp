// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace pdf417::platform {
namespace {

// A name beside the target, hidden, unique to this process and call:
// "dir/.base.pid.n.tmp". Built in `buffer` when it fits, as most paths do, so
// that writing a file allocates nothing; else in `spill`.
const char* TemporaryName(const char* path, std::array<char, 512>& buffer, std::string& spill) {
  static std::atomic<unsigned> counter{0};
  const char* slash = std::strrchr(path, '/');
  const int dirLength = slash == nullptr ? 0 : static_cast<int>(slash + 1 - path);
  const char* base = path + dirLength;
  const long pid = static_cast<long>(getpid());
  const unsigned n = counter++;
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.*s.%s.%ld.%u.tmp", dirLength, path,
                                   base, pid, n);
  if (length >= 0 && static_cast<std::size_t>(length) < buffer.size()) return buffer.data();
  spill = std::string(path, static_cast<std::size_t>(dirLength)) + "." + base + "." + std::to_string(pid) +
          "." + std::to_string(n) + ".tmp";
  return spill.c_str();
}

// All parts with as few system calls as the kernel allows: one writev
// normally, more only after a short write.
bool WriteAll(int fd, std::initializer_list<Bytes> parts) {
  constexpr std::size_t kMaxParts = 8;
  if (parts.size() > kMaxParts) {
    for (Bytes part : parts) {
      if (!WriteAll(fd, {part})) return false;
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
    if (written <= 0) return false;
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

}  // namespace

bool ReplaceFile(const char* path, std::initializer_list<Bytes> parts) {
  if (path == nullptr || *path == '\0') return false;
  const std::size_t length = std::strlen(path);
  if (path[length - 1] == '/') return false;
  std::array<char, 512> buffer;
  std::string spill;
  const char* temporary = TemporaryName(path, buffer, spill);
  const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, parts);
  const bool closed = close(fd) == 0;  // a full disk may show only here
  if (written && closed && rename(temporary, path) == 0) return true;
  unlink(temporary);
  return false;
}

}  // namespace pdf417::platform
