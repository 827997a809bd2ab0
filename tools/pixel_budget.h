// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pdf417::tool {

// The pixels that a batch's pictures may hold at once, shared by its
// threads: a picture waits until its pixels are free, so that -j multiplies
// the speed of small pictures but not the memory of large ones. A picture
// larger than the whole budget waits until it is alone.
class PixelBudget {
 public:
  explicit PixelBudget(std::uint64_t pixels) : free_(pixels), total_(pixels) {}

  // Holds a picture's pixels from the budget for as long as it lives.
  class Hold {
   public:
    Hold(PixelBudget* budget, std::uint64_t pixels) : budget_(budget) {
      if (budget_ != nullptr) taken_ = budget_->Take(pixels);
    }
    ~Hold() {
      if (budget_ != nullptr) budget_->Give(taken_);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    PixelBudget* budget_;
    std::uint64_t taken_ = 0;
  };

 private:
  std::uint64_t Take(std::uint64_t pixels) {
    pixels = std::min(pixels, total_);
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return free_ >= pixels; });
    free_ -= pixels;
    return pixels;
  }
  void Give(std::uint64_t pixels) {
    {
      std::lock_guard lock(mutex_);
      free_ += pixels;
    }
    freed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable freed_;
  std::uint64_t free_;
  const std::uint64_t total_;
};

}  // namespace pdf417::tool
