// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "batch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "progress.h"

namespace pdf417::tool {
namespace {

struct Slot {
  Record record;
  JobResult result;
  bool done = false;
};

class Pipeline {
 public:
  Pipeline(const BatchSettings& settings, RecordReader& reader)
      : settings_(settings), reader_(reader), slots_(static_cast<std::size_t>(settings.jobs) * 4 + 4) {}

  void Read() {
    Record record;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        readerWakes_.wait(lock, [this] { return nextRead_ - nextReport_ < slots_.size() || stopped_; });
        if (stopped_) break;
      }
      if (!reader_.Next(record)) break;
      std::lock_guard lock(mutex_);
      Slot& slot = slots_[nextRead_ % slots_.size()];
      std::swap(slot.record, record);
      slot.done = false;
      ++nextRead_;
      workerWakes_.notify_one();
    }
    std::lock_guard lock(mutex_);
    inputEnded_ = true;
    workerWakes_.notify_all();
    reporterWakes_.notify_all();
  }

  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        workerWakes_.wait(lock, [this] { return nextWork_ < nextRead_ || inputEnded_; });
        if (nextWork_ == nextRead_) return;
        index = nextWork_++ % slots_.size();
      }
      Slot& slot = slots_[index];  // this thread's alone until it is marked done
      slot.result = Process(slot.record);
      std::lock_guard lock(mutex_);
      slot.done = true;
      reporterWakes_.notify_one();
    }
  }

  // On the calling thread: the results in order, the progress and the summary.
  int Report(std::ostream& out, std::ostream& err) {
    ProgressBar bar(err, settings_.totalBytes, settings_.columns);
    std::uint64_t written = 0, failed = 0, firstFailure = 0, offset = 0;
    int status = kExitWritten;
    Record record;
    JobResult result;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        auto ready = [this] {
          return (nextReport_ < nextRead_ && slots_[nextReport_ % slots_.size()].done) ||
                 (inputEnded_ && nextReport_ == nextRead_);
        };
        if (settings_.progress) {
          reporterWakes_.wait_for(lock, std::chrono::milliseconds(100), ready);
        } else {
          reporterWakes_.wait(lock, ready);
        }
        if (!ready()) {
          lock.unlock();
          bar.Update(written, failed, offset);
          continue;
        }
        if (nextReport_ == nextRead_) break;
        Slot& slot = slots_[nextReport_ % slots_.size()];
        std::swap(record, slot.record);
        std::swap(result, slot.result);
        ++nextReport_;
        readerWakes_.notify_one();
      }
      offset = record.endOffset;
      const std::string where = "pdf417: line " + std::to_string(record.number) + ": ";
      const bool speaks = !result.error.empty() || (!settings_.quiet && !result.warnings.empty());
      if (speaks && settings_.progress) bar.Finish();
      if (!settings_.quiet) {
        for (const std::string& warning : result.warnings) err << where << "warning: " << warning << "\n";
      }
      if (result.status != kExitWritten) {
        err << where << result.error << "\n";
        if (failed++ == 0) firstFailure = record.number;
        status = std::max(status, result.status);
      } else {
        ++written;
      }
      if (!result.info.empty()) {
        if (settings_.job.info == InfoStyle::kText) out << "line " << record.number << ":\n";
        out << result.info;
      }
      if (settings_.progress) bar.Update(written, failed, offset);
    }
    if (settings_.progress) bar.Finish();
    if (reader_.failed()) {
      err << "pdf417: cannot read the batch input after line " << nextRead_ << "\n";
      status = std::max(status, static_cast<int>(kExitInputOutput));
    }
    if (!settings_.quiet) {
      err << "pdf417: " << written << (written == 1 ? " symbol" : " symbols") << " written";
      if (failed > 0) err << ", " << failed << " failed (the first at line " << firstFailure << ")";
      err << "\n";
    }
    return status;
  }

  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    readerWakes_.notify_all();
  }

 private:
  JobResult Process(const Record& record) {
    if (record.tooLong) {
      JobResult result;
      result.status = kExitNotEncodable;
      result.error = "longer than the " + std::to_string(kLargestMessage) + " bytes that any symbol can hold";
      return result;
    }
    return RunJob(settings_.job, record.bytes, settings_.pattern.Expand(record.number, record.bytes), record.number);
  }

  const BatchSettings& settings_;
  RecordReader& reader_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable readerWakes_, workerWakes_, reporterWakes_;
  std::size_t nextRead_ = 0, nextWork_ = 0, nextReport_ = 0;
  bool inputEnded_ = false, stopped_ = false;
};

}  // namespace

int RunBatch(const BatchSettings& settings, RecordReader& reader, std::ostream& out, std::ostream& err) {
  Pipeline pipeline(settings, reader);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(settings.jobs) + 1);
  threads.emplace_back([&pipeline] { pipeline.Read(); });
  for (int i = 0; i < settings.jobs; ++i) threads.emplace_back([&pipeline] { pipeline.Work(); });
  const int status = pipeline.Report(out, err);
  pipeline.Stop();
  for (std::thread& thread : threads) thread.join();
  return status;
}

}  // namespace pdf417::tool
