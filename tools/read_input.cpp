// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "read_input.h"

#include <algorithm>
#include <cstring>

namespace pdf417::tool {

ReadStatus ReadMessage(std::istream& in, std::vector<std::uint8_t>& message) {
  message.clear();
  char chunk[4096];
  while (message.size() <= kLargestMessage) {
    const std::size_t wanted = std::min(sizeof chunk, kLargestMessage + 1 - message.size());
    in.read(chunk, static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::size_t>(in.gcount());
    message.insert(message.end(), chunk, chunk + got);
    if (got < wanted) break;
  }
  if (in.bad()) return ReadStatus::kFailed;
  return message.size() > kLargestMessage ? ReadStatus::kTooLong : ReadStatus::kOk;
}

RecordReader::RecordReader(std::istream& in, char separator)
    : in_(in), separator_(separator), buffer_(1 << 16) {}

bool RecordReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
  const auto got = static_cast<std::size_t>(in_.gcount());
  end_ += got;
  if (got == 0) {
    eof_ = true;
    failed_ = in_.bad();
  }
  return got > 0;
}

bool RecordReader::Next(Record& record) {
  record.bytes.clear();
  record.tooLong = false;
  bool any = false;
  std::size_t total = 0;
  for (;;) {
    if (begin_ == end_ && !Fill()) break;
    any = true;
    const char* start = buffer_.data() + begin_;
    const auto* found = static_cast<const char*>(std::memchr(start, separator_, end_ - begin_));
    const std::size_t length = found != nullptr ? static_cast<std::size_t>(found - start) : end_ - begin_;
    // Past the largest message only the record's end is looked for.
    const std::size_t room = kLargestMessage + 1 - std::min(record.bytes.size(), kLargestMessage + 1);
    record.bytes.insert(record.bytes.end(), start, start + std::min(length, room));
    total += length;
    const std::size_t used = length + (found != nullptr ? 1 : 0);
    begin_ += used;
    consumed_ += used;
    if (found != nullptr) break;
  }
  if (!any || failed_) return false;
  if (separator_ == '\n' && total == record.bytes.size() && total > 0 && record.bytes.back() == '\r') {
    record.bytes.pop_back();
    --total;
  }
  if (total > kLargestMessage) {
    record.tooLong = true;
    record.bytes.resize(kLargestMessage);
  }
  record.number = ++number_;
  record.endOffset = consumed_;
  return true;
}

}  // namespace pdf417::tool
