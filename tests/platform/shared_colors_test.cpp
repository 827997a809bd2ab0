// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The shared colour object of the native build. Which object a process uses
// is settled once, at its first colour call, so every case runs in a child of
// its own, on an object named for the case that the parent prepares and reads.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/native/shared_colors.h"
#include "platform/platform.h"

namespace {

constexpr std::uint32_t kPresetBackground = 0x00112233, kPresetBar = 0x00445566;
constexpr std::uint32_t kStoredBar = 0x000000FF;

struct ObjectCase {
  const char* name;
  bool precreate;       // else the child creates it
  mode_t mode;
  off_t size;
  bool otherOwner;      // chown to nobody: only root can make such an object
  bool used;            // whether the child must take it for its colours
  std::uint32_t presetBackground = kPresetBackground, presetBar = kPresetBar;
  // What the child reads from a preset object of its size: a colour a host
  // could set, red, green and blue only.
  std::uint32_t seenBackground = kPresetBackground, seenBar = kPresetBar;
};

void PrintTo(const ObjectCase& object, std::ostream* out) { *out << object.name; }

struct Seen {
  std::uint32_t background = 0, bar = 0;
};

class SharedColorObject : public ::testing::TestWithParam<ObjectCase> {
 protected:
  void SetUp() override {
    name_ = "/pdf417-test-" + std::to_string(getpid()) + "-" + GetParam().name;
    shm_unlink(name_.c_str());
  }
  void TearDown() override { shm_unlink(name_.c_str()); }

  // In a fresh process: the colours it finds, after which it stores a bar colour.
  Seen RunChild() {
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
      pdf417::native::UseSharedColorObject(name_.c_str());
      const pdf417::Colors colors = pdf417::platform::LoadSharedColors();
      pdf417::platform::StoreBarColor(kStoredBar);
      const Seen seen{colors.backgroundColor, colors.barColor};
      _exit(write(channel[1], &seen, sizeof seen) == sizeof seen ? 0 : 1);
    }
    Seen seen;
    close(channel[1]);
    EXPECT_EQ(read(channel[0], &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not finish cleanly";
    return seen;
  }

  std::string name_;
};

TEST_P(SharedColorObject, IsUsedOnlyWhenPrivateToItsUserAndOfItsSize) {
  const ObjectCase& object = GetParam();
  if (object.otherOwner && geteuid() != 0) GTEST_SKIP() << "only root can give an object to another user";
  int fd = -1;
  if (object.precreate) {
    fd = shm_open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, object.mode), 0);  // the umask cannot take bits away here
    ASSERT_EQ(ftruncate(fd, object.size), 0);
    if (object.size >= 8) {
      const std::uint32_t preset[2] = {object.presetBackground, object.presetBar};
      ASSERT_EQ(pwrite(fd, preset, sizeof preset, 0), static_cast<ssize_t>(sizeof preset));
    }
    if (object.otherOwner) {
      ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    }
  }

  const Seen seen = RunChild();

  if (!object.precreate) fd = shm_open(name_.c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0) << "the object is gone";
  struct stat info {};
  ASSERT_EQ(fstat(fd, &info), 0);
  std::uint32_t now[2] = {};
  const bool readable = info.st_size >= 8 && pread(fd, now, sizeof now, 0) == static_cast<ssize_t>(sizeof now);
  close(fd);

  if (!object.precreate || object.used) {
    EXPECT_EQ(info.st_size, 8);
  }
  if (!object.precreate) {
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a new object must be its user's alone";
    EXPECT_EQ(info.st_uid, geteuid());
  }
  if (object.used) {
    const bool preset = object.precreate && object.size == 8;
    const std::uint32_t background = preset ? object.seenBackground : 0x00FFFFFF;
    const std::uint32_t bar = preset ? object.seenBar : 0x00000000;
    EXPECT_EQ(seen.background, background);
    EXPECT_EQ(seen.bar, bar);
    ASSERT_TRUE(readable);
    EXPECT_EQ(now[1], kStoredBar) << "the stored colour did not reach the object";
  } else {
    // The process keeps colours of its own, and the object is not touched.
    EXPECT_EQ(seen.background, 0x00FFFFFFu);
    EXPECT_EQ(seen.bar, 0x00000000u);
    EXPECT_EQ(info.st_size, object.size);
    if (object.size >= 8) {
      ASSERT_TRUE(readable);
      EXPECT_EQ(now[0], object.presetBackground);
      EXPECT_EQ(now[1], object.presetBar);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Objects, SharedColorObject,
    ::testing::Values(ObjectCase{"created_fresh", false, 0600, 8, false, true},
                      ObjectCase{"private_and_of_its_size", true, 0600, 8, false, true},
                      // Bytes ff ff ff ff 05 00 00 01: a palette index and an invalid colour to GDI.
                      ObjectCase{"high_bytes_set", true, 0600, 8, false, true, 0xFFFFFFFF, 0x01000005,
                                 0x00FFFFFF, 0x00000005},
                      ObjectCase{"readable_by_the_group", true, 0640, 8, false, false},
                      ObjectCase{"writable_by_others", true, 0606, 8, false, false},
                      // Its maker has not filled it yet, or was killed first: filled white and black.
                      ObjectCase{"not_yet_filled", true, 0600, 0, false, true},
                      ObjectCase{"too_small", true, 0600, 4, false, false},
                      ObjectCase{"too_large", true, 0600, 4096, false, false},
                      ObjectCase{"owned_by_another_user", true, 0600, 8, true, false}),
    [](const ::testing::TestParamInfo<ObjectCase>& test) { return std::string(test.param.name); });

// Many processes on one object, each a child of the test that runs `work`.
// A child waits at a barrier, which opens for all at once when the parent
// closes its pipe, and says it has arrived somewhere with one byte. Each
// child reports what it saw in one pipe write.
struct Report {
  Seen first, last;
};

struct Child {
  std::function<void(int)> await;
  std::function<void()> arrive;
};

class ManyProcesses {
 public:
  static constexpr int kBarriers = 2;

  ManyProcesses(int count, const std::string& name, const std::function<Report(int, const Child&)>& work) {
    for (auto& barrier : barriers_) EXPECT_EQ(pipe(barrier), 0);
    EXPECT_EQ(pipe(reports_), 0);
    EXPECT_EQ(pipe(arrivals_), 0);
    for (int i = 0; i < count; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        for (auto& barrier : barriers_) close(barrier[1]);
        close(reports_[0]);
        close(arrivals_[0]);
        pdf417::native::UseSharedColorObject(name.c_str());
        const Child self{[&](int which) {
                           char byte;
                           while (read(barriers_[which][0], &byte, 1) > 0) {
                           }
                         },
                         [&] { (void)!write(arrivals_[1], "a", 1); }};
        const Report report = work(i, self);
        _exit(write(reports_[1], &report, sizeof report) == sizeof report ? 0 : 1);
      }
      children_.push_back(child);
    }
    for (auto& barrier : barriers_) close(barrier[0]);
    close(reports_[1]);
    close(arrivals_[1]);
  }
  ~ManyProcesses() {
    for (auto& barrier : barriers_) {
      if (barrier[1] >= 0) close(barrier[1]);
    }
    close(reports_[0]);
    close(arrivals_[0]);
  }

  void Open(int which) {
    close(barriers_[which][1]);
    barriers_[which][1] = -1;
  }

  // Whether every child has arrived; waits up to `milliseconds` for the next.
  bool AllArrived(int milliseconds) {
    pollfd wait{arrivals_[0], POLLIN, 0};
    if (poll(&wait, 1, milliseconds) == 1) {
      char byte;
      arrived_ += read(arrivals_[0], &byte, 1) == 1;
    }
    return arrived_ == children_.size();
  }

  // Every child's report, after each has ended cleanly; a child killed by a
  // signal (SIGBUS) fails the test.
  std::vector<Report> Finish() {
    for (int which = 0; which < kBarriers; ++which) {
      if (barriers_[which][1] >= 0) Open(which);
    }
    std::vector<Report> reports;
    Report one;
    while (read(reports_[0], &one, sizeof one) == static_cast<ssize_t>(sizeof one)) reports.push_back(one);
    for (pid_t child : children_) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "a child ended " << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "with a failure");
    }
    EXPECT_EQ(reports.size(), children_.size());
    return reports;
  }

 private:
  int barriers_[kBarriers][2];
  int reports_[2];
  int arrivals_[2];
  std::size_t arrived_ = 0;
  std::vector<pid_t> children_;
};

Seen Load() {
  const pdf417::Colors colors = pdf417::platform::LoadSharedColors();
  return {colors.backgroundColor, colors.barColor};
}

// How the object stands when sixteen processes make their first colour call
// at one instant.
struct StartCase {
  const char* name;
  bool madeEmpty;  // created and left empty, as by a maker that stopped or died before filling it
};
void PrintTo(const StartCase& row, std::ostream* out) { *out << row.name; }

class SharedColorStart : public ::testing::TestWithParam<StartCase> {
 protected:
  void SetUp() override {
    name_ = "/pdf417-test-" + std::to_string(getpid()) + "-start-" + GetParam().name;
    shm_unlink(name_.c_str());
  }
  void TearDown() override { shm_unlink(name_.c_str()); }
  std::string name_;
};

TEST_P(SharedColorStart, EveryProcessSharesTheOneObject) {
  if (GetParam().madeEmpty) {
    const int fd = shm_open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  constexpr int kProcesses = 16;
  ManyProcesses processes(kProcesses, name_, [](int, const Child& self) {
    self.await(0);
    Report report;
    report.first = Load();
    self.arrive();
    self.await(1);  // the parent writes a pair of its own meanwhile
    report.last = Load();
    return report;
  });
  processes.Open(0);
  while (!processes.AllArrived(10000)) {
  }
  const int fd = shm_open(name_.c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  const std::uint32_t pair[2] = {kPresetBackground, kPresetBar};
  ASSERT_EQ(pwrite(fd, pair, sizeof pair, 0), static_cast<ssize_t>(sizeof pair));
  close(fd);
  processes.Open(1);
  int white = 0, sharing = 0;
  for (const Report& report : processes.Finish()) {
    white += report.first.background == 0x00FFFFFFu && report.first.bar == 0;
    sharing += report.last.background == kPresetBackground && report.last.bar == kPresetBar;
  }
  EXPECT_EQ(white, kProcesses) << "a first call saw something other than white and black";
  EXPECT_EQ(sharing, kProcesses) << "processes kept colours of their own";
}

INSTANTIATE_TEST_SUITE_P(Starts, SharedColorStart,
                         ::testing::Values(StartCase{"no_object_yet", false},
                                           StartCase{"made_but_not_filled", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// The object's user truncates and regrows it while eight processes use it:
// no process may die of it, and once it holds a pair again all share it.
TEST(SharedColorTruncation, CrashesNoProcessAndSharingResumes) {
  const std::string name = "/pdf417-test-" + std::to_string(getpid()) + "-truncated";
  shm_unlink(name.c_str());
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  const std::uint32_t start[2] = {0x00FFFFFF, 0};
  ASSERT_EQ(pwrite(fd, start, sizeof start, 0), static_cast<ssize_t>(sizeof start));
  constexpr int kProcesses = 8;
  ManyProcesses processes(kProcesses, name, [](int i, const Child& self) {
    for (int round = 0; round < 2000; ++round) {
      Load();
      pdf417::platform::StoreBarColor(static_cast<std::uint32_t>(i));
      pdf417::platform::StoreBackgroundColor(0x00FFFFFF);
    }
    self.arrive();
    self.await(0);
    return Report{{}, Load()};
  });
  // Until every child is through its loop, so that the two overlap; a child
  // that died never arrives.
  const off_t sizes[] = {0, 4, 8, 3, 4096, 0, 8};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (std::size_t round = 0; !processes.AllArrived(0) && std::chrono::steady_clock::now() < deadline;
       ++round) {
    ASSERT_EQ(ftruncate(fd, sizes[round % std::size(sizes)]), 0);
  }
  ASSERT_EQ(ftruncate(fd, 0), 0);
  const std::uint32_t pair[2] = {kPresetBackground, kPresetBar};
  ASSERT_EQ(pwrite(fd, pair, sizeof pair, 0), static_cast<ssize_t>(sizeof pair));
  close(fd);
  processes.Open(0);
  const std::vector<Report> reports = processes.Finish();
  shm_unlink(name.c_str());
  for (const Report& report : reports) {
    EXPECT_EQ(report.last.background, kPresetBackground);
    EXPECT_EQ(report.last.bar, kPresetBar);
  }
}

// A host that closes a descriptor it does not know of, whose number its next
// file then gets: the colours must go to the object, never into that file.
TEST(SharedColorDescriptor, ClosedByTheHostIsNeitherWrittenNorLost) {
  const std::string name = "/pdf417-test-" + std::to_string(getpid()) + "-closed";
  shm_unlink(name.c_str());
  char scratch[] = "/tmp/pdf417-colors-scratch-XXXXXX";
  const int made = mkstemp(scratch);
  ASSERT_GE(made, 0);
  close(made);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pdf417::native::UseSharedColorObject(name.c_str());
    pdf417::platform::LoadSharedColors();
    // The object's descriptor, found as the host would find it.
    int object = -1;
    for (int fd = 3; fd < 1024 && object < 0; ++fd) {
      char link[64], target[256] = {};
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      if (readlink(link, target, sizeof target - 1) > 0 && std::strstr(target, name.c_str() + 1)) object = fd;
    }
    if (object < 0) _exit(2);
    close(object);
    const int file = open(scratch, O_RDWR);
    if (file != object) _exit(3);  // the number did not go to the file
    pdf417::platform::StoreBarColor(kStoredBar);
    _exit(pdf417::platform::LoadSharedColors().barColor == kStoredBar ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "2: no descriptor, 3: number not reused, 4: colour lost";
  struct stat info {};
  ASSERT_EQ(stat(scratch, &info), 0);
  EXPECT_EQ(info.st_size, 0) << "the host's file was written";
  unlink(scratch);
  const int fd = shm_open(name.c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  std::uint32_t pair[2] = {};
  EXPECT_EQ(pread(fd, pair, sizeof pair, 0), static_cast<ssize_t>(sizeof pair));
  close(fd);
  shm_unlink(name.c_str());
  EXPECT_EQ(pair[1], kStoredBar);
}

}  // namespace
