// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/decode.h"

// A file system without unnamed files, for the cases that ask for one: this
// program's openat stands in front of the C library's and refuses O_TMPFILE
// while the flag is up, as such a file system does.
std::atomic<bool> refuseUnnamedFiles{false};

// The mode argument is passed only when the flags can create a file, so it is read only then;
// fetching an absent variadic argument is undefined. O_TMPFILE consists of several bits and
// includes O_DIRECTORY, so the whole mask is compared: a plain open of a folder shares a bit with
// it but must not match.
extern "C" int openat(int folder, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (refuseUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  // Goes straight to the kernel, because a call to openat here would come back to this function.
  // syscall sets errno and returns -1 on failure, as callers of openat expect.
  return static_cast<int>(syscall(SYS_openat, folder, path, flags, mode));
}

namespace pdf417 {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> Bytes(const char* text) { return {text, text + std::strlen(text)}; }

// The writer's temporaries are hidden names ending in .tmp.
int Temporaries(const std::string& folder) {
  // Looks into subfolders too, since a link can lead the write into a folder other than the one
  // that holds the name.
  int found = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    found += name.starts_with(".") && name.ends_with(".tmp");
  }
  return found;
}

TEST(ReplaceFile, WritesThePartsInOrderAndReplacesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  testing::WriteFileBytes(path, Bytes("old content"));
  const auto a = Bytes("head"), b = Bytes("-body");
  ASSERT_TRUE(platform::ReplaceFile(path.c_str(), {a, b}));
  EXPECT_EQ(ReadFileBytes(path), Bytes("head-body"));
  // Counts entries of whatever name, so a leftover would be seen even if it did not fit the
  // pattern that Temporaries looks for.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

// The bytes this process has written so far, or -1 where the kernel keeps no count.
long BytesWritten() {
  std::FILE* io = std::fopen("/proc/self/io", "r");
  if (io == nullptr) return -1;
  long bytes = -1;
  char line[128];
  while (std::fgets(line, sizeof line, io) != nullptr) {
    if (std::sscanf(line, "wchar: %ld", &bytes) == 1) break;
  }
  std::fclose(io);
  return bytes;
}

// A thread's first file over an old one is written once: the file made for
// a free name is renamed over the old one when the name was taken, not
// written again.
TEST(ReplaceFile, AFileOverAnOldOneIsWrittenOnce) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  testing::WriteFileBytes(path, Bytes("old content"));
  const std::vector<std::uint8_t> big(4 << 20, 0x42);
  long written = -1;
  std::thread first([&] {  // a new thread has met no taken name yet
    const long before = BytesWritten();
    ASSERT_TRUE(platform::ReplaceFile(path.c_str(), {big}));
    if (before >= 0) written = BytesWritten() - before;
  });
  first.join();
  EXPECT_TRUE(ReadFileBytes(path) == big);
  EXPECT_EQ(Temporaries(dir.path()), 0);
  if (written < 0) GTEST_SKIP() << "the kernel counts no bytes written";
  EXPECT_LT(written, static_cast<long>(big.size() + big.size() / 2)) << "bytes written for " << big.size();
}

TEST(ReplaceFile, FailureLeavesTheOldFileAndNoTemporaryAndSaysWhy) {
  TempDir dir;
  const std::string existing = dir.File("keep.bin");
  testing::WriteFileBytes(existing, Bytes("precious"));
  std::filesystem::create_directory(dir.File("folder"));
  const auto data = Bytes("new");
  struct Case { const char* name; std::string path; std::string says; };
  const Case cases[] = {
      {"missing folder", dir.File("missing/out.bin"),
       "cannot open the folder '" + dir.File("missing") + "': No such file or directory"},
      {"a folder", dir.File("folder"), "'" + dir.File("folder") + "' is a folder"},
      {"trailing slash", dir.File("keep.bin/"), "names a folder, not a file"},
      {"empty name", "", "no file name"},
      {"256-byte name", dir.File(std::string(256, 'n')), "File name too long"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(platform::ReplaceFile(c.path.c_str(), {data}, &reason)) << c.name;
    EXPECT_NE(reason.find(c.says), std::string::npos) << c.name << ": " << reason;
  }
  EXPECT_EQ(ReadFileBytes(existing), Bytes("precious"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no temporary left";
  ASSERT_TRUE(platform::ReplaceFile(existing.c_str(), {data}));
}

TEST(ReplaceFile, NewFileHonoursTheUmask) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  // The umask belongs to the whole process, so the old value is put back right after the write,
  // before the file is examined.
  const mode_t old = umask(022);
  ASSERT_TRUE(platform::ReplaceFile(path.c_str(), {Bytes("x")}));
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // A new file's usual 0666 with the bits of 022 taken away leaves 0644.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// What the name points at, each row a fixture made in a fresh folder: the
// call's result, what stands at the name afterwards, and where the bytes went.
struct TargetCase {
  const char* name;
  bool rootOnly;
  std::function<void(const TempDir&)> make;
  const char* target;  // the name handed to ReplaceFile, in the folder
  bool written;
  std::function<void(const TempDir&)> check;  // ASSERT/EXPECT on the aftermath
  const char* says = nullptr;                 // part of the reason, where one is checked
};
// GoogleTest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const TargetCase& row, std::ostream* out) { *out << row.name; }

class ReplaceFileTarget : public ::testing::TestWithParam<TargetCase> {};

const std::vector<std::uint8_t> kNew = Bytes("the new bytes");
// The same length as kNew, so only the content can tell the old file from the new one.
const std::vector<std::uint8_t> kOld = Bytes("the old bytes");

// Examines the name itself and does not follow a link, which lets a check tell a surviving link
// from a file put in its place. On failure the zeroed struct is returned, so later checks of the
// file type fail as well.
struct stat Lstat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

TEST_P(ReplaceFileTarget, WritesWhereTheNamePointsOrRefuses) {
  const TargetCase& row = GetParam();
  if (row.rootOnly && geteuid() != 0) GTEST_SKIP() << "needs root";
  // A thread tries the name as a free one until it meets a taken one, and
  // from then on looks at the name first: both ways come to the same.
  for (const bool looksFirst : {false, true}) {
    SCOPED_TRACE(looksFirst ? "a thread that looks at the name first" : "a thread that tries a free name first");
    TempDir dir;
    row.make(dir);
    std::thread caller([&] {
      if (looksFirst) {
        TempDir elsewhere;
        const std::string taken = elsewhere.File("taken");
        testing::WriteFileBytes(taken, kOld);
        ASSERT_TRUE(platform::ReplaceFile(taken.c_str(), {kOld}));
      }
      std::string reason;
      const std::string target = dir.File(row.target);
      const auto start = Clock::now();
      EXPECT_EQ(platform::ReplaceFile(target.c_str(), {kNew}, &reason), row.written) << reason;
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "the call must not wait on a FIFO";
      EXPECT_EQ(reason.empty(), row.written) << reason;
      if (row.says != nullptr) {
        EXPECT_NE(reason.find(row.says), std::string::npos) << reason;
      }
    });
    caller.join();
    row.check(dir);
    EXPECT_EQ(Temporaries(dir.path()), 0);
  }
}

void MakeOld(const std::string& path, mode_t mode) {
  testing::WriteFileBytes(path, kOld);
  // Set with chmod because the mode given when a file is created is cut down by the umask.
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

const TargetCase kTargets[] = {
    {"DeviceNodeStaysADevice", true,
     [](const TempDir& dir) {
       // Being root may not be enough, as a container can deny mknod.
       if (mknod(dir.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
         GTEST_SKIP() << "no device nodes here: " << std::strerror(errno);
       }
     },
     "null", true,
     [](const TempDir& dir) {
       const struct stat info = Lstat(dir.File("null"));
       EXPECT_TRUE(S_ISCHR(info.st_mode));
       // The device number shows that the node is still the same device and not merely another
       // character device.
       EXPECT_EQ(info.st_rdev, makedev(1, 3));
     }},
    {"FullDeviceFailsAndStays", true,
     [](const TempDir& dir) {
       // Linux's full device opens normally but fails each write for lack of space, so this row
       // reaches the failure after the open.
       if (mknod(dir.File("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
         GTEST_SKIP() << "no device nodes here: " << std::strerror(errno);
       }
     },
     "full", false,
     [](const TempDir& dir) { EXPECT_TRUE(S_ISCHR(Lstat(dir.File("full")).st_mode)); }},
    {"FifoWithoutReaderFailsAtOnce", false,
     [](const TempDir& dir) { ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0); }, "fifo", false,
     [](const TempDir& dir) { EXPECT_TRUE(S_ISFIFO(Lstat(dir.File("fifo")).st_mode)); }},
    {"OwnLinkIsFollowedToItsFile", false,
     [](const TempDir& dir) {
       fs::create_directory(dir.File("real"));
       MakeOld(dir.File("real/file"), 0644);
       // The link's text is relative and counts from the folder that holds the link, not from the
       // process's working folder.
       fs::create_symlink("real/file", dir.File("link"));
     },
     "link", true,
     [](const TempDir& dir) {
       EXPECT_TRUE(S_ISLNK(Lstat(dir.File("link")).st_mode)) << "the link stays a link";
       EXPECT_EQ(ReadFileBytes(dir.File("real/file")), kNew);
     }},
    {"ChainOfLinksAcrossFolders", false,
     [](const TempDir& dir) {
       fs::create_directory(dir.File("a"));
       fs::create_directory(dir.File("b"));
       MakeOld(dir.File("b/file"), 0644);
       // This second step is relative to folder a. Resolved from the folder of the first link it
       // would point outside the test folder, so the base has to change with each link followed.
       fs::create_symlink("../b/file", dir.File("a/second"));
       fs::create_symlink(dir.File("a/second"), dir.File("first"));
     },
     "first", true,
     [](const TempDir& dir) {
       EXPECT_TRUE(S_ISLNK(Lstat(dir.File("a/second")).st_mode));
       EXPECT_EQ(ReadFileBytes(dir.File("b/file")), kNew);
     }},
    {"DanglingOwnLinkMakesItsFile", false,
     [](const TempDir& dir) { fs::create_symlink("made", dir.File("link")); }, "link", true,
     [](const TempDir& dir) { EXPECT_EQ(ReadFileBytes(dir.File("made")), kNew); }},
    {"LinkToAFolderIsRefused", false,
     [](const TempDir& dir) {
       fs::create_directory(dir.File("folder"));
       fs::create_symlink("folder", dir.File("link"));
     },
     "link", false,
     [](const TempDir& dir) { EXPECT_TRUE(fs::is_empty(dir.File("folder"))); }},
    {"LoopOfLinksIsRefused", false,
     [](const TempDir& dir) {
       // The two links point at each other, so following them never reaches a file and the call
       // has to give up.
       fs::create_symlink("b", dir.File("a"));
       fs::create_symlink("a", dir.File("b"));
     },
     "a", false, [](const TempDir& dir) { EXPECT_TRUE(S_ISLNK(Lstat(dir.File("a")).st_mode)); }},
    {"OwnLinkInAStickyFolderIsFollowed", false,
     [](const TempDir& dir) {
       fs::create_directory(dir.File("sticky"));
       // Mode 01777 is a shared folder like /tmp: anyone may add names, but the sticky bit lets
       // only an owner remove them. The link made below belongs to the caller, so it may be
       // followed.
       ASSERT_EQ(chmod(dir.File("sticky").c_str(), 01777), 0);
       MakeOld(dir.File("victim"), 0644);
       fs::create_symlink(dir.File("victim"), dir.File("sticky/link"));
     },
     "sticky/link", true, [](const TempDir& dir) { EXPECT_EQ(ReadFileBytes(dir.File("victim")), kNew); }},
    {"PlantedLinkInAStickyFolderIsRefused", true,
     [](const TempDir& dir) {
       fs::create_directory(dir.File("sticky"));
       ASSERT_EQ(chmod(dir.File("sticky").c_str(), 01777), 0);
       MakeOld(dir.File("victim"), 0644);
       fs::create_symlink(dir.File("victim"), dir.File("sticky/link"));
       // lchown changes the link itself and not the file behind it. The link's owner is now
       // neither the caller nor the folder's owner, and that is the only difference from the
       // fixture of the row above.
       ASSERT_EQ(lchown(dir.File("sticky/link").c_str(), 65534, 65534), 0);
     },
     "sticky/link", false,
     [](const TempDir& dir) {
       EXPECT_TRUE(S_ISLNK(Lstat(dir.File("sticky/link")).st_mode)) << "the link stays";
       EXPECT_EQ(ReadFileBytes(dir.File("victim")), kOld) << "its target is untouched";
     }},
    // Root writing into a folder that another user owns: that user's link
    // to a file of root's is not followed, root's own link there is.
    {"OtherUsersLinkInTheirFolderIsRefusedToRoot", true,
     [](const TempDir& dir) {
       fs::create_directory(dir.File("theirs"));
       ASSERT_EQ(chown(dir.File("theirs").c_str(), 65534, 65534), 0);
       MakeOld(dir.File("rootsecret"), 0600);
       fs::create_symlink(dir.File("rootsecret"), dir.File("theirs/1.png"));
       ASSERT_EQ(lchown(dir.File("theirs/1.png").c_str(), 65534, 65534), 0);
     },
     "theirs/1.png", false,
     [](const TempDir& dir) {
       EXPECT_TRUE(S_ISLNK(Lstat(dir.File("theirs/1.png")).st_mode)) << "the link stays";
       EXPECT_EQ(ReadFileBytes(dir.File("rootsecret")), kOld) << "its target is untouched";
     },
     "belongs to user 65534, not to root; not following it as root"},
    {"RootsOwnLinkInAnotherUsersFolderIsFollowed", true,
     [](const TempDir& dir) {
       fs::create_directory(dir.File("theirs"));
       ASSERT_EQ(chown(dir.File("theirs").c_str(), 65534, 65534), 0);
       MakeOld(dir.File("mine"), 0644);
       fs::create_symlink(dir.File("mine"), dir.File("theirs/1.png"));
     },
     "theirs/1.png", true, [](const TempDir& dir) { EXPECT_EQ(ReadFileBytes(dir.File("mine")), kNew); }},
    {"PrivateFileStaysPrivate", false, [](const TempDir& dir) { MakeOld(dir.File("secret"), 0600); },
     "secret", true,
     [](const TempDir& dir) {
       // The mask 07777 takes in the set-id and sticky bits, so a stray one would fail the check
       // too.
       EXPECT_EQ(Lstat(dir.File("secret")).st_mode & 07777, 0600u);
       EXPECT_EQ(ReadFileBytes(dir.File("secret")), kNew);
     }},
    {"ReadOnlyFileKeepsItsMode", false, [](const TempDir& dir) { MakeOld(dir.File("ro"), 0444); }, "ro",
     true, [](const TempDir& dir) { EXPECT_EQ(Lstat(dir.File("ro")).st_mode & 07777, 0444u); }},
    {"AnotherUsersFileKeepsItsOwnerAndGroup", true,
     [](const TempDir& dir) {
       MakeOld(dir.File("theirs"), 0640);
       // Owner and group get different numbers, so mixing up the two would show.
       ASSERT_EQ(chown(dir.File("theirs").c_str(), 65534, 65533), 0);
     },
     "theirs", true,
     [](const TempDir& dir) {
       const struct stat info = Lstat(dir.File("theirs"));
       EXPECT_EQ(info.st_uid, 65534u);
       EXPECT_EQ(info.st_gid, 65533u);
       EXPECT_EQ(info.st_mode & 07777, 0640u);
     }},
    {"LongestNameOf255Bytes", false, [](const TempDir&) {}, nullptr, true, nullptr},
};

std::vector<TargetCase> TargetCases() {
  std::vector<TargetCase> cases(std::begin(kTargets), std::end(kTargets));
  // Static because the row keeps only a pointer to its text and the tests run after this function
  // has returned. It also lets the lambda below use the string without capturing it. At 255 bytes
  // the name leaves no room for a suffix, so a temporary named after the target would be too long.
  static const std::string longest(255, 'n');
  cases.back().target = longest.c_str();
  cases.back().check = [](const TempDir& dir) { EXPECT_EQ(ReadFileBytes(dir.File(longest)), kNew); };
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplaceFileTarget, ::testing::ValuesIn(TargetCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// Where the file system has no unnamed files the new file is named from the
// start, with the same short name, and all else holds: the old file's mode,
// the longest name, nothing left behind.
TEST(ReplaceFile, WithoutUnnamedFilesNamesTheTemporaryAtOnce) {
  TempDir dir;
  const std::string longest = dir.File(std::string(255, 'n'));
  testing::WriteFileBytes(longest, kOld);
  ASSERT_EQ(chmod(longest.c_str(), 0600), 0);
  // The flag is up for just these two calls. Their results are stored and checked after it is
  // lowered, because an ASSERT that returned in between would leave it up for later tests.
  refuseUnnamedFiles = true;
  std::string reason;
  const bool written = platform::ReplaceFile(longest.c_str(), {kNew}, &reason);
  const bool newFile = platform::ReplaceFile(dir.File("fresh").c_str(), {kNew}, &reason);
  refuseUnnamedFiles = false;
  EXPECT_TRUE(written) << reason;
  EXPECT_TRUE(newFile) << reason;
  EXPECT_EQ(ReadFileBytes(longest), kNew);
  EXPECT_EQ(Lstat(longest).st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFileBytes(dir.File("fresh")), kNew);
  EXPECT_EQ(Temporaries(dir.path()), 0);
}

// With a reader the bytes go into the FIFO itself, which stays a FIFO.
TEST(ReplaceFile, FifoWithAReaderGetsTheBytes) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets the read end open at once although no writer exists yet. It has to be open
  // before ReplaceFile is called, which otherwise finds no reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // More than a pipe holds, so the writer has to wait for the reader.
  const std::vector<std::uint8_t> big(1 << 20, 0x5A);
  std::vector<std::uint8_t> got;
  std::thread drain([&] {
    std::uint8_t buffer[65536];
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // The deadline ends the thread even if the bytes never arrive, so that join below returns and
    // the test fails instead of hanging.
    while (got.size() < big.size() && Clock::now() < deadline) {
      const ssize_t n = read(reader, buffer, sizeof buffer);
      // Until the writer opens the FIFO read returns 0, and when the pipe is empty for the moment
      // it returns -1. Neither means the end here, so both lead to a short sleep and another try.
      if (n > 0) { got.insert(got.end(), buffer, buffer + n); }
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::string reason;
  EXPECT_TRUE(platform::ReplaceFile(fifo.c_str(), {big}, &reason)) << reason;
  // got belongs to the thread until this join; only afterwards may it be compared.
  drain.join();
  close(reader);
  EXPECT_TRUE(got == big);
  EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
}

// A reader that leaves half-way: the call fails, and the host lives on.
TEST(ReplaceFile, FifoWhoseReaderLeavesFailsWithoutKillingTheHost) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::thread leave([&] {
    // Gives the writer time to open the FIFO and fill the pipe; a read before that would return 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::uint8_t buffer[4096];
    EXPECT_GT(read(reader, buffer, sizeof buffer), 0);
    close(reader);
  });
  // A megabyte is more than a pipe holds by default, so the writer is still waiting for room when
  // the reader closes.
  const std::vector<std::uint8_t> big(1 << 20, 0x5A);
  std::string reason;
  EXPECT_FALSE(platform::ReplaceFile(fifo.c_str(), {big}, &reason));
  leave.join();
  // This is the text of EPIPE. The signal that comes with it, SIGPIPE, kills a process by default,
  // so reaching this line is itself part of the test.
  EXPECT_NE(reason.find("Broken pipe"), std::string::npos) << reason;
  EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
}

// Writers killed at random moments while they replace one file: the name
// holds the old file or a whole new one, and only a kill in the instant
// between naming the new file and renaming it may leave a temporary. That
// instant is short but not nothing (on an ext4 disk mounted with discard,
// about one run in three left two of the sixteen); a temporary named while
// the file is written would be left by most of them.
TEST(ReplaceFile, WritersKilledMidWayLeaveNoTemporaries) {
  TempDir dir;
  const std::string target = dir.File("out.bin");
  const std::vector<std::uint8_t> big(16 << 20, 0xA5);
  std::mt19937 random(12345);
  constexpr int kWriters = 16;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) platform::ReplaceFile(target.c_str(), {big});
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
  }
  EXPECT_LE(Temporaries(dir.path()), kWriters / 4) << "of " << kWriters << " writers killed";
  if (fs::exists(target)) {
    EXPECT_TRUE(ReadFileBytes(target) == big) << "a torn file";
  }
}

}  // namespace
}  // namespace pdf417
