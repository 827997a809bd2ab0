// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The desktop clipboard of the native build. On X11 a selection lives only as
// long as the client that owns it, so the picture goes to pdf417-clipboard, a
// small program installed beside the library that owns CLIPBOARD until another
// client takes it: the picture outlives the call and the host, and the library
// itself starts no thread and links no X library.
#include "platform/native/clipboard.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/clipboard_protocol.h"
#include "platform/native/sigpipe_blocked.h"

extern char** environ;

namespace pdf417::native {
namespace {

using Clock = std::chrono::steady_clock;

// The helper is ready after a few round trips to the server.
constexpr auto kAnswerTimeout = std::chrono::seconds(5);
constexpr char kHelperName[] = "pdf417-clipboard";

std::string& HelperOverride() {
  static std::string path;
  return path;
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  void Close() { Reset(); }

 private:
  int fd_ = -1;
};

// Both ends close-on-exec and above the standard three, so that the spawn's
// dup2 onto 0 and 1 always makes a fresh descriptor without the flag.
bool MakePipe(Fd& readEnd, Fd& writeEnd) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  for (int& end : ends) {
    if (end >= 3) continue;
    const int moved = fcntl(end, F_DUPFD_CLOEXEC, 3);
    close(end);
    end = moved;
  }
  readEnd.Reset(ends[0]);
  writeEnd.Reset(ends[1]);
  return readEnd.get() >= 0 && writeEnd.get() >= 0;
}

// The file this code was loaded from: the shared library, or the program
// that links the core statically.
std::string FolderOfThisCode() {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&OfferOnClipboard), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) == 0) {
    return {};
  }
  std::string file = map != nullptr && map->l_name != nullptr ? map->l_name : "";
  if (file.empty()) {  // the main program has no name in the link map
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
    file.assign(path, static_cast<std::size_t>(length));
  }
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

// Beside the library as installed (lib/ or bin/ next to libexec/, which the
// build tree copies), else where the installation put it.
std::string FindHelper() {
  if (!HelperOverride().empty()) return HelperOverride();
  std::vector<std::string> candidates;
  if (const std::string folder = FolderOfThisCode(); !folder.empty()) {
    candidates.push_back(folder + "/" PDF417_CLIPBOARD_HELPER_FROM_LIBDIR);
    candidates.push_back(folder + "/../libexec/" + kHelperName);
  }
  candidates.push_back(PDF417_CLIPBOARD_HELPER_INSTALLED);
  for (const std::string& candidate : candidates) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Standard input and output are the two pipes, standard error is /dev/null,
// and nothing else of the host's reaches the helper; it gets a session of its
// own and the default signal handling, whatever the host ignores or blocks.
pid_t SpawnHelper(const std::string& path, int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  bool ready = posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0 &&
               posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO) == 0 &&
               posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
               posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
               posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETSIGDEF) == 0;
  pid_t pid = -1;
  char name[sizeof kHelperName];
  std::copy(std::begin(kHelperName), std::end(kHelperName), name);
  char* argv[] = {name, nullptr};
  if (ready && posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || errno != EAGAIN) return false;
    pollfd wait{fd, POLLOUT, 0};
    if (poll(&wait, 1, MillisecondsLeft(deadline)) == 0) return false;
  }
  return true;
}

bool SendPicture(int fd, platform::Bytes picture, Clock::time_point deadline) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  std::uint8_t header[kClipboardHeaderSize];
  for (std::size_t i = 0; i < sizeof header; ++i) {
    header[i] = static_cast<std::uint8_t>(std::uint64_t{picture.size()} >> (8 * i));
  }
  SigpipeBlocked quiet;
  return WriteAll(fd, header, sizeof header, deadline) &&
         WriteAll(fd, picture.data(), picture.size(), deadline);
}

// The helper's next byte; 0 on end of file or when the deadline passes. No
// deadline waits until the helper answers or exits.
std::uint8_t ReadAnswer(int fd, std::optional<Clock::time_point> deadline) {
  while (true) {
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, deadline ? MillisecondsLeft(*deadline) : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    std::uint8_t answer = 0;
    const ssize_t got = read(fd, &answer, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? answer : 0;
  }
}

bool SendTake(int fd) {
  SigpipeBlocked quiet;
  const std::uint8_t take = kClipboardTake;
  ssize_t written;
  do written = write(fd, &take, 1);
  while (written < 0 && errno == EINTR);
  return written == 1;
}

// The process spawned forks the one that stays and exits at once; one that
// does not (a wrong program in its place) is ended, so no zombie is left.
void Reap(pid_t pid) {
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  while (true) {
    const pid_t done = waitpid(pid, nullptr, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;  // ECHILD: the host reaped it
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    poll(nullptr, 0, 1);
  }
}

}  // namespace

void UseClipboardHelper(const char* path) { HelperOverride() = path != nullptr ? path : ""; }

bool OfferOnClipboard(platform::Bytes enhancedMetafile) {
  if (enhancedMetafile.empty() || enhancedMetafile.size() > kLargestClipboardPicture) return false;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;  // no X desktop to put it on
  const std::string helper = FindHelper();
  if (helper.empty()) return false;

  Fd pictureRead, pictureWrite, answerRead, answerWrite;
  if (!MakePipe(pictureRead, pictureWrite) || !MakePipe(answerRead, answerWrite)) return false;
  const auto deadline = Clock::now() + kAnswerTimeout;
  const pid_t pid = SpawnHelper(helper, pictureRead.get(), answerWrite.get());
  pictureRead.Close();
  answerWrite.Close();
  if (pid < 0) return false;
  // Until the helper is ready the wait is bounded; giving up closes both
  // pipes, and a helper that was about to take the selection leaves instead.
  const bool ready = SendPicture(pictureWrite.get(), enhancedMetafile, deadline) &&
                     ReadAnswer(answerRead.get(), deadline) == kClipboardReady;
  // Once told to take it, the helper may own the selection at any moment, so
  // only its answer (or its end) can say which way it went.
  const bool owner = ready && SendTake(pictureWrite.get()) &&
                     ReadAnswer(answerRead.get(), std::nullopt) == kClipboardOwner;
  pictureWrite.Close();
  answerRead.Close();
  Reap(pid);
  return owner;
}

}  // namespace pdf417::native
