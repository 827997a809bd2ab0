// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The X11 clipboard as another client sees it: xclip reads back what the
// library offered, on an Xvfb server that each test starts and stops itself.
#include "api/settings.h"
#include "platform/native/clipboard.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "output/output_records.h"
#include "base/little_endian.h"
#include "platform/native/emf_recorder.h"
#include "output/symbol_layout.h"
#include "support/decode.h"

// Offers pictures on the X11 clipboard and checks, from other processes and from a raw xcb client,
// what a paste returns and how the serving helper behaves. Each test runs against its own Xvfb
// server, and the DISPLAY variable is what ties the library, its helper, xclip and the xcb client
// to that server. Paste and Targets go through RunProgram, while HelpersOn looks for helpers in
// /proc. TearDown stops the server first and then expects the helpers to be gone. Spawned programs
// receive this environment, so changes made with setenv reach them.
extern char** environ;

namespace pdf417::native {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Picture = std::vector<std::uint8_t>;
using Folder = pdf417::testing::TempDir;

// Asks `done` before looking at the clock, so it runs at least once even when the timeout is zero
// or negative. It is not asked again after returning true, which matters for conditions that reap
// a child with waitpid.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Bytes that differ from chunk to chunk, so a chunk sent twice or out of
// order shows.
Picture Noise(std::size_t size, std::uint32_t seed) {
  Picture bytes(size);
  // The byte is taken from bits 16 to 23 because the low bits of such a generator repeat after
  // short periods. Wrapping unsigned arithmetic makes the result depend on size and seed alone.
  for (std::uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  return bytes;
}

void EndProcess(pid_t pid, std::chrono::milliseconds grace) {
  // With WNOHANG, waitpid gives 0 while the child still runs. The child's pid or an error such as
  // "no such child" both end the wait.
  if (!WaitUntil([&] { return waitpid(pid, nullptr, WNOHANG) != 0; }, grace)) {
    kill(pid, SIGKILL);
    // SIGKILL cannot be ignored, so this blocking wait ends soon, and it keeps the child from
    // staying behind as a zombie.
    waitpid(pid, nullptr, 0);
  }
}

struct Finished {
  int status = -1;  // the exit status; -1 when it did not end by itself in time
  Picture output;
};

// Runs a program without a shell, `input` on its standard input. Its output is
// collected when `capture`, else it goes to /dev/null and only the program's
// own exit is waited for (xclip -i leaves a child behind that serves the text).
Finished RunProgram(const std::vector<std::string>& arguments, const std::string& input = {},
                    bool capture = true) {
  int in[2], out[2];
  // Close-on-exec keeps both original pipe ends out of the new program. The copies that dup2
  // places on descriptors 0 and 1 do not carry the flag and survive.
  if (pipe2(in, O_CLOEXEC) != 0) return {};
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers refer to the strings in `arguments`, which outlive the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // The parent must give up its own write end, or the read loop would never see end of file after
  // the program exits.
  close(out[1]);
  Finished finished;
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return finished;
  }
  // The input goes in with a single write before any output is read, so it has to be small enough
  // for the pipe's buffer. The one caller that passes input sends nine bytes.
  if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "could not hand the input to " << arguments[0];
  }
  // Closing the write end is what tells the program that its input is complete.
  close(in[1]);
  // One deadline covers both collecting the output and waiting for the exit.
  const auto deadline = Clock::now() + 20s;
  std::uint8_t buffer[65536];
  while (capture && Clock::now() < deadline) {
    pollfd wait{out[0], POLLIN, 0};
    // The short poll lets the loop return to its deadline while the program is silent. A closed
    // pipe also wakes it, and the read then returns 0.
    if (poll(&wait, 1, 100) <= 0) continue;
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    finished.output.insert(finished.output.end(), buffer, buffer + got);
  }
  close(out[0]);
  int status = 0;
  // If reading used up the time, the remainder is zero or negative, and WaitUntil still checks
  // once for an exit that has already happened.
  if (WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
    // A program ended by a signal has no exit status and reports -1, so it cannot pass for a
    // success.
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    ADD_FAILURE() << arguments[0] << " did not finish";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return finished;
}

// An Xvfb server on a display number it picks itself, so that tests running
// side by side each have a clipboard of their own.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  // A copy would share the process id, and both objects would try to stop the same server.
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay() { Stop(); }

  // Returns true only once the server has announced its number. When a started server stays
  // silent, pid_ remains set, so Stop still ends it.
  bool Start() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 3 has to agree with the argument after -displayfd below.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "320x240x24",
                          nullptr};
    const int spawned =
        posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a server that dies early gives end of file here, and the
    // loop ends without waiting out its 20 seconds.
    close(ends[1]);
    if (spawned != 0) {
      // A failed spawn leaves the process id unspecified; -1 makes Stop do nothing.
      pid_ = -1;
      close(ends[0]);
      return false;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + 20s;
    // The number can arrive in pieces, so reading goes on to the newline that ends it: "7\n"
    // becomes the name ":7".
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
      pollfd wait{ends[0], POLLIN, 0};
      if (poll(&wait, 1, 100) <= 0) continue;
      char buffer[16];
      const ssize_t got = read(ends[0], buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    if (number.find('\n') == std::string::npos) return false;
    name_ = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  void Stop() {
    // Makes a second call harmless: TearDown stops the server and the destructor calls Stop again.
    if (pid_ < 0) return;
    kill(pid_, SIGTERM);
    EndProcess(pid_, 5s);
    pid_ = -1;
  }

  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Files under /proc report a size of 0, so the text is read up to end of file and not by size. A
// file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The clipboard helpers serving `display`, found by their program file and
// the DISPLAY they were started with.
std::vector<pid_t> HelpersOn(const std::string& display) {
  char helper[PATH_MAX];
  // The exe links in /proc hold resolved paths, so the helper's path must be resolved before the
  // two can be equal.
  if (realpath(PDF417_CLIPBOARD_HELPER_PATH, helper) == nullptr) return {};
  // The closing zero byte is part of the search, so that ":1" does not match a process on ":10".
  const std::string wanted = std::string("DISPLAY=") + display + '\0';
  std::vector<pid_t> found;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return {};
  while (const dirent* entry = readdir(processes)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Process folders have purely numeric names; entries such as "self" or "meminfo" are passed
    // over here.
    if (pid <= 0 || *end != '\0') continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    char program[PATH_MAX];
    const ssize_t length = readlink((folder + "/exe").c_str(), program, sizeof program - 1);
    // readlink adds no terminating zero, hence the explicit length. It fails for a process that
    // has just ended or may not be inspected, and that process is skipped.
    if (length <= 0 || std::string(program, static_cast<std::size_t>(length)) != helper) continue;
    // Variables in environ are separated by zero bytes. One more in front lets the first variable
    // match too, while the leading zero in the search keeps a name that merely ends in DISPLAY
    // from matching.
    const std::string environment = '\0' + ReadText(folder + "/environ");
    if (environment.find('\0' + wanted) != std::string::npos) found.push_back(static_cast<pid_t>(pid));
  }
  closedir(processes);
  return found;
}

// Parent and session from /proc/<pid>/stat: "pid (name) state ppid pgrp session ...".
std::pair<long, long> ParentAndSession(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  // The process name may itself contain spaces and parentheses, so parsing starts after the last
  // ')'. From "812 (a b) S 1 812 812" the result is parent 1, session 812. If the process is gone,
  // nothing parses and both stay -1.
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  char state = 0;
  long parent = -1, group = -1, session = -1;
  fields >> state >> parent >> group >> session;
  return {parent, session};
}

std::optional<Picture> Paste(const std::string& target) {
  Finished pasted = RunProgram({"xclip", "-selection", "clipboard", "-t", target, "-o"});
  // A non-zero exit is how a refused target shows up, so "no such format" becomes nullopt and
  // stays distinct from an empty picture.
  if (pasted.status != 0) return std::nullopt;
  return pasted.output;
}

// A failed paste gives an empty set, which no comparison with kOurTargets accepts. Using a set
// makes the order of the listed names irrelevant.
std::set<std::string> Targets() {
  const std::optional<Picture> listed = Paste("TARGETS");
  std::set<std::string> names;
  if (!listed) return names;
  std::istringstream lines(std::string(listed->begin(), listed->end()));
  for (std::string line; std::getline(lines, line);) names.insert(line);
  return names;
}

// Tests compare for equality, so an additional target fails them just as a missing one does.
const std::set<std::string> kOurTargets = {"TARGETS", "TIMESTAMP", "MULTIPLE", "image/emf",
                                           "image/x-emf"};

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
    display_ = server_.name();
    setenv("DISPLAY", display_.c_str(), 1);
  }

  void TearDown() override {
    // A failure row may have set another helper path; it is dropped here so that it does not carry
    // over into the next test.
    UseClipboardHelper(nullptr);
    server_.Stop();
    // A helper must leave with its server; none may stay behind the tests.
    const bool gone = WaitUntil([&] { return HelpersOn(display_).empty(); }, 5s);
    // Leftover helpers are killed before the expectation is reported, using the result saved
    // above, so one failing test does not burden the next.
    for (pid_t pid : HelpersOn(display_)) kill(pid, SIGKILL);
    EXPECT_TRUE(gone) << "a clipboard helper outlived its X server";
  }

  VirtualDisplay server_;
  std::string display_;
};

// Sizes around the pipe's buffer and around the largest single reply, which
// on Xvfb (65535 four-byte units a request, less ChangeProperty's 24-byte
// header) is 262116 bytes; the larger ones go by INCR.
struct SizeCase {
  const char* name;
  std::size_t size;
};
// GoogleTest finds this overload by argument type and prints the row's name where it would
// otherwise dump raw bytes.
void PrintTo(const SizeCase& row, std::ostream* out) { *out << row.name; }

class ClipboardSizeTest : public ClipboardTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ClipboardSizeTest, ReadsBackEveryByteUnderBothEmfNames) {
  const Picture picture = Noise(GetParam().size, static_cast<std::uint32_t>(GetParam().size));
  ASSERT_TRUE(OfferOnClipboard(picture));
  EXPECT_EQ(Targets(), kOurTargets);
  for (const char* target : {"image/emf", "image/x-emf"}) {
    const std::optional<Picture> pasted = Paste(target);
    ASSERT_TRUE(pasted) << target;
    EXPECT_EQ(pasted->size(), picture.size()) << target;
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to a megabyte of bytes; the
    // size check above gives the readable hint.
    EXPECT_TRUE(*pasted == picture) << target;
  }
}

// The limit is 65535 * 4 - 24 = 262116, so the two middle rows lie on either side of the switch to
// INCR. The odd sizes also cover pictures that do not fill a whole four-byte unit.
INSTANTIATE_TEST_SUITE_P(Sizes, ClipboardSizeTest,
                         ::testing::Values(SizeCase{"OneByte", 1},
                                           SizeCase{"BeyondPipeBuffer", 2 * 65536 + 3},
                                           SizeCase{"LargestSingleReply", 262116},
                                           SizeCase{"FirstIncremental", 262117},
                                           SizeCase{"Megabyte", 1 << 20},
                                           SizeCase{"MegabyteAndOne", (1 << 20) + 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ClipboardTest, ReplacesTextThatAnotherClientCopied) {
  ASSERT_EQ(RunProgram({"xclip", "-selection", "clipboard", "-i"}, "some text", false).status, 0);
  // Proves that the text really was on the clipboard, so its absence further down means it was
  // replaced.
  ASSERT_EQ(Paste("UTF8_STRING"), Picture({'s', 'o', 'm', 'e', ' ', 't', 'e', 'x', 't'}));

  const Picture picture = Noise(1000, 1);
  ASSERT_TRUE(OfferOnClipboard(picture));
  EXPECT_EQ(Targets(), kOurTargets);
  EXPECT_FALSE(Paste("UTF8_STRING"));
  EXPECT_EQ(Paste("image/emf"), picture);
}

TEST_F(ClipboardTest, SecondCallLeavesOnlyTheSecondPicture) {
  // The second picture is above the single-reply limit and the first is below it, so the
  // replacement also changes the way of transfer.
  const Picture first = Noise(5000, 1), second = Noise(300000, 2);
  ASSERT_TRUE(OfferOnClipboard(first));
  ASSERT_TRUE(OfferOnClipboard(second));
  EXPECT_EQ(Paste("image/emf"), second);
  // The first helper lost the selection and left.
  EXPECT_TRUE(WaitUntil([&] { return HelpersOn(display_).size() == 1; }, 3s))
      << HelpersOn(display_).size() << " helpers";
}

TEST_F(ClipboardTest, PictureOutlivesTheHost) {
  const Picture picture = Noise(400000, 3);
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  // _exit skips destructors and test reporting. A normal return would run the child's copy of the
  // fixture and stop the server that the parent still needs.
  if (host == 0) _exit(OfferOnClipboard(picture) ? 0 : 1);
  int status = 0;
  // The host has ended and been reaped before the paste, so the picture cannot be coming from it.
  ASSERT_EQ(waitpid(host, &status, 0), host);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(Paste("image/emf"), picture);
  const std::vector<pid_t> helpers = HelpersOn(display_);
  ASSERT_EQ(helpers.size(), 1u);
  const auto [parent, session] = ParentAndSession(helpers[0]);
  EXPECT_NE(parent, host);
  // A forked child inherits its parent's session, so the test's own session is also the host's.
  EXPECT_NE(session, getsid(0)) << "the helper stayed in the host's session";
}

// A descriptor the host left inheritable must not reach the helper: here the
// write end of a pipe, whose reader sees end of file only once every copy is
// closed.
TEST_F(ClipboardTest, HelperHoldsNoDescriptorOfTheHost) {
  int ends[2];
  // Plain pipe, unlike the pipe2 calls above: without close-on-exec, both ends are inheritable on
  // purpose.
  ASSERT_EQ(pipe(ends), 0);
  const bool offered = OfferOnClipboard(Noise(100, 4));
  // Drops the test's own write end before anything is asserted; from here on only a copy in the
  // helper could keep the pipe open.
  close(ends[1]);
  ASSERT_TRUE(offered);
  pollfd wait{ends[0], POLLIN, 0};
  // End of file makes the descriptor ready, so poll returns 1. Were a write end still open, it
  // would time out after two seconds and return 0.
  ASSERT_EQ(poll(&wait, 1, 2000), 1) << "the helper holds the host's pipe";
  char byte = 0;
  EXPECT_EQ(read(ends[0], &byte, 1), 0);
  close(ends[0]);
}

// Each row takes the clipboard away in one way; the call then fails within
// its few seconds and the picture already there stays.
struct FailureCase {
  const char* name;
  std::function<void(const Folder&)> breakClipboard;
};
void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

class ClipboardFailureTest : public ClipboardTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ClipboardFailureTest, ReturnsFalseAndKeepsThePicture) {
  const Picture before = Noise(2000, 5);
  // The first picture is offered while everything still works, so there is something to lose when
  // the second offer fails.
  ASSERT_TRUE(OfferOnClipboard(before));

  Folder folder;
  GetParam().breakClipboard(folder);
  const auto start = Clock::now();
  EXPECT_FALSE(OfferOnClipboard(Noise(2000, 6)));
  // One row's helper sleeps for 60 seconds, so this bound shows that the call gives up by itself
  // and does not wait for the helper to end.
  EXPECT_LT(Clock::now() - start, 8s);

  // xclip needs the real display again, because some rows removed or changed the variable.
  setenv("DISPLAY", display_.c_str(), 1);
  UseClipboardHelper(nullptr);
  EXPECT_EQ(Paste("image/emf"), before);
}

// A display number with no server: none of this machine's sockets.
std::string UnusedDisplay() {
  // Takes the first number from 1000 upwards that has no socket file, so a server already running
  // on a high number is stepped over.
  for (int number = 1000;; ++number) {
    struct stat info {};
    if (stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &info) != 0) {
      return ":" + std::to_string(number);
    }
  }
}

void UseProgram(const Folder& folder, const std::string& script) {
  const std::string path = folder.File("pdf417-clipboard");
  // The temporary stream closes at the end of this statement. The script is then complete and no
  // longer open for writing, which Linux requires before it can be executed.
  std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
  chmod(path.c_str(), 0700);
  UseClipboardHelper(path.c_str());
}

// The rows cover three stages: no usable display, no helper to start, and a helper that starts but
// does not confirm. In the sleeping row, exec replaces the shell, so the process that was started
// is the sleep itself.
INSTANTIATE_TEST_SUITE_P(
    Failures, ClipboardFailureTest,
    ::testing::Values(
        FailureCase{"NoDisplay", [](const Folder&) { unsetenv("DISPLAY"); }},
        FailureCase{"EmptyDisplay", [](const Folder&) { setenv("DISPLAY", "", 1); }},
        FailureCase{"UnreachableDisplay",
                    [](const Folder&) { setenv("DISPLAY", UnusedDisplay().c_str(), 1); }},
        FailureCase{"HelperMissing",
                    [](const Folder& folder) {
                      // Only the path is set; no file is created at it.
                      UseClipboardHelper(folder.File("pdf417-clipboard").c_str());
                    }},
        FailureCase{"HelperExitsWithoutAnswer",
                    [](const Folder& folder) { UseProgram(folder, "exit 0"); }},
        FailureCase{"HelperNeverAnswers",
                    [](const Folder& folder) { UseProgram(folder, "exec sleep 60"); }},
        FailureCase{"HelperAnswersNo",
                    [](const Folder& folder) {
                      // Reads its whole input before answering, so the refusal comes as an answer
                      // and not as a broken pipe.
                      UseProgram(folder, "cat >/dev/null; printf N");
                    }}),
    [](const auto& row) { return std::string(row.param.name); });

// The clipboard holds exactly the metafile that the EMF path records for
// the same settings; the largest symbol's goes by INCR.
struct SymbolCase {
  const char* name;
  std::function<void(SymbolRecords&)> configure;
};
void PrintTo(const SymbolCase& row, std::ostream* out) { *out << row.name; }

class ClipboardSymbolTest : public ClipboardTest,
                            public ::testing::WithParamInterface<SymbolCase> {
 protected:
  // Builds new records on every call, always from the defaults plus the row's changes, so the two
  // paths in the test start from equal but separate settings.
  SymbolRecords Configured() const {
    SymbolRecords records{};
    Colors colors;
    SetDefault(records.settings, records.codewords, colors);
    GetParam().configure(records);
    return records;
  }
  const Colors colors_{RgbColor(250, 240, 200), RgbColor(20, 0, 90)};
};

TEST_P(ClipboardSymbolTest, HoldsTheMetafileOfTheEmfPath) {
  SymbolRecords recorded = Configured();
  EmfRecorder recorder(recorded.settings.imageWidth, recorded.settings.imageHeight,
                       platform::ScreenResolution());
  ASSERT_TRUE(DrawSymbolOn(recorded, colors_, recorder));
  const platform::Bytes metafile = recorder.Finish();
  // Guards the comparison: with an empty recording, an empty paste would count as equal.
  ASSERT_FALSE(metafile.empty());

  // A second set of records, so nothing that drawing did to the first can influence the copy.
  SymbolRecords copied = Configured();
  ASSERT_TRUE(CopyToClipboard(copied, colors_));
  const std::optional<Picture> pasted = Paste("image/emf");
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->size(), metafile.size());
  EXPECT_TRUE(*pasted == Picture(metafile.begin(), metafile.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, ClipboardSymbolTest,
    ::testing::Values(
        SymbolCase{"Default", [](SymbolRecords&) {}},
        SymbolCase{"LargestSymbol",
                   [](SymbolRecords& records) {
                     const std::vector<std::uint8_t> message(480, 'x');
                     SetMessageBytes(records.settings, message);
                     SetInfo1(records.settings, 7, 0.05, 2.0, 0);  // 928 codewords: 426 KB
                     SetInfo2(records.settings, 29, 29, 1, 2);
                     SetSize(records.settings, 2000, 2000);
                   }}),
    [](const auto& row) { return std::string(row.param.name); });

// A host as hosts are: a process that loads the shared library, copies and
// exits. The library finds its helper from its own file, and the picture stays.
TEST_F(ClipboardTest, SharedLibraryHostCopiesAndExits) {
  // Loading happens in a child, so the library and its settings never enter the test process, and
  // the copying process is gone before the paste.
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    // RTLD_NOW turns an unresolved symbol into a failed load, reported as exit code 10. RTLD_LOCAL
    // keeps the library's symbols apart from the same code linked into this test.
    void* library = dlopen(PDF417_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) _exit(10);
    // Not PDF417SetDefault: the colours are the user's and other tests own them.
    reinterpret_cast<void (*)(std::int32_t, std::int32_t)>(dlsym(library, "PDF417SetSize"))(400, 200);
    // dlsym returns an untyped address, so the signatures written here must match the exports
    // exactly; the compiler cannot check them.
    reinterpret_cast<void (*)(std::int32_t, double, double, std::uint8_t)>(
        dlsym(library, "PDF417SetInfo1"))(2, 0.07, 3.0, 0);
    reinterpret_cast<void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t)>(
        dlsym(library, "PDF417SetInfo2"))(10, 2, 0, 0);
    reinterpret_cast<void (*)(const char*)>(dlsym(library, "PDF417SetMessage"))("from a host");
    auto copy = reinterpret_cast<std::uint8_t (*)()>(dlsym(library, "PDF417CopyToClipboard"));
    // Copied into a string first, because the pointer from getenv need not stay valid after
    // unsetenv.
    const std::string display = getenv("DISPLAY");
    unsetenv("DISPLAY");
    // The failing call comes first, so the later success also shows that a failure does not stick
    // within the process.
    if (copy() != 0) _exit(11);
    setenv("DISPLAY", display.c_str(), 1);
    _exit(copy() == 1 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(host, &status, 0), host);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "10: no library, 11: 1 without DISPLAY, 12: 0 with it";

  const std::optional<Picture> pasted = Paste("image/emf");
  ASSERT_TRUE(pasted);
  // Makes sure that the fields read below, at offsets 40 and 48, lie inside the data.
  ASSERT_GE(pasted->size(), 108u);
  EXPECT_EQ(GetU32(pasted->data()), 1u) << "EMR_HEADER";
  // In little-endian order the value is the bytes 20 45 4D 46, which spell a space and "EMF".
  EXPECT_EQ(GetU32(pasted->data() + 40), 0x464D4520u) << "the \" EMF\" signature";
  EXPECT_EQ(GetU32(pasted->data() + 48), pasted->size()) << "the header's byte count";
}

// What xclip cannot ask: MULTIPLE and TIMESTAMP, read by a small xcb client.
class SelectionClient {
 public:
  SelectionClient() : connection_(xcb_connect(nullptr, nullptr)) {
    // xcb_connect returns an object even on failure. window_ then stays None, which connected()
    // reports, and the destructor still has to release the connection.
    if (xcb_connection_has_error(connection_)) return;
    window_ = xcb_generate_id(connection_);
    // Without this mask the server would send no PropertyNotify, and ServerTime would wait
    // forever.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_,
                      xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root, 0, 0, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  }
  SelectionClient(const SelectionClient&) = delete;
  SelectionClient& operator=(const SelectionClient&) = delete;
  ~SelectionClient() { xcb_disconnect(connection_); }

  bool connected() const { return window_ != XCB_NONE; }

  xcb_atom_t Atom(const char* name) {
    Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(strlen(name)), name),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
  }

  // The server's time now, from the PropertyNotify of an empty append.
  xcb_timestamp_t ServerTime() {
    const xcb_atom_t stamp = Atom("CLIENT_TIMESTAMP");
    // Appending zero bytes leaves the content as it is but still raises the event that carries the
    // time.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, stamp, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    // xcb buffers requests, and waiting for an event does not send them, so without the flush both
    // sides would wait.
    xcb_flush(connection_);
    // Other events are read and dropped. A null event means the connection broke, which ends the
    // loop with 0.
    while (Owned<xcb_generic_event_t> event{xcb_wait_for_event(connection_)}) {
      if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
      if (notify->atom == stamp) return notify->time;
    }
    return 0;
  }

  void SetAtoms(xcb_atom_t property, xcb_atom_t type, const std::vector<xcb_atom_t>& atoms) {
    // With format 32 the length counts atoms, not bytes.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, property, type, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
  }

  // Asks for CLIPBOARD as `target` into `property`; the property the owner
  // answers with, None for a refusal.
  xcb_atom_t Convert(xcb_atom_t target, xcb_atom_t property) {
    xcb_convert_selection(connection_, window_, Atom("CLIPBOARD"), target, property,
                          XCB_CURRENT_TIME);
    xcb_flush(connection_);
    while (Owned<xcb_generic_event_t> event{xcb_wait_for_event(connection_)}) {
      // The owner delivers this event through SendEvent, which sets the top bit of the type; the
      // mask removes it. Property events caused by the owner's writes are skipped on the way.
      if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) continue;
      return reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property;
    }
    return XCB_NONE;
  }

  struct Property {
    // None as the type means that the property does not exist, which is how a test sees that
    // nothing was written.
    xcb_atom_t type = XCB_NONE;
    std::uint8_t format = 0;
    std::vector<std::uint8_t> bytes;
  };
  Property Read(xcb_atom_t property) {
    Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr));
    if (!reply) return {};
    const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    return {reply->type, reply->format,
            {value, value + xcb_get_property_value_length(reply.get())}};
  }

 private:
  struct Free {
    // xcb allocates replies and events with malloc, so they must go back through free, not delete.
    void operator()(void* memory) const { std::free(memory); }
  };
  template <typename T>
  using Owned = std::unique_ptr<T, Free>;

  xcb_connection_t* connection_;
  xcb_window_t window_ = XCB_NONE;
};

std::vector<xcb_atom_t> AtomsOf(const SelectionClient::Property& property) {
  std::vector<xcb_atom_t> atoms(property.bytes.size() / 4);
  // Copied because a byte buffer promises no alignment for 32-bit atoms; trailing bytes short of a
  // whole atom are ignored.
  std::memcpy(atoms.data(), property.bytes.data(), atoms.size() * 4);
  return atoms;
}

TEST_F(ClipboardTest, ServesMultipleAndTheTimeOfOwnership) {
  SelectionClient client;
  ASSERT_TRUE(client.connected());
  const xcb_timestamp_t before = client.ServerTime();
  // Small enough for a single reply: the client reads properties as they are and does not follow
  // the INCR protocol.
  const Picture picture = Noise(3000, 7);
  ASSERT_TRUE(OfferOnClipboard(picture));
  const xcb_timestamp_t after = client.ServerTime();

  const xcb_atom_t emf = client.Atom("image/emf"), text = client.Atom("UTF8_STRING"),
                   stamp = client.Atom("TIMESTAMP"), pairType = client.Atom("ATOM_PAIR");
  const xcb_atom_t first = client.Atom("FIRST"), second = client.Atom("SECOND"),
                   third = client.Atom("THIRD"), list = client.Atom("LIST");
  // The list holds pairs of a target and the property to put it in: picture, unavailable text,
  // timestamp. The refused pair sits in the middle to show that serving continues after it.
  client.SetAtoms(list, pairType, {emf, first, text, second, stamp, third});
  ASSERT_EQ(client.Convert(client.Atom("MULTIPLE"), list), list);
  // The pair it cannot serve comes back with None for its property.
  const SelectionClient::Property pairs = client.Read(list);
  EXPECT_EQ(pairs.type, pairType);
  EXPECT_EQ(AtomsOf(pairs), std::vector<xcb_atom_t>({emf, first, text, XCB_NONE, stamp, third}));
  const SelectionClient::Property served = client.Read(first);
  EXPECT_EQ(served.type, emf);
  EXPECT_EQ(served.format, 8);
  EXPECT_TRUE(served.bytes == picture);
  // The refused pair's property was never written.
  EXPECT_EQ(client.Read(second).type, static_cast<xcb_atom_t>(XCB_NONE));

  // Ownership was taken at a time of the server, between the two readings.
  const SelectionClient::Property owned = client.Read(third);
  ASSERT_EQ(owned.type, static_cast<xcb_atom_t>(XCB_ATOM_INTEGER));
  // Checked before GetU32 reads four bytes from the buffer.
  ASSERT_EQ(owned.bytes.size(), 4u);
  const std::uint32_t since = GetU32(owned.bytes.data());
  EXPECT_GE(since, before);
  EXPECT_LE(since, after);

  // A target it does not have is refused as a whole.
  EXPECT_EQ(client.Convert(text, second), static_cast<xcb_atom_t>(XCB_NONE));
}

}  // namespace
}  // namespace pdf417::native
