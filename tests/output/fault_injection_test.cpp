// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Every file output under the faults a host's disk can show it: each must
// refuse with false, leave the old file byte for byte as it was and leave no
// temporary behind; and messages and sizes at and past every limit.
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "api/settings.h"
#include "output/output_records.h"
#include "output_checks.h"
#include "support/decode.h"
#include "support/exports_emf.h"

namespace {

namespace fs = std::filesystem;
using pdf417::testing::ReadFileBytes;
using pdf417::testing::TempDir;
using pdf417::testing::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

struct Output {
  const char* name;
  bool (*save)(pdf417::SymbolRecords&, const pdf417::Colors&, std::int32_t, const char*);
  pdf417::fuzz::FileFormat format;
};

void PrintTo(const Output& output, std::ostream* out) { *out << output.name; }

const Output kOutputs[] = {
    {"bmp", pdf417::SaveAsBmp, pdf417::fuzz::FileFormat::kBmp},
    {"wmf", pdf417::SaveAsWmf, pdf417::fuzz::FileFormat::kWmf},
    {"emf", pdf417::testing::SaveExportsEmf, pdf417::fuzz::FileFormat::kEmf},
};

const Bytes kOldFile = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', 0, 1, 2, 3};

// The writer's temporaries are hidden names ending in .tmp.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".tmp")) found.push_back(entry.path().string());
  }
  return found;
}

class FaultInjection : public ::testing::TestWithParam<Output> {
 protected:
  FaultInjection() {
    pdf417::Colors unused;
    pdf417::SetDefault(records_.settings, records_.codewords, unused);
    pdf417::SetMessage(records_.settings, "fault injection");
  }
  bool Save(const std::string& path) { return GetParam().save(records_, colors_, 96, path.c_str()); }
  std::string Check(const Bytes& file) const { return pdf417::fuzz::CheckAs(GetParam().format, file); }

  TempDir dir_;
  pdf417::SymbolRecords records_;
  pdf417::Colors colors_;
};

TEST_P(FaultInjection, MissingFolderWritesNothing) {
  EXPECT_FALSE(Save(dir_.File("missing/out")));
  EXPECT_FALSE(fs::exists(dir_.File("missing")));
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_P(FaultInjection, PathThatIsAFolderStaysAFolder) {
  fs::create_directory(dir_.File("out"));
  WriteFileBytes(dir_.File("out/inside"), kOldFile);
  EXPECT_FALSE(Save(dir_.File("out")));
  EXPECT_TRUE(fs::is_directory(dir_.File("out")));
  EXPECT_EQ(ReadFileBytes(dir_.File("out/inside")), kOldFile);
  EXPECT_TRUE(Temporaries(dir_.path()).empty());
}

// A folder no one may write to. For root, permission bits stop nothing, so
// the folder is made immutable instead where the file system allows it.
TEST_P(FaultInjection, UnwritableFolderKeepsTheOldFile) {
  const std::string folder = dir_.File("locked"), target = folder + "/out";
  fs::create_directory(folder);
  WriteFileBytes(target, kOldFile);
  chmod(folder.c_str(), 0555);
  int immutable = -1;
  const std::string probe = folder + "/probe";
  if (const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); fd >= 0) {
    close(fd);
    unlink(probe.c_str());
    immutable = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (immutable < 0 || ioctl(immutable, FS_IOC_GETFLAGS, &flags) != 0 ||
        (flags |= FS_IMMUTABLE_FL, ioctl(immutable, FS_IOC_SETFLAGS, &flags)) != 0) {
      if (immutable >= 0) close(immutable);
      chmod(folder.c_str(), 0755);
      GTEST_SKIP() << "permission bits do not stop this user, and the file system has no immutable folders";
    }
  }
  const bool saved = Save(target);
  if (immutable >= 0) {
    int flags = 0;
    ioctl(immutable, FS_IOC_GETFLAGS, &flags);
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(immutable, FS_IOC_SETFLAGS, &flags);
    close(immutable);
  }
  chmod(folder.c_str(), 0755);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFileBytes(target), kOldFile);
  EXPECT_TRUE(Temporaries(dir_.path()).empty());
}

// A write that stops part-way, as on a full disk; the file-size limit does
// that for root too. SIGXFSZ is ignored so that the write fails with EFBIG.
TEST_P(FaultInjection, WriteThatStopsPartWayKeepsTheOldFile) {
  const std::string target = dir_.File("out");
  WriteFileBytes(target, kOldFile);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 64;  // smaller than any of the three files
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool written = Save(target);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFileBytes(target), kOldFile);
  EXPECT_TRUE(Temporaries(dir_.path()).empty());
}

// A really full file system: a tmpfs of a few pages, filled up, in a mount
// namespace of a child process (a user namespace too when not root).
TEST_P(FaultInjection, FullFileSystemKeepsTheOldFile) {
  const std::string mountPoint = dir_.File("small");
  fs::create_directory(mountPoint);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int flags = CLONE_NEWNS | (geteuid() == 0 ? 0 : CLONE_NEWUSER);
    if (unshare(flags) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k") != 0) {
      _exit(77);
    }
    const std::string target = mountPoint + "/out", filler = mountPoint + "/filler";
    WriteFileBytes(target, kOldFile);
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
    const std::vector<char> block(512, 'f');
    while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
    }
    const std::vector<char> one(1, 'f');
    while (fd >= 0 && write(fd, one.data(), 1) > 0) {
    }
    if (fd >= 0) close(fd);
    int failures = 0;
    if (Save(target)) failures |= 1;
    if (ReadFileBytes(target) != kOldFile) failures |= 2;
    if (!Temporaries(mountPoint).empty()) failures |= 4;
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the output reported success on a full file system";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the old file changed";
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "a temporary was left behind";
}

// Nothing on Linux holds a file exclusively. What a host relies on instead:
// a process that has the old file open goes on reading the old file whole,
// while the name already gives the new one.
TEST_P(FaultInjection, ReaderOfTheOldFileKeepsItsBytes) {
  const std::string target = dir_.File("out");
  WriteFileBytes(target, kOldFile);
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open(target.c_str(), O_RDONLY);
    char byte = 'r';
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
    Bytes seen(kOldFile.size() + 1);
    const ssize_t got = pread(fd, seen.data(), seen.size(), 0);
    seen.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    _exit(seen == kOldFile ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const bool written = Save(target);
  ASSERT_EQ(write(go[1], &byte, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  EXPECT_TRUE(written);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader saw the file change under it";
  EXPECT_EQ(Check(ReadFileBytes(target)), "");
  EXPECT_TRUE(Temporaries(dir_.path()).empty());
}

struct SizeCase {
  const char* name;
  std::int32_t width, height;
  bool bitmapFits;  // the metafiles hold any size whose geometry fits 32 bits
  bool metafileFits;
};

void PrintTo(const SizeCase& size, std::ostream* out) { *out << size.name; }

class ExtremeSize : public ::testing::TestWithParam<std::tuple<Output, SizeCase>> {};

TEST_P(ExtremeSize, WritesAWholeFileOrNothing) {
  const auto& [output, size] = GetParam();
  TempDir dir;
  pdf417::SymbolRecords records;
  pdf417::Colors colors;
  pdf417::SetDefault(records.settings, records.codewords, colors);
  pdf417::SetInfo2(records.settings, 10, 2, 0, 1);  // dashed: a frame as long as the edges
  pdf417::SetSize(records.settings, size.width, size.height);
  const std::string target = dir.File("out");
  WriteFileBytes(target, kOldFile);
  const bool expected = output.format == pdf417::fuzz::FileFormat::kBmp ? size.bitmapFits : size.metafileFits;
  ASSERT_EQ(output.save(records, colors, 96, target.c_str()), expected);
  if (!expected) {
    EXPECT_EQ(ReadFileBytes(target), kOldFile);
  } else {
    const Bytes file = ReadFileBytes(target);
    EXPECT_EQ(pdf417::fuzz::CheckAs(output.format, file), "");
    if (output.format == pdf417::fuzz::FileFormat::kBmp) {
      EXPECT_EQ(pdf417::fuzz::CheckBmp(file, size.width, size.height), "");
    } else if (output.format == pdf417::fuzz::FileFormat::kWmf) {
      EXPECT_EQ(pdf417::fuzz::CheckWmf(file, size.width, size.height), "");
    }
  }
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

// The bitmap of 70,000 x 70,000 pixels is 612 MB: it is the "large" test below.
const SizeCase kSizes[] = {
    {"one_pixel", 1, 1, true, true},
    {"width_70000_metafiles_keep_the_low_16_bits", 70000, 300, true, true},
    {"square_70000_metafiles_only", 70000, 70000, false, true},  // the bitmap: see below
    {"largest_int", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), false, false},
    {"bitmap_beyond_32_bit_size_field", 70000, 500000, false, true},
    // The dashed frame alone would record about a gigabyte: refused, not grown in memory.
    {"frame_beyond_the_recording_limit", 100'000'000, 100'000'000, false, false},
};

// The bitmap case of the 70,000 square is left to the large test.
std::vector<std::tuple<Output, SizeCase>> SizeCases() {
  std::vector<std::tuple<Output, SizeCase>> cases;
  for (const Output& output : kOutputs) {
    for (const SizeCase& size : kSizes) {
      const bool bitmap = output.format == pdf417::fuzz::FileFormat::kBmp;
      if (bitmap && std::string(size.name) == "square_70000_metafiles_only") continue;
      cases.emplace_back(output, size);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Outputs, FaultInjection, ::testing::ValuesIn(kOutputs),
                         [](const ::testing::TestParamInfo<Output>& test) { return std::string(test.param.name); });
INSTANTIATE_TEST_SUITE_P(Sizes, ExtremeSize, ::testing::ValuesIn(SizeCases()),
                         [](const ::testing::TestParamInfo<std::tuple<Output, SizeCase>>& test) {
                           return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

struct MessageCase {
  const char* name;
  std::size_t length;  // of a text of 'A's; 0 with `null` for a null pointer
  bool null;
  bool fits;
};

void PrintTo(const MessageCase& message, std::ostream* out) { *out << message.name; }

class MessageLimit : public ::testing::TestWithParam<MessageCase> {};

// The store keeps at most 5003 bytes, whatever the host passes; what does not
// fit a symbol leaves the old file, and what fits decodes.
TEST_P(MessageLimit, StoreStopsAtItsEndAndTheOutputTellsWhetherItFits) {
  const MessageCase& message = GetParam();
  TempDir dir;
  pdf417::SymbolRecords records;
  pdf417::Colors colors;
  pdf417::SetDefault(records.settings, records.codewords, colors);
  pdf417::SetInfo1(records.settings, 0, 0.06, 3.0, 0);  // the lowest level, two-pixel modules
  pdf417::SetInfo2(records.settings, 10, 16, 0, 0);
  pdf417::SetSize(records.settings, 1600, 800);
  const std::string text(message.length, 'A');
  pdf417::SetMessage(records.settings, message.null ? nullptr : text.c_str());
  EXPECT_EQ(records.settings.messageLength, std::min<std::size_t>(message.length, 5003));
  EXPECT_EQ(records.settings.message[records.settings.messageLength], 0);

  const std::string target = dir.File("out.bmp");
  WriteFileBytes(target, kOldFile);
  ASSERT_EQ(pdf417::SaveAsBmp(records, colors, 96, target.c_str()), message.fits);
  if (!message.fits) {
    EXPECT_EQ(ReadFileBytes(target), kOldFile);
    return;
  }
  const auto image = pdf417::testing::ReadOneBitBmp(ReadFileBytes(target));
  ASSERT_TRUE(image);
  if (message.length > 0) {
    const auto decoded = pdf417::testing::DecodePdf417(*image);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), text);
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageLimit,
                         ::testing::Values(MessageCase{"null", 0, true, true},
                                           MessageCase{"longest_that_fits_1106", 1106, false, true},
                                           MessageCase{"first_that_does_not_1107", 1107, false, false},
                                           MessageCase{"store_full_5003", 5003, false, false},
                                           MessageCase{"hundred_thousand", 100000, false, false}),
                         [](const ::testing::TestParamInfo<MessageCase>& test) { return std::string(test.param.name); });

}  // namespace
