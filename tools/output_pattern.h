// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pdf417::tool {

// A file name with placeholders, for naming the files of a batch:
//   {n}     the record's number, 1 for the first line; {n:06} zero-padded to 6
//   {line}  the message as a file-name-safe word: letters, digits, '-', '_'
//           and '.' kept, every other byte '_', at most 64 bytes, never
//           starting with '.'
//   {{ }}   a brace
// A name that would be "-" alone is "./-": a file, never standard output.
class OutputPattern {
 public:
  // "" when `pattern` is well formed, else what is wrong.
  std::string Parse(const std::string& pattern);
  bool HasPlaceholder() const { return hasPlaceholder_; }
  bool HasLine() const;
  // The text before the first placeholder: the folder part that every name shares.
  const std::string& Prefix() const { return prefix_; }
  std::string Expand(std::size_t number, std::span<const std::uint8_t> message) const;

 private:
  enum class Kind { kText, kNumber, kLine };
  struct Piece {
    Kind kind;
    std::string text;
    int width = 0;
  };
  std::vector<Piece> pieces_;
  std::string prefix_;
  bool hasPlaceholder_ = false;
};

inline constexpr std::size_t kLongestLineWord = 64;

}  // namespace pdf417::tool
