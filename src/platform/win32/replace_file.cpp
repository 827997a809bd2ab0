// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// A file is written whole under a temporary name beside it and only then moved
// over the old one, so a failed write never leaves a half file behind.
#include <atomic>
#include <limits>
#include <string>

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace pdf417::win32 {
namespace {

// A name in the target's folder, unique to this process and call.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::size_t separator = path.find_last_of("\\/:");
  const std::size_t baseStart = separator == std::string::npos ? 0 : separator + 1;
  return path.substr(0, baseStart) + "~" + path.substr(baseStart) + "." +
         std::to_string(GetCurrentProcessId()) + "." + std::to_string(counter++) + ".tmp";
}

bool WriteAll(HANDLE file, std::initializer_list<platform::Bytes> parts) {
  for (platform::Bytes part : parts) {
    const std::uint8_t* data = part.data();
    std::size_t left = part.size();
    while (left > 0) {
      const DWORD chunk = left > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                                   : static_cast<DWORD>(left);
      DWORD written = 0;
      if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
      data += written;
      left -= written;
    }
  }
  return true;
}

}  // namespace
}  // namespace pdf417::win32

namespace pdf417::platform {

bool ReplaceFile(const char* path, std::initializer_list<Bytes> parts) {
  if (path == nullptr || *path == '\0') return false;
  const std::string target(path);
  if (target.find_last_of("\\/:") == target.size() - 1) return false;  // a folder, not a file
  const std::string temporary = win32::TemporaryName(target);
  // Share mode 0: nobody reads the file while it is being written.
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = win32::WriteAll(file, parts);
  const bool closed = CloseHandle(file) != 0;  // a full disk may show only here
  if (written && closed && MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(temporary.c_str());
  return false;
}

}  // namespace pdf417::platform
