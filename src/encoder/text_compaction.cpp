// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/text_compaction.h"

namespace pdf417 {

void TextPacker::Push(std::uint8_t value) {
  if (pending_ < 0) {
    pending_ = value;
  } else {
    out_.push_back(static_cast<std::uint16_t>(30 * pending_ + value));
    pending_ = -1;
  }
}

void TextPacker::Flush() {
  if (pending_ >= 0) Push(kTextPad);
}

}  // namespace pdf417
