// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace pdf417::native {

// Writing to a pipe or FIFO whose reader has gone must fail with EPIPE, not
// kill the host; a SIGPIPE raised meanwhile on this thread is taken back
// before the host's mask returns.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;
  ~SigpipeBlocked() {
    sigset_t pending;
    if (!wasPending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t pipe_, previous_;
  bool wasPending_ = false;
};

}  // namespace pdf417::native
