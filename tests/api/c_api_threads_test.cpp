// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Threads at once through the C API: each file is the one that a single
// thread writes. Run under ThreadSanitizer too.
#include "pdf417/pdf417.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/decode.h"

namespace {

using pdf417::testing::ReadFileBytes;
using pdf417::testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Runs the C API from sixteen threads at once and compares what they get with files, buffers or
// error texts known beforehand, so interference shows as a difference. Handles that threads share
// are made before the first thread starts and freed after the last join. Each worker writes only
// to the vector slot of its own index, and the vectors have their full size from the start, so no
// lock is needed. Workers assert nothing themselves; the main thread checks the slots after
// joining.
constexpr int kThreads = 16;
const char* const kFormats[] = {"bmp", "png", "svg", "wmf", "emf"};

// The zero bytes in the middle make the length count: for i = 2 the message is 8 + 14 + 3 = 25
// bytes, and code that stopped at the first zero would keep 8.
std::string MessageOf(int i) { return "thread " + std::to_string(i) + std::string(i * 7, '\0') + "end"; }

// The options every thread shares, unchanged while they run.
pdf417_options* SharedOptions() {
  pdf417_options* options = pdf417_options_new();
  pdf417_options_set(options, "frame", "dashed");
  pdf417_options_set(options, "bar-color", "#203040");
  pdf417_options_set(options, "orientation", "90");
  return options;
}

// Encodes and writes message i in every format; the files' bytes in order.
std::vector<Bytes> EncodeAndWrite(const pdf417_options* options, int i, const TempDir& dir, const std::string& tag) {
  const std::string data = MessageOf(i);
  pdf417_symbol* symbol = nullptr;
  std::vector<Bytes> files;
  if (pdf417_encode(options, data.data(), data.size(), &symbol) != PDF417_OK) return files;
  for (const char* format : kFormats) {
    // Tag and index keep the threads' paths apart, as in "together3.bmp"; later rounds overwrite
    // the same names.
    const std::string path = dir.File(tag + std::to_string(i) + "." + format);
    // Leaves the loop rather than the function, so that the symbol is still freed; the short list
    // tells the caller of the failure.
    if (pdf417_write_file(symbol, nullptr, path.c_str()) != PDF417_OK) break;
    files.push_back(ReadFileBytes(path));
  }
  pdf417_symbol_free(symbol);
  return files;
}

TEST(CApiThreads, SixteenThreadsEncodeAndWriteTheirOwnSymbols) {
  TempDir dir;
  pdf417_options* options = SharedOptions();
  std::vector<std::vector<Bytes>> alone(kThreads), together(kThreads);
  for (int i = 0; i < kThreads; ++i) alone[i] = EncodeAndWrite(options, i, dir, "alone");
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      // The index is captured by value because the loop goes on changing it while the thread runs.
      threads.emplace_back([&, i] {
        // Half the threads bring their own options, the rest share one.
        pdf417_options* own = i % 2 ? pdf417_options_copy(options) : nullptr;
        together[i] = EncodeAndWrite(own ? own : options, i, dir, "together");
        pdf417_options_free(own);
      });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
      // Without this, two runs that failed alike would compare equal.
      ASSERT_EQ(alone[i].size(), std::size(kFormats));
      EXPECT_EQ(together[i], alone[i]) << "thread " << i << ", round " << round;
    }
  }
  pdf417_options_free(options);
}

TEST(CApiThreads, SixteenThreadsWriteOneSharedSymbol) {
  TempDir dir;
  pdf417_options* options = SharedOptions();
  const std::string data = MessageOf(5);
  pdf417_symbol* symbol = nullptr;
  ASSERT_EQ(pdf417_encode(options, data.data(), data.size(), &symbol), PDF417_OK);
  std::vector<Bytes> alone;
  for (const char* format : kFormats) {
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(pdf417_write_memory(symbol, format, &bytes, &size), PDF417_OK);
    alone.emplace_back(bytes, bytes + size);
    pdf417_free(bytes);
  }
  std::vector<std::vector<Bytes>> files(kThreads), memory(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (const char* format : kFormats) {
        const std::string path = dir.File("shared" + std::to_string(i) + "." + format);
        // A failed write adds nothing, so the list comes out shorter than the reference and the
        // comparison after the join fails.
        if (pdf417_write_file(symbol, format, path.c_str()) == PDF417_OK) files[i].push_back(ReadFileBytes(path));
        unsigned char* bytes = nullptr;
        std::size_t size = 0;
        if (pdf417_write_memory(symbol, format, &bytes, &size) == PDF417_OK) memory[i].emplace_back(bytes, bytes + size);
        pdf417_free(bytes);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    // The reference came from memory, so this also requires the file writer to give the same bytes
    // as the memory writer.
    EXPECT_EQ(files[i], alone) << "thread " << i;
    EXPECT_EQ(memory[i], alone) << "thread " << i;
  }
  pdf417_symbol_free(symbol);
  pdf417_options_free(options);
}

// Each thread's last error is its own, whatever the others do meanwhile.
TEST(CApiThreads, EachThreadKeepsItsOwnLastError) {
  std::vector<std::string> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      pdf417_options* options = pdf417_options_new();
      const std::string value = std::to_string(100 + i);
      for (int k = 0; k < 200; ++k) {
        // The values 100 to 115 are all above the limit of 30, so this call fails in every thread
        // and sets an error text that differs by thread.
        pdf417_options_set(options, "columns", value.c_str());
        if (i % 2) pdf417_options_set(options, "columns", "3");  // success, which clears it
      }
      // Read on the worker itself, since the text belongs to the calling thread, and copied into a
      // string that outlives it.
      if (i % 2 == 0) seen[i] = pdf417_last_error();
      pdf417_options_free(options);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads; i += 2) {
    EXPECT_EQ(seen[i], "columns: " + std::to_string(100 + i) + " is not 1 to 30 or auto");
  }
}

}  // namespace
