// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// A file is written whole under a temporary name beside it and only then moved
// over the old one, so a failed write never leaves a half file behind.
#include <atomic>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace pdf417::win32 {
namespace {

// Another process renaming over the same name, or a reader that has the old
// file open without FILE_SHARE_DELETE, holds the move off for a moment; as
// Windows programs do, try again a few times before giving up.
constexpr int kMoveTries = 20;
constexpr DWORD kFirstPauseMilliseconds = 1;
constexpr DWORD kLongestPauseMilliseconds = 64;

// Short whatever the target's name, unique in its folder to this process and call.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::size_t separator = path.find_last_of("\\/:");
  const std::size_t baseStart = separator == std::string::npos ? 0 : separator + 1;
  char name[48];
  std::snprintf(name, sizeof name, "~pdf417-%lu-%u.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                counter.fetch_add(1, std::memory_order_relaxed));
  return path.substr(0, baseStart) + name;
}

std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  if (separator == std::string::npos) return ".";
  return path.substr(0, path[separator] == ':' ? separator + 1 : separator);
}

// The system's words for the error, without the line break it ends with.
std::string ErrorText(DWORD error) {
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      error, 0, text, sizeof text, nullptr);
  std::string words(text, length);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                            words.back() == '.')) {
    words.pop_back();
  }
  return words.empty() ? "error " + std::to_string(error) : words;
}

bool Fail(std::string* reason, const std::string& what, DWORD error = 0) {
  std::string text = what;
  if (error != 0) text += ": " + ErrorText(error);
  if (reason != nullptr) *reason = std::move(text);
  return false;
}

bool WriteAll(HANDLE file, std::initializer_list<platform::Bytes> parts) {
  for (platform::Bytes part : parts) {
    const std::uint8_t* data = part.data();
    std::size_t left = part.size();
    while (left > 0) {
      const DWORD chunk = left > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                                   : static_cast<DWORD>(left);
      DWORD written = 0;
      if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
      if (written == 0) {
        SetLastError(ERROR_DISK_FULL);
        return false;
      }
      data += written;
      left -= written;
    }
  }
  return true;
}

bool MayPass(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The move, again after a short and growing pause while another process
// holds the name; the error of the last try when every one failed.
DWORD MoveOver(const std::string& temporary, const char* path) {
  DWORD pause = kFirstPauseMilliseconds;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (!MayPass(error) || attempt == kMoveTries) return error;
    // A read-only file refuses the move for good, not for a moment.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return error;
    Sleep(pause);
    if (pause < kLongestPauseMilliseconds) pause *= 2;
  }
}

}  // namespace
}  // namespace pdf417::win32

namespace pdf417::platform {

bool ReplaceFile(const char* path, std::initializer_list<Bytes> parts, std::string* reason, bool* oldFileKept) {
  if (oldFileKept != nullptr) *oldFileKept = false;
  if (path == nullptr || *path == '\0') return win32::Fail(reason, "no file name");
  const std::string target(path);
  if (target.find_last_of("\\/:") == target.size() - 1) {
    return win32::Fail(reason, "'" + target + "' names a folder, not a file");
  }
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return win32::Fail(reason, "'" + target + "' is a folder");
  }
  // Nothing here touches the old file until the move over it succeeds.
  if (oldFileKept != nullptr) *oldFileKept = attributes != INVALID_FILE_ATTRIBUTES;
  const std::string temporary = win32::TemporaryName(target);
  // Share mode 0: nobody reads the file while it is being written.
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return win32::Fail(reason, "cannot create a file in the folder '" + win32::FolderOf(target) + "'",
                       GetLastError());
  }
  const bool written = win32::WriteAll(file, parts);
  DWORD error = written ? ERROR_SUCCESS : GetLastError();
  const bool closed = CloseHandle(file) != 0;  // a full disk may show only here
  if (written && !closed) error = GetLastError();
  if (written && closed) {
    error = win32::MoveOver(temporary, path);
    if (error == ERROR_SUCCESS) return true;
    DeleteFileA(temporary.c_str());
    return win32::Fail(reason, "cannot replace '" + target + "'", error);
  }
  DeleteFileA(temporary.c_str());
  return win32::Fail(reason, "cannot write '" + target + "'", error);
}

}  // namespace pdf417::platform
