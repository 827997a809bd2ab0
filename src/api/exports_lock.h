// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

// The ten exports share the process's records (settings, codewords, render
// state), so they take turns: each holds one process-wide lock for its whole
// body. Two threads then see each other's settings at worst, never a torn
// record. MinGW's default thread model has no std::mutex, hence the slim
// reader/writer lock there, which needs no set-up and no clean-up.

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include <mutex>
#endif

namespace pdf417 {

class ExportsLock {
 public:
  ExportsLock() { Acquire(); }
  ExportsLock(const ExportsLock&) = delete;
  ExportsLock& operator=(const ExportsLock&) = delete;
  ~ExportsLock() { Release(); }

 private:
#ifdef _WIN32
  static SRWLOCK& Lock() {
    static SRWLOCK lock = SRWLOCK_INIT;
    return lock;
  }
  static void Acquire() { AcquireSRWLockExclusive(&Lock()); }
  static void Release() { ReleaseSRWLockExclusive(&Lock()); }
#else
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static void Acquire() { Lock().lock(); }
  static void Release() { Lock().unlock(); }
#endif
};

}  // namespace pdf417
