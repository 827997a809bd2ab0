// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "read_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pdf417::tool {

namespace {
// Reads descriptors and streams as whole messages, as separated records, or twice over.
// InputBuffer refills itself from a descriptor and keeps the text of a failed read, which
// ReadFailed and ReadFailure find again through the stream's buffer; ReadMessage, RereadableInput
// and RecordReader ask them, since a short read alone does not tell a failure from the end.
// Interrupt has an effect only once MakeInterruptible has made the pipe that WaitForData polls
// beside the input.
constexpr std::size_t kInputBufferSize = 1 << 16;
}  // namespace

InputBuffer::InputBuffer(int fd) : fd_(fd) {
  struct stat info{};
  regular_ = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

bool InputBuffer::MakeInterruptible() {
  if (wake_[0] >= 0) return true;
  // Non-blocking, so that the write in Interrupt cannot hang on a full pipe.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) return true;
  wake_[0] = wake_[1] = -1;
  return false;
}

InputBuffer::~InputBuffer() {
  if (owned_) close(fd_);
  for (int end : wake_) {
    if (end >= 0) close(end);
  }
}

bool InputBuffer::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The old descriptor goes only after the new one has opened, so a failed Open leaves the buffer
  // as it was.
  if (owned_) close(fd_);
  fd_ = fd;
  owned_ = true;
  struct stat info{};
  regular_ = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  // Drops what was buffered from the earlier descriptor; the next read then goes through underflow
  // to the new one.
  setg(nullptr, nullptr, nullptr);
  return true;
}

void InputBuffer::Interrupt() {
  // write(2) alone: this may run in a signal handler.
  const char byte = 1;
  // Nothing takes this byte out again, so one interruption also ends every later wait on the pipe.
  if (wake_[1] >= 0) static_cast<void>(write(wake_[1], &byte, 1));
}

// A file never keeps a read waiting; a pipe or a terminal may, until data
// come or the read is interrupted. False when interrupted.
bool InputBuffer::WaitForData() {
  if (regular_ || wake_[0] < 0) return true;
  pollfd both[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  for (;;) {
    // An interruption wins even when data are ready. A hang-up of the input wakes the poll too,
    // and the read then finds the end.
    if (poll(both, 2, -1) >= 0) return (both[1].revents & POLLIN) == 0;
    if (errno != EINTR) return true;  // the read itself then says what is wrong
  }
}

InputBuffer::int_type InputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // A failure is final: once error_ is set, no further read is tried.
  if (failed() || fd_ < 0) return traits_type::eof();
  if (buffer_.empty()) buffer_.resize(kInputBufferSize);
  for (;;) {
    if (!WaitForData()) return traits_type::eof();
    const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (got == 0) return traits_type::eof();
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor left non-blocking by whoever gave it: wait for data.
      pollfd one{fd_, POLLIN, 0};
      static_cast<void>(poll(&one, 1, -1));
      continue;
    }
    error_ = std::strerror(errno);
    return traits_type::eof();
  }
}

InputBuffer::pos_type InputBuffer::seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) {
  if ((which & std::ios_base::in) == 0 || way == std::ios_base::end) return pos_type(off_type(-1));
  if (way == std::ios_base::cur) {
    const off_t here = lseek(fd_, 0, SEEK_CUR);
    if (here < 0) return pos_type(off_type(-1));
    // The descriptor stands past the bytes still unread in the buffer. With 65536 read and 100 of
    // them used, the position is 65536 - 65436 = 100. A plain tell (offset 0) returns this and
    // keeps the buffer.
    const off_type position = here - (egptr() - gptr()) + offset;
    if (offset == 0) return pos_type(position);
    return seekpos(pos_type(position), which);
  }
  return seekpos(pos_type(offset), which);
}

InputBuffer::pos_type InputBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  if ((which & std::ios_base::in) == 0 || lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    return pos_type(off_type(-1));
  }
  // The buffered bytes belong to the old position; emptying the buffer makes the next read start
  // at the new one.
  setg(nullptr, nullptr, nullptr);
  return position;
}

bool ReadFailed(const std::istream& in) {
  const auto* buffer = dynamic_cast<const InputBuffer*>(in.rdbuf());
  return in.bad() || (buffer != nullptr && buffer->failed());
}

std::string ReadFailure(const std::istream& in) {
  const auto* buffer = dynamic_cast<const InputBuffer*>(in.rdbuf());
  return buffer != nullptr ? buffer->error() : std::string();
}

ReadStatus ReadMessage(std::istream& in, std::vector<std::uint8_t>& message) {
  message.clear();
  char chunk[4096];
  while (message.size() <= kLargestMessage) {
    // The one byte past the limit tells a message that just fits from one that is too long.
    const std::size_t wanted = std::min(sizeof chunk, kLargestMessage + 1 - message.size());
    in.read(chunk, static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::size_t>(in.gcount());
    message.insert(message.end(), chunk, chunk + got);
    if (got < wanted) break;
  }
  // Checked before the size, so that the part read before an error does not pass for a whole
  // message.
  if (ReadFailed(in)) return ReadStatus::kFailed;
  return message.size() > kLargestMessage ? ReadStatus::kTooLong : ReadStatus::kOk;
}

RereadableInput::RereadableInput(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {
  start_ = in_.tellg();
  seekable_ = start_ != std::streampos(-1);
  // Clears any state left by the tell, as the first Read needs a stream in order.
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
    // The name goes at once; the data live on until the descriptor is closed.
    if (fd >= 0) unlink(path.c_str());
  }
  // From here copy_ owns the descriptor and the destructor closes both; only when fdopen fails is
  // it closed by hand below.
  if (fd >= 0) copy_ = fdopen(fd, "w+b");
  if (copy_ == nullptr) {
    error_ = "cannot keep " + name_ + " for its second reading in " + dir + ": " + std::strerror(errno);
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
  // The copy is opened before the first byte is taken, as a pipe's bytes cannot be read again.
  if (!seekable_ && copy_ == nullptr && !OpenCopy()) return -1;
  in_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
  const auto got = static_cast<std::size_t>(in_.gcount());
  // The end of the input sets eofbit and failbit, which do not count as a failure here, so the
  // last short piece is returned and the next call gives 0.
  if (ReadFailed(in_)) {
    const std::string why = ReadFailure(in_);
    error_ = "cannot read " + name_ + (why.empty() ? std::string() : ": " + why);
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
    // The first reading usually ends with failbit set, and seekg does nothing until it is cleared.
    in_.clear();
    in_.seekg(start_);
    if (!in_) error_ = "cannot go back to the start of " + name_;
    return static_cast<bool>(in_);
  }
  if (copy_ == nullptr && !OpenCopy()) return false;  // nothing was read yet
  // A stream open for both needs a flush or a seek between writing and reading. The flush also
  // brings out a late write error, such as a full disk.
  if (std::fflush(copy_) != 0 || std::fseek(copy_, 0, SEEK_SET) != 0) {
    error_ = "cannot keep " + name_ + " for its second reading: " + std::strerror(errno);
    return false;
  }
  // The copy holds only what Read has passed on, so the first reading must reach the end before
  // this for the second to see it all.
  fromCopy_ = true;
  return true;
}

void RecordReader::MakeInterruptible() {
  if (auto* buffer = dynamic_cast<InputBuffer*>(in_.rdbuf())) buffer->MakeInterruptible();
}

void RecordReader::Interrupt() {
  if (auto* buffer = dynamic_cast<InputBuffer*>(in_.rdbuf())) buffer->Interrupt();
}

RecordReader::RecordReader(std::istream& in, char separator)
    : in_(in), separator_(separator), buffer_(1 << 16) {}

bool RecordReader::Fill() {
  if (eof_) return false;
  // Next calls this only with begin_ == end_, so no bytes need moving and both return to 0, which
  // frees the whole buffer.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // What the stream has, once it has anything: a line that came down a pipe
  // is taken at once, not when 64 KB have come after it.
  char* into = buffer_.data() + end_;
  // Waits for at least one byte or the end, so that readsome, which does not wait itself, has
  // something to hand over.
  in_.peek();
  std::streamsize taken = in_.good() ? in_.readsome(into, static_cast<std::streamsize>(buffer_.size() - end_)) : 0;
  if (taken == 0 && in_.good()) {
    in_.read(into, 1);  // a stream that cannot tell what it holds
    taken = in_.gcount();
  }
  const auto got = static_cast<std::size_t>(taken);
  end_ += got;
  if (got == 0) {
    // The end is remembered, so a terminal is not asked again after it.
    eof_ = true;
    failed_ = ReadFailed(in_);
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
    // Tells an empty record from no record: "a\n" gives one record, "a\nb" two, and a lone "\n" an
    // empty one.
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
  // A read error drops the record begun; an interruption sets no error, so its partial record is
  // still returned.
  if (!any || failed_) return false;
  // When total is larger than what was kept, the last byte held is not the record's last, and a
  // '\r' there would be data.
  if (separator_ == '\n' && total == record.bytes.size() && total > 0 && record.bytes.back() == '\r') {
    record.bytes.pop_back();
    --total;
  }
  if (total > kLargestMessage) {
    record.tooLong = true;
    record.bytes.resize(kLargestMessage);
  }
  record.number = ++number_;
  // Counts separators and any '\r' removed: the records of "ab\r\ncd" end at 4 and 6.
  record.endOffset = consumed_;
  return true;
}

}  // namespace pdf417::tool
