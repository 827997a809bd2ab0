// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pdf417::platform {
namespace {

// A name beside the target, hidden, unique to this process and call.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, baseStart) + "." + path.substr(baseStart) + "." +
         std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
}

bool WriteAll(int fd, std::initializer_list<Bytes> parts) {
  for (Bytes part : parts) {
    const std::uint8_t* data = part.data();
    std::size_t left = part.size();
    while (left > 0) {
      const ssize_t written = write(fd, data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  return true;
}

}  // namespace

bool ReplaceFile(const char* path, std::initializer_list<Bytes> parts) {
  if (path == nullptr || *path == '\0') return false;
  const std::string target(path);
  if (target.back() == '/') return false;
  const std::string temporary = TemporaryName(target);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, parts);
  const bool closed = close(fd) == 0;  // a full disk may show only here
  if (written && closed && rename(temporary.c_str(), target.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace pdf417::platform
