// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "batch.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "progress.h"

namespace pdf417::tool {
namespace {

const char* SignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

struct Slot {
  Record record;
  std::string path;
  std::size_t nameTakenBy = 0;  // the earlier line whose file has this one's name; 0 when none
  JobResult result;
  // Set by the worker and cleared by the reader, both under the lock. A true left from the ring's
  // last lap is not mistaken for a new result, because reporting stops at nextRead_.
  bool done = false;
};

class Pipeline {
 public:
  // The settings, the reader and both streams are held by reference and must outlive the pipeline.
  // The ring has 8 slots a job and 8 more: 40 for 4 jobs.
  Pipeline(const BatchSettings& settings, RecordReader& reader, std::ostream& out, std::ostream& err)
      : settings_(settings), reader_(reader), out_(out), err_(err),
        bar_(err, settings.totalBytes, settings.columns),
        slots_(static_cast<std::size_t>(settings.jobs) * 8 + 8) {}

  void Read() {
    Record record;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (nextRead_ - nextReport_ >= slots_.size()) {
          readerWaits_ = true;
          readerWakes_.wait(lock, [this] { return nextRead_ - nextReport_ < slots_.size() || stopSignal_ != 0; });
          readerWaits_ = false;
        }
        if (stopSignal_ != 0) break;
      }
      if (!reader_.Next(record)) break;
      // Named here, in the input's order, so that of two lines with one name
      // the first keeps it whichever thread is faster.
      std::string path = settings_.pattern.Expand(record.number, record.bytes);
      std::size_t takenBy = 0;
      if (settings_.pattern.HasLine()) {
        const auto [at, added] = names_.try_emplace(path, record.number);
        if (!added) takenBy = at->second;
      }
      std::lock_guard lock(mutex_);
      if (stopSignal_ != 0) break;  // read after the signal: not begun
      Slot& slot = slots_[nextRead_ % slots_.size()];
      std::swap(slot.record, record);
      std::swap(slot.path, path);
      slot.nameTakenBy = takenBy;
      slot.done = false;
      ++nextRead_;
      if (idleWorkers_ > 0) workerWakes_.notify_one();
    }
    std::lock_guard lock(mutex_);
    inputEnded_ = true;
    workerWakes_.notify_all();
    if (Over()) finished_.notify_all();
  }

  // Each worker encodes the oldest record not yet taken. The one that
  // finishes the oldest record not yet reported reports every finished one
  // from there, so no thread is woken just to report.
  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        if (nextWork_ == nextRead_ && !inputEnded_) {
          ++idleWorkers_;
          workerWakes_.wait(lock, [this] { return nextWork_ < nextRead_ || inputEnded_ || stopSignal_ != 0; });
          --idleWorkers_;
        }
        if (nextWork_ == nextRead_ || stopSignal_ != 0) return;
        index = nextWork_++;
      }
      Slot& slot = slots_[index % slots_.size()];  // this thread's alone until it is marked done
      slot.result = Process(slot);
      std::lock_guard lock(mutex_);
      slot.done = true;
      if (index != nextReport_) continue;
      while (nextReport_ < nextRead_ && slots_[nextReport_ % slots_.size()].done) {
        Report(slots_[nextReport_ % slots_.size()]);
        ++nextReport_;
      }
      // The reader is woken once half the ring is free, not for every slot.
      if (readerWaits_ && nextRead_ - nextReport_ <= slots_.size() / 2) readerWakes_.notify_one();
      if (Over()) finished_.notify_all();
    }
  }

  // On the calling thread: the progress until the end, then the summary.
  int Finish() {
    std::unique_lock lock(mutex_);
    auto done = [this] { return Over(); };
    while (!done()) {
      if (settings_.progress) {
        finished_.wait_for(lock, std::chrono::milliseconds(100), done);
        bar_.Update(written_, failed_, offset_);
      } else {
        finished_.wait(lock, done);
      }
    }
    if (settings_.progress) bar_.Finish();
    int status = status_;
    if (stopSignal_ != 0) {
      err_ << "pdf417: stopped by " << SignalName(stopSignal_) << " after line " << lastReported_
           << ": the files begun were finished, and no later line was written\n";
    }
    if (reader_.failed()) {
      const std::string why = reader_.error();
      err_ << "pdf417: cannot read " << settings_.inputName;
      if (nextRead_ > 0) err_ << " after line " << nextRead_;
      err_ << (why.empty() ? "" : ": ") << why << "\n";
      status = std::max(status, static_cast<int>(kExitInputOutput));
    }
    if (!settings_.quiet) {
      err_ << "pdf417: " << written_ << (written_ == 1 ? " symbol" : " symbols") << " written";
      if (failed_ > 0) err_ << ", " << failed_ << " failed (the first at line " << firstFailure_ << ")";
      err_ << "\n";
    }
    if (stopSignal_ != 0) status = 128 + stopSignal_;
    return status;
  }

  // From the signal thread: no new line is begun, those begun are finished
  // and told, and a read that waits for input ends.
  void Stop(int signal) {
    {
      std::lock_guard lock(mutex_);
      stopSignal_ = signal;
      readerWakes_.notify_all();
      workerWakes_.notify_all();
      if (Over()) finished_.notify_all();
    }
    reader_.Interrupt();
  }

 private:
  JobResult Process(const Slot& slot) {
    const Record& record = slot.record;
    JobResult result;
    if (record.tooLong) {
      result.status = kExitNotEncodable;
      result.error = "longer than the " + std::to_string(kLargestMessage) + " bytes that any symbol can hold";
      return result;
    }
    if (slot.nameTakenBy > 0) {
      result.status = kExitInputOutput;
      result.error = "not written: its file " + slot.path + " is line " + std::to_string(slot.nameTakenBy) +
                     "'s; {n} in the name keeps the files apart";
      return result;
    }
    try {
      return RunJob(settings_.job, record.bytes, slot.path, record.number);
    } catch (const std::bad_alloc&) {
      // One line too large for the memory left; the others may still fit.
      result.status = kExitInputOutput;
      result.error = "out of memory";
      return result;
    }
  }

  // Under the lock: every line read has been told, or, once stopped, every
  // line begun.
  bool Over() const {
    return inputEnded_ && (nextReport_ == nextRead_ || (stopSignal_ != 0 && nextReport_ == nextWork_));
  }

  // Under the lock, in the input's order.
  void Report(Slot& slot) {
    const Record& record = slot.record;
    lastReported_ = record.number;
    const JobResult& result = slot.result;
    offset_ = record.endOffset;
    const bool speaks = !result.error.empty() || (!settings_.quiet && !result.warnings.empty());
    if (speaks && settings_.progress) bar_.Finish();
    const std::string where = "pdf417: line " + std::to_string(record.number) + ": ";
    if (!settings_.quiet) {
      // A warning that the settings alone cause would come with every line:
      // each text is told once, for the first line that has it.
      for (const std::string& warning : result.warnings) {
        if (toldWarnings_.contains(warning)) continue;
        if (toldWarnings_.size() < kWarningsRemembered) toldWarnings_.insert(warning);
        err_ << where << "warning: " << warning << "\n";
      }
    }
    if (result.status != kExitWritten) {
      err_ << where << result.error << "\n";
      if (failed_++ == 0) firstFailure_ = record.number;
      status_ = std::max(status_, result.status);
    } else {
      ++written_;
    }
    if (!result.info.empty()) {
      if (settings_.job.info != InfoStyle::kJson) out_ << "line " << record.number << ":\n";
      out_ << result.info;
    }
    if (settings_.progress && speaks) bar_.Update(written_, failed_, offset_, true);
    slot.result = JobResult();
  }

  const BatchSettings& settings_;
  RecordReader& reader_;
  std::ostream& out_;
  std::ostream& err_;
  ProgressBar bar_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable readerWakes_, workerWakes_, finished_;
  std::size_t nextRead_ = 0, nextWork_ = 0, nextReport_ = 0;
  int idleWorkers_ = 0;
  bool readerWaits_ = false, inputEnded_ = false;
  std::uint64_t written_ = 0, failed_ = 0, firstFailure_ = 0, offset_ = 0;
  int status_ = kExitWritten;
  int stopSignal_ = 0;
  std::size_t lastReported_ = 0;
  static constexpr std::size_t kWarningsRemembered = 256;
  std::set<std::string> toldWarnings_;
  // The names that {line} gave, each with its line: the reader's alone.
  std::unordered_map<std::string, std::size_t> names_;
};

}  // namespace

int RunBatch(const BatchSettings& settings, RecordReader& reader, std::ostream& out, std::ostream& err) {
  Pipeline pipeline(settings, reader, out, err);
  // SIGTERM, SIGINT and SIGHUP are taken by a thread of their own, blocked in
  // every other, so that no file is cut short by one: the library writes
  // each under a temporary name and renames it, and that is finished.
  sigset_t stopping, previous;
  sigemptyset(&stopping);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopping, signal);
  pthread_sigmask(SIG_BLOCK, &stopping, &previous);
  reader.MakeInterruptible();
  std::atomic<bool> over{false};
  std::thread watcher([&] {
    int signal = 0;
    if (sigwait(&stopping, &signal) == 0 && !over.load()) pipeline.Stop(signal);
  });
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(settings.jobs) + 1);
  threads.emplace_back([&pipeline] { pipeline.Read(); });
  for (int i = 0; i < settings.jobs; ++i) threads.emplace_back([&pipeline] { pipeline.Work(); });
  const int status = pipeline.Finish();
  for (std::thread& thread : threads) thread.join();
  // The signal thread waits still unless a signal came: one of its own ends it.
  over.store(true);
  pthread_kill(watcher.native_handle(), SIGHUP);
  watcher.join();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return status;
}

}  // namespace pdf417::tool
