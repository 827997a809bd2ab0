// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "output_pattern.h"

#include <cctype>

namespace pdf417::tool {

// Turns an output name with placeholders into the names of single files. Parse cuts the pattern
// once into text, number and line pieces, and Expand joins them for a given number and message
// without changing the object. Parse clears the earlier state first, so it can be called again,
// but after an error only part of the pieces is there, and Expand must not be used.
std::string OutputPattern::Parse(const std::string& pattern) {
  pieces_.clear();
  prefix_.clear();
  hasPlaceholder_ = false;
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char ch = pattern[i];
    if ((ch == '{' || ch == '}') && i + 1 < pattern.size() && pattern[i + 1] == ch) {
      text += ch;
      ++i;
      continue;
    }
    if (ch == '}') return "a lone '}' in the output name; write }} for a brace";
    if (ch != '{') {
      text += ch;
      continue;
    }
    const std::size_t close = pattern.find('}', i);
    if (close == std::string::npos) return "a '{' without its '}' in the output name; write {{ for a brace";
    const std::string field = pattern.substr(i + 1, close - i - 1);
    Piece piece{Kind::kNumber, {}, 0};
    if (field == "line") {
      piece.kind = Kind::kLine;
    } else if (field.starts_with("n:0") && field.size() > 3 && field.size() <= 5 &&
               field.find_first_not_of("0123456789", 3) == std::string::npos) {
      // The length check leaves one or two digits, so std::stoi cannot overflow: "n:06" gives 6,
      // "n:012" gives 12.
      piece.width = std::stoi(field.substr(3));
    } else if (field != "n") {
      return "{" + field + "} in the output name is none of {n}, {n:0W} (W up to 99) or {line}";
    }
    // Set at the first placeholder only; later text is not shared by every name.
    if (!hasPlaceholder_) prefix_ = text;
    if (!pieces_.empty() || !text.empty()) pieces_.push_back({Kind::kText, text, 0});
    text.clear();
    pieces_.push_back(piece);
    hasPlaceholder_ = true;
    i = close;
  }
  if (!hasPlaceholder_) prefix_ = text;
  pieces_.push_back({Kind::kText, text, 0});
  return {};
}

bool OutputPattern::HasLine() const {
  for (const Piece& piece : pieces_) {
    if (piece.kind == Kind::kLine) return true;
  }
  return false;
}

std::string OutputPattern::Expand(std::size_t number, std::span<const std::uint8_t> message) const {
  std::string name;
  for (const Piece& piece : pieces_) {
    if (piece.kind == Kind::kText) {
      name += piece.text;
    } else if (piece.kind == Kind::kNumber) {
      const std::string digits = std::to_string(number);
      // The width is a minimum: with 3, 7 becomes 007, and 1234 stays whole.
      if (digits.size() < static_cast<std::size_t>(piece.width)) {
        name.append(static_cast<std::size_t>(piece.width) - digits.size(), '0');
      }
      name += digits;
    } else {
      std::string word;
      for (std::uint8_t byte : message.first(std::min(message.size(), kLongestLineWord))) {
        const bool safe = std::isalnum(byte) != 0 && byte < 0x80;
        // A '/' becomes '_' too, so a message cannot pick a folder. Different messages can give
        // one word: "a b" and "a/b" are both "a_b".
        word += safe || byte == '-' || byte == '_' || byte == '.' ? static_cast<char>(byte) : '_';
      }
      if (word.empty() || word[0] == '.') word = "_" + word;
      // The '_' put before a leading dot can make 65 bytes of 64.
      if (word.size() > kLongestLineWord) word.resize(kLongestLineWord);
      name += word;
    }
  }
  // "-" is standard output to the tool; a name made from data is a file's.
  if (hasPlaceholder_ && name == "-") name = "./-";
  return name;
}

}  // namespace pdf417::tool
