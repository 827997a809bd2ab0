// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The shared library as hosts see it: loaded at run time, ten exports, state
// from load on, and colours shared between processes.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "api/settings.h"
#include "support/decode.h"

// Checks the built shared library from outside. One test compares its dynamic symbol table with
// two lists of names. Another loads it with dlopen, finds the functions with dlsym and calls them
// in a fixed order, because each step depends on the settings left by the one before. The last
// starts the host program as two processes that take turns through marker files, and judges the
// colours from the bitmaps they write.
extern char** environ;

namespace {

using pdf417::testing::ReadFileBytes;
using pdf417::testing::TempDir;

// Used twice: as part of the expected symbol table, and as the names that dlsym must find.
const char* const kExports[] = {
    "PDF417CopyToClipboard", "PDF417SaveAsWMF",  "PDF417SaveAsBMP",    "PDF417SetInfo1",
    "PDF417SetInfo2",        "PDF417SetBackColor", "PDF417SetBarColor", "PDF417SetDefault",
    "PDF417SetMessage",      "PDF417SetSize",
};

// Ties the dlopen handle to a scope. RTLD_NOW resolves the library's functions at load, so a
// missing one fails here and not at a later call. A test must check the handle before Get.
struct Library {
  void* handle = dlopen(PDF417_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (handle) dlclose(handle);
  }
  // F is a function type such as void(), not a pointer type. Nothing checks it against the real
  // signature, so the caller has to spell it exactly.
  template <typename F>
  F* Get(const char* name) {
    return reinterpret_cast<F*>(dlsym(handle, name));
  }
};

// The reentrant C API beside them, natively (the DLL has the ten only).
const char* const kCApi[] = {
    "pdf417_options_new",   "pdf417_options_copy",   "pdf417_options_free", "pdf417_options_set",
    "pdf417_encode",        "pdf417_symbol_free",    "pdf417_symbol_info",  "pdf417_symbol_details",
    "pdf417_write_file",    "pdf417_write_memory",   "pdf417_write_pixels", "pdf417_free",
    "pdf417_error_text",    "pdf417_last_error",     "pdf417_sequence_new", "pdf417_sequence_free",
    "pdf417_sequence_count", "pdf417_sequence_symbol", "pdf417_sequence_stream",
    "pdf417_symbol_details_sized", "pdf417_symbol_modules", "pdf417_symbol_codewords",
    "pdf417_picture_new", "pdf417_picture_free", "pdf417_picture_size", "pdf417_picture_write_file",
    "pdf417_picture_write_memory", "pdf417_picture_write_pixels",
    "pdf417_option_name",   "pdf417_option_info_get", "pdf417_options_get", "pdf417_format_from_path",
    "pdf417_version",
};

TEST(Exports, TheTenAndTheCApiOnly) {
  const std::string command = std::string("nm -D --defined-only ") + PDF417_LIBRARY_PATH;
  FILE* nm = popen(command.c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> names;
  std::array<char, 512> line{};
  while (fgets(line.data(), line.size(), nm)) {
    char type = 0;
    std::array<char, 256> name{};
    // A line of nm reads "address type name". The address is skipped, the blank before %c eats the
    // spaces, and 255 leaves room for the terminating zero in the 256 bytes.
    if (std::sscanf(line.data(), "%*s %c %255s", &type, name.data()) == 2) names.insert(name.data());
  }
  pclose(nm);
  std::set<std::string> expected(std::begin(kExports), std::end(kExports));
  expected.insert(std::begin(kCApi), std::end(kCApi));
  // Set equality fails both ways: on a name that is missing and on one exported by accident. A new
  // export therefore needs an entry in one of the lists.
  EXPECT_EQ(names, expected);
}

// One load of the library: the zero state first, then the defaults.
TEST(Exports, StateFromLoadOn) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  for (const char* name : kExports) EXPECT_NE(library.Get<void()>(name), nullptr) << name;
  auto saveBmp = library.Get<std::uint8_t(const char*)>("PDF417SaveAsBMP");
  auto setDefault = library.Get<void()>("PDF417SetDefault");
  auto setMessage = library.Get<void(const char*)>("PDF417SetMessage");
  auto setBar = library.Get<void(std::int32_t, std::int32_t, std::int32_t)>("PDF417SetBarColor");
  auto setBack = library.Get<void(std::int32_t, std::int32_t, std::int32_t)>("PDF417SetBackColor");
  TempDir dir;
  const std::string path = dir.File("x.bmp");

  // This has to come before the first setDefault call, which ends the state being tested.
  EXPECT_EQ(saveBmp(path.c_str()), 0) << "before the defaults the image is 0 x 0";
  setDefault();
  setBar(0, 0, 0);
  setBack(255, 255, 255);
  EXPECT_EQ(saveBmp(nullptr), 0);
  ASSERT_EQ(saveBmp(path.c_str()), 1);
  // The 500 x 300 image has one bit per pixel: 500 bits need 63 bytes, padded to 64 per row, so
  // 300 rows take 19200. The headers and two palette entries add 14 + 40 + 8 = 62.
  EXPECT_EQ(ReadFileBytes(path).size(), 19262u);

  const std::string tooLong(100000, 'x');  // kept to its first 5003 bytes: does not fit
  setMessage(tooLong.c_str());
  EXPECT_EQ(saveBmp(path.c_str()), 0);
  setMessage(nullptr);
  EXPECT_EQ(saveBmp(path.c_str()), 1) << "a null message is the empty message";

  // The encoder's column count carries over to the next message.
  auto leftmostBar = [&] {
    // The file is read again on each call, so a save must come first. The scan takes the middle
    // row, which crosses the centred symbol, and yields -1 if that row has no black pixel.
    const auto image = pdf417::testing::ReadOneBitBmp(ReadFileBytes(path));
    const int y = image->height / 2;
    for (int x = 0; x < image->width; ++x) {
      if (image->pixels[y * image->width + x] == 0) return x;
    }
    return -1;
  };
  // This long message makes the encoder widen the symbol; the short one after it shows that the
  // width stays.
  setMessage(std::string(218, 'w').c_str());
  ASSERT_EQ(saveBmp(path.c_str()), 1);
  setMessage("w");
  ASSERT_EQ(saveBmp(path.c_str()), 1);
  // A row has 17 modules per data column plus 69 for start, stop and row indicators, at 2 pixels
  // each. Three columns give (500 - 240) / 2 = 130; two give (500 - 206) / 2 = 147.
  EXPECT_EQ(leftmostBar(), (500 - (17 * 3 + 69) * 2) / 2) << "three columns, not two";
  setDefault();
  ASSERT_EQ(saveBmp(path.c_str()), 1);
  EXPECT_EQ(leftmostBar(), 147) << "the defaults set two columns again";
}

// Runs a program and returns its exit code, or -1 if it could not start or ended by a signal. With
// background set it returns 0 once the process has started, and the caller must wait for the pid.
// The arguments are taken by value because argv needs writable strings that outlive the spawn.
int RunHost(std::vector<std::string> args, pid_t* background = nullptr) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  if (background) {
    *background = pid;
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool AllWhite(const std::string& path) {
  const auto image = pdf417::testing::ReadOneBitBmp(ReadFileBytes(path));
  return image && std::all_of(image->pixels.begin(), image->pixels.end(), [](auto p) { return p == 255; });
}

// Process A sets a light bar colour and waits; B renders with it, then resets
// the colours for both; A's next render has black bars again.
TEST(Exports, ColoursAreSharedBetweenProcesses) {
  TempDir dir;
  const std::string host = EXPORT_HOST_PATH;
  pid_t a = 0;
  // A must run in the background: it pauses at waitfor until B has written b-done, and B is
  // started only after this call returns.
  ASSERT_EQ(RunHost({host, "default", "bar", "200", "200", "200", "touch", dir.File("a-ready"), "waitfor",
                 dir.File("b-done"), "bmp", dir.File("a.bmp")},
                &a),
            0);
  // B uses "setup" before drawing, since "default" would reset the shared colours too early. Its
  // own "default" comes after the bitmap and before the marker that releases A.
  ASSERT_EQ(RunHost({host, "waitfor", dir.File("a-ready"), "setup", "msg", "shared", "bmp", dir.File("b.bmp"),
                 "default", "touch", dir.File("b-done")}),
            0);
  int status = 0;
  // A writes a.bmp as its last step, so the file is complete only once A has ended.
  waitpid(a, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(AllWhite(dir.File("b.bmp"))) << "B drew with A's light grey bars";
  EXPECT_FALSE(AllWhite(dir.File("a.bmp"))) << "B's defaults made A's bars black again";
}

}  // namespace
