// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include <pdf417/pdf417.h>

namespace pdf417::tool {

// The library's bound: no symbol holds more. Reading stops at the byte after
// it, so no input can run away with the memory or the time.
inline constexpr std::size_t kLargestMessage = PDF417_MAX_DATA;

// A descriptor read as a stream, which tells a failed read from the end of
// the input: a stream over standard input counts a read error as its end
// (only badbit tells, and a failed read does not set it). Seeks work where
// the descriptor can seek. A read may be interrupted from another thread or a
// signal handler, which then ends the input as if it ended there.
class InputBuffer : public std::streambuf {
 public:
  // Reads `fd`, which stays the caller's.
  explicit InputBuffer(int fd);
  ~InputBuffer() override;
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;

  // Opens `path` for reading; false with errno set when it cannot.
  bool Open(const std::string& path);
  int fd() const { return fd_; }
  // Why a read failed, as strerror gives it; "" while none has.
  const std::string& error() const { return error_; }
  bool failed() const { return !error_.empty(); }
  // Makes the reads interruptible by Interrupt(); false when it cannot.
  bool MakeInterruptible();
  void Interrupt();

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  bool WaitForData();

  int fd_ = -1;
  bool owned_ = false;
  bool regular_ = false;
  int wake_[2] = {-1, -1};  // a pipe whose byte interrupts a read that waits
  std::vector<char> buffer_;
  std::string error_;
};

// Whether reading `in` failed, and why ("Input/output error"; "" when the
// stream cannot tell).
bool ReadFailed(const std::istream& in);
std::string ReadFailure(const std::istream& in);

enum class ReadStatus { kOk, kTooLong, kFailed };

// Reads all of `in`, but never more than kLargestMessage + 1 bytes.
ReadStatus ReadMessage(std::istream& in, std::vector<std::uint8_t>& message);

// An input read twice, for a Macro PDF417 sequence whose symbols carry their
// count: a stream that can seek goes back to where it started; any other (a
// pipe, a terminal) is copied during its first reading into an unnamed
// temporary file in $TMPDIR (else /tmp), which the second reading reads. The
// memory stays a few kilobytes whatever the input's size.
class RereadableInput {
 public:
  RereadableInput(std::istream& in, std::string name);
  ~RereadableInput();
  RereadableInput(const RereadableInput&) = delete;
  RereadableInput& operator=(const RereadableInput&) = delete;

  // Up to `size` bytes: how many, 0 at the end, -1 on a failure.
  long Read(std::uint8_t* buffer, std::size_t size);
  // Back to the start; false on a failure.
  bool Rewind();
  // Why the last call failed, for the user: "cannot read standard input: ...".
  const std::string& error() const { return error_; }

 private:
  bool OpenCopy();

  std::istream& in_;
  std::string name_;
  std::streampos start_;
  bool seekable_ = false;
  std::FILE* copy_ = nullptr;
  bool fromCopy_ = false;
  std::string error_;
};

// One record of a --batch input.
struct Record {
  std::size_t number = 0;  // 1 for the first line
  std::vector<std::uint8_t> bytes;
  bool tooLong = false;    // longer than kLargestMessage; `bytes` then holds its start only
  std::uint64_t endOffset = 0;  // bytes of the input up to the record's end
};

// Splits a stream into records at a separator byte ('\n', or 0 for
// --batch-nul), holding one record at a time whatever the input. A line may
// end with "\r\n"; the '\r' is not part of the message.
class RecordReader {
 public:
  RecordReader(std::istream& in, char separator);

  // The next record; false at the end of the input or on a read error.
  bool Next(Record& record);
  bool failed() const { return failed_; }
  // Why, when the stream can tell: "Input/output error".
  std::string error() const { return ReadFailure(in_); }
  // For a stream of an InputBuffer: a read that waits can be interrupted,
  // which ends the input there.
  void MakeInterruptible();
  void Interrupt();
  // Bytes consumed so far, for the progress of a file of known size.
  std::uint64_t consumed() const { return consumed_; }

 private:
  bool Fill();

  std::istream& in_;
  char separator_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::size_t number_ = 0;
  std::uint64_t consumed_ = 0;
  bool eof_ = false, failed_ = false;
};

}  // namespace pdf417::tool
