// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "wine_support.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/little_endian.h"

extern char** environ;

namespace pdf417::wine {

// The output goes through a file, not a pipe: Wine's own background processes
// inherit the descriptors and outlive the program, so a pipe would never reach
// its end.
Result RunProgram(const std::vector<std::string>& arguments) {
  char outputPath[] = "/tmp/pdf417-wine-output-XXXXXX";
  const int output = mkstemp(outputPath);
  if (output < 0) return {};
  unlink(outputPath);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  posix_spawn_file_actions_adddup2(&actions, output, 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Result result;
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  lseek(output, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(output, buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<std::size_t>(n));
  close(output);
  return result;
}

// A Linux path as a Windows program sees it under Wine.
std::string WindowsPath(const std::string& path) {
  std::string converted = "Z:" + path;
  std::replace(converted.begin(), converted.end(), '/', '\\');
  return converted;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

std::string HostRun::operator[](const std::string& key) const {
  auto at = lines.find(key);
  return at == lines.end() ? "(missing)" : at->second;
}

HostRun RunWindowsProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> all{PDF417_WINE, program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  HostRun run{RunProgram(all), {}};
  // Wine, when the machine is busy, now and then fails to start a program at
  // all (its loader's "could not be started", before any of the program
  // runs); that says nothing of the DLL, so such a start is tried again.
  for (int retry = 0; retry < 3 && run.result.exitCode != 0 &&
                      run.result.output.find("could not be started") != std::string::npos;
       ++retry) {
    run.result = RunProgram(all);
  }
  std::istringstream in(run.result.output);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the host's stdout is in text mode
    const std::size_t space = line.find(' ');
    run.lines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return run;
}

// Says where two files part, in BMP terms when they are BMPs.
std::string Difference(const Bytes& a, const Bytes& b) {
  if (a == b) return "same";
  std::ostringstream out;
  out << "sizes " << a.size() << " and " << b.size();
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t at = 0;
  while (at < common && a[at] == b[at]) ++at;
  out << ", first difference at byte " << at;
  if (at >= 62 && a.size() > 62 && a[0] == 'B') {
    const std::int32_t width = pdf417::GetI32(&a[18]), height = pdf417::GetI32(&a[22]);
    const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    out << " (image " << width << "x" << height << ", pixel row " << height - 1 - static_cast<int>((at - 62) / stride)
        << " from the top)";
  }
  return out.str();
}

std::string Objdump(const std::string& option, const std::string& more) {
  std::vector<std::string> arguments{PDF417_OBJDUMP, option};
  if (!more.empty()) arguments.push_back(more);
  arguments.push_back(PDF417_DLL);
  return RunProgram(arguments).output;
}

void UseTheTestPrefix() {
  setenv("WINEPREFIX", PDF417_WINE_PREFIX, 1);
#ifdef PDF417_WINE_ARCH
  setenv("WINEARCH", PDF417_WINE_ARCH, 1);
#endif
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);  // no .NET or HTML add-ons to look for
  // Headless: Wine keeps the clipboard to itself instead of sharing an X display's.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

int StartWine() {
  std::filesystem::create_directories(PDF417_WINE_PREFIX);
  RunProgram({PDF417_WINESERVER, "-k"});  // one left by an interrupted run would refuse -p
  const Result server = RunProgram({PDF417_WINESERVER, "-p"});
  const Result boot = RunProgram({PDF417_WINE, "wineboot", "-i"});
  std::fputs((server.output + boot.output).c_str(), stderr);
  return server.exitCode == 0 && boot.exitCode == 0 ? 0 : 1;
}

int StopWine() { return RunProgram({PDF417_WINESERVER, "-k"}).exitCode == 0 ? 0 : 1; }

}  // namespace pdf417::wine
