// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The shared colour object of the native build. Which object a process uses
// is settled once, at its first colour call, so every case runs in a child of
// its own, on an object named for the case that the parent prepares and reads.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
      const std::uint32_t preset[2] = {kPresetBackground, kPresetBar};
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

  if (!object.precreate) {
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a new object must be its user's alone";
    EXPECT_EQ(info.st_size, 8);
    EXPECT_EQ(info.st_uid, geteuid());
  }
  if (object.used) {
    const std::uint32_t background = object.precreate ? kPresetBackground : 0x00FFFFFF;
    const std::uint32_t bar = object.precreate ? kPresetBar : 0x00000000;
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
      EXPECT_EQ(now[0], kPresetBackground);
      EXPECT_EQ(now[1], kPresetBar);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Objects, SharedColorObject,
    ::testing::Values(ObjectCase{"created_fresh", false, 0600, 8, false, true},
                      ObjectCase{"private_and_of_its_size", true, 0600, 8, false, true},
                      ObjectCase{"readable_by_the_group", true, 0640, 8, false, false},
                      ObjectCase{"writable_by_others", true, 0606, 8, false, false},
                      ObjectCase{"not_yet_sized", true, 0600, 0, false, false},
                      ObjectCase{"too_small", true, 0600, 4, false, false},
                      ObjectCase{"too_large", true, 0600, 4096, false, false},
                      ObjectCase{"owned_by_another_user", true, 0600, 8, true, false}),
    [](const ::testing::TestParamInfo<ObjectCase>& test) { return std::string(test.param.name); });

}  // namespace
