// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "platform/native/shared_colors.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/platform.h"

namespace pdf417::native {
namespace {

// The block as every process maps it: background, then bar colour.
struct ColorBlock {
  std::atomic<std::uint32_t> backgroundColor;
  std::atomic<std::uint32_t> barColor;
};
static_assert(sizeof(ColorBlock) == 8 && std::atomic<std::uint32_t>::is_always_lock_free);

std::string& ObjectName() {
  static std::string name = "/pdf417-colors-" + std::to_string(geteuid());
  return name;
}

// Maps the user's object, creating it white and black when it is new. An
// object that another user owns, that others may open, or of another size is
// not used.
ColorBlock* MapShared() {
  const char* name = ObjectName().c_str();
  bool created = true;
  int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    created = false;
    fd = shm_open(name, O_RDWR | O_CLOEXEC, 0);
  }
  if (fd < 0) return nullptr;
  struct stat info {};
  bool usable = fstat(fd, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
  if (usable && created) usable = ftruncate(fd, sizeof(ColorBlock)) == 0;
  else if (usable) usable = info.st_size == static_cast<off_t>(sizeof(ColorBlock));
  void* memory = usable ? mmap(nullptr, sizeof(ColorBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                        : MAP_FAILED;
  close(fd);
  if (memory == MAP_FAILED) {
    if (created) shm_unlink(name);
    return nullptr;
  }
  auto* block = static_cast<ColorBlock*>(memory);
  if (created) {
    block->backgroundColor.store(kWhite, std::memory_order_relaxed);
    block->barColor.store(kBlack, std::memory_order_relaxed);
  }
  return block;
}

ColorBlock& Block() {
  static ColorBlock local{{kWhite}, {kBlack}};  // when the shared one cannot be had
  static ColorBlock* const block = [] {
    ColorBlock* shared = MapShared();
    return shared != nullptr ? shared : &local;
  }();
  return *block;
}

std::atomic<bool> blockChosen{false};

ColorBlock& ChosenBlock() {
  blockChosen.store(true, std::memory_order_relaxed);
  return Block();
}

}  // namespace

void UseSharedColorObject(const char* name) {
  if (!blockChosen.load(std::memory_order_relaxed) && name != nullptr) ObjectName() = name;
}

}  // namespace pdf417::native

namespace pdf417::platform {

Colors LoadSharedColors() {
  auto& block = native::ChosenBlock();
  return {block.backgroundColor.load(std::memory_order_relaxed),
          block.barColor.load(std::memory_order_relaxed)};
}

void StoreBackgroundColor(ColorRef color) {
  native::ChosenBlock().backgroundColor.store(color, std::memory_order_relaxed);
}

void StoreBarColor(ColorRef color) {
  native::ChosenBlock().barColor.store(color, std::memory_order_relaxed);
}

}  // namespace pdf417::platform
