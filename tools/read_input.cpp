// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "read_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pdf417::tool {

// Reads the tool's input in three ways, each with bounded memory: a whole short message, a long
// input read twice, and a stream cut into records. For the second reading, a stream that can seek
// is repositioned, while any other is copied to a temporary file as it is read, and Rewind
// switches Read over to that copy. The record reader works through one fixed buffer, which Fill
// loads and Next consumes, joining the parts of a record that crosses a refill.
ReadStatus ReadMessage(std::istream& in, std::vector<std::uint8_t>& message) {
  message.clear();
  char chunk[4096];
  while (message.size() <= kLargestMessage) {
    // Asks for one byte beyond the limit, which tells a message of exactly 2710 bytes from a
    // longer one without reading the rest.
    const std::size_t wanted = std::min(sizeof chunk, kLargestMessage + 1 - message.size());
    in.read(chunk, static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::size_t>(in.gcount());
    message.insert(message.end(), chunk, chunk + got);
    if (got < wanted) break;
  }
  if (in.bad()) return ReadStatus::kFailed;
  return message.size() > kLargestMessage ? ReadStatus::kTooLong : ReadStatus::kOk;
}

RereadableInput::RereadableInput(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {
  // A position of -1 marks a stream that cannot seek. The state is cleared so that a failed query
  // does not block the first read.
  start_ = in_.tellg();
  seekable_ = start_ != std::streampos(-1);
  in_.clear();
}

RereadableInput::~RereadableInput() {
  if (copy_ != nullptr) std::fclose(copy_);
}

bool RereadableInput::OpenCopy() {
  const char* folder = std::getenv("TMPDIR");
  const std::string dir = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  // Unnamed from the start where the file system allows it, so that nothing
  // is left behind whatever happens to the process.
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string path = dir + "/pdf417-input-XXXXXX";
    fd = mkostemp(path.data(), O_CLOEXEC);
    // The name goes at once while the descriptor stays usable; the system frees the file when it
    // is closed.
    if (fd >= 0) unlink(path.c_str());
  }
  if (fd >= 0) copy_ = fdopen(fd, "w+b");
  if (copy_ == nullptr) {
    error_ = "cannot keep " + name_ + " for its second reading in " + dir + ": " + std::strerror(errno);
    // Only a failed fdopen leaves the descriptor to close here; otherwise fclose in the destructor
    // closes it. The message is built first because close may change errno.
    if (fd >= 0) close(fd);
    return false;
  }
  return true;
}

long RereadableInput::Read(std::uint8_t* buffer, std::size_t size) {
  if (fromCopy_) {
    const std::size_t got = std::fread(buffer, 1, size, copy_);
    if (got < size && std::ferror(copy_)) {
      error_ = "cannot read the copy of " + name_ + ": " + std::strerror(errno);
      return -1;
    }
    return static_cast<long>(got);
  }
  // The copy is opened on the first read, so a seekable input never makes a file.
  if (!seekable_ && copy_ == nullptr && !OpenCopy()) return -1;
  in_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
  const auto got = static_cast<std::size_t>(in_.gcount());
  if (in_.bad()) {
    error_ = "cannot read " + name_;
    return -1;
  }
  if (copy_ != nullptr && got > 0 && std::fwrite(buffer, 1, got, copy_) != got) {
    error_ = "cannot keep " + name_ + " for its second reading: " + std::strerror(errno);
    return -1;
  }
  return static_cast<long>(got);
}

bool RereadableInput::Rewind() {
  if (seekable_) {
    // The first reading usually ends with the end-of-file and fail bits set, and reads would go on
    // failing if they stayed.
    in_.clear();
    in_.seekg(start_);
    if (!in_) error_ = "cannot go back to the start of " + name_;
    return static_cast<bool>(in_);
  }
  if (copy_ == nullptr && !OpenCopy()) return false;  // nothing was read yet
  // Switching a stdio stream from writing to reading needs a flush or a seek in between. The copy
  // holds just what was read so far, so the first reading must reach the end before this.
  if (std::fflush(copy_) != 0 || std::fseek(copy_, 0, SEEK_SET) != 0) {
    error_ = "cannot keep " + name_ + " for its second reading: " + std::strerror(errno);
    return false;
  }
  fromCopy_ = true;
  return true;
}

RecordReader::RecordReader(std::istream& in, char separator)
    : in_(in), separator_(separator), buffer_(1 << 16) {}

// Next calls this once the buffer is used up, so the whole buffer is free to read into. Called
// with a full buffer it would read nothing and take that for the end.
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
  // A short read still hands on its bytes; the following call gets none and then tells the end
  // from an error.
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
    // Set by a lone separator too, so an empty line is a record, while the end of input after a
    // final separator is not: "a\n\n" gives two records.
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
  // After a read error the part of a record already gathered is dropped, not passed on as if
  // complete.
  if (!any || failed_) return false;
  // The sizes agree only if no byte was left out, so the last byte kept is the record's real end.
  // A line of 2710 bytes plus '\r' is 2711 here and fits once the '\r' is gone.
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
