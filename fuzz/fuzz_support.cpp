// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "fuzz_support.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/native/shared_colors.h"

namespace pdf417::fuzz {
namespace {

namespace fs = std::filesystem;

// Empty until ScratchFolder's first call fills it in; RemoveScratch reads it again at exit to
// unlink the same object.
std::string& ColorObjectName() {
  static std::string name;
  return name;
}

void RemoveScratch() {
  std::error_code ignored;
  fs::remove_all(ScratchFolder(), ignored);
  shm_unlink(ColorObjectName().c_str());
}

}  // namespace

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    // The process id keeps fuzzers running side by side apart. The name is stored first because
    // the next call and RemoveScratch both read it.
    ColorObjectName() = "/pdf417-fuzz-" + std::to_string(getpid());
    native::UseSharedColorObject(ColorObjectName().c_str());
    std::string pattern = (fs::temp_directory_path() / "pdf417-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern then holds the real folder's path.
    if (mkdtemp(pattern.data()) == nullptr) Violated("cannot make a scratch folder");
    return pattern;
  }();
  // Registered after both static strings are built: exit unwinds in reverse order, so
  // RemoveScratch runs while they still exist.
  static const bool cleanupRegistered = std::atexit(RemoveScratch) == 0;
  (void)cleanupRegistered;
  return folder;
}

void EmptyScratchFolder() {
  std::error_code ignored;
  // Only the entries go; the folder itself stays, since FuzzTool has made it the working
  // directory.
  for (const auto& entry : fs::directory_iterator(ScratchFolder(), ignored)) {
    fs::remove_all(entry.path(), ignored);
  }
}

void Violated(const std::string& what) {
  std::fprintf(stderr, "pdf417 fuzz invariant violated: %s\n", what.c_str());
  // abort skips the atexit handlers, so the scratch files remain after a report.
  std::abort();
}

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path) {
  struct stat info {};
  // A missing path and a folder both give nullopt, so callers comparing before and after see them
  // as equal.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // One read of the size stat gave: a picture can be megabytes, and a
  // byte at a time under the fuzzers' instrumentation takes seconds.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Fewer bytes than stat promised, or one more, gives nullopt; an empty file passes and yields an
  // empty vector.
  if (static_cast<std::size_t>(in.gcount()) != bytes.size() || in.peek() != std::ifstream::traits_type::eof()) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> LeftoverTemporary() {
  std::error_code ignored;
  // Recursive, because FuzzExports makes a subfolder in which a temporary could also be left.
  for (const auto& entry : fs::recursive_directory_iterator(ScratchFolder(), ignored)) {
    const std::string name = entry.path().filename().string();
    // The writer's temporaries are hidden: ".pdf417-<pid>-<n>.tmp".
    if (name.starts_with(".") && name.ends_with(".tmp")) return entry.path().string();
  }
  return std::nullopt;
}

}  // namespace pdf417::fuzz
